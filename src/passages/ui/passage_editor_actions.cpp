// What the passage editor's controls do: the splitter and the hand-off to "대기열", the preview
// grid's rows, hover tip and cell popup, the line deleter and the editor modes. Each reads its
// options from the window's controls at the click and hands them to the plain code of
// src/passages.
#include "passages/ui/passage_editor_window.h"

#include "passages/answer_filling.h"
#include "passages/editor_modes.h"
#include "passages/queue_handoff.h"
#include "passages/ui/hint_box.h"
#include "shared/app_data.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/tooltips.h"
#include "workbook/ui/clipboard_keys.h"
#include "workbook/ui/workbook_grid_view.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvik::passages::ui {

namespace {

// Wall-clock time in seconds with millisecond steps, for the double-call check in edit_cell().
double seconds_now() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

}  // namespace

// ---- the splitter and the hand-off ----

SplitOptions NewWindowApp::split_options() const {
    SplitOptions o;
    o.extra_delete_prefixes = 추가삭제옵션_entry->toPlainText();
    o.delete_korean = 한글삭제checkbox->isChecked();
    o.korean_exceptions = 삭제예외_entry->toPlainText();
    // The button's id is cast straight to the enum, so the ids given to the radio buttons must
    // equal the SplitMode values 1 to 3; the same holds for TitleRule, 1 and 2, below.
    o.mode = static_cast<SplitMode>(radio_value->checkedId());
    o.word_limit = 분류3_entry->text();
    o.rule = static_cast<TitleRule>(지문번호규칙radio_value->checkedId());
    o.title_word_limit = 지문번호규칙_entry->text();
    o.no_period = checkbox_1->isChecked();
    o.no_exclamation = checkbox_2->isChecked();
    o.no_question = checkbox_3->isChecked();
    o.manual_prefixes = 지문번호수동지정_entry->toPlainText();
    return o;
}

void NewWindowApp::process_and_update_tree_view() {
    const SplitResult r = split_passages(edit_box->toPlainText(), split_options());
    // A failed split returns before the preview is touched, so the rows already there stay.
    if (r.format_error) {
        sorvik::ui::show_error(this, FORMAT_ERROR_TITLE, *r.format_error);
        return;
    }
    // The refill records no snapshot, so the undo history has no copy of the rows it replaces.
    refill_preview(preview, r.rows);
    on_treeview_change();
}

void NewWindowApp::append_content_to_main_treeview() {
    if (!main_frame) return;
    // The qualified name is needed: inside the class the plain name means this method, not the
    // free function.
    const HandOffResult r = passages::append_content_to_main_treeview(*main_frame, preview_rows(preview));
    switch (r.outcome) {
    case HandOffOutcome::EmptyPreview:
        sorvik::ui::show_info(this, QStringLiteral("Information"), EMPTY_PREVIEW_MESSAGE);
        return;
    case HandOffOutcome::NoWorkbook:
    case HandOffOutcome::GridSaveFailed:
        // The text and the rows stay for another try.
        return;
    // The rows did reach the file, so after the message the editor closes as it does for a
    // delivery; staying open would invite appending the same rows twice.
    case HandOffOutcome::SecondWriteFailed:
        sorvik::ui::show_error(this, QStringLiteral("오류"),
                               QStringLiteral("'대기열' 시트를 다시 쓰지 못했습니다. 행은 파일에 저장되었습니다.\n") + r.error);
        break;
    case HandOffOutcome::Delivered: break;
    }
    // Set before the call, so on_popup_close() already runs with the flag true.
    handed_off_ = true;
    on_popup_close();
}

// ---- the preview grid ----

void NewWindowApp::on_treeview_change() { preview.restripe(); }

