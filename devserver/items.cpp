// The door to the item builders: the sheet_type read, the passage prepared, and the table
// from type name to builder.
#include "devserver/items.h"

#include "devserver/items_builders.h"

#include <map>

namespace sorvik::dev::items {

namespace {

// Takes a number sent as an integer or as text: 12 and " 12 " both give 12. A missing key, "12a",
// a fraction, null or an option that is no object (the empty list) gives the fallback.
int option_number(const nlohmann::ordered_json& option, const char* key, int fallback) {
    if (!option.is_object()) return fallback;
    const auto it = option.find(key);
    if (it == option.end()) return fallback;
    if (it->is_number_integer()) return it->get<int>();
    if (it->is_string()) {
        bool ok = false;
        const int v = QString::fromStdString(it->get<std::string>()).trimmed().toInt(&ok);
        return ok ? v : fallback;
    }
    return fallback;
}

// Sets the ranges in two steps: the starting values of the type, then the values the request's
// record carries. For 내용일치 with only "normal_min_val": "12", the normal range becomes 12 to 15 and
// the hard one stays 15 to 22.
Options read_options(const nlohmann::ordered_json& option, const QString& base) {
    Options o;
    if (base != QStringLiteral("빈칸추론")) {
        // The statement and choice lengths of the other option types.
        o.normal_min = 10;
        o.normal_max = 15;
        o.hard_min = 15;
        o.hard_max = 22;
    }
    // Only a record of the request's own type counts: the program resends the last record
    // loaded for a type without options of its own.
    static const QStringList own = {QStringLiteral("빈칸추론"), QStringLiteral("내용일치"), QStringLiteral("내용일치(한)"),
                                    QStringLiteral("추론"), QStringLiteral("추론불가"), QStringLiteral("요지")};
    // Other types leave here with the ranges above and the mode Options starts with.
    if (!own.contains(base)) return o;
    o.normal_min = option_number(option, "normal_min_val", o.normal_min);
    o.normal_max = option_number(option, "normal_max_val", o.normal_max);
    o.hard_min = option_number(option, "hard_min_val", o.hard_min);
    o.hard_max = option_number(option, "hard_max_val", o.hard_max);
    o.mode = option_number(option, "mode", 1);
    return o;
}

const std::map<QString, Builder>& builders() {
    // Keys are base names as read_type() returns them, without "_Hard" or "_실모". The "주제" entry
    // must stay: make_item() falls back on it with at(), which throws when the key is absent.
    static const std::map<QString, Builder> table = {
        {QStringLiteral("어휘1단계"), build_어휘1단계},   {QStringLiteral("어휘2단계"), build_어휘2단계},
        {QStringLiteral("어휘3단계"), build_어휘3단계},   {QStringLiteral("내용일치(한)"), build_내용일치한},
        {QStringLiteral("내용일치"), build_내용일치},     {QStringLiteral("밑줄의미"), build_밑줄의미},
        {QStringLiteral("함축의미"), build_함축의미},     {QStringLiteral("무관한문장"), build_무관한문장},
        {QStringLiteral("빈칸추론"), build_빈칸추론},     {QStringLiteral("추론"), build_추론},
        {QStringLiteral("추론불가"), build_추론불가},     {QStringLiteral("순서"), build_순서},
        {QStringLiteral("삽입"), build_삽입},             {QStringLiteral("주제"), build_주제},
        {QStringLiteral("제목"), build_제목},             {QStringLiteral("요지"), build_요지},
        {QStringLiteral("연결어"), build_연결어},         {QStringLiteral("요약"), build_요약},
        {QStringLiteral("어법1단계"), build_어법1단계},   {QStringLiteral("어법2단계"), build_어법2단계},
        {QStringLiteral("빈칸암기"), build_빈칸암기},     {QStringLiteral("어휘종합"), build_어휘종합},
        {QStringLiteral("내용종합"), build_내용종합},     {QStringLiteral("영작1"), build_영작1},
        {QStringLiteral("영작2"), build_영작2},           {QStringLiteral("동형문제"), build_동형문제},
        {QStringLiteral("동반의어"), build_동반의어},     {QStringLiteral("영영정의"), build_영영정의},
        {QStringLiteral("요약문"), build_요약문},         {QStringLiteral("커스텀"), build_커스텀},
    };
    return table;
}

const QString kYourPassage = QStringLiteral("#Your Passage");

}  // namespace

// Splits a name into base, difficulty and mock flag: "빈칸추론_Hard_실모" loses its last three
// characters, then gives base "빈칸추론", hard and mock. Anything but an exact "Hard" in second place
// counts as normal.
TypeName read_type(const QString& sheet_type) {
    TypeName t;
    QString s = sheet_type.trimmed();
    if (s.endsWith(QStringLiteral("_실모"))) {
        t.mock = true;
        s.chop(3);
    }
    // The round follows a space, not an underscore, so the split below would keep "동형문제 2회" as the
    // base and no builder would be found. The mock flag is already set by now; hard stays false.
    if (s.startsWith(QStringLiteral("동형문제"))) {
        t.base = QStringLiteral("동형문제");
        return t;
    }
    t.base = s.section(QLatin1Char('_'), 0, 0);
    t.hard = s.section(QLatin1Char('_'), 1, 1) == QLatin1String("Hard");
    return t;
}

ItemContext context_for(const QString& sheet_type, const QString& passage, const nlohmann::ordered_json& option,
                        int variant, const QString& salt) {
    const TypeName type = read_type(sheet_type);
    QString sample, own = passage;
    if (type.base == QStringLiteral("동형문제")) {
        // The last marker counts, so one inside the sample does not cut it short. Without a marker
        // the whole text is the passage and the sample stays empty.
        const qsizetype at = passage.lastIndexOf(kYourPassage);
        if (at >= 0) {
            sample = passage.left(at).trimmed();
            own = passage.mid(at + kYourPassage.size());
        }
    }
    QString plain;
    Marks marks = read_marks(own, type.base == QStringLiteral("어휘3단계"), type.base == QStringLiteral("요약"), &plain);
    // What the seeds depend on: the plain text that read_marks() fills in, the type, the
    // difficulty, the mock flag and the salt. Options, sample and marks are left out, so changing
    // only those keeps the same random sequence.
    const QStringList parts{plain, type.base, type.hard ? QStringLiteral("Hard") : QStringLiteral("Normal"),
                            type.mock ? QStringLiteral("mock") : QString(), salt};
    // The variant goes into this seed but not into passage_seed below: variants 0 and 1 of a
    // passage draw differently, yet share a passage_seed on which builders can agree across
    // re-issues.
    const ItemRng rng(text_seed(parts + QStringList{QString::number(variant)}));
    ItemContext c(plain, rng);
    c.variant = variant;
    c.passage_seed = text_seed(parts);
    c.base_type = type.base;
    c.hard = type.hard;
    c.mock = type.mock;
    c.marks = std::move(marks);
    c.options = read_options(option, type.base);
    c.sample = sample;
    return c;
}

QString make_item(const ItemRequest& request) {
    ItemContext c = context_for(request.sheet_type, request.passage, request.option, request.variant, QStringLiteral("item"));
    // Set after the context is made, so the prompt has no part in the seeds.
    c.custom_prompt = request.custom_prompt;
    // A word table may be asked for with the teacher's word list alone; every other item needs a passage.
    const bool table = c.base_type == QStringLiteral("동반의어") || c.base_type == QStringLiteral("영영정의");
    // Runs before the type is looked up, so an unknown type without a sentence also gets the error
    // text, not a topic item. A word table with neither sentences nor listed words ends here too.
    if (c.text.sentence_count() == 0 && !(table && !c.marks.manual_words.isEmpty())) return kErrorText;
    const auto it = builders().find(c.base_type);
    // A sheet the teacher named, or a type this server does not make: a topic question.
    const Builder& build = it == builders().end() ? builders().at(QStringLiteral("주제")) : it->second;
    // `build` refers into the static table, which is never changed after it is built, so the
    // reference stays valid.
    return build(c);
}

}  // namespace sorvik::dev::items
