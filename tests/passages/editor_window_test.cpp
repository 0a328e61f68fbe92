// The passage editor as the user drives it: its start values, the hint boxes, the splitter and
// the deleter through their buttons, the preview grid's menu, tip and cell popup, the option
// popups and the window's keys.
#include "editor_fixture.h"

#include "platform/nlp.h"
#include "shared/app_data.h"

#include <QClipboard>
#include <QLabel>
#include "shared/ui/tooltips.h"
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabWidget>

namespace sorvik::passages::test {
namespace {

using sorvik::ui::DialogKind;

// Drives the editor through its own widgets. A test calls open() itself, since one needs the macOS
// variant and another opens a new window for every case; the helpers below use `editor` and so
// must come after that call.
class PassageEditorWindow : public EditorTest {
protected:
    // Builds the key event by hand because QTest derives the text from the key code, while some
    // tests need the two to disagree: key 0 with text "ㅋ" is what a press under a Korean input
    // method looks like. sendEvent delivers it straight to w before returning, whatever has the
    // focus, and no release follows.
    void press(QWidget* w, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        QKeyEvent e(QEvent::KeyPress, key, mods, 0, 0, 0, text);
        QCoreApplication::sendEvent(w, &e);
    }
    void split() {
        paste(TWO_PASSAGES);
        click(editor->split_button);
    }
    // Finds an entry by its exact visible text. The function returns a value, so an ASSERT_ macro
    // can't be used here; ADD_FAILURE records the missing label and control goes on to the null
    // return.
    QAction* menu_action(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    // The result is in viewport coordinates, so mouse events that use it must be sent to
    // tree_view->viewport() and not to the view itself.
    QPoint cell_center(int row, int column) {
        return editor->tree_view->visualRect(editor->tree_view->table()->index(row, column)).center();
    }
};

TEST_F(PassageEditorWindow, OpensWithItsStartValues) {
    open();
    EXPECT_EQ(editor->windowTitle(), "지문 편집기");
    EXPECT_EQ(editor->size(), QSize(1100, 700));
    EXPECT_EQ(editor->minimumSize(), QSize(1100, 700));
    EXPECT_EQ(editor->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(editor->tabs->tabText(0), "출제용 편집기");
    EXPECT_EQ(editor->tabs->tabText(1), "고급 편집기");
    EXPECT_EQ(editor->tabs->currentIndex(), 0);
    EXPECT_EQ(editor->radio_value->checkedId(), 1);
    EXPECT_EQ(editor->지문번호규칙radio_value->checkedId(), 1);
    EXPECT_EQ(editor->분류3_entry->text(), "150");
    EXPECT_EQ(editor->지문번호규칙_entry->text(), "10");
    for (QCheckBox* c : {editor->checkbox_1, editor->checkbox_2, editor->checkbox_3}) EXPECT_TRUE(c->isChecked());
    // Numbering rule 1 is chosen at the start, so the manual prefix box is locked, though it
    // already shows its hint.
    EXPECT_FALSE(editor->지문번호수동지정_entry->isEnabled());
    EXPECT_EQ(editor->지문번호수동지정_entry->toPlainText(), ui::MANUAL_PREFIX_HINT);
    // QButtonGroup gives -1 when no button is checked. No editing mode is preset, which is why the
    // edit button can refuse with "편집할 유형을 선택하세요."
    EXPECT_EQ(editor->편집기_radio_var->checkedId(), -1);
    for (QCheckBox* c : {editor->check01, editor->check02, editor->check02_1, editor->check03, editor->check04,
                         editor->check05, editor->check06, editor->check07, editor->check08})
        EXPECT_FALSE(c->isChecked());
    // The hints are the boxes' own grey text.
    EXPECT_EQ(editor->edit_box->toPlainText(), "Write here.");
    EXPECT_TRUE(editor->edit_box_hint->showing_hint());
    EXPECT_EQ(editor->삭제예외_entry->toPlainText(), ui::EXCEPTION_HINT);
    EXPECT_EQ(editor->check06_textbox->toPlainText(), ui::STRINGS_HINT);
    EXPECT_EQ(editor->delete_exception_textbox->toPlainText(), ui::DELETE_EXCEPTION_HINT);
    // The window menu: labels only.
    ASSERT_EQ(editor->menu_bar->actions().size(), 1);
    QMenu* edit = editor->menu_bar->actions()[0]->menu();
    EXPECT_EQ(editor->menu_bar->actions()[0]->text(), "편집");
    EXPECT_EQ(edit->actions()[0]->text(), "실행취소(Ctrl+z)");
    EXPECT_EQ(edit->actions()[1]->text(), "재실행(Ctrl+Shift+z)");
    // The grid: two columns, nothing in it.
    EXPECT_EQ(editor->tree_view->table()->columnCount(), 2);
    EXPECT_EQ(editor->tree_view->table()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "지문번호");
    EXPECT_EQ(editor->preview.row_count(), 0);
    // Undo right after opening does nothing.
    press(editor->edit_box, Qt::Key_Z, "z");
    EXPECT_EQ(editor->preview.row_count(), 0);

    // Made larger, the text box takes the extra space; the grid and the tabs keep theirs.
    const int box = editor->edit_box->width();
    const int grid = editor->tree_view->width();
    // From 1100 to 1300 adds 200 pixels, and the text box must gain exactly those 200. The new
    // sizes are read after processEvents so that the layout has been applied.
    editor->resize(1300, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->edit_box->width(), box + 200);
    EXPECT_EQ(editor->tree_view->width(), grid);
    EXPECT_EQ(editor->tabs->width(), 230);
    // 900×500 is under the minimum size, so the window stops at 1100×700.
    editor->resize(900, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->size(), QSize(1100, 700));
}

TEST_F(PassageEditorWindow, HintsClearOnFocusAndComeBackEmpty) {
    open();
    QTest::mouseClick(editor->edit_box->viewport(), Qt::LeftButton);
    EXPECT_EQ(editor->edit_box->toPlainText(), "");
    EXPECT_FALSE(editor->edit_box_hint->showing_hint());
    // Losing the focus is what brings the hint back, so another box has to take it. A box left
    // empty shows the hint again, and showing_hint() tells that text apart from typed text.
    editor->find_textbox->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->edit_box->toPlainText(), "Write here.");
    EXPECT_TRUE(editor->edit_box_hint->showing_hint());

    // Switching to the manual rule and back keeps the typed prefixes and the word limit.
    click(editor->지문번호규칙radio_value->button(2));
    // Rules 1 and 2 swap which inputs are usable: the manual box opens while the word limit and
    // the check boxes of rule 1 lock.
    EXPECT_TRUE(editor->지문번호수동지정_entry->isEnabled());
    EXPECT_FALSE(editor->checkbox_1->isEnabled());
    EXPECT_FALSE(editor->지문번호규칙_entry->isEnabled());
    QTest::mouseClick(editor->지문번호수동지정_entry->viewport(), Qt::LeftButton);
    EXPECT_EQ(editor->지문번호수동지정_entry->toPlainText(), "");
    QTest::keyClicks(editor->지문번호수동지정_entry, "Q");
    click(editor->지문번호규칙radio_value->button(1));
    editor->지문번호규칙_entry->setFocus();
    // Without selecting the old value first, the keys would be added to the "10" already there.
    editor->지문번호규칙_entry->selectAll();
    QTest::keyClicks(editor->지문번호규칙_entry, "12");
    // One full round trip through both rules. Locking an input must not clear it, so "Q" and "12"
    // are both expected afterwards.
    click(editor->지문번호규칙radio_value->button(2));
    click(editor->지문번호규칙radio_value->button(1));
    EXPECT_EQ(editor->지문번호수동지정_entry->toPlainText(), "Q");
    EXPECT_EQ(editor->지문번호규칙_entry->text(), "12");
    EXPECT_TRUE(editor->checkbox_1->isEnabled());
}

TEST_F(PassageEditorWindow, SplitFillsThePreviewAndFormatErrorsKeepIt) {
    open();
    split();
    // The number line becomes the first column, and the lines up to the next number are joined
    // with line breaks into the second. The Korean stem and the answer line are still part of the
    // passage here.
    EXPECT_EQ(preview_rows(), (Rows{{"18번", "다음 글의 목적으로 가장 적절한 것은?\nThe first passage starts here.\nIt has a second sentence."},
                                    {"19번", "Another passage begins.\n정답은 ③입니다."}}));
    EXPECT_EQ(editor->preview.rows()[1].tag, workbook::ODD_ROW_TAG);
    // '한글 삭제' from the tab's own box; the Korean lines go.
    click(editor->한글삭제checkbox);
    click(editor->split_button);
    // The stem leaves row one and "정답은 ③입니다." leaves row two, but the titles "18번" and "19번" stay
    // although they contain Korean: the removal works on the passage and not on the number column.
    EXPECT_EQ(preview_rows()[0], (QStringList{"18번", "The first passage starts here.\nIt has a second sentence."}));
    EXPECT_EQ(preview_rows()[1], (QStringList{"19번", "Another passage begins."}));

    // The manual rule with its untouched hint finds no passage number: the box says so and the
    // grid keeps its rows.
    click(editor->지문번호규칙radio_value->button(2));
    click(editor->split_button);
    // `dialogs` records the message boxes, and last() gives null when none of that kind was shown,
    // hence the ASSERT before the pointer is used.
    const auto* box = dialogs.last(DialogKind::Error);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title, "포맷 오류");
    EXPECT_EQ(box->text, NO_TITLE_MESSAGE);
    EXPECT_EQ(editor->preview.row_count(), 2);
    // Two splits that filled the grid and one that was refused have left no undo step, so a split
    // can't be taken back through the grid's undo.
    EXPECT_TRUE(editor->undo_manager.undo_stack().empty());
}

TEST_F(PassageEditorWindow, DeleterRunsRefusesAndIsUndoneInTheTextBox) {
    open();
    editor->tabs->setCurrentIndex(1);
    // Both refusals.
    click(editor->delete_button);
    // Both the rule and the text are missing at this point, and the message names the rule: that
    // check comes first. Once check08 is ticked, the same click gets as far as the text check.
    ASSERT_NE(dialogs.last(DialogKind::Error), nullptr);
    EXPECT_EQ(dialogs.last(DialogKind::Error)->title, "오류");
    EXPECT_EQ(dialogs.last(DialogKind::Error)->text, "삭제할 유형을 선택하세요.");
    click(editor->check08);
    click(editor->delete_button);
    EXPECT_EQ(dialogs.last(DialogKind::Error)->text, "지문을 입력하세요");
    // The box still shows its hint, so the refusal above also proves that the hint isn't taken for
    // a passage.
    EXPECT_EQ(editor->edit_box->toPlainText(), "Write here.");

    paste(TWO_PASSAGES);
    click(editor->delete_button);
    // The default lists of check08 remove the line "다음 글의 목적으로 가장 적절한 것은?" and leave "정답은 ③입니다.",
    // so this rule goes by its lists and not by the language of a line.
    EXPECT_EQ(editor->edit_box->toPlainText(),
              "18번\nThe first passage starts here.\nIt has a second sentence.\n19번\nAnother passage begins.\n정답은 ③입니다.\n");
    // One edit of the box: its own undo takes it back.
    editor->edit_box->setFocus();
    // The deleter must write its result as a single undo block. If it cleared the box and inserted
    // the result as two edits, one Ctrl+Z would stop at an empty box.
    QTest::keyClick(editor->edit_box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->edit_box->toPlainText(), TWO_PASSAGES);

    // The strings box ticks its rule as the user types; its hint counts as empty.
    QTest::mouseClick(editor->check06_textbox->viewport(), Qt::LeftButton);
    // Typed in capitals although the passage has "Another": the match ignores case under the start
    // settings. The earlier run with check08 alone kept that line, so its removal below comes from
    // this rule.
    QTest::keyClicks(editor->check06_textbox, "ANOTHER");
    EXPECT_TRUE(editor->check06->isChecked());
    click(editor->delete_button);
    EXPECT_FALSE(editor->edit_box->toPlainText().contains("Another passage"));
    // Seven presses for the seven letters of "ANOTHER". The box is then empty, and the rule
    // unticks itself just as typing had ticked it.
    for (int i = 0; i < 7; ++i) QTest::keyClick(editor->check06_textbox, Qt::Key_Backspace);
    EXPECT_FALSE(editor->check06->isChecked());
    // No exception was typed in this test, and the exception boxes open with hint text in them.
    // That text must not reach the options as if it were an exception.
    EXPECT_EQ(editor->delete_options().exceptions, "");
}

TEST_F(PassageEditorWindow, StemPopupDefaultsThenEscapeStayInForce) {
    open();
    editor->tabs->setCurrentIndex(1);
    click(editor->option_buttons[5]);
    ASSERT_TRUE(editor->popup);
    EXPECT_EQ(editor->popup->windowTitle(), "Options");
    EXPECT_EQ(editor->popup->size(), QSize(500, 350));
    auto* prefixes = editor->popup->findChild<QPlainTextEdit*>("prefixes");
    auto* phrases = editor->popup->findChild<QPlainTextEdit*>("phrases");
    // The lists are found by object name, and findChild gives null for a name that doesn't exist.
    // Renaming these widgets in the popup breaks the lookups here.
    ASSERT_TRUE(prefixes && phrases);
    EXPECT_EQ(prefixes->toPlainText().split('\n').size(), 9);
    // "확인" with edited lists: blank lines dropped, lines kept as typed.
    prefixes->setPlainText(" Source\n\n다음 글");
    click(editor->popup->findChild<QPushButton*>("confirm"));
    EXPECT_FALSE(editor->popup);
    EXPECT_TRUE(editor->check08->isChecked());
    EXPECT_EQ(editor->options.unwanted_prefixes, (QStringList{" Source", "다음 글"}));

    // "기본값", then Escape: the defaults are in force.
    click(editor->option_buttons[5]);
    // The first popup is closed and its pointers are of no use, so the widgets are looked up again
    // in the new one. This button puts the defaults into the options at once, without waiting for
    // "확인".
    click(editor->popup->findChild<QPushButton*>("extra"));
    prefixes = editor->popup->findChild<QPlainTextEdit*>("prefixes");
    prefixes->setPlainText("ignored");
    // Escape drops what was typed after the defaults were restored, so neither "ignored" nor the
    // earlier " Source" list may show up in the options.
    QTest::keyClick(prefixes, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->popup);
    EXPECT_EQ(editor->options.unwanted_prefixes, default_unwanted_prefixes());
    EXPECT_EQ(editor->options.unwanted_phrases, default_unwanted_phrases());
    EXPECT_TRUE(editor->isVisible());  // Escape closed only the popup
}

TEST_F(PassageEditorWindow, OptionPopupsRememberOnConfirmAndEscapeNotOnTheTitleBar) {
    open();
    editor->tabs->setCurrentIndex(1);
    // Korean: the radio acts at once; Mod-Return confirms, ticks the rule and remembers.
    click(editor->option_buttons[0]);
    ASSERT_TRUE(editor->popup);
    EXPECT_EQ(editor->popup->size(), QSize(300, 160));
    auto radios = editor->popup->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    // Two values are in play: options.korean_choice follows the radio at once, while
    // 한글옵션_radio_state is the remembered choice and is stored on confirming.
    click(radios[1]);
    EXPECT_EQ(editor->options.korean_choice, KoreanChoice::Contains);
    QTest::keyClick(radios[1], Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(editor->check03->isChecked());
    EXPECT_EQ(editor->한글옵션_radio_state, KoreanChoice::Contains);
    // Changed and closed through the title bar: the next opening shows the earlier choice.
    click(editor->option_buttons[0]);
    click(editor->popup->findChildren<QRadioButton*>()[0]);
    // The radio was just set to the first choice, but closing this way doesn't remember it.
    // Opening the popup again shows the second radio, and the live option agrees with it, so the
    // remembered value wins over the abandoned one.
    editor->popup->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->한글옵션_radio_state, KoreanChoice::Contains);
    click(editor->option_buttons[0]);
    EXPECT_TRUE(editor->popup->findChildren<QRadioButton*>()[1]->isChecked());
    EXPECT_EQ(editor->options.korean_choice, KoreanChoice::Contains);
    QTest::keyClick(editor->popup, Qt::Key_Escape);

    // Markers: 600×550, height only; "확인" ticks the rule and keeps the kinds.
    click(editor->option_buttons[2]);
    // Minimum and maximum width are both 600, which fixes the width, while the height may grow
    // from 550.
    EXPECT_EQ(editor->popup->minimumSize(), QSize(600, 550));
    EXPECT_EQ(editor->popup->maximumWidth(), 600);
    // The object names count from 1 and checkbox_states from 0, so "kind9" is entry 8. Entry 0 was
    // never touched and is expected to be on already.
    click(editor->popup->findChild<QCheckBox*>("kind9"));
    click(editor->popup->findChild<QPushButton*>("confirm"));
    EXPECT_TRUE(editor->check05->isChecked());
    EXPECT_TRUE(editor->checkbox_states[8]);
    EXPECT_TRUE(editor->checkbox_states[0]);

    // Word count: the entry is read on Escape as on "확인"; it does not tick the rule.
    click(editor->option_buttons[4]);
    auto* entry = editor->popup->findChild<QLineEdit*>("threshold");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "10");
    EXPECT_EQ(editor->popup->focusWidget(), entry);
    // Selecting first makes " 3 " replace the "10". The spaces around the number are ignored when
    // the entry is read.
    entry->selectAll();
    QTest::keyClicks(entry, " 3 ");
    QTest::keyClick(entry, Qt::Key_Escape);
    EXPECT_EQ(editor->options.threshold, 3);
    EXPECT_FALSE(editor->check07->isChecked());
    click(editor->option_buttons[4]);
    entry = editor->popup->findChild<QLineEdit*>("threshold");
    // A word that is no number leaves no threshold at all: the option becomes nullopt and doesn't
    // fall back to the 3 stored just before.
    entry->setText("셋");
    click(editor->popup->findChild<QPushButton*>("confirm"));
    EXPECT_EQ(editor->options.threshold, std::nullopt);

