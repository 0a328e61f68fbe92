// MainFrame: the grid's row editing, its undo history and its clipboard. The rules live in
// workbook/row_operations, workbook/undo_manager and workbook/copy_manager; this file reads the
// selection from the widget and writes every change into the shown sheet.
#include "app/ui/main_frame.h"

#include "app/ui/main_app.h"
#include "app/ui/notice_window.h"
#include "platform/json_parse.h"
#include "workbook/ui/workbook_grid_view.h"
#include "shared/app_paths.h"
#include "shared/constants.h"
#include "shared/logging.h"
#include "shared/ui/dialogs.h"
#include "workbook/copy_manager.h"
#include "workbook/file_util.h"
#include "workbook/row_operations.h"
#include "workbook/sheet_tools.h"
#include "workbook/undo_manager.h"
#include "workbook/ui/clipboard_keys.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace sorvik {

namespace {

// The key in notice_data.json, used for both reading and writing. Changing it would make the saved
// choices unreadable, and the warning would come back for users who had dismissed it.
const QString WAITING_DELETE_FLAG = QStringLiteral("dont_show_again_대기열삭제");

QString waiting_delete_warning() {
    return QStringLiteral(
        "[주의사항 (필독))]\n\n"
        "현재 '대기열'에서 지문을 삭제하려고 시도중입니다. '대기열'에서 지문을 삭제하더라도 각 유형별로 이미 제작되어 "
        "있는 문제는 삭제되지 않습니다. 제작된 문제를 전부 삭제하려면 상단 메뉴의 '편집' → '특정 지문 전체 삭제 툴'을 "
        "클릭하세요.\n\n"
        "또한, '대기열'에서 지문을 삭제하면 'Make Questions' 혹은 'Export Questions'에서 해당 지문의 지문번호를 불러올 수 "
        "없습니다.\n\n"
        "처음부터 새로 작업을 시작하려면 '대기열'에서 지문을 삭제하지 말고 왼쪽의 버튼 중 'New File'을 클릭하세요.\n\n"
        "선택하신 지문을 정말로 '대기열'에서 삭제하시겠습니까?");
}

// A file that cannot be opened and JSON that is not an object both give an empty object, so the
// callers can search it and assign keys without checking its type.
nlohmann::ordered_json load_warning_data() {
    QFile f(app_data_file(QStringLiteral("notice_data.json")));
    if (!f.open(QIODevice::ReadOnly)) return nlohmann::ordered_json::object();
    auto j = platform::parse_ordered_json(f.readAll());
    return j.is_object() ? j : nlohmann::ordered_json::object();
}

// Replaces the whole file, so a caller has to load the data, change its key and pass everything
// back, or the other entries are lost. A failed write is only logged; the warning then simply
// appears again next time.
void save_warning_data(const nlohmann::ordered_json& data) {
    if (!workbook::write_file_atomically(app_data_file(QStringLiteral("notice_data.json")), QByteArray::fromStdString(data.dump(2))))
        root_logger().warning(QStringLiteral("cannot write notice_data.json"));
}

bool waiting_delete_dismissed() {
    const auto j = load_warning_data();
    auto it = j.find(WAITING_DELETE_FLAG.toStdString());
    // The type is tested before get<bool>(), which throws for other types. A missing key, the
    // number 1 or the text "true" all count as not dismissed, so in doubt the warning is shown.
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

// The text box and the bottom bar are the notice window's: the same links, the same readable
// "다시 보지 않기" on the dark bar, in the UI font.
std::optional<bool> default_warning_window(QWidget* parent, const QString& notice_message, const QString& ok_button_name,
                                           bool show_checkbox, const QString& font_family,
                                           std::function<void(const QString& link)> open_link) {
    // The dialog lives on the stack and exec() below blocks, so the handlers may hold it by
    // reference. The result codes are 1 for the OK button, 2 for cancel and 0 for Escape or
    // closing the window; they become true, false and false.
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("warning_window"));
    dlg.setWindowTitle(QStringLiteral("알림"));
    dlg.resize(500, 400);
    auto* layout = new QVBoxLayout(&dlg);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(app::make_linked_text_box(
        &dlg, notice_message.isEmpty() ? QStringLiteral("공지사항이 있습니다.") : notice_message, font_family,
        std::move(open_link)));
    const app::BottomBar bar = app::make_bottom_bar(&dlg, show_checkbox, font_family);
    bar.confirm->setText(ok_button_name);
    bar.confirm->setObjectName(QStringLiteral("ok_button"));
    bar.confirm->setDefault(true);
    QObject::connect(bar.confirm, &QPushButton::clicked, &dlg, [&dlg] { dlg.done(1); });
    // The cancel button depends on the exact text of the OK button. A caller that passes any other
    // wording gets a window with the OK button alone, which can still be left with Escape.
    if (ok_button_name == QStringLiteral("삭제")) {
        auto* cancel = new QPushButton(QStringLiteral("취소"), bar.bar);
        cancel->setObjectName(QStringLiteral("cancel_button"));
        cancel->setFixedSize(bar.confirm->size());
        cancel->setFont(bar.confirm->font());
        cancel->setStyleSheet(bar.confirm->styleSheet());
        QObject::connect(cancel, &QPushButton::clicked, &dlg, [&dlg] { dlg.done(2); });
        // Between the gap and the OK button.
        auto* row = static_cast<QHBoxLayout*>(bar.bar->layout());
        // Inserting at the OK button's index pushes that button one place to the right: if it
        // stood at 2, cancel takes 2 and OK moves to 3.
        row->insertWidget(row->indexOf(bar.confirm), cancel);
    }
    layout->addWidget(bar.bar);
    const int r = dlg.exec();
    if (r == 1) {
        // The tick is stored only when OK was pressed, so cancelling does not silence the warning.
        // The file is read again just before the change to keep its other entries, and an unticked
        // box stores false.
        if (bar.checkbox) {
            auto data = load_warning_data();
            data[WAITING_DELETE_FLAG.toStdString()] = bar.checkbox->isChecked();
            save_warning_data(data);
        }
        return true;
    }
    if (r == 2 || r == QDialog::Rejected) return false;  // "취소" or Escape
    return std::nullopt;
}

}  // namespace

