/*
 * Mails the current workbook as an attachment and reports the outcome with a text meant for the
 * user. send_backup_email checks that a workbook is set, reads its bytes through the store, fills
 * in message and account and waits for send_mail to finish. It returns at the first step that
 * fails, so no mail goes out without the attachment. The attachment's name comes from the path and
 * its type from that name. A failed sending is put into words by its kind, with the server's own
 * text added.
 */
#include "workbook/backup_mailer.h"

#include "platform/smtp.h"
#include "shared/logging.h"
#include "shared/timeouts.h"
#include "shared/file_failure_texts.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <utility>

namespace sorvik::workbook {

namespace {
const QString OCTET_STREAM = QStringLiteral("application/octet-stream");
// Extensions that mark a compressed file: its content is not what the inner name says.
const QStringList COMPRESSED = {QStringLiteral("gz"),  QStringLiteral("bz2"),  QStringLiteral("xz"),
                                QStringLiteral("z"),   QStringLiteral("br"),   QStringLiteral("tgz"),
                                QStringLiteral("taz"), QStringLiteral("tz"),   QStringLiteral("tbz2"),
                                QStringLiteral("txz"), QStringLiteral("svgz")};
}  // namespace

// Only stores the values; nothing is checked before sending, so a wrong host or account first
// shows in the outcome of send_backup_email.
BackupMailer::BackupMailer(QString smtp_server_, int smtp_port_, QString auth_user_, QString auth_password_,
                           QString sender_addr_, QStringList recipient_addrs_, QString username_,
                           std::optional<QString> excel_file_)
    : smtp_server(std::move(smtp_server_)),
      smtp_port(smtp_port_),
      auth_user(std::move(auth_user_)),
      auth_password(std::move(auth_password_)),
      sender_addr(std::move(sender_addr_)),
      recipient_addrs(std::move(recipient_addrs_)),
      username(std::move(username_)),
      excel_file(std::move(excel_file_)) {}

QString BackupMailer::subject() const { return QStringLiteral("Sorvik 사용자 '") + username + QStringLiteral("'가 보낸 파일"); }

QString BackupMailer::attachment_name(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // For "docs/plan.xlsx" the slash is at 4 and mid(5) gives "plan.xlsx". A path ending in "/"
    // gives an empty name.
    return slash < 0 ? path : path.mid(slash + 1);
}

QString BackupMailer::attachment_type(const QString& file_name) {
    const qsizetype dot = file_name.lastIndexOf(QLatin1Char('.'));
    // Covers three cases: no dot at all (-1), a name that only starts with one (".xlsx", 0), and a
    // dot at the very end ("plan."), which leaves no extension to look up.
    if (dot <= 0 || dot == file_name.size() - 1) return OCTET_STREAM;
    // Only the last extension counts, in any case of letters: "plan.xlsx.GZ" is compressed data,
    // and calling it a spreadsheet would mislead the receiving mail program.
    if (COMPRESSED.contains(file_name.mid(dot + 1).toLower())) return OCTET_STREAM;
    // MatchExtension goes by the name alone, so the bare file name is enough and no file is
    // opened.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file_name, QMimeDatabase::MatchExtension);
    // For an unknown extension Qt answers with its default type rather than an invalid one, so
    // both are tested.
    if (!type.isValid() || type.isDefault()) return OCTET_STREAM;
    return type.name();
}

namespace {

// What stopped the mail and what the teacher can do; the server's own text follows.
QString mail_failure_words(platform::SmtpFailure failure) {
    using platform::SmtpFailure;
    switch (failure) {
        case SmtpFailure::Connect:
            return QStringLiteral("메일 서버에 연결하지 못했습니다. 인터넷 연결을 확인한 뒤 다시 시도해 주세요.");
        case SmtpFailure::Timeout:
            return QStringLiteral("메일 서버가 제때 응답하지 않았습니다. 인터넷 연결을 확인한 뒤 잠시 후 다시 시도해 주세요.");
        case SmtpFailure::Secure:
            return QStringLiteral("메일 서버와 안전하게 연결하지 못해 보내지 않았습니다. 잠시 후 다시 시도하고, 그래도 안 되면 "
                                  "관리자에게 문의해 주세요.");
        case SmtpFailure::Login:
            return QStringLiteral("메일 서버가 로그인을 거절했습니다. 설정 파일의 메일 계정이 맞는지 관리자에게 문의해 주세요.");
        case SmtpFailure::Refused:
            return QStringLiteral("메일 서버가 메일을 받지 않았거나 연결이 끊겼습니다. 잠시 후 다시 시도해 주세요.");
        case SmtpFailure::Setup:
            return QStringLiteral("이 컴퓨터에서 메일 기능을 준비하지 못했습니다. 프로그램을 다시 시작한 뒤 다시 시도해 주세요.");
        // These leave the switch for the general sentence below, as would a value that has no case
        // of its own.
        case SmtpFailure::None:
        case SmtpFailure::Other: break;
    }
    return QStringLiteral("메일을 보내지 못했습니다. 잠시 후 다시 시도하고, 그래도 안 되면 관리자에게 문의해 주세요.");
}

}  // namespace

MailOutcome BackupMailer::send_backup_email(const QString& body_text, WorkbookStore& store) const {
    // ok starts as false, so each early return below reports a failure once it has set the error
    // text.
    MailOutcome out;
    // An unset path and an empty one both mean that no workbook is open.
    if (!excel_file || excel_file->isEmpty()) {
        out.error = QStringLiteral("현재 작업중인 엑셀 파일이 없습니다.");
        return out;
    }
    auto bytes = store.read_bytes(*excel_file);
    if (!bytes) {
        out.error = failure_text(bytes.error());
        return out;
    }
    platform::MailMessage message;
    message.from = sender_addr;
    message.to = recipient_addrs;
    message.subject = subject();
    message.body = body_text;
    message.attachment.file_name = attachment_name(*excel_file);
    // Needs the file name set on the line before.
    message.attachment.mime_type = attachment_type(message.attachment.file_name);
    // Moved, so the workbook's content is not copied a second time; bytes must not be used after
    // this.
    message.attachment.content = std::move(bytes).value();

    platform::SmtpAccount account;
    account.host = smtp_server;
    account.port = smtp_port;
    account.user = auth_user;
    account.password = auth_password;
    account.ca_file = ca_file;
    // The limits are fetched at each sending, one for connecting and one for the whole exchange.
    account.connect_timeout_ms = timeouts().mail_connect_ms;
    account.total_timeout_ms = timeouts().mail_total_ms;
    const platform::SmtpResult sent = platform::send_mail(account, message);
    if (!sent.ok) {
        out.error = with_system_text(mail_failure_words(sent.failure), sent.error);
        return out;
    }
    // Reached only after send_mail reported success. The line names the subject and the
    // recipients, separated by commas, and leaves out the account and the body.
    root_logger().info(QStringLiteral("Email sent: ") + message.subject + QStringLiteral(" → ") +
                       recipient_addrs.join(QStringLiteral(", ")));
    out.ok = true;
    return out;
}

}  // namespace sorvik::workbook