    // Strings: its boxes act directly; "확인" ticks the rule.
    click(editor->option_buttons[3]);
    EXPECT_EQ(editor->popup->windowTitle(), "특정 문자열 옵션");
    auto boxes = editor->popup->findChildren<QCheckBox*>();
    click(boxes[1]);
    EXPECT_TRUE(editor->options.string_contain);
    click(editor->popup->findChild<QPushButton*>("confirm"));
    EXPECT_TRUE(editor->check06->isChecked());
}

TEST_F(PassageEditorWindow, PreviewMenuKeepsTheSelectionAndUndoesFromTheTextBox) {
    open();
    split();
    // Rows are remembered by id because inserting and deleting shifts their positions.
    const int first = editor->preview.rows()[0].id;
    const int second = editor->preview.rows()[1].id;
    editor->tree_view->select_ids({second});
    // A right press over a row opens the menu and keeps the selection.
    QTest::mousePress(editor->tree_view->viewport(), Qt::RightButton, {}, cell_center(0, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->tree_view->selected_ids(), std::vector<int>{second});
    EXPECT_TRUE(editor->context_menu->isVisible());
    menu_action(editor->context_menu, "행 삽입(위)")->trigger();
    // trigger() runs the action without closing the menu. It's hidden by hand so that the later
    // check for no menu isn't confused by this one.
    editor->context_menu->hide();
    EXPECT_EQ(editor->preview.row_count(), 3);
    // The new row goes above the selected row and not above the clicked one. The order is now
    // first, empty, second, which puts the empty row at index 1.
    EXPECT_EQ(editor->preview.rows()[1].values, (QStringList{"", ""}));
    // Below an empty row area: no menu.
    QTest::mousePress(editor->tree_view->viewport(), Qt::RightButton, {}, QPoint(20, editor->tree_view->viewport()->height() - 5));
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->context_menu->isVisible());

    // Mod-z in the text box: the box undoes its own typing and the grid its last edit.
    paste("more");
    ASSERT_TRUE(editor->edit_box->hasFocus());
    // One key press works on two histories: "more" leaves the text box and the inserted row leaves
    // the grid, which takes the count from 3 to 2.
    QTest::keyClick(editor->edit_box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->preview.row_count(), 2);
    EXPECT_FALSE(editor->edit_box->toPlainText().endsWith("more"));
    // Mod-Shift-Z in the grid redoes once.
    editor->tree_view->setFocus();
    QTest::keyClick(editor->tree_view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->preview.row_count(), 3);
    // A press made under a Korean input method acts once, in the grid as in the text box.
    press(editor->tree_view, 0, "ㅋ");
    // "ㅋ" sits on the Z key of the standard Korean layout, so the handler has to recognise the
    // text when the key code is 0. A press handled twice would show in the count, which goes 3, 2,
    // 3, 2 over these steps.
    EXPECT_EQ(editor->preview.row_count(), 2);
    press(editor->tree_view, 0, "ㅋ", Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->preview.row_count(), 3);
    editor->edit_box->setFocus();
    press(editor->edit_box, 0, "ㅋ");
    EXPECT_EQ(editor->preview.row_count(), 2);
    // The window menu does the same.
    editor->menu_bar->actions()[0]->menu()->actions()[1]->trigger();
    EXPECT_EQ(editor->preview.row_count(), 3);

    // Deleting every row leaves one empty row.
    editor->tree_view->select_ids(editor->preview.ids());
    editor->delete_row();
    EXPECT_EQ(preview_rows(), (Rows{{"", ""}}));
    editor->undo();
    // One undo restores the deleted rows with their old ids, so code that holds an id can still
    // find its row.
    EXPECT_EQ(editor->preview.rows()[0].id, first);
}

TEST_F(PassageEditorWindow, HoverTipAndCellPopup) {
    open();
    split();
    // The tip shows a multi-line passage whole.
    QTest::mouseMove(editor->tree_view->viewport(), cell_center(0, 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(cell_center(0, 1)), editor->tree_view->viewport()->mapToGlobal(QPointF(cell_center(0, 1))),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The move is also sent by hand, with no button held. It's delivered before the call returns,
    // so the tip can be checked on the next line.
    QCoreApplication::sendEvent(editor->tree_view->viewport(), &move);
    ASSERT_TRUE(editor->tree_view_tooltip->tip_window);
    auto* label = editor->tree_view_tooltip->tip_window->findChild<QLabel*>("tip_label");
    EXPECT_EQ(label->text(), editor->preview.rows()[0].values[1]);
    EXPECT_TRUE(label->text().contains('\n'));

    // A double click on the first selected row's cell opens 'Edit Cell'; the tip goes.
    editor->tree_view->select_ids({editor->preview.rows()[1].id});
    QTest::mouseDClick(editor->tree_view->viewport(), Qt::LeftButton, {}, cell_center(1, 0));
    // Either outcome passes: the tip window is gone, or it still exists but is hidden.
    EXPECT_FALSE(editor->tree_view_tooltip->tip_window && editor->tree_view_tooltip->tip_window->isVisible());
    ASSERT_TRUE(editor->popup);
    EXPECT_EQ(editor->popup->windowTitle(), "Edit Cell");
    EXPECT_EQ(editor->popup->size(), QSize(600, 400));
    auto* text = editor->popup->findChild<QPlainTextEdit*>("cell_text");
    EXPECT_EQ(text->toPlainText(), "19번");
    EXPECT_EQ(editor->popup->focusWidget(), text);
    // Saved without a change: no step.
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(editor->popup);
    // Saving an unchanged cell must add no undo step, or the user would press undo and see nothing
    // happen.
    EXPECT_TRUE(editor->undo_manager.undo_stack().empty());
    // A second double click within 0.3 s opens nothing.
    QTest::mouseDClick(editor->tree_view->viewport(), Qt::LeftButton, {}, cell_center(1, 0));
    EXPECT_FALSE(editor->popup);

    // A zero time makes the previous double click look long past, so the 0.3 s guard lets the next
    // one through without a wait in the test.
    editor->last_click_time = 0;
    QTest::mouseDClick(editor->tree_view->viewport(), Qt::LeftButton, {}, cell_center(1, 0));
    ASSERT_TRUE(editor->popup);
    text = editor->popup->findChild<QPlainTextEdit*>("cell_text");
    text->selectAll();
    QTest::keyClicks(text, "019");
    click(editor->popup->findChildren<QPushButton*>()[0]);  // 'Save'
    // The cell keeps its text as typed, so the leading zero of "019" survives.
    EXPECT_EQ(editor->preview.rows()[1].values[0], "019");
    EXPECT_EQ(editor->undo_manager.undo_stack().size(), 1u);
    // Cancel and Escape change nothing.
    editor->last_click_time = 0;
    QTest::mouseDClick(editor->tree_view->viewport(), Qt::LeftButton, {}, cell_center(1, 0));
    editor->popup->findChild<QPlainTextEdit*>("cell_text")->setPlainText("x");
    QTest::keyClick(editor->popup->findChild<QPlainTextEdit*>("cell_text"), Qt::Key_Escape);
    EXPECT_FALSE(editor->popup);
    EXPECT_EQ(editor->preview.rows()[1].values[0], "019");
    EXPECT_TRUE(editor->isVisible());
    // This single undo goes straight from "019" to "19번". Had the escaped "x" left a step, it
    // would have been undone first.
    editor->undo();
    EXPECT_EQ(editor->preview.rows()[1].values[0], "19번");
}

TEST_F(PassageEditorWindow, FindBoxKeysAndInterleaving) {
    open();
    editor->tabs->setCurrentIndex(1);
    QTest::mouseClick(editor->find_textbox->viewport(), Qt::LeftButton);
    QTest::keyClicks(editor->find_textbox, "a");
    EXPECT_EQ(editor->편집기_radio_var->checkedId(), 4);
    click(editor->편집기_radio_var->button(1));
    // Tab must move on to the replace box and not put a tab into the search text, so the text is
    // still "a". Mode 1 was chosen just before to show that the find mode is chosen again on the
    // way.
    QTest::keyClick(editor->find_textbox, Qt::Key_Tab);
    EXPECT_EQ(editor->find_textbox->toPlainText(), "a");
    EXPECT_TRUE(editor->replace_textbox->hasFocus());
    EXPECT_EQ(editor->편집기_radio_var->checkedId(), 4);

    // '한영교차' twice: the marker lines twice, the hint gone.
    click(editor->edit_check6);
    click(editor->edit_check6);
    // The markers are added at the end on the second click and don't replace the first pair. The
    // hint has to go before the first pair is written, or "Write here." would be left among them.
    EXPECT_EQ(editor->edit_box->toPlainText(), "(A)\n\n(B)\n\n(A)\n\n(B)\n\n");
    EXPECT_FALSE(editor->edit_box_hint->showing_hint());

}

// ---- the editor modes ----

class PassageEditorModes : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The language pipeline is loaded once and kept for later tests in the same process. A
        // failed ASSERT in SetUp makes GoogleTest skip the test body, so the mode tests don't run
        // without it.
        if (!nlp_loaded()) {
            QString error;
            set_nlp(platform::NlpPipeline::load(nlp_lexicon_path(), &error));
            ASSERT_TRUE(nlp_loaded()) << error.toStdString();
        }
        open();
        editor->tabs->setCurrentIndex(1);
    }
    // Chooses the mode (choosing "한영교차" writes its marker lines), then pastes over the box.
    void run_mode(int mode, const QString& text) {
        // Mode 0 means the mode already chosen, as after a popup that picked one. The click must
        // come before the text goes in, because the marker lines it may write are then overwritten
        // with the rest.
        if (mode > 0) click(editor->편집기_radio_var->button(mode));
        editor->edit_box->setFocus();
        QCoreApplication::processEvents();
        editor->edit_box_hint->show_text();
        editor->edit_box->selectAll();
        // insertPlainText over the selection keeps the undo history, while setPlainText would
        // clear it. The tests count on Ctrl+Z leading back to exactly this text.
        editor->edit_box->insertPlainText(text);
        click(editor->edit_button);
    }
    QString box() const { return editor->edit_box->toPlainText(); }
};

TEST_F(PassageEditorModes, EachModeWritesOneEditThatTheBoxUndoes) {
    // The inputs carry the hard part of their mode. In mode 1 the dots of "Mr." and "Dr." must not
    // end a sentence, but the one after "Lee" must; in mode 6 the Korean line under (A) is paired
    // with the line under (B) and numbered; in mode 7 the cut falls where the English ends and the
    // Korean begins.
    struct Case {
        int mode;
        QString in, out;
    } cases[] = {
        {1, "Mr. Kim met Dr. Lee. They talked.", "Mr. Kim met Dr. Lee.\nThey talked."},
        {2, "one\ntwo\nthree", "one two three"},
        {6, "(A)\n가\n(B)\nA", "1. 가\nA\n"},
        {7, "apple 사과", "apple\t사과\n"},
    };
    for (const auto& c : cases) {
        run_mode(c.mode, c.in);
        EXPECT_EQ(box(), c.out) << c.mode;
        QTest::keyClick(editor->edit_box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box(), c.in) << "one undo takes the mode back, mode " << c.mode;
    }
    // The scramble: the same words, " / " between them.
    run_mode(5, "The cat sat");
    QStringList words = box().split(" / ");
    // The order is random, so the words are sorted before comparing. "The" comes back as "the":
    // the scramble also lowers the capital that would give away the first word.
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (QStringList{"cat", "sat", "the"}));
    QTest::keyClick(editor->edit_box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box(), "The cat sat");
}

