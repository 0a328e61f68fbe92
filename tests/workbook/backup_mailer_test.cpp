// The workbook mailed to the administrator, against a real mail server of our own (aiosmtpd with
// STARTTLS and a login), its message read back by Python's email parser.
#include "workbook_fixture.h"

#include "shared/timeouts.h"
#include "support/mail_server.h"
#include "workbook/backup_mailer.h"

#include <QTemporaryDir>

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;
using sorvik::test::MailServer;
using sorvik::test::MailServerOptions;
using sorvik::test::TestCertificates;

namespace {

const QString XLSX_TYPE = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

class Mailer : public WorkbookTest {
protected:
    static void SetUpTestSuite() {
        certs_dir = new QTemporaryDir;
        QString error;
        certs = new TestCertificates(sorvik::test::make_test_certificates(certs_dir->path(), &error));
        ASSERT_FALSE(certs->ca_file.isEmpty()) << error.toStdString();
    }
    static void TearDownTestSuite() {
        delete certs;
        delete certs_dir;
        certs = nullptr;
        certs_dir = nullptr;
    }
    void SetUp() override {
        WorkbookTest::SetUp();
        saved_timeouts = timeouts();
        timeouts().mail_connect_ms = 3000;
        timeouts().mail_total_ms = 15000;
    }
    void TearDown() override {
        timeouts() = saved_timeouts;
        WorkbookTest::TearDown();
    }
    // A server storing into a folder of its own; `trusted` picks the certificate, `tls` whether
    // it offers STARTTLS at all.
    std::unique_ptr<MailServer> start_server(bool trusted = true, bool tls = true) {
        MailServerOptions o;
        if (tls) {
            o.cert_file = trusted ? certs->cert_file : certs->untrusted_cert_file;
            o.key_file = trusted ? certs->key_file : certs->untrusted_key_file;
        }
        auto s = std::make_unique<MailServer>(file(QStringLiteral("mail-%1").arg(++servers)), o);
        EXPECT_TRUE(s->running()) << s->error().toStdString();
        return s;
    }
    BackupMailer mailer_for(const MailServer& server, const QString& user, const std::optional<QString>& workbook) {
        BackupMailer m(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("sender@example.com"),
                       QStringLiteral("abcd efgh ijkl mnop"), QStringLiteral("sender@example.com"),
                       {QStringLiteral("admin@example.com")}, user, workbook);
        m.ca_file = certs->ca_file;
        return m;
    }
    QString workbook(const QString& name) {
        const QString p = file(name);
        make_workbook(p, {{QStringLiteral("대기열"), {cells({"1", "First passage."})}}});
        return p;
    }
    static QByteArray bytes_of(const QString& p) { return sorvik::test::file_bytes(p); }

