// The export selection window's logic, without widgets: which rows the workbook offers (type
// rows with their levels, and the numbered same-form, mock-test and past-exam sets), the row
// order and its presets, the map of ticked boxes and its presets, the window's settings files,
// the passage-number box's text rules, and the two checks of "편집본 추출".
//
// The window (export/ui/extract_window.h) draws what this code computes and calls it for every
// button; the tests call it directly.
#pragma once

#include "platform/xlsx.h"
#include "shared/logging.h"

#include <QString>
#include <QStringList>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace sorvik::workbook {
class WorkbookStore;
}

namespace sorvik::booklet {

using ojson = nlohmann::ordered_json;

// Box key → ticked. A key stays while the window lives, also when its row is not drawn.
using BoxStates = std::map<QString, bool>;

// ---- texts of the window

inline const QString EXTRACT_WINDOW_TITLE = QStringLiteral("추출 유형 선택");
inline const QString PASSAGE_BOX_PLACEHOLDER =
    QStringLiteral("추출할 지문번호를 이곳에 입력하세요 (여러 항목은 엔터로 구분).");
inline const QString BOX_PRESET_PROMPT = QStringLiteral("조합 불러오기");
inline const QString ROW_ORDER_PRESET_PROMPT = QStringLiteral("순서 불러오기");
inline const QString SET_BOX_LABEL = QStringLiteral("선택");
inline const QString LEVEL_NORMAL = QStringLiteral("Normal");
inline const QString LEVEL_HARD = QStringLiteral("Hard");

inline const QString SAME_FORM_PREFIX = QStringLiteral("동형문제");
inline const QString MOCK_TEST_PREFIX = QStringLiteral("실전모의고사");
inline const QString PAST_EXAM_PREFIX = QStringLiteral("기출문제세트");

inline const QString NO_PASSAGES_TEXT = QStringLiteral("왼쪽 창에 추출할 지문번호를 입력하세요. (여러 항목은 엔터로 구분)");
inline const QString NO_BOX_TICKED_TEXT = QStringLiteral("추출할 유형을 1개 이상 선택하세요.");
inline const QString NO_WORKBOOK_FOR_FETCH_TEXT =
    QStringLiteral("새 파일이 저장되지 않았거나 엑셀 파일이 로딩되지 않았습니다.");

// ---- the settings files

// The window's files in app_data_dir.
struct ExtractFiles {
    QString rows_order;           // "rows_order.json"
    QString row_order_presets;    // "row_order_presets.json"
    QString last_checkbox_state;  // "export_questions_last_checkbox_state.json"
    QString box_presets;          // "checkbox_presets_export_questions.json"
    QString remember;             // "extract_window_remember.json"
    QString text_input;           // "text_input_data.txt"
    QString applyoption;          // "applyoption_state.json"

