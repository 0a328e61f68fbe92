#include "shared/ui/text_handler.h"

#include <QMetaObject>
#include <QScrollBar>
#include <QTextCursor>

namespace sorvik {

TextHandler::TextHandler(QTextEdit* w) : text_widget(w) {}

void TextHandler::emit(const LogRecord& record) {
    QPointer<QTextEdit> target = text_widget;
    if (!target) return;
    const LogLevel level = record.level;
    const QString text = record.message;
    // Queued on the box's own thread: records keep the order in which they were emitted.
    // The call holds only the box, so a handler removed meanwhile is never touched.
    QMetaObject::invokeMethod(
        target.data(), [target, level, text] {
            if (target) append_log_line(target, level, text);
        },
        Qt::QueuedConnection);
}

void TextHandler::update_text_widget(LogLevel level, const QString& text) {
    if (text_widget) append_log_line(text_widget, level, text);
}

void append_log_line(QTextEdit* box, LogLevel level, const QString& text) {
    box->setReadOnly(false);
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(static_cast<int>(level) >= static_cast<int>(LogLevel::Error) ? kErrorTagColor
                                                                                      : kNormalTextColor);
    cursor.insertText(text + QLatin1Char('\n'), format);
    box->setReadOnly(true);
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
}

}  // namespace sorvik
