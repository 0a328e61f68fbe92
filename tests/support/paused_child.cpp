/*
 * Runs a registered job in a second process of the same program and holds it at a chosen point
 * until it is killed. start() passes the job's name, its arguments and the number of a pipe's
 * write end through environment variables. In the child, run_child_job_if_asked() looks the name
 * up, so the job must be registered before that call. When the job calls its pause function, one
 * byte goes down the pipe and start() returns true in the parent.
 */
#include "support/paused_child.h"
#include "support/ordinary_user.h"
#include "support/small_files.h"

#include <QApplication>
#include <QCoreApplication>
#include <QString>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace sorvik::test {
namespace {

constexpr const char* kJobVar = "SORVIK_TEST_CHILD_JOB";
constexpr const char* kFdVar = "SORVIK_TEST_CHILD_FD";
constexpr const char* kArgsVar = "SORVIK_TEST_CHILD_ARGS";
constexpr char kArgSeparator = '\x1f';

struct RegisteredJob {
    ChildJob job;
    bool widgets = false;
    std::function<void(const QStringList&)> before_app;
};

// The map is built on first use, so a registration made during static initialisation works
// whatever the order of the source files.
std::map<std::string, RegisteredJob>& jobs() {
    static std::map<std::string, RegisteredJob> all;
    return all;
}

}  // namespace

bool register_child_job(const char* name, ChildJob job) {
    jobs()[name] = RegisteredJob{std::move(job), false, {}};
    return true;
}

bool register_widget_child_job(const char* name, ChildJob job, std::function<void(const QStringList&)> before_app) {
    jobs()[name] = RegisteredJob{std::move(job), true, std::move(before_app)};
    return true;
}

// A record separator: no text a job reports holds one.
constexpr QChar kLineSeparator(0x1e);

void write_child_lines(const QString& file, const QStringList& lines) {
    (void)write_bytes(file, lines.join(kLineSeparator).toUtf8());
}

// `lines` is held by reference and read only when the returned function runs: the job may still
// add lines until then, and the list must outlive the function.
std::function<void()> child_finish(const QString& file, const QStringList& lines, const std::function<void()>& pause) {
    return [file, &lines, pause] {
        write_child_lines(file, lines);
        pause();
    };
}

// An empty list does not survive the round trip: it is written as empty text, which splits into
// one empty string.
QStringList read_child_lines(const QString& file) { return QString::fromUtf8(read_bytes(file)).split(kLineSeparator); }

// Returns -1 when no job is asked for, 4 for an unregistered name and 3 when the job returns.
int run_child_job_if_asked(int argc, char** argv) {
    const char* name = std::getenv(kJobVar);
    if (!name) return -1;
    const auto found = jobs().find(name);
    if (found == jobs().end()) return 4;
    const int fd = std::atoi(std::getenv(kFdVar) ? std::getenv(kFdVar) : "-1");
    const QString joined = QString::fromUtf8(std::getenv(kArgsVar) ? std::getenv(kArgsVar) : "");
    // Splitting empty text would give one empty argument, so no arguments are handled apart.
    const QStringList args = joined.isEmpty() ? QStringList() : joined.split(QChar(kArgSeparator));
    std::unique_ptr<QCoreApplication> app;
    if (found->second.before_app) found->second.before_app(args);
    if (found->second.widgets) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    found->second.job(args, [fd] {
        const char ready = 'r';
        (void)!::write(fd, &ready, 1);
        // pause() returns after a handled signal; the loop keeps the job from running on.
        for (;;) ::pause();
    });
    return 3;  // the job ended without reaching its pause
}

bool PausedChild::start(const char* job, const QStringList& args, bool as_ordinary_user) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    // The write end alone goes to the child.
    if (::fcntl(fds[1], F_SETFD, 0) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Inherited job variables are dropped, since getenv() could find an old entry before the
        // new one.
        if (entry.rfind(kJobVar, 0) != 0 && entry.rfind(kFdVar, 0) != 0 && entry.rfind(kArgsVar, 0) != 0)
            env_strings.push_back(entry);
    }
    env_strings.push_back(std::string(kJobVar) + "=" + job);
    env_strings.push_back(std::string(kFdVar) + "=" + std::to_string(fds[1]));
    env_strings.push_back(std::string(kArgsVar) + "=" + args.join(QChar(kArgSeparator)).toStdString());
    std::vector<char*> envp;
    // These pointers reach into the strings, so `env_strings` must not change from here until the
    // spawn.
    for (std::string& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    std::vector<std::string> words = {self};
    const OrdinaryUser user = ordinary_user();
    if (as_ordinary_user && user.uid != ::geteuid()) {
        // Root drops to the ordinary user through setpriv, which keeps the environment and the
        // pipe; the program is then named by its path (/proc/self/exe would be setpriv's).
        char exe[4096] = {};
        const ssize_t n = ::readlink(self, exe, sizeof exe - 1);
        if (n <= 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        words = {"/usr/bin/setpriv", "--reuid=" + std::to_string(user.uid), "--regid=" + std::to_string(user.gid),
                 "--clear-groups", "--", std::string(exe, static_cast<std::size_t>(n))};
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data());
    ::close(fds[1]);
    if (spawned != 0) {
        pid_ = -1;
        ::close(fds[0]);
        return false;
    }
    pollfd p{fds[0], POLLIN, 0};
    char got = 0;
    // A child that ends early closes the last write end, so read() returns 0 and start() fails
    // without waiting the full 20 seconds. `pid_` stays set even then, and kill() must still
    // collect the child.
    const bool ready = ::poll(&p, 1, 20000) == 1 && ::read(fds[0], &got, 1) == 1 && got == 'r';
    ::close(fds[0]);
    return ready;
}

void PausedChild::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Once reaped, the number may belong to another process; -1 makes a second call do nothing.
    pid_ = -1;
}

}  // namespace sorvik::test
