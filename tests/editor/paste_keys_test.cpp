// Control+V and Shift+Insert in each box of "문제 검토창", through the box's own keys: a clipboard
// without text changes nothing (and ends nothing), text pastes as plain text.
#include "editor_window_fixture.h"

#include "support/paste_checks.h"

namespace sorvik::editor::test {
namespace {

TEST_F(EditorWindowTest, PasteKeysInEveryBoxTakeOnlyText) {
    open(U("어법2단계_Hard"));
    const std::vector<QWidget*> boxes(window->text_edits.begin(), window->text_edits.end());
    EXPECT_EQ(sorvik::test::editable_boxes(window.data()).size(), boxes.size());
    sorvik::test::expect_safe_paste_in(boxes);
}

}  // namespace
}  // namespace sorvik::editor::test
