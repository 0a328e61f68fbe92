/*
 * Checks how grid rows become clipboard text and back, how a paste lands in the grid, and which
 * action a key press stands for. The same rows are written in the Windows and the Mac form, and
 * both must read back equal. The paste tests use a plain string in place of the system clipboard
 * and call update_clipboard after each change to it, so that the manager sees the current text
 * before it pastes or is asked for its data.
 */
#include "workbook/copy_manager.h"

#include <gtest/gtest.h>

namespace sorvik::workbook {
namespace {

// One cell for each difficulty: a tab, quotes and a line feed inside the text, and empty cells in
// the middle and at the end of a row.
const ClipRows kRows = {{"1", "tab\there", "say \"hi\"", "line\nfeed", ""}, {"2", "plain", "", "", "e"}};

TEST(ClipboardFormat, WindowsTextEndsInCrlfAndReadsBackWithoutAnExtraRow) {
    const QString text = rows_to_clipboard_text(kRows, ClipboardPlatform::Windows);
    EXPECT_TRUE(text.endsWith("\r\n"));
    // Only cells with a tab, a quote or a line feed are quoted, and inner quotes are doubled. The
    // empty fifth cell leaves just a tab before the CRLF.
    EXPECT_TRUE(text.startsWith("1\t\"tab\there\"\t\"say \"\"hi\"\"\"\t\"line\nfeed\"\t\r\n"));
    auto back = clipboard_text_to_rows(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, kRows);
}

TEST(ClipboardFormat, MacTextQuotesEveryCellAndReadsBack) {
    const QString text = rows_to_clipboard_text(kRows, ClipboardPlatform::MacOS);
    EXPECT_FALSE(text.endsWith('\n'));
    EXPECT_TRUE(text.startsWith("\"1\"\t\"tab\there\""));
    // The empty last cell of the first row is still written as a pair of quotes, then comes a bare
    // line feed and the next row.
    EXPECT_TRUE(text.contains("\"\"\n\"2\""));
    auto back = clipboard_text_to_rows(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, kRows);
}

TEST(ClipboardFormat, PlainLinesAreOneValueRows) {
    auto rows = clipboard_text_to_rows("a\nb\r\nc");
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, ClipRows({{"a"}, {"b"}, {"c"}}));
    // A quote that never closes gives no rows at all, not a guess at the cells.
    EXPECT_FALSE(clipboard_text_to_rows("\"unclosed\tcell"));
}

TEST(ClipboardFormat, CleanedPasteCharacters) {
    const QString dirty = QString("a") + QChar(0x2028) + "b" + QChar(0x2029) + "c" + QChar(0x000C) + "1" + QChar(0x2013) +
                          "2" + QChar(0x200B) + QChar(0x200C) + QChar(0x200D) + QChar(0xFEFF) + "z";
    // The line and paragraph separators and the form feed become line feeds, the en dash a hyphen,
    // and the four zero-width characters vanish.
    EXPECT_EQ(cleaned_paste_text(dirty), QString("a\nb\nc1-2z"));
}

struct Paste : ::testing::Test {
    QString clip;
    // Both functions reach `clip` through the fixture, and `clip` is declared first, so it
    // outlives the manager. An empty string is reported as no text.
    CopyManager manager{ClipboardAccess{[this]() -> std::optional<QString> {
                                            if (clip.isEmpty()) return std::nullopt;
                                            return clip;
                                        },
                                        [this](const QString& t) { clip = t; }},
                        ClipboardPlatform::Windows};
};

TEST_F(Paste, ThreeRowsOnTheSecondToLastRowOverwriteTwoAndAddOne) {
    GridModel g;
    for (int i = 0; i < 4; ++i) g.append_row({QString::number(i), "p", "q", "a", "e"});
    clip = "x\ty\r\nx2\ty2\r\nx3\ty3\r\n";
    manager.update_clipboard();
    // Starting at index 2 of four rows, x and x2 replace rows 2 and 3, and x3 is added as row 4,
    // which makes five.
    manager.paste_rows(g, 2, false);
    ASSERT_EQ(g.row_count(), 5);
    EXPECT_EQ(g.rows()[1].values[0], "1");
    // An overwritten row is replaced whole: the old "q", "a" and "e" are blanked although the
    // paste brings only two values.
    EXPECT_EQ(g.rows()[2].values, QStringList({"x", "y", "", "", ""}));
    EXPECT_EQ(g.rows()[4].values, QStringList({"x3", "y3", "", "", ""}));
}

TEST_F(Paste, WaitingSheetTakesTwoValues) {
    GridModel g;
    g.append_row({"1", "p", "q", "a", "e"});
    clip = rows_to_clipboard_text({{"9", "passage", "Q", "A", "E"}}, ClipboardPlatform::Windows);
    manager.update_clipboard();
    // With true only the first two values are taken. The other three columns end up empty, keeping
    // neither the pasted nor the old text.
    manager.paste_rows(g, 0, true);
    EXPECT_EQ(g.rows()[0].values, QStringList({"9", "passage", "", "", ""}));
}

TEST_F(Paste, RowsJustCopiedComeFromTheBuffer) {
    GridModel g;
    g.append_row({"1", "p"});
    ASSERT_TRUE(manager.copy_rows(g, g.ids()));
    EXPECT_EQ(clip, "1\tp\r\n");
    manager.update_clipboard();
    EXPECT_EQ(manager.clipboard_data(), ClipRows({{"1", "p"}}));
    clip.clear();
    // Once the clipboard is empty, the rows copied earlier must not be offered any more.
    manager.update_clipboard();
    EXPECT_TRUE(manager.clipboard_data().empty());
}

TEST(ClipboardKeys, EachPressHasOneOwner) {
    const auto P = ClipboardPlatform::Other;
    const auto W = ClipboardPlatform::Windows;
    const auto M = ClipboardPlatform::MacOS;
    struct Case {
        int key;
        bool shift;
        QString text;
        unsigned vk;
        ClipboardPlatform p;
        bool tree;
        ClipboardKey want;
    };
    // Rows with key 0 are told apart by the Korean letter or the key code. The same press can
    // differ by place: ㅍ is Paste in the tree but CleanedPaste in a text box.
    const std::vector<Case> cases = {
        {Qt::Key_C, false, "c", 0, P, true, ClipboardKey::Copy},
        {Qt::Key_V, false, "v", 0, P, true, ClipboardKey::Paste},
        {Qt::Key_A, false, "a", 0, P, true, ClipboardKey::SelectAll},
        {Qt::Key_Z, false, "z", 0, P, true, ClipboardKey::None},          // the root shortcut's
        {0, false, "ㅊ", 0, P, true, ClipboardKey::Copy},
        {0, false, "ㅋ", 0, P, true, ClipboardKey::Undo},
        {0, true, "ㅋ", 0, P, true, ClipboardKey::Redo},
        {0, false, "ㅌ", 'X', W, true, ClipboardKey::Cut},
        {0, false, "ㅍ", 9, M, true, ClipboardKey::Paste},
        {Qt::Key_C, false, "c", 0, P, false, ClipboardKey::None},         // the text box's own
        {0, false, "ㅍ", 0, P, false, ClipboardKey::CleanedPaste},
        {0, false, "ㅊ", 8, M, false, ClipboardKey::Copy},
        {0, false, "ㅋ", 0, P, false, ClipboardKey::Undo},
        {0, false, "ㅎ", 0, P, true, ClipboardKey::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classify_clipboard_key(c.key, true, c.shift, c.text, c.vk, c.p, c.tree), c.want) << c.text.toStdString();
    // The loop passes true as the second argument. With false, the C that means Copy in the first
    // row means nothing.
    EXPECT_EQ(classify_clipboard_key(Qt::Key_C, false, false, "c", 0, P, true), ClipboardKey::None);
}

}  // namespace
}  // namespace sorvik::workbook