// The last argument is `below`. The ids are read from the view at the call, so the selection of
// that moment decides the place.
void NewWindowApp::insert_row_above() { insert_preview_row(preview, undo_manager, tree_view->selected_ids(), false); }
void NewWindowApp::insert_row_below() { insert_preview_row(preview, undo_manager, tree_view->selected_ids(), true); }
void NewWindowApp::delete_row() { delete_preview_rows(preview, undo_manager, tree_view->selected_ids()); }
void NewWindowApp::undo() { undo_manager.undo(preview); }
void NewWindowApp::redo() { undo_manager.redo(preview); }

void NewWindowApp::on_right_click(QMouseEvent* event) {
    // id_at() gives 0 where there is no row, and the menu is not opened there.
    if (tree_view->id_at(event->position().toPoint()) == 0) return;
    // Opened once the press is over: the view's own press handling would close it at once.
    const QPoint at = event->globalPosition().toPoint();
    // The position is copied because the event is gone by the time the timer fires. The menu is
    // also the timer's context object, so nothing runs if it is destroyed first.
    QTimer::singleShot(0, context_menu, [menu = context_menu, at] { menu->popup(at); });
}

void NewWindowApp::on_treeview_motion(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const QModelIndex index = tree_view->indexAt(p);
    // Hidden before any check, so moving onto empty space or past a row's values leaves no old tip
    // behind.
    tree_view_tooltip->hide_tip();
    if (!index.isValid() || !tree_view->visualRect(index).intersects(tree_view->viewport()->rect())) return;
    const QStringList v = preview.values(tree_view->id_at(p));
    if (index.column() >= v.size()) return;
    const QPoint g = event->globalPosition().toPoint();
    tree_view_tooltip->show_tip(v[index.column()], g.x(), g.y());
}

// Opens the cell popup without waiting for it: the method returns while the dialog is still open,
// and the edit is written later by do_save or dropped by Cancel.
void NewWindowApp::edit_cell(const QPoint& viewport_pos) {
    tree_view_tooltip->hide_tip();
    const double now = seconds_now();
    // Drops a second call that follows too soon. An ignored call does not move the stamp: of calls
    // at 10.0, 10.2 and 10.4 seconds the second is dropped and the third passes, being measured
    // from 10.0.
    if (now - last_click_time < 0.3) return;
    last_click_time = now;
    const std::vector<int> selected = tree_view->selected_ids();
    if (selected.empty()) return;
    // The row comes from the selection and the column from the pointer's x; its y is not used.
    // With several rows selected the first id is the one edited.
    const int id = selected.front();
    const int column = tree_view->columnAt(viewport_pos.x());
    const QStringList values = preview.values(id);
    // columnAt() gives -1 beyond the last column, and a row may hold fewer values than the view
    // has columns.
    if (column < 0 || column >= values.size()) return;

    auto* dlg = new QDialog(this);
    dlg->setObjectName(QStringLiteral("edit_cell_popup"));
    dlg->setWindowTitle(QStringLiteral("Edit Cell"));
    // Closing destroys the dialog together with its text box and buttons, so pointers to them are
    // good only while it is open.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    // Modal for the whole application, which keeps the user from changing the preview's rows while
    // the popup holds one row's id.
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->resize(600, 400);
    dlg->setStyleSheet(QStringLiteral(
        "QDialog#edit_cell_popup { background: #2B3D2D; }"
        "QDialog#edit_cell_popup QPlainTextEdit { background: white; color: black; }"
        "QDialog#edit_cell_popup QPushButton { background: #FEF9E0; color: black; font-weight: bold; border: none;"
        " border-radius: 5px; }"
        "QDialog#edit_cell_popup QPushButton:hover { background: #DDA15C; }"));
    auto* v = new QVBoxLayout(dlg);
    auto* text = new QPlainTextEdit(values[column], dlg);
    text->setObjectName(QStringLiteral("cell_text"));
    text->setFont(QFont(default_font, 16));
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    new workbook::ui::TextBoxClipboard(text, context_.platform);
    v->addWidget(text, 1);
    auto* bar = new QHBoxLayout();
    QFont bf(default_font, 14);
    bf.setBold(true);
    auto* save = new QPushButton(QStringLiteral("Save"), dlg);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dlg);
    for (QPushButton* b : {save, cancel}) {
        b->setFixedSize(127, 30);
        b->setFont(bf);
        // In a QDialog push buttons are auto-default unless told otherwise, and Enter could then
        // press one of them.
        b->setAutoDefault(false);
    }
    bar->addStretch(1);
    bar->addWidget(save);
    bar->addSpacing(20);
    bar->addWidget(cancel);
    bar->addStretch(1);
    v->addLayout(bar);

    // The id and column are captured by value because this runs after edit_cell() has returned.
    // The text is read before close_popup(), since closing destroys the box. An unchanged text
    // records no snapshot.
    auto do_save = [this, text, id, column] {
        set_preview_cell(preview, undo_manager, id, column, text->toPlainText());
        close_popup();
    };
    connect(save, &QPushButton::clicked, this, do_save);
    connect(cancel, &QPushButton::clicked, this, [this] { close_popup(); });
    popup = dlg;
    // The same actions as the Save and Cancel buttons, stored for use from outside this method.
    // popup_submit holds the pointer to the text box, so it may be called only while this dialog
    // lives.
    popup_submit = do_save;
    popup_escape = [this] { close_popup(); };
    dlg->show();
    text->setFocus();
}

