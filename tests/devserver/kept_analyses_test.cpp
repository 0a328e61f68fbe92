// The development server keeps the analysis of every passage of a run: the program's run asks
// type by type, each type over every passage of the unit, so a passage comes back only after all
// the others. Counted in analyses, not in time.
#include "items_support.h"
#include "unit_passages.h"

#include "devserver/items_text.h"

#include <gtest/gtest.h>

using namespace sorvik;

TEST(KeptAnalyses, ARunOverASchoolUnitOf200PassagesAnalysesEachPassageOnce) {
    // 200 passages, more than a school unit holds; none of them is met by another test.
    const QStringList unit = test::unit_passages::unit(200);
    const QStringList types = {QStringLiteral("주제_Normal"), QStringLiteral("어휘1단계_Normal"), QStringLiteral("제목_Normal")};
    const std::uint64_t start = dev::items::passages_analysed();
    for (const QString& type : types) {
        for (const QString& passage : unit) test::items::item(type, passage);
        EXPECT_EQ(dev::items::passages_analysed() - start, static_cast<std::uint64_t>(unit.size()))
            << "after " << type.toStdString() << " over every passage";
    }
    // A re-issue ("문제 재출제") of the first passage, asked of last before all the others.
    test::items::item(types[0], unit[0], nlohmann::ordered_json::array(), 1);
    EXPECT_EQ(dev::items::passages_analysed() - start, static_cast<std::uint64_t>(unit.size()));
}
