/*
 * Downloads sample clips on demand and plays one at a time. press() drives it: it pauses, or stops
 * the old clip, gets the new one through fetch() and starts it. The playing state is the
 * combination of current_, paused_ and the player's own flag, while clips_ and dir_ form a cache
 * that is emptied together.
 */
#include "generation/voice_preview.h"

#include "platform/http.h"
#include "shared/timeouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace sorvik::generation {

// fetch() adds its own slash, so "voices//" is cut to "voices" here and gives "voices/a.wav" for
// the id "a".
VoicePreview::VoicePreview(QString sample_url) : sample_url_(std::move(sample_url)) {
    while (sample_url_.endsWith('/')) sample_url_.chop(1);
}

VoicePreview::~VoicePreview() { delete_clips(); }

// current_ stays set after a pause or a natural end, so it alone does not show that a clip is
// heard.
std::optional<QString> VoicePreview::active() const {
    if (!current_ || paused_ || !player_.playing()) return std::nullopt;
    return current_;
}

std::optional<QString> VoicePreview::press(const QString& voice_id) {
    if (current_ == voice_id && !paused_ && player_.playing()) {
        player_.pause();
        paused_ = true;
        return std::nullopt;
    }
    // A paused clip also gets here, so pressing its button again starts it from the beginning. If
    // the fetch or the start then fails, current_ is already empty.
    stop();
    const std::optional<QString> clip = fetch(voice_id);
    if (!clip || !player_.play(clip->toStdString())) return std::nullopt;
    current_ = voice_id;
    paused_ = false;
    return current_;
}

void VoicePreview::stop() {
    player_.stop();
    current_.reset();
    paused_ = false;
}

void VoicePreview::delete_clips() {
    stop();
    // Cleared along with the folder, so clip_path() cannot return a path to a deleted file.
    clips_.clear();
    dir_.reset();  // removes the folder and its clips
}

std::optional<QString> VoicePreview::clip_path(const QString& voice_id) const {
    auto it = clips_.find(voice_id);
    if (it == clips_.end()) return std::nullopt;
    return it->second;
}

std::optional<QString> VoicePreview::fetch(const QString& voice_id) {
    if (auto known = clip_path(voice_id)) return known;
    if (!dir_) {
        dir_ = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("sorvik-voices-XXXXXX")));
        if (!dir_->isValid()) {
            // An invalid folder is dropped so that the next press tries to create one again.
            dir_.reset();
            return std::nullopt;
        }
    }
    const QString path = QDir(dir_->path()).filePath(voice_id + QStringLiteral(".wav"));
    platform::HttpRequest req;
    req.url = (sample_url_ + QStringLiteral("/") + voice_id + QStringLiteral(".wav")).toStdString();
    req.follow_redirects = true;
    req.timeouts.connect_ms = timeouts().connect_ms;
    req.timeouts.read_ms = timeouts().download_read_ms;
    platform::HttpClient http;
    const platform::HttpResult r = http.download_to_file(req, path.toStdString());
    if (!r.ok() || r.response.status != 200 || !QFileInfo::exists(path)) {
        // Removes what a failed download may have left. The voice is not entered in clips_, so the
        // next press downloads it again.
        QFile::remove(path);
        return std::nullopt;
    }
    clips_[voice_id] = path;
    return path;
}

}  // namespace sorvik::generation
