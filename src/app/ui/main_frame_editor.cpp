// MainFrame: the question editor. A double click on a grid row opens the window "문제 검토창"
// over this frame's grid, undo history and dialogs; its server actions run through
// generation::EditorActions and reach the window only while it exists.
#include "app/ui/main_app.h"
#include "app/ui/main_frame.h"
#include "app/ui/main_frame_run_host.h"
#include "workbook/ui/workbook_grid_view.h"
#include "editor/ui/question_editor_window.h"
#include "generation/editor_actions.h"
#include "generation/make_questions_state.h"
#include "shared/constants.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "workbook/undo_manager.h"

#include <QDateTime>

namespace sorvik {

namespace {

// The editor window as the server actions see it: every call does nothing once it is gone.
class EditorWindowBoxes : public generation::EditorBoxes {
public:
    // The window is only observed, not owned, so destroying this object leaves it open.
    explicit EditorWindowBoxes(editor::QuestionEditorWindow* w) : w_(w) {}
    bool window_open() const override { return !w_.isNull(); }
    void set_box_text(int box, const QString& text) override {
        if (w_) w_->set_box_text(box, text);
    }
    void set_busy_look() override {
        if (w_)
            for (int i = 0; i < editor::BOX_COUNT; ++i) w_->set_box_look(i, editor::BoxLook::Busy);
    }
    void set_restored_look(bool themed) override {
        // One look goes to all boxes alike: Normal when themed is true, Plain otherwise.
        if (w_)
            for (int i = 0; i < editor::BOX_COUNT; ++i)
                w_->set_box_look(i, themed ? editor::BoxLook::Normal : editor::BoxLook::Plain);
    }
    void apply_row_load_rule() override {
        if (w_) w_->logic().재해설버튼_refresh();
    }
    void set_explanation_red(bool red) override {
        if (w_) w_->set_explanation_red(red);
    }
    void focus_question_box() override {
        if (w_) w_->focus_box(editor::BOX_QUESTION);
    }
    void clear_type_change_flag() override {
        if (w_) w_->logic().실모유형변경flag = false;
    }
    void show_error(const QString& title, const QString& text) override {
        if (w_) w_->show_error(title, text);
    }

private:
    // QPointer becomes null when the window is deleted, which is what the checks above rely on. A
    // raw pointer would dangle if an action still held this object after the window closed.
    QPointer<editor::QuestionEditorWindow> w_;
};

// The type text comes separately because the request does not supply it. The kind of action is not
// carried over either; start_action chooses the call by it.
generation::EditorActionRequest action_request(const editor::ActionRequest& r, const QString& type_display) {
    generation::EditorActionRequest a;
    a.sheet_type = r.sheet_type;
    a.type_display = type_display;
    a.passage_id = r.passage_id;
    for (int i = 0; i < editor::BOX_COUNT; ++i) a.boxes[i] = r.boxes[i];
    a.passage = r.passage;
    a.question = r.question;
    a.answer = r.answer;
    a.explanation = r.explanation;
    return a;
}

}  // namespace

void MainFrame::edit_cell_main(QMouseEvent*) {
    RuntimeState& rt = runtime();
    // The editor needs a workbook path. If the save is refused or fails, the call ends with a
    // message and no window opens.
    if (!rt.excel_file) {
        if (!save_new_workbook_first(
                QStringLiteral("현재 파일을 먼저 저장해야 합니다. 'OK'를 클릭하면 파일을 저장합니다."))) {
            show_error(QStringLiteral("오류"), QStringLiteral("파일이 저장되지 않았습니다. 현재 파일을 먼저 저장해야 합니다."));
            return;
        }
        // New File leaves the selector's list empty, so the waiting sheet is entered once the file
        // exists.
        grid_->sheet_selector().set_values({WAITING_SHEET});
        grid_->sheet_selector().set_current(WAITING_SHEET);
    }
    rt.unsaved_changes_edit = false;
    if (rt.processing_flag) {
        show_error(QStringLiteral("Error"), QStringLiteral("출제중엔 내용을 수정할 수 없습니다."));
        return;
    }
    if (tooltip) tooltip->hide_tip();
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // Times are in seconds and count from the last accepted click, since a dropped one is not
    // stored. After one at 100.0, a click at 100.2 is dropped, but one at 100.4 passes.
    if (now - last_click_time < 0.3) return;
    last_click_time = now;
    const std::vector<int> selected = treeview_widget->selected_ids();
    // Only one editor window exists at a time; a further double click leaves the open one on its
    // row.
    if (selected.empty() || editor_window) return;
    // Runs before the context takes the raw undo_manager pointer, which stays owned by this frame.
    ensure_row_tools();

    editor::EditorWindowContext ctx;
    ctx.grid = this;
    ctx.undo = undo_manager.get();
    ctx.font_family = default_font;
    ctx.selected_row = [this] {
        const std::vector<int> ids = treeview_widget->selected_ids();
        // Zero stands for no selection in both directions: it is returned here for an empty
        // selection, and select_row clears the selection when given it.
        return ids.empty() ? 0 : ids.front();
    };
    ctx.select_row = [this](int id) {
        if (id == 0) {
            treeview_widget->select_ids({});
            return;
        }
        treeview_widget->select_ids({id});
        treeview_widget->set_focus_id(id);
        treeview_widget->see(id);
    };
    ctx.hooks.call_launcher = [this](const QString& launcher) { call_launcher(launcher, false); };
    ctx.hooks.show_help = [this](const QString& text) {
        // editor_window is read when help is asked for, not when the hook is made, because it is
        // assigned only at the end of this method.
        if (controller) controller->notice_window(text, false, editor_window.data());
    };
    ctx.hooks.ensure_workbook = [this] {
        return save_new_workbook_first(
            QStringLiteral("현재 파일을 먼저 저장해야 합니다. 'OK'를 클릭하면 파일을 저장합니다."));
    };
    ctx.hooks.start_action = [this](const editor::ActionRequest& r) {
        // False means nothing was started. True means only that the request was handed on; results
        // arrive later through the target.
        if (!editor_window || !editor_actions) return false;
        // Shared ownership lets an action keep the target for as long as it needs it, even past
        // the life of the window.
        auto target = std::make_shared<EditorWindowBoxes>(editor_window.data());
        const generation::EditorActionRequest a = action_request(r, editor_window->type_display());
        // Comes before the switch, so all three kinds of action start after the run host has been
        // synced.
        run_host->sync_values();
        switch (r.kind) {
        case editor::ActionRequest::Kind::Reissue:
            // The re-issue reads the custom prompt anew; the run's copy follows it.
            existing_prompt = generation::load_custom_prompt();
            editor_actions->process_excel_재출제(a, target);
            break;
        case editor::ActionRequest::Kind::Reexplain:
            editor_actions->process_excel_재해설(a, target);
            break;
        case editor::ActionRequest::Kind::ExtraChoices:
            editor_actions->process_excel_추가선지(a, target);
            break;
        }
        return true;
    };
    // Without an actions object there is nothing to cancel, and the answer is false.
    ctx.hooks.cancel_action = [this] { return editor_actions && editor_actions->cancel(); };
    // The marking keys' state lives here, so a later editor window picks it up.
    ctx.load_macro_state = [this] {
        editor::MacroState m;
        m.macro = macro;
        m.clipboard_A = clipboard_A;
        m.clipboard_B = clipboard_B;
        m.어휘2단계동의어변경flag = 어휘2단계동의어변경flag;
        return m;
    };
    // Copies back the same four fields that load_macro_state hands out; a field added to one must
    // be added to the other, or it is lost between windows.
    ctx.store_macro_state = [this](const editor::MacroState& m) {
        macro = m.macro;
        clipboard_A = m.clipboard_A;
        clipboard_B = m.clipboard_B;
        어휘2단계동의어변경flag = m.어휘2단계동의어변경flag;
    };
    // The pointer is set before open_row runs, because the hooks test editor_window and would
    // refuse while it is null. The context is moved from and must not be used afterwards.
    editor_window = new editor::QuestionEditorWindow(std::move(ctx), this);
    // With several rows selected, only the first is opened.
    editor_window->open_row(selected.front());
}

void MainFrame::검토창help() {
    // The help belongs to the open window's logic, so without a window the call does nothing; the
    // option popup below follows the same rule.
    if (editor_window) editor_window->logic().검토창help();
}

void MainFrame::검토창option_popup() {
    if (editor_window) editor_window->logic().검토창option_popup();
}

}  // namespace sorvik
