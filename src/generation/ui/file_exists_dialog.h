// "파일 이름 중복": what to do with an audio file that already exists. Built and run on the
// UI thread while the run's worker waits for the answer.
#pragma once

#include "generation/tts_rules.h"

#include <QDialog>

class QCheckBox;

namespace sorvik::generation {

class FileExistsDialog : public QDialog {
public:
    FileExistsDialog(const QString& final_file_name, QWidget* parent);

    QCheckBox* apply_to_all = nullptr;
    // The buttons' common handler: keeps the choice and closes the window.
    void dialog_choice(const QString& choice);
    // "" until a button was pressed (the title bar and Escape leave it so).
    QString result;
};

// Shows the window modally; the answer and whether "전체 적용" was ticked.
ExistingFileAnswer custom_file_exists_dialog(QWidget* parent, const QString& final_file_name);

}  // namespace sorvik::generation
