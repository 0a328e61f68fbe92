// Pasting through the boxes' own keys in windows of the main window: every box of the three tabs
// of "Make Questions". A clipboard without text changes nothing (and ends nothing); text pastes
// as plain text.
#include "launch_fixture.h"
#include "support/paste_checks.h"

#include <QTabWidget>

namespace sorvik::test {
namespace {

TEST_F(Launch, PasteKeysInEveryBoxOfTheMakeQuestionsDialog) {
    open_workbook({{"1", "Passage one."}});
    open_dialog();
    auto* tabs = frame->popup->findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        SCOPED_TRACE(tabs->tabText(tab).toStdString());
        tabs->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        expect_safe_paste_in(editable_boxes(frame->popup));
    }
}

}  // namespace
}  // namespace sorvik::test
