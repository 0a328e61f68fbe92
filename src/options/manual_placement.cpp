/*
 * Decides from one fixed table which question types take hand-placed marks, what the user is told
 * and how the marks are checked. check_marks looks the type up and applies its rule, and
 * placement_key names the text for storing. For a summary question, summary_saved_text joins
 * passage and summary with a blank line, and split_summary_text undoes this, so the two must agree
 * on that separator. The rest fetches a passage from the workbook and splits the selection list.
 */
#include "options/manual_placement.h"

#include "options/question_options.h"
#include "workbook/passage_ids.h"

#include <array>

namespace sorvik::options {

namespace {

const QString DOUBLE_BRACKET_LINE_SUFFIX = QStringLiteral("로 표시하세요. (대괄호 2개씩)");

// Built once and kept for the whole run, so the pointers placement_kind hands out stay valid. The
// size 8 is part of the type, both here and at the table, and must change with the number of
// entries.
const std::array<PlacementKind, 8>& kinds() {
    using C = PlacementKind::Check;
    static const QString vocab1 = QStringLiteral(
        "정답(반의어)으로 출제할 단어 1개에 <   >, 오답(동의어)으로 출제할 단어 4개에 [   ]를 표시하세요. (반의어만 표시해도 됩니다)");
    static const QString vocab2 = QStringLiteral("출제시 난이도는 Normal를 선택하세요.");
    static const QString order = QStringLiteral(
        "Normal 유형으로 출제할 경우 3군데, Hard 유형으로 출제할 경우 4군데에 // 를 표시하세요. (한 군데에 슬래시 2개씩)");
    static const QString insert = QStringLiteral("주어진 문장으로 사용할 문장을 [[   ]]") + DOUBLE_BRACKET_LINE_SUFFIX;
    static const QString compose = QStringLiteral("영작 문제로 출제할 부분을 [[   ]]") + DOUBLE_BRACKET_LINE_SUFFIX;
    static const std::array<PlacementKind, 8> table = {{
        {QStringLiteral("어휘3단계"), {vocab1, vocab2}, C::Vocabulary, vocab1 + QLatin1Char(' ') + vocab2},
        {QStringLiteral("함축의미"),
         {QStringLiteral("함축의미 문제를 출제할 어구를 [[   ]]") + DOUBLE_BRACKET_LINE_SUFFIX},
         C::DoubleBrackets,
         QStringLiteral("함축의미 문제를 출제할 어구를 [[  ]]로 표시하세요.")},
        {QStringLiteral("빈칸추론"),
         {QStringLiteral("빈칸으로 출제할 부분을 [[   ]]") + DOUBLE_BRACKET_LINE_SUFFIX},
         C::DoubleBrackets,
         QStringLiteral("빈칸으로 출제할 부분을 [[  ]]로 표시하세요.")},
        {QStringLiteral("순서"), {order}, C::Order, order},
        {QStringLiteral("삽입"), {insert}, C::DoubleBrackets, insert},
        {SUMMARY_TYPE,
         {QStringLiteral("아래 창에 요약문을 입력하고, 빈칸으로 출제할 단어 2개를 [[   ]]") + DOUBLE_BRACKET_LINE_SUFFIX},
         C::Summary,
         QStringLiteral("아래 창에 요약문을 입력하고, 빈칸으로 출제할 단어 2개를 [[  ]]로 표시하세요.")},
        {QStringLiteral("영작1"), {compose, QStringLiteral("(영작1은 단어 배열식입니다.)")}, C::None, {}},
        {QStringLiteral("영작2"), {compose, QStringLiteral("(영작2는 어형변화, 단어추가 가능 유형입니다.)")}, C::None, {}},
    }};
    return table;
}

// Only the counts matter, not the order of the marks: "[[a]] or [[b]]" gives 2 and 2 and passes,
// while one marked word gives 1 and 1 and fails.
bool twice_each(const QString& text) {
    return count_non_overlapping(text, QStringLiteral("[[")) == 2 && count_non_overlapping(text, QStringLiteral("]]")) == 2;
}

}  // namespace

const PlacementKind* placement_kind(const QString& 유형) {
    for (const PlacementKind& k : kinds())
        if (k.유형 == 유형) return &k;
    return nullptr;
}

const QStringList& placement_types() {
    // Taken from the table, so a new entry there shows up here without a second list to maintain.
    static const QStringList names = [] {
        QStringList out;
        for (const PlacementKind& k : kinds()) out << k.유형;
        return out;
    }();
    return names;
}

int count_non_overlapping(const QString& text, const QString& needle) {
    // An empty needle would be found at the same place again and again, and the loop below would
    // not end.
    if (needle.isEmpty()) return 0;
    int n = 0;
    // Each search resumes behind the last match: in "a//b///c" the matches are at 1 and 4, and the
    // search from 6 finds nothing, giving 2.
    for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.size())) ++n;
    return n;
}

