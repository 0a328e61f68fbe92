/*
 * Puts a version message before the user and turns the answer into one callback. Both buttons go
 * through finish(), while the window's close button reaches closeEvent() directly. The two share
 * `finished_`, which lets at most one of `on_ok`, `on_cancel` and `on_close` run for each dialog.
 * The callbacks are read when the user acts, so they can be set after construction.
 */
#include "app/ui/version_dialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvik::app {

QString outdated_message(const QString& current_version, const std::optional<QString>& latest_version) {
    // An absent version and an empty one both give the "알 수 없음" text.
    const QString latest =
        latest_version && !latest_version->isEmpty() ? *latest_version : QStringLiteral("알 수 없음");
    return OUTDATED_TEXT + QStringLiteral("\n\n현재 버전: ") + current_version + QStringLiteral("\n최신 버전: ") +
           latest;
}

QString version_dialog_text(const QString& message, const QString& ok_button_text) {
    return message + QStringLiteral("\n\n아래에서 '") + ok_button_text +
           QStringLiteral("'를 클릭하시면 다운로드 페이지로 이동합니다.");
}

VersionDialog::VersionDialog(QWidget* parent, const QString& title, const QString& message,
                             const QString& ok_button_text, const QString& cancel_button_text,
                             const QString& font_family)
    : QDialog(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    setMinimumSize(500, 300);
    resize(500, 300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    text_box = new QPlainTextEdit(this);
    text_box->setObjectName(QStringLiteral("version_text"));
    text_box->setFont(QFont(font_family, 14));
    text_box->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: black; border: none; }"));
    // The server's words are shown as they are: plain text, never markup.
    text_box->setPlainText(version_dialog_text(message, ok_button_text));
    text_box->setReadOnly(true);
    column->addWidget(text_box, 1);

    auto* bar = new QWidget(this);
    // The style sheet below selects the bar by this name, which keeps the green background off the
    // buttons inside it.
    bar->setObjectName(QStringLiteral("version_bar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("#version_bar { background: #2B3D2D; }"));
    auto* grid = new QGridLayout(bar);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    const QString style = QStringLiteral(
        "QPushButton { color: black; background: #FEF9E0; border: 2px solid grey; border-radius: 6px; }"
        "QPushButton:hover { background: #DDA15C; }");
    ok_button = new QPushButton(ok_button_text, bar);
    ok_button->setObjectName(QStringLiteral("version_ok"));
    cancel_button = new QPushButton(cancel_button_text, bar);
    cancel_button->setObjectName(QStringLiteral("version_cancel"));
    for (QPushButton* b : {ok_button, cancel_button}) {
        b->setFixedSize(70, 30);
        b->setFont(QFont(font_family, 12));
        b->setStyleSheet(style);
        // Buttons in a QDialog are auto-default unless told otherwise; without this, Return could
        // press one and answer by accident.
        b->setAutoDefault(false);
    }
    grid->addWidget(ok_button, 0, 0, Qt::AlignCenter);
    grid->addWidget(cancel_button, 0, 1, Qt::AlignCenter);
    column->addWidget(bar);

    connect(ok_button, &QPushButton::clicked, this, [this] { finish(on_ok); });
    connect(cancel_button, &QPushButton::clicked, this, [this] { finish(on_cancel); });
}

// `action` is a reference to a member of this dialog, hence the copy before closing. The flag has
// to be set before close(), because close() calls closeEvent(), which would otherwise take it for
// the window's close button and run `on_close` as well.
void VersionDialog::finish(const std::function<void()>& action) {
    if (finished_) return;
    finished_ = true;
    const auto run = action;  // the dialog may be gone once it has closed
    close();
    if (run) run();
}

void VersionDialog::closeEvent(QCloseEvent* event) {
    event->accept();
    // The close() made by finish() arrives here with the flag already set; its own action follows.
    if (finished_) return;
    // The window's close button: the program does not go on without an answer.
    finished_ = true;
    if (on_close) on_close();
}

void VersionDialog::keyPressEvent(QKeyEvent* event) {
    // Escape would only hide the dialog and leave the program without a way on.
    if (event->key() == Qt::Key_Escape) {
        // Accepted and kept from QDialog, whose handler would reject the dialog on Escape.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace sorvik::app
