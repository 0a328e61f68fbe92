// What the workbook's tool windows share: the refusals every one of them makes, the boxes they
// show, and the create, rename and delete of sheets behind the three sheet windows. Each change
// of the file is one store change as Writer::Other, so it lands whole or not at all, and the undo
// history forgets the snapshots of the sheets it touched.
#pragma once

#include "platform/xlsx.h"
#include "workbook/grid_services.h"
#include "workbook/workbook_store.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace sorvik::workbook {

inline const QString NO_WORKBOOK_TEXT =
    QStringLiteral("현재 작업중인 엑셀 파일이 없습니다. 액셀 파일을 불러오세요.");
inline const QString PROCESSING_REFUSAL_TEXT =
    QStringLiteral("[알림] 문제 출제 작업이 진행중입니다. 작업이 끝난 뒤 다시 시도하세요.");
// Rows a new sheet starts with, in the grid and in the file.
constexpr int NEW_SHEET_ROWS = 30;

// True, with the log line, while a run writes the workbook: a sheet renamed, removed or reordered
// under it would end the run, so tools that change sheets wait until it is over.
bool refuse_while_processing(GridServices& services);

// The open workbook's path, if any.
std::optional<QString> open_workbook(const RuntimeState& values);

// True when `kept` names the workbook that is open now.
bool is_open_workbook(const RuntimeState& values, const QString& kept);

// A box a tool shows.
struct ToolMessage {
    enum class Kind { Info, Warning, Error } kind = Kind::Info;
    QString title;
    QString text;
    bool operator==(const ToolMessage&) const = default;
};
using ShowMessage = std::function<void(const ToolMessage&)>;

ToolMessage info_message(const QString& title, const QString& text);
ToolMessage warning_message(const QString& title, const QString& text);
ToolMessage error_message(const QString& title, const QString& text);
// The "Error" box of a workbook that could not be read or written: `prefix` and the reason,
// worded for the teacher (failure_texts.h) when it is the workbook's error.
ToolMessage workbook_failure(const QString& prefix, const QString& reason);
ToolMessage workbook_failure(const QString& prefix, const platform::xlsx::Error& e);

// The open workbook's path, or none after the "Error" box that says there is none.
std::optional<QString> open_workbook_or_say_so(GridServices& services, const ShowMessage& show);

// The refusals every tool window on a workbook makes before it touches the file: while a run
// writes it (refuse_while_processing), and when the window's `excel_file` is no longer the open
// workbook (the "Error" box then: acting would reload selector and grid from the old file). True
// when refused.
bool refused(GridServices& services, const QString& excel_file, const ShowMessage& show);

// A name the workbook already has. The file format compares sheet names without regard to letter
// case, so "abc" is taken by a sheet "ABC" too; `except` (a sheet being renamed) counts only
// with its exact name.
bool sheet_name_taken(const QStringList& names, const QString& name, const QString& except = QString());

// Empty content with `rows` rows of five formatted blank cells: the file holds the rows, and the
// grid fills them in.
platform::xlsx::SheetContent blank_sheet(int rows);

// The delete window's work on the sheet captured when it opened.
class SheetDeleteTool {
public:
    SheetDeleteTool(GridServices& services, QString excel_file, QString sheet_name, ShowMessage show);
    // Removes the sheet, says so, and shows the first sheet in selector and grid. True when the
    // window should close.
    bool delete_sheet();
    const QString& sheet_name() const { return sheet_name_; }

private:
    GridServices& services_;
    QString excel_file_, sheet_name_;
    ShowMessage show_;
};

// The create window's work: a new last sheet of NEW_SHEET_ROWS blank rows, shown at once.
class SheetCreateTool {
public:
    SheetCreateTool(GridServices& services, QString excel_file, ShowMessage show);
    bool create_sheet(const QString& typed_name);

private:
    GridServices& services_;
    QString excel_file_;
    ShowMessage show_;
};

// The rename window's work on the sheet captured when it opened (the new name after a rename).
class SheetRenameTool {
public:
    SheetRenameTool(GridServices& services, QString excel_file, QString sheet_name, ShowMessage show);
    bool rename_sheet(const QString& typed_name);
    const QString& sheet_name() const { return sheet_name_; }

private:
    GridServices& services_;
    QString excel_file_, sheet_name_;
    ShowMessage show_;
};

// After a change of the sheet list: the selector refilled from the file showing `sheet` (the first
// sheet when the file has none of that name), and the grid loaded from the sheet it shows.
void show_sheet_after_change(GridServices& services, const QString& excel_file, const QString& sheet);

}  // namespace sorvik::workbook
