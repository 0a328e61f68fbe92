/*
 * Builds the notice dialog from two pieces that can also be used on their own: a text box whose
 * links are reported to a callback, and a bar with the confirm button. The constructor stacks the
 * two, and the dialog keeps pointers to the checkbox and button that the bar hands back. A click
 * on a link goes to open_link and leaves the window open. A click on the confirm button passes the
 * checkbox state to on_confirm, if both exist, and then closes the dialog.
 */
#include "app/ui/notice_window.h"

#include "app/notices.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

namespace sorvik::app {

// The box belongs to `parent`, and the caller places it in a layout. An empty `open_link` is
// allowed: links still look like links, but a click does nothing.
QTextBrowser* make_linked_text_box(QWidget* parent, const QString& text, const QString& font_family,
                                   std::function<void(const QString& link)> open_link) {
    auto* box = new QTextBrowser(parent);
    box->setObjectName(QStringLiteral("notice_text"));
    box->setFont(QFont(font_family, 14));
    box->setStyleSheet(QStringLiteral("QTextBrowser { background: white; color: black; border: none; }"));
    box->setWordWrapMode(QTextOption::WordWrap);
    // With this on, the browser would load a clicked link as its own document and replace the
    // text; anchorClicked is emitted either way.
    box->setOpenLinks(false);
    box->setOpenExternalLinks(false);
    // Plain runs go in as text, never as markup: a server's text cannot format or link itself.
    QTextCursor cursor(box->document());
    QTextCharFormat plain;
    plain.setForeground(Qt::black);
    // The format is passed with every insertion, so link styling does not run on into the next
    // run. Plain, link, plain gives three insertions, the third black and without an underline
    // again.
    for (const TextRun& run : split_links(text)) {
        if (!run.link) {
            cursor.insertText(run.text, plain);
            continue;
        }
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(run.text);
        link.setForeground(Qt::blue);
        link.setFontUnderline(true);
        cursor.insertText(run.text, link);
    }
    // Inserting the text pushes the box's own cursor along, so it is put back for the view to open
    // at the top.
    box->moveCursor(QTextCursor::Start);
    box->setReadOnly(true);
    // A hand over a link, the text cursor everywhere else.
    box->viewport()->setCursor(Qt::IBeamCursor);
    // The signal also comes with an empty address when the pointer leaves a link, which brings the
    // text cursor back.
    QObject::connect(box, &QTextBrowser::highlighted, box, [box](const QUrl& link) {
        box->viewport()->setCursor(link.isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
    });
    QObject::connect(box, &QTextBrowser::anchorClicked, box, [open_link](const QUrl& url) {
        if (open_link) open_link(url.toString());
    });
    return box;
}

// The widgets belong to the bar and the bar to `parent`, so the returned struct only borrows them.
// The caller still has to add the bar to its layout.
BottomBar make_bottom_bar(QWidget* parent, bool with_checkbox, const QString& font_family) {
    BottomBar b;
    b.bar = new QWidget(parent);
    b.bar->setObjectName(QStringLiteral("bottom_bar"));
    b.bar->setAttribute(Qt::WA_StyledBackground, true);
    // Selected by object name, so the colour stays on the bar and is not inherited by the checkbox
    // and button inside it.
    b.bar->setStyleSheet(QStringLiteral("#bottom_bar { background: #2B3D2D; }"));
    auto* row = new QHBoxLayout(b.bar);
    row->setContentsMargins(10, 8, 10, 8);
    if (with_checkbox) {
        b.checkbox = new QCheckBox(DONT_SHOW_AGAIN, b.bar);
        b.checkbox->setObjectName(QStringLiteral("dont_show_again"));
        b.checkbox->setFont(QFont(font_family, 12));
        b.checkbox->setStyleSheet(QStringLiteral(
            "QCheckBox { color: #FEF9E0; background: transparent; }"
            "QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid #FEF9E0; background: transparent; }"
            "QCheckBox::indicator:hover { border-color: #BB6C25; }"
            "QCheckBox::indicator:checked { background: #DDA15C; }"
            "QCheckBox::indicator:checked:hover { background: #BB6C25; }"));
        row->addWidget(b.checkbox);
    }
    row->addStretch(1);
    b.confirm = new QPushButton(CONFIRM_BUTTON, b.bar);
    b.confirm->setObjectName(QStringLiteral("confirm"));
    b.confirm->setFixedSize(70, 30);
    QFont f(font_family, 13);
    f.setBold(true);
    b.confirm->setFont(f);
    b.confirm->setStyleSheet(QStringLiteral(
        "QPushButton { color: black; background: #FEF9E0; border: 2px solid #FEF9E0; border-radius: 6px; }"
        "QPushButton:hover { background: #DDA15C; }"));
    row->addWidget(b.confirm);
    return b;
}

NoticeWindow::NoticeWindow(QWidget* parent, const QString& notice_message, bool show_checkbox,
                           const QString& font_family, std::function<void(const QString& link)> open_link)
    : QDialog(parent), shown_(notice_message.isEmpty() ? NO_NOTICE_TEXT : notice_message) {
    // Closing by any route deletes the dialog, so it has to be created with new and its pointer
    // not used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(NOTICE_TITLE);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowModality(Qt::ApplicationModal);
    resize(700, 400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    text_box = make_linked_text_box(this, shown_, font_family, std::move(open_link));
    column->addWidget(text_box, 1);
    BottomBar bar = make_bottom_bar(this, show_checkbox, font_family);
    dont_show_again = bar.checkbox;
    confirm_button = bar.confirm;
    column->addWidget(bar.bar);
    confirm_button->setDefault(true);
    connect(confirm_button, &QPushButton::clicked, this, [this] { confirm(); });
    // Escape and the window's close button reject: nothing is saved.
}

QString NoticeWindow::shown_text() const { return shown_; }

// on_confirm is looked up at the click, so it can be set after construction. It runs for an
// unticked box too, with false, and before accept, which sets off the deletion.
void NoticeWindow::confirm() {
    if (dont_show_again && on_confirm) on_confirm(dont_show_again->isChecked());
    accept();
}

}  // namespace sorvik::app
