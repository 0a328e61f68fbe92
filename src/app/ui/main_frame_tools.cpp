// MainFrame: the sheet windows of "편집", the sorting windows of "정렬", the sheet steps, the
// backups folder and the workbook mailed to the administrator.
#include "app/ui/main_frame.h"

#include "shared/app_paths.h"
#include "shared/constants.h"
#include "shared/logging.h"
#include "shared/settings.h"
#include "workbook/backup_mailer.h"
#include "workbook/sheet_steps.h"
#include "workbook/sheet_tools.h"
#include "workbook/ui/find_replace_windows.h"
#include "workbook/ui/passage_delete_window.h"
#include "workbook/ui/sheet_windows.h"
#include "workbook/ui/workbook_merger_window.h"
#include "workbook/ui/sorting_windows.h"

#include <QDir>

namespace sorvik {

namespace {

// The openers' common refusals: a run under way (logged), no workbook (the "Error" box).
std::optional<QString> tool_workbook(MainFrame& frame) {
    if (workbook::refuse_while_processing(frame)) return std::nullopt;
    const auto& file = runtime().excel_file;
    if (!file || file->isEmpty()) {
        frame.show_error(QStringLiteral("Error"), workbook::NO_WORKBOOK_TEXT);
        return std::nullopt;
    }
    return *file;
}

}  // namespace

// ---- "편집": the sheet windows ----

void MainFrame::open_excel_sheet_delete_app() {
    const auto file = tool_workbook(*this);
    if (!file) return;
    if (get_sheetname() == WAITING_SHEET) {
        show_error(QStringLiteral("Error"), QStringLiteral("대기열은 삭제할 수 없습니다."));
        return;
    }
    (new workbook::ui::ExcelSheetDeleteApp(*this, *file, this))->open_window();
}

void MainFrame::open_excel_sheet_create_app() {
    if (const auto file = tool_workbook(*this)) (new workbook::ui::ExcelSheetCreateApp(*this, *file, this))->open_window();
}

void MainFrame::open_excel_sheet_rename_app() {
    if (const auto file = tool_workbook(*this)) (new workbook::ui::ExcelSheetRenameApp(*this, *file, this))->open_window();
}

// ---- "편집": find and replace, passage numbers, passages deleted ----

// The shown sheet's find and replace also works on a grid without a workbook.
void MainFrame::open_find_replace_window() {
    if (!workbook::refuse_while_processing(*this)) (new workbook::ui::FindReplaceWindow(*this, this))->open_window();
}

void MainFrame::open_number_edit_window() {
    if (!workbook::refuse_while_processing(*this)) (new workbook::ui::NumberEditWindow(*this, this))->open_window();
}

void MainFrame::open_excel_deleteapp_current() {
    if (const auto file = tool_workbook(*this))
        (new workbook::ui::ExcelDeleteAppCurrent(*this, *file, this))->open_window();
}

// ---- "파일": the merger leaves the open workbook alone, so a run does not stop it ----

void MainFrame::open_excel_merger() { (new workbook::ui::ExcelMergerApp(*this, this))->open_window(); }

// ---- "정렬" ----

void MainFrame::open_combined_sorting_app() {
    if (tool_workbook(*this)) (new workbook::ui::CombinedSortingApp(*this, this))->open_window();
}

void MainFrame::open_excel_sheet_sorting_app() {
    if (tool_workbook(*this)) (new workbook::ui::ExcelSheetSortingApp(*this, this))->open_window();
}

// ---- sheet steps ----

void MainFrame::select_previous_item_in_sheet_selector() { workbook::step_sheet(*this, workbook::SheetStep::Previous); }
void MainFrame::select_next_item_in_sheet_selector() { workbook::step_sheet(*this, workbook::SheetStep::Next); }
void MainFrame::select_first_item_in_sheet_selector() { workbook::step_sheet(*this, workbook::SheetStep::First); }
void MainFrame::select_last_item_in_sheet_selector() { workbook::step_sheet(*this, workbook::SheetStep::Last); }

// ---- "설정" → "백업 파일 보기" ----

void MainFrame::open_backupfile_folder() { launch_file_manager(QDir::toNativeSeparators(backup_data_dir())); }

// ---- "도움말" → "관리자에게 현재 파일 보내기" ----

void MainFrame::on_send_excelfile_email() {
    workbook::MailOutcome sent;
    if (!mailer) {
        sent.error = QStringLiteral("로그인 후에 보낼 수 있습니다.");
    } else {
        // The workbook open now, not the one open at login.
        mailer->excel_file = runtime().excel_file;
        sent = mailer->send_backup_email(workbook::BACKUP_MAIL_BODY, store());
    }
    if (sent.ok) {
        show_info(QStringLiteral("전송 완료"), QStringLiteral("백업 파일을 이메일로 전송했습니다."));
        return;
    }
    app_logger().error(QStringLiteral("메일 전송 실패: ") + sent.error);
    show_error(QStringLiteral("전송 실패"), QStringLiteral("메일 전송 중 오류가 발생했습니다:\n") + sent.error);
}

}  // namespace sorvik
