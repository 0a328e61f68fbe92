// A job run in a process of its own and stopped where it calls the pause it is handed, so a test
// can kill it there as a crash would. The child is the test program itself started afresh, not a
// fork of it: a fork of a process with running threads can inherit a lock one of them held (the
// sanitizer's allocator, a closer thread's queue) and hang at its first allocation.
#pragma once

#include <QStringList>

#include <functional>
#include <sys/types.h>

namespace sorvik::test {

// A child's work: it gets the arguments the test passed and the pause to stop at.
using ChildJob = std::function<void(const QStringList& args, const std::function<void()>& pause)>;

// Registers a job under a name, at static initialisation: `static const bool x = register_child_job(...)`.
// The child runs it under a QCoreApplication.
bool register_child_job(const char* name, ChildJob job);
// The same for a job that builds windows: the child runs it under a QApplication (offscreen unless
// QT_QPA_PLATFORM names another platform, as the screenshot pass's xcb). `before_app`, when given,
// runs first, while the child has a single thread (a mount namespace of its own, support/full_disk.h).
bool register_widget_child_job(const char* name, ChildJob job,
                               std::function<void(const QStringList& args)> before_app = {});

// Called first thing by the test program: when it was started as a child, runs the job and
// returns the exit code; otherwise returns -1.
int run_child_job_if_asked(int argc, char** argv);

// What a child job found, handed back to its test as lines in a file (a line may hold newlines).
void write_child_lines(const QString& file, const QStringList& lines);
QStringList read_child_lines(const QString& file);
// The end of a job that reports lines: writes `lines` (as they are by then) to `file`, then stops
// at the pause. `lines` must outlive the returned call.
std::function<void()> child_finish(const QString& file, const QStringList& lines, const std::function<void()>& pause);

class PausedChild {
public:
    // Starts the named job; false when it did not reach its pause within 20 seconds. With
    // `as_ordinary_user` the job runs as ordinary_user() (support/ordinary_user.h).
    bool start(const char* job, const QStringList& args, bool as_ordinary_user = false);
    // SIGKILL: nothing of the job runs after this.
    void kill();
    ~PausedChild() { kill(); }

private:
    pid_t pid_ = -1;
};

}  // namespace sorvik::test
