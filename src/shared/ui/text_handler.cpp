/*
 * Carries log records from the emitting thread to the log box, one line per record. emit posts a
 * closure to the box's thread, update_text_widget writes at once, and both end in append_log_line.
 * That function passes the text through with_name_breaks, which adds invisible wrap points. LogBox
 * takes these out of the copied text and HTML again, so a pasted name equals the one that was
 * logged.
 */
#include "shared/ui/text_handler.h"

#include <QMetaObject>
#include <QMimeData>
#include <QRegularExpression>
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
    // The line goes to the end of the document through a cursor of its own, wherever the user's
    // cursor stands.
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    // Relies on the numeric values of LogLevel rising with severity.
    format.setForeground(static_cast<int>(level) >= static_cast<int>(LogLevel::Error) ? kErrorTagColor
                                                                                      : kNormalTextColor);
    cursor.insertText(with_name_breaks(text) + QLatin1Char('\n'), format);
    box->setReadOnly(true);
    // Every append brings the newest line into view, even when the user had scrolled up.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
}

QString with_name_breaks(const QString& text) {
    // The lookahead consumes nothing: "●Foo" gets a break after the mark, while "● Foo" can
    // already wrap at its space and stays as it is.
    static const QRegularExpression after_mark(QStringLiteral("●(?=\\S)"));
    // Matches a position, not characters: "Foo_Hard" becomes "Foo", break, "_Hard". "_Harder" is
    // left alone because a letter follows the level.
    static const QRegularExpression before_level(QStringLiteral("(?<=\\S)(?=_(?:Normal|Hard)(?![A-Za-z0-9]))"));
    QString out = text;
    out.replace(after_mark, QStringLiteral("●") + kNameBreak);
    out.replace(before_level, QString(kNameBreak));
    return out;
}

QMimeData* LogBox::createMimeDataFromSelection() const {
    QMimeData* data = QTextEdit::createMimeDataFromSelection();
    if (!data) return data;
    const QString plain = data->text();
    const QString html = data->hasHtml() ? data->html() : QString();
    data->setText(QString(plain).remove(kNameBreak));
    if (!html.isEmpty()) data->setHtml(QString(html).remove(kNameBreak));
    return data;
}

}  // namespace sorvik
