// The sample clips of the voice window: a voice's clip is fetched once per window from the
// sample location into a private temporary folder and played on one mixer channel. Tracks
// which voice is playing and whether it is paused (the mixer counts a paused clip as playing).
#pragma once

#include "platform/audio.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

class QTemporaryDir;

namespace sorvik::generation {

class VoicePreview {
public:
    // `sample_url`: the folder of the clips, each named voice id + ".wav".
    explicit VoicePreview(QString sample_url);
    ~VoicePreview();
    VoicePreview(const VoicePreview&) = delete;
    VoicePreview& operator=(const VoicePreview&) = delete;

    // The play button of a voice: pauses that voice's clip when it is playing; otherwise stops
    // the clip that plays, fetches this voice's clip unless fetched before and plays it from
    // the start. Returns the voice whose button shows "⏸" afterwards (none: every "▶").
    std::optional<QString> press(const QString& voice_id);
    // The voice playing now (not paused, not ended).
    std::optional<QString> active() const;
    // Stops playing.
    void stop();
    // Stops playing and deletes the fetched clips.
    void delete_clips();
    // The fetched clip of a voice, when there is one.
    std::optional<QString> clip_path(const QString& voice_id) const;

private:
    std::optional<QString> fetch(const QString& voice_id);

    QString sample_url_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::map<QString, QString> clips_;
    platform::ClipPlayer player_;
    std::optional<QString> current_;
    bool paused_ = false;
};

}  // namespace sorvik::generation
