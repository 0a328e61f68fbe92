/*
 * Turns a JSON settings file into a checked Settings value and holds the one in force for the
 * process. load_settings_file reads the file and passes its bytes to parse_settings, which takes
 * the keys in order, trims the addresses and tests them with is_allowed_service_url. A failure at
 * any step ends the load with an empty optional and, if the caller gave a SettingsProblem, its
 * description. Loading does not change the settings in force: a caller hands the result to
 * set_settings, and until then settings() gives empty strings.
 */
#include "shared/settings.h"
#include "platform/json_parse.h"
#include "shared/timeouts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <nlohmann/json.hpp>

namespace sorvik {

// Hands out the single instance by mutable reference, so a value changed here is seen by whoever
// reads it afterwards.
Timeouts& timeouts() {
    static Timeouts t;
    return t;
}

// The order is a contract: parse_settings fills Settings by position from this list, so keys and
// struct fields must line up.
const QStringList& settings_keys() {
    static const QStringList keys = {
        "base_url",    "website_url",    "support_email", "mail_server",
        "mail_sender", "mail_recipient", "mail_login",    "mail_password",
        "speech_token_key", "speech_url", "voice_sample_url"};
    return keys;
}

bool is_allowed_service_url(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty()) return false;
    // Scheme and host are compared in lower case, and the host must match whole: "localhost"
    // passes over http, "localhost.example" does not. QUrl gives an IPv6 host without its
    // brackets, hence the bare "::1".
    const QString scheme = u.scheme().toLower();
    if (scheme == "https") return true;
    if (scheme != "http") return false;
    const QString host = u.host().toLower();
    return host == "127.0.0.1" || host == "localhost" || host == "::1";
}

namespace {
// Fills `problem` if there is one and returns false. It leaves `path` alone, which
// load_settings_file has set before.
bool refused(SettingsProblem* problem, SettingsProblem::Kind kind, const QString& message, const QString& key = {},
             const QString& value = {}) {
    if (problem) {
        problem->kind = kind;
        problem->key = key;
        problem->value = value;
        problem->message = message;
    }
    return false;
}
}  // namespace

std::optional<Settings> parse_settings(const QByteArray& json, SettingsProblem* problem) {
    using Kind = SettingsProblem::Kind;
    nlohmann::json doc = platform::parse_json(json);
    if (doc.is_discarded() || !doc.is_object()) {
        refused(problem, Kind::NotAnObject, QStringLiteral("the settings file is not a JSON object"));
        return std::nullopt;
    }
    QStringList values;
    for (const QString& key : settings_keys()) {
        auto it = doc.find(key.toStdString());
        // Only a missing key or a value that is no string is refused here, so a number such as 587
        // fails while "" passes this step.
        if (it == doc.end() || !it->is_string()) {
            refused(problem, Kind::NoValue, QStringLiteral("the settings file has no text value for \"%1\"").arg(key), key);
            return std::nullopt;
        }
        values << QString::fromStdString(it->get<std::string>());
    }
    // Indexes follow settings_keys(): a new key needs the same place in that list, in the struct
    // and here.
    Settings s{values[0], values[1], values[2], values[3], values[4], values[5],
               values[6], values[7], values[8], values[9], values[10]};
    while (s.base_url.endsWith('/')) s.base_url.chop(1);
    while (s.website_url.endsWith('/')) s.website_url.chop(1);
    while (s.speech_url.endsWith('/')) s.speech_url.chop(1);
    const std::pair<const char*, QString> urls[] = {
        {"base_url", s.base_url}, {"website_url", s.website_url}, {"speech_url", s.speech_url}};
    for (const auto& [key, url] : urls) {
        if (!is_allowed_service_url(url)) {
            refused(problem, Kind::NotHttps,
                    QStringLiteral("\"%1\" must be an https address (plain http only on a loopback host): %2").arg(key, url),
                    QString::fromLatin1(key), url);
            return std::nullopt;
        }
    }
    return s;
}

std::optional<Settings> parse_settings(const QByteArray& json, QString* error) {
    SettingsProblem problem;
    auto s = parse_settings(json, &problem);
    if (!s && error) *error = problem.message;
    return s;
}

QString settings_file_path() {
    const QString env = qEnvironmentVariable("SORVIK_SETTINGS");
    if (!env.isEmpty()) return env;
    // applicationDirPath() needs an application object; before one exists the current folder
    // stands in for it.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QDir::currentPath();
    return QDir(dir).filePath("settings.json");
}

std::optional<Settings> load_settings_file(const QString& path, SettingsProblem* problem) {
    using Kind = SettingsProblem::Kind;
    if (problem) problem->path = path;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // An existing path that cannot be opened, a folder for example, counts as Unreadable
        // rather than Missing.
        const Kind kind = QFileInfo::exists(path) ? Kind::Unreadable : Kind::Missing;
        refused(problem, kind, QStringLiteral("cannot read the settings file %1: %2").arg(path, f.errorString()));
        return std::nullopt;
    }
    const QByteArray content = f.readAll();
    // readAll() does not report a failure in its return value; without this test a broken read
    // would be passed on as bad JSON.
    if (f.error() != QFileDevice::NoError) {
        refused(problem, Kind::Unreadable, QStringLiteral("cannot read the settings file %1: %2").arg(path, f.errorString()));
        return std::nullopt;
    }
    auto s = parse_settings(content, problem);
    // The parser knows nothing of the file, so its message gets the path put in front here.
    if (!s && problem) problem->message = QStringLiteral("%1: %2").arg(path, problem->message);
    return s;
}

std::optional<Settings> load_settings_file(const QString& path, QString* error) {
    SettingsProblem problem;
    auto s = load_settings_file(path, &problem);
    if (!s && error) *error = problem.message;
    return s;
}

namespace {
Settings& current_settings() {
    static Settings s;
    return s;
}
}  // namespace

const Settings& settings() { return current_settings(); }
void set_settings(const Settings& s) { current_settings() = s; }

}  // namespace sorvik
