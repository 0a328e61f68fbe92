// The question bank's calls against the development server: answers, token, encoded paths,
// time-outs and the size cap.
#include "bank_fixture.h"
#include "support/connection_log.h"

#include <QElapsedTimer>

using namespace sorvik;
using namespace sorvik::bank;

namespace {

// The base fixture supplies the running server, its address and bank(), through which tests script
// answers and read back the requests.
class BankClientTest : public test::BankServer {};

// Goes through all four calls with a token, then one without. Whole means byte for byte: the year
// file is compared with the bytes the server holds.
TEST_F(BankClientTest, ListsAndFilesCarryTheTokenAndComeBackWhole) {
    BankClient client(base_url(), QStringLiteral("tok-123"));
    const BankAnswer list = client.list_excel_files();
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(parse_year_list(list.body), QStringList({"2024", "2023"}));

    const BankAnswer year = client.get_excel_file(QStringLiteral("2024"));
    ASSERT_TRUE(year.ok());
    EXPECT_EQ(year.body.toStdString(), bank().year_file("2024.xlsx"));

    const BankAnswer files = client.list_excel_files_Sorvik();
    ASSERT_TRUE(files.ok());
    const auto entries = parse_variant_file_list(files.body);
    ASSERT_GE(entries.size(), 5u);
    EXPECT_EQ(entries[0].grade, "1학년");
    EXPECT_EQ(entries[0].year, "2024");
    EXPECT_EQ(entries[0].month, "3");
    ASSERT_TRUE(client.get_excel_file_Sorvik(QStringLiteral("24-3-g1.xlsx")).ok());
    // A listed file that the server does not have.
    EXPECT_EQ(client.get_excel_file_Sorvik(QStringLiteral("23-9-g3.xlsx")).outcome, BankOutcome::Status);

    const auto requests = bank().requests();
    // Two lists, one year file and two variant files. The request for the absent file counts as
    // well and must carry the token like the others.
    ASSERT_EQ(requests.size(), 5u);
    for (const auto& r : requests) EXPECT_EQ(r.header("Authorization"), "Bearer tok-123") << r.target;

    // Logged out: no header at all, and the bank answers as before.
    BankClient anonymous(base_url(), std::nullopt);
    EXPECT_TRUE(anonymous.list_excel_files().ok());
    EXPECT_EQ(bank().requests().back().header("Authorization"), "");
}

// A name from a server list goes into the URL as data. The target is the request as sent, the path
// is its decoded form; comparing both shows that the server gets the name back unchanged.
// Unencoded, the slash in "../2024" would leave the folder, "?" would begin a query and "#" would
// cut off the rest. The year call adds ".xlsx" itself, while the variant call takes the full file
// name.
TEST_F(BankClientTest, PartsFromTheServerStayOnePathSegment) {
    BankClient client(base_url(), std::nullopt);
    (void)client.get_excel_file(QStringLiteral("../2024"));
    (void)client.get_excel_file(QStringLiteral("2024?x=1#y"));
    (void)client.get_excel_file_Sorvik(QStringLiteral("24-특별-g1.xlsx"));
    (void)client.get_excel_file_Sorvik(QStringLiteral("a/b c.xlsx"));
    const auto r = bank().requests();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].target, "/get_excel_file/..%2F2024.xlsx");
    EXPECT_EQ(r[0].path, "/get_excel_file/../2024.xlsx");
    EXPECT_EQ(r[1].target, "/get_excel_file/2024%3Fx%3D1%23y.xlsx");
    EXPECT_EQ(r[2].target, "/get_excel_file_Sorvik/24-%ED%8A%B9%EB%B3%84-g1.xlsx");
    EXPECT_EQ(r[2].path, "/get_excel_file_Sorvik/24-특별-g1.xlsx");
    EXPECT_EQ(r[3].target, "/get_excel_file_Sorvik/a%2Fb%20c.xlsx");
}

