/*
 * Converts between the texts of a cover form and an export settings record. On the way out, each
 * number entry is parsed and range-checked, and a record exists only if all six pass; the problem
 * list applies the same parser and limits, so the two agree. On the way in, record values are
 * checked again, and unusable ones give way to defaults. Cover selection is worked out apart from
 * the other fields, and it looks at the disk to match file names. The font list is a plain filter
 * and sort that shares only the Hangul test with the rest.
 */
#include "export/cover_options.h"

#include "export/document_styles.h"
#include "export/export_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace sorvik::booklet {

namespace {

using ojson = nlohmann::ordered_json;

// These colours serve both a fresh form and a record whose colour is missing or unusable, so a
// change here alters both.
const QString kDefaultColorHeading = QStringLiteral("#335581");
const QString kDefaultColorNum = QStringLiteral("#4B76B0");
const QString kDefaultColorBlack = QStringLiteral("#000000");

using RangeCheck = bool (*)(double);

// An entry's number when it is one and within the range the booklet allows.
std::optional<double> number_of(const QString& text, RangeCheck in_range) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || !in_range(v)) return std::nullopt;
    return v;
}

// A value of another type counts as missing, so a number stored under a font key gives the
// fallback instead of an exception from get.
QString text_or(const ojson& record, const char* key, const QString& fallback) {
    auto it = record.find(key);
    if (it == record.end()) return fallback;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return fallback;
}

// A stored text that is no colour the booklet can be made with counts as missing.
QString colour_or(const ojson& record, const char* key, const QString& fallback) {
    const QString stored = text_or(record, key, fallback);
    return colour_of(stored) ? stored : fallback;
}

// A stored number outside the range counts as missing.
QString number_or(const ojson& record, const char* key, RangeCheck in_range, const QString& fallback) {
    auto it = record.find(key);
    // The type test must come before get, which throws on a text or null.
    if (it == record.end() || !it->is_number() || !in_range(it->get<double>())) return fallback;
    return number_entry_text(*it);
}

std::string utf8(const QString& s) { return s.toStdString(); }

// Whether the name holds a character of the Hangul syllable block from `first` to `last`.
bool has_hangul(const QString& name, char16_t first = 0xAC00, char16_t last = 0xD7AF) {
    return std::any_of(name.begin(), name.end(), [&](QChar c) { return c.unicode() >= first && c.unicode() <= last; });
}

// The path as its folder spells the file's name: a stored cover whose file now has its name in
// another letter case (the shipped "No Cover.docx" became "no cover.docx") names that file,
// so that its thumbnail is highlighted on every system.
QString as_spelled_in_folder(const QString& path) {
    const QFileInfo info(path);
    const QStringList names = info.dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    // An exact match wins first: where a folder holds both "A.docx" and "a.docx", each path keeps
    // naming its own file. A missing folder lists no names, so the path comes back unchanged.
    if (names.contains(info.fileName())) return path;
    for (const QString& name : names)
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0) return info.dir().filePath(name);
    return path;
}

}  // namespace

// The switches and the selected cover keep CoverForm's own initial values: off, off and none. The
// size and spacing texts are repeated as fallbacks in apply_record_to_form, so change both places
// together.
CoverForm default_cover_form(const QString& ui_font) {
    CoverForm f;
    f.title = {ui_font, QStringLiteral("12"), kDefaultColorHeading};
    f.num = {ui_font, QStringLiteral("10"), kDefaultColorNum};
    f.text = {ui_font, QStringLiteral("8"), kDefaultColorBlack};
    f.exp = {ui_font, QStringLiteral("7"), kDefaultColorBlack};
    f.line_text = QStringLiteral("1.2");
    f.line_exp = QStringLiteral("1.1");
    f.school_grade = DEFAULT_SCHOOL_GRADE;
    f.exam_type = DEFAULT_EXAM_TYPE;
    f.week = DEFAULT_WEEK;
    return f;
}

