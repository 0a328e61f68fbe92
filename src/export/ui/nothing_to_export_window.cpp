/*
 * Puts up a small message dialog, centred text over a strip with one button, and returns to the
 * caller at once. The constructor sets the looks, layout and connections; the function at the end
 * creates the dialog on the heap, shows it and moves the focus to the button. A click and the
 * keyboard shortcut both run accept(), which closes the dialog and thereby frees it.
 */
#include "export/ui/nothing_to_export_window.h"

#include "export/converter.h"

#include <QFont>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace sorvik::booklet::ui {

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 150;
constexpr int kButtonPadding = 10;

}  // namespace

NothingToExportWindow::NothingToExportWindow(const QString& font_family, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NothingToExportWindow"));
    setWindowTitle(NOTHING_TO_EXPORT_TITLE);
    // Closing frees the dialog, through accept() as well, so a pointer to it is valid only while
    // the window is open.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    if (!font_family.isEmpty()) setFont(QFont(font_family, 11));
    setStyleSheet(QStringLiteral(
        "QDialog#NothingToExportWindow { background: white; }"
        "QLabel#NothingToExportText { background: white; color: black; }"
        "QWidget#NothingToExportStrip { background: white; }"
        "QPushButton#NothingToExportOk { background: #FEF9E0; color: black; border: 2px solid grey; }"
        "QPushButton#NothingToExportOk:hover { background: #DDA15C; }"));

    text_label = new QLabel(NOTHING_TO_EXPORT_TEXT, this);
    text_label->setObjectName(QStringLiteral("NothingToExportText"));
    text_label->setAlignment(Qt::AlignCenter);
    text_label->setWordWrap(true);
    text_label->setMinimumWidth(300);
    text_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("NothingToExportStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setMinimumWidth(300);
    ok_button = new QPushButton(QStringLiteral("OK"), strip);
    ok_button->setObjectName(QStringLiteral("NothingToExportOk"));
    ok_button->setFixedSize(70, 30);
    ok_button->setDefault(true);
    auto* strip_layout = new QHBoxLayout(strip);
    strip_layout->setContentsMargins(kButtonPadding, kButtonPadding, kButtonPadding, kButtonPadding);
    strip_layout->addStretch();
    strip_layout->addWidget(ok_button);
    strip_layout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 against 0 gives the text the spare height: the strip needs 10 + 30 + 10 = 50,
    // which leaves 100 of the opening 150.
    layout->addWidget(text_label, 1);
    layout->addWidget(strip);

    connect(ok_button, &QPushButton::clicked, this, &QDialog::accept);
    // Works wherever the focus is inside the window; Key_Return is the main Return key, not the
    // keypad's Enter.
    auto* confirm = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(confirm, &QShortcut::activated, this, &QDialog::accept);
    resize(kWidth, kHeight);
}

NothingToExportWindow* show_nothing_to_export(QWidget* parent, const QString& font_family) {
    auto* window = new NothingToExportWindow(font_family, parent);
    window->show();
    window->raise();
    window->activateWindow();
    window->ok_button->setFocus();
    return window;
}

}  // namespace sorvik::booklet::ui
