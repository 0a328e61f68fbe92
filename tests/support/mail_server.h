// A real mail server for tests: Debian's python3-aiosmtpd on 127.0.0.1 and a free port, with
// STARTTLS required and one login, storing each accepted message in a folder; and the
// certificates it uses, made by the test with python3-cryptography.
#pragma once

#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <memory>

namespace sorvik::test {

// An authority and a certificate for 127.0.0.1 that it signed; and a second pair of the same kind
// from another authority, which nobody trusts.
struct TestCertificates {
    QString ca_file;
    QString cert_file, key_file;
    QString untrusted_cert_file, untrusted_key_file;
};
// Writes them into `dir`; empty fields on failure (the test's assertion says why).
TestCertificates make_test_certificates(const QString& dir, QString* error = nullptr);

struct MailServerOptions {
    // Without a certificate the server offers no STARTTLS.
    QString cert_file, key_file;
    QString user = QStringLiteral("sender@example.com");
    QString password = QStringLiteral("abcd efgh ijkl mnop");
};

class MailServer {
public:
    // Starts the server storing messages in `dir`; running() tells whether it came up.
    MailServer(const QString& dir, const MailServerOptions& options);
    ~MailServer();
    MailServer(const MailServer&) = delete;
    MailServer& operator=(const MailServer&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    QString error() const { return error_; }
    // The stored messages as Python's email parser reads them, in arrival order: objects with
    // "headers" (names, in order), "from", "to", "subject" (decoded), "body", "filename", "content_type", "data" (base64 of the
    // attachment's bytes), "mail_from" and "rcpt_tos" (the envelope).
    QJsonArray messages() const;

private:
    QString dir_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
    QString error_;
};

}  // namespace sorvik::test
