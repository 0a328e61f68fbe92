// "파일 이름 중복": what to do with an audio file that already exists. Built and run on the
// UI thread while the run's worker waits for the answer. The window runs without an event loop
// of its own and hands its answer to a callback: a run's question arrives while the Make
// Questions dialog is going away, and a window waiting inside a nested loop would be taken
// down with whatever it stands on.
#pragma once

#include "generation/tts_rules.h"

#include <QDialog>

#include <functional>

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

// Shows the window modally over `parent` and returns at once. `answer` is called once with the
// choice and whether "전체 적용" was ticked when the window closes, and with a skip when the
// window goes unanswered together with its parent. The window deletes itself.
FileExistsDialog* custom_file_exists_dialog(QWidget* parent, const QString& final_file_name,
                                            std::function<void(const ExistingFileAnswer&)> answer);

}  // namespace sorvik::generation
