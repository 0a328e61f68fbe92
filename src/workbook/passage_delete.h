// "현재 파일에서 지문 전체 삭제 툴" as plain code: the passage numbers of "대기열", the shortened path
// the window shows, the confirmation's text, and the deletion of every row of chosen passages
// from every sheet (one store change as Writer::Other: it lands whole or not at all).
#pragma once

#include "platform/xlsx.h"
#include "workbook/grid_services.h"
#include "workbook/row_operations.h"
#include "workbook/sheet_tools.h"
#include "workbook/workbook_store.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>

namespace sorvik::workbook {

// Whether a path begins with a drive ("C:", "\\server\share") or has none, as on Unix.
enum class DriveRule { None, Windows };
DriveRule current_drive_rule();
QChar current_path_separator();

// A path of more than 50 characters as its drive, the separator, "...", the separator and the
// file name; a shorter one whole.
QString format_file_path(const QString& path, QChar separator = current_path_separator(),
                         DriveRule rule = current_drive_rule());

// Column A of "대기열" as texts without surrounding white space, the empty ones left out, each
// once, in the order of first appearance.
QStringList waiting_passage_numbers(const xlsx::SheetContent& waiting);

// What the list of check boxes shows.
struct WaitingList {
    QStringList numbers;
    QString message;  // instead of the list when there are no numbers
    bool message_in_red = true;
};
WaitingList load_waiting_list(WorkbookStore& store, const QString& excel_file);

// The ticked numbers in list order, then the typed lines trimmed, blank lines left out.
QStringList deletion_criteria(const QStringList& ticked, const QString& typed);

// The confirmation's text: two lines, an empty line, the numbers joined by " / ".
QString deletion_confirmation_text(const QStringList& criteria, bool exclude_waiting);

// Every row whose column A text equals a criterion exactly is dropped from every sheet of the
// program's ("대기열" too unless excluded; see sheet_role); each of those with rows is rewritten
// and each formatted, while the teacher's own sheets stay as they are; sheets without a value
// other than "대기열" are removed, whoever made them (a sheet whose drawing holds something is not
// empty). The deletion is whole or nothing: when a sheet's rows cannot move with what is anchored
// to them, the file is left as it was and those sheets are named.
struct DeletionResult {
    QStringList removed;
    std::vector<LeftSheet> held_back;  // the sheets that kept the deletion from happening
};
xlsx::Result<DeletionResult> perform_deletion(WorkbookStore& store, const QString& path, const QStringList& criteria,
                                              bool exclude_waiting);

// The window's work. `confirm` asks the user with the confirmation text (true for "확인").
class PassageDeleteTool {
public:
    using Confirm = std::function<bool(const QString& text)>;
    PassageDeleteTool(GridServices& services, QString excel_file, ShowMessage show);
    // After a deletion `close_window` runs before the "Success" box. True when it ran; a deletion
    // that sheets held back changes nothing and says why in a warning, the window staying open.
    bool execute_delete(const QStringList& ticked, const QString& typed, bool exclude_waiting, const Confirm& confirm,
                        const std::function<void()>& close_window);
    const QString& excel_file() const { return excel_file_; }
    WorkbookStore& store() const { return services_.store(); }

private:
    GridServices& services_;
    QString excel_file_;
    ShowMessage show_;
};

}  // namespace sorvik::workbook
