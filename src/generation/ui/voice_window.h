// "음성 옵션": the voice of the spoken-audio files, with a sample clip of each voice. Run with
// exec(); after it closed, `selected_voice` holds the voice confirmed with "확인" (nothing
// after Escape or the title bar).
#pragma once

#include "generation/voice_preview.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QPushButton;
class QRadioButton;
class QTimer;

namespace sorvik::generation {

class VoiceOptionsWindow : public QDialog {
public:
    VoiceOptionsWindow(QWidget* master, std::function<void(bool)> set_checkbox_func);
    ~VoiceOptionsWindow() override;

    QButtonGroup* voice_group = nullptr;
    std::vector<QRadioButton*> voice_buttons;
    std::vector<QPushButton*> play_buttons;
    QPushButton* confirm_button = nullptr;
    std::optional<QString> selected_voice;
    VoicePreview& preview() { return preview_; }

    QString load_last_voice() const;
    void on_play(int index);
    void on_confirm();

protected:
    void done(int result) override;

private:
    void show_playing(const std::optional<QString>& voice);

    std::function<void(bool)> set_checkbox_func_;
    VoicePreview preview_;
    QTimer* ended_timer_ = nullptr;
};

}  // namespace sorvik::generation
