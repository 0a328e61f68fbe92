// Copies the records of the logger "app" into the main window's log box, from any thread.
#pragma once

#include "shared/logging.h"

#include <QPointer>
#include <QTextEdit>

namespace sorvik {

class TextHandler : public LogHandler {
public:
    explicit TextHandler(QTextEdit* text_widget);

    // Any thread: hands the bare message text and level to the UI thread.
    void emit(const LogRecord& record) override;
    // UI thread: appends one line; ERROR and above get the red "error" format.
    void update_text_widget(LogLevel level, const QString& text);

    QPointer<QTextEdit> text_widget;
};

// The colour of the "error" tag and of every other line.
inline const QColor kErrorTagColor{Qt::red};
inline const QColor kNormalTextColor{Qt::black};

// Appends one line to a log box (UI thread).
void append_log_line(QTextEdit* box, LogLevel level, const QString& text);

}  // namespace sorvik