// Creates each manager on first use and keeps it afterwards, so the undo history and the copied
// rows last from one call to the next. Methods that use either manager must call this first, since
// both pointers are null until then.
void MainFrame::ensure_row_tools() {
    if (!undo_manager)
        undo_manager = std::make_shared<workbook::UndoManager>(*this, [this](const QString& s) { on_sheet_select(s); });
    if (!copy_manager) {
        workbook::ClipboardAccess access;
        access.text = []() -> std::optional<QString> {
            const QString t = QGuiApplication::clipboard()->text();
            // An empty clipboard is reported as no value, so the copy manager can tell it from
            // text.
            if (t.isEmpty()) return std::nullopt;
            return t;
        };
        access.set_text = [](const QString& t) {
            QGuiApplication::clipboard()->clear();
            QGuiApplication::clipboard()->setText(t);
        };
        copy_manager = std::make_shared<workbook::CopyManager>(std::move(access));
    }
}

// The workbook:: prefix selects the free function; without it the name would be found as this
// member, which takes no argument.
bool MainFrame::refuse_while_processing() { return workbook::refuse_while_processing(*this); }

// An empty reason means the operation may go on. Otherwise the warning is shown here, so a caller
// that gets true has only to return.
bool MainFrame::refuse_row_operation() {
    const QString why = row_operation_refusal();
    if (why.isEmpty()) return false;
    ui::show_warning(this, QStringLiteral("경고"), why);
    return true;
}

// Gives an empty key when no workbook is open. Copying, cutting and pasting all pass this key to
// the copy manager, so it must be formed the same way for each of them.
QString MainFrame::shown_workbook_key() const {
    const auto& f = runtime().excel_file;
    return f ? workbook::WorkbookStore::key_of(*f) : QString();
}

// Without an open workbook the grid changes on screen and nothing is written. The callers pass the
// sheet name they read before the change, so the rows go back to the sheet they came from.
void MainFrame::write_shown_grid(const QString& sheet) {
    if (const auto& f = runtime().excel_file) save_treeview_to_excel(*f, sheet);
}

// ---- undo and redo ----

void MainFrame::undo() {
    if (refuse_while_processing()) return;
    ensure_row_tools();
    undo_manager->undo(treeview());
    // The undo manager was given on_sheet_select() as a callback, so a step can change the sheet
    // on show; the selector is refreshed afterwards to match it.
    refresh_sheet_selector_widget();
}

void MainFrame::redo() {
    if (refuse_while_processing()) return;
    ensure_row_tools();
    undo_manager->redo(treeview());
    refresh_sheet_selector_widget();
}

// ---- moving, inserting, deleting ----