std::vector<CoverEntryProblem> cover_form_problems(const CoverForm& f) {
    struct Entry {
        CoverNumberEntry entry;
        const char* group;
        const QString& text;
        bool spacing;
    };
    // Table order is the order of the reported problems, which is why the text spacing stands
    // before the explanation size, unlike in the enum. The text members refer into `f`, so the
    // table must not outlive this call.
    const Entry entries[] = {
        {CoverNumberEntry::TitleSize, "유형 제목", f.title.size, false},
        {CoverNumberEntry::NumSize, "지문 번호", f.num.size, false},
        {CoverNumberEntry::TextSize, "지문", f.text.size, false},
        {CoverNumberEntry::TextSpacing, "지문", f.line_text, true},
        {CoverNumberEntry::ExpSize, "해설지", f.exp.size, false},
        {CoverNumberEntry::ExpSpacing, "해설지", f.line_exp, true},
    };
    std::vector<CoverEntryProblem> out;
    for (const Entry& e : entries) {
        // Must use the same range checks as cover_form_record; otherwise a form could be refused
        // with no problem to show.
        if (number_of(e.text, e.spacing ? line_spacing_in_range : font_size_in_range)) continue;
        const QString what = e.spacing ? QStringLiteral("줄간격") : QStringLiteral("폰트 크기");
        const double lo = e.spacing ? MIN_LINE_SPACING : MIN_FONT_SIZE;
        const double hi = e.spacing ? MAX_LINE_SPACING : MAX_FONT_SIZE;
        out.push_back({e.entry, QStringLiteral("'%1' %2: %3에서 %4 사이의 숫자를 입력하세요.")
                                    .arg(QString::fromUtf8(e.group), what, QString::number(lo), QString::number(hi))});
    }
    return out;
}

std::optional<ojson> cover_form_record(const CoverForm& f) {
    const auto size_heading = number_of(f.title.size, font_size_in_range);
    const auto size_num = number_of(f.num.size, font_size_in_range);
    const auto size_text = number_of(f.text.size, font_size_in_range);
    const auto line_text = number_of(f.line_text, line_spacing_in_range);
    const auto size_exp = number_of(f.exp.size, font_size_in_range);
    const auto line_exp = number_of(f.line_exp, line_spacing_in_range);
    // All six are tested before anything is written, so a caller gets a whole record or nothing.
    if (!size_heading || !size_num || !size_text || !line_text || !size_exp || !line_exp) return std::nullopt;
    ojson r = ojson::object();
    r["selected_font_for_title"] = utf8(f.title.font);
    r["selected_font_for_num"] = utf8(f.num.font);
    r["selected_font_for_text"] = utf8(f.text.font);
    r["selected_font_for_exp"] = utf8(f.exp.font);
    r["color_heading"] = utf8(f.title.color);
    // Stored as a double, so an entry "12" comes back from the record as "12.0"; a form that went
    // through a record may therefore compare unequal to the one it came from.
    r["size_heading"] = *size_heading;
    r["color_num"] = utf8(f.num.color);
    r["size_num"] = *size_num;
    r["color_text"] = utf8(f.text.color);
    r["size_text"] = *size_text;
    r["line_text"] = *line_text;
    r["color_exp"] = utf8(f.exp.color);
    r["size_exp"] = *size_exp;
    r["line_exp"] = *line_exp;
    r["tagremoval_flag"] = f.tagremoval ? 1 : 0;
    // No cover yet and "No button clicked" are stored alike, so the record does not keep that
    // difference.
    r["last_clicked_button"] = utf8(f.selected_cover.value_or(NO_BUTTON_CLICKED));
    r["two_column"] = f.two_column ? 1 : 0;
    r["school_grade"] = utf8(f.school_grade);
    r["exam_type"] = utf8(f.exam_type);
    r["week"] = utf8(f.week);
    return r;
}

ojson submitted_settings(const ojson& record) {
    ojson out = ojson::object();
    for (auto it = record.begin(); it != record.end(); ++it) {
        out[it.key()] = it.value();
        // ordered_json keeps insertion order, so adding the path during the copy puts it directly
        // behind this key.
        if (it.key() != "last_clicked_button") continue;
        const bool chosen = it->is_string() && !it->get<std::string>().empty() &&
                            QString::fromStdString(it->get<std::string>()) != NO_BUTTON_CLICKED;
        out["book_cover_path"] = chosen ? it.value() : ojson(nullptr);
    }
    // A record without "last_clicked_button" still gets the key, as null at the end.
    if (!out.contains("book_cover_path")) out["book_cover_path"] = nullptr;
    return out;
}

