/*
 * Keeps the question options of the dialogs in one JSON object and holds the rules around them.
 * Reading goes through read_object, which turns each failure into an absent object, so loading
 * falls back to the caller's defaults and saving starts from an empty object. Saving merges into
 * what was read, the reset starts afresh, and both end in write_object. The table behind kinds()
 * is built once and also drives the launcher lookup, so a type name without its parentheses has to
 * equal the launcher's name before "_option". The range check compares digit texts instead of
 * integers, so long entries cannot overflow.
 */
#include "options/question_options.h"

#include "platform/json_parse.h"
#include "shared/app_paths.h"
#include "workbook/file_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace sorvik::options {

using ojson = nlohmann::ordered_json;

namespace {

std::string u8(const QString& s) { return s.toStdString(); }

// The first four stand in the order of the field arrays in load_option_values and
// save_option_values, which pair them by index. "mode" is last because those loops stop after
// four.
const char* const kSuffixes[] = {"normal_min_val", "normal_max_val", "hard_min_val", "hard_max_val", "mode"};

// The file as an object; nothing when it is missing, unreadable, not JSON or not an object.
std::optional<ojson> read_object(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // The ordered type keeps the keys in file order, which a later save relies on to leave them
    // where they stood.
    ojson doc = platform::parse_ordered_json(bytes);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    return doc;
}

// A stored range value as the entry shows it: text as it is, a whole number in decimal; any
// other value gives the default.
QString range_text(const ojson& v, const QString& fallback) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    // dump() writes the digits straight from the stored integer, without narrowing to int. A value
    // such as 4.0 is a float in JSON, not an integer, and takes the fallback.
    if (v.is_number_integer()) return QString::fromStdString(v.dump());
    return fallback;
}

// The stored mode, 1 or 2 as a number or a text; anything else counts as missing (1).
int mode_value(const ojson& v) {
    if (auto m = platform::whole_number_in(v, 1, 2)) return *m;
    if (v.is_string()) {
        bool ok = false;
        // The text is trimmed first, so " 2 " gives 2, while "3" or "two" ends in the 1 below.
        const int m = QString::fromStdString(v.get<std::string>()).trimmed().toInt(&ok);
        if (ok && (m == 1 || m == 2)) return m;
    }
    return 1;
}

// A whole number's text without sign and leading zeros, and its sign.
struct Whole {
    bool negative = false;
    QString digits;  // "0" for zero
};

// Expects text that check_range has already matched: an optional sign and at least one digit.
// "-007" becomes negative with digits "7".
Whole whole(const QString& text) {
    Whole w;
    QString t = text;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
        w.negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    // Stopping before the last character leaves "000" as "0" instead of an empty text.
    int i = 0;
    while (i + 1 < t.size() && t[i] == QLatin1Char('0')) ++i;
    w.digits = t.mid(i);
    // Without this "-0" would compare as less than "0".
    if (w.digits == QStringLiteral("0")) w.negative = false;
    return w;
}

QString number_text(const Whole& w) { return w.negative ? QStringLiteral("-") + w.digits : w.digits; }

// a < b for whole numbers of any length.
bool less(const Whole& a, const Whole& b) {
    // With different signs the negative one is the smaller, whatever the digits.
    if (a.negative != b.negative) return a.negative;
    // Works only because leading zeros are gone: a longer text is then the larger number, so "9"
    // is below "10" by length, and texts of equal length compare digit by digit.
    auto magnitude_less = [](const QString& x, const QString& y) {
        if (x.size() != y.size()) return x.size() < y.size();
        return x < y;
    };
    // Two negatives swap their places: for -10 < -9 it asks whether "9" is below "10", which is
    // true.
    return a.negative ? magnitude_less(b.digits, a.digits) : magnitude_less(a.digits, b.digits);
}

RangeTexts ranges(const char* nmin, const char* nmax, const char* hmin, const char* hmax) {
    return {QString::fromUtf8(nmin), QString::fromUtf8(nmax), QString::fromUtf8(hmin), QString::fromUtf8(hmax)};
}

