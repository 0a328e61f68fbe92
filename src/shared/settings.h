// The installation's settings: outside addresses and secrets. Read once at start from a
// JSON file (SORVIK_SETTINGS, else "settings.json" beside the program); never edited by
// the user interface and never logged.
#pragma once

#include <QString>
#include <optional>

namespace sorvik {

struct Settings {
    QString base_url;          // application server origin, no trailing "/"
    QString website_url;       // the maker's web site
    QString support_email;     // shown for support; the workbook mail goes there too
    QString mail_server;       // SMTP host (port 587, STARTTLS)
    QString mail_sender;
    QString mail_recipient;
    QString mail_login;
    QString mail_password;
    QString speech_token_key;  // signs the speech-service token request
    QString speech_url;        // the speech service's base address
    QString voice_sample_url;  // where the voice sample clips are published
};

// The JSON keys, in the order a settings file lists them.
const QStringList& settings_keys();

// Why a settings file was refused, for the words of the box that says so.
struct SettingsProblem {
    enum class Kind {
        Missing,      // no file at `path`
        Unreadable,   // a file (or a folder) there that cannot be read
        NotAnObject,  // its content is no JSON object
        NoValue,      // `key` is missing or holds no text
        NotHttps,     // `key`'s address `value` is not https (nor plain http on a loopback host)
    };
    Kind kind = Kind::Unreadable;
    QString path;     // the file (load_settings_file)
    QString key;
    QString value;
    QString message;  // the same in the system's own English words, naming the key or the address
};

// Parses and checks a settings file's content. On failure returns nothing and sets `error`
// to a message naming the key or the problem (`problem` to the whole of it).
std::optional<Settings> parse_settings(const QByteArray& json, QString* error);
std::optional<Settings> parse_settings(const QByteArray& json, SettingsProblem* problem);

// Where the settings file is looked for: $SORVIK_SETTINGS, else settings.json beside the program.
QString settings_file_path();

// Reads and checks the settings file; on failure `error` (`problem`) says what is wrong.
std::optional<Settings> load_settings_file(const QString& path, QString* error);
std::optional<Settings> load_settings_file(const QString& path, SettingsProblem* problem);

// An address the program may talk to: https, or http on a loopback host.
bool is_allowed_service_url(const QString& url);

// The settings in force (set once at start).
const Settings& settings();
void set_settings(const Settings& s);

}  // namespace sorvik
