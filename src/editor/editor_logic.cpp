/*
 * Runs the question editor between three parties: the view with its boxes and menus, the grid with
 * the selected row, and the workbook behind the grid. Opening or moving copies a row into the
 * boxes, sets up the menus and button rules, and takes a snapshot that cancelling later compares
 * against. Saving goes the other way: boxes to grid row, then grid to workbook. A move first saves
 * the current row, then reloads from the workbook and selects by position or by passage key.
 * Server actions are built from the boxes and started through a hook, with the shared processing
 * flag keeping saves by the save command, moves and further actions out meanwhile.
 */
#include "editor/editor_logic.h"

#include "editor/editor_texts.h"
#include "shared/constants.h"
#include "shared/file_failure_texts.h"
#include "workbook/grid_model.h"
#include "workbook/sheet_selector_model.h"
#include "workbook/undo_manager.h"
#include "workbook/workbook_store.h"

#include <algorithm>
#include <exception>

namespace sorvik::editor {

// Any hook may be left empty; each is tested before it is called.
EditorLogic::EditorLogic(workbook::GridServices& grid, workbook::UndoManager& undo, EditorView& view, EditorHooks hooks)
    : grid_(grid), undo_(undo), view_(view), hooks_(std::move(hooks)) {}

QString EditorLogic::excel_file() const { return grid_.values().excel_file.value_or(QString()); }
QString EditorLogic::sheet_shown() const { return grid_.sheet_selector().current(); }

BoxTexts EditorLogic::boxes() const {
    BoxTexts b;
    for (int i = 0; i < BOX_COUNT; ++i) b[i] = view_.box_text(i);
    return b;
}

// Gives exactly five values whatever the grid holds: three are filled up with two empty ones,
// seven are cut to five. That makes indexing by box number valid and lets the save methods compare
// a row with the boxes' values directly.
QStringList EditorLogic::padded_row(int id) const {
    QStringList v = grid_.treeview().values(id);
    while (v.size() < 5) v << QString();
    return v.mid(0, 5);
}

void EditorLogic::take_snapshot() { content_before_saving = content_snapshot(boxes()); }

// Needs both the sheet type and filled menus, because row values and the type sent to the server
// are then taken from the menus.
bool EditorLogic::mock_row() const { return is_mock_sheet(view_.type_display()) && view_.mock_values().has_value(); }

// Tests the sheet passed in, not the type on display, and joins the two menu values with an
// underscore. The result is empty when the sheet is not a mock sheet or the menus have no values.
QString EditorLogic::mock_type_for(const QString& sheet) const {
    if (!is_mock_sheet(sheet)) return {};
    const auto v = view_.mock_values();
    if (!v) return {};
    return v->first + QLatin1Char('_') + v->second;
}

QString EditorLogic::sent_type(const QString& plain) const {
    if (mock_row()) {
        const auto v = view_.mock_values();
        return v->first + QLatin1Char('_') + v->second;
    }
    return plain;
}

// ---- opening ----

void EditorLogic::open(int row_id) {
    opened_sheet_ = sheet_shown();
    view_.set_type_display(opened_sheet_);
    font_size_ = load_font_size();
    view_.set_box_font_size(font_size_);
    const QStringList v = padded_row(row_id);
    for (int i = BOX_PASSAGE_ID; i <= BOX_EXPLANATION; ++i) view_.set_box_text(i, v[i]);
    // The row's five values have no place for the memo, so it starts empty.
    view_.set_box_text(BOX_MEMO, QString());
    setup_silm_option_menus();
    출제창안내문(opened_sheet_);
    if (opened_sheet_ == WAITING_SHEET)
        for (int i = BOX_QUESTION; i <= BOX_MEMO; ++i) view_.set_box_look(i, BoxLook::Grey);
    // The snapshot comes after the menu setup, which may cut box 0 down to the passage number;
    // taken earlier, that cut could pass for an edit by the user.
    take_snapshot();
    // Cleared after the menus are filled, so a change reported while filling them leaves no mark.
    실모유형변경flag = false;
    옵션버튼활성화여부();
    컨트롤러버튼활성화여부();
    apply_bracket_highlighting();
}

// ---- rules ----

void EditorLogic::컨트롤러버튼활성화여부() {
    view_.set_server_buttons(
        server_button_rule(sheet_shown(), view_.type_display(), 유형_part, view_.box_text(BOX_QUESTION)));
}

// Applies the row's load rule in one of three ways: all server buttons off, buttons left as they
// are, or the server button rule run again. The last needs 유형_part set first, since that rule
// reads it.
void EditorLogic::재해설버튼_refresh() {
    const RowLoadStates s = row_load_rule(sheet_shown());
    for (int i = BOX_QUESTION; i <= BOX_MEMO; ++i) view_.set_box_look(i, s.enabled[i] ? BoxLook::Normal : BoxLook::Grey);
    if (s.all_server_buttons_off) {
        view_.set_server_buttons({});
        return;
    }
    if (!s.run_server_rule) return;
    // A box 0 already split shows the passage number alone; the menu then holds the type.
    const QString box0 = view_.box_text(BOX_PASSAGE_ID);
    const auto menus = view_.mock_values();
    if (menus && !box0.contains(KEY_SEPARATOR))
        유형_part = menus->first;
    else
        유형_part = split_mock_key(box0).type;
    컨트롤러버튼활성화여부();
}

void EditorLogic::옵션버튼활성화여부() {
    const auto v = view_.mock_values();
    view_.set_option_button(
        option_button_enabled(row_type(view_.type_display(), v ? v->first : QString(), v ? v->second : QString())));
}

void EditorLogic::setup_silm_option_menus() {
    // The menus are removed first, so leaving early for a sheet that is not a mock sheet does not
    // keep those of the previous row.
    view_.set_mock_menus(std::nullopt);
    if (!is_mock_sheet(view_.type_display())) return;
    const QString box0 = view_.box_text(BOX_PASSAGE_ID);
    const MockKey k = split_mock_key(box0);
    // Box 0 is rewritten only while it still holds the joined key; the type and level cut off here
    // go to the menus below.
    if (box0.contains(KEY_SEPARATOR)) view_.set_box_text(BOX_PASSAGE_ID, k.passage_id);
    view_.set_mock_menus(MockMenus{k.type, level_rule(k.type, k.level)});
    유형_part = k.type;
}

// Reacts to a change in the mock menus. The flag it sets makes the next save_edit ask whether the
// question should be issued again.
void EditorLogic::실모유형변경(bool type_changed) {
    실모유형변경flag = true;
    auto v = view_.mock_values();
    if (type_changed && v) {
        view_.set_level_menu(level_rule(v->first, v->second));
        // Read again because the level menu has just been replaced.
        v = view_.mock_values();
    }
    옵션버튼활성화여부();
    // Must precede the server button rule, which works from this member.
    if (v) 유형_part = v->first;
    컨트롤러버튼활성화여부();
    apply_bracket_highlighting();
}

// Boxes before the question box are ignored. The numbers to mark come from the answer box, so the
// colouring of the other boxes is out of date once the answer changes, until it is run again.
void EditorLogic::highlight_bracketed_text(int box) {
    if (box < BOX_QUESTION || box > BOX_MEMO) return;
    const auto v = view_.mock_values();
    const QString numbers =
        error_numbers(view_.type_display(), sheet_shown(), v ? v->first : QString(), view_.box_text(BOX_ANSWER));
    view_.set_highlights(box, bracket_spans(view_.box_text(box), numbers));
}

void EditorLogic::apply_bracket_highlighting() {
    for (int i = BOX_QUESTION; i <= BOX_MEMO; ++i) highlight_bracketed_text(i);
}

void EditorLogic::출제창안내문(const QString& sheet_name) { view_.set_guidance(guidance_text(sheet_name)); }

void EditorLogic::검토창help() {
    const std::optional<QString> text = help_text(sheet_shown());
    if (!text) {
        view_.show_warning(NO_HELP_TITLE, NO_HELP_TEXT);
        return;
    }
    if (hooks_.show_help) hooks_.show_help(*text);
}

// Does nothing when the type has no launcher or the hook is empty.
void EditorLogic::검토창option_popup() {
    const auto v = view_.mock_values();
    const QString launcher =
        option_launcher(base_type(row_type(view_.type_display(), v ? v->first : QString(), v ? v->second : QString())));
    if (!launcher.isEmpty() && hooks_.call_launcher) hooks_.call_launcher(launcher);
}

// ---- font size ----

void EditorLogic::increase_font_size() {
    // At the limit nothing is redrawn or stored; the same holds for the lower limit of 1 in the
    // counterpart below.
    if (font_size_ >= MAX_EDITOR_FONT_SIZE) return;
    ++font_size_;
    view_.set_box_font_size(font_size_);
    save_font_size(font_size_);
}

void EditorLogic::decrease_font_size() {
    if (font_size_ <= 1) return;
    --font_size_;
    view_.set_box_font_size(font_size_);
    save_font_size(font_size_);
}

// ---- checks before a write ----

bool EditorLogic::numbering_ok(bool cancel_wording) {
    const std::optional<NumberingCheck> c =
        numbering_check(view_.type_display(), view_.box_text(BOX_ANSWER), view_.box_text(BOX_EXPLANATION));
    // True both when the check does not apply and when it passes. Otherwise the user decides, and
    // a yes lets the caller continue despite the mismatch.
    if (!c || c->ok()) return true;
    return view_.ask_yes_no(NUMBERING_TITLE, numbering_message(*c, cancel_wording));
}

// Has to run before the boxes are read into row values, or the added sentences would miss the
// grid. The box is set only when the text really changed.
void EditorLogic::add_instruction_sentences(const QString& sheet) {
    const QString box2 = view_.box_text(BOX_QUESTION);
    const QString updated =
        with_instruction_sentences(box2, view_.box_text(BOX_ANSWER), view_.type_display(), mock_type_for(sheet));
    if (updated != box2) view_.set_box_text(BOX_QUESTION, updated);
}

// ---- save, cancel ----

bool EditorLogic::save_edit(const QString& sheet) {
    if (!numbering_ok(false)) return false;
    add_instruction_sentences(sheet);
    RuntimeState& rt = grid_.values();
    if (rt.processing_flag) {
        view_.show_info(BUSY_TITLE, BUSY_TEXT);
        return false;
    }
    // Without a workbook the hook gets the chance to provide one; if there is no hook or it fails,
    // the save stops before the grid is touched.
    if (!rt.excel_file && !(hooks_.ensure_workbook && hooks_.ensure_workbook())) return false;
    // Asked before anything changes, so a stop here leaves grid and workbook alike.
    if (실모유형변경flag) {
        // Cleared before the question, so whatever the answer, the next save does not ask again
        // unless a menu changes in between.
        실모유형변경flag = false;
        const std::optional<bool> a = view_.ask_yes_no_cancel(
            QStringLiteral("주의"),
            QStringLiteral("문제유형이나 난이도를 변경한 후에는 문제를 다시 출제해야합니다. 재출제를 하시겠습니까?"));
        if (!a) return false;
        // Yes starts the action and returns false, so the window stays open for the result; no
        // carries on with the save.
        if (*a) {
            reprocess();
            return false;
        }
    }
    workbook::GridModel& g = grid_.treeview();
    // Recorded before set_values, so undo gets the row as it was before this edit.
    undo_.save_state(g);
    const auto menus = view_.mock_values();
    const QStringList values =
        row_values(boxes(), mock_row(), menus ? menus->first : QString(), menus ? menus->second : QString());
    const int id = view_.selected_grid_row();
    // Id 0 means no row is selected. An unchanged row is not set again, but the grid is written to
    // the workbook below in either case.
    if (id != 0 && padded_row(id) != values) g.set_values(id, values);
    // On a failed write the window stays open with the boxes as they are, while the grid row
    // already has the new values.
    if (!grid_.save_treeview_to_excel(excel_file(), sheet_shown())) return false;
    const QSize size = view_.window_size();
    save_window_size(size.width(), size.height());
    view_.close_window();
    return true;
}

// Stores the current row for a move and leaves the window open. Unlike save_edit it does not test
// the processing flag, which both kinds of move have tested before, does not ask about changed
// mock menus, and writes the workbook only when the row differs. True therefore also means that
// there was nothing to write.
bool EditorLogic::save_edit_without_destroying() {
    if (!numbering_ok(false)) return false;
    add_instruction_sentences(sheet_shown());
    workbook::GridModel& g = grid_.treeview();
    undo_.save_state(g);
    const auto menus = view_.mock_values();
    const QStringList values =
        row_values(boxes(), mock_row(), menus ? menus->first : QString(), menus ? menus->second : QString());
    const int id = view_.selected_grid_row();
    if (id != 0 && padded_row(id) != values) {
        g.set_values(id, values);
        // A failed write keeps the editor on this row: the grid reload of a move would drop it.
        if (!grid_.save_treeview_to_excel(excel_file(), sheet_shown())) return false;
    }
    const QSize size = view_.window_size();
    save_window_size(size.width(), size.height());
    return true;
}

void EditorLogic::cancel_edit() {
    // While a server action is under way Escape ends the action, not the window: a server that
    // never answers would otherwise hold the editor for the whole time-out.
    if (hooks_.cancel_action && hooks_.cancel_action()) return;
    if (!numbering_ok(true)) return;
    // Either sign counts as a change: box texts that differ from the snapshot, or the flag set
    // elsewhere in the shared state.
    const bool changed = content_snapshot(boxes()) != content_before_saving || grid_.values().unsaved_changes_edit;
    const QSize size = view_.window_size();
    if (!changed) {
        save_window_size(size.width(), size.height());
        view_.close_window();
        return;
    }
    const std::optional<bool> a =
        view_.ask_yes_no_cancel(QStringLiteral("Save Changes"), QStringLiteral("변경된 내용이 있습니다. 저장하시겠습니까?"));
    // No answer means cancel: the window stays open and nothing is stored.
    if (!a) return;
    save_window_size(size.width(), size.height());
    if (*a)
        save_edit(sheet_shown());
    else
        view_.close_window();
}

// Closes without the numbering check and without asking about changes. It goes on whether or not
// an action was there to cancel.
void EditorLogic::on_closing() {
    // Nothing an action under way brings back has a window to go to any more.
    if (hooks_.cancel_action) hooks_.cancel_action();
    const QSize size = view_.window_size();
    save_window_size(size.width(), size.height());
    view_.close_window();
}

// Exceptions end here because Qt does not support them passing through its event handling.
void EditorLogic::on_modifier_return() {
    try {
        save_edit(sheet_shown());
    } catch (const std::exception&) {
    }
}

void EditorLogic::on_ctrl_shift_return() {
    try {
        reprocess();
    } catch (const std::exception&) {
    }
}

// ---- rows ----

namespace {
// The box of a move that could not read the workbook: the read's own reason, worded for the teacher.
QString unreadable_text(const workbook::xlsx::Error& e) {
    return QStringLiteral("파일을 읽지 못했습니다: ") + failure_text(e);
}
}  // namespace

// Reloads the grid from the workbook and selects the row at the same position as before. The
// position is used because it still has a meaning after the rows have been replaced. False means
// the reload failed and the move must stop; the error box has then been shown.
bool EditorLogic::refresh_treeview() {
    workbook::GridModel& g = grid_.treeview();
    const int id = view_.selected_grid_row();
    const int position = id ? g.position_of(id) : -1;
    const QString sheet = grid_.values().sheet_name.value_or(sheet_shown());
    if (excel_file().isEmpty()) {
        grid_.load_excel_into_treeview(excel_file(), sheet);
    } else {
        // Opened first and loaded only then: a file that no longer opens leaves the grid as it is.
        workbook::xlsx::Status loaded;
        const workbook::xlsx::Status read = grid_.store().read(excel_file(), [&](workbook::WorkbookReader& wb) {
            loaded = grid_.load_excel_into_treeview_with_wb(excel_file(), sheet, wb);
            return workbook::xlsx::Status{};
        });
        // Two results are kept apart: the outer one tells whether the workbook could be opened,
        // the inner one whether the sheet could be loaded. The inner one counts only when the
        // outer one succeeded.
        const workbook::xlsx::Status failed = !read ? read : loaded;
        if (!failed) {
            view_.show_error(QStringLiteral("Error"), unreadable_text(failed.error()));
            view_.focus_box(BOX_QUESTION);
            return false;
        }
    }
    // If the sheet now has fewer rows than the old position needs, the selection is cleared with
    // 0.
    if (position >= 0 && position < g.row_count())
        view_.select_grid_row(g.rows()[position].id);
    else
        view_.select_grid_row(0);
    return true;
}

void EditorLogic::update_text_edits(const QStringList& values) {
    for (int i = BOX_PASSAGE_ID; i <= BOX_EXPLANATION; ++i) {
        view_.set_box_look(i, BoxLook::Normal);
        view_.set_box_text(i, i < values.size() ? values[i] : QString());
    }
    // Runs while box 0 still holds a joined key, so the type comes from the new row's key and not
    // from menus that still show the previous row.
    재해설버튼_refresh();
    setup_silm_option_menus();
    옵션버튼활성화여부();
    실모유형변경flag = false;
    take_snapshot();
    // The question box coloured itself while the answer box still held the previous row's
    // answer; its error numbers are those of this row only now.
    apply_bracket_highlighting();
}

bool EditorLogic::moves_refused() {
    if (!grid_.values().processing_flag) return false;
    view_.show_info(BUSY_TITLE, BUSY_TEXT);
    return true;
}

// Saves, reloads, then works out the target. The order matters: the position is read after the
// reload, so it fits the rows the target is taken from.
void EditorLogic::row_move(RowMove move) {
    RuntimeState& rt = grid_.values();
    rt.unsaved_changes_edit = false;
    if (moves_refused()) return;
    // refresh_treeview reloads the sheet named here, so it has to be the one on display.
    rt.sheet_name = sheet_shown();
    if (!save_edit_without_destroying()) return;
    if (!refresh_treeview()) return;

    const workbook::GridModel& g = grid_.treeview();
    const int n = g.row_count();
    const int id = view_.selected_grid_row();
    const int position = id ? g.position_of(id) : -1;
    auto edge = [this](const QString& title, const QString& text) {
        view_.show_info(title, text);
        view_.focus_box(BOX_QUESTION);
    };
    auto no_row = [this] {
        view_.show_error(QStringLiteral("Error"), QStringLiteral("No row selected."));
        view_.focus_box(BOX_QUESTION);
    };
    int target = -1;
    // Each case either returns with a message or leaves a target from 0 to n - 1. With 5 rows and
    // position 4, Next reports the last passage and Previous gives 3. In an empty grid the
    // position is -1, so Previous and Next report that no row is selected.
    switch (move) {
    case RowMove::First:
        if (n == 0) return edge(QStringLiteral("Info"), QStringLiteral("첫 번째 지문입니다."));
        target = 0;
        break;
    case RowMove::Last:
        if (n == 0) return edge(QStringLiteral("Info"), QStringLiteral("마지막 지문입니다."));
        target = n - 1;
        break;
    case RowMove::Previous:
        if (position < 0) return no_row();
        if (position == 0) return edge(QStringLiteral("Info"), QStringLiteral("첫 번째 지문입니다."));
        target = position - 1;
        break;
    case RowMove::Next:
        if (position < 0) return no_row();
        if (position == n - 1) return edge(QStringLiteral("Info"), QStringLiteral("마지막 지문입니다."));
        target = position + 1;
        break;
    }
    const int target_id = g.rows()[target].id;
    view_.select_grid_row(target_id);
    update_text_edits(padded_row(target_id));
}

void EditorLogic::first_row() { row_move(RowMove::First); }
void EditorLogic::previous_row() { row_move(RowMove::Previous); }
void EditorLogic::next_row() { row_move(RowMove::Next); }
void EditorLogic::last_row() { row_move(RowMove::Last); }

// ---- type sheets ----

bool EditorLogic::restore_selection(const QString& passage_key) {
    // An empty key matches nothing, so a row with a blank first value is not picked by accident.
    // When several rows carry the key, the first one is taken.
    if (passage_key.isEmpty()) return false;
    for (const workbook::GridRow& r : grid_.treeview().rows()) {
        if (!r.values.isEmpty() && r.values[0] == passage_key) {
            view_.select_grid_row(r.id);
            update_text_edits(padded_row(r.id));
            return true;
        }
    }
    return false;
}

// Keeps the selector, the type display and the shared sheet name in step before loading, as the
// later rules read all three.
void EditorLogic::show_sheet(const QString& sheet, workbook::WorkbookReader& wb) {
    grid_.sheet_selector().set_current(sheet);
    view_.set_type_display(sheet);
    grid_.values().sheet_name = sheet;
    // A sheet that cannot be loaded leaves the grid marked as failed and says so in the log;
    // the move goes on to the next sheet.
    static_cast<void>(grid_.load_excel_into_treeview_with_wb(excel_file(), sheet, wb));
}

// Moves one sheet in the given direction without looking for the passage. The selector is refilled
// from the workbook first, so the index and the neighbour come from the same list of names.
EditorLogic::Step EditorLogic::step(workbook::WorkbookReader& wb, int direction) {
    const QStringList names = wb.sheet_names();
    grid_.sheet_selector().set_values(names);
    const QString shown = sheet_shown();
    const int at = names.indexOf(shown);
    // The boxes wait until the workbook is closed again: no box is shown under the store's lock.
    if (at < 0) {
        pending_error_ = QStringLiteral("선택된 유형이 없습니다.");
        return Step::Missing;
    }
    // With three sheets, index 2 and direction +1 is an end, and so is index 0 with -1. Beyond
    // this test at + direction is a valid index.
    if ((direction < 0 && at == 0) || (direction > 0 && at == names.size() - 1)) {
        pending_error_ = QStringLiteral("지문번호 '") + view_.box_text(BOX_PASSAGE_ID) +
                             (direction < 0 ? QStringLiteral("'가 존재하는 첫 번째 유형입니다.")
                                            : QStringLiteral("'가 존재하는 마지막 유형입니다."));
        return Step::End;
    }
    show_sheet(names[at + direction], wb);
    return Step::Moved;
}

EditorLogic::Step EditorLogic::update_sheet_selector_to_previous(workbook::WorkbookReader& wb) { return step(wb, -1); }
EditorLogic::Step EditorLogic::update_sheet_selector_to_next(workbook::WorkbookReader& wb) { return step(wb, +1); }

// Looks for the current passage on other sheets within a single read of the workbook. The key and
// position are remembered first, because each sheet loaded replaces the grid's rows.
void EditorLogic::type_move(TypeMove move) {
    RuntimeState& rt = grid_.values();
    rt.unsaved_changes_edit = false;
    rt.sheet_name = sheet_shown();
    if (moves_refused()) return;
    if (!save_edit_without_destroying()) return;

    const int id = view_.selected_grid_row();
    // Taken from the grid and not from box 0, which holds only the passage number once a joined
    // key has been split.
    const QString key = id ? grid_.treeview().values(id).value(0) : QString();
    const int position = id ? grid_.treeview().position_of(id) : -1;
    const QString start = sheet_shown();
    pending_error_.clear();
    try {
        const workbook::xlsx::Status read = grid_.store().read(excel_file(), [&](workbook::WorkbookReader& wb) -> workbook::xlsx::Status {
            bool found = false;
            if (move == TypeMove::First || move == TypeMove::Last) {
                QStringList names = wb.sheet_names();
                // Last is a search from the back: sheets A, B, C are tried as C, B, A, and the
                // first one with the key ends it. The starting sheet is among them.
                if (move == TypeMove::Last) std::reverse(names.begin(), names.end());
                for (const QString& name : names) {
                    show_sheet(name, wb);
                    if (restore_selection(key)) {
                        found = true;
                        break;
                    }
                }
            } else {
                const int direction = move == TypeMove::Previous ? -1 : +1;
                // Sheets without the key are skipped. Starting at A of A, B, C with the key also
                // in C, B is loaded without a match and C ends the loop. With the key in A alone,
                // the step after C returns End, which breaks the loop with nothing found. Each
                // Moved step advances by one sheet, so an end is reached.
                while (true) {
                    const Step s = step(wb, direction);
                    // The sheet shown is gone from the workbook: the move ends on the current row.
                    if (s == Step::Missing) return {};
                    // Also tried after End, when the grid still shows the last sheet reached.
                    // Starting on that sheet finds the current row again, so the fallback below is
                    // not needed.
                    if (restore_selection(key)) {
                        found = true;
                        break;
                    }
                    if (s == Step::End) break;
                }
            }
            if (!found) {
                // Back to the starting sheet; a key found nowhere takes the remembered position.
                grid_.sheet_selector().set_current(start);
                rt.sheet_name = start;
                static_cast<void>(grid_.load_excel_into_treeview_with_wb(excel_file(), start, wb));
                if (!restore_selection(key)) {
                    const workbook::GridModel& g = grid_.treeview();
                    if (position >= 0 && position < g.row_count()) {
                        view_.select_grid_row(g.rows()[position].id);
                        update_text_edits(padded_row(g.rows()[position].id));
                    }
                }
                // The scan moved the type display along with the sheets. It goes back before the
                // menus are set up, since they depend on it.
                view_.set_type_display(start);
                setup_silm_option_menus();
            }
            return {};
        });
        // A workbook that cannot be opened (moved, damaged) ends the move where it began, said.
        if (!read && pending_error_.isEmpty()) pending_error_ = unreadable_text(read.error());
    } catch (const std::exception&) {
        // The scan's failure leaves the editor where it is; the common end still runs.
    }
    // Shown only now, after the read has returned. The common end follows with or without an
    // error.
    if (!pending_error_.isEmpty()) view_.show_error(QStringLiteral("Error"), pending_error_);
    common_end();
}

// Brings guidance, buttons and colouring in line with the sheet the move ended on, whether it
// succeeded or not.
void EditorLogic::common_end() {
    const QString sheet = grid_.values().sheet_name.value_or(sheet_shown());
    출제창안내문(sheet);
    옵션버튼활성화여부();
    컨트롤러버튼활성화여부();
    apply_bracket_highlighting();
}

void EditorLogic::처음유형() { type_move(TypeMove::First); }
void EditorLogic::끝유형() { type_move(TypeMove::Last); }
void EditorLogic::previous_유형() { type_move(TypeMove::Previous); }
void EditorLogic::next_유형() { type_move(TypeMove::Next); }

// ---- server actions ----

ActionRequest EditorLogic::request(ActionRequest::Kind kind, const QString& type) const {
    ActionRequest r;
    r.kind = kind;
    r.sheet_type = sent_type(type);
    r.boxes = boxes();
    r.passage_id = r.boxes[BOX_PASSAGE_ID];
    r.passage = r.boxes[BOX_PASSAGE].trimmed();
    r.question = r.boxes[BOX_QUESTION].trimmed();
    r.answer = r.boxes[BOX_ANSWER].trimmed();
    r.explanation = r.boxes[BOX_EXPLANATION].trimmed();
    return r;
}

void EditorLogic::launch(const ActionRequest& r) {
    RuntimeState& rt = grid_.values();
    // Test-and-set on the UI thread: one action or run at a time.
    if (rt.processing_flag.exchange(true)) {
        view_.show_info(BUSY_TITLE, BUSY_TEXT);
        return;
    }
    // The flag is released here only when no action started. After a successful start it stays set
    // on return, and saves by save_edit, moves and new actions are refused until it is cleared.
    if (!hooks_.start_action || !hooks_.start_action(r)) rt.processing_flag = false;
}

void EditorLogic::reprocess() {
    const QString display = view_.type_display();
    // Only opening signs are counted: a passage with one marked word gives 1 and is refused, two
    // marked words give 2 and pass.
    if (display == QStringLiteral("어휘3단계_Hard") && view_.box_text(BOX_PASSAGE).count(QLatin1Char('<')) <= 1) {
        view_.show_warning(QStringLiteral("Warning"),
                           QStringLiteral("어휘3단계_Hard 유형으로 수동출제를 하려면 '지문'에서 정답(반의어)으로 출제할 "
                                          "단어를 2개 이상 < >로 표시해야 합니다."));
        return;
    }
    launch(request(ActionRequest::Kind::Reissue, display));
}

void EditorLogic::reprocess_explanation() {
    // Outside a mock row an empty passage number means there is nothing to explain, so no request
    // is sent and no message shown.
    if (!mock_row() && view_.box_text(BOX_PASSAGE_ID).isEmpty()) return;
    launch(request(ActionRequest::Kind::Reexplain, view_.type_display()));
}

void EditorLogic::provide_additional_options() {
    // Starts from the sheet on display and not the type display, unlike the two actions above; on
    // a mock row the menu pair replaces it all the same.
    launch(request(ActionRequest::Kind::ExtraChoices, sheet_shown()));
}

}  // namespace sorvik::editor