    static inline QTemporaryDir* certs_dir = nullptr;
    static inline TestCertificates* certs = nullptr;
    Timeouts saved_timeouts;
    int servers = 0;
};

TEST_F(Mailer, TheServerReceivesTheWholeMessage) {
    auto server = start_server();
    ASSERT_TRUE(server->running());
    const QString path = workbook(QStringLiteral("과제.xlsx"));
    auto console = std::make_shared<MemoryLogHandler>();
    root_logger().add_handler(console);
    const QString name = QStringLiteral("  김 선생 Kim (중2)  ");
    const MailOutcome sent = mailer_for(*server, name, path).send_backup_email(BACKUP_MAIL_BODY);
    root_logger().remove_handler(console);
    ASSERT_TRUE(sent.ok) << sent.error.toStdString();

    const QJsonArray got = server->messages();
    ASSERT_EQ(got.size(), 1);
    const QJsonObject m = got[0].toObject();
    EXPECT_EQ(m["from"].toString(), "sender@example.com");
    EXPECT_EQ(m["to"].toString(), "admin@example.com");
    EXPECT_EQ(m["mail_from"].toString(), "sender@example.com");
    EXPECT_EQ(json_texts(m["rcpt_tos"]), QStringList({"admin@example.com"}));
    // The name as typed at login, blanks and all, between the quotes.
    EXPECT_EQ(m["subject"].toString(), "Sorvik 사용자 '" + name + "'가 보낸 파일");
    EXPECT_EQ(m["body"].toString().split(QRegularExpression("\r?\n")).mid(0, 5),
              QStringList({"안녕하세요,", "", "작업 중인 파일을 첨부합니다.", "", "감사합니다."}));
    EXPECT_EQ(m["filename"].toString(), "과제.xlsx");
    EXPECT_EQ(m["content_type"].toString(), XLSX_TYPE);
    EXPECT_EQ(QByteArray::fromBase64(m["data"].toString().toLatin1()), bytes_of(path));
    EXPECT_TRUE(console->messages().contains("Email sent: Sorvik 사용자 '" + name + "'가 보낸 파일 → admin@example.com"));
}

TEST_F(Mailer, ATypedNameCannotAddAHeaderLine) {
    auto server = start_server();
    ASSERT_TRUE(server->running());
    const QString name = QStringLiteral("kim\r\nBcc: intruder@example.com\r\n\r\nhello");
    const MailOutcome sent = mailer_for(*server, name, workbook("book.xlsx")).send_backup_email(BACKUP_MAIL_BODY);
    ASSERT_TRUE(sent.ok) << sent.error.toStdString();
    const QJsonArray got = server->messages();
    ASSERT_EQ(got.size(), 1);
    const QJsonObject m = got[0].toObject();
    const QStringList headers = json_texts(m["headers"]);
    EXPECT_FALSE(headers.contains("Bcc", Qt::CaseInsensitive)) << headers.join(",").toStdString();
    EXPECT_EQ(json_texts(m["rcpt_tos"]), QStringList({"admin@example.com"}));
    EXPECT_TRUE(m["subject"].toString().contains("Bcc: intruder@example.com"));
    EXPECT_EQ(m["filename"].toString(), "book.xlsx");
}

TEST_F(Mailer, EveryFailureIsReportedAndNothingIsStored) {
    const QString path = workbook(QStringLiteral("과제.xlsx"));
    struct Case {
        const char* what;
        bool trusted, tls;
        QString password;
        std::optional<QString> workbook;
    };
    const QString right = QStringLiteral("abcd efgh ijkl mnop");
    const std::vector<Case> cases = {
        {"untrusted certificate", false, true, right, path},
        {"no STARTTLS", true, false, right, path},
        {"refused login", true, true, QStringLiteral("wxyz wxyz wxyz wxyz"), path},
        {"no workbook", true, true, right, std::nullopt},
        {"workbook gone", true, true, right, file("없는 파일.xlsx")},
    };
    for (const Case& c : cases) {
        auto server = start_server(c.trusted, c.tls);
        ASSERT_TRUE(server->running()) << c.what;
        BackupMailer m = mailer_for(*server, QStringLiteral("kim"), c.workbook);
        m.auth_password = c.password;
        const MailOutcome sent = m.send_backup_email(BACKUP_MAIL_BODY);
        EXPECT_FALSE(sent.ok) << c.what;
        EXPECT_FALSE(sent.error.isEmpty()) << c.what;
        EXPECT_FALSE(sent.error.contains(c.password)) << c.what;
        EXPECT_FALSE(sent.error.contains(QStringLiteral("wxyz"))) << c.what;
        EXPECT_EQ(server->messages().size(), 0) << c.what;
    }
}

TEST(BackupMailerNames, AttachmentNameAndType) {
    struct Case {
        QString path, name, type;
    };
    const QString octet = QStringLiteral("application/octet-stream");
    const std::vector<Case> cases = {
        {"/home/t/수업 자료/과제.xlsx", "과제.xlsx", XLSX_TYPE},
        {"과제.xlsx", "과제.xlsx", XLSX_TYPE},
        {"/tmp/a.xlsx.gz", "a.xlsx.gz", octet},
        {"/tmp/a.xlsx.bz2", "a.xlsx.bz2", octet},
        {"/tmp/a.tar.Z", "a.tar.Z", octet},
        {"/tmp/a.tgz", "a.tgz", octet},
        {"/tmp/README", "README", octet},
        {"/tmp/.hidden", ".hidden", octet},
        {"/tmp/report.pdf", "report.pdf", "application/pdf"},
        {"/tmp/notes.TXT", "notes.TXT", "text/plain"},
    };
    for (const auto& c : cases) {
        const QString name = BackupMailer::attachment_name(c.path);
        EXPECT_EQ(name, c.name) << c.path.toStdString();
        EXPECT_EQ(BackupMailer::attachment_type(name), c.type) << c.path.toStdString();
    }
}

}  // namespace
