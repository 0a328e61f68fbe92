/*
 * Runs an SMTP server in a Python child process and exchanges data with it through files, one
 * output line and the closing of its input. The constructor passes the folder, certificate and
 * login as arguments and waits for the port number on standard output. The server stores each
 * accepted message as an .eml file beside a .json file with its envelope, and messages() starts a
 * second script that reads those pairs back as JSON. A separate script makes the certificates,
 * which have to exist before a server that uses them starts.
 */
#include "support/mail_server.h"

#include "support/python_peer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>

namespace sorvik::test {

namespace {

const char* kCertificates = R"(
import datetime, ipaddress, os, sys
from cryptography import x509
from cryptography.x509.oid import NameOID, ExtendedKeyUsageOID
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec

d = sys.argv[1]
now = datetime.datetime.utcnow()
start, end = now - datetime.timedelta(minutes=5), now + datetime.timedelta(days=2)

def write(path, data):
    with open(os.path.join(d, path), "wb") as f:
        f.write(data)

def key_pem(k):
    return k.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8, serialization.NoEncryption())

def authority(name):
    k = ec.generate_private_key(ec.SECP256R1())
    subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, name)])
    usage = x509.KeyUsage(digital_signature=True, key_cert_sign=True, crl_sign=True, content_commitment=False,
                          key_encipherment=False, data_encipherment=False, key_agreement=False,
                          encipher_only=False, decipher_only=False)
    c = (x509.CertificateBuilder().subject_name(subject).issuer_name(subject).public_key(k.public_key())
         .serial_number(x509.random_serial_number()).not_valid_before(start).not_valid_after(end)
         .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
         .add_extension(usage, critical=True)
         .add_extension(x509.SubjectKeyIdentifier.from_public_key(k.public_key()), critical=False)
         .sign(k, hashes.SHA256()))
    return k, c

def server(ca_key, ca_cert):
    k = ec.generate_private_key(ec.SECP256R1())
    c = (x509.CertificateBuilder()
         .subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "127.0.0.1")]))
         .issuer_name(ca_cert.subject).public_key(k.public_key())
         .serial_number(x509.random_serial_number()).not_valid_before(start).not_valid_after(end)
         .add_extension(x509.SubjectAlternativeName([x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]), critical=False)
         .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
         .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]), critical=False)
         .add_extension(x509.AuthorityKeyIdentifier.from_issuer_public_key(ca_key.public_key()), critical=False)
         .sign(ca_key, hashes.SHA256()))
    return k, c

ca_key, ca = authority("Sorvik test authority")
write("ca.pem", ca.public_bytes(serialization.Encoding.PEM))
k, c = server(ca_key, ca)
write("server.pem", c.public_bytes(serialization.Encoding.PEM))
write("server.key", key_pem(k))
other_key, other = authority("Untrusted authority")
k, c = server(other_key, other)
write("untrusted.pem", c.public_bytes(serialization.Encoding.PEM))
write("untrusted.key", key_pem(k))
)";

// Port 0 lets the system choose a free port, and the printed number also tells the parent that the
// server is listening. A message gets its number from the count of .eml files, so the first is
// 0000. handle_DATA never awaits, so two sessions cannot take the same number. The envelope is
// written first and the message is renamed into place last: an .eml file that can be seen is
// complete and has its .json. An empty certificate path turns off TLS, and the login is then
// accepted without it.
const char* kServer = R"(
import asyncio, json, os, ssl, sys
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

out_dir, cert, key, user, password = sys.argv[1:6]

class Store:
    async def handle_DATA(self, server, session, envelope):
        n = len([f for f in os.listdir(out_dir) if f.endswith(".eml")])
        base = os.path.join(out_dir, "%04d" % n)
        with open(base + ".json", "w") as f:
            json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos}, f)
        with open(base + ".tmp", "wb") as f:
            f.write(envelope.original_content)
        os.rename(base + ".tmp", base + ".eml")
        return "250 OK"

def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login == user.encode()
          and auth_data.password == password.encode())
    return AuthResult(success=ok, handled=False)

tls = None
if cert:
    tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls.load_cert_chain(cert, key)

