// The text-box clipboard filter's redo key on Control-Shift-Z, an option of the windows that set
// it: given the macOS platform, so the test runs anywhere, and left alone where it is not set.
#include "workbook/ui/clipboard_keys.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvik;
using workbook::ClipboardPlatform;

namespace {

// A box with one typed word undone, ready to be redone.
struct UndoneBox {
    UndoneBox() {
        box.show();
        QTest::keyClicks(&box, "word");
        box.undo();
    }
    // Control (Qt's Meta on macOS) with Shift and Z, as macOS delivers it: no text.
    void press_control_shift_z() {
        QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_Z, QString(), Qt::MetaModifier | Qt::ShiftModifier);
    }
    QPlainTextEdit box;
};

TEST(TextBoxClipboardRedo, ControlShiftZRedoesWhereTheOptionIsSet) {
    {
        UndoneBox b;
        new workbook::ui::TextBoxClipboard(&b.box, ClipboardPlatform::MacOS, true);
        ASSERT_EQ(b.box.toPlainText(), "");
        b.press_control_shift_z();
        EXPECT_EQ(b.box.toPlainText(), "word");
        // Command-Shift-Z stays the box's own redo (nothing more to redo here, nothing breaks).
        QTest::keyClick(&b.box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(b.box.toPlainText(), "word");
    }
    {
        // Without the option the key does nothing.
        UndoneBox b;
        new workbook::ui::TextBoxClipboard(&b.box, ClipboardPlatform::MacOS);
        b.press_control_shift_z();
        EXPECT_EQ(b.box.toPlainText(), "");
    }
    {
        // Control-Z alone, or with Alt, is not the redo key.
        UndoneBox b;
        new workbook::ui::TextBoxClipboard(&b.box, ClipboardPlatform::MacOS, true);
        QTest::sendKeyEvent(QTest::Click, &b.box, Qt::Key_Z, QString(), Qt::MetaModifier);
        QTest::sendKeyEvent(QTest::Click, &b.box, Qt::Key_Z, QString(), Qt::MetaModifier | Qt::ShiftModifier | Qt::AltModifier);
        EXPECT_EQ(b.box.toPlainText(), "");
    }
}

}  // namespace
