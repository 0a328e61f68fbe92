// The real window "문제 검토창" over a real grid and workbook: sizes, keys by synthesised
// events (one run per press, also with Hangul text in a box), Tab, Return, Escape, the
// title-bar close, the mock-test menus and highlighting.
#include "editor/editor_keys.h"
#include "editor/ui/question_editor_window.h"
#include "shared/app_paths.h"
#include "shared/runtime.h"
#include "shared/ui/dialogs.h"
#include "support/temp_home.h"
#include "support/widget_picks.h"
#include "support/workbook_files.h"
#include "workbook/standard_grid_host.h"
#include "workbook/undo_manager.h"
#include "workbook/workbook_grid.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace sorvik::editor {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }
QStringList row(std::initializer_list<const char*> v) {
    QStringList out;
    for (const char* s : v) out << U(s);
    return out;
}

class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime().reset();
        ASSERT_TRUE(ensure_app_data_dirs());
        ui::set_dialog_responder([this](const ui::DialogCall& c) {
            dialogs.push_back(c);
            return ui::DialogAnswer{};
        });
        grid = std::make_unique<workbook::WorkbookGrid>(host);
        undo = std::make_unique<workbook::UndoManager>(*grid, [](const QString&) {});
        path = QDir(home.path()).filePath(U("book.xlsx"));
        sorvik::test::make_workbook(
            path, {{U("대기열"), {row({"7", "p7"}), row({"8", "p8"})}},
                   {U("어법2단계_Hard"), {row({"7", "p7", "He ②[was] and ③[were].", "②④", "② ④"}),
                                        row({"8", "p8", "q8", "①", "①"})}},
                   {U("빈칸추론_Normal"), {row({"7", "p7", "q", "②", "e"})}},
                   {U("실전모의고사 1회"), {row({"7 // 어휘3단계_Hard", "p7", "mq", "①", "x"})}}});
        runtime().excel_file = path;
    }
    void TearDown() override {
        delete window.data();
        undo.reset();
        grid.reset();
        ui::set_dialog_responder({});
        runtime().reset();
    }

    void open(const QString& sheet, int position = 0) {
        grid->sheet_selector().set_values(workbook::workbook_store().sheet_names(path).value());
        grid->sheet_selector().set_current(sheet);
        grid->load_excel_into_treeview(path, sheet);
        runtime().sheet_name = sheet;
        selected = grid->treeview().rows()[position].id;
        EditorWindowContext ctx;
        ctx.grid = grid.get();
        ctx.undo = undo.get();
        ctx.selected_row = [this] { return selected; };
        ctx.select_row = [this](int id) { selected = id; };
        ctx.hooks.start_action = [this](const ActionRequest& r) {
            started.push_back(r);
            runtime().processing_flag = false;
            return true;
        };
        window = new QuestionEditorWindow(std::move(ctx), nullptr);
        window->action_trace = [this](const QString& a) { trace << a; };
        window->open_row(selected);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
    }
    int position() const { return grid->treeview().position_of(selected); }

    sorvik::test::TempHome home;
    workbook::StandardGridHost host;
    std::unique_ptr<workbook::WorkbookGrid> grid;
    std::unique_ptr<workbook::UndoManager> undo;
    QPointer<QuestionEditorWindow> window;
    QString path;
    int selected = 0;
    QStringList trace;
    std::vector<ui::DialogCall> dialogs;
    std::vector<ActionRequest> started;
};

TEST_F(EditorWindowTest, OpensAtTheStoredSizeNeverBelowTheMinimum) {
    ASSERT_TRUE(save_window_size(800, 500));
    open(U("빈칸추론_Normal"));
    EXPECT_EQ(window->size(), QSize(1250, 680));
    EXPECT_EQ(window->windowTitle(), U("문제 검토창"));
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(window->box(1)->lineWrapMode() == QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(window->box0()->text(), U("7"));
    EXPECT_EQ(window->first_column_유형text->text(), U("빈칸추론_Normal"));
    // The title-bar close keeps the size and saves nothing.
    window->resize(1300, 720);
    window->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    EXPECT_EQ(load_window_size(), QSize(1300, 720));
    EXPECT_TRUE(dialogs.empty());
}

// Every key of the table runs its operation once per press, with the focus in box 2 holding
// Hangul text that came through an input method.
TEST_F(EditorWindowTest, EachKeyRunsItsOperationOncePerPress) {
    open(U("어법2단계_Hard"));
    QPlainTextEdit* q = window->box(2);
    q->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(U("한글"));
    QCoreApplication::sendEvent(q, &commit);
    ASSERT_TRUE(q->toPlainText().contains(U("한글")));

    const Qt::KeyboardModifiers cs = Qt::ControlModifier | Qt::ShiftModifier;
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* action;
    };
    const Case cases[] = {
        {Qt::Key_Equal, Qt::ControlModifier, "increase_font_size"},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, "increase_font_size"},
        {Qt::Key_Minus, Qt::ControlModifier, "decrease_font_size"},
        {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, "decrease_font_size"},
        {Qt::Key_Down, cs, "next_row"},
        {Qt::Key_Up, cs, "previous_row"},
        {Qt::Key_Down, cs | Qt::AltModifier, "last_row"},
        {Qt::Key_Up, cs | Qt::AltModifier, "first_row"},
        {Qt::Key_Right, cs, "next_유형"},
        {Qt::Key_Left, cs, "previous_유형"},
        {Qt::Key_Right, cs | Qt::AltModifier, "끝유형"},
        {Qt::Key_Left, cs | Qt::AltModifier, "처음유형"},
        {Qt::Key_Return, cs, "on_ctrl_shift_return"},
    };
    for (const Case& c : cases) {
        trace.clear();
        window->box(2)->setFocus();
        QTest::keyClick(window->box(2), c.key, c.mods);
        EXPECT_EQ(trace, QStringList{U(c.action)}) << c.action;
    }
    // No line break went into the box on the Return key.
    EXPECT_FALSE(window->box(2)->toPlainText().endsWith('\n'));
}

