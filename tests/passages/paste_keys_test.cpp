// Pasting into the passage editor's boxes through their own keys: the text box "편집창" and the
// find box of '찾아 바꾸기' first, as a teacher pastes there, then every other box of both tabs.
// A clipboard without text changes nothing (and ends nothing); text pastes as plain text.
#include "editor_fixture.h"

#include "support/paste_checks.h"

#include <QTabWidget>

namespace sorvik::passages::test {
namespace {

using sorvik::test::editable_boxes;
using sorvik::test::expect_safe_paste_in;

TEST_F(EditorTest, PasteKeysInTheTextBoxTheFindBoxAndEveryOtherBox) {
    open();
    editor->activateWindow();
    // The text box and the find box, with what a teacher types there.
    QTest::mouseClick(editor->edit_box->viewport(), Qt::LeftButton);
    expect_safe_paste_in({editor->edit_box}, QStringLiteral("Line one. Line two."));
    editor->tabs->setCurrentIndex(1);
    ASSERT_TRUE(editor->find_textbox->isVisible());
    expect_safe_paste_in({editor->find_textbox, editor->replace_textbox});
    // Every box of both tabs.
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        editor->tabs->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        expect_safe_paste_in(editable_boxes(editor->tabs->currentWidget()), QStringLiteral("12"));
    }
}

}  // namespace
}  // namespace sorvik::passages::test
