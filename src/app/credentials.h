// The remembered login: "credentials.enc" in app_data_dir, one Fernet token (cipher_suite())
// of a JSON object {"username", "password", "remember", "auto_login"}. The file exists only
// while the credentials are remembered, and is readable by its user only.
#pragma once

#include <QString>
#include <optional>

namespace sorvik::app {

inline const QString CREDENTIALS_FILE = QStringLiteral("credentials.enc");

struct Credentials {
    QString username;
    QString password;
    bool remember = false;
    bool auto_login = false;
    bool operator==(const Credentials&) const = default;
};

QString credentials_path();

// The remembered record, or none when the file is missing. A file that does not decrypt with
// the current key (after "key.key" was replaced, for instance) or does not hold a JSON object
// is deleted, and none is returned. Any other failure to read it returns none and leaves it.
std::optional<Credentials> load_credentials();

// With `remember`: writes the file (replacing it atomically, mode 0600). Without: deletes it
// when it exists. False when the file could not be written or removed.
bool save_credentials(const QString& username, const QString& password, bool remember, bool auto_login = false);

// Deletes the file when it exists.
bool delete_credentials();

// The record's plain text, in the key order above, non-ASCII written as \u escapes.
QByteArray credentials_json(const Credentials& c);

}  // namespace sorvik::app
