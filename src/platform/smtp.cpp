/*
 * Composes a mail as MIME text in memory and has libcurl deliver it over SMTP. send_mail makes
 * sure the library is there, builds the whole message with compose_mime, and gives libcurl an
 * Upload cursor that read_upload advances as the transfer asks for bytes. The message, cursor,
 * recipient list and error buffer belong to send_mail and must stay alive until the transfer
 * returns. A libcurl error code reaches the caller both as readable text and as an SmtpFailure.
 */
#include "platform/smtp.h"

#include <QDateTime>
#include <QHash>

#include "platform/curl_library.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace sorvik::platform {

namespace {

bool ensure_curl() { return curl_functions() != nullptr; }

// Base64 in lines of 76 characters, each ended by CRLF.
QByteArray base64_lines(const QByteArray& data) {
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // Room for the line ends too: 100 bytes of data give 136 base64 characters, so 136 + 2 + 2 =
    // 140, exactly the lines of 76 and 60 with a CRLF each.
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        out += b64.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

// Line ends of any mix become CRLF. They are reduced to LF first, CRLF before lone CR, or one CRLF
// would count as two breaks: "a\r\nb\rc" goes through "a\nb\nc" to "a\r\nb\r\nc".
QByteArray crlf_text(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toUtf8();
}

// An empty string passes. Control characters fail, so a name with a line break never takes the
// quoted form in filename_parameter.
bool printable_ascii(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7e; });
}

// A read position in a message it does not own: `at` stays between 0 and the size of `data`.
struct Upload {
    const QByteArray* data = nullptr;
    qsizetype at = 0;
};

// libcurl's read callback: copies what fits in the buffer and moves the position on. Once
// everything is handed over it returns 0, which libcurl takes as the end of the upload.
size_t read_upload(char* buffer, size_t size, size_t count, void* user) {
    auto* u = static_cast<Upload*>(user);
    const size_t room = size * count;
    const size_t left = static_cast<size_t>(u->data->size() - u->at);
    const size_t n = std::min(room, left);
    std::memcpy(buffer, u->data->constData() + u->at, n);
    u->at += static_cast<qsizetype>(n);
    return n;
}

}  // namespace

QByteArray encode_header_words(const QString& text) {
    // 75 characters a word: "=?UTF-8?B?" and "?=" leave 63 for base64, so 45 bytes of UTF-8.
    constexpr qsizetype kBytesPerWord = 45;
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one piece, since its halves cannot be turned into UTF-8
        // separately.
        const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        const QByteArray piece = text.mid(i, len).toUtf8();
        // A piece that no longer fits starts a new word: 20 characters of three bytes give one
        // word of 15 (45 bytes, 72 characters once encoded) and one of 5.
        if (!chunk.isEmpty() && chunk.size() + piece.size() > kBytesPerWord) {
            words.append(chunk);
            chunk.clear();
        }
        chunk += piece;
        i += len;
    }
    if (!chunk.isEmpty()) words.append(chunk);
    QByteArray out;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0) out += "\r\n ";
        out += "=?UTF-8?B?" + words[i].toBase64() + "?=";
    }
    return out;
}

QByteArray filename_parameter(const QString& file_name) {
    if (printable_ascii(file_name)) {
        QByteArray quoted = file_name.toLatin1();
        // Backslashes first: the other way round, the backslash put before a quote would itself be
        // doubled.
        quoted.replace("\\", "\\\\");
        quoted.replace("\"", "\\\"");
        return "filename=\"" + quoted + "\"";
    }
    // RFC 2231: the bytes of the UTF-8 name, all but the attribute characters percent-encoded.
    return "filename*=UTF-8''" + file_name.toUtf8().toPercentEncoding("!#$&+^`|~", "'*%()<>@,;:\\\"/[]?={} ");
}

QByteArray compose_mime(const MailMessage& m, const QByteArray& boundary, const QString& date,
                        const QString& message_id) {
    QByteArray out;
    out += "From: " + m.from.toUtf8() + "\r\n";
    out += "To: " + m.to.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    out += "Subject: " + encode_header_words(m.subject) + "\r\n";
    out += "Date: " + date.toUtf8() + "\r\n";
    out += "Message-ID: " + message_id.toUtf8() + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    out += "\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=\"utf-8\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    // Base64 has no "-", so no line of the encoded text or attachment can be mistaken for a
    // delimiter, and the CRLF after the last line puts the next delimiter at the start of its own.
    out += base64_lines(crlf_text(m.body));
    out += "--" + boundary + "\r\n";
    out += "Content-Type: " + m.attachment.mime_type.toLatin1() + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; " + filename_parameter(m.attachment.file_name) + "\r\n\r\n";
    out += base64_lines(m.attachment.content);
    out += "--" + boundary + "--\r\n";
    return out;
}

