#include "bank/ui/duplicate_dialog.h"

#include "bank/ui/bank_style.h"
#include "bank/ui/importer_parts.h"

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvik::bank {

DuplicateReportDialog::DuplicateReportDialog(QWidget* parent, const DuplicateTracking& duplicate_tracking,
                                             const QString& default_font)
    : QDialog(parent) {
    setObjectName(QStringLiteral("DuplicateReportDialog"));
    setWindowTitle(DUPLICATE_REPORT_TITLE);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(500, 500);
    setSizeGripEnabled(true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(10);
    heading = make_label(DUPLICATE_REPORT_HEADING, default_font, 14, true);
    heading->setWordWrap(true);
    v->addWidget(heading);
    text_box = new QTextEdit;
    text_box->setObjectName(QStringLiteral("duplicate_text"));
    text_box->setReadOnly(true);
    text_box->setLineWrapMode(QTextEdit::WidgetWidth);
    text_box->setFont(bank_font(default_font, 12));
    text_box->setStyleSheet(QStringLiteral("QTextEdit { color: black; background: white; }"));
    text_box->setFixedHeight(300);
    text_box->setPlainText(duplicate_report_text(duplicate_tracking));
    v->addWidget(text_box);
    ok_button = make_bank_button(QStringLiteral("확인"), default_font, 13);
    ok_button->setObjectName(QStringLiteral("ok_button"));
    ok_button->setMinimumSize(90, 30);
    v->addWidget(ok_button, 0, Qt::AlignHCenter);
    v->addStretch(1);
    QObject::connect(ok_button, &QPushButton::clicked, this, [this] { accept(); });
}

void show_duplicate_dialog(QWidget* parent, const DuplicateTracking& duplicate_tracking, const QString& default_font) {
    DuplicateReportDialog dialog(parent, duplicate_tracking, default_font);
    if (parent) {
        const QRect over = parent->frameGeometry();
        dialog.move(over.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
    // Above everything only for a moment: changing the flags hides a window, so it is shown again.
    QTimer::singleShot(ON_TOP_MS, &dialog, [&dialog] {
        if (!dialog.isVisible()) return;
        const QPoint at = dialog.pos();
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, false);
        dialog.move(at);
        dialog.show();
    });
    // A loop of its own rather than QDialog::exec(): exec() ends when the dialog is hidden, and
    // dropping the flag hides it for a moment. Only "확인", Escape or the close box end this one.
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    loop.exec(QEventLoop::DialogExec);
}

}  // namespace sorvik::bank
