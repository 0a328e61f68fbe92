// The custom prompt and the remembered choices: "custom_prompt.txt", the named prompt presets
// ("customprompt_presets.json") and "app_options.json" with the last voice and model. Plain
// logic under the prompt, model and voice windows.
#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace sorvik::generation {

// The language models of the requests, in the order of the radio buttons: label → id ("ai").
struct ModelChoice {
    QString label;
    QString id;
};
const std::vector<ModelChoice>& ai_models();
inline const QString DEFAULT_AI = QStringLiteral("gpt-4o");

// The speech voices, in the order of the voice window: display name → id.
struct VoiceChoice {
    QString label;
    QString id;
};
const std::vector<VoiceChoice>& tts_voices();
inline const QString DEFAULT_VOICE = QStringLiteral("alloy");

QString custom_prompt_presets_file();  // app_data_dir/customprompt_presets.json

// Writes the prompt (white space stripped at both ends) as UTF-8. False with `error` set to
// the reason when the file cannot be written.
bool save_custom_prompt(const QString& text, QString* error = nullptr);

// "app_options.json": one member by its key, with the default for a missing file, a file that
// does not parse, a missing member or a value that is no text.
QString load_app_option(const QString& key, const QString& default_value);
// Sets one member and keeps the others (a file that does not parse counts as empty).
bool save_app_option(const QString& key, const QString& value, QString* error = nullptr);

// A stored id that is one of `ids`, else the first of them.
QString known_or_first(const QString& id, const QStringList& ids);

// The named presets of both prompt editors, held in memory from the window's opening; every
// change rewrites the whole file from this copy. Names keep the order of saving.
class PromptPresets {
public:
    // Reads the file (missing or unparsable: no presets; members that are no text are dropped).
    static PromptPresets load(const QString& path = custom_prompt_presets_file());

    QStringList names() const;
    std::optional<QString> text(const QString& name) const;
    bool contains(const QString& name) const { return text(name).has_value(); }

    // "저장": the name stripped (empty: nothing happens, returns nothing) and the text stripped;
    // a preset of the same name keeps its place. Returns the name saved; `error` holds the
    // reason when the file could not be written (the preset stays in memory).
    std::optional<QString> save(const QString& name, const QString& text, QString* error = nullptr);
    // "삭제": a known name is removed and the file rewritten. Returns whether one was removed.
    bool remove(const QString& name, QString* error = nullptr);

    QString path() const { return path_; }

private:
    bool write(QString* error) const;
    QString path_;
    std::vector<std::pair<QString, QString>> presets_;
};

}  // namespace sorvik::generation
