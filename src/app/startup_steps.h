// The start-up steps that come before the root window: settings, TLS rule, NLP pipeline,
// loggers, app-data folder, key and cipher.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace sorvik {

// Runs the steps in their order. False, with `error` saying what stopped it, when start-up
// cannot go on.
bool prepare_startup(QString* error);

// The same in two halves, so that the tagger loads while the root window is made and the version
// is checked: begin_startup() runs the steps with the tagger loading on a thread of its own, and
// finish_startup() waits for it (the pipeline is set there). The tagger is loaded once either way.
class TaggerLoad;
bool begin_startup(QString* error, std::shared_ptr<TaggerLoad>* tagger);
bool finish_startup(const std::shared_ptr<TaggerLoad>& tagger, QString* error);

// Marks of the start-up's steps, for measuring where its time goes: when set, `marks` is called
// with each step's name as the step ends, on the thread that runs the start-up.
using StartupMarks = std::function<void(const char* step)>;
void set_startup_marks(StartupMarks marks);
void startup_mark(const char* step);
bool startup_marks_set();

}  // namespace sorvik