TEST_F(BankClientTest, FailuresAreTold) {
    struct Case {
        const char* what;
        dev::ScriptedAnswer answer;
        BankOutcome outcome;
    };
    // The cap is inclusive: 1 << 20 is 1,048,576 bytes and passes at exactly that size, while 2 <<
    // 20 is twice as much and is refused.
    const std::vector<Case> cases = {
        {"404", dev::ScriptedAnswer::status_code(404, "File not found"), BankOutcome::Status},
        {"500 without body", dev::ScriptedAnswer::status_code(500), BankOutcome::Status},
        {"closed mid-answer", dev::ScriptedAnswer::close_connection(), BankOutcome::NoAnswer},
        {"2 MB with a 1 MB cap", dev::ScriptedAnswer::raw(200, std::string(2 << 20, 'x'), "application/octet-stream"),
         BankOutcome::TooLarge},
        {"1 MB exactly", dev::ScriptedAnswer::raw(200, std::string(1 << 20, 'x'), "application/octet-stream"),
         BankOutcome::Ok},
    };
    BankClient client(base_url(), std::nullopt);
    // The first cap, 1024 bytes, is for lists and the second, 1 MB, for files.
    client.set_size_caps(1 << 10, 1 << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bank().script("/get_excel_file/2024.xlsx", c.answer);
        const BankAnswer a = client.get_excel_file(QStringLiteral("2024"));
        EXPECT_EQ(a.outcome, c.outcome);
        // A body is handed over only on success. The 404 shows it: the server sends "File not
        // found", yet the answer's body must be empty.
        EXPECT_EQ(a.ok(), !a.body.isEmpty());
    }
    // The list has its own, smaller cap.
    bank().script("/list_excel_files", dev::ScriptedAnswer::raw(200, "{\"years\": [\"" + std::string(2000, '9') + "\"]}"));
    // The 2000 digits and the JSON around them exceed 1024 bytes but would fit easily under the
    // file cap, so this fails only if the list's own cap is applied.
    EXPECT_EQ(client.list_excel_files().outcome, BankOutcome::TooLarge);
    // The next call is served as before.
    EXPECT_TRUE(client.list_excel_files().ok());
}

// Uses a server of its own, with the log attached before it starts, so that no connection goes
// uncounted. Seven calls must give seven connections, also after the one that ends in an error
// status; a reused connection would make the second number smaller.
TEST_F(BankClientTest, EveryCallHasAConnectionOfItsOwn) {
    dev::DevServer counted;
    test::ConnectionLog connections(counted.http());
    ASSERT_NE(counted.start(), 0);
    // One window's calls, as the set builder and the variant importer make them.
    BankClient client(QString::fromStdString(counted.base_url()), QStringLiteral("tok"));
    EXPECT_TRUE(client.list_excel_files().ok());
    EXPECT_TRUE(client.get_excel_file(QStringLiteral("2024")).ok());
    EXPECT_TRUE(client.get_excel_file(QStringLiteral("2023")).ok());
    EXPECT_TRUE(client.list_excel_files_Sorvik().ok());
    EXPECT_TRUE(client.get_excel_file_Sorvik(QStringLiteral("24-3-g1.xlsx")).ok());
    EXPECT_EQ(client.get_excel_file_Sorvik(QStringLiteral("99-1-g1.xlsx")).outcome, BankOutcome::Status);
    EXPECT_TRUE(client.list_excel_files().ok());
    EXPECT_EQ(connections.requests().size(), 7u);
    EXPECT_EQ(connections.connections(), 7u);
}

// Covers a list and a file with both read time-outs shortened. The lower bound of 250 ms, a little
// under the shorter time-out, shows that the client really waited and did not fail at once; the
// upper bound shows that it gave up.
TEST_F(BankClientTest, AStalledServerEndsAfterTheReadTimeOut) {
    timeouts().read_ms = 300;
    timeouts().download_read_ms = 400;
    BankClient client(base_url(), std::nullopt);
    for (const std::string path : {"/list_excel_files", "/get_excel_file/2024.xlsx"}) {
        SCOPED_TRACE(path);
        bank().script(path, dev::ScriptedAnswer::stall());
        QElapsedTimer t;
        t.start();
        const BankAnswer a = path == "/list_excel_files" ? client.list_excel_files()
                                                         : client.get_excel_file(QStringLiteral("2024"));
        EXPECT_EQ(a.outcome, BankOutcome::NoAnswer);
        EXPECT_GE(t.elapsed(), 250);
        EXPECT_LT(t.elapsed(), 3000);
    }
    // No server at all: no answer either.
    server.stop();
    EXPECT_EQ(client.list_excel_files().outcome, BankOutcome::NoAnswer);
}

