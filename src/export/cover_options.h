// What the cover and layout options window shows, as plain values: the four font groups, the
// spacings, the two switches, the cover texts and the selected cover. Reading the form into an
// export settings record, applying a record to it, the defaults and the font list are plain
// functions, so the window only moves values between its widgets and a CoverForm.
#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace sorvik::booklet {

// One of "유형 제목", "지문 번호", "지문", "해설지": font family, size entry text, colour.
struct CoverFontGroup {
    QString font;
    QString size;
    QString color;
    bool operator==(const CoverFontGroup&) const = default;
};

struct CoverForm {
    CoverFontGroup title, num, text, exp;
    QString line_text;  // entry texts
    QString line_exp;
    bool tagremoval = false;
    bool two_column = false;
    QString school_grade, exam_type, week;
    // The selected cover: a path, "No button clicked", or none chosen yet.
    std::optional<QString> selected_cover;
    bool operator==(const CoverForm&) const = default;
};

// The values before any record is applied, and what "서식 초기화" sets (the cover aside):
// the UI font everywhere, 12, 10, 8, 7, spacings 1.2 and 1.1, the four default colours, both
// switches off, the three default cover texts.
CoverForm default_cover_form(const QString& ui_font);

// The form as an export settings record, keys in the record's table order, sizes and spacings
// as decimal numbers (12.0), the tag switch as 0 or 1. Nothing when a size or spacing entry
// holds no number or one outside the booklet's range (sizes 2-400 pt, spacing 0.5-5).
std::optional<nlohmann::ordered_json> cover_form_record(const CoverForm& form);

// The six entries of the form that take a number: the four sizes, then the two spacings.
enum class CoverNumberEntry { TitleSize, NumSize, TextSize, ExpSize, TextSpacing, ExpSpacing };

struct CoverEntryProblem {
    CoverNumberEntry entry;
    QString text;  // names the entry and its range: "'지문' 폰트 크기: 2에서 400 사이의 숫자를 입력하세요."
};

// The entries that hold no number or one outside their range, in the window's order (group by
// group, left to right), each with what the teacher is told. Empty exactly when
// cover_form_record gives a record.
std::vector<CoverEntryProblem> cover_form_problems(const CoverForm& form);

// The record plus "book_cover_path" after "last_clicked_button": the cover path, or null when
// no cover is chosen ("No button clicked" included).
nlohmann::ordered_json submitted_settings(const nlohmann::ordered_json& record);

// Every widget value from the record, a missing key giving the table's default (fonts
// "나눔고딕"); a size or spacing outside the booklet's range, and a colour that is no colour
// (document_styles.h), count as missing. A tag switch other than 0, 1, false or true leaves the
// box as it is. The selected cover is not touched (the window decides it).
void apply_record_to_form(CoverForm& form, const nlohmann::ordered_json& record);

// The cover a record selects: its "last_clicked_button", or none without that key; a path
// whose file is in its folder under a name in another letter case gives that file. With
// `fall_back_when_missing` (the last state, not a preset) a path that no longer exists gives
// `default_cover`.
std::optional<QString> cover_selected_by(const nlohmann::ordered_json& record, bool fall_back_when_missing,
                                         const QString& default_cover);

// An entry's text for a number as the record holds it: 12.0 shows "12.0", 12 shows "12".
QString number_entry_text(const nlohmann::ordered_json& value);

// The font list of the four drop-downs from the installed families: no name beginning with
// "@"; names beginning with an ASCII letter or white space, or holding a Hangul syllable;
// no duplicates; names with a syllable from 가 to 힣 first, each group in code-point order.
QStringList list_system_fonts(const QStringList& families);

}  // namespace sorvik::booklet
