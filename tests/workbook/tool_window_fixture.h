// A workbook open in a grid for the tool windows: "대기열", "빈칸추론_Normal" and "요지_Normal",
// with helpers to show a sheet as the user would, read the file's bytes and look at the boxes.
#pragma once

#include "workbook_fixture.h"

#include "support/event_pump.h"
#include "support/widget_picks.h"

#include "workbook/sheet_selector_model.h"

#include <QPointer>
#include <QTest>
#include <tuple>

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

    // The workbook at `path` made anew of these sheets and loaded, with no box recorded yet.
    void make(const std::vector<SheetSpec>& sheets) {
        make_workbook(path, sheets);
        ASSERT_TRUE(grid->load_file(path));
        dialogs.calls.clear();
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
            if (c.kind == ui::DialogKind::Info || c.kind == ui::DialogKind::Warning || c.kind == ui::DialogKind::Error)
                out.push_back(c);
        return out;
    }
    static void type_text(QWidget* w, const QString& text) { sorvik::test::type_text(w, text); }
    QString shown() const { return grid->sheet_selector().current(); }
    // A file of that name that is not a workbook at all.
    QString not_a_workbook(const QString& name) const {
        const QString p = file(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a zip");
        return p;
    }
    // Column A of each row.
    static QStringList column_a(const Rows& rows) {
        QStringList out;
        for (const auto& r : rows) out << r.value(0);
        return out;
    }
    // Sets cells of a sheet of the file to numbers: {row, column, value}, 1-based.
    void put_numbers(const QString& p, const QString& sheet, const std::vector<std::tuple<int, int, double>>& cells) {
        const auto st = workbook_store().modify(p, [&](WorkbookEdit& e) -> platform::xlsx::Status {
            auto content = e.read_sheet(sheet);
            if (!content) return content.error();
            for (const auto& [r, c, v] : cells) content->at(r, c) = platform::xlsx::Cell::make_number(v);
            return e.replace_sheet(sheet, std::move(content).value());
        });
        ASSERT_TRUE(st.ok()) << st.error().message.toStdString();
    }
    // The type of a cell as the store reads it.
    static platform::xlsx::CellType cell_type(const QString& p, const QString& sheet, int row, int column) {
        platform::xlsx::CellType type = platform::xlsx::CellType::Empty;
        EXPECT_TRUE(workbook_store()
                        .read(p,
                              [&](WorkbookReader& r) -> platform::xlsx::Status {
                                  auto content = r.read_sheet(sheet);
                                  if (!content) return content.error();
                                  if (const auto* c = content->cell(row, column)) type = c->type;
                                  return {};
                              })
                        .ok());
        return type;
    }

    QString path;
};

}  // namespace sorvik::workbook::test