void apply_record_to_form(CoverForm& f, const ojson& record) {
    // A missing font falls back to the layout font, not to the UI font that default_cover_form was
    // given.
    f.title.font = text_or(record, "selected_font_for_title", DEFAULT_LAYOUT_FONT);
    f.num.font = text_or(record, "selected_font_for_num", DEFAULT_LAYOUT_FONT);
    f.text.font = text_or(record, "selected_font_for_text", DEFAULT_LAYOUT_FONT);
    f.exp.font = text_or(record, "selected_font_for_exp", DEFAULT_LAYOUT_FONT);
    f.title.color = colour_or(record, "color_heading", kDefaultColorHeading);
    f.num.color = colour_or(record, "color_num", kDefaultColorNum);
    f.text.color = colour_or(record, "color_text", kDefaultColorBlack);
    f.exp.color = colour_or(record, "color_exp", kDefaultColorBlack);
    f.title.size = number_or(record, "size_heading", font_size_in_range, QStringLiteral("12"));
    f.num.size = number_or(record, "size_num", font_size_in_range, QStringLiteral("10"));
    f.text.size = number_or(record, "size_text", font_size_in_range, QStringLiteral("8"));
    f.exp.size = number_or(record, "size_exp", font_size_in_range, QStringLiteral("7"));
    f.line_text = number_or(record, "line_text", line_spacing_in_range, QStringLiteral("1.2"));
    f.line_exp = number_or(record, "line_exp", line_spacing_in_range, QStringLiteral("1.1"));
    if (auto it = record.find("tagremoval_flag"); it == record.end()) {
        f.tagremoval = false;
    } else if (it->is_boolean()) {
        f.tagremoval = it->get<bool>();
    } else if (it->is_number_integer() && (it->get<long long>() == 0 || it->get<long long>() == 1)) {
        f.tagremoval = it->get<long long>() == 1;
    }
    if (auto it = record.find("two_column"); it == record.end()) {
        f.two_column = false;
    } else if (it->is_boolean()) {
        f.two_column = it->get<bool>();
    } else if (it->is_number()) {
        // Looser than the tag switch: a number other than zero, such as 2 or 0.5, turns two
        // columns on. A text or null leaves the box unchanged.
        f.two_column = it->get<double>() != 0;
    }
    f.school_grade = text_or(record, "school_grade", DEFAULT_SCHOOL_GRADE);
    f.exam_type = text_or(record, "exam_type", DEFAULT_EXAM_TYPE);
    f.week = text_or(record, "week", DEFAULT_WEEK);
}

std::optional<QString> cover_selected_by(const ojson& record, bool fall_back_when_missing, const QString& default_cover) {
    auto it = record.find("last_clicked_button");
    if (it == record.end() || !it->is_string()) return std::nullopt;
    QString cover = QString::fromStdString(it->get<std::string>());
    // Correcting the spelling must precede the existence test. On a case-sensitive disk, a stored
    // "No Cover.docx" whose file is now "no cover.docx" would otherwise count as gone and give the
    // default cover. The "No button clicked" mark is no path and skips both steps.
    if (cover != NO_BUTTON_CLICKED) cover = as_spelled_in_folder(cover);
    if (fall_back_when_missing && cover != NO_BUTTON_CLICKED && !QFileInfo::exists(cover)) return default_cover;
    return cover;
}

QString number_entry_text(const ojson& value) {
    // Integers are tested first because is_number is true for them too. A value that is no number
    // gives an empty text.
    if (value.is_number_integer()) return QString::number(value.get<long long>());
    if (value.is_number()) return QString::fromStdString(value.dump());  // 12.0 stays "12.0"
    return {};
}

QStringList list_system_fonts(const QStringList& families) {
    QStringList kept;
    QSet<QString> seen;
    for (const QString& name : families) {
        // The "@" test is needed because a name such as "@나눔고딕" would otherwise pass the Hangul
        // test below.
        if (name.isEmpty() || name.startsWith(QLatin1Char('@'))) continue;
        const QChar first = name.front();
        // isLetter alone also accepts letters such as "é", hence the limit of 128.
        const bool ascii_letter = first.unicode() < 128 && first.isLetter();
        if (!ascii_letter && !first.isSpace() && !has_hangul(name)) continue;
        if (seen.contains(name)) continue;
        seen.insert(name);
        kept << name;
    }
    std::stable_sort(kept.begin(), kept.end(), [](const QString& a, const QString& b) {
        // 가 to 힣 first.
        const bool ka = has_hangul(a, 0xAC00, 0xD7A3), kb = has_hangul(b, 0xAC00, 0xD7A3);
        // When just one name has a syllable, that one goes first: "Batang", "나눔고딕", "Arial" become
        // "나눔고딕", "Arial", "Batang".
        if (ka != kb) return ka;
        return a < b;
    });
    return kept;
}

}  // namespace sorvik::booklet