TEST_F(PassageEditorModes, FindAndReplaceAndTheRefusals) {
    editor->edit_box->selectAll();
    editor->edit_box->clear();
    click(editor->edit_button);
    // The whole list is compared, so this also proves that one click gives one error box. The
    // missing mode is reported before the missing text, and an entry reads "title | text".
    EXPECT_EQ(dialogs.boxes(sorvik::ui::DialogKind::Error), std::vector<QString>{"오류 | 편집할 유형을 선택하세요."});
    click(editor->편집기_radio_var->button(1));
    click(editor->edit_button);
    EXPECT_EQ(dialogs.boxes(sorvik::ui::DialogKind::Error).back(), "오류 | 지문을 입력하세요");

    paste("a\nb\nc");
    // The search text is a backslash followed by n, two characters, which the find mode reads as a
    // line break. With nothing to put in its place, "a\nb\nc" becomes "abc".
    editor->find_textbox->setPlainText("\\n");
    click(editor->편집기_radio_var->button(4));
    click(editor->edit_button);
    EXPECT_EQ(box(), "abc");
    editor->find_textbox->setPlainText("zz");
    // No match gives a notice and an empty search gives a warning; after both the text must still
    // be "abc".
    click(editor->edit_button);
    EXPECT_EQ(dialogs.boxes(sorvik::ui::DialogKind::Info).back(), "알림 | 일치하는 텍스트를 찾지 못했습니다.");
    editor->find_textbox->clear();
    click(editor->edit_button);
    EXPECT_EQ(dialogs.boxes(sorvik::ui::DialogKind::Warning).back(), "경고 | 찾을 텍스트를 왼쪽 텍스트창에 입력하세요.");
    EXPECT_EQ(box(), "abc");
}

