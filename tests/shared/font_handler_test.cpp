#include "shared/ui/font_handler.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

using sorvik::FontHandler;

TEST(FontHandler, ChoosesTheFirstInstalledPreferredFamily) {
    auto none = [](const QString&) { return false; };
    struct Case { QStringList families; const char* expected; };
    const Case cases[] = {
        {{"DejaVu Sans", "Nanum Gothic"}, "Nanum Gothic"},
        {{"나눔 고딕", "Nanum Gothic", "나눔고딕"}, "나눔고딕"},
        {{"나눔 고딕"}, "나눔 고딕"},
        {{"DejaVu Sans"}, "굴림"},
        {{}, "굴림"},
        {{"@나눔고딕", "@Nanum Gothic"}, "굴림"},  // vertical-writing variants do not count
        {{"@나눔고딕", "Nanum Gothic"}, "Nanum Gothic"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontHandler::choose(c.families, none), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(FontHandler, AliasesTheFontSystemResolvesCount) {
    // fontconfig lists the Nanum fonts under their Latin names and knows the Korean ones too.
    auto resolves = [](const QString& name) { return name == "나눔고딕"; };
    EXPECT_EQ(FontHandler::choose({"NanumGothic"}, resolves), "나눔고딕");
}

TEST(FontHandler, OnThisMachineTheNanumFontIsFound) {
    sorvik::FontHandler h;
    EXPECT_FALSE(h.default_font.has_value());
    h.set_default_font();
    ASSERT_TRUE(h.default_font.has_value());
    // fonts-nanum is a dependency of the program.
    EXPECT_EQ(*h.default_font, "나눔고딕");
    EXPECT_TRUE(FontHandler::font_system_knows("NanumGothic"));
    EXPECT_FALSE(FontHandler::font_system_knows("No Such Family 12345"));
}
