/*
 * Seals bytes into Fernet tokens and opens them again. A token is the version byte, eight time
 * bytes, a 16-byte IV, the AES ciphertext and a 32-byte HMAC over all of that, the whole in
 * URL-safe Base64. encrypt supplies the clock and a random IV to encrypt_at, which builds the
 * token; decrypt checks shape and MAC before it runs the cipher. Both halves of the key are set by
 * from_key.
 */
#include "platform/fernet.h"

#include "platform/atomic_file.h"

#include <QDateTime>
#include <QFile>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>

namespace sorvik::platform {

namespace {
constexpr auto kB64 = QByteArray::Base64UrlEncoding;

// A failing generator ends the process, so no key or IV is ever made from the zero-filled buffer.
QByteArray random_bytes(int n) {
    QByteArray out(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), n) != 1) qFatal("RAND_bytes failed");
    return out;
}

QByteArray hmac_sha256(const QByteArray& key, const QByteArray& data) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.constData(), key.size(),
         reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()),
         mac, &len);
    return QByteArray(reinterpret_cast<const char*>(mac), static_cast<int>(len));
}

std::optional<QByteArray> aes_cbc(bool encrypt, const QByteArray& key, const QByteArray& iv,
                                  const QByteArray& in) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Padding adds 1 to 16 bytes on encryption, so 5 bytes become 16 and 16 become 32. One spare
    // block covers both directions, and the resize below cuts to the real length.
    QByteArray out(in.size() + 16, '\0');
    int len1 = 0, len2 = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &len1, reinterpret_cast<const unsigned char*>(in.constData()),
                         in.size()) != 1)
        return std::nullopt;
    // On decryption this step checks and strips the padding; bad padding ends here as nullopt.
    if (EVP_CipherFinal_ex(ctx.get(), o + len1, &len2) != 1) return std::nullopt;
    out.resize(len1 + len2);
    return out;
}
}  // namespace

// The first 16 bytes sign and the last 16 encrypt. Swapping the halves would make existing tokens
// unreadable.
std::optional<Fernet> Fernet::from_key(const QByteArray& key) {
    const QByteArray trimmed = key.trimmed();
    auto decoded = QByteArray::fromBase64Encoding(trimmed, kB64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32) return std::nullopt;
    Fernet f;
    f.signing_key_ = decoded.decoded.left(16);
    f.encryption_key_ = decoded.decoded.mid(16);
    return f;
}

QByteArray Fernet::generate_key() { return random_bytes(32).toBase64(kB64); }

QByteArray Fernet::encrypt(const QByteArray& data) const {
    return encrypt_at(data, static_cast<std::uint64_t>(QDateTime::currentSecsSinceEpoch()), random_bytes(16));
}

// The IV must be 16 bytes, because decrypt looks for the ciphertext at the fixed offset 25.
QByteArray Fernet::encrypt_at(const QByteArray& data, std::uint64_t unix_time, const QByteArray& iv) const {
    QByteArray body;
    body.append(char(0x80));
    // The time goes in big-endian: 256 is written as six zero bytes, then 01 00.
    for (int shift = 56; shift >= 0; shift -= 8) body.append(char((unix_time >> shift) & 0xff));
    body.append(iv);
    auto cipher = aes_cbc(true, encryption_key_, iv, data);
    if (!cipher) qFatal("AES encryption failed");
    body.append(*cipher);
    body.append(hmac_sha256(signing_key_, body));
    return body.toBase64(kB64);
}

std::optional<QByteArray> Fernet::decrypt(const QByteArray& token) const {
    auto decoded = QByteArray::fromBase64Encoding(token.trimmed(), kB64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const QByteArray& raw = decoded.decoded;
    // version, time, IV, at least one cipher block, MAC
    if (raw.size() < 1 + 8 + 16 + 16 + 32 || static_cast<unsigned char>(raw[0]) != 0x80) return std::nullopt;
    // Five bytes of data give 1 + 8 + 16 + 16 + 32 = 73 bytes, which leaves one whole block here.
    if ((raw.size() - (1 + 8 + 16 + 32)) % 16 != 0) return std::nullopt;
    const QByteArray signed_part = raw.left(raw.size() - 32);
    const QByteArray mac = raw.right(32);
    const QByteArray expected = hmac_sha256(signing_key_, signed_part);
    // The comparison takes the same time wherever the bytes differ, and it comes before decryption
    // so that altered ciphertext never reaches the cipher.
    if (CRYPTO_memcmp(mac.constData(), expected.constData(), 32) != 0) return std::nullopt;
    const QByteArray iv = raw.mid(9, 16);
    return aes_cbc(false, encryption_key_, iv, raw.mid(25, raw.size() - 25 - 32));
}

bool write_private_file(const QString& path, const QByteArray& content, QString* error, int* error_number) {
    // Readable by its owner alone from the start: the key never stands in a file others may read.
    return write_file_atomically(path, content, error, QFileDevice::ReadOwner | QFileDevice::WriteOwner, error_number);
}

}  // namespace sorvik::platform
