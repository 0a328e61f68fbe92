// The passage splitter: cleans a pasted exam text, finds the lines that name a passage and cuts
// the text into (passage number, passage) rows for the preview grid. Plain functions over an
// option record that the editor window fills from its controls at each click.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace sorvik::passages {

// How the text is cut into rows.
enum class SplitMode { WholePassages = 1, PerLine = 2, ByWordLimit = 3 };
// How passage-number lines are recognised.
enum class TitleRule { Automatic = 1, Manual = 2 };

// The splitter's controls as they read at the click; boxes give their text as shown, a grey hint
// included.
struct SplitOptions {
    QString extra_delete_prefixes;   // 추가삭제옵션_entry, one prefix a line
    bool delete_korean = false;      // 한글삭제checkbox
    QString korean_exceptions;       // 삭제예외_entry
    SplitMode mode = SplitMode::WholePassages;  // radio_value
    QString word_limit = QStringLiteral("150");  // 분류3_entry
    TitleRule rule = TitleRule::Automatic;       // 지문번호규칙radio_value
    QString title_word_limit = QStringLiteral("10");  // 지문번호규칙_entry
    bool no_period = true;            // checkbox_1
    bool no_exclamation = true;       // checkbox_2
    bool no_question = true;          // checkbox_3
    QString manual_prefixes;          // 지문번호수동지정_entry
};

struct SplitRow {
    QString passage_id;
    QString passage;
    bool operator==(const SplitRow&) const = default;
};

// The rows made, or the text of the '포맷 오류' box that says why none could be.
struct SplitResult {
    std::vector<SplitRow> rows;
    std::optional<QString> format_error;
};

inline const QString FORMAT_ERROR_TITLE = QStringLiteral("포맷 오류");
inline const QString NO_TITLE_MESSAGE =
    QStringLiteral("'지문 번호'가 인식되지 않았습니다. 데이터의 포맷과 지문 번호 규칙을 확인하세요.");
inline const QString NO_FIRST_TITLE_MESSAGE =
    QStringLiteral("첫 번째 글의 '지문 번호'가 인식되지 않았습니다. 데이터의 포맷과 지문 번호 규칙을 확인하세요.");

// Pasted text made plain: line and paragraph separators become line breaks, form feeds go, en
// dashes become hyphens (the text box's '붙여넣기' and the first step of every split).
QString cleaned_paste(const QString& text);

// Runs of non-whitespace characters.
int word_count(const QString& line);
// A box's entries: its text trimmed, cut at line breaks, blank lines left out; each line is
// trimmed too unless `keep_lines_as_typed`.
QStringList prefix_list(const QString& box_text, bool keep_lines_as_typed = false);
// An entry read as a whole number (surrounding blanks allowed), else `fallback`.
long long whole_number_or(const QString& text, long long fallback);

// The automatic rule for one line.
bool is_title(const QString& line, const SplitOptions& options);
// Curly double quotes and curly or grave single quotes made straight.
QString normalize_quotations(const QString& line);
// The exception prefixes of the Korean-line removal (the manual rule's prefixes too under it).
QStringList get_allowed_prefixes(const SplitOptions& options);
// True when the line begins with a Hangul syllable and with none of the allowed prefixes.
bool is_korean_unless_allowed(const QString& line, const QStringList& allowed_prefixes);

// The clean-up that starts every split: the kept lines, in order.
QStringList clean_lines(const QString& text, const SplitOptions& options);

// The whole split. The rows' passages are as cut; trimmed_lines() gives what the grid shows.
SplitResult split_passages(const QString& text, const SplitOptions& options);

// A passage as the preview grid shows it: every line trimmed, the line breaks kept.
QString trimmed_lines(const QString& passage);

}  // namespace sorvik::passages
