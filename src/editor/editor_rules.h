// The question editor's rules as plain functions: the mock-test key and its level rule, which
// boxes and buttons are enabled for a sheet, the bracket spans that the boxes colour, the
// answer/explanation numbering check, the instruction sentences added before a save, the row
// values written back, the text snapshot of the cancel and the two size files. Nothing here
// touches a widget; the window and EditorLogic call these.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace sorvik::editor {

// Box indices of the editor (text_edits).
enum Box : int { BOX_PASSAGE_ID = 0, BOX_PASSAGE = 1, BOX_QUESTION = 2, BOX_ANSWER = 3, BOX_EXPLANATION = 4, BOX_MEMO = 5 };
constexpr int BOX_COUNT = 6;
using BoxTexts = std::array<QString, BOX_COUNT>;

inline const QString MOCK_SHEET_MARK = QStringLiteral("실전모의고사");
inline const QString KEY_SEPARATOR = QStringLiteral(" // ");
inline const QString LEVEL_NORMAL = QStringLiteral("Normal");
inline const QString LEVEL_HARD = QStringLiteral("Hard");

// ---- the mock-test key ----

struct MockKey {
    QString passage_id;
    QString type;
    QString level;
    bool level_menu_enabled = false;  // after the level rule
};

// Splits box 0 (trimmed) of a mock-test row: "12 // 빈칸추론_Hard" → 12, 빈칸추론, Hard; without
// " // " the type is the first mock-test type and the level Normal. The level rule is applied.
MockKey split_mock_key(const QString& box0);

struct LevelChoice {
    QStringList choices;  // what the level menu offers
    QString level;        // its value
    bool enabled = false;
};
// Types with a Hard level offer both levels and keep a valid level; any other type only Normal.
LevelChoice level_rule(const QString& type, const QString& level);

// The key written back: passage number, " // ", type, "_", level.
QString join_mock_key(const QString& passage_id, const QString& type, const QString& level);

bool is_mock_sheet(const QString& sheet);

// ---- enabling ----

extern const QStringList 재해설keywords;
extern const QStringList 추가선지keywords;

struct ServerButtons {
    bool 재출제 = false;
    bool 재해설 = false;
    bool 추가선지 = false;  // both extra-choice buttons
    bool operator==(const ServerButtons&) const = default;
};

// The server-button rule: judged by the sheet shown; on a mock-test row by the row's type part.
ServerButtons server_button_rule(const QString& sheet_shown, const QString& type_display, const QString& 유형_part,
                                 const QString& box2);

// The row's type for the option button: the type display, on a mock-test row "type_level" of
// the menus; its base type is the text before the first "_".
QString row_type(const QString& type_display, const QString& mock_type, const QString& mock_level);
QString base_type(const QString& row_type);
bool option_button_enabled(const QString& row_type);
// The option dialog's launcher for a base type; empty for the types without one.
QString option_launcher(const QString& base_type);

enum class BoxState { Enabled, Disabled };
// The row-load rule's box states for boxes 2 to 5, and whether the server-button rule runs
// (false on "대기열", whose server buttons are all off, and on the 1단계/2단계 sheets, whose
// buttons keep their states).
struct RowLoadStates {
    std::array<bool, BOX_COUNT> enabled{true, true, true, true, true, true};
    bool all_server_buttons_off = false;
    bool run_server_rule = true;
};
RowLoadStates row_load_rule(const QString& sheet_shown);

// ---- bracket highlighting ----

struct Span {
    int start = 0;
    int length = 0;
    bool red = false;
    bool operator==(const Span&) const = default;
};

// The bracket pairs in the order they are coloured; later spans may colour over earlier ones.
std::vector<Span> bracket_spans(const QString& text, const QString& error_numbers);

// Characters of box 3's trimmed text on a 어법2단계 row, else none.
QString error_numbers(const QString& type_display, const QString& sheet_shown, const QString& mock_type,
                      const QString& box3);

// ---- the numbering check ----

struct NumberingCheck {
    QStringList missing_in_explanation;  // answer numbers the explanation lacks
    QStringList missing_in_answer;       // explanation numbers the answer lacks
    bool ok() const { return missing_in_explanation.isEmpty() && missing_in_answer.isEmpty(); }
};
// Nothing when the type display names neither 어법2단계_Hard nor 어휘3단계_Hard.
std::optional<NumberingCheck> numbering_check(const QString& type_display, const QString& box3, const QString& box4);

inline const QString NUMBERING_TITLE = QStringLiteral("불일치 경고");
// The "불일치 경고" text; `cancel` picks the cancel's wording.
QString numbering_message(const NumberingCheck& check, bool cancel);

// ---- instruction sentences ----

inline const QString S1 = QStringLiteral("밑줄 친 부분 중 문맥상 적절하지 않은 것을 고르시오.");
inline const QString S2 = QStringLiteral("밑줄 친 부분 중 문맥상 적절하지 않은 것을 모두 고르시오.");
inline const QString S3 = QStringLiteral("밑줄 친 부분 중 어법상 틀린 것을 고르시오.");
inline const QString S4 = QStringLiteral("밑줄 친 부분 중 어법상 틀린 것을 모두 고르시오.");

// Box 2 after the first rule that applies. One circled answer (box 3 trimmed one character)
// gives S3, more give S4, so "② ④" is still two answers and "②" with a line break one.
QString with_instruction_sentences(const QString& box2, const QString& box3, const QString& type_display,
                                   const QString& mock_type);

// ---- row values and the snapshot ----

// Boxes 0 to 4, trimmed, en dashes made hyphens; on a mock-test row value 0 is the joined key.
QStringList row_values(const BoxTexts& boxes, bool mock_row, const QString& mock_type, const QString& mock_level);

// The six boxes, each followed by one blank, trimmed at both ends.
QString content_snapshot(const BoxTexts& boxes);

// ---- size files ----

inline const QString FONT_SIZE_FILE = QStringLiteral("font_size.json");
inline const QString WINDOW_SIZE_FILE = QStringLiteral("window_size.json");
constexpr int DEFAULT_EDITOR_FONT_SIZE = 12;
constexpr int MIN_WINDOW_WIDTH = 1250;
constexpr int MIN_WINDOW_HEIGHT = 680;
// The sizes a file may hold: font sizes from 1 to 400 pt ("Aa+" stops at the top, "Aa-" at
// the bottom), window sides from 1 to 16384 px (twice an 8K screen).
constexpr int MAX_EDITOR_FONT_SIZE = 400;
constexpr int MAX_STORED_WINDOW_SIDE = 16384;

// A missing or unreadable file (not JSON, not an object) or key gives the defaults, and so does
// a value that is not a whole number of its range.
int load_font_size();
bool save_font_size(int size);
QSize load_window_size();                          // as stored (the window keeps its minimum)
bool save_window_size(int width, int height);

}  // namespace sorvik::editor