namespace {

// CURLE_USE_SSL_FAILED is what CURLUSESSL_ALL yields when the server offers no STARTTLS, hence
// Secure. Codes not listed become Other.
SmtpFailure failure_of(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT: return SmtpFailure::Connect;
        case CURLE_OPERATION_TIMEDOUT: return SmtpFailure::Timeout;
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM: return SmtpFailure::Secure;
        case CURLE_LOGIN_DENIED:
        case CURLE_AUTH_ERROR: return SmtpFailure::Login;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_UPLOAD_FAILED:
        case CURLE_WEIRD_SERVER_REPLY: return SmtpFailure::Refused;
        default: return SmtpFailure::Other;
    }
}

}  // namespace

SmtpResult send_mail(const SmtpAccount& account, const MailMessage& message) {
    SmtpResult result;
    if (!ensure_curl()) {
        result.error = QStringLiteral("libcurl could not be initialised");
        result.failure = SmtpFailure::Setup;
        return result;
    }
    CURL* easy = curl_api().easy_init();
    if (!easy) {
        result.error = QStringLiteral("libcurl could not make a handle");
        result.failure = SmtpFailure::Setup;
        return result;
    }
    const QByteArray boundary = "=_sorvik_" + QByteArray::number(qHash(message.subject) ^ quintptr(&message), 16) + "_" +
                                QByteArray::number(static_cast<qint64>(std::time(nullptr)), 16);
    const QByteArray mime = compose_mime(message, boundary,
                                         QDateTime::currentDateTime().toString(Qt::RFC2822Date),
                                         QStringLiteral("<%1.%2@sorvik>")
                                             .arg(QDateTime::currentMSecsSinceEpoch())
                                             .arg(QString::fromLatin1(boundary.toHex().left(16))));
    Upload upload{&mime, 0};
    char errbuf[CURL_ERROR_SIZE] = {};
    const std::string url = "smtp://" + account.host.toStdString() + ":" + std::to_string(account.port);
    const std::string user = account.user.toStdString(), password = account.password.toStdString();
    const std::string from = "<" + message.from.toStdString() + ">";
    const std::string ca = account.ca_file.toStdString();
    curl_slist* rcpt = nullptr;
    // slist_append copies the string, so the temporary may go. CURLOPT_MAIL_RCPT does not copy the
    // list, which is why it is freed only after easy_perform.
    for (const QString& to : message.to) rcpt = curl_api().slist_append(rcpt, ("<" + to.toStdString() + ">").c_str());

    curl_api().easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_api().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp");
    // Nothing but the greeting before TLS, and no mail at all without it.
    curl_api().easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_api().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_api().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.empty()) curl_api().easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
    // Without a user no login is set up, even if a password is given.
    if (!user.empty()) {
        curl_api().easy_setopt(easy, CURLOPT_USERNAME, user.c_str());
        curl_api().easy_setopt(easy, CURLOPT_PASSWORD, password.c_str());
    }
    curl_api().easy_setopt(easy, CURLOPT_MAIL_FROM, from.c_str());
    curl_api().easy_setopt(easy, CURLOPT_MAIL_RCPT, rcpt);
    curl_api().easy_setopt(easy, CURLOPT_READFUNCTION, read_upload);
    curl_api().easy_setopt(easy, CURLOPT_READDATA, &upload);
    curl_api().easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_api().easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mime.size()));
    curl_api().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(account.connect_timeout_ms));
    // This limit covers the whole attempt, the connecting included.
    curl_api().easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(account.total_timeout_ms));
    // Keeps libcurl from using signals for its timeouts, which would affect the other threads of
    // the process.
    curl_api().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_api().easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf);

    const CURLcode code = curl_api().easy_perform(easy);
    curl_api().slist_free_all(rcpt);
    curl_api().easy_cleanup(easy);
    if (code == CURLE_OK) {
        result.ok = true;
        return result;
    }
    // The general reason comes first, then the detail if libcurl wrote one into errbuf. An empty
    // password is not searched for below, as an empty string matches between all characters and
    // would scatter asterisks through the text.
    QString why = QString::fromUtf8(curl_api().easy_strerror(code));
    if (errbuf[0]) why += QStringLiteral(": ") + QString::fromUtf8(errbuf).trimmed();
    // Whatever the server echoed, the password never reaches a failure text.
    if (!account.password.isEmpty()) why.replace(account.password, QStringLiteral("****"));
    result.error = why;
    result.failure = failure_of(code);
    return result;
}

}  // namespace sorvik::platform