// Three small builders make the rows. range sets the key prefix and the defaults, mode takes a
// finished row by value and returns it with the two buttons, and manual sets only the button text,
// which leaves the prefix empty and has_confirm() false. The order of the push_back calls is the
// order option_dialog_types() returns.
std::vector<OptionDialogKind> make_kinds() {
    auto manual = [](const char* type, const char* text) {
        OptionDialogKind s;
        s.유형 = QString::fromUtf8(type);
        s.manual_text = QString::fromUtf8(text);
        return s;
    };
    auto mode = [](OptionDialogKind s, const char* heading, const char* one, const char* two) {
        s.mode_buttons = true;
        s.mode_heading = QString::fromUtf8(heading);
        s.mode1 = QString::fromUtf8(one);
        s.mode2 = QString::fromUtf8(two);
        return s;
    };
    auto range = [](const char* type, const char* prefix, RangeTexts d) {
        OptionDialogKind s;
        s.유형 = QString::fromUtf8(type);
        s.prefix = QString::fromUtf8(prefix);
        s.defaults = d;
        return s;
    };
    std::vector<OptionDialogKind> v;
    // The one row that has ranges, a mode and a manual button together. The manual text also makes
    // launcher_info treat it as a manual launcher.
    OptionDialogKind blank = range("빈칸추론", "빈칸추론", ranges("1", "4", "5", "10"));
    blank.manual_text = QStringLiteral("빈칸 위치 수동출제");
    v.push_back(mode(blank, "정답 재진술:", "원문을 재진술하여 선지 제작", "원문을 그대로 선지 제작"));
    v.push_back(range("내용일치", "내용일치", ranges("10", "15", "15", "20")));
    // Uses the same prefix as the row above, so both dialogs read and write the same keys. Their
    // different defaults show only while a key is missing.
    v.push_back(range("내용일치(한)", "내용일치", ranges("10", "20", "15", "25")));
    v.push_back(mode(range("추론", "추론", ranges("10", "15", "17", "22")), "정답 갯수:", "정답 1개", "정답 2개"));
    v.push_back(mode(range("추론불가", "추론불가", ranges("10", "15", "17", "22")), "정답 갯수:", "정답 1개", "정답 2개"));
    // Has no ranges, so defaults stays unset, but it needs a prefix for its single key "요지mode".
    OptionDialogKind gist;
    gist.유형 = QStringLiteral("요지");
    gist.prefix = QStringLiteral("요지");
    v.push_back(mode(gist, "선지 언어:", "한글 선지", "영어 선지"));
    v.push_back(manual("어휘3단계", "어휘3단계(Normal) 수동출제"));
    v.push_back(manual("함축의미", "밑줄 위치 수동출제"));
    v.push_back(manual("순서", "순서 수동출제"));
    v.push_back(manual("삽입", "삽입 수동출제"));
    v.push_back(manual("요약", "요약문 수동출제"));
    v.push_back(manual("영작1", "영작1 수동출제"));
    v.push_back(manual("영작2", "영작2 수동출제"));
    for (OptionDialogKind& s : v) {
        // Works on a copy, since the type itself must keep its parentheses for titles and for
        // option_dialog_kind.
        QString name = s.유형;
        name.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        s.class_name = QStringLiteral("QuestionOptions") + name;
    }
    return v;
}

// Built at the first call and kept until the program ends. option_dialog_kind hands out pointers
// into this vector, so it must not change afterwards.
const std::vector<OptionDialogKind>& kinds() {
    static const std::vector<OptionDialogKind> s = make_kinds();
    return s;
}

// Launcher names carry no parentheses.
QString launcher_base(const QString& type) {
    QString name = type;
    name.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    return name;
}

}  // namespace

QString make_questions_options_file() { return app_data_file(MAKE_QUESTIONS_OPTIONS_FILE); }

// Matches the exact type name: "내용일치(한)" is found, "내용일치한" is not.
const OptionDialogKind* option_dialog_kind(const QString& 유형) {
    for (const OptionDialogKind& s : kinds())
        if (s.유형 == 유형) return &s;
    return nullptr;
}

