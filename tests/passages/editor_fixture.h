// The passage editor over a real workbook grid (its dialogs answered by the test), opened the
// way the main window opens it.
#pragma once

#include "passages/ui/hint_box.h"
#include "passages/ui/passage_editor_window.h"
#include "support/passage_editor.h"
#include "support/qt_print.h"
#include "workbook/ui/workbook_grid_view.h"
#include "workbook/workbook_fixture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace sorvik::passages::test {

using workbook::test::Rows;
using ui::NewWindowApp;
using ui::PassageEditorContext;

// Two passages as a teacher pastes them: numbers, sentences, a stem and a Korean line.
inline const QString TWO_PASSAGES = QStringLiteral(
    "18번\n다음 글의 목적으로 가장 적절한 것은?\nThe first passage starts here.\nIt has a second sentence.\n"
    "19번\nAnother passage begins.\n정답은 ③입니다.\n");

class EditorTest : public workbook::test::WorkbookTest {
protected:
    void TearDown() override {
        delete editor.data();
        // The grid's queued selector refills run while the grid still exists.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        workbook::test::WorkbookTest::TearDown();
    }

    NewWindowApp* open(workbook::ClipboardPlatform platform = workbook::current_clipboard_platform()) {
        PassageEditorContext c;
        c.main_frame = grid.get();
        c.rebind_all_menubutton_tooltips = [this] { ++rebinds; };
        c.platform = platform;
        editor = new NewWindowApp(std::move(c), nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.data()));
        return editor.data();
    }

    // Types the text into the text box as a user would paste it.
    void paste(const QString& text) {
        editor->edit_box->setFocus();
        QCoreApplication::processEvents();
        editor->edit_box->insertPlainText(text);
    }

    Rows preview_rows() const {
        Rows out;
        for (const auto& r : editor->preview.rows()) out.push_back(r.values);
        return out;
    }

    // Check boxes and radio buttons are clicked on their box, as a user does; a layout may make
    // them wider than their text.
    static void click(QAbstractButton* b) {
        const bool boxed = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, boxed ? QPoint(9, b->height() / 2) : b->rect().center());
    }
    void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w, k, m); }

    QPointer<NewWindowApp> editor;
    int rebinds = 0;
};

}  // namespace sorvik::passages::test
