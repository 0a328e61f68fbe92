// "credentials.enc": its format (shared with the earlier program), its mode, and what happens
// when it cannot be read any more.
#include "app/credentials.h"
#include "platform/fernet.h"
#include "shared/app_data.h"
#include "shared/app_paths.h"
#include "support/python_peer.h"
#include "support/temp_home.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace sorvik;

namespace {

// Each test starts with the data directories made, a key loaded or created, and the cipher suite
// set from it. The tests then go through app::save_credentials and app::load_credentials, or put
// their own bytes in the file with write_raw.
class CredentialsFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ensure_app_data_dirs());
        QString error;
        auto f = load_or_create_key(&error);
        ASSERT_TRUE(f) << error.toStdString();
        set_cipher_suite(*f);
        // Read only after load_or_create_key, which is what makes sure the key file exists. The
        // bytes are kept because the Python scripts take the key as an argument.
        QFile k(app_data_file("key.key"));
        ASSERT_TRUE(k.open(QIODevice::ReadOnly));
        key = k.readAll();
    }
    // Goes round save_credentials so that a test can plant tokens made elsewhere or broken
    // content. WriteOnly truncates what was there, and the QFile closes on return, so the bytes
    // are on file before the next load.
    void write_raw(const QByteArray& bytes) {
        QFile f(app::credentials_path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A fixture member is constructed before SetUp runs and destroyed after the test body, so it
    // is in place for the whole test.
    test::TempHome home;
    QByteArray key;
};

TEST_F(CredentialsFile, WrittenForPythonReadersPrivateAndReadBack) {
    ASSERT_TRUE(app::save_credentials(QStringLiteral("선생님"), QStringLiteral("p\"w 비밀"), true, true));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(app::credentials_path()).constData(), &st), 0);
    // The mask drops the file-type bits of st_mode. 0600 leaves read and write to the owner and
    // nothing to group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600);

    // The plain text is the JSON a Python json.dumps writes, \u escapes included.
    QFile f(app::credentials_path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray token = f.readAll();
    const auto plain = cipher_suite().decrypt(token);
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, QByteArray(R"({"username": "\uc120\uc0dd\ub2d8", "password": "p\"w \ube44\ubc00", )"
                                 R"("remember": true, "auto_login": true})"));
    const auto py = test::run_python(R"(
import sys, json
from cryptography.fernet import Fernet
d = json.loads(Fernet(sys.argv[1].encode()).decrypt(sys.stdin.buffer.read()))
sys.stdout.buffer.write(json.dumps(d).encode())
)",
                                     {QString::fromLatin1(key)}, token);
    ASSERT_EQ(py.exit_code, 0) << py.err.constData();
    // The script parses the record and dumps it again with Python's defaults, so equality holds
    // only if the saved text has the very layout json.dumps gives.
    EXPECT_EQ(py.out, *plain);

    const auto back = app::load_credentials();
    ASSERT_TRUE(back);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(*back, (app::Credentials{QStringLiteral("선생님"), QStringLiteral("p\"w 비밀"), true, true}));
}

TEST_F(CredentialsFile, FileMadeByPythonIsRead) {
    const auto py = test::run_python(R"(
import sys, json
from cryptography.fernet import Fernet
rec = {"username": "김선생", "password": "pw", "remember": True, "auto_login": False}
sys.stdout.buffer.write(Fernet(sys.argv[1].encode()).encrypt(json.dumps(rec).encode()))
)",
                                     {QString::fromLatin1(key)});
    ASSERT_EQ(py.exit_code, 0) << py.err.constData();
    write_raw(py.out);
    const auto c = app::load_credentials();
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, (app::Credentials{QStringLiteral("김선생"), QStringLiteral("pw"), true, false}));
}

TEST_F(CredentialsFile, NotRememberingDeletes) {
    ASSERT_TRUE(app::save_credentials("a", "b", true));
    ASSERT_TRUE(QFile::exists(app::credentials_path()));
    // auto_login is true here, yet the file must still go: remember being false decides it alone.
    ASSERT_TRUE(app::save_credentials("a", "b", false, true));
    EXPECT_FALSE(QFile::exists(app::credentials_path()));
    EXPECT_TRUE(app::save_credentials("a", "b", false));  // nothing to delete is fine
    EXPECT_FALSE(app::load_credentials());
}

TEST_F(CredentialsFile, UnreadableContentIsDeleted) {
    const auto other = platform::Fernet::from_key(platform::Fernet::generate_key());
    ASSERT_TRUE(other);
    // The first token is well formed but fails authentication under the suite's key. The next two
    // decrypt and then fail as a record, and the last two are no tokens. The empty array leaves an
    // existing file of zero length, unlike a missing one.
    const QByteArray cases[] = {
        other->encrypt(app::credentials_json({"a", "b", true, true})),  // another key
        cipher_suite().encrypt("[\"a\", \"b\"]"),                      // not an object
        cipher_suite().encrypt("{\"username\": "),                     // not JSON
        QByteArray("plain text, no token"),
        QByteArray(),
    };
    for (const QByteArray& bytes : cases) {
        // The load in the previous round should have deleted the file, so each case writes it
        // afresh.
        write_raw(bytes);
        EXPECT_FALSE(app::load_credentials()) << bytes.constData();
        EXPECT_FALSE(QFile::exists(app::credentials_path())) << bytes.constData();
    }
}

TEST_F(CredentialsFile, MissingKeysReadAsEmptyAndFalse) {
    write_raw(cipher_suite().encrypt(R"({"username": "only"})"));
    const auto c = app::load_credentials();
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, (app::Credentials{QStringLiteral("only"), QString(), false, false}));
}

}  // namespace