TEST_F(PassageEditorModes, TriggerPopupsSetTheTriggersAndChooseTheirMode) {
    click(editor->문장합치기_option_button);
    ASSERT_TRUE(editor->popup);
    EXPECT_EQ(editor->popup->windowTitle(), "Options");
    EXPECT_EQ(editor->popup->size(), QSize(500, 350));
    auto* triggers = editor->popup->findChild<QPlainTextEdit*>("triggers");
    ASSERT_TRUE(triggers);
    EXPECT_EQ(editor->popup->focusWidget(), triggers);
    QTest::keyClicks(triggers, "Q");
    QTest::keyClick(triggers, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(editor->popup);
    EXPECT_EQ(editor->제목인식, "Q") << "Mod-Return stores the box without a line break";
    // Confirming the popup also picks the mode it belongs to, which is why run_mode can be called
    // with 0 next.
    EXPECT_EQ(editor->편집기_radio_var->checkedId(), 2);
    run_mode(0, "Q1\na\nb\nQ2\nc");
    // Lines that start with the trigger "Q" stay on lines of their own, and the lines after them
    // are joined with spaces: "a" and "b" become " a b " between the two headings.
    EXPECT_EQ(box(), "\nQ1\n a b \nQ2\n c");

    // The answer-filling popup shows the same triggers and its usage text; Escape stores nothing.
    click(editor->정답채우기_option_button);
    ASSERT_TRUE(editor->popup);
    EXPECT_EQ(editor->popup->size(), QSize(500, 450));
    triggers = editor->popup->findChild<QPlainTextEdit*>("triggers");
    // Both popups edit the same trigger text, so a change made in one shows up in the other.
    EXPECT_EQ(triggers->toPlainText(), "Q");
    auto* usage = editor->popup->findChild<QLabel*>("usage");
    ASSERT_TRUE(usage);
    EXPECT_TRUE(usage->text().startsWith("[사용방법] \n사용법: 문제 하단에 정답을 아래와 같은 형식으로 적어주세요.\nex) 정답 3\n\n"));
    EXPECT_TRUE(usage->text().contains("\n \"    \" (공백 4칸 이상)이 있어야 빈칸으로 인식합니다. (따옴표는 제외)\n"));
    QTest::keyClicks(triggers, "X");
    QTest::keyClick(triggers, Qt::Key_Escape);
    EXPECT_FALSE(editor->popup);
    EXPECT_EQ(editor->제목인식, "Q");
    // Escape leaves the mode alone as well: it's still 2 from the first popup and becomes 3 once
    // this popup is confirmed.
    EXPECT_EQ(editor->편집기_radio_var->checkedId(), 2);
    click(editor->정답채우기_option_button);
    QTest::mouseClick(editor->popup->findChild<QPushButton*>("confirm"), Qt::LeftButton);
    EXPECT_EQ(editor->편집기_radio_var->checkedId(), 3);
}

TEST_F(PassageEditorModes, AnswerFillingUsesTheDeletersSettingsAndWarns) {
    click(editor->check01);  // "공백 2칸"
    run_mode(3, "[문제] 1\n다음 빈칸에 들어갈 말로 가장 적절한 것은?\nIt  was a(n) ___ of it.\n① apple\n② pear\n정답 1");
    // Answer 1 is "apple", so "a(n) ___" becomes "an apple", with the article fitted to the vowel.
    // The stem, the choices and the answer line go, the title loses its brackets, and the double
    // space after "It" shrinks because the deleter's check01 is ticked.
    EXPECT_EQ(box(), "문제 1\nIt was an apple of it.");
    QTest::keyClick(editor->edit_box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(box().startsWith("[문제] 1\n"));

    const QString two = " The ___ rose.\n① sun\n② moon\n정답 2\n The ___ set.\n① sun\n② moon\n정답 1";
    run_mode(3, two);
    // Two blanks with two answers in one text are refused as a whole; the first question isn't
    // filled in either.
    EXPECT_TRUE(dialogs.boxes(sorvik::ui::DialogKind::Warning).back().startsWith("경고 | 빈칸추론 문제가 2개 이상 인식되었습니다."));
    EXPECT_EQ(box(), two) << "a warning changes nothing";
}

TEST_F(PassageEditorWindow, TextBoxMenu) {
    open();
    paste("alpha beta");
    QGuiApplication::clipboard()->setText("old");
    // '복사' with nothing selected empties the clipboard.
    QTextCursor c = editor->edit_box->textCursor();
    c.clearSelection();
    editor->edit_box->setTextCursor(c);
    QTest::mousePress(editor->edit_box->viewport(), Qt::RightButton);
    ASSERT_TRUE(editor->context_menu2->isVisible());
    QMenu* menu = editor->context_menu2;
    // actions() counts separators as well as entries, so adding either one changes this number.
    EXPECT_EQ(menu->actions().size(), 6);
    menu_action(menu, "복사")->trigger();
    menu->hide();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
    // '잘라내기' of a selection; '붙여넣기' cleans separators and dashes.
    c.setPosition(0);
    c.setPosition(5, QTextCursor::KeepAnchor);
    // textCursor() hands out a copy. The selection of positions 0 to 5, "alpha", takes effect in
    // the box once it's set back.
    editor->edit_box->setTextCursor(c);
    menu_action(menu, "잘라내기")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "alpha");
    EXPECT_EQ(editor->edit_box->toPlainText(), " beta");
    QGuiApplication::clipboard()->setText(QString("x\u2028y\u2013z\u000C"));
    menu_action(menu, "붙여넣기")->trigger();
    // The line separator U+2028 becomes a line break, the en dash becomes "-" and the form feed is
    // dropped. That leaves five characters, inserted at the start where the cut left the cursor,
    // so the cursor ends at 5.
    EXPECT_EQ(editor->edit_box->toPlainText(), "x\ny-z beta");
    EXPECT_EQ(editor->edit_box->textCursor().position(), 5);
    // The paste is a step apart from the cut: one undo gives " beta" and not yet "alpha beta".
    menu_action(menu, "실행취소")->trigger();
    EXPECT_EQ(editor->edit_box->toPlainText(), " beta");
    menu_action(menu, "재실행")->trigger();
    EXPECT_EQ(editor->edit_box->toPlainText(), "x\ny-z beta");
}

TEST_F(PassageEditorWindow, EscapeWhileTypingAsksThenClosesAndGivesTheTooltipsBack) {
    open();
    paste("some text");
    dialogs.answers = {true};
    QTest::keyClick(editor->edit_box, Qt::Key_Escape);
    EXPECT_EQ(dialogs.count(DialogKind::AskYesNo), 1);
    // The closed window is deleted through a deferred delete event, which plain event processing
    // may leave waiting. Sending it explicitly makes `editor` null before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor);
    EXPECT_EQ(rebinds, 1);
}

TEST_F(PassageEditorWindow, ClosingWithTextOrPreviewRowsAsksFirstAndNoKeepsThem) {
    struct Case {
        const char* holds;  // "nothing", "hint", "text", "rows", "both"
        bool by_escape;     // else the window's close button
    };
    const Case cases[] = {{"nothing", true}, {"hint", false}, {"text", true},  {"text", false},
                          {"rows", true},    {"rows", false}, {"both", true}, {"both", false}};
    for (const Case& c : cases) {
        const std::string holds = c.holds;
        SCOPED_TRACE(holds + (c.by_escape ? " / Escape" : " / close button"));
        open();
        // The recorder and the counter outlive a single window, so both are reset or the counts of
        // one case would run into the next.
        dialogs.calls.clear();
        rebinds = 0;
        if (holds == "hint") {
            // Into the box and out again: the hint comes back, nothing was typed.
            editor->edit_box->setFocus();
            QCoreApplication::processEvents();
            editor->find_textbox->setFocus();
            QCoreApplication::processEvents();
        } else if (holds == "text") {
            paste(TWO_PASSAGES);
        } else if (holds != "nothing") {
            split();
            // Splitting fills both the text box and the grid; emptying the box leaves the rows as
            // the sole reason to ask. In the "both" case the text stays.
            if (holds == "rows") editor->edit_box->clear();
        }
        const bool asks = holds == "text" || holds == "rows" || holds == "both";
        // Taken before the first attempt to close, to show that answering no changes neither the
        // text nor the rows.
        const QString text = editor->edit_box->toPlainText();
        const int rows = editor->preview.row_count();
        auto close_it = [&] {
            if (c.by_escape) QTest::keyClick(editor->edit_box, Qt::Key_Escape);
            else editor->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        if (asks) {
            // "아니요": the window stays with what it holds.
            dialogs.answers = {false};
            close_it();
            ASSERT_EQ(dialogs.count(DialogKind::AskYesNo), 1);
            const auto* q = dialogs.last(DialogKind::AskYesNo);
            EXPECT_EQ(q->title, QStringLiteral("확인"));
            EXPECT_EQ(q->text, QStringLiteral("편집창의 내용과 '대기열 미리보기'의 행은 저장되지 않고 사라집니다.\n"
                                              "창을 닫으시겠습니까?"));
            EXPECT_EQ(q->icon, sorvik::ui::BoxIcon::Warning);
            ASSERT_TRUE(editor);
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->edit_box->toPlainText(), text);
            EXPECT_EQ(editor->preview.row_count(), rows);
            EXPECT_EQ(rebinds, 0);
            dialogs.answers = {true};
        }
        // For a window that asks, this is the second attempt, now answered yes, so two questions
        // are counted in total. An empty one, or one showing its hint, closes here at the first
        // attempt with none.
        close_it();
        EXPECT_EQ(dialogs.count(DialogKind::AskYesNo), asks ? 2 : 0);
        EXPECT_FALSE(editor);
        EXPECT_EQ(rebinds, 1);
    }
}

TEST_F(PassageEditorWindow, MacGridCopyAndSelectAll) {
    open(workbook::ClipboardPlatform::MacOS);
    EXPECT_EQ(editor->menu_bar->actions()[0]->menu()->actions()[0]->text(), "실행취소(Cmd+z)");
    split();
    editor->tree_view->setFocus();
    editor->tree_view->select_ids({});
    // With nothing selected, copying must warn and not quietly do nothing.
    QTest::keyClick(editor->tree_view, Qt::Key_C, Qt::ControlModifier);
    ASSERT_NE(dialogs.last(DialogKind::Warning), nullptr);
    EXPECT_EQ(dialogs.last(DialogKind::Warning)->text, "No rows selected.");
    QTest::keyClick(editor->tree_view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->tree_view->selected_ids().size(), 2u);
    QTest::keyClick(editor->tree_view, Qt::Key_C, Qt::ControlModifier);
    // Cells are quoted, separated by tabs, and rows by a line break with none after the last. The
    // quotes keep a passage with its own line breaks together as one cell when it's pasted into a
    // spreadsheet.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QString("\"18번\"\t\"다음 글의 목적으로 가장 적절한 것은?\nThe first passage starts here.\nIt has a second "
                      "sentence.\"\n\"19번\"\t\"Another passage begins.\n정답은 ③입니다.\""));
    // Paste and cut do nothing here.
    QTest::keyClick(editor->tree_view, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(editor->tree_view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->preview.row_count(), 2);
}

}  // namespace
}  // namespace sorvik::passages::test