TEST_F(EditorWindowTest, ControlShiftUpInABoxMovesTheRow) {
    open(U("어법2단계_Hard"), 1);
    window->box(1)->setFocus();
    QTest::keyClick(window->box(1), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(window->box0()->text(), U("7"));
    // Modifier+Return in box 0 saves and closes (the row unchanged, so nothing asked).
    window->box0()->setFocus();
    trace.clear();
    QTest::keyClick(window->box0(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(trace, QStringList{U("on_modifier_return")});
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

TEST_F(EditorWindowTest, TabCyclesTheFourBoxesAndEscapeCancels) {
    open(U("빈칸추론_Normal"));
    window->box(1)->setFocus();
    for (int expected : {2, 3, 4, 1}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), window->text_edits[expected]) << expected;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), window->text_edits[4]);
    EXPECT_FALSE(window->box(1)->toPlainText().contains('\t'));
    // A typed change: Escape asks "Save Changes" (answered Cancel), the window stays.
    QTest::keyClicks(window->box(4), U("x"));
    trace.clear();
    QTest::keyClick(window->box(4), Qt::Key_Escape);
    EXPECT_EQ(trace, QStringList{U("cancel_edit")});
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().title, U("Save Changes"));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(EditorWindowTest, HighlightingIsNoUndoStepAndFollowsTyping) {
    open(U("어법2단계_Hard"));
    QPlainTextEdit* q = window->box(2);
    auto colours = [q] {
        QStringList out;
        for (const auto& s : q->extraSelections())
            out << s.cursor.selectedText() + (s.format.foreground().color() == Qt::red ? U(":red") : U(":blue"));
        return out;
    };
    EXPECT_EQ(colours(), (QStringList{U("[was]:red"), U("[were]:blue")}));
    EXPECT_FALSE(q->document()->isUndoAvailable());
    q->moveCursor(QTextCursor::End);
    q->insertPlainText(U(" ④"));
    QTest::keyClicks(q, "[is]");
    EXPECT_EQ(colours().last(), U("[is]:red"));
    const int steps = q->document()->availableUndoSteps();
    window->logic().apply_bracket_highlighting();
    EXPECT_EQ(q->document()->availableUndoSteps(), steps);
}

TEST_F(EditorWindowTest, MockTestMenus) {
    open(U("실전모의고사 1회"));
    ASSERT_TRUE(window->실모_유형_menu);
    EXPECT_EQ(window->box0()->text(), U("7"));
    EXPECT_EQ(window->실모_유형_menu->currentText(), U("어휘3단계"));
    EXPECT_EQ(window->실모_난이도_menu->currentText(), U("Normal"));
    EXPECT_FALSE(window->실모_난이도_menu->isEnabled());
    sorvik::test::choose_with_keys(window->실모_유형_menu, U("빈칸추론"));
    EXPECT_TRUE(window->실모_난이도_menu->isEnabled());
    EXPECT_TRUE(window->logic().실모유형변경flag);
    EXPECT_TRUE(window->검토창옵션_button->isEnabled());
    EXPECT_TRUE(window->재해설_button->isEnabled());
    // The re-issue sends the menus' type.
    QTest::mouseClick(window->재출제_button, Qt::LeftButton);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].sheet_type, U("빈칸추론_Normal"));
}

TEST_F(EditorWindowTest, KeyTableHasOneOwnerPerKey) {
    for (Platform p : {Platform::Windows, Platform::MacOS, Platform::Other}) {
        const auto keys = editor_key_bindings(p);
        for (size_t i = 0; i < keys.size(); ++i)
            for (size_t j = i + 1; j < keys.size(); ++j)
                EXPECT_FALSE(keys[i].key == keys[j].key && keys[i].modifiers == keys[j].modifiers)
                    << keys[i].action.toStdString() << " / " << keys[j].action.toStdString();
    }
    // On macOS "Control" is the Control key (Meta to Qt), the modifier Command (Control to Qt).
    const auto mac = editor_key_bindings(Platform::MacOS);
    EXPECT_EQ(match_editor_key(mac, Qt::Key_Up, Qt::MetaModifier | Qt::ShiftModifier, 2)->action, U("previous_row"));
    EXPECT_EQ(match_editor_key(mac, Qt::Key_Return, Qt::ControlModifier, 2)->action, U("on_modifier_return"));
    EXPECT_FALSE(match_editor_key(mac, Qt::Key_Return, Qt::ControlModifier, -1));
    EXPECT_FALSE(match_editor_key(mac, Qt::Key_Tab, Qt::NoModifier, 5));
}

}  // namespace
}  // namespace sorvik::editor