void MainFrame::move_row_up() {
    if (refuse_while_processing()) return;
    // The two refusals, the saved state, the change, the refresh, the selection and the write
    // follow in this order in both move and both insert methods. Keep the order when changing one
    // of them.
    if (refuse_row_operation()) return;
    ensure_row_tools();
    const QString sheet = get_sheetname();
    const std::vector<int> sel = treeview_widget->selected_ids();
    // Must come before the rows move: the state is the grid as undo will bring it back, and saved
    // later it would already contain the change.
    undo_manager->save_state(treeview());
    workbook::move_rows_up(treeview(), sel);
    on_treeview_change();
    // The selection is kept by row id and not by position, so the ids taken before the move still
    // name the same rows in their new places. Pressing the key again moves them one step further.
    treeview_widget->select_ids(sel);
    write_shown_grid(sheet);
}

void MainFrame::move_row_down() {
    if (refuse_while_processing()) return;
    if (refuse_row_operation()) return;
    ensure_row_tools();
    const QString sheet = get_sheetname();
    const std::vector<int> sel = treeview_widget->selected_ids();
    undo_manager->save_state(treeview());
    workbook::move_rows_down(treeview(), sel);
    on_treeview_change();
    treeview_widget->select_ids(sel);
    write_shown_grid(sheet);
}

void MainFrame::insert_row_above() {
    if (refuse_while_processing()) return;
    if (refuse_row_operation()) return;
    ensure_row_tools();
    const QString sheet = get_sheetname();
    const std::vector<int> sel = treeview_widget->selected_ids();
    undo_manager->save_state(treeview());
    // The last argument chooses the side: false puts the blank row above the selection, and true,
    // in insert_row_below(), puts it below. The rows selected before stay selected, not the new
    // one.
    workbook::insert_blank_row(treeview(), sel, false);
    on_treeview_change();
    treeview_widget->select_ids(sel);
    write_shown_grid(sheet);
}

void MainFrame::insert_row_below() {
    if (refuse_while_processing()) return;
    if (refuse_row_operation()) return;
    ensure_row_tools();
    const QString sheet = get_sheetname();
    const std::vector<int> sel = treeview_widget->selected_ids();
    undo_manager->save_state(treeview());
    workbook::insert_blank_row(treeview(), sel, true);
    on_treeview_change();
    treeview_widget->select_ids(sel);
    write_shown_grid(sheet);
}

void MainFrame::delete_row() {
    if (refuse_while_processing()) return;
    if (refuse_row_operation()) return;
    ensure_row_tools();
    const QString sheet = get_sheetname();
    undo_manager->save_state(treeview());
    const std::vector<int> sel = treeview_widget->selected_ids();
    if (sel.empty()) return;
    const int next = workbook::delete_rows(treeview(), sel);
    // An id of 0 means there is no row to go on to. Otherwise that row gets the selection and the
    // focus, so that the next key press deletes from there without a new click.
    if (next) {
        treeview_widget->select_ids({next});
        treeview_widget->set_focus_id(next);
        treeview_widget->see(next);
        treeview_widget->setFocus();
    }
    on_treeview_change();
    write_shown_grid(sheet);
}

void MainFrame::add_new_row() {
    if (refuse_while_processing()) return;
    // The row gets one empty text for each grid column, so that code reading its values finds a
    // cell in every column.
    const int id = treeview().append_row(QStringList(workbook::GRID_COLUMNS, QString()));
    treeview_widget->select_ids({id});
    treeview_widget->set_focus_id(id);
    treeview_widget->see(id);
    treeview_widget->setFocus();
    on_treeview_change();
}

// One key, two meanings: with rows selected it deletes them, otherwise it clears the column whose
// header was clicked last. The selection wins, even though the header is still remembered.
void MainFrame::on_backspace_key() {
    if (!treeview_widget->selected_ids().empty()) {
        // Checked before the warning so that the user is not asked about a deletion that would
        // then be refused. delete_row() checks again, because it is also a command of its own.
        if (refuse_while_processing() || refuse_row_operation()) return;
        if (get_sheetname() == WAITING_SHEET && !waiting_delete_dismissed()) {
            // If warning_window is set it takes the place of the built-in window and gets only the
            // text, the button name and the checkbox flag. The tick is stored inside
            // default_warning_window(), not here.
            const std::optional<bool> ok =
                warning_window ? warning_window(waiting_delete_warning(), QStringLiteral("삭제"), true)
                               : default_warning_window(this, waiting_delete_warning(), QStringLiteral("삭제"), true, default_font,
                                                        [this](const QString& link) {
                                                            if (controller) controller->open_webpage(link);
                                                        });
            // No value and false both stop the deletion; it takes a clear yes.
            if (!ok || !*ok) return;
        }
        delete_row();
        return;
    }
    if (!last_clicked_header) return;
    if (refuse_while_processing()) return;
    // The index of the heading is also the column number in the grid: the third heading gives 2. A
    // heading that is not in the list gives -1 and nothing is cleared.
    const int column = static_cast<int>(workbook::GRID_HEADINGS.indexOf(*last_clicked_header));
    if (column < 0) return;
    if (!ui::ask_yes_no(this, QStringLiteral("Clear Column"),
                        QStringLiteral("Are you sure you want to clear the '%1' column?").arg(*last_clicked_header)))
        return;
    ensure_row_tools();
    const QString sheet = get_sheetname();
    // Saved after the question, so a declined clear leaves no step in the undo history.
    undo_manager->save_state(treeview());
    workbook::clear_grid_column(treeview(), column);
    on_treeview_change();
    write_shown_grid(sheet);
}

