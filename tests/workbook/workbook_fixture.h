// Shared pieces of the workbook tests: a fresh HOME, a grid whose dialogs are answered by the
// test, workbooks made through the store, and the log lines of "app".
#pragma once

#include "shared/app_paths.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "shared/ui/dialogs.h"
#include "support/python_peer.h"
#include "support/temp_home.h"
#include "support/workbook_files.h"
#include "workbook/ui/standard_grid_host.h"
#include "workbook/workbook_grid.h"
#include "workbook/workbook_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace sorvik::workbook::test {

using Rows = std::vector<QStringList>;
using SheetSpec = std::pair<QString, Rows>;

inline QStringList cells(std::initializer_list<const char*> values) {
    QStringList out;
    for (const char* v : values) out.append(QString::fromUtf8(v));
    return out;
}

// Writes a workbook with these sheets (in order) and these text rows.
using sorvik::test::make_workbook;

inline Rows sheet_texts(const QString& path, const QString& sheet) {
    auto r = workbook_store().read_texts(path, sheet);
    EXPECT_TRUE(r.ok()) << (r.ok() ? std::string() : r.error().message.toStdString());
    return r.ok() ? r.value().dense() : Rows{};
}

inline QStringList sheet_names(const QString& path) {
    auto r = workbook_store().sheet_names(path);
    return r.ok() ? r.value() : QStringList{};
}

// How python3-openpyxl reads a workbook: {"sheets": [names], "<sheet>": {"max_row": n,
// "a": [column A texts], "widths": [A..E widths or null]}}.
inline QJsonObject openpyxl_view(const QString& path) {
    const auto r = sorvik::test::run_python(QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames}
for ws in wb.worksheets:
    out[ws.title] = {
        "max_row": ws.max_row if ws._cells else 0,
        "a": ["" if c.value is None else str(c.value) for c in ws["A"]] if ws._cells else [],
        "widths": [ws.column_dimensions[l].width if l in ws.column_dimensions else None for l in "ABCDE"],
    }
print(json.dumps(out))
)"),
                                            {path});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

using sorvik::test::json_texts;

// Answers the dialogs from a queue of paths and records every call.
class DialogScript {
public:
    DialogScript() {
        sorvik::ui::set_dialog_responder([this](const sorvik::ui::DialogCall& call) {
            calls.push_back(call);
            sorvik::ui::DialogAnswer a;
            if ((call.kind == sorvik::ui::DialogKind::OpenFile || call.kind == sorvik::ui::DialogKind::SaveFile) && !paths.empty()) {
                a.paths = {paths.front()};
                paths.pop_front();
            }
            const bool question = call.kind == sorvik::ui::DialogKind::AskYesNo ||
                                  call.kind == sorvik::ui::DialogKind::AskOkCancel ||
                                  call.kind == sorvik::ui::DialogKind::AskYesNoCancel;
            if (question && !answers.empty()) {
                a.choice = answers.front();
                answers.pop_front();
            }
            return a;
        });
    }
    ~DialogScript() { sorvik::ui::set_dialog_responder({}); }
    int count(sorvik::ui::DialogKind kind) const {
        int n = 0;
        for (const auto& c : calls) n += c.kind == kind;
        return n;
    }
    // The boxes of one kind as "title | text", in order.
    std::vector<QString> boxes(sorvik::ui::DialogKind kind) const {
        std::vector<QString> out;
        for (const auto& c : calls)
            if (c.kind == kind) out.push_back(c.title + " | " + c.text);
        return out;
    }
    const sorvik::ui::DialogCall* last(sorvik::ui::DialogKind kind) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->kind == kind) return &*it;
        return nullptr;
    }
    std::vector<sorvik::ui::DialogCall> calls;
    std::deque<QString> paths;  // answers of open/save dialogs; none left means Cancel
    std::deque<bool> answers;   // answers of the question boxes (Yes / OK); none left means No
};

class WorkbookTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime().reset();
        ASSERT_TRUE(ensure_app_data_dirs());
        logs = std::make_shared<MemoryLogHandler>();
        app_logger().add_handler(logs);
        grid = std::make_unique<WorkbookGrid>(host);
    }
    void TearDown() override {
        app_logger().remove_handler(logs);
        runtime().reset();
    }
    QString file(const QString& name) const { return QDir(home.path()).filePath(name); }
    static void process_events() { QCoreApplication::processEvents(); }
    bool logged_error(const QString& part) const {
        for (const auto& r : logs->records())
            if (r.level >= LogLevel::Error && r.message.contains(part)) return true;
        return false;
    }
    bool logged(const QString& text) const { return logs->messages().contains(text); }
    Rows grid_rows() const {
        Rows out;
        for (const auto& r : grid->treeview().rows()) out.push_back(r.values);
        return out;
    }

    sorvik::test::TempHome home;
    DialogScript dialogs;
    StandardGridHost host;
    std::shared_ptr<MemoryLogHandler> logs;
    std::unique_ptr<WorkbookGrid> grid;
};

}  // namespace sorvik::workbook::test
