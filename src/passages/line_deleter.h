// The line deleter of the passage editor: one pass over the pasted text that removes doubled
// spaces, empty lines, blanks at line ends, Korean or English lines, question markers of 13
// kinds, lines holding given strings, lines by word count and the stems of Korean reading exams.
// Lines that begin with an exception prefix are left alone. Plain functions over the option
// record that the window fills from its check boxes and option popups.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace sorvik::passages {

constexpr int MARKER_KINDS = 13;

// The popups' labels of the 13 marker kinds, in kind order.
extern const std::array<QString, MARKER_KINDS> MARKER_KIND_LABELS;
// The markers of one kind (1 to 13), each matched literally.
const QStringList& markers_of_kind(int kind);

// The stem lists as the window starts with them.
QStringList default_unwanted_prefixes();
QStringList default_unwanted_phrases();

// A question stem of Korean reading exams: after leading white space the line begins with one
// of `prefixes`, or it holds one of `phrases`; letter case is ignored, entries taken literally.
bool is_stem_line(const QString& line, const QStringList& prefixes, const QStringList& phrases);

enum class KoreanChoice { StartsWith = 0, Contains = 1 };
enum class MarkerMethod { WholeLine = 0, MarkersOnly = 1 };
enum class CountMethod { AtLeast = 1, FewerThan = 2 };

struct DeleteOptions {
    bool double_spaces = false;   // check01 "공백 2칸"
    bool empty_lines = false;     // check02 "빈 줄(enter)"
    bool trim_lines = false;      // check02_1 "단락 앞/뒤 공백"
    bool korean = false;          // check03 "한글 문장"
    bool english = false;         // check04 "영어 문장"
    bool markers = false;         // check05 "숫자/문자"
    bool strings = false;         // check06 "특정 문자열"
    bool word_count = false;      // check07 "단어 n개 이상/이하"
    bool stems = false;           // check08 "수능 독해 발문"

    QString exceptions;      // delete_exception_textbox, empty while it shows its hint
    QString strings_text;    // check06_textbox, empty while it shows its hint

    KoreanChoice korean_choice = KoreanChoice::StartsWith;          // 한글옵션_radio_var
    bool upper_case = true;                                         // start_with_uppercase_var
    bool lower_case = true;                                         // start_with_lowercase_var
    std::array<bool, MARKER_KINDS> kinds{true};                     // start_with_number1..13
    MarkerMethod marker_method = MarkerMethod::WholeLine;           // number_radio_var
    bool string_start = true;                                       // specific_string_delete_start_var
    bool string_contain = false;                                    // specific_string_delete_contain_var
    std::optional<long long> threshold = 10;                        // remembered_number
    CountMethod count_method = CountMethod::FewerThan;              // whatnumber_radio_var
    QStringList unwanted_prefixes = default_unwanted_prefixes();
    QStringList unwanted_phrases = default_unwanted_phrases();

    bool any_rule() const;
};

inline const QString NO_RULE_MESSAGE = QStringLiteral("삭제할 유형을 선택하세요.");
inline const QString NO_TEXT_MESSAGE = QStringLiteral("지문을 입력하세요");
inline const QString EDIT_BOX_HINT = QStringLiteral("Write here.");

// Why "삭제 실행" refuses (the text of its "오류" box), or nothing when it may run.
std::optional<QString> delete_refusal(const QString& text, const DeleteOptions& options);

// The deleter's result for the whole text.
QString execute_delete(const QString& text, const DeleteOptions& options);

// The word-count popup's threshold entry read: a whole number (blanks and a sign allowed) or none.
std::optional<long long> read_threshold(const QString& text);

}  // namespace sorvik::passages
