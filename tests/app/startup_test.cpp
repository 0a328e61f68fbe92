/*
 * Runs prepare_startup against a temporary home and checks what it leaves behind: the data
 * folders, the key file, the loaded settings and a reset runtime. The fixture writes a complete
 * settings file in a folder of its own and points SORVIK_SETTINGS at it. Each test then makes its
 * own TempHome before the start-up, so a test can count on an empty home. The last test builds the
 * main window only after the start-up has succeeded.
 */
#include "app/startup_steps.h"
#include "app/ui/main_app.h"
#include "shared/app_data.h"
#include "shared/app_paths.h"
#include "shared/runtime.h"
#include "shared/settings.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sorvik;

namespace {

class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        set_base_path_for_tests(QString::fromUtf8(SORVIK_BUILD_DIR));
        settings_path = settings_dir.filePath("settings.json");
        write_settings(R"({"base_url":"http://127.0.0.1:9","website_url":"https://www.example.org",)"
                       R"("support_email":"help@example.org","mail_server":"smtp.example.org",)"
                       R"("mail_sender":"a@example.org","mail_recipient":"b@example.org",)"
                       R"("mail_login":"a@example.org","mail_password":"pw","speech_token_key":"k",)"
                       R"("speech_url":"https://speech.example.org","voice_sample_url":"https://cdn.example.org/v"})");
        qputenv("SORVIK_SETTINGS", settings_path.toUtf8());
    }
    void TearDown() override {
        qunsetenv("SORVIK_SETTINGS");
        set_base_path_for_tests({});
    }
    // WriteOnly empties an existing file, so a second call replaces the settings that SetUp wrote;
    // the path stays the same and the environment variable needs no change.
    void write_settings(const QByteArray& json) {
        QFile f(settings_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }
    QTemporaryDir settings_dir;
    QString settings_path;
};

TEST_F(StartUp, FirstStartPreparesEverythingInOrder) {
    test::TempHome home;
    runtime().is_logged_in = true;  // left over from an earlier run in this process
    QString error;
    ASSERT_TRUE(prepare_startup(&error)) << error.toStdString();
    EXPECT_TRUE(QDir(app_data_dir()).exists());
    EXPECT_TRUE(QDir(backup_data_dir()).exists());
    EXPECT_TRUE(QFile::exists(app_data_file("key.key")));
    EXPECT_TRUE(nlp_loaded());
    EXPECT_EQ(settings().base_url, "http://127.0.0.1:9");
    EXPECT_FALSE(runtime().is_logged_in);
    EXPECT_FALSE(runtime().excel_file.has_value());
    EXPECT_TRUE(runtime().file_saved);
}

TEST_F(StartUp, MissingSettingsKeyStopsBeforeAnythingIsWritten) {
    test::TempHome home;
    // Only base_url is present, so website_url is the missing key the error has to name. The data
    // folder's absence afterwards shows that the settings are checked before any folder is made.
    write_settings(R"({"base_url":"https://api.example.org"})");
    QString error;
    EXPECT_FALSE(prepare_startup(&error));
    EXPECT_TRUE(error.contains("website_url")) << error.toStdString();
    EXPECT_FALSE(QDir(app_data_dir()).exists());
}

TEST_F(StartUp, RootWindowTitleAndSize) {
    test::TempHome home;
    QString error;
    ASSERT_TRUE(prepare_startup(&error)) << error.toStdString();
    MainApp root;
    EXPECT_EQ(root.windowTitle(), "Sorvik v2.4.2");
#ifdef Q_OS_MACOS
    // On macOS only the minimum is checked; elsewhere the window must also open at exactly that
    // size.
    EXPECT_EQ(root.minimumSize(), QSize(1100, 700));
#else
    EXPECT_EQ(root.minimumSize(), QSize(1100, 650));
    EXPECT_EQ(root.size(), QSize(1100, 650));
#endif
}

}  // namespace