const QStringList& option_dialog_types() {
    static const QStringList types = [] {
        QStringList t;
        for (const OptionDialogKind& s : kinds()) t << s.유형;
        return t;
    }();
    return types;
}

OptionValues load_option_values(const QString& path, const QString& prefix, const RangeTexts& defaults) {
    OptionValues v;
    // Set before the file is read, so a missing file or key leaves the default standing, and
    // range_text can use the field's present value as its fallback.
    v.ranges = defaults;
    const std::optional<ojson> doc = read_object(path);
    if (!doc) return v;
    const std::string p = u8(prefix);
    QString* fields[] = {&v.ranges.normal_min, &v.ranges.normal_max, &v.ranges.hard_min, &v.ranges.hard_max};
    for (int i = 0; i < 4; ++i) {
        auto it = doc->find(p + kSuffixes[i]);
        if (it != doc->end()) *fields[i] = range_text(*it, *fields[i]);
    }
    auto it = doc->find(p + "mode");
    if (it != doc->end()) v.mode = mode_value(*it);
    return v;
}

QByteArray option_file_bytes(const ojson& object) {
    // With the replace handler, invalid UTF-8 in a string becomes the replacement character; the
    // default handler would throw here.
    return QByteArray::fromStdString(object.dump(4, ' ', false, nlohmann::json::error_handler_t::replace));
}

namespace {
bool write_object(const QString& path, const ojson& object, QString* error) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("폴더를 만들 수 없습니다: %1").arg(folder);
        return false;
    }
    return workbook::write_file_atomically(path, option_file_bytes(object), error);
}
}  // namespace

bool save_option_values(const QString& path, const QString& prefix, const std::optional<RangeTexts>& ranges,
                        std::optional<int> mode, QString* error) {
    ojson doc = read_object(path).value_or(ojson::object());
    const std::string p = u8(prefix);
    if (ranges) {
        const QString values[] = {ranges->normal_min, ranges->normal_max, ranges->hard_min, ranges->hard_max};
        // The values are stored as texts, for "추론" under "추론normal_min_val" and so on. range_text
        // reads such texts back unchanged.
        for (int i = 0; i < 4; ++i) doc[p + kSuffixes[i]] = u8(values[i]);
    }
    if (mode) {
        doc[p + "mode"] = *mode;
    } else if (!doc.contains(p + "mode")) {
        // The same 1 that loading gives for a missing key, so adding it does not change what a
        // dialog shows.
        doc[p + "mode"] = 1;
    }
    return write_object(path, doc, error);
}

RangeCheck check_range(const QString& min_text, const QString& max_text) {
    // At least one digit is required, so an empty entry or a lone sign is NotNumber.
    static const QRegularExpression kWhole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString lo = min_text.trimmed();
    const QString hi = max_text.trimmed();
    RangeCheck r;
    if (!kWhole.match(lo).hasMatch() || !kWhole.match(hi).hasMatch()) {
        r.result = RangeCheck::Result::NotNumber;
        r.message = RANGE_NOT_NUMBER_TEXT;
        return r;
    }
    const Whole a = whole(lo);
    const Whole b = whole(hi);
    // Equal values pass. With min "+015" and max "10" the max is raised to "15", as number_text
    // drops the plus sign and the leading zeros.
    if (less(b, a)) {
        r.result = RangeCheck::Result::MaxRaised;
        r.new_max = number_text(a);
        r.message = QStringLiteral("우측 값이 좌측 값보다 작습니다. 우측 값을 %1으로 설정합니다.").arg(r.new_max);
    }
    return r;
}

ojson default_options_object() {
    ojson o = ojson::object();
    auto put = [&](const char* prefix, const RangeTexts& r) {
        const std::string p = prefix;
        o[p + "normal_min_val"] = u8(r.normal_min);
        o[p + "normal_max_val"] = u8(r.normal_max);
        o[p + "hard_min_val"] = u8(r.hard_min);
        o[p + "hard_max_val"] = u8(r.hard_max);
        // Written for "내용일치" too, although its dialogs have no mode buttons; save_option_values
        // adds the same key for them.
        o[p + "mode"] = 1;
    };
    put("빈칸추론", ranges("1", "4", "5", "10"));
    put("추론불가", ranges("10", "15", "17", "22"));
    put("추론", ranges("10", "15", "17", "22"));
    put("내용일치", ranges("10", "20", "15", "25"));
    o["요지mode"] = 1;
    return o;
}

