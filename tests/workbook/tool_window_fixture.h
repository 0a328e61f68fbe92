// A workbook open in a grid for the tool windows: "대기열", "빈칸추론_Normal" and "요지_Normal",
// with helpers to show a sheet as the user would, read the file's bytes and look at the boxes.
#pragma once

#include "workbook_fixture.h"

#include "support/event_pump.h"
#include "support/event_pump.h"
#include "support/widget_picks.h"

#include "workbook/sheet_selector_model.h"

#include <QPointer>
#include <QTest>

namespace sorvik::workbook::test {

class ToolWindowTest : public WorkbookTest {
protected:
    void SetUp() override {
        WorkbookTest::SetUp();
        path = file(QStringLiteral("과제.xlsx"));
        make_workbook(path, {{QStringLiteral("대기열"), {cells({"1", "P1"}), cells({"2", "P2"})}},
                             {QStringLiteral("빈칸추론_Normal"), {cells({"1", "P1", "Q1", "②", "E1"})}},
                             {QStringLiteral("요지_Normal"), {cells({"2", "P2", "Q2", "③", "E2"})}}});
        ASSERT_TRUE(grid->load_file(path));
        dialogs.calls.clear();
    }
    void TearDown() override {
        workbook_store().set_save_options({});
        WorkbookTest::TearDown();
    }

    // The user picks a sheet in the selector.
    void show_sheet(const QString& sheet) {
        grid->sheet_selector().set_current(sheet);
        grid->on_sheet_select(sheet);
    }
    static QByteArray bytes_of(const QString& p) { return sorvik::test::file_bytes(p); }
    static void settle() { sorvik::test::settle_deletions(); }
    // Every later save fails between writing the new file and replacing the old one.
    static void fail_saves() {
        platform::xlsx::SaveOptions o;
        o.before_replace = [] { return false; };
        workbook_store().set_save_options(o);
    }
    std::vector<ui::DialogCall> boxes() const {
        std::vector<ui::DialogCall> out;
        for (const auto& c : dialogs.calls)
            if (c.kind == ui::DialogKind::Info || c.kind == ui::DialogKind::Error) out.push_back(c);
        return out;
    }
    static void type_text(QWidget* w, const QString& text) { sorvik::test::type_text(w, text); }
    QString shown() const { return grid->sheet_selector().current(); }

    QString path;
};

}  // namespace sorvik::workbook::test
