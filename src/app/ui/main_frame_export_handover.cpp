// MainFrame: the export handover ("편집본 추출" ends here) and the layout it keeps between
// exports. The record logic lives in export/export_settings; this file hands the main window's
// layout to it and to the converter.
#include "app/ui/main_frame.h"

#include "export/converter.h"
#include "export/export_settings.h"
#include "export/extract_selection.h"
#include "export/ui/nothing_to_export_window.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "shared/settings.h"
#include "shared/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

namespace sorvik {

namespace {

const QString ERROR_TITLE = QStringLiteral("Error");
const QString DOCX_FILTER = QStringLiteral("Word Documents (*.docx)");

}  // namespace

nlohmann::ordered_json MainFrame::export_settings_record() const {
    return booklet::export_settings_record(export_layout());
}

void MainFrame::save_추출옵션_for_save_document_as(const nlohmann::ordered_json& record) {
    if (booklet::save_last_state(편집옵션_last_state_file, record, app_logger()))
        unwritten_export_record.reset();
    else
        unwritten_export_record = record;
}

void MainFrame::load_편집옵션_for_save_document_as() {
    // A record that could not be written is what the teacher set: the file still holds the one
    // before it, which the booklet would otherwise print.
    if (unwritten_export_record) {
        booklet::apply_record(export_layout(), *unwritten_export_record, book_cover_path_default);
        return;
    }
    // A file that cannot be read leaves the layout as it was.
    booklet::load_last_state(편집옵션_last_state_file, export_layout(), book_cover_path_default, app_logger());
}

void MainFrame::set_default_values_for_save_document_as() {
    booklet::set_default_values(export_layout(), book_cover_path_default);
}

void MainFrame::save_document_as(QWidget* parent, const booklet::ExportChoice& choice) {
    QWidget* box_parent = parent ? parent : this;
    RuntimeState& rt = runtime();
    const QString sheet = sheet_selector().current();
    if (!rt.excel_file || rt.excel_file->isEmpty()) {
        ui::show_error(box_parent, ERROR_TITLE, QStringLiteral("Excel file is not loaded"));
        return;
    }
    if (sheet.isEmpty()) {
        ui::show_error(box_parent, ERROR_TITLE, QStringLiteral("No sheet selected"));
        return;
    }
    if (!rt.is_logged_in) {
        ui::show_error(box_parent, ERROR_TITLE, QStringLiteral("User is not logged in"));
        return;
    }

    try {
        const auto [folder, file_name] = get_most_recent_folder_and_file();
        const QString output_doc = booklet::with_docx_extension(
            ui::get_save_file_name(parent, QString(), QDir(folder).filePath(file_name), DOCX_FILTER));
        if (output_doc.isEmpty()) return;

        // With "옵션 적용" the saved record applies and becomes the fields. Without it only this
        // export uses the defaults: the fields keep the user's values, so the record written
        // before the next export still holds them. The two-column choice applies either way.
        booklet::ExportLayout layout;
        if (applyoption_var == QStringLiteral("1")) {
            load_편집옵션_for_save_document_as();
            layout = export_layout();
        } else {
            layout = export_layout();
            booklet::set_default_values(layout, book_cover_path_default);
        }

        const auto passage_numbers = global_text_input_to_extract;
        booklet::ExcelToWordConverter converter(
            booklet::to_converter_settings(layout, applyoption_var, base_path, settings().base_url), app_logger(),
            [passage_numbers] { return passage_numbers ? passage_numbers() : QString(); },
            [box_parent](const QString& title, const QString& text) { ui::show_error(box_parent, title, text); },
            // Shown, not waited for: the export window stays open behind it.
            [box_parent, font = default_font] { booklet::ui::show_nothing_to_export(box_parent, font); });
        const QString workbook_path = *rt.excel_file;
        try {
            // The boxes and rows as the window shows them, not as its files were last written:
            // a file that could not be written would give the selection before.
            converter.excel_to_word(workbook_path, sheet, output_doc, choice.states, choice.rows);
        } catch (...) {
            // The chosen file is remembered whatever became of the run.
            const QFileInfo out(output_doc);
            set_most_recent_folder_and_file(out.absolutePath(), out.fileName());
            throw;
        }
        const QFileInfo out(output_doc);
        set_most_recent_folder_and_file(out.absolutePath(), out.fileName());

        if (extract_popup && converter.close_export_popup()) {
            rebind_all_menubutton_tooltips();
            QWidget* window = extract_popup;
            extract_popup = nullptr;
            window->hide();
            window->deleteLater();
        }
    } catch (const std::exception& e) {
        const QString message = QStringLiteral("An unexpected error occurred: %1").arg(booklet::failure_reason(e));
        ui::show_error(box_parent, ERROR_TITLE, message);
        app_logger().error(QStringLiteral("save_document_as error: %1").arg(message));
    } catch (...) {
        const QString message = QStringLiteral("An unexpected error occurred: unknown error");
        ui::show_error(box_parent, ERROR_TITLE, message);
        app_logger().error(QStringLiteral("save_document_as error: %1").arg(message));
    }
}

}  // namespace sorvik