// ---- sorting ----

void MainFrame::sort_ascend() { sort_data(true); }
void MainFrame::sort_descend() { sort_data(false); }

void MainFrame::sort_data(bool ascending) {
    if (refuse_while_processing()) return;
    ensure_row_tools();
    undo_manager->save_state(treeview());
    const QString sheet = get_sheetname();
    runtime().sheet_name = sheet;
    const auto file = runtime().excel_file;
    if (!file) return;
    QString error;
    // The sort is given the file and the sheet name, so there is no write_shown_grid() call after
    // it as in the row edits. The two outcomes tested below go to the log with their reason and
    // bring up no message box.
    const auto outcome = grid_->sort_shown_sheet(*file, sheet, ascending, &error);
    if (outcome == workbook::SortOutcome::Failed || outcome == workbook::SortOutcome::LeftAsItWas)
        app_logger().info(QStringLiteral("정렬하지 못했습니다: %1").arg(error));
}

// ---- selection ----

void MainFrame::shift_select_up() {
    std::vector<int> sel = treeview_widget->selected_ids();
    if (sel.empty()) return;
    const int p = treeview().position_of(sel.front());
    // Stops at the top row, position 0, and also for an id that is not in the grid. With positions
    // 3 and 4 selected, p is 3 and the row at 2 is added in front. This relies on the first id
    // being the topmost selected row.
    if (p <= 0) return;
    const int id = treeview().ids()[static_cast<std::size_t>(p - 1)];
    sel.insert(sel.begin(), id);
    treeview_widget->select_ids(sel);
    treeview_widget->see(id);
}

void MainFrame::shift_select_down() {
    std::vector<int> sel = treeview_widget->selected_ids();
    if (sel.empty()) return;
    const int p = treeview().position_of(sel.back());
    // The mirror of shift_select_up(), relying on the last id being the lowest selected row. With
    // 10 rows and the last one selected, p is 9 and nothing is added; from p = 4 the row at 5
    // joins the selection.
    if (p < 0 || p >= treeview().row_count() - 1) return;
    const int id = treeview().ids()[static_cast<std::size_t>(p + 1)];
    sel.push_back(id);
    treeview_widget->select_ids(sel);
    treeview_widget->see(id);
}

void MainFrame::on_header_click(const QString& heading) {
    last_clicked_header = heading;
    // Clearing the selection is what lets on_backspace_key() reach its column branch; with rows
    // still selected the key would delete them instead.
    treeview_widget->select_ids({});
}

void MainFrame::on_right_click(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int id = treeview_widget->id_at(pos);
    const QPoint global = event->globalPosition().toPoint();
    if (id) {
        const std::vector<int> sel = treeview_widget->selected_ids();
        // A click inside the selection keeps it, so the menu acts on all the selected rows; a
        // click outside replaces it with the row under the pointer.
        if (std::find(sel.begin(), sel.end(), id) == sel.end()) treeview_widget->select_ids({id});
        // paste_row() takes its place from the focus and not from the selection, so the clicked
        // row must get the focus before the menu opens.
        treeview_widget->set_focus_id(id);
        context_menu->popup(global);
    } else {
        empty_area_menu->popup(global);
    }
}

void MainFrame::on_treeview_motion(QMouseEvent* event) {
    if (!tooltip) return;
    const QModelIndex index = treeview_widget->indexAt(event->position().toPoint());
    // Hidden before the cell is looked up, so that no old tip stays when the pointer moves onto an
    // empty area.
    tooltip->hide_tip();
    if (!index.isValid()) return;
    const int id = treeview_widget->id_at(event->position().toPoint());
    const QStringList v = treeview().values(id);
    // A row may hold fewer values than the grid has columns: with 3 values, column 5 gives an
    // empty text instead of an index out of range.
    const QString text = index.column() < v.size() ? v[index.column()] : QString();
    const QPoint g = event->globalPosition().toPoint();
    tooltip->show_tip(text, g.x(), g.y());
}

