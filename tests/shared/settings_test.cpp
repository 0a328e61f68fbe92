/*
 * Checks how settings are read from JSON bytes, from a file and through the SORVIK_SETTINGS
 * environment variable. The parsing tests start from one complete valid object, change or drop a
 * single entry, turn it into bytes and hand it to the parser, so a refusal can be put down to that
 * entry. Refusals are judged by the empty result and, in most places, also by what the error text
 * names.
 */
#include "shared/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace sorvik;

namespace {

// Must hold every key the parser requires, or the tests that expect success fail. The slash ending
// base_url is what the trimming test needs; the other addresses have none.
nlohmann::json good_settings() {
    return {{"base_url", "https://api.example.org/"},
            {"website_url", "https://www.example.org"},
            {"support_email", "help@example.org"},
            {"mail_server", "smtp.example.org"},
            {"mail_sender", "sender@example.org"},
            {"mail_recipient", "admin@example.org"},
            {"mail_login", "sender@example.org"},
            {"mail_password", "secret"},
            {"speech_token_key", "signing-key"},
            {"speech_url", "https://speech.example.org"},
            {"voice_sample_url", "https://cdn.example.org/voices"}};
}

QByteArray dump(const nlohmann::json& j) { return QByteArray::fromStdString(j.dump()); }

TEST(Settings, ParsesAndTrimsTrailingSlash) {
    QString error;
    auto s = parse_settings(dump(good_settings()), &error);
    ASSERT_TRUE(s) << error.toStdString();
    EXPECT_EQ(s->base_url, "https://api.example.org");
    EXPECT_EQ(s->mail_password, "secret");
    EXPECT_EQ(s->voice_sample_url, "https://cdn.example.org/voices");
}

TEST(Settings, MissingKeyOrBadFileStopsWithAMessage) {
    // Goes by the program's own key list, so a key added there is covered here too. A fresh copy
    // on each turn keeps exactly one key missing.
    for (const QString& key : settings_keys()) {
        auto j = good_settings();
        j.erase(key.toStdString());
        QString error;
        EXPECT_FALSE(parse_settings(dump(j), &error));
        EXPECT_TRUE(error.contains(key)) << error.toStdString();
    }
    QString error;
    EXPECT_FALSE(parse_settings("not json", &error));
    EXPECT_FALSE(error.isEmpty());
    // Valid JSON, but an array instead of an object, so it has to be refused as well.
    EXPECT_FALSE(parse_settings("[1,2]", &error));
    EXPECT_FALSE(load_settings_file("/nonexistent/settings.json", &error));
    EXPECT_TRUE(error.contains("/nonexistent/settings.json"));
}

TEST(Settings, ServiceAddressesMustBeHttpsExceptLoopback) {
    struct Case { const char* url; bool allowed; };
    const Case cases[] = {
        {"https://api.example.org", true},     {"http://127.0.0.1:8080", true},
        {"http://localhost:9000", true},       {"http://[::1]:9000", true},
        {"http://api.example.org", false},     {"http://127.0.0.1.example.org", false},
        {"ftp://api.example.org", false},      {"api.example.org", false},
        {"", false},                           {"http://10.0.0.5", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_allowed_service_url(c.url), c.allowed) << c.url;
    for (const char* key : {"base_url", "website_url", "speech_url"}) {
        auto j = good_settings();
        j[key] = "http://api.example.org";
        QString error;
        EXPECT_FALSE(parse_settings(dump(j), &error)) << key;
        EXPECT_TRUE(error.contains(key));
        // The message names the address, never a secret.
        EXPECT_FALSE(error.contains("secret"));
    }
}

TEST(Settings, FileFoundThroughTheEnvironment) {
    QTemporaryDir dir;
    const QString path = dir.filePath("mine.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dump(good_settings()));
    // Closing flushes the bytes to disk before the loader opens the file by its path.
    f.close();
    // Kept so that the last line can put it back; the variable belongs to the whole process and
    // would otherwise reach later tests.
    const QByteArray old = qgetenv("SORVIK_SETTINGS");
    qputenv("SORVIK_SETTINGS", path.toUtf8());
    EXPECT_EQ(settings_file_path(), path);
    QString error;
    EXPECT_TRUE(load_settings_file(settings_file_path(), &error)) << error.toStdString();
    qunsetenv("SORVIK_SETTINGS");
    EXPECT_TRUE(settings_file_path().endsWith("/settings.json"));
    if (!old.isEmpty()) qputenv("SORVIK_SETTINGS", old);
}

}  // namespace
