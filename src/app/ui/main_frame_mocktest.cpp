// MainFrame: the manual mock test. "수동출제" of the Make Questions dialog checks the workbook,
// closes the dialog without writing its memory and asks for the number of questions; the count
// opens the composer, whose start hands its rows to a run that makes only the mock test.
#include "app/ui/main_frame.h"
#include "generation/make_questions_state.h"
#include "generation/mock_test.h"
#include "generation/run_engine.h"
#include "generation/ui/make_questions_dialog.h"
#include "generation/ui/question_count_popup.h"
#include "options/ui/manual_mocktest_popup.h"
#include "shared/constants.h"
#include "shared/runtime.h"
#include "shared/ui/dialogs.h"
#include "shared/file_failure_texts.h"
#include "workbook/workbook_store.h"

#include <QLineEdit>

namespace sorvik {

// The workbook checks come first and each failure returns before the Make Questions dialog is
// closed, so after an error box the user is back in that dialog with its contents intact. Only
// when the queue has been counted is the dialog closed and the count window opened.
void MainFrame::open_question_count_popup() {
    RuntimeState& rt = runtime();
    // The boxes stand over the dialog while it is still open.
    QWidget* parent = popup ? static_cast<QWidget*>(popup.data()) : static_cast<QWidget*>(this);
    if (!rt.excel_file || rt.excel_file->isEmpty()) {
        ui::show_error(parent, QStringLiteral("Error"), QStringLiteral("No excel file loaded."));
        return;
    }
    int passages = 0;
    // A missing sheet is reported through this flag and not as an error status, so that it gets
    // its own message. The lambda fills both locals by reference, and they are read once read()
    // has returned.
    bool missing = false;
    const auto status = store().read(*rt.excel_file, [&](workbook::WorkbookReader& reader) -> workbook::xlsx::Status {
        if (!reader.has_sheet(WAITING_SHEET)) {
            missing = true;
            return {};
        }
        auto rows = reader.read_texts(WAITING_SHEET);
        if (!rows) return rows.error();
        passages = generation::count_queue_passages(rows->held_rows(1));
        return {};
    });
    // The status is tested before the flag: after a failed read the flag may still hold its
    // initial false, which would say nothing about the sheet.
    if (!status) {
        ui::show_error(parent, QStringLiteral("Error"),
                       QStringLiteral("Failed to load the 대기열 sheet: %1").arg(failure_text(status.error())));
        return;
    }
    if (missing) {
        ui::show_error(parent, QStringLiteral("Error"), QStringLiteral("대기열 sheet not found in the workbook."));
        return;
    }

    // The dialog closes without saving, then on_popup_close() drops an older count window, so the
    // new one takes the place of both. The new window is given this frame and not the dialog that
    // has just been closed.
    if (popup) popup->close_without_saving();
    on_popup_close();
    auto* window = new generation::QuestionCountPopup(
        passages, default_font, [this](const QString& text) { on_confirm_question_count(text); }, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    수동실모popup = window;
    question_count_entry = window->question_count_entry;
    window->show();
    window->activateWindow();
    // Focus is set after the window is shown and activated, so that typing goes straight into the
    // number box.
    question_count_entry->setFocus();
}

// Text that does not parse leaves the count window open, with the focus back in its box for
// another try. A parsed count is stored, the count window is closed and the composer opens with a
// context filled from the frame's current state.
void MainFrame::on_confirm_question_count(const QString& count_str) {
    const std::optional<long long> count = generation::parse_question_count(count_str);
    if (!count) {
        QWidget* parent = 수동실모popup ? static_cast<QWidget*>(수동실모popup.data()) : static_cast<QWidget*>(this);
        ui::show_error(parent, QStringLiteral("Error"), QStringLiteral("올바른 숫자를 입력하세요."));
        if (수동실모popup) {
            수동실모popup->activateWindow();
        }
        if (question_count_entry) question_count_entry->setFocus();
        return;
    }
    question_count = *count;
    on_popup_close();

    // The context carries the address of the store and callbacks that hold this frame, so both
    // must outlive the composer.
    options::ManualMocktestContext ctx;
    ctx.excel_file = runtime().excel_file.value_or(QString());
    ctx.count = question_count;
    ctx.default_font = default_font;
    ctx.실모rows = 실모rows;
    ctx.실모rows_with_hard_level = 실모rows_with_hard_level;
    ctx.문제rows_with_options = 문제rows_with_options;
    ctx.store = &store();
    // The map is searched at the time of the call, so a passage marked by hand after the composer
    // has opened is found too.
    ctx.has_manual_text = [this](const QString& key) { return manual_edited_texts.count(key) != 0; };
    ctx.저장된동형문제샘플 = 저장된동형문제샘플;
    // Launchers started from the composer go through the same call_launcher() as the others, with
    // the automatic flag fixed to false and the mock-test arguments passed on.
    ctx.call_launcher = [this](const QString& launcher, const std::optional<options::MockTestArgs>& args) {
        call_launcher(launcher, false, args);
    };
    ctx.process_excel_callback = [this](const QStringList& waiting, const QStringList& types,
                                        const std::map<int, QString>& samples) {
        process_excel_실모_wrapper(waiting, types, samples);
    };
    // The earlier composer is closed before its pointer is overwritten, because this member is the
    // handle used here to reach it.
    if (manual_mocktest_popup) manual_mocktest_popup->close();
    auto* composer = new options::ManualMocktestPopup(std::move(ctx), this);
    composer->setAttribute(Qt::WA_DeleteOnClose);
    manual_mocktest_popup = composer;
    composer->show();
    composer->activateWindow();
}

// Works with or without an open count window. With WA_DeleteOnClose Qt deletes the window later,
// from the event loop, so both pointers are cleared at once and no later code can reach a closing
// window or its number box.
void MainFrame::on_popup_close() {
    if (수동실모popup) 수동실모popup->close();
    수동실모popup = nullptr;
    question_count_entry = nullptr;
}

void MainFrame::process_excel_실모_wrapper(const QStringList& selected_waiting, const QStringList& selected_types,
                                           const std::map<int, QString>& copy_question_contents) {
    auto list = [](const QStringList& l) {
        nlohmann::ordered_json a = nlohmann::ordered_json::array();
        for (const QString& s : l) a.push_back(s.toStdString());
        return a;
    };
    nlohmann::ordered_json samples = nlohmann::ordered_json::object();
    // JSON object keys must be strings, so the row number is turned into text: row 3 with sample
    // "abc" becomes {"3": "abc"}.
    for (const auto& [row, sample] : copy_question_contents) samples[std::to_string(row)] = sample.toStdString();
    // Assigning by text key throws in nlohmann::json when the value is, for example, an array, so
    // anything but an object is replaced first. An existing object keeps its other keys; the three
    // below are overwritten.
    if (!collected_data.is_object()) collected_data = nlohmann::ordered_json::object();
    collected_data["entered_titles"] = list(selected_waiting);
    collected_data["entered_types"] = list(selected_types);
    collected_data["copy_question_contents"] = samples;
    existing_prompt = generation::load_custom_prompt();
    // The run starts last, after the collected data and the prompt are in place, so that it cannot
    // pick up the values of an earlier run.
    engine->run_processing_threaded(true);
}

}  // namespace sorvik
