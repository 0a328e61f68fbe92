// A presets file of app_data_dir: a JSON object from preset name to preset, rewritten whole at
// every change (UTF-8, non-ASCII as is, indentation 4, names in order of first saving), with
// the save, overwrite and delete questions and boxes that the composer and the sample editor
// share. The boxes go through a small interface so the plain code stays free of widgets.
#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace sorvik::options {

// A box for the user, shown by the window through the dialog seam.
struct ComposerMessage {
    enum class Kind { Info, Warning, Error };
    Kind kind = Kind::Warning;
    QString title;
    QString text;
};

// What the plain code asks of the window layer.
class ComposerUi {
public:
    virtual ~ComposerUi() = default;
    virtual void show(const ComposerMessage& message) = 0;
    virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
};

class PresetFile {
public:
    // After a failed write: the presets go back to what the file holds, or keep the change (so a
    // later successful write stores it too).
    enum class OnFailedWrite { Revert, KeepChange };

    // Reads the file; a file that cannot be read or is no JSON object shows its error and gives
    // no presets (the next save then replaces it).
    PresetFile(QString path, ComposerUi& ui, OnFailedWrite on_failed_write = OnFailedWrite::Revert);

    QStringList names() const;
    const nlohmann::ordered_json* find(const QString& name) const;
    // "저장" with the entry's text: true when a preset was written (the window then shows it).
    bool save(const QString& entry_text, const nlohmann::ordered_json& preset, ComposerUi& ui);
    // "삭제" with the text the drop-down shows: true when a preset was removed.
    bool remove(const QString& shown_text, ComposerUi& ui);
    const QString& path() const { return path_; }

private:
    bool write(ComposerUi& ui);
    QString path_;
    OnFailedWrite on_failed_write_;
    nlohmann::ordered_json presets_ = nlohmann::ordered_json::object();
};

}  // namespace sorvik::options