// ---- the line deleter ----

DeleteOptions NewWindowApp::delete_options() const {
    // Starts from the stored options, so fields without a control here, such as unwanted_prefixes
    // and unwanted_phrases, carry over; the check boxes then overwrite the rest.
    DeleteOptions o = options;
    o.double_spaces = check01->isChecked();
    o.empty_lines = check02->isChecked();
    o.trim_lines = check02_1->isChecked();
    o.korean = check03->isChecked();
    o.english = check04->isChecked();
    o.markers = check05->isChecked();
    o.strings = check06->isChecked();
    o.word_count = check07->isChecked();
    o.stems = check08->isChecked();
    // typed_text() is empty while the hint shows, so the hint's words are not taken for
    // exceptions; the same goes for the strings below.
    o.exceptions = delete_exception_hint->typed_text();
    o.strings_text = check06_hint->typed_text();
    return o;
}

void NewWindowApp::pre_execute_delete() {
    const DeleteOptions o = delete_options();
    if (const auto refusal = delete_refusal(edit_box->toPlainText(), o)) {
        sorvik::ui::show_error(this, QStringLiteral("오류"), *refusal);
        return;
    }
    // Reads the text and the options again for itself, so it does not rely on `o`; called
    // directly, it runs without the refusal check.
    execute_delete();
}

void NewWindowApp::execute_delete() {
    const QString result = passages::execute_delete(edit_box->toPlainText(), delete_options());
    // Leaves the hint state first; otherwise the result would keep the hint's look and
    // typed_text() would report nothing.
    edit_box_hint->show_text();
    replace_all_text(edit_box, result);
}

// The tick follows the text both ways: it is set once something other than blanks is typed and
// cleared when the box is emptied.
void NewWindowApp::on_textbox_change() { check06->setChecked(!check06_textbox->toPlainText().trimmed().isEmpty()); }

void NewWindowApp::setul_편집기_default_value() {
    // Resets the stored options and the trigger text. The check boxes keep their state, and
    // delete_options() lays them over these defaults at the next use.
    options = DeleteOptions{};
    제목인식.clear();
}

// ---- the editor modes ----

int NewWindowApp::editor_mode() const { return std::max(0, 편집기_radio_var->checkedId()); }

void NewWindowApp::pre_execute_edit() {
    // A refusal ends here with the text untouched. editor_mode() turns the -1 of a group with
    // nothing checked into 0, so mode 0 is what gets tested then.
    if (const auto refusal = refuse_edit(editor_mode(), edit_box->toPlainText())) {
        sorvik::ui::show_error(this, refusal->title, refusal->text);
        return;
    }
    execute_edit();
}

