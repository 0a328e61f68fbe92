// "찾아 바꾸기" and "지문번호 일괄수정 툴" as plain code: literal replacing in cell texts (on the grid
// for the shown sheet, in the file for every sheet) and a string added before or after every
// passage number. Each change of the file is one store change as Writer::Other, so it lands
// whole or not at all.
#pragma once

#include "platform/xlsx.h"
#include "workbook/grid_model.h"
#include "workbook/grid_services.h"
#include "workbook/row_operations.h"
#include "workbook/sheet_tools.h"
#include "workbook/workbook_store.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace sorvik::workbook {

// The radio choices, as the windows show them.
inline const QStringList FIND_SECTIONS = {QStringLiteral("전체"), QStringLiteral("지문번호"), QStringLiteral("지문"),
                                          QStringLiteral("문제"), QStringLiteral("정답"), QStringLiteral("해설")};
inline const QString CURRENT_TYPE = QStringLiteral("현재유형");
inline const QString ALL_TYPES = QStringLiteral("전체유형");
inline const QString CASE_SENSITIVE = QStringLiteral("구분 있음");
inline const QString CASE_INSENSITIVE = QStringLiteral("구분 없음");
inline const QString ADD_BEFORE = QStringLiteral("모든 지문번호 앞");
inline const QString ADD_AFTER = QStringLiteral("모든 지문번호 뒤");

// The columns (0-based) a "적용할 부분" choice selects: A to E for "전체".
std::vector<int> section_columns(const QString& section);

// A backslash and "n" becomes a line feed, then a backslash and "t" a tab.
QString expand_typed_escapes(QString text);

// Every occurrence of `find` replaced by `replacement`, left to right, without overlaps. Both are
// literal; without `case_sensitive` letters match letters of either case.
QString replace_literal(const QString& text, const QString& find, const QString& replacement, bool case_sensitive);

struct ReplaceSpec {
    QString find;         // escapes already expanded; not empty
    QString replacement;  // escapes already expanded
    std::vector<int> columns;
    bool case_sensitive = true;
};

// The grid's rows, blank ones included: the changed rows stored back. The number of changed cells.
int replace_in_grid(GridModel& grid, const ReplaceSpec& spec);

// True when replacing in the grid would change a cell of the header row of a table of the sheet
// whose anchors these are (the grid's rows standing row for sheet row).
bool grid_replace_writes_table_header(const GridModel& grid, const ReplaceSpec& spec, const xlsx::SheetAnchors& anchors);

// The text cells of the selected columns of every sheet, in one change. The number of changed cells.
// A sheet where a cell of a table's header row would change is left as it is, and named in `left`.
xlsx::Result<int> replace_in_all_sheets(WorkbookStore& store, const QString& path, const ReplaceSpec& spec,
                                        std::vector<LeftSheet>* left = nullptr);

// Column A of the named sheets (every sheet of the program's, sheet_role, when `sheets` is
// empty; the teacher's own sheets stay as they are): every non-empty cell becomes text with
// `addition` before or after its value. In a row key of the form
// "12 // 빈칸추론_Hard" an addition after goes behind the passage number, so type and level stay
// readable. The number of changed cells.
QString with_addition(const QString& value, const QString& addition, bool after);
// A sheet where a cell of a table's header row would change is left as it is, and named in `left`.
xlsx::Result<int> add_to_passage_numbers(WorkbookStore& store, const QString& path, const QStringList& sheets,
                                         const QString& addition, bool after, std::vector<LeftSheet>* left = nullptr);

// "찾아 바꾸기"'s work behind its "실행".
class FindReplaceTool {
public:
    FindReplaceTool(GridServices& services, ShowMessage show);
    void on_find_replace_confirm(const QString& find_text, const QString& replace_text, const QString& section,
                                 const QString& type_, const QString& case_sensitivity);
    void find_replace_current_type(const QString& find_text, const QString& replace_text, const QString& section,
                                   bool case_sensitive);
    void find_replace_all_types(const QString& find_text, const QString& replace_text, const QString& section,
                                bool case_sensitive);

private:
    GridServices& services_;
    ShowMessage show_;
};

// "지문번호 일괄수정 툴"'s work behind its "실행".
class NumberEditTool {
public:
    NumberEditTool(GridServices& services, ShowMessage show);
    void on_number_edit_confirm(const QString& text_to_add, const QString& position, const QString& type_);

private:
    GridServices& services_;
    ShowMessage show_;
};

}  // namespace sorvik::workbook
