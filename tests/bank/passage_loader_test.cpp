// The passage loader's menus and load against the development server, on a real grid and
// workbook, with the dialogs answered by the test.
#include "bank/new_workbook_step.h"
#include "bank/passage_loader.h"
#include "bank/ui/standard_bank_prompts.h"
#include "bank_fixture.h"
#include "workbook/undo_manager.h"
#include "workbook/workbook_fixture.h"

#include <QFileInfo>

using namespace sorvik;
using namespace sorvik::bank;
using workbook::test::Rows;

namespace {

const QString kWaiting = QStringLiteral("대기열");

// Each test writes a workbook with open(), runs a loader against the local server, then compares
// three results: the sheet in the file, the rows in the grid, and the boxes and log lines. The
// grid and prompts are passed to the loader from the fixture, so they must outlive it.
class PassageLoaderTest : public workbook::test::WorkbookTest {
protected:
    void SetUp() override {
        WorkbookTest::SetUp();
        ASSERT_TRUE(local.started);
    }

    QString path() const { return file("수업/과제.xlsx"); }

    // Dialogs and logs are cleared after the file is loaded, so the checks see only what the
    // passage load itself shows and writes.
    void open(const Rows& waiting) {
        workbook::test::make_workbook(path(), {{kWaiting, waiting}});
        ASSERT_TRUE(grid->load_file(path()));
        dialogs.calls.clear();
        logs->clear();
    }

    // The workbook path is taken from runtime() here, so open() has to run before loader().
    std::unique_ptr<PassageLoader> loader(std::optional<QString> token = std::nullopt) {
        return std::make_unique<PassageLoader>(*grid, prompts, runtime().excel_file, local.base_url(), token);
    }

    std::vector<QString> boxes() const { return dialogs.boxes(ui::DialogKind::Error); }

    static QStringList column_a(const Rows& rows) {
        QStringList out;
        // value(0) gives an empty string for a row without cells, where indexing would go out of
        // range.
        for (const auto& r : rows) out << r.value(0);
        return out;
    }

    // The ids of the March 2024 exam of grade 1 as the server's file lists them, once each.
    QStringList march_ids() {
        // The order is the order of the rows in the server's file, because tests compare whole
        // lists. The last two ids, one with a letter after its number and one with no number at
        // all, belong to the exam as well.
        QStringList ids;
        for (const auto& item : local.bank().items()) ids << QString::fromStdString("24-03-고1-" + item.number);
        ids << "24-03-고1-41a" << "24-03-고1";
        return ids;
    }