void NewWindowApp::execute_edit() {
    const QString text = edit_box->toPlainText();
    // Shared by both branches below; the box is changed through this alone, so a run that yields
    // no text leaves it as it was.
    auto write = [this](const QString& result) {
        edit_box_hint->show_text();
        replace_all_text(edit_box, result);
    };
    // Answer filling takes a path of its own because it also uses the line deleter's settings: the
    // double-space and empty-line ticks, the exceptions and the stored stem prefixes and phrases.
    if (editor_mode() == FillAnswers) {
        const DeleteOptions o = delete_options();
        AnswerFillingInputs in;
        in.text = text;
        in.triggers_text = 제목인식;
        in.two_spaces = o.double_spaces;
        in.empty_lines = o.empty_lines;
        in.exception_prefixes = prefix_list(o.exceptions);
        in.stem_prefixes = o.unwanted_prefixes;
        in.stem_phrases = o.unwanted_phrases;
        const AnswerFillingResult r = fill_answers(in);
        // An outcome other than Warning or Filled changes nothing and shows nothing.
        if (r.outcome == AnswerFillingResult::Warning) sorvik::ui::show_warning(this, QStringLiteral("경고"), r.warning);
        else if (r.outcome == AnswerFillingResult::Filled) write(r.text);
        return;
    }
    ModeInputs in;
    in.mode = editor_mode();
    in.text = text;
    in.triggers_text = 제목인식;
    in.find_text = find_textbox->toPlainText();
    in.replace_text = replace_textbox->toPlainText();
    const ModeResult r = run_editor_mode(in, nlp(), edit_rng);
    // Message and text are independent: a result may carry either, both or neither. With both, the
    // message call comes first and the text is written after it.
    if (r.message) {
        switch (r.message->kind) {
        case ModeMessage::Error: sorvik::ui::show_error(this, r.message->title, r.message->text); break;
        case ModeMessage::Warning: sorvik::ui::show_warning(this, r.message->title, r.message->text); break;
        case ModeMessage::Info: sorvik::ui::show_info(this, r.message->title, r.message->text); break;
        }
    }
    if (r.text) write(*r.text);
}

// The trigger text is shared: execute_edit() passes 제목인식 to this mode and to answer filling alike.
// The wording differs, as the help here speaks of a string occurring and the other of a line
// starting with it.
void NewWindowApp::create_options_popup_문장합치기() {
    open_trigger_popup(MergeLines, 350,
                       {QStringLiteral("위 문자열이 나올 때마다 하나의 문제로 인식합니다."),
                        QStringLiteral("(여러 항목인 경우 엔터로 구분)")},
                       {});
}

// The second list is the user's guide to the input: an answer line such as "정답 3", a replacement
// such as "cold > hot" under it, and a blank of at least three underscores or four spaces. Keep it
// in step with what fill_answers() accepts.
void NewWindowApp::create_options_popup_정답채우기() {
    open_trigger_popup(FillAnswers, 450,
                       {QStringLiteral("위 문자열로 시작할 때마다 하나의 문제로 인식합니다."),
                        QStringLiteral("(여러 항목은 엔터로 구분)")},
                       {QStringLiteral("[사용방법] "),
                        QStringLiteral("사용법: 문제 하단에 정답을 아래와 같은 형식으로 적어주세요."),
                        QStringLiteral("ex) 정답 3"),
                        QString(),
                        QStringLiteral("\"어법/어휘\" 유형의 경우 지문의 밑줄친 단어에 대괄호를 씌운 후 (ex: ①[increased])"),
                        QStringLiteral("정답 아래에 \"기존단어 > 바꿀단어\" 형태로 적어주세요."),
                        QStringLiteral("ex) 정답 3"),
                        QStringLiteral("cold > hot"),
                        QString(),
                        QStringLiteral("주의사항 : 빈칸추론의 경우 지문에 \"___\" (언더바 3개 이상) 혹은"),
                        QStringLiteral(" \"    \" (공백 4칸 이상)이 있어야 빈칸으로 인식합니다. (따옴표는 제외)"),
                        QString()});
}

}  // namespace sorvik::passages::ui
