// Fernet tokens (AES-128-CBC with HMAC-SHA256, timestamped), in the published token format.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace sorvik::platform {

class Fernet {
public:
    // A key is 32 random bytes in URL-safe Base64 (44 characters). Nothing for anything else.
    static std::optional<Fernet> from_key(const QByteArray& key);
    static QByteArray generate_key();

    QByteArray encrypt(const QByteArray& data) const;
    // With a given time and IV, for reproducible tokens.
    QByteArray encrypt_at(const QByteArray& data, std::uint64_t unix_time, const QByteArray& iv) const;
    // The plain bytes, or nothing when the token was not made with this key or was changed.
    std::optional<QByteArray> decrypt(const QByteArray& token) const;

private:
    QByteArray signing_key_;
    QByteArray encryption_key_;
};

// Tokens are written to files readable by the user only. *error_number: as write_file_atomically's.
bool write_private_file(const QString& path, const QByteArray& content, QString* error = nullptr,
                        int* error_number = nullptr);

}  // namespace sorvik::platform