    test::LocalBank local;
    StandardBankPrompts prompts;
};

TEST_F(PassageLoaderTest, PassagesGoAfterTheLastFilledRowAndIntoTheFile) {
    // A row with only a passage counts as filled; the empty rows after it stay below the new ones.
    open({{"1", "First passage."}, {"", "A passage still without its number."}, {"", ""}, {"", ""}});
    auto l = loader();
    ASSERT_TRUE(l->load("2024", "1학년", "3월"));

    const Rows rows = workbook::test::sheet_texts(path(), kWaiting);
    // The count is exact: the two kept rows plus one per id. A second 24-03-고1-20 or a counted
    // blank row would break it.
    ASSERT_EQ(rows.size(), 2u + march_ids().size());
    EXPECT_EQ(rows[0], QStringList({"1", "First passage."}));
    EXPECT_EQ(rows[1], QStringList({"", "A passage still without its number."}));
    EXPECT_EQ(column_a(Rows(rows.begin() + 2, rows.end())), march_ids());
    EXPECT_TRUE(rows[2][1].startsWith("Dear Residents,\nThe Greenfield"));
    EXPECT_EQ(rows[2].size(), 2);  // C to E empty
    // 24-03-고1-41~42 is there, 24-03-고2-18 (another grade) is not.
    EXPECT_TRUE(column_a(rows).contains("24-03-고1-41~42"));
    EXPECT_FALSE(column_a(rows).contains("24-03-고2-18"));
    // The file repeats 24-03-고1-20: the second one is a duplicate.
    EXPECT_EQ(boxes(), std::vector<QString>{"오류 | {24-03-고1-20}는 이미 대기열에 있어 불러오지 않습니다."});
    EXPECT_TRUE(logged("지문 불러오기를 완료했습니다."));

    // The grid shows the file again, padded to 30 rows, its map rebuilt.
    const Rows shown = grid_rows();
    ASSERT_GE(shown.size(), 30u);
    EXPECT_EQ(shown[2][0], "24-03-고1-18");
    // The map counts sheet rows from 1 and the list from 0, so key 3 belongs to rows()[2], the
    // first new passage.
    EXPECT_EQ(runtime().row_to_treeview_id_map.at(3), grid->treeview().rows()[2].id);
}

TEST_F(PassageLoaderTest, TheSameExamTwiceAddsNothingAndNamesEveryIdOnce) {
    open({{"", ""}});
    ASSERT_TRUE(loader()->load("2024", "1학년", "3월"));
    const Rows first = workbook::test::sheet_texts(path(), kWaiting);
    dialogs.calls.clear();
    logs->clear();

    // A fresh loader, so the duplicates have to be found from the workbook or grid and not from
    // anything the first loader remembered.
    ASSERT_TRUE(loader()->load("2024", "1학년", "3월"));
    EXPECT_EQ(workbook::test::sheet_texts(path(), kWaiting), first);
    // Every matching row of the file, in file order: the exam, then the repeated 20 and the edge rows.
    QStringList named = march_ids();
    // The repeated row sits after the exam's items and before the two edge rows, hence the place
    // two from the end. The list now holds 24-03-고1-20 twice.
    named.insert(named.size() - 2, "24-03-고1-20");
    const std::vector<QString> shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    // The expected text comes from duplicate_passages_text() itself, so this checks which ids are
    // passed and in what order. The literal wording is checked in the test above.
    EXPECT_EQ(shown[0], "오류 | " + duplicate_passages_text(named));
    EXPECT_GE(grid->treeview().row_count(), 30);
    EXPECT_TRUE(logged("지문 불러오기를 완료했습니다."));
}

TEST_F(PassageLoaderTest, WithoutAWorkbookCancelKeepsTheWindowAndANameMakesOne) {
    // Thirty blank rows stand in the grid with no file behind it. They do not count as filled:
    // after the second load the first passage is in row 0.
    for (int i = 0; i < 30; ++i) grid->treeview().append_row(QStringList(5, QString()));
    ASSERT_FALSE(runtime().excel_file);
    {
        auto l = loader();
        EXPECT_FALSE(l->load("2024", "1학년", "3월"));
        const auto& texts = bank::passage_loader_new_workbook_texts();
        // No path is queued in dialogs.paths, so the save dialog counts as cancelled. The order is
        // fixed: the notice, the file dialog, then the error.
        ASSERT_EQ(dialogs.calls.size(), 3u);
        EXPECT_EQ(dialogs.calls[0].kind, ui::DialogKind::Info);
        EXPECT_EQ(dialogs.calls[0].title + dialogs.calls[0].text, "Info" + texts.info);
        EXPECT_EQ(dialogs.calls[1].kind, ui::DialogKind::SaveFile);
        EXPECT_EQ(dialogs.calls[1].filter, workbook::EXCEL_FILE_FILTER);
        EXPECT_EQ(boxes(), std::vector<QString>{QString("오류 | ") + texts.error});
        EXPECT_TRUE(logged("저장이 취소되었습니다.\n"));
        EXPECT_FALSE(runtime().excel_file);
        // The workbook is settled before anything is downloaded, so a cancel costs no request.
        EXPECT_TRUE(local.bank().requests().empty());
    }
    dialogs.calls.clear();
    const QString made = file("새 과제");  // no extension: .xlsx is added
    dialogs.paths.push_back(made);
    auto l = loader();
    ASSERT_TRUE(l->load("2024", "1학년", "3월"));
    // The new path must reach both the loader and runtime(), since later loaders are built from
    // runtime().excel_file.
    EXPECT_TRUE(l->saved_new_workbook());
    EXPECT_EQ(l->excel_file(), made + ".xlsx");
    EXPECT_EQ(runtime().excel_file, made + ".xlsx");
    EXPECT_EQ(workbook::test::sheet_names(made + ".xlsx"), QStringList({kWaiting}));
    EXPECT_EQ(column_a(workbook::test::sheet_texts(made + ".xlsx", kWaiting)), march_ids());
    EXPECT_TRUE(logs->messages().contains("★[알림] 저장 성공\n(파일 경로: " + made +
                                          ".xlsx)\n삭제/덮어쓰기 주의!\n★Make Questions를 클릭하여 출제를 시작하세요.\n"));
    EXPECT_TRUE(grid->recent_files().contains(made + ".xlsx"));
    EXPECT_EQ(grid->treeview().rows()[0].values[0], "24-03-고1-18");
}

TEST_F(PassageLoaderTest, EveryFailureIsToldAndTheSheetStaysAsItWas) {
    struct Case {
        const char* what;
        // Gets the loader too, because the size caps are set on its own client and not on the
        // server.
        std::function<void(test::LocalBank&, PassageLoader&)> arrange;
        QString text;
    };
    const QString unreachable = "서버에 접근할 수 없습니다. 관리자에게 문의하세요.";
    const QString unreadable = "엑셀 파일을 불러오는 중 오류가 발생했습니다. 관리자에게 문의하세요.";
    const std::string year_path = "/get_excel_file/2024.xlsx";
    const std::vector<Case> cases = {
        {"404", [&](test::LocalBank& b, PassageLoader&) { b.bank().remove_file(year_path); }, unreachable},
        {"a stall ended by the time-out",
         [&](test::LocalBank& b, PassageLoader&) {
             // Shortened so that the stalled answer fails after 300 ms and does not hold up the
             // test.
             timeouts().download_read_ms = 300;
             b.bank().script(year_path, dev::ScriptedAnswer::stall());
         },
         unreachable},
        {"no 대기열",
         [&](test::LocalBank& b, PassageLoader&) {
             // A readable workbook with a matching id, but on a sheet with another name, so only
             // the missing sheet can be the cause.
             b.bank().set_file(year_path, test::bank_workbook("Sheet1", {{"24-03-고1-18", "p"}}).toStdString());
         },
         "요청한 시트가 서버에 존재하지 않습니다. 관리자에게 문의하세요."},
        {"no workbook", [&](test::LocalBank& b, PassageLoader&) { b.bank().set_file(year_path, "<html>busy</html>"); },
         unreadable},
        {"above the size cap", [&](test::LocalBank&, PassageLoader& l) { l.client().set_size_caps(1024, 1024); },
         unreadable},
        {"nothing of that exam",
         [&](test::LocalBank& b, PassageLoader&) {
             // The sheet is right, but its one row is from June (06), so the request for March
             // finds nothing.
             b.bank().set_file(year_path, test::bank_workbook(kWaiting, {{"24-06-고1-18", "p"}}).toStdString());
         },
         "서버에 데이터가 존재하지 않습니다. 관리자에게 문의하세요."},
    };
    const Rows before = {{"1", "First passage."}, {"2", "Second passage."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(before);
        // clear() comes before arrange(), so that it cannot undo what the case sets up.
        local.bank().clear();
        auto l = loader();
        c.arrange(local, *l);
        // A failed download still returns true and logs completion. False is what the cancelled
        // save, the invalid month and the running job return, so true does not mean that passages
        // were added.
        EXPECT_TRUE(l->load("2024", "1학년", "3월"));
        EXPECT_EQ(boxes(), std::vector<QString>{QString("오류 | ") + c.text});
        EXPECT_EQ(workbook::test::sheet_texts(path(), kWaiting), before);
        EXPECT_TRUE(logged("지문 불러오기를 완료했습니다."));
        // The 300 ms limit was set through timeouts(), not on the loader, so a new loader alone
        // would not end it for the next cases.
        test::LocalBank::answers_in_time();
    }
}

TEST_F(PassageLoaderTest, RefusalsChangeNothing) {
    open({{"1", "First passage."}});
    // Bytes and not cell texts are compared, so even a rewrite with the same contents would show.
    const QByteArray bytes = test::xlsx_file_bytes(path());
    auto l = loader();
    // "3" only marks the case of a running job, which then asks for the valid month 3월, so that
    // the flag alone can cause the refusal. The other entries are texts a month menu may hold in
    // place of a month.
    for (const QString month : {"", "Loading...", "데이터가 없음", "3"}) {
        dialogs.calls.clear();
        if (month == "3") {
            // A run writes the same workbook: the loader waits for it to end.
            runtime().processing_flag = true;
            EXPECT_FALSE(l->load("2024", "1학년", "3월"));
            EXPECT_EQ(boxes(), std::vector<QString>{"오류 | 문제 출제 작업이 진행중입니다. 작업이 끝난 뒤 다시 시도하세요."});
            runtime().processing_flag = false;
        } else {
            EXPECT_FALSE(l->load("2024", "1학년", month));
            EXPECT_EQ(boxes(), std::vector<QString>{"오류 | 유효한 월을 선택하세요."});
        }
    }
    EXPECT_TRUE(local.bank().requests().empty());
    EXPECT_EQ(test::xlsx_file_bytes(path()), bytes);
}

TEST_F(PassageLoaderTest, MenusFollowTheServer) {
    auto l = loader();
    EXPECT_EQ(l->year_menu(), QStringList({"2024", "2023"}));
    EXPECT_EQ(l->month_menu("2024", "1학년"), QStringList({"3월", "6월"}));
    EXPECT_EQ(l->month_menu("2024", "3학년"), QStringList({"11월"}));
    // A grade without exams gives one empty entry and not an empty list. load() refuses that entry
    // as an invalid month.
    EXPECT_EQ(l->month_menu("2023", "2학년"), QStringList({""}));

    // An empty list: "데이터가 없음", whose workbook the server does not have.
    local.bank().script("/list_excel_files", dev::ScriptedAnswer::raw(200, R"({"years": []})"));
    EXPECT_EQ(l->year_menu(), QStringList({"데이터가 없음"}));
    EXPECT_EQ(l->month_menu("데이터가 없음", "1학년"), QStringList({""}));
    local.bank().script("/list_excel_files", dev::ScriptedAnswer::raw(200, R"({"other": 1})"));
    // Valid JSON without "years" counts as an empty list, while a failed request or text that is
    // not JSON gives nullopt below.
    EXPECT_EQ(l->year_menu(), QStringList({"데이터가 없음"}));
    // No list at all: the menus keep "Loading...".
    local.bank().script("/list_excel_files", dev::ScriptedAnswer::status_code(500));
    EXPECT_EQ(l->year_menu(), std::nullopt);
    local.bank().script("/list_excel_files", dev::ScriptedAnswer::raw(200, "not json"));
    EXPECT_EQ(l->year_menu(), std::nullopt);

    // The server's record already holds the requests made above, so the offline loader is checked
    // by the count staying the same. Its base URL is empty.
    const size_t asked = local.bank().requests().size();
    PassageLoader offline(*grid, prompts, std::nullopt, QString(), std::nullopt);
    EXPECT_EQ(offline.year_menu(), std::nullopt);
    EXPECT_EQ(local.bank().requests().size(), asked);
}

TEST_F(PassageLoaderTest, AnUndoAfterALoadCannotTakeThePassagesBack) {
    open({{"1", "First passage."}});
    workbook::UndoManager undo(*grid, [this](const QString& sheet) { grid->on_sheet_select(sheet); });
    grid->treeview().set_values(grid->treeview().rows()[0].id, {"1", "First passage, edited."});
    undo.save_state(grid->treeview());
    // The edit is saved first, so the file already holds it when the load appends the passages and
    // the grid is filled again from the file.
    ASSERT_TRUE(grid->save_treeview_to_excel(path(), kWaiting));
    ASSERT_EQ(undo.undo_size(), 1u);

    ASSERT_TRUE(loader()->load("2024", "1학년", "3월"));
    // The saved state dates from before the passages. The load empties the stack, so undo() has
    // nothing to restore and returns false.
    EXPECT_EQ(undo.undo_size(), 0u);
    EXPECT_FALSE(undo.undo(grid->treeview()));
    EXPECT_EQ(workbook::test::sheet_texts(path(), kWaiting).size(), 1u + march_ids().size());
}

TEST_F(PassageLoaderTest, TokenAndEncodedYearsReachTheServer) {
    // The slash is part of the year's name. Sent as it is, it would split the path in two, so it
    // must arrive as %2F, while the menu keeps the plain text.
    local.bank().script("/list_excel_files", dev::ScriptedAnswer::raw(200, R"({"years": ["20/24"]})"));
    auto l = loader(QStringLiteral("dev-token-0001"));
    const auto years = l->year_menu();
    ASSERT_TRUE(years);
    EXPECT_EQ(l->month_menu(years->front(), "1학년"), QStringList({""}));
    const auto r = local.bank().requests();
    // Exactly two requests, the list and then the year's file. Both must carry the token, not just
    // the first.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].target, "/get_excel_file/20%2F24.xlsx");
    for (const auto& req : r) EXPECT_EQ(req.header("Authorization"), "Bearer dev-token-0001");
}

}  // namespace
