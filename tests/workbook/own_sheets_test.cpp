// What makes a sheet the program's: one rule for the tools, the sheet order and the export.
#include "teacher_workbook.h"

#include "export/extract_selection.h"
#include "shared/constants.h"
#include "workbook/sheet_sorting.h"

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;

namespace {

TEST(SheetRoles, TheProgramsSheetsByName) {
    using Kind = SheetRole::Kind;
    struct Case {
        const char* name;
        Kind kind;
        const char* type;
        const char* level;
    };
    const Case cases[] = {
        {"대기열", Kind::Waiting, "", ""},
        {"요지_Normal", Kind::Type, "요지", "Normal"},
        {"빈칸추론_Hard", Kind::Type, "빈칸추론", "Hard"},
        {"요지", Kind::Type, "요지", ""},
        {"동형문제", Kind::SameForm, "", ""},
        {"동형문제 2회", Kind::SameForm, "", ""},
        {"실전모의고사 1회", Kind::MockTest, "", ""},
        {"기출문제세트3", Kind::PastExam, "", ""},
        // A level only at the end of the name, the type before its last "_".
        {"빈칸추론_Normal_Hard", Kind::Own, "", ""},
        {"요지_Normal 복사", Kind::Own, "", ""},
        {"음성파일", Kind::Own, "", ""},
        {"메모", Kind::Own, "", ""},
        {"대기열 ", Kind::Own, "", ""},
        {"x_Normal", Kind::Own, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SheetRole role = sheet_role(QString::fromUtf8(c.name));
        EXPECT_EQ(role.kind, c.kind);
        EXPECT_EQ(role.type, QString::fromUtf8(c.type));
        EXPECT_EQ(role.level, QString::fromUtf8(c.level));
        EXPECT_EQ(role.programs(), c.kind != Kind::Own);
    }
}

// The sheet order and the export agree on what the program's sheets are: each listed type sheet
// takes its type's place, the rest come after every listed one.
TEST(SheetRoles, SheetOrderAndExportListTheSameSheets) {
    const QStringList names = {"요지_Normal", "빈칸추론_Normal_Hard", "메모", "빈칸추론_Hard", "요지"};
    const booklet::DynamicRows rows = booklet::get_dynamic_rows_and_levels(names);
    EXPECT_EQ(rows.type_rows, QStringList({"빈칸추론", "요지"}));
    EXPECT_EQ(rows.levels.at("빈칸추론"), QStringList({"Hard"}));
    const int unlisted = static_cast<int>(시트_DEFAULT_ORDER.size());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const bool listed = rows.type_rows.contains(sheet_role(name).type) && sheet_role(name).programs();
        EXPECT_EQ(sheet_sort_key(name).position != unlisted, listed);
    }
}

}  // namespace
