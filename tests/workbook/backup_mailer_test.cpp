// The workbook mailed to the administrator, against a real mail server of our own (aiosmtpd with
// STARTTLS and a login), its message read back by Python's email parser.
#include "workbook_fixture.h"

#include "shared/timeouts.h"
#include "support/mail_server.h"
#include "workbook/backup_mailer.h"

#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;
using sorvik::test::MailServer;
using sorvik::test::MailServerOptions;
using sorvik::test::TestCertificates;

namespace {

const QString XLSX_TYPE = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

// The certificates are made once for the suite and shared, while each test starts servers of its
// own and builds mailers that point at them. The timeouts are process-wide, so every test lowers
// them and puts them back.
class Mailer : public WorkbookTest {
protected:
    static void SetUpTestSuite() {
        certs_dir = new QTemporaryDir;
        QString error;
        // The certificate files lie in certs_dir, so the folder has to exist first. An empty
        // ca_file is the sign that making them failed, and error then holds the reason.
        certs = new TestCertificates(sorvik::test::make_test_certificates(certs_dir->path(), &error));
        ASSERT_FALSE(certs->ca_file.isEmpty()) << error.toStdString();
    }
    static void TearDownTestSuite() {
        // The paths in certs lead into the folder, and deleting a QTemporaryDir removes the folder
        // from the disk, so it goes last. The null pointers leave nothing stale behind if the
        // suite is set up again in the same process.
        delete certs;
        delete certs_dir;
        certs = nullptr;
        certs_dir = nullptr;
    }
    void SetUp() override {
        WorkbookTest::SetUp();
        // A copy of the whole struct, taken before the two limits change. TearDown writes it back,
        // or later tests in this process would run with the short limits.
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
        // Without TLS both file fields keep their defaults, and `trusted` has no effect.
        if (tls) {
            o.cert_file = trusted ? certs->cert_file : certs->untrusted_cert_file;
            o.key_file = trusted ? certs->key_file : certs->untrusted_key_file;
        }
        // The counter gives mail-1, mail-2 and so on within one test, so a server started later in
        // a loop cannot show messages stored by an earlier one.
        auto s = std::make_unique<MailServer>(file(QStringLiteral("mail-%1").arg(++servers)), o);
        // An ASSERT cannot be used in a function that returns a value, so this only records the
        // failure. Callers assert running() themselves before they go on.
        EXPECT_TRUE(s->running()) << s->error().toStdString();
        return s;
    }
    // The login given here is the one the server accepts. `user` is the name typed by the teacher,
    // which ends up in the subject, and an empty `workbook` means that no file is open.
    BackupMailer mailer_for(const MailServer& server, const QString& user, const std::optional<QString>& workbook) {
        BackupMailer m(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("sender@example.com"),
                       QStringLiteral("abcd efgh ijkl mnop"), QStringLiteral("sender@example.com"),
                       {QStringLiteral("admin@example.com")}, user, workbook);
        // Makes the test authority the one the mailer checks against, so the default certificate
        // of start_server is accepted and the untrusted one is refused.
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
    // Two blanks at each end, Korean and Latin letters and brackets: a name trimmed or altered on
    // its way would fail the exact subject comparison below.
    const QString name = QStringLiteral("  김 선생 Kim (중2)  ");
    const MailOutcome sent = mailer_for(*server, name, path).send_backup_email(BACKUP_MAIL_BODY);
    // The handler comes off before the first ASSERT after the send, because a failing ASSERT
    // leaves the test at once and would keep it attached to the shared logger.
    root_logger().remove_handler(console);
    ASSERT_TRUE(sent.ok) << sent.error.toStdString();

    const QJsonArray got = server->messages();
    ASSERT_EQ(got.size(), 1);
    const QJsonObject m = got[0].toObject();
    // from and to are the headers a reader sees, mail_from and rcpt_tos the envelope that decides
    // the delivery. They are set separately in a mail, so both pairs are checked.
    EXPECT_EQ(m["from"].toString(), "sender@example.com");
    EXPECT_EQ(m["to"].toString(), "admin@example.com");
    EXPECT_EQ(m["mail_from"].toString(), "sender@example.com");
    EXPECT_EQ(json_texts(m["rcpt_tos"]), QStringList({"admin@example.com"}));
    // The name as typed at login, blanks and all, between the quotes.
    EXPECT_EQ(m["subject"].toString(), "Sorvik 사용자 '" + name + "'가 보낸 파일");
    // Transport may change the line ends, so both kinds split the text. Only the first five lines
    // count, which leaves out whatever follows the last one.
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
    // Put raw into the subject, the first line break would start a Bcc header and the empty line
    // would end the headers, turning "hello" into body text.
    const QString name = QStringLiteral("kim\r\nBcc: intruder@example.com\r\n\r\nhello");
    const MailOutcome sent = mailer_for(*server, name, workbook("book.xlsx")).send_backup_email(BACKUP_MAIL_BODY);
    ASSERT_TRUE(sent.ok) << sent.error.toStdString();
    const QJsonArray got = server->messages();
    ASSERT_EQ(got.size(), 1);
    const QJsonObject m = got[0].toObject();
    const QStringList headers = json_texts(m["headers"]);
    // On a string list this compares whole header names, so the words "Bcc:" inside the subject do
    // not count as a match.
    EXPECT_FALSE(headers.contains("Bcc", Qt::CaseInsensitive)) << headers.join(",").toStdString();
    EXPECT_EQ(json_texts(m["rcpt_tos"]), QStringList({"admin@example.com"}));
    // The mail still goes out and the typed words stay visible in the subject: the line breaks
    // lose their effect, the name is not dropped.
    EXPECT_TRUE(m["subject"].toString().contains("Bcc: intruder@example.com"));
    EXPECT_EQ(m["filename"].toString(), "book.xlsx");
}

// Each failure says in Korean what stopped the mail and what the teacher can do, then the text
// of the mail layer or the server in brackets.
TEST_F(Mailer, EveryFailureIsReportedInKoreanAndNothingIsStored) {
    const QString path = workbook(QStringLiteral("과제.xlsx"));
    // The two defaults fit most rows, so a row names them only when it differs: "no workbook" has
    // no bracketed text, and "nobody listening" needs both written out to reach the last field.
    struct Case {
        const char* what;
        bool trusted, tls;
        QString password;
        std::optional<QString> workbook;
        QString words;       // the Korean words the failure starts with
        bool system = true;  // the layer's own text follows in brackets
        bool listening = true;
    };
    const QString right = QStringLiteral("abcd efgh ijkl mnop");
    const QString secure = QStringLiteral("메일 서버와 안전하게 연결하지 못해 보내지 않았습니다. 잠시 후 다시 시도하고, 그래도 안 되면 "
                                          "관리자에게 문의해 주세요.");
    // The first two rows expect the same words for different causes, a certificate that is not
    // accepted and a server without STARTTLS. The second also shows that the mailer does not go on
    // unencrypted.
    const std::vector<Case> cases = {
        {"untrusted certificate", false, true, right, path, secure},
        {"no STARTTLS", true, false, right, path, secure},
        {"refused login", true, true, QStringLiteral("wxyz wxyz wxyz wxyz"), path,
         QStringLiteral("메일 서버가 로그인을 거절했습니다. 설정 파일의 메일 계정이 맞는지 관리자에게 문의해 주세요.")},
        {"nobody listening", true, true, right, path,
         QStringLiteral("메일 서버에 연결하지 못했습니다. 인터넷 연결을 확인한 뒤 다시 시도해 주세요."), true, false},
        {"no workbook", true, true, right, std::nullopt, QStringLiteral("현재 작업중인 엑셀 파일이 없습니다."), false},
        {"workbook gone", true, true, right, file("없는 파일.xlsx"),
         QStringLiteral("파일을 찾을 수 없습니다. 파일이 옮겨지거나 지워졌는지 확인한 뒤 파일을 다시 열어 주세요.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A server runs even for the cases that never reach it, so the count at the end of the
        // loop can be asked in all of them.
        auto server = start_server(c.trusted, c.tls);
        ASSERT_TRUE(server->running());
        BackupMailer m = mailer_for(*server, QStringLiteral("kim"), c.workbook);
        m.auth_password = c.password;
        if (!c.listening) {
            // A port that nobody listens on any more: the one a socket of ours was just given.
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            // The zeroed struct leaves the port at 0, which asks the system to pick a free one.
            // getsockname then reads the chosen port back, and listen is never called on the
            // socket.
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t size = sizeof a;
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
            ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size), 0);
            ::close(fd);
            // The port in the address is in network byte order, the mailer takes it in host order.
            m.smtp_port = ntohs(a.sin_port);
        }
        const MailOutcome sent = m.send_backup_email(BACKUP_MAIL_BODY);
        EXPECT_FALSE(sent.ok);
        if (c.system) {
            EXPECT_TRUE(sent.error.startsWith(c.words + QStringLiteral("\n("))) << sent.error.toStdString();
            EXPECT_TRUE(sent.error.endsWith(QLatin1Char(')'))) << sent.error.toStdString();
            // The 3 stands for the line break and the two brackets, so a larger size means that at
            // least one character of the layer's own text is between them.
            EXPECT_GT(sent.error.size(), c.words.size() + 3) << sent.error.toStdString();
        } else {
            EXPECT_EQ(sent.error, c.words);
        }
        EXPECT_FALSE(sent.error.contains(c.password));
        // In the refused login each group of the password is "wxyz", so this also catches an error
        // text that repeats only a part of it.
        EXPECT_FALSE(sent.error.contains(QStringLiteral("wxyz")));
        EXPECT_EQ(server->messages().size(), 0);
    }
}

TEST(BackupMailerNames, AttachmentNameAndType) {
    struct Case {
        QString path, name, type;
    };
    const QString octet = QStringLiteral("application/octet-stream");
    // A compressed file gets the general type even when .xlsx comes before the last suffix. A name
    // without a suffix, or with only a leading dot, gets it too, and the case of the suffix does
    // not matter.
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
