/*
 * Keeps one login record on disk in encrypted form. Saving builds the record's JSON text by hand,
 * encrypts it with cipher_suite() and passes the token to write_private_file; loading goes the
 * other way and picks out the fields one by one. Loading, saving and deleting each ask
 * credentials_path() again and hold no state between calls, so the file itself is what tells
 * whether a login is remembered.
 */
#include "app/credentials.h"

#include "platform/fernet.h"
#include "platform/json_parse.h"
#include "shared/app_data.h"
#include "shared/app_paths.h"
#include "shared/logging.h"

#include <QFile>
#include <nlohmann/json.hpp>

namespace sorvik::app {

QString credentials_path() { return app_data_file(CREDENTIALS_FILE); }

namespace {

// A missing key or a value of another type gives an empty text, where get<std::string>() alone
// would throw, so a partly filled record still loads.
QString text_of(const nlohmann::json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

bool flag_of(const nlohmann::json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

// dump() adds the quotes and escapes, so a password such as a"b becomes "a\"b" and cannot break
// the object that credentials_json joins by hand. The replace handler puts U+FFFD for invalid
// UTF-8 instead of throwing.
std::string json_text(const QString& s) { return nlohmann::json(s.toStdString()).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace); }

}  // namespace

std::optional<Credentials> load_credentials() {
    const QString path = credentials_path();
    if (!QFile::exists(path)) return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        root_logger().warning(QStringLiteral("credentials.enc could not be read: %1").arg(f.errorString()));
        return std::nullopt;
    }
    const QByteArray token = f.readAll();
    // Closed before the possible remove below, because Windows does not normally delete a file
    // that is still open.
    f.close();
    const auto plain = cipher_suite().decrypt(token);
    nlohmann::json record;
    if (plain) record = platform::parse_json(*plain);
    if (!plain || record.is_discarded() || !record.is_object()) {
        // Made under another key, or damaged: it can never be read again.
        root_logger().warning(QStringLiteral("credentials.enc cannot be decrypted or read; it is deleted"));
        QFile::remove(path);
        return std::nullopt;
    }
    Credentials c;
    c.username = text_of(record, "username");
    c.password = text_of(record, "password");
    c.remember = flag_of(record, "remember");
    c.auto_login = flag_of(record, "auto_login");
    return c;
}

QByteArray credentials_json(const Credentials& c) {
    // The separators a Python json.dumps writes, so the file reads the same in either.
    std::string s = "{\"username\": " + json_text(c.username) + ", \"password\": " + json_text(c.password) +
                    ", \"remember\": " + (c.remember ? "true" : "false") +
                    ", \"auto_login\": " + (c.auto_login ? "true" : "false") + "}";
    return QByteArray::fromStdString(s);
}

bool delete_credentials() {
    const QString path = credentials_path();
    // Nothing to delete counts as success, so saving without `remember` also succeeds when no
    // login was ever stored.
    if (!QFile::exists(path)) return true;
    if (!QFile::remove(path)) {
        root_logger().warning(QStringLiteral("credentials.enc could not be deleted"));
        return false;
    }
    return true;
}

bool save_credentials(const QString& username, const QString& password, bool remember, bool auto_login) {
    // Without `remember` the other arguments are ignored, auto_login included; past this line the
    // record's remember field can only be true.
    if (!remember) return delete_credentials();
    const Credentials c{username, password, true, auto_login};
    QString why;
    if (!platform::write_private_file(credentials_path(), cipher_suite().encrypt(credentials_json(c)), &why)) {
        root_logger().warning(QStringLiteral("credentials.enc could not be written: %1").arg(why));
        return false;
    }
    return true;
}

}  // namespace sorvik::app