bool write_default_options(const QString& path, QString* error) {
    return write_object(path, default_options_object(), error);
}

const QStringList& launcher_names() {
    static const QStringList names = [] {
        QStringList n;
        for (const char* t : {"어휘3단계", "내용일치", "내용일치한", "함축의미", "빈칸추론", "추론", "추론불가", "순서", "삽입",
                              "요지", "요약", "영작1", "영작2", "동형문제"})
            n << QString::fromUtf8(t) + QStringLiteral("_option");
        n << QStringLiteral("빈칸추론_option_from검토창");
        return n;
    }();
    return names;
}

QString normalized_launcher_name(const QString& launcher) { return launcher_base(launcher); }

std::optional<LauncherInfo> launcher_info(const QString& launcher) {
    const QString name = launcher_base(launcher);
    // This name and the next are tested before the general path: this one does not end in
    // "_option", and "동형문제" has no row in the table, so both would otherwise come out as unknown.
    if (name == QStringLiteral("빈칸추론_option_from검토창"))
        return LauncherInfo{LauncherKind::FromReview, QStringLiteral("빈칸추론")};
    if (name == QStringLiteral("동형문제_option")) return LauncherInfo{LauncherKind::SameForm, QStringLiteral("동형문제")};
    if (!name.endsWith(QStringLiteral("_option"))) return std::nullopt;
    const QString base = name.chopped(int(QStringLiteral("_option").size()));
    for (const OptionDialogKind& s : kinds()) {
        // Both sides are compared without parentheses. "내용일치한_option" gives the base "내용일치한",
        // which meets the row "내용일치(한)", and the result carries the row's own spelling.
        if (launcher_base(s.유형) != base) continue;
        if (s.manual_text.isEmpty()) return LauncherInfo{LauncherKind::RangeOrMode, s.유형};
        const bool with_mock = s.유형 == QStringLiteral("어휘3단계") || s.유형 == QStringLiteral("함축의미") ||
                               s.유형 == QStringLiteral("빈칸추론");
        return LauncherInfo{with_mock ? LauncherKind::ManualWithMock : LauncherKind::Manual, s.유형};
    }
    return std::nullopt;
}

PassageChoice choose_passage_ids(LauncherKind kind, bool 자동실모flag, bool 실모flag_given, const QString& 문제출제_box,
                                 const QString& 실전모의_box) {
    PassageChoice c;
    // Kinds without a passage box leave with neither a refusal nor passage numbers, so callers
    // must not read missing numbers as a refusal.
    if (kind != LauncherKind::ManualWithMock && kind != LauncherKind::Manual) return c;
    if (실모flag_given) return c;
    QString text = 문제출제_box.trimmed();
    // Checked ahead of the mock-test branch, so an empty 문제출제 box refuses the call even when the
    // other box would supply the text.
    if (text.isEmpty()) {
        c.refused = true;
        return c;
    }
    // Only ManualWithMock looks at 자동실모flag; for Manual the flag has no effect and the first text
    // stands.
    if (kind == LauncherKind::ManualWithMock && 자동실모flag) {
        text = 실전모의_box.trimmed();
        if (text.isEmpty()) {
            c.refused = true;
            return c;
        }
    }
    c.passage_ids = text;
    return c;
}

QString manual_text_key(const QString& passage_id, const QString& 유형) {
    return passage_id + QStringLiteral(" // ") + 유형;
}

QString manual_text_key_실모(const QString& passage_id, const QString& 유형, const QString& 난이도) {
    return passage_id + QStringLiteral(" // ") + 유형 + QStringLiteral("_") + 난이도;
}

}  // namespace sorvik::options
