/*
 * Checks a Fernet implementation by exchanging tokens with Python's cryptography package in both
 * directions, so that two independent programs have to agree on the bytes. One test fixes time and
 * IV and takes the decoded token apart field by field. Others damage a token or a key and expect
 * an empty result instead of wrong plain text. The last reads the mode bits of a file made by
 * write_private_file.
 */
#include "platform/fernet.h"
#include "support/python_peer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using sorvik::platform::Fernet;
using sorvik::test::run_python;

namespace {

// Exit code 3 marks a token that the library rejected, which keeps it apart from the code 1 that
// Python gives for an uncaught exception.
const char* kPyDecrypt = R"(
import sys
from cryptography.fernet import Fernet, InvalidToken
key, token = sys.argv[1].encode(), sys.stdin.buffer.read()
try:
    sys.stdout.buffer.write(Fernet(key).decrypt(token))
except InvalidToken:
    sys.exit(3)
)";

const char* kPyEncrypt = R"(
import sys
from cryptography.fernet import Fernet
sys.stdout.buffer.write(Fernet(sys.argv[1].encode()).encrypt(sys.stdin.buffer.read()))
)";

TEST(Fernet, TokensTravelBothWaysWithPythonCryptography) {
    const QByteArray key = Fernet::generate_key();
    // A key is 32 bytes, and padded base64 turns these into 4 * ceil(32 / 3) = 44 characters.
    ASSERT_EQ(key.size(), 44);
    auto f = Fernet::from_key(key);
    ASSERT_TRUE(f);
    const QByteArray plain = QStringLiteral("teacher\n비밀번호 ✓").toUtf8();

    auto theirs = run_python(kPyDecrypt, {QString::fromLatin1(key)}, f->encrypt(plain));
    ASSERT_EQ(theirs.exit_code, 0) << theirs.err.constData();
    EXPECT_EQ(theirs.out, plain);

    auto made = run_python(kPyEncrypt, {QString::fromLatin1(key)}, plain);
    ASSERT_EQ(made.exit_code, 0) << made.err.constData();
    auto ours = f->decrypt(made.out);
    ASSERT_TRUE(ours);
    EXPECT_EQ(*ours, plain);

    // Empty input is a valid token too (one padding block).
    auto empty = f->decrypt(f->encrypt({}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

TEST(Fernet, KnownTokenFromThePublishedFormat) {
    // Fixed key, time and IV give a token whose layout we can read: version 0x80, the
    // time big-endian, the IV, then cipher text and MAC.
    auto f = Fernet::from_key("cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=");
    ASSERT_TRUE(f);
    const QByteArray iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    const QByteArray token = f->encrypt_at("hello", 499162800, iv);
    auto raw = QByteArray::fromBase64(token, QByteArray::Base64UrlEncoding);
    // The five bytes of "hello" are padded to one 16-byte AES block, so the token has 73 bytes in
    // all.
    ASSERT_EQ(raw.size(), 1 + 8 + 16 + 16 + 32);
    EXPECT_EQ(static_cast<unsigned char>(raw[0]), 0x80);
    EXPECT_EQ(raw.mid(1, 8).toHex(), QByteArray("000000001dc09eb0"));
    EXPECT_EQ(raw.mid(9, 16), iv);
    // The same token is what python's Fernet makes from the same parts.
    auto py = run_python(R"(
import sys
from cryptography.fernet import Fernet
f = Fernet(b"cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=")
sys.stdout.write(f._encrypt_from_parts(b"hello", 499162800, bytes(range(16))).decode())
)");
    ASSERT_EQ(py.exit_code, 0) << py.err.constData();
    EXPECT_EQ(token, py.out);
}

TEST(Fernet, RejectsChangedTokensOtherKeysAndBadKeys) {
    auto f = Fernet::from_key(Fernet::generate_key());
    auto other = Fernet::from_key(Fernet::generate_key());
    ASSERT_TRUE(f && other);
    const QByteArray token = f->encrypt("True");
    EXPECT_FALSE(other->decrypt(token));

    QByteArray raw = QByteArray::fromBase64(token, QByteArray::Base64UrlEncoding);
    // One position for each field: version (0), time (1 to 8), IV (9 to 24), cipher text (25 to
    // 40) and the last byte of the MAC.
    for (int pos : {0, 5, 20, 30, static_cast<int>(raw.size()) - 1}) {
        QByteArray changed = raw;
        changed[pos] = static_cast<char>(changed[pos] ^ 0x01);
        EXPECT_FALSE(f->decrypt(changed.toBase64(QByteArray::Base64UrlEncoding))) << "byte " << pos;
    }
    EXPECT_FALSE(f->decrypt("not a token"));
    EXPECT_FALSE(f->decrypt(""));
    // Cutting 8 characters from the 100 leaves whole base64 groups, so decoding still works but
    // yields 69 bytes instead of 73.
    EXPECT_FALSE(f->decrypt(token.left(token.size() - 8)));

    // The third key has 42 characters, which is only 31 bytes; the last has characters outside the
    // alphabet, which Qt's default decoding skips silently.
    for (const char* bad : {"", "short", "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e", "!!!!0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4="})
        EXPECT_FALSE(Fernet::from_key(bad)) << bad;
}

TEST(Fernet, PrivateFilesAreReadableByTheUserOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("key.key");
    ASSERT_TRUE(sorvik::platform::write_private_file(path, "abc"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits that stat puts into the same field.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "abc");
}

}  // namespace