// ---- the clipboard ----

void MainFrame::copy_row() {
    // Copying leaves the grid as it is, so it needs neither refusal check and works during a run.
    // A false result from copy_rows() is taken to mean that nothing was selected.
    ensure_row_tools();
    if (!copy_manager->copy_rows(treeview(), treeview_widget->selected_ids(), shown_workbook_key()))
        ui::show_warning(this, QStringLiteral("Warning"), QStringLiteral("No rows selected."));
}

void MainFrame::cut_row() {
    if (refuse_while_processing()) return;
    if (refuse_row_operation()) return;
    ensure_row_tools();
    const QString sheet = get_sheetname();
    const std::vector<int> sel = treeview_widget->selected_ids();
    // Tested before the state is saved and the rows are copied, so a cut without a selection
    // leaves both the undo history and the clipboard alone.
    if (sel.empty()) {
        ui::show_warning(this, QStringLiteral("Warning"), QStringLiteral("No rows selected."));
        return;
    }
    undo_manager->save_state(treeview());
    // The rows must be copied while they are still in the grid; after delete_rows() their ids lead
    // to nothing.
    copy_manager->copy_rows(treeview(), sel, shown_workbook_key());
    const int next = workbook::delete_rows(treeview(), sel);
    if (next) {
        treeview_widget->select_ids({next});
        treeview_widget->set_focus_id(next);
        treeview_widget->see(next);
    }
    on_treeview_change();
    write_shown_grid(sheet);
}

void MainFrame::paste_row() {
    if (refuse_while_processing()) return;
    if (refuse_row_operation()) return;
    ensure_row_tools();
    const QString sheet = get_sheetname();
    // Brings the copy manager's data up to date before it is tested, so that the check and the
    // paste below work on what the clipboard holds now.
    copy_manager->update_clipboard();
    if (copy_manager->clipboard_data().empty()) {
        ui::show_warning(this, QStringLiteral("Warning"), QStringLiteral("No data to paste."));
        return;
    }
    const int focus = treeview_widget->focus_id();
    // The place comes from the row with the focus. No focus gives -1, and so does a focus whose
    // row is gone, as long as position_of() answers with a negative number; both end in the
    // warning.
    const int position = focus ? treeview().position_of(focus) : -1;
    if (position < 0) {
        ui::show_warning(this, QStringLiteral("Warning"), QStringLiteral("No row selected for pasting."));
        return;
    }
    const std::vector<int> sel = treeview_widget->selected_ids();
    // All the early returns lie above, so an abandoned paste adds no undo step.
    undo_manager->save_state(treeview());
    // The copy manager is told whether the target is the waiting sheet and which workbook is
    // shown, because the rows it holds may have been copied from somewhere else.
    copy_manager->paste_rows(treeview(), position, sheet == WAITING_SHEET, shown_workbook_key());
    on_treeview_change();
    // The selection and the focus go back to the rows that had them, not to the pasted ones, so a
    // second paste uses the same focused row again.
    treeview_widget->select_ids(sel);
    treeview_widget->set_focus_id(focus);
    write_shown_grid(sheet);
}

// Returns true when the key is used up here. That is so even if the operation was refused or found
// nothing to do, because the result depends on the key and not on the outcome.
bool MainFrame::handle_keypress(QKeyEvent* event) {
    using workbook::ClipboardKey;
    const ClipboardKey key = workbook::ui::grid_clipboard_key(event);
    switch (key) {
    case ClipboardKey::Copy: copy_row(); break;
    case ClipboardKey::Cut: cut_row(); break;
    // Both paste keys do the same in the grid, as paste_row() takes no argument that could tell
    // them apart.
    case ClipboardKey::Paste:
    case ClipboardKey::CleanedPaste: paste_row(); break;
    case ClipboardKey::SelectAll: treeview_widget->select_ids(treeview().ids()); break;
    case ClipboardKey::Undo: undo(); break;
    case ClipboardKey::Redo: redo(); break;
    case ClipboardKey::None: break;
    }
    // The row operations are the grid's only clipboard: the view's own copy of the current cell,
    // and its select-all, never run after them or for the platform's other clipboard keys.
    return key != ClipboardKey::None || workbook::ui::is_view_clipboard_key(event);
}

}  // namespace sorvik
