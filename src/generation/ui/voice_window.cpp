/*
 * Lets the user hear sample clips, pick one voice and store the choice. A voice's position in
 * tts_voices() ties everything together: it is the radio button's group id, the index into
 * play_buttons and the argument of on_play. Play presses go to preview_, whose answer show_playing
 * turns into button texts and the state of the timer. Confirming writes the option first and only
 * then publishes selected_voice and closes through done(), which ends the preview.
 */
#include "generation/ui/voice_window.h"

#include "generation/custom_prompt.h"
#include "shared/app_paths.h"
#include "shared/settings.h"
#include "generation/ui/write_error.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvik::generation {

namespace {
// The play buttons carry no state of their own; these texts are set from what preview_ reports.
const QString kPlay = QStringLiteral("▶");
const QString kPause = QStringLiteral("⏸");
}  // namespace

VoiceOptionsWindow::VoiceOptionsWindow(QWidget* master, std::function<void(bool)> set_checkbox_func)
    : QDialog(master), set_checkbox_func_(std::move(set_checkbox_func)), preview_(settings().voice_sample_url) {
    setObjectName(QStringLiteral("VoiceOptionsWindow"));
    setWindowTitle(QStringLiteral("음성 옵션"));
    setStyleSheet(QStringLiteral("QDialog#VoiceOptionsWindow { background: #eff3f0; }"
                                 " QDialog#VoiceOptionsWindow QLabel, QDialog#VoiceOptionsWindow QRadioButton { color: black; }"));
    setModal(true);
    resize(250, 320);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(16, 12, 16, 8);
    rows->setSpacing(6);
    auto* label = new QLabel(QStringLiteral("음성을 선택하세요:"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    rows->addWidget(label);

    voice_group = new QButtonGroup(this);
    // Read once before the loop, so that each row compares its id with the same stored voice.
    const QString last = load_last_voice();
    int index = 0;
    for (const VoiceChoice& v : tts_voices()) {
        auto* line = new QHBoxLayout;
        auto* radio = new QRadioButton(v.label);
        radio->setObjectName(QStringLiteral("voice:%1").arg(v.id));
        radio->setChecked(v.id == last);
        // The group id must stay equal to the position in tts_voices(), because on_confirm uses
        // checkedId() as an index into that list.
        voice_group->addButton(radio, index);
        auto* play = new QPushButton(kPlay);
        play->setObjectName(QStringLiteral("play:%1").arg(v.id));
        play->setFixedSize(32, 24);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Return could then
        // start a clip.
        play->setAutoDefault(false);
        const int i = index;
        // The row number is captured by value, so the later increments of index do not change
        // which voice this button plays.
        QObject::connect(play, &QPushButton::clicked, this, [this, i] { on_play(i); });
        line->addWidget(radio, 1);
        line->addWidget(play);
        rows->addLayout(line);
        voice_buttons.push_back(radio);
        play_buttons.push_back(play);
        ++index;
    }
    rows->addStretch(1);
    layout->addWidget(body, 1);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("voice_bar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names the bar's object name, so the dark background does not spread to the
    // button inside it.
    bar->setStyleSheet(QStringLiteral("QWidget#voice_bar { background: #2B3D2D; }"));
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(10, 8, 10, 8);
    confirm_button = new QPushButton(QStringLiteral("확인"));
    confirm_button->setObjectName(QStringLiteral("confirm"));
    confirm_button->setAutoDefault(false);
    confirm_button->setMinimumSize(100, 30);
    confirm_button->setStyleSheet(QStringLiteral(
        "QPushButton { background: #FEF9E0; color: black; border: none; border-radius: 4px; }"
        " QPushButton:hover { background: #DDA15C; }"));
    QObject::connect(confirm_button, &QPushButton::clicked, this, [this] { on_confirm(); });
    h->addStretch(1);
    h->addWidget(confirm_button);
    h->addStretch(1);
    layout->addWidget(bar);

    // A clip that ends by itself gives its button back its "▶".
    ended_timer_ = new QTimer(this);
    // Polled five times a second, so a finished clip's button changes back within about 200 ms.
    // show_playing starts the timer, and it runs only while a voice is marked as playing.
    ended_timer_->setInterval(200);
    QObject::connect(ended_timer_, &QTimer::timeout, this, [this] {
        if (!preview_.active()) show_playing(std::nullopt);
    });
}

// Covers a window destroyed without passing through done(); after done() there is nothing left to
// delete.
VoiceOptionsWindow::~VoiceOptionsWindow() { preview_.delete_clips(); }

// Uses the same "last_voice" key that on_confirm writes, and checks the stored id against the ids
// offered now.
QString VoiceOptionsWindow::load_last_voice() const {
    QStringList ids;
    for (const VoiceChoice& v : tts_voices()) ids << v.id;
    return known_or_first(load_app_option(QStringLiteral("last_voice"), DEFAULT_VOICE), ids);
}

// Sets all buttons in one pass, so at most the given voice's button shows the pause sign. With the
// third voice playing, index 2 gets it and the others get the play sign; with no voice, all return
// to play and the polling stops.
void VoiceOptionsWindow::show_playing(const std::optional<QString>& voice) {
    for (size_t i = 0; i < play_buttons.size(); ++i)
        play_buttons[i]->setText(voice && tts_voices()[i].id == *voice ? kPause : kPlay);
    if (voice) ended_timer_->start();
    else ended_timer_->stop();
}

// press() returns no voice after a pause and also after a failed download or start, so in those
// cases every button goes back to the play sign.
void VoiceOptionsWindow::on_play(int index) {
    if (index < 0 || size_t(index) >= tts_voices().size()) return;
    show_playing(preview_.press(tts_voices()[size_t(index)].id));
}

void VoiceOptionsWindow::on_confirm() {
    const int chosen = voice_group->checkedId();
    // checkedId() is -1 when no radio button is checked; DEFAULT_VOICE is used then.
    const QString voice = chosen >= 0 ? tts_voices()[size_t(chosen)].id : DEFAULT_VOICE;
    // The clip stops before the write, so the window is already silent if the error box appears.
    preview_.stop();
    show_playing(std::nullopt);
    QString error;
    if (!save_app_option(QStringLiteral("last_voice"), voice, &error)) {
        report_write_error(this, OPTIONS_FILE(), error);
        return;
    }
    // Set only after a successful write: a caller that finds a value here knows that the option
    // was stored as well.
    selected_voice = voice;
    if (set_checkbox_func_) set_checkbox_func_(true);
    accept();
}

void VoiceOptionsWindow::done(int result) {
    // Every way out (확인, Escape, the title bar) stops the clip and deletes the clips.
    preview_.delete_clips();
    // Also stops the timer, since the window object can outlive its closing while the caller reads
    // selected_voice.
    show_playing(std::nullopt);
    QDialog::done(result);
}

}  // namespace sorvik::generation
