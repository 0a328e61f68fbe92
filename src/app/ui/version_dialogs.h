// The version dialog: a message (plain text), the line naming the download page, and two
// buttons. Shown over the root window, taking the program's input; the program goes on or
// ends through the callbacks. Closing it with the window's close button calls `on_close`.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QCloseEvent;
class QKeyEvent;
class QPlainTextEdit;
class QPushButton;

namespace sorvik::app {

inline const QString VERSION_DIALOG_TITLE = QStringLiteral("Version Outdated");
inline const QString OUTDATED_TEXT = QStringLiteral(
    "현재 사용중인 버전은 더 이상 지원되지 않습니다. 최신버전을 사용해주세요. (기존 작업하신 데이터는 그대로 유지됩니다.)");

// The outdated dialog's message: the text above, a blank line, the program's version and on
// the next line the newest one ("알 수 없음" when the answer names none).
QString outdated_message(const QString& current_version, const std::optional<QString>& latest_version);

// The whole text of the dialog's box: the message, a blank line and the download line.
QString version_dialog_text(const QString& message, const QString& ok_button_text);

class VersionDialog : public QDialog {
public:
    VersionDialog(QWidget* parent, const QString& title, const QString& message, const QString& ok_button_text,
                  const QString& cancel_button_text, const QString& font_family);

    std::function<void()> on_ok;
    std::function<void()> on_cancel;
    std::function<void()> on_close;

    QPlainTextEdit* text_box = nullptr;
    QPushButton* ok_button = nullptr;
    QPushButton* cancel_button = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finish(const std::function<void()>& action);
    bool finished_ = false;
};

}  // namespace sorvik::app
