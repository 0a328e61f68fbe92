// The start-up steps that come before the root window: settings, TLS rule, NLP pipeline,
// loggers, app-data folder, key and cipher; and the reopen of the last workbook while the main
// window is built.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace sorvik {

namespace workbook {
class WorkbookGrid;
}

// What the steps found that the teacher is told once the login window is up.
struct StartupFindings {
    // "key.key" held no key and was replaced (shared/app_data.h): where the damaged file stands.
    QString damaged_key_kept_as;
    // A remembered login stood beside it, made under the lost key: it was deleted, and must be
    // typed again.
    bool saved_login_lost = false;
    // The box's text over the login window; empty when there is nothing to tell.
    QString login_notice() const;
};

// Runs the steps in their order. False, with `error` saying what stopped it (in the teacher's
// words, startup_texts.h), when start-up cannot go on.
bool prepare_startup(QString* error, StartupFindings* findings = nullptr);

// The same in two halves, so that the tagger loads while the root window is made and the version
// is checked: begin_startup() runs the steps with the tagger loading on a thread of its own, and
// finish_startup() waits for it (the pipeline is set there). The tagger is loaded once either way.
class TaggerLoad;
bool begin_startup(QString* error, std::shared_ptr<TaggerLoad>* tagger, StartupFindings* findings = nullptr);
bool finish_startup(const std::shared_ptr<TaggerLoad>& tagger, QString* error);

// Starts reading the tagger on its thread before anything else, while the platform starts; null
// when it is loaded already or the program's folder is not known before the application object
// exists (begin_startup() starts it then). Handed to begin_startup(), which starts no second one.
// The load's thread uses the toolkit (its files): the calling thread must have used it first, as
// the toolkit takes the first thread that does for its main thread.
std::shared_ptr<TaggerLoad> start_tagger_load();

// The reopen of the remembered workbook ("last_saved_file.json") while the main window is built,
// marked on disk (REOPEN_MARK_NAME, through the atomic file) before it starts and cleared after
// it, whether it worked or not. A start that ended during the reopen - a workbook that crashes
// the program, a power cut - leaves the mark behind: the next start then does not open that
// workbook again, forgets it, and says so once in the log, instead of ending the same way.
inline const QString REOPEN_MARK_NAME = QStringLiteral("reopening_last_saved_file.json");
void reopen_last_workbook(workbook::WorkbookGrid& grid);

// Marks of the start-up's steps, for measuring where its time goes: when set, `marks` is called
// with each step's name as the step ends, on the thread that runs the start-up.
using StartupMarks = std::function<void(const char* step)>;
void set_startup_marks(StartupMarks marks);
void startup_mark(const char* step);
bool startup_marks_set();

}  // namespace sorvik