    // The files of the app-data folder as it is now (it follows HOME).
    static ExtractFiles in_app_data();
};

// Each save replaces the whole file atomically (UTF-8, non-ASCII characters as they are) and
// returns false when it could not be written, with the reason in `error` when given. A missing
// file, or one that is not valid JSON of the expected kind, reads as empty.
QStringList load_last_rows_order(const QString& path);
bool save_last_rows_order(const QString& path, const QStringList& rows, QString* error = nullptr);

ojson load_row_order_presets_from_file(const QString& path);  // name → list of row names
bool save_row_order_presets_to_file(const QString& path, const ojson& presets, QString* error = nullptr);

BoxStates EXPORT_QUESTIONS_load_last_state(const QString& path);
bool EXPORT_QUESTIONS_save_last_checkbox_state(const QString& path, const BoxStates& state, QString* error = nullptr);

ojson EXPORT_QUESTIONS_load_presets_from_file(const QString& path);  // name → (key → bool)
bool EXPORT_QUESTIONS_save_presets_to_file(const QString& path, const ojson& presets, QString* error = nullptr);

// "extract_remember" of the remember file; false when the key, the file or valid JSON is missing.
bool load_extract_window_remember_state(const QString& path);
// Sets "extract_remember" and keeps the file's other keys; indented by 4.
bool save_extract_window_remember_state(const QString& path, bool remember);

// The passage-number text; empty when the file is missing or unreadable.
QString load_text_input(const QString& path);
bool save_text_input(const QString& path, const QString& text, QString* error = nullptr);

// "applyoption" as "0" or "1"; "0" when the file or the key is missing.
QString load_applyoption_state(const QString& path);
bool save_applyoption_state(const QString& path, const QString& value, QString* error = nullptr);

// ---- rows

// The rows a workbook offers, each group in its own order.
struct DynamicRows {
    QStringList type_rows;                  // in the order of DEFAULT_ROWS_ORDER
    std::map<QString, QStringList> levels;  // type row → its levels in workbook order
    QStringList mock_rows;                  // "실전모의고사…"
    QStringList past_rows;                  // "기출문제세트…"
    QStringList same_form_rows;             // "동형문제…"
};

// True for the names of the numbered set sheets (same-form, mock-test, past-exam).
bool is_set_row(const QString& name);

// From the sheet names in workbook order ("대기열" is skipped).
DynamicRows get_dynamic_rows_and_levels(const QStringList& sheet_names);

// The row list at opening: with a non-empty saved list, each group in the saved order of the
// rows the list names, then the group's other rows; names the workbook lacks are dropped.
// Without one, the groups in their own order. Groups follow each other: type rows, same-form,
// mock-test, past-exam.
QStringList order_rows(const DynamicRows& found, const QStringList& saved);

// The first run of digits of a name; nothing when it has none.
std::optional<QString> extract_number(const QString& name);
// The rows of "순서 초기화": the type rows, then each set group by its first number (names
// without digits last, ties in their order).
QStringList reset_order_rows(const DynamicRows& found);

// Swaps rows index and index + direction when both are inside the list; false otherwise.
bool move_row(QStringList& rows, int index, int direction);

// ---- drawing one row

struct RowBox {
    int column = 0;  // 0: the first box column ("Normal" or "선택"), 1: the second ("Hard")
    QString key;     // the box key: the sheet name
    QString label;   // "Normal", "Hard" or "선택"
};

struct RowLine {
    QString name;
    QString frame_colour;
    std::vector<RowBox> boxes;
};

QString row_frame_colour(const QString& name);
RowLine row_line(const QString& name, const std::map<QString, QStringList>& levels);

// ---- the passage-number box

// True when the box holds nothing but blanks or the placeholder.
bool passage_box_is_empty(const QString& text);
// What the text file keeps of the box: its text, or nothing while it shows the placeholder.
QString passage_text_to_store(const QString& text);
// "대기열 가져오기": the box text without blank lines, trimmed, a line break when anything is
// left, then every non-blank column-A value followed by a line break. Never replaces numbers
// already there.
QString append_waiting_numbers(const QString& box_text, const QStringList& column_a);

// The column-A values of "대기열" in the saved workbook, read-only.
struct WaitingColumn {
    enum Status { Ok, NoWorkbook, NoWaitingSheet, ReadFailed } status = Ok;
    QStringList values;  // the column-A cells that hold a value, from row 1 down (a number in its text form)
    QString error;       // ReadFailed: why, in the teacher's words (shared/file_failure_texts.h)
};
WaitingColumn read_waiting_column(workbook::WorkbookStore& store, const std::optional<QString>& excel_file);
QStringList column_a_of(const platform::xlsx::SheetContent& sheet);

// ---- the workbook's empty sheets

// True when no cell of the sheet holds a value or a formula and it has no drawing.
bool is_sheet_empty(const platform::xlsx::SheetContent& sheet);

// ---- "편집본 추출"

// The first check: no passage numbers and no mock-test or past-exam set ticked.
std::optional<QString> passage_check_error(const QString& box_text, const BoxStates& states);
// The second check: no box ticked.
std::optional<QString> tick_check_error(const BoxStates& states);

// ---- the window's state

// What "편집본 추출" hands to the export: the boxes and the row order as the window shows them.
struct ExportChoice {
    BoxStates states;
    QStringList rows;
    bool operator==(const ExportChoice&) const = default;
};

// The row list, the levels found at opening, the box map and both kinds of presets of one
// opening of the window. Every step writes the files the window's rules name; a file that
// cannot be written is logged as an error on `logger` ("추출 창 설정 파일을 저장하지 못했습니다:
// «path»", then the reason in the teacher's words on the next line) and the window goes on from
// what it holds.
class ExtractSelection {
public:
    // `box_presets` is the main window's store of box presets; it outlives this object, as
    // does the logger.
    ExtractSelection(ExtractFiles files, const QStringList& sheet_names, ojson* box_presets,
                     Logger& logger = app_logger());

    // Orders the rows for the opening (saving the order when none was saved) and reads the
    // row-order presets. Then draw the rows with redraw().
    void open();

    const ExtractFiles& files() const { return files_; }
    const DynamicRows& found() const { return found_; }
    const QStringList& rows() const { return rows_; }
    const std::vector<RowLine>& lines() const { return lines_; }
    const BoxStates& states() const { return states_; }

    // A box's state; unticked when the map lacks the key.
    bool state(const QString& key) const;
    void set_state(const QString& key, bool ticked);

    // The row lines for the row list; each drawn box takes its state from the last-state file;
    // the row list is saved.
    void redraw();
    // The box states are saved; the rows swap and are redrawn when the move stays inside.
    bool move_row(int index, int direction);
    // "순서 초기화".
    void reset_order();

    // "전체선택", "N 전체" / "H 전체".
    void select_all();
    void toggle_all_checkboxes(const QString& level);

    bool save_box_states() const;
    bool save_rows() const;

    // Box presets ("선택 조합 저장:").
    QStringList box_preset_names() const;
    // False for an empty name.
    bool save_preset(const QString& name);
    // Sets the boxes of the map that the preset names, then saves the box states.
    bool load_preset(const QString& name);
    bool delete_preset(const QString& name);

    // Row-order presets ("유형 순서 저장:").
    QStringList row_order_preset_names() const;
    bool save_row_order_preset(const QString& name);
    // The box states are saved, the file is read again, and a known name replaces the rows.
    bool load_row_order_preset(const QString& name);
    bool delete_row_order_preset(const QString& name);

    // "편집본 추출" steps 1 to 4: the "옵션 적용" file, the checks and the passage text file.
    // Returns the error text of a failed check (the window stays open).
    std::optional<QString> check_and_store_for_export(const QString& box_text, const QString& applyoption);
    // Step 6 before the handover: the box states and the row list are written, and handed over
    // as they stand here: the export prints what the window shows, whatever the files hold.
    ExportChoice store_before_handover();
    // "옵션 적용" changed: its file.
    bool save_applyoption(const QString& value) const;

    // Cancel and close: the box states and the passage text.
    void store_on_close(const QString& box_text);
    // The passage text file from the box (nothing while it shows the placeholder).
    bool save_passage_text(const QString& box_text) const;

private:
    // Logs a failed write of `path`; returns `written`.
    bool logged(bool written, const QString& path, const QString& error) const;

    ExtractFiles files_;
    DynamicRows found_;
    ojson* box_presets_;
    Logger& logger_;
    ojson row_order_presets_ = ojson::object();
    QStringList rows_;
    std::vector<RowLine> lines_;
    BoxStates states_;
};

}  // namespace sorvik::booklet
