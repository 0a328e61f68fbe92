#include "shared/app_data.h"
#include "shared/app_paths.h"
#include "support/temp_home.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace sorvik;

namespace {

QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(AppData, FirstStartMakesTheFolderBackupsAndAKey) {
    test::TempHome home;
    ASSERT_FALSE(QDir(app_data_dir()).exists());
    ASSERT_TRUE(ensure_app_data_dirs());
    EXPECT_TRUE(app_data_dir().startsWith(home.path()));
    EXPECT_TRUE(QDir(backup_data_dir()).exists());
    QString error;
    auto key = load_or_create_key(&error);
    ASSERT_TRUE(key) << error.toStdString();
    const QByteArray stored = read_file(app_data_file("key.key"));
    EXPECT_EQ(stored.size(), 44);  // the key alone, no line end
    // A second start reads the same key: what it encrypted stays readable.
    auto again = load_or_create_key(&error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->decrypt(key->encrypt("x")).value_or(""), "x");
}

// A key file that holds no key is moved aside for a new key, under a name of the date and time
// that never lands on an earlier damaged copy - not even on one of the same second.
TEST(AppData, AKeyFileThatIsNoKeyIsMovedAsideNeverOntoAnEarlierCopy) {
    test::TempHome home;
    ASSERT_TRUE(ensure_app_data_dirs());
    const QString key_file = app_data_file("key.key");
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // Earlier copies under every name of this second and the next few, as a start a moment ago
    // would have left them.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList earlier;
    for (int s = 0; s < 3; ++s) {
        const QString name = QStringLiteral("key.key.damaged-") + now.addSecs(s).toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
        ASSERT_TRUE(write(app_data_file(name), "earlier " + name.toUtf8()));
        earlier << name;
    }
    for (const QByteArray& damaged : {QByteArray("not a key"), QByteArray("second damage")}) {
        SCOPED_TRACE(damaged.constData());
        ASSERT_TRUE(write(key_file, damaged));
        QString error;
        const auto key = load_or_create_key(&error);
        ASSERT_TRUE(key) << error.toStdString();
        EXPECT_EQ(read_file(key_file).size(), 44);
        EXPECT_EQ(key->decrypt(platform::Fernet::from_key(read_file(key_file))->encrypt("x")).value_or(""), "x");
        int copies = 0;
        for (const QString& name : QDir(app_data_dir()).entryList({QStringLiteral("key.key.damaged-*")}, QDir::Files))
            copies += read_file(app_data_file(name)) == damaged;
        EXPECT_EQ(copies, 1);
    }
    for (const QString& name : earlier) EXPECT_EQ(read_file(app_data_file(name)), "earlier " + name.toUtf8());
}

TEST(TooltipSetting, DefaultsOnAndSurvivesARestart) {
    test::TempHome home;
    ASSERT_TRUE(ensure_app_data_dirs());
    set_cipher_suite(*load_or_create_key(nullptr));
    EXPECT_TRUE(load_tooltip_setting());  // no file yet
    ASSERT_TRUE(save_tooltip_setting(false));
    EXPECT_FALSE(load_tooltip_setting());
    // The file is one token of the text "False".
    EXPECT_EQ(cipher_suite().decrypt(read_file(app_data_file("settings.enc"))).value_or(""), "False");
    ASSERT_TRUE(save_tooltip_setting(true));
    EXPECT_TRUE(load_tooltip_setting());
}

TEST(TooltipSetting, KeyLostMeansOnAndANewFileAtExit) {
    test::TempHome home;
    ASSERT_TRUE(ensure_app_data_dirs());
    set_cipher_suite(*load_or_create_key(nullptr));
    ASSERT_TRUE(save_tooltip_setting(false));
    const QByteArray old_token = read_file(app_data_file("settings.enc"));
    // "key.key" deleted while "settings.enc" remains: the next start makes a new key.
    ASSERT_TRUE(QFile::remove(app_data_file("key.key")));
    set_cipher_suite(*load_or_create_key(nullptr));
    EXPECT_TRUE(load_tooltip_setting());
    ASSERT_TRUE(save_tooltip_setting(true));
    const QByteArray new_token = read_file(app_data_file("settings.enc"));
    EXPECT_EQ(cipher_suite().decrypt(new_token).value_or(""), "True");
    // The file was made anew with the new key: the token of the lost key no longer reads.
    EXPECT_FALSE(cipher_suite().decrypt(old_token).has_value());
}

TEST(TooltipSetting, GarbageFileReadsAsOn) {
    test::TempHome home;
    ASSERT_TRUE(ensure_app_data_dirs());
    set_cipher_suite(*load_or_create_key(nullptr));
    QFile f(app_data_file("settings.enc"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage");
    f.close();
    EXPECT_TRUE(load_tooltip_setting());
}

}  // namespace
