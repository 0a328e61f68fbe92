// The question bank end to end, as a new user meets it: the real main window, logged in, no
// workbook yet, against the development server. "Load from", "지문만 불러오기", 1학년, 2024,
// 3월, "대기열로 불러오기": a file name is asked for, and the grid and the new file's "대기열"
// (read back by the system Python's openpyxl) hold the exam's passages.
#include "main_frame_support.h"

#include "bank/ui/load_questions_popup.h"
#include "bank/ui/load_text_or_question_popup.h"
#include "devserver/account_endpoints.h"
#include "devserver/bank_endpoints.h"
#include "devserver/dev_server.h"
#include "shared/settings.h"
#include "shared/timeouts.h"
#include "support/event_pump.h"
#include "support/python_peer.h"
#include "support/widget_picks.h"

#include <QComboBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

using namespace sorvik;

namespace {

class BankLoad : public test::MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        saved_settings = settings();
        saved_timeouts = timeouts();
        timeouts().connect_ms = 1000;
        timeouts().download_read_ms = 2000;
        ASSERT_NE(server.start(), 0);
        Settings s = settings();
        s.base_url = QString::fromStdString(server.base_url());
        set_settings(s);
        // Only the save dialog gets a path; boxes are just recorded.
        ui::set_dialog_responder([this](const ui::DialogCall& call) {
            dialogs.push_back(call);
            ui::DialogAnswer a;
            if (call.kind == ui::DialogKind::SaveFile && !next_paths.empty()) a.paths = {next_paths.takeFirst()};
            return a;
        });
    }
    void TearDown() override {
        root.reset();
        server.stop();
        set_settings(saved_settings);
        timeouts() = saved_timeouts;
        MainFrameFixture::TearDown();
    }

    dev::DevServer server;
    Settings saved_settings;
    Timeouts saved_timeouts;
};

TEST_F(BankLoad, ANewUserLoadsTheMarchExamIntoANewWorkbook) {
    build();
    runtime().is_logged_in = true;
    runtime().user_token = QString::fromStdString(server.accounts().token);
    frame->set_username(QString::fromStdString(server.accounts().username));
    ASSERT_FALSE(runtime().excel_file);

    QTest::mouseClick(frame->loadfrom_button, Qt::LeftButton);
    auto* chooser = dynamic_cast<bank::LoadTextOrQuestionPopup*>(frame->bank_chooser.data());
    ASSERT_TRUE(chooser);
    for (const auto& t : frame->menubutton_tooltips) EXPECT_FALSE(t->is_bound());
    QTest::mouseClick(chooser->passages_button, Qt::LeftButton);
    for (const auto& t : frame->menubutton_tooltips) EXPECT_TRUE(t->is_bound());

    bank::LoadQuestionsPopup* loader = test::shown_top_level<bank::LoadQuestionsPopup>();
    ASSERT_TRUE(loader);
    QPointer<bank::LoadQuestionsPopup> alive(loader);
    test::choose_with_keys(loader->grade_menu, "1학년");
    test::choose_with_keys(loader->year_menu, "2024");
    test::choose_with_keys(loader->month_menu, "3월");

    const QString path = home.path() + "/수업/3월 모의고사.xlsx";
    QDir().mkpath(QFileInfo(path).absolutePath());
    next_paths << path;
    dialogs.clear();
    QTest::mouseClick(loader->load_button, Qt::LeftButton);
    test::settle_deletions();
    EXPECT_FALSE(alive);

    // Asked first, then the file was made and opened. A new user's bank repeats no id, so
    // nothing is reported as already there.
    ASSERT_GE(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].kind, ui::DialogKind::Info);
    EXPECT_EQ(dialogs[1].kind, ui::DialogKind::SaveFile);
    for (std::size_t i = 2; i < dialogs.size(); ++i) ADD_FAILURE() << dialogs[i].text.toStdString();
    EXPECT_EQ(runtime().excel_file, path);
    EXPECT_EQ(frame->sheet_selector_widget->currentText(), "대기열");
    EXPECT_TRUE(logs->messages().contains("지문 불러오기를 완료했습니다."));

    // The grid shows them from the top, padded to 30 rows.
    const auto& rows = frame->treeview().rows();
    ASSERT_GE(rows.size(), 30u);
    EXPECT_EQ(rows[0].values[0], "24-03-고1-18");
    EXPECT_TRUE(rows[0].values[1].startsWith("Dear Residents,"));
    EXPECT_EQ(rows[18].values[0], "24-03-고1-43~45");
    // The 주장 item with its own passage.
    EXPECT_EQ(rows[2].values[0], "24-03-고1-20");
    EXPECT_TRUE(rows[2].values[1].startsWith("Many parents believe that children"));

    // The file, as another program reads it.
    const auto py = test::run_python(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb["대기열"]
rows = [[c if c is not None else "" for c in r[:5]] for r in ws.iter_rows(values_only=True)]
print(json.dumps({"sheets": wb.sheetnames, "rows": rows}, ensure_ascii=False))
)",
                                     {path});
    ASSERT_EQ(py.exit_code, 0) << py.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(py.out).object();
    EXPECT_EQ(doc["sheets"].toArray().size(), 1);
    EXPECT_EQ(doc["sheets"].toArray()[0].toString(), "대기열");
    const QJsonArray file_rows = doc["rows"].toArray();
    ASSERT_EQ(file_rows.size(), 19) << "the exam's 19 items and nothing else";
    for (int i = 0; i < 19; ++i) {
        const QJsonArray r = file_rows[i].toArray();
        EXPECT_EQ(r[0].toString(), rows[static_cast<std::size_t>(i)].values[0]);
        EXPECT_EQ(r[1].toString(), rows[static_cast<std::size_t>(i)].values[1]);
        EXPECT_EQ(r[2].toString(), "");
    }

    // Every bank request carried the login's token.
    for (const auto& r : server.bank().requests()) EXPECT_EQ(r.header("Authorization"), "Bearer " + server.accounts().token);
}

}  // namespace