std::optional<QString> check_marks(const QString& 유형, const QString& text, const QString& summary) {
    const PlacementKind* k = placement_kind(유형);
    // A type without a table entry has no rule to break, so it passes without a warning.
    if (!k) return std::nullopt;
    bool ok = true;
    switch (k->check) {
    case PlacementKind::Check::None: break;
    case PlacementKind::Check::DoubleBrackets:
        ok = text.contains(QStringLiteral("[[")) && text.contains(QStringLiteral("]]"));
        break;
    case PlacementKind::Check::Vocabulary:
        // Characters, not markers: "[[" is two "[".
        ok = text.count(QLatin1Char('[')) == 4 || text.count(QLatin1Char('<')) == 1;
        break;
    case PlacementKind::Check::Order: {
        // "Normal" needs three cuts and "Hard" four. The level is not known here, so both counts
        // pass: "a // b // c // d" gives 3.
        const int n = count_non_overlapping(text, QStringLiteral("//"));
        ok = n == 3 || n == 4;
        break;
    }
    // The marks are looked for in the summary; `text` plays no part for this type.
    case PlacementKind::Check::Summary: ok = !summary.isEmpty() && twice_each(summary); break;
    }
    if (ok) return std::nullopt;
    return k->warning;
}

QString placement_key(const QString& mode, const QString& passage_id, const QString& 유형, const QString& 난이도) {
    // The level enters the key only in mode 실모; any other mode gives the key without it.
    return mode == MODE_실모 ? manual_text_key_실모(passage_id, 유형, 난이도) : manual_text_key(passage_id, 유형);
}

QString summary_saved_text(const QString& passage, const QString& summary) {
    return passage + QStringLiteral("\n\n") + summary;
}

std::optional<SummaryParts> split_summary_text(const QString& stored, const QString& waiting_passage) {
    // Besides refusing unmarked texts, this ensures that some line holds "[[", so the search for
    // the first marked line below finds one.
    if (!twice_each(stored)) return std::nullopt;
    const QString passage = waiting_passage.trimmed();
    const QString head = passage + QStringLiteral("\n\n");
    // Comparing with the known passage comes first because it needs no guess about blank lines, so
    // even a summary with blank lines inside comes back whole. An empty passage is left out, as
    // its head would be just the two line breaks.
    if (!passage.isEmpty() && stored.startsWith(head)) return SummaryParts{passage, stored.mid(head.size()).trimmed()};

    const QStringList lines = stored.split(QLatin1Char('\n'));
    int first_mark = 0;
    while (first_mark < lines.size() && !lines[first_mark].contains(QStringLiteral("[["))) ++first_mark;
    // The summary starts after the last blank line above its first marked line, so a summary of
    // several lines comes back whole.
    int start = first_mark;
    for (int i = first_mark - 1; i >= 0; --i)
        if (lines[i].trimmed().isEmpty()) {
            start = i + 1;
            break;
        }
    return SummaryParts{lines.mid(0, start).join(QLatin1Char('\n')).trimmed(),
                        lines.mid(start).join(QLatin1Char('\n')).trimmed()};
}

QString load_waiting_passage(workbook::WorkbookStore& store, const QString& excel_file, const QString& passage_id) {
    if (excel_file.isEmpty() || passage_id.isEmpty()) return {};
    QString out;
    const auto status = store.read(excel_file, [&](workbook::WorkbookReader& reader) -> platform::xlsx::Status {
        if (!reader.has_sheet(QStringLiteral("대기열"))) return {};
        auto sheet = reader.read_sheet(QStringLiteral("대기열"));
        if (!sheet) return sheet.error();
        // A passage number that is not found is no error: it gives an empty text and a good
        // status.
        out = workbook::find_passage_in_sheet(*sheet, passage_id.trimmed()).value_or(QString());
        return {};
    });
    return status ? out : QString();
}

QStringList selection_passage_ids(const QString& passage_ids) {
    // The text of the box goes in as a single JSON string, which leaves the splitting into lines
    // to passage_ids_from.
    return workbook::passage_ids_from(nlohmann::ordered_json(passage_ids.toStdString()));
}

}  // namespace sorvik::options
