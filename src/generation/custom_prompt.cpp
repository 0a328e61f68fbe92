/*
 * Keeps the custom prompt, the app options and the named prompt presets in files, and supplies the
 * fixed model and voice lists. Reading goes through read_object(), which gives nothing for a file
 * it cannot use, so callers fall back to a default or an empty set. Writing goes through
 * write_reported(), which puts a reason in `error` only on failure. Presets are edited in memory
 * first, and each accepted change then writes the whole list out again.
 */
#include "generation/custom_prompt.h"

#include "generation/make_questions_state.h"
#include "platform/json_parse.h"
#include "shared/app_paths.h"
#include "workbook/file_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sorvik::generation {

namespace {

using ojson = nlohmann::ordered_json;

std::string u8(const QString& s) { return s.toStdString(); }
QString qs(const std::string& s) { return QString::fromStdString(s); }

// An atomic write whose failure always carries a reason.
bool write_reported(const QString& path, const QByteArray& data, QString* error) {
    QString why;
    if (workbook::write_file_atomically(path, data, &why)) return true;
    // On success `error` is left as it was, so a caller that judges by its content has to clear it
    // first.
    if (error) *error = why.isEmpty() ? QStringLiteral("the file cannot be written") : why;
    return false;
}

// One JSON object without indentation, non-ASCII characters as they are.
bool write_object(const QString& path, const ojson& value, QString* error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray data = QByteArray::fromStdString(value.dump(-1, ' ', false, ojson::error_handler_t::replace));
    return write_reported(path, data, error);
}

// The object of a file, or nothing when it is missing or does not parse as an object.
std::optional<ojson> read_object(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    ojson j = platform::parse_ordered_json(bytes);
    // An array or a bare string parses well but counts as no object, so callers can look up
    // members without checking the type again.
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

}  // namespace

const std::vector<ModelChoice>& ai_models() {
    static const std::vector<ModelChoice> models = {
        {QStringLiteral("OPENAI GPT-4o"), QStringLiteral("gpt-4o")},
        {QStringLiteral("OPENAI GPT-4.1"), QStringLiteral("gpt-4.1")},
        {QStringLiteral("OPENAI GPT-o4-mini"), QStringLiteral("o4-mini")},
        {QStringLiteral("CLAUDE Sonnet 4"), QStringLiteral("claude-sonnet-4-20250514")},
    };
    return models;
}

const std::vector<VoiceChoice>& tts_voices() {
    static const std::vector<VoiceChoice> voices = {
        {QStringLiteral("Alloy (여성)"), QStringLiteral("alloy")},
        {QStringLiteral("Echo (남성)"), QStringLiteral("echo")},
        {QStringLiteral("Fable (영국식)"), QStringLiteral("fable")},
        {QStringLiteral("Onyx (남성 저음)"), QStringLiteral("onyx")},
        {QStringLiteral("Nova (여성2)"), QStringLiteral("nova")},
        {QStringLiteral("Shimmer (여성3)"), QStringLiteral("shimmer")},
    };
    return voices;
}

QString custom_prompt_presets_file() { return app_data_file(QStringLiteral("customprompt_presets.json")); }

bool save_custom_prompt(const QString& text, QString* error) {
    const QString path = custom_prompt_file();
    QDir().mkpath(QFileInfo(path).absolutePath());
    return write_reported(path, text.trimmed().toUtf8(), error);
}

QString load_app_option(const QString& key, const QString& default_value) {
    const std::optional<ojson> j = read_object(OPTIONS_FILE());
    if (!j) return default_value;
    auto it = j->find(u8(key));
    if (it == j->end() || !it->is_string()) return default_value;
    return qs(it->get<std::string>());
}

bool save_app_option(const QString& key, const QString& value, QString* error) {
    // Starting from what the file holds keeps the other options. The ordered object leaves an
    // existing key in its place and puts a new one at the end.
    ojson j = read_object(OPTIONS_FILE()).value_or(ojson::object());
    j[u8(key)] = u8(value);
    return write_object(OPTIONS_FILE(), j, error);
}

QString known_or_first(const QString& id, const QStringList& ids) {
    if (ids.contains(id)) return id;
    // With the ids "a" and "b", a stored "x" gives "a". An empty list gives an empty string.
    return ids.isEmpty() ? QString() : ids.front();
}

PromptPresets PromptPresets::load(const QString& path) {
    PromptPresets p;
    p.path_ = path;
    if (const std::optional<ojson> j = read_object(path)) {
        // The ordered object yields members in file order, which becomes the order of the names. A
        // member skipped here is also gone from the file after the next write, because write()
        // builds it from presets_ alone.
        for (auto it = j->begin(); it != j->end(); ++it)
            if (it.value().is_string()) p.presets_.emplace_back(qs(it.key()), qs(it.value().get<std::string>()));
    }
    return p;
}

QStringList PromptPresets::names() const {
    QStringList out;
    for (const auto& [name, text] : presets_) out << name;
    return out;
}

std::optional<QString> PromptPresets::text(const QString& name) const {
    for (const auto& [n, t] : presets_)
        if (n == name) return t;
    return std::nullopt;
}

std::optional<QString> PromptPresets::save(const QString& name, const QString& text, QString* error) {
    const QString n = name.trimmed();
    if (n.isEmpty()) return std::nullopt;
    const QString t = text.trimmed();
    bool replaced = false;
    for (auto& [existing, value] : presets_) {
        if (existing == n) {
            value = t;
            replaced = true;
        }
    }
    if (!replaced) presets_.emplace_back(n, t);
    // Cleared before writing, so text in `error` afterwards means that the write failed. The
    // returned name does not tell, as it comes back in both cases.
    if (error) error->clear();
    write(error);
    return n;
}

bool PromptPresets::remove(const QString& name, QString* error) {
    for (auto it = presets_.begin(); it != presets_.end(); ++it) {
        // The name is compared as given, while save() strips it: " A " is stored as "A" and is
        // removed by "A" only.
        if (it->first == name) {
            presets_.erase(it);
            if (error) error->clear();
            write(error);
            return true;
        }
    }
    return false;
}

bool PromptPresets::write(QString* error) const {
    ojson j = ojson::object();
    // New keys go to the end of an ordered object, so the file repeats the order of presets_.
    for (const auto& [name, text] : presets_) j[u8(name)] = u8(text);
    return write_object(path_, j, error);
}

}  // namespace sorvik::generation
