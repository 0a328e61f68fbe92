// The key and mouse bindings of the main window: each calls its method once per key press,
// the grid's sheet keys go no further, and the root window's keys work in every frame.
#include "main_frame_support.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTextEdit>

using namespace sorvik;
using sorvik::test::MainFrameFixture;

namespace {
constexpr Qt::KeyboardModifiers CS = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers CSA = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;

struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* method;
};
}  // namespace

class MainFrameKeys : public MainFrameFixture {};

TEST_F(MainFrameKeys, RootWindowKeysCallTheirMethodOncePerPress) {
    build();
    const KeyCase cases[] = {
        {Qt::Key_Delete, CS, "open_excel_sheet_delete_app"},
        {Qt::Key_Up, CS, "select_previous_item_in_sheet_selector"},
        {Qt::Key_Left, CS, "select_previous_item_in_sheet_selector"},
        {Qt::Key_Down, CS, "select_next_item_in_sheet_selector"},
        {Qt::Key_Right, CS, "select_next_item_in_sheet_selector"},
        {Qt::Key_Up, CSA, "select_first_item_in_sheet_selector"},
        {Qt::Key_Left, CSA, "select_first_item_in_sheet_selector"},
        {Qt::Key_Down, CSA, "select_last_item_in_sheet_selector"},
        {Qt::Key_Right, CSA, "select_last_item_in_sheet_selector"},
        {Qt::Key_Z, Qt::ControlModifier, "undo"},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "redo"},
    };
    // The focus on a plain button of the left column: no widget of its own takes these keys.
    QWidget* focus = frame->newfile_button;
    for (const KeyCase& c : cases) {
        focus->setFocus();
        clear_counts();
        QTest::keyClick(focus, c.key, c.modifiers);
        EXPECT_EQ(trace, std::vector<QString>{QString::fromLatin1(c.method)}) << c.method;
        if (!is_built(c.method)) { EXPECT_EQ(not_built_lines(c.method), 1) << c.method; }
        // A second press is a second call.
        QTest::keyClick(focus, c.key, c.modifiers);
        EXPECT_EQ(traced(QString::fromLatin1(c.method)), 2) << c.method;
        if (!is_built(c.method)) { EXPECT_EQ(not_built_lines(c.method), 2) << c.method; }
    }
}

TEST_F(MainFrameKeys, RootWindowKeysWorkWhileTheLoginFrameIsRaised) {
    build(false);
    ASSERT_FALSE(frame->isVisible());
    login_field->setFocus();
    clear_counts();
    QTest::keyClick(login_field, Qt::Key_Down, CS);
    EXPECT_EQ(traced("select_next_item_in_sheet_selector"), 1);
    // A text field keeps its own editing keys (its undo owns Control+Z while it has the focus);
    // elsewhere in the login frame the root window's undo runs.
    QTest::keyClick(login_field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(traced("undo"), 0);
    login->setFocusPolicy(Qt::StrongFocus);
    login->setFocus();
    QTest::keyClick(login, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(traced("undo"), 1);
    EXPECT_EQ(trace.size(), 2u);
}

TEST_F(MainFrameKeys, GridSheetKeysGoNoFurther) {
    build();
    const KeyCase cases[] = {
        {Qt::Key_Up, CS, "select_previous_item_in_sheet_selector"},
        {Qt::Key_Down, CS, "select_next_item_in_sheet_selector"},
        {Qt::Key_Up, CSA, "select_first_item_in_sheet_selector"},
        {Qt::Key_Down, CSA, "select_last_item_in_sheet_selector"},
    };
    QWidget* grid = frame->treeview_widget;
    for (const KeyCase& c : cases) {
        grid->setFocus();
        clear_counts();
        QTest::keyClick(grid, c.key, c.modifiers);
        // The grid's handler ran, the root window's binding of the same key did not.
        EXPECT_EQ(traced(QStringLiteral("handle_") + c.method), 1) << c.method;
        EXPECT_EQ(traced(QString::fromLatin1(c.method)), 0) << c.method;
        if (!is_built(c.method)) { EXPECT_EQ(not_built_lines(c.method), 1) << c.method; }
    }
    // Left and Right are the root window's also with the grid focused.
    clear_counts();
    QTest::keyClick(grid, Qt::Key_Left, CS);
    EXPECT_EQ(traced("select_previous_item_in_sheet_selector"), 1);
    if (!is_built("select_previous_item_in_sheet_selector")) {
        EXPECT_EQ(not_built_lines("select_previous_item_in_sheet_selector"), 1);
    }
}

TEST_F(MainFrameKeys, GridKeysAndMouse) {
    reopenable_workbook();
    build();
    QWidget* grid = frame->treeview_widget;
    const KeyCase cases[] = {
        {Qt::Key_Backspace, Qt::NoModifier, "on_backspace_key"},
        {Qt::Key_Delete, Qt::NoModifier, "on_backspace_key"},
        {Qt::Key_Up, Qt::ShiftModifier, "shift_select_up"},
        {Qt::Key_Down, Qt::ShiftModifier, "shift_select_down"},
    };
    for (const KeyCase& c : cases) {
        grid->setFocus();
        clear_counts();
        QTest::keyPress(grid, c.key, c.modifiers);
        EXPECT_EQ(traced(c.method), 1) << c.method;
        if (!is_built(c.method)) { EXPECT_EQ(not_built_lines(c.method), 1) << c.method; }
        EXPECT_EQ(traced("handle_keypress"), c.modifiers == Qt::NoModifier ? 0 : 1);  // the Shift key itself
        QTest::keyRelease(grid, c.key, c.modifiers);
    }
    // Every other key goes to the clipboard's key handler, once.
    clear_counts();
    QTest::keyClick(grid, Qt::Key_A);
    EXPECT_EQ(trace, std::vector<QString>{"handle_keypress"});

    // Double click of the first button opens the editor; the second and third buttons the menu.
    auto* view = frame->treeview_widget;
    const QPoint row1 = view->visualRect(view->model()->index(1, 1)).center();
    clear_counts();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row1);
    EXPECT_EQ(traced("edit_cell_main"), 1);
    clear_counts();
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, row1);
    QTest::mouseClick(view->viewport(), Qt::MiddleButton, {}, row1);
    EXPECT_EQ(traced("on_right_click"), 2);
    EXPECT_EQ(view->id_at(row1), frame->treeview().rows()[1].id);

    // A heading's click.
    clear_counts();
    QHeaderView* header = view->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    EXPECT_EQ(traced("on_header_click"), 1);
}
