/*
 * Turns the outcome of one sample read into either text for the caller or a single message box,
 * shown directly or queued depending on the calling thread.
 */
#include "generation/run_copy_sample.h"

#include <QCoreApplication>
#include <QThread>

namespace sorvik::generation {

bool load_last_copy_question(const QString& path, QString& loaded, const CopySampleUi& ui) {
    const CopySampleRead r = read_last_copy_question(path);
    if (r.status == CopySampleRead::Status::Loaded) {
        loaded = r.text;
        return true;
    }
    QString title, text;
    bool info = false;
    if (r.status == CopySampleRead::Status::Missing) {
        info = true;
        title = QStringLiteral("Info");
        text = QStringLiteral("동형문제 샘플이 제작되지 않았습니다. 'Make Questions' 버튼을 누른 뒤 '동형문제'의 "
                              "'옵션'버튼을 클릭하여 샘플을 만들어 주세요.");
    } else {
        title = QStringLiteral("Error");
        text = QStringLiteral("Failed to load last copy question content: ") + r.error;
    }
    // Captures copies, because a queued call can run after this function has returned and its
    // locals are gone.
    auto show = [ui, info, title, text] {
        if (info) {
            if (ui.show_info) ui.show_info(title, text);
        } else if (ui.show_error) {
            ui.show_error(title, text);
        }
    };
    // Without an application object no thread counts as the UI thread, so the box goes to
    // post_to_ui or, if that is empty, is dropped.
    const bool on_ui_thread = QCoreApplication::instance() &&
                              QThread::currentThread() == QCoreApplication::instance()->thread();
    if (on_ui_thread) show();
    else if (ui.post_to_ui) ui.post_to_ui(show);  // never a box from a worker thread
    return false;
}

}  // namespace sorvik::generation
