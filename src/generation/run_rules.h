// The plain rules of a generation run: which passage-number list and source a sheet_type
// reads, the target row of an item, the numbered "동형문제" sheets (the passage lookup and the
// passage-number lists are in workbook/passage_ids.h).
// Column A compares as text everywhere: a passage number stored as a number counts as its
// text ("12"), so a workbook whose numbers were typed as numbers is matched like any other.
#pragma once

#include "platform/xlsx.h"
#include "workbook/passage_ids.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace sorvik::generation {

namespace xlsx = sorvik::platform::xlsx;

inline const QString SAME_FORM_TYPE = QStringLiteral("동형문제");
inline const QString AUDIO_KEY = QStringLiteral("음성파일_Normal");

// Where the items of a sheet_type come from.
struct ItemSource {
    QString list_key;      // "지문번호모음_문제출제" or "지문번호모음_자료제작"
    QString sheet;         // "대기열", "동반의어_Normal" or "영영정의_Normal"
    int column = 1;        // 0 = A, 1 = B, 2 = C
    QString word_table;    // the quiz keys: the sheet_type of the table made first; else empty
    QString quiz_kind;     // "type1", "type2", "definition" for the quiz keys; else empty
};
ItemSource item_source(const QString& sheet_type);

// The sheet_type up to its first "_" ("빈칸추론" for "빈칸추론_Hard").
QString base_type(const QString& sheet_type);

// The passage-number list, a cell's text and the passage lookup, which the option windows share.
using workbook::cell_text;
using workbook::find_passage_in_sheet;
using workbook::passage_ids_from;

// The stripped texts of column A of every row whose A is not empty.
std::set<QString> get_existing_passage_ids(const xlsx::SheetContent& sheet);

struct TargetRow {
    bool insert = false;   // false: the row is finished, nothing to do
    int row = 0;           // 1-based
    bool refill = false;   // the passage's own row, empty or "Error", is made again
    bool warned = false;   // the id was in the set but no row's A equals it exactly
};

// The target-row rule. The last row is the sheet's last row holding a value (1 for an empty
// sheet). An id of the existing set takes the first row whose A equals it exactly: refilled
// when its C is empty, blank or "Error", else finished; when no A equals it exactly (A holds
// it with surrounding blanks) the item goes after the last row. Any other id takes the first
// row whose A, B and C are all empty or blank, else the row after the last.
TargetRow should_insert_result(const QString& passage_id, const xlsx::SheetContent& sheet,
                               const std::set<QString>& existing_passage_ids);

// The number of a same-form sheet: 0 for "동형문제", n for "동형문제 n회"; none for other names.
std::optional<int> same_form_number(const QString& sheet_name);

// The sheet a new same-form run writes into, given the workbook's sheet names: "동형문제"
// when there is none; when only the bare "동형문제" exists, `rename_bare` is set (it becomes
// "동형문제 1회") and the name is "동형문제 2회"; otherwise "동형문제 <highest + 1>회".
QString next_same_form_sheet(const QStringList& sheet_names, bool* rename_bare);

// Writes a text into a cell that then wraps its text (an empty text empties the cell); the
// cell keeps its format otherwise.
void set_text_cell(xlsx::SheetContent& sheet, int row, int column, const QString& text);

// Widths of the columns A to E.
void set_column_widths_a_to_e(xlsx::SheetContent& sheet, const double (&widths)[5]);

// The error line of an item whose result its parser cannot cut; the item is then "Error".
QString cannot_cut_line(const QString& reason, const QString& passage_id);

// The error line of an item (of the key or the mock-test row `what`) whose answer or quiz holds
// no question; the item is then "Error".
QString empty_question_line(const QString& passage_id, const QString& what);

// A text that the retry wrapper asks for again: "Error" and the two refusals.
bool is_retry_result(const QString& text);

// A question cell that holds no question: none, only white space, "Error" or a refusal.
bool holds_no_question(const std::optional<QString>& question);

// What to do about an item of the server whose row has no question.
inline const QString REISSUE_ROW_ADVICE =
    QStringLiteral("메인 창에서 해당 행을 더블클릭 한 후 '문제 재출제' 버튼을 클릭하세요.");

// A row that ended without its question: its number from 1 and what names it ("3 // 빈칸추론_Hard"
// in a mock test, "지문번호 3" in a type sheet).
struct UnmadeRow {
    int row = 0;
    QString key;
};

// The closing line of `rows` rows made together under the name `what`: "«what» 출제 완료." when
// every row has its question; otherwise how many rows have none and which, then `advice` on a line
// of its own, and a set of which no row has one is not called complete.
QString unmade_rows_line(const QString& what, int rows, const std::vector<UnmadeRow>& unmade, const QString& advice);

// The rows a run wrote into one sheet (for the key `sheet_type`), each with its passage number and
// whether it holds its question; the later write of a row (the second pass) counts.
struct WrittenSheet {
    QString sheet;
    QString sheet_type;
    std::map<int, std::pair<QString, bool>> rows;
};

// The run's closing line about its rows without a question: for each sheet that has such rows,
// in the order given, the line of unmade_rows_line with the advice that fits them - to make the
// word table of the passage again for a word quiz, '문제 재출제' for an item of the server; empty
// when every row has its question.
QString run_unmade_rows_line(const std::vector<WrittenSheet>& sheets);

}  // namespace sorvik::generation