async def main():
    loop = asyncio.get_running_loop()
    def make():
        return SMTP(Store(), hostname="localhost", tls_context=tls, require_starttls=tls is not None,
                    authenticator=authenticator, auth_required=True, auth_require_tls=tls is not None)
    srv = await loop.create_server(make, host="127.0.0.1", port=0)
    print(srv.sockets[0].getsockname()[1], flush=True)
    # Runs until the test closes standard input.
    await loop.run_in_executor(None, sys.stdin.read)

asyncio.run(main())
)";

// Sorting by the four-digit names gives the order of arrival. Only the first attachment is
// reported, in base64 because JSON cannot hold raw bytes; a message without a plain body or
// attachment has null in those fields.
const char* kRead = R"(
import base64, email, glob, json, os, sys
from email import policy
out = []
for p in sorted(glob.glob(os.path.join(sys.argv[1], "*.eml"))):
    with open(p, "rb") as f:
        m = email.message_from_bytes(f.read(), policy=policy.default)
    with open(p[:-4] + ".json") as f:
        envelope = json.load(f)
    body = m.get_body(("plain",))
    att = next(m.iter_attachments(), None)
    data = att.get_payload(decode=True) if att is not None else None
    out.append({"headers": [k for k in m.keys()], "from": str(m["From"]), "to": str(m["To"]), "subject": str(m["Subject"]),
                "body": body.get_content() if body is not None else None,
                "filename": att.get_filename() if att is not None else None,
                "content_type": att.get_content_type() if att is not None else None,
                "data": base64.b64encode(data).decode() if data is not None else None,
                "mail_from": envelope["mail_from"], "rcpt_tos": envelope["rcpt_tos"]})
print(json.dumps(out))
)";

}  // namespace

// The folder must exist already, since the script only opens files in it. `error` is written on
// failure alone.
TestCertificates make_test_certificates(const QString& dir, QString* error) {
    const PeerResult r = run_python(QString::fromUtf8(kCertificates), {dir});
    TestCertificates t;
    if (r.exit_code != 0) {
        if (error) *error = QString::fromUtf8(r.err);
        return t;
    }
    const QDir d(dir);
    t.ca_file = d.filePath("ca.pem");
    t.cert_file = d.filePath("server.pem");
    t.key_file = d.filePath("server.key");
    t.untrusted_cert_file = d.filePath("untrusted.pem");
    t.untrusted_key_file = d.filePath("untrusted.key");
    return t;
}

MailServer::MailServer(const QString& dir, const MailServerOptions& options) : dir_(dir) {
    QDir().mkpath(dir);
    process_ = std::make_unique<QProcess>();
    // Keeps Python's warnings out of the line with the port number and leaves them readable for
    // error_.
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QString::fromUtf8(kServer), dir, options.cert_file, options.key_file,
                     options.user, options.password});
    // From here on a failure leaves port_ at 0, which is what running() looks at.
    if (!process_->waitForStarted(10000)) {
        error_ = QStringLiteral("python3 did not start");
        return;
    }
    QElapsedTimer t;
    t.start();
    // Waits for a whole line, since a part of one could give a wrong port number. The 200 ms steps
    // let the loop notice a script that ended early, for example on a failed import, without using
    // up the 15 seconds.
    while (!process_->canReadLine() && t.elapsed() < 15000) {
        if (process_->state() == QProcess::NotRunning) break;
        process_->waitForReadyRead(200);
    }
    bool ok = false;
    // Without a full line, `ok` stays false and the error branch is taken.
    const int port = process_->canReadLine() ? process_->readLine().trimmed().toInt(&ok) : 0;
    if (ok && port > 0) {
        port_ = port;
    } else {
        error_ = QStringLiteral("the mail server did not start: ") + QString::fromUtf8(process_->readAllStandardError());
    }
}

MailServer::~MailServer() {
    if (!process_) return;
    // The script blocks on reading standard input; the end of input lets its main() return and the
    // server shut down by itself. The kill below is for a server that has not ended after three
    // seconds.
    process_->closeWriteChannel();
    if (!process_->waitForFinished(3000)) {
        process_->kill();
        process_->waitForFinished(3000);
    }
}

// Each call reads the folder afresh, so a test can call it again while mail is still arriving. An
// empty array stands for no messages and also for a reader that failed.
QJsonArray MailServer::messages() const {
    const PeerResult r = run_python(QString::fromUtf8(kRead), {dir_});
    if (r.exit_code != 0) return {};
    return QJsonDocument::fromJson(r.out).array();
}

}  // namespace sorvik::test
