// The same-form sample ("last_copy_question.txt" of app_data_dir, read by
// shared/copy_sample_file.h): the main window's call that shows the box on failure; from a
// worker thread the box is handed to the UI thread.
#pragma once

#include "shared/copy_sample_file.h"

#include <QString>

#include <functional>

namespace sorvik::generation {

// The file and its plain reader, which the sample editor shares.
using sorvik::CopySampleRead;
using sorvik::LAST_COPY_QUESTION_FILE;
using sorvik::read_last_copy_question;

// What the call needs of the window layer.
struct CopySampleUi {
    std::function<void(const QString& title, const QString& text)> show_info;
    std::function<void(const QString& title, const QString& text)> show_error;
    // Runs a call on the UI thread (queued); used when the caller is not the UI thread.
    std::function<void(std::function<void()>)> post_to_ui;
};

// Reads the sample at `path` into `loaded` and returns true. A missing file shows the
// information box "Info", an unreadable one the error box "Error"; both return false and
// leave `loaded` as it was. On a thread other than the UI thread the box is queued.
bool load_last_copy_question(const QString& path, QString& loaded, const CopySampleUi& ui);

}  // namespace sorvik::generation
