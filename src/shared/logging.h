// Named loggers in the manner the program's log box expects: the logger "app" feeds the
// main window's log box; the root logger writes "LEVEL:name:message" to standard error.
#pragma once

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

namespace sorvik {

enum class LogLevel { Debug = 10, Info = 20, Warning = 30, Error = 40, Critical = 50 };

QString level_name(LogLevel level);

struct LogRecord {
    LogLevel level;
    QString name;     // the logger's name
    QString message;  // the bare message text
};

class LogHandler {
public:
    virtual ~LogHandler() = default;
    virtual void emit(const LogRecord& record) = 0;
};

class Logger {
public:
    Logger(QString name, LogLevel level, Logger* parent);
    const QString& name() const { return name_; }
    void set_level(LogLevel level) { level_ = level; }
    LogLevel level() const { return level_; }

    void add_handler(std::shared_ptr<LogHandler> handler);
    void remove_handler(const std::shared_ptr<LogHandler>& handler);

    void log(LogLevel level, const QString& message);
    void debug(const QString& m) { log(LogLevel::Debug, m); }
    void info(const QString& m) { log(LogLevel::Info, m); }
    void warning(const QString& m) { log(LogLevel::Warning, m); }
    void error(const QString& m) { log(LogLevel::Error, m); }
    void critical(const QString& m) { log(LogLevel::Critical, m); }

private:
    void handle(const LogRecord& record);

    QString name_;
    LogLevel level_;
    Logger* parent_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<LogHandler>> handlers_;
};

// The root logger (INFO, standard error) and the logger "app" (INFO, propagates to root).
Logger& root_logger();
Logger& app_logger();

// The line a feature this version does not have yet logs when used: "'name' 기능은
// 아직 준비 중입니다." on "app".
void log_not_built(const QString& name);

// Sets both loggers to their start-up state: INFO, the root's standard-error handler.
void setup_loggers();

// Collects records in memory; tests use it to read what was logged.
class MemoryLogHandler : public LogHandler {
public:
    void emit(const LogRecord& record) override;
    std::vector<LogRecord> records() const;
    QStringList messages() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogRecord> records_;
};

}  // namespace sorvik