// Opens a served variant file as a real workbook, so the test data keeps the layout that other
// code can be tried against: the queue sheet first, then one sheet for each type, each with the
// same 19 passages.
TEST_F(BankClientTest, VariantSetsHoldTheQueueAndTypeSheetsOfTheirExam) {
    BankClient client(base_url(), std::nullopt);
    const BankAnswer a = client.get_excel_file_Sorvik(QStringLiteral("24-3-g1.xlsx"));
    ASSERT_TRUE(a.ok());
    auto wb = platform::xlsx::Workbook::open_bytes(a.body);
    ASSERT_TRUE(wb.ok());
    EXPECT_EQ(wb->sheet_names(), QStringList({"대기열", "빈칸추론_Normal", "주제_Normal", "순서_Normal", "어휘1단계_Normal"}));
    for (const QString& sheet : wb->sheet_names()) {
        SCOPED_TRACE(sheet.toStdString());
        auto content = wb->read_sheet(sheet);
        ASSERT_TRUE(content.ok());
        ASSERT_EQ(content->row_count(), 19);
        EXPECT_EQ(content->cell(1, 1)->text, "24-03-고1-18");
        EXPECT_EQ(content->cell(19, 1)->text, "24-03-고1-43~45");
        // The queue sheet is left out of this check; in the type sheets the third column must hold
        // text.
        if (sheet != "대기열") {
            EXPECT_FALSE(content->cell(1, 3)->text.isEmpty());
        }
    }
    // A variant set whose month is not a number is still served; a listed one is absent.
    EXPECT_TRUE(client.get_excel_file_Sorvik(QStringLiteral("24-특별-g1.xlsx")).ok());
    EXPECT_EQ(client.get_excel_file_Sorvik(QStringLiteral("23-9-g3.xlsx")).outcome, BankOutcome::Status);
    // Files replaced and removed by a test.
    bank().set_file("/get_excel_file_Sorvik/24-3-g1.xlsx", "other bytes");
    EXPECT_EQ(client.get_excel_file_Sorvik(QStringLiteral("24-3-g1.xlsx")).body, "other bytes");
    bank().remove_file("/get_excel_file/2023.xlsx");
    EXPECT_EQ(client.get_excel_file(QStringLiteral("2023")).status, 404);
    bank().clear();
    EXPECT_TRUE(client.get_excel_file(QStringLiteral("2023")).ok());
}

// For years, an object without the list gives an empty list, while a body that is no object or no
// JSON gives no value, so a caller can tell the two apart. The number 2023 is skipped, not
// converted.
TEST(BankLists, YearAndFileListsAreReadAsTheServerWritesThem) {
    EXPECT_EQ(parse_year_list("{\"years\": [\"2024\", 2023, \"2022\"]}"), QStringList({"2024", "2022"}));
    EXPECT_EQ(parse_year_list("{\"years\": []}"), QStringList());
    EXPECT_EQ(parse_year_list("{}"), QStringList());
    EXPECT_EQ(parse_year_list("[\"2024\"]"), std::nullopt);
    EXPECT_EQ(parse_year_list("<html>"), std::nullopt);
    const auto files = parse_variant_file_list(
        R"({"files": [{"grade": "1학년", "year": "2024", "month": "3"}, {"grade": "2학년", "year": 2024, "month": "6"}, "x",
                      {"grade": "3학년", "year": "2023", "month": "11", "extra": 1}]})");
    // Two of the four entries remain: the one whose year is a number and the bare "x" are dropped,
    // and the unknown "extra" member does no harm. The fourth entry therefore becomes files[1].
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].grade, "3학년");
    EXPECT_EQ(files[1].month, "11");
    // Unlike the year list, this one does not tell an unreadable body from a missing list: both
    // come back empty.
    EXPECT_TRUE(parse_variant_file_list("{}").empty());
    EXPECT_TRUE(parse_variant_file_list("oops").empty());
}

}  // namespace
