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

// The invisible break the log box may wrap a line at (U+200B ZERO WIDTH SPACE).
inline constexpr QChar kNameBreak{0x200B};
// `text` with a break allowed after each "●" and before each level ("_Normal", "_Hard") joined
// to a type name, so a name too wide for the narrow log box wraps between its parts instead of
// inside a word of it. Where the line fits nothing changes on screen.
QString with_name_breaks(const QString& text);

// The log box: a read-only text box whose copies leave out the breaks of with_name_breaks.
class LogBox : public QTextEdit {
public:
    explicit LogBox(QWidget* parent = nullptr) : QTextEdit(parent) {}

protected:
    QMimeData* createMimeDataFromSelection() const override;
};

}  // namespace sorvik
