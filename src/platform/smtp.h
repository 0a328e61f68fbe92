// Sending one mail through an SMTP server on libcurl: the connection is upgraded with STARTTLS
// before anything else is said (a server that does not offer it is refused), the server's
// certificate and host name are verified, the client logs in and hands over one message.
// Also the MIME composition of a message with a text body and one attachment.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sorvik::platform {

struct SmtpAccount {
    QString host;
    int port = 587;
    QString user;
    QString password;  // never logged, never part of a failure text
    // An authority file to trust instead of the system's (tests); empty for the system's.
    QString ca_file;
    int connect_timeout_ms = 10'000;
    int total_timeout_ms = 120'000;
};

struct MailAttachment {
    QString file_name;   // as the recipient sees it (any characters)
    QString mime_type;   // "type/subtype"
    QByteArray content;
};

struct MailMessage {
    QString from;
    QStringList to;
    QString subject;     // any characters: sent as RFC 2047 encoded words
    QString body;        // plain text, sent as UTF-8
    MailAttachment attachment;
};

// What stopped a mail, for callers that word the failure for the user.
enum class SmtpFailure {
    None,
    Setup,     // libcurl could not be loaded or set up here
    Connect,   // the server's name could not be resolved or nobody answered on its port
    Timeout,   // the server did not answer in time
    Secure,    // no STARTTLS, or a certificate or TLS handshake that failed
    Login,     // the server refused the login
    Refused,   // the server refused the sender, a recipient or the message
    Other,
};

struct SmtpResult {
    bool ok = false;
    QString error;  // a human-readable reason when !ok, in English as libcurl and the server give it
    SmtpFailure failure = SmtpFailure::None;
};

// The message as RFC 5322 text with CRLF line ends: multipart/mixed with a text/plain UTF-8 part
// and the attachment, both base64. `boundary` and `date` are taken as given (tests fix them).
QByteArray compose_mime(const MailMessage& message, const QByteArray& boundary, const QString& date,
                        const QString& message_id);

// "=?UTF-8?B?...?=" words of at most 75 characters, joined by CRLF and a space (a header folding),
// each word holding whole characters.
QByteArray encode_header_words(const QString& text);
// The Content-Disposition parameter of a file name: filename="..." for printable ASCII,
// filename*=UTF-8''... (RFC 2231) otherwise.
QByteArray filename_parameter(const QString& file_name);

// Connects, STARTTLS, logs in, sends, closes. Blocks until the server accepted the message or
// the attempt failed.
SmtpResult send_mail(const SmtpAccount& account, const MailMessage& message);

}  // namespace sorvik::platform
