/*
 * Carries log records from a logger to its handlers and on to its ancestors' handlers. log filters
 * by level and builds the record, and handle delivers it and climbs the parent chain, which is how
 * "app" lines reach standard error through the root. The standard-error handler is attached by
 * setup_loggers, so records logged before that call do not reach it.
 */
#include "shared/logging.h"

#include <QStringList>
#include <cstdio>

namespace sorvik {

QString level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return QStringLiteral("DEBUG");
        case LogLevel::Info: return QStringLiteral("INFO");
        case LogLevel::Warning: return QStringLiteral("WARNING");
        case LogLevel::Error: return QStringLiteral("ERROR");
        case LogLevel::Critical: return QStringLiteral("CRITICAL");
    }
    // Reached only by a value cast to LogLevel that matches no enumerator.
    return QStringLiteral("LEVEL");
}

Logger::Logger(QString name, LogLevel level, Logger* parent)
    : name_(std::move(name)), level_(level), parent_(parent) {}

void Logger::add_handler(std::shared_ptr<LogHandler> handler) {
    std::lock_guard lock(mutex_);
    handlers_.push_back(std::move(handler));
}

void Logger::remove_handler(const std::shared_ptr<LogHandler>& handler) {
    std::lock_guard lock(mutex_);
    // Compares pointers and removes every match, so a handler that was added twice is gone after
    // one call.
    std::erase(handlers_, handler);
}

void Logger::log(LogLevel level, const QString& message) {
    // A record at the logger's own level passes: with Info (20), info is kept and debug (10) is
    // dropped.
    if (static_cast<int>(level) < static_cast<int>(level_)) return;
    handle(LogRecord{level, name_, message});
}

void Logger::handle(const LogRecord& record) {
    std::vector<std::shared_ptr<LogHandler>> handlers;
    {
        // The list is copied under the lock and the handlers run after it is released, so a
        // handler may itself log or remove handlers without a deadlock. The shared pointers keep a
        // handler alive meanwhile; one removed at this moment can still receive this record.
        std::lock_guard lock(mutex_);
        handlers = handlers_;
    }
    for (auto& h : handlers) h->emit(record);
    // A record that passed its own logger's level goes to the ancestors' handlers as it is.
    if (parent_) parent_->handle(record);
}

namespace {
class StderrHandler : public LogHandler {
public:
    void emit(const LogRecord& record) override {
        const QByteArray line =
            (level_name(record.level) + ':' + record.name + ':' + record.message + '\n').toUtf8();
        // Held over write and flush so that lines from several threads do not mix.
        std::lock_guard lock(mutex_);
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
        std::fflush(stderr);
    }

private:
    std::mutex mutex_;
};
}  // namespace

Logger& root_logger() {
    static Logger root(QStringLiteral("root"), LogLevel::Info, nullptr);
    return root;
}

Logger& app_logger() {
    // Calling root_logger() here constructs the root first, so it is destroyed after "app" and the
    // raw parent pointer stays valid.
    static Logger app(QStringLiteral("app"), LogLevel::Info, &root_logger());
    return app;
}

void log_not_built(const QString& name) { app_logger().info(QStringLiteral("'%1' 기능은 아직 준비 중입니다.").arg(name)); }

void setup_loggers() {
    static std::once_flag once;
    root_logger().set_level(LogLevel::Info);
    app_logger().set_level(LogLevel::Info);
    // A repeated call resets the levels but adds no second handler, which would print each line
    // twice.
    std::call_once(once, [] { root_logger().add_handler(std::make_shared<StderrHandler>()); });
}

void MemoryLogHandler::emit(const LogRecord& record) {
    std::lock_guard lock(mutex_);
    records_.push_back(record);
}

std::vector<LogRecord> MemoryLogHandler::records() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller can walk through it while other threads go on logging.
    return records_;
}

QStringList MemoryLogHandler::messages() const {
    std::lock_guard lock(mutex_);
    QStringList out;
    for (const auto& r : records_) out << r.message;
    return out;
}

void MemoryLogHandler::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

}  // namespace sorvik
