// MainFrame: "Export Questions" - the removal of the workbook's empty sheets and the export
// selection window "추출 유형 선택" over it, with the cover window's entry point.
#include "app/ui/main_frame.h"

#include "export/export_settings.h"
#include "export/extract_selection.h"
#include "export/ui/extract_window.h"
#include "export/ui/thumbnail_popup_window.h"
#include "shared/app_paths.h"
#include "shared/constants.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/font_handler.h"

#include <QCheckBox>
#include <QFontDatabase>
#include "shared/file_failure_texts.h"
#include "workbook/workbook_store.h"

namespace sorvik {

namespace {

namespace xlsx = platform::xlsx;

const QString NOT_LOGGED_IN_TEXT = QStringLiteral(
    "데이터가 없습니다. 메인화면에 '지문번호' 및 '지문'을 입력한 후 'Make Questions'를 클릭하여 문제를 먼저 "
    "출제하세요.");

// What the opening found in the workbook.
struct OpeningScan {
    QStringList sheet_names;     // after the removal
    QStringList removed;         // the empty sheets that were removed
    QStringList waiting_column;  // column A of "대기열"
};

// Worksheets without any value, "대기열" excepted.
QStringList empty_sheets(const QStringList& names, const std::vector<xlsx::SheetContent>& contents,
                         xlsx::Workbook& wb) {
    QStringList out;
    for (int i = 0; i < names.size() && i < static_cast<int>(contents.size()); ++i)
        if (names[i] != WAITING_SHEET && wb.sheet_kind(i) == xlsx::SheetKind::Worksheet &&
            booklet::is_sheet_empty(contents[static_cast<size_t>(i)]))
            out << names[i];
    return out;
}

// Removes the empty sheets in one change of the file, saved only when one was removed.
xlsx::Status remove_empty_sheets(workbook::WorkbookStore& store, const QString& path, OpeningScan& scan) {
    return store.modify(path, [&](workbook::WorkbookEdit& edit) -> xlsx::Status {
        const QStringList names = edit.sheet_names();
        auto contents = edit.workbook().read_sheets();
        if (!contents) return contents.error();
        scan.removed = empty_sheets(names, contents.value(), edit.workbook());
        const int waiting = static_cast<int>(names.indexOf(WAITING_SHEET));
        if (waiting >= 0) scan.waiting_column = booklet::column_a_of(contents.value()[static_cast<size_t>(waiting)]);
        for (const QString& name : scan.removed)
            if (auto st = edit.remove_sheet(name); !st) return st;
        scan.sheet_names = edit.sheet_names();
        return {};
    });
}

// While a run writes the workbook nothing is removed: a copy read under the store's lock.
xlsx::Status scan_copy(workbook::WorkbookStore& store, const QString& path, OpeningScan& scan) {
    auto copy = store.read_copy(path);
    if (!copy) return copy.error();
    scan.sheet_names = copy->sheet_names;
    const qsizetype waiting = copy->sheet_names.indexOf(WAITING_SHEET);
    if (waiting >= 0 && waiting < static_cast<qsizetype>(copy->sheets.size()))
        scan.waiting_column = booklet::column_a_of(copy->sheets[static_cast<size_t>(waiting)]);
    return {};
}

}  // namespace

void MainFrame::open_extract_checkbox() {
    hide_all_menubutton_tooltips();
    // Whenever the window does not open, nothing else would give the tooltips back.
    auto stop = [this] { rebind_all_menubutton_tooltips(); };
    RuntimeState& rt = runtime();
    if (!rt.excel_file || rt.excel_file->isEmpty()) {
        show_error(QStringLiteral("Error"), QStringLiteral("파일이 없습니다."));
        return stop();
    }
    const QString path = *rt.excel_file;
    const QString shown = sheet_selector().current();

    OpeningScan scan;
    const xlsx::Status st =
        rt.processing_flag ? scan_copy(store(), path, scan) : remove_empty_sheets(store(), path, scan);
    if (!st) {
        show_error(QStringLiteral("Error"), QStringLiteral("빈 시트 삭제 중 오류가 발생했습니다: ") + failure_text(st.error()));
        return stop();
    }
    update_sheet_selector_realtime(path, shown);
    // The grid must not keep showing a sheet that is gone: its next save would write those
    // rows into the sheet the selector names now.
    if (scan.removed.contains(shown) && !sheet_selector().current().isEmpty())
        load_excel_into_treeview(path, sheet_selector().current());

    if (!scan.sheet_names.contains(WAITING_SHEET)) return stop();
    if (!rt.is_logged_in) {
        show_info(QStringLiteral("오류"), NOT_LOGGED_IN_TEXT);
        return stop();
    }

    load_extract_window_remember_state();
    booklet::ExtractFiles files = booklet::ExtractFiles::in_app_data();
    files.row_order_presets = row_order_presets_file;
    files.last_checkbox_state = EXPORT_QUESTONS_LAST_CHECKBOX_STATE;
    files.box_presets = EXPORT_QUESTIONS_PRESETS_FILE;
    files.remember = extract_window_remember_file;
    // A fresh "옵션 적용" value for this opening.
    applyoption_var = booklet::load_applyoption_state(files.applyoption);

    booklet::ui::ExtractWindowContext ctx;
    ctx.font = default_font;
    ctx.files = files;
    ctx.sheet_names = scan.sheet_names;
    ctx.waiting_column = scan.waiting_column;
    ctx.box_presets = &EXPORT_QUESTIONS_presets;
    ctx.remember = extract_window_remember_var;
    ctx.applyoption = applyoption_var;
    ctx.remember_changed = [this](bool on) {
        extract_window_remember_var = on;
        save_extract_window_remember_state();
    };
    ctx.applyoption_changed = [this](const QString& value) { applyoption_var = value; };
    ctx.read_waiting_column = [this] { return booklet::read_waiting_column(store(), runtime().excel_file); };
    ctx.open_edit_options = [this] { create_edit_popup(); };
    ctx.write_settings_record = [this] { save_추출옵션_for_save_document_as(export_settings_record()); };
    ctx.save_document_as = [this](QWidget* window, const booklet::ExportChoice& choice) {
        save_document_as(window, choice);
    };
    ctx.closed = [this] {
        rebind_all_menubutton_tooltips();
        global_text_input_to_extract = {};
        extract_popup = nullptr;
    };

    auto* window = new booklet::ui::ExtractWindow(std::move(ctx), this);
    extract_popup = window;
    QPointer<booklet::ui::ExtractWindow> box_owner(window);
    global_text_input_to_extract = [box_owner] { return box_owner ? box_owner->box_text() : QString(); };
    // However the window goes (the handover hides and deletes it after a saved booklet), the box
    // is no longer there to read.
    std::weak_ptr<int> alive = extract_members_alive;
    QObject::connect(window, &QObject::destroyed, this, [this, alive] {
        if (alive.expired()) return;
        global_text_input_to_extract = {};
        extract_popup = nullptr;
    });
    window->show();
    window->raise();
    window->activateWindow();
    window->setFocus();
}

// ---- the remember box

void MainFrame::save_extract_window_remember_state() {
    booklet::save_extract_window_remember_state(extract_window_remember_file, extract_window_remember_var);
}

void MainFrame::load_extract_window_remember_state() {
    extract_window_remember_var = booklet::load_extract_window_remember_state(extract_window_remember_file);
}

// ---- "편집 옵션"

void MainFrame::create_edit_popup() {
    ThumbnailPopupWindow(extract_popup ? extract_popup.data() : this, applyoption_var, bookcovers_dir(),
                         [this](const nlohmann::ordered_json& submitted) { on_popup_submit(submitted); });
}

bool MainFrame::ThumbnailPopupWindow(QWidget* master, const QString&, const QString& covers_dir,
                                     std::function<void(const nlohmann::ordered_json&)> on_submit) {
    booklet::ui::CoverWindowContext ctx;
    ctx.ui_font = font_handler().font_family();
    ctx.covers_dir = covers_dir;
    ctx.defaults_dir = bookcovers_default_dir();
    ctx.default_cover = book_cover_path_default;
    ctx.last_state_file = 편집옵션_last_state_file;
    ctx.presets_file = app_data_file(booklet::EDIT_PRESETS_FILE_NAME);
    ctx.installed_fonts = QFontDatabase::families();
    ctx.on_submit = std::move(on_submit);
    // "선택" ticks the export window's "옵션 적용" as a click on it would.
    ctx.applyoption_on = [this] {
        auto* window = dynamic_cast<booklet::ui::ExtractWindow*>(extract_popup.data());
        if (window) {
            window->applyoption_checkbox->setChecked(true);
            window->save_applyoption_state();
        } else {
            applyoption_var = QStringLiteral("1");
            booklet::save_applyoption_state(booklet::ExtractFiles::in_app_data().applyoption, applyoption_var);
        }
    };
    ctx.launch_detached = launch_detached;
    ctx.main_window = this;
    QString error;
    if (!booklet::ui::ThumbnailPopupWindow::open(std::move(ctx), master, &error)) {
        show_error(QStringLiteral("Error"), error);
        return false;
    }
    return true;
}

void MainFrame::on_popup_submit(const nlohmann::ordered_json& submitted) {
    booklet::apply_submitted_settings(export_layout(), submitted);
}

}  // namespace sorvik
