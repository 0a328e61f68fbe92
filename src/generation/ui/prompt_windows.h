// The two custom-prompt editors: the main window's "커스텀 프롬프트 편집" (prompt and presets,
// "선택" writes the prompt) and CustomOptionWindow (prompt, presets and the AI model, "확인"
// writes both). Thin windows over generation/custom_prompt.h.
#pragma once

#include "generation/custom_prompt.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace sorvik::generation {

// The preset line of both editors: the chooser, the name entry and "저장" / "삭제", bound to
// the window's text box and its in-memory presets.
class PresetControls {
public:
    PresetControls(QWidget* window, QTextEdit* text_box, PromptPresets presets);

    QComboBox* chooser = nullptr;
    QLineEdit* name_entry = nullptr;
    QPushButton* save_button = nullptr;
    QPushButton* delete_button = nullptr;

    // After "저장": the focus back into the text box with its end in view (main editor only).
    std::function<void()> after_save;

    void on_preset_selected(int index);
    void save_preset();
    void delete_preset();
    const PromptPresets& presets() const { return presets_; }

private:
    void refill(const QString& shown);
    void report(const QString& error);

    QWidget* window_;
    QTextEdit* text_box_;
    PromptPresets presets_;
};

// The main window's prompt editor. Reloads the prompt file when built; the caller shows it
// modally without waiting (update_prompt).
class PromptEditorWindow : public QDialog {
public:
    PromptEditorWindow(const QString& existing_prompt, QWidget* parent);

    QTextEdit* text_box = nullptr;
    QPushButton* select_button = nullptr;
    PresetControls* preset_controls() { return controls_.get(); }

    // "선택": the text box (stripped) into "custom_prompt.txt", then close; a failed write
    // shows "오류" and the window stays.
    void on_select();

private:
    std::unique_ptr<PresetControls> controls_;
};

// Prompt editor and model choice. Run with exec(); after it closed, `selected_ai` holds the
// model chosen with "확인" (nothing after Escape or the title bar).
class CustomOptionWindow : public QDialog {
public:
    CustomOptionWindow(QWidget* master, std::function<void(bool)> set_checkbox_func);

    QTextEdit* text_box = nullptr;
    QButtonGroup* model_group = nullptr;
    std::vector<QRadioButton*> model_buttons;
    QPushButton* confirm_button = nullptr;
    std::optional<QString> selected_ai;
    PresetControls* preset_controls() { return controls_.get(); }

    QString load_last_ai() const;
    void on_confirm();

private:
    std::function<void(bool)> set_checkbox_func_;
    std::unique_ptr<PresetControls> controls_;
};

}  // namespace sorvik::generation
