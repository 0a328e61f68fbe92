// The same-form sample editor "동형문제 복사기": four boxes (지문, 문제, 정답, 해설), the
// instruction, and the bar with the sample presets and "저장 후 닫기" (or, for a composer row,
// "모든 동형문제에 적용" and "현재 동형문제에만 적용"). A thin window over
// options/same_form_sample.h.
#pragma once

#include "options/same_form_sample.h"
#include "options/ui/question_options_dialog.h"
#include "workbook/copy_manager.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace sorvik::options {

class SeamBoxes;

class CopyQuestionPopup : public QDialog {
public:
    // `args` as the launcher gives them; `platform` decides the boxes' clipboard keys.
    explicit CopyQuestionPopup(const CopyQuestionArgs& args,
                               workbook::ClipboardPlatform platform = workbook::current_clipboard_platform());
    ~CopyQuestionPopup() override;

    bool mock_test_mode() const;
    // The sample file "last_copy_question.txt" of app_data_dir.
    static QString sample_file();

    void load_last_copy_question();
    void load_row_specific_content(const QString& sample);
    // The serialised sample of the boxes, or none after the warning.
    std::optional<QString> get_copy_question_content();
    bool save_and_close();    // "저장 후 닫기"
    bool apply_to_current();  // "현재 동형문제에만 적용"
    bool apply_to_all();      // "모든 동형문제에 적용"
    void load_presets();
    void on_preset_selected(const QString& name);
    void save_preset();
    void delete_preset();
    void on_popup_close();  // Escape

    // What the drop-down shows: a preset's name, the prompt, or nothing.
    QString shown_preset() const;

    QPlainTextEdit* passage_box = nullptr;
    QPlainTextEdit* question_box = nullptr;
    QPlainTextEdit* answer_box = nullptr;
    QPlainTextEdit* explanation_box = nullptr;
    QComboBox* preset_combo = nullptr;
    QLineEdit* preset_name_entry = nullptr;
    QPushButton* save_preset_button = nullptr;
    QPushButton* delete_preset_button = nullptr;
    QPushButton* save_close_button = nullptr;    // ordinary mode
    QPushButton* apply_all_button = nullptr;     // mock-test mode
    QPushButton* apply_current_button = nullptr; // mock-test mode

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build(workbook::ClipboardPlatform platform);
    void fill_boxes(const SameFormSample& s);
    SameFormSample boxes() const;
    void fill_combo(const QString& shown);
    bool write_sample(const QString& text);
    void confirm_key();

    CopyQuestionArgs args_;
    QPointer<ManualMocktestPopup> composer_;
    std::unique_ptr<SeamBoxes> seam_;
    std::unique_ptr<PresetFile> presets_;
};

}  // namespace sorvik::options
