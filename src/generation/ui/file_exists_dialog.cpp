/*
 * Asks what to do about an audio file that already exists and passes the reply to a callback
 * without blocking. A button stores its choice and closes the window, and the finished signal then
 * reads the choice and the check box. The destroyed signal covers a window that goes away without
 * finishing, and a holder shared by both handlers keeps the callback from running twice.
 */
#include "generation/ui/file_exists_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace sorvik::generation {

FileExistsDialog::FileExistsDialog(const QString& final_file_name, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FileExistsDialog"));
    setWindowTitle(QStringLiteral("파일 이름 중복"));
    setFixedSize(500, 170);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 10);
    auto* text = new QLabel(QStringLiteral("\n파일명 '%1'이 이미 존재합니다.\n어떻게 하시겠습니까?").arg(final_file_name));
    text->setObjectName(QStringLiteral("message"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, QString> choices[] = {
        {"덮어쓰기", QStringLiteral("overwrite")},
        {"다른 이름으로 저장", QStringLiteral("new_name")},
        {"건너뛰기", QStringLiteral("skip")},
    };
    buttons->addStretch(1);
    for (const auto& [label, choice] : choices) {
        auto* b = new QPushButton(QString::fromUtf8(label));
        b->setObjectName(choice);
        // Push buttons in a QDialog are auto-default otherwise, and Return would then pick a
        // choice unasked.
        b->setAutoDefault(false);
        // The handler needs its own copy: the choices array is gone once the constructor returns.
        const QString c = choice;
        QObject::connect(b, &QPushButton::clicked, this, [this, c] { dialog_choice(c); });
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    apply_to_all = new QCheckBox(QStringLiteral("전체 적용"));
    apply_to_all->setObjectName(QStringLiteral("apply_to_all"));
    auto* check_line = new QHBoxLayout;
    check_line->addStretch(1);
    check_line->addWidget(apply_to_all);
    check_line->addStretch(1);
    layout->addLayout(check_line);
}

void FileExistsDialog::dialog_choice(const QString& choice) {
    // Must be set before accept(), which emits finished, whose handler reads this member.
    result = choice;
    accept();
}

FileExistsDialog* custom_file_exists_dialog(QWidget* parent, const QString& final_file_name,
                                            std::function<void(const ExistingFileAnswer&)> answer) {
    auto* dialog = new FileExistsDialog(final_file_name, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Exactly one answer, whichever comes first: the window's end or its deletion.
    auto pending = std::make_shared<std::function<void(const ExistingFileAnswer&)>>(std::move(answer));
    auto give = [pending](const ExistingFileAnswer& a) {
        if (!*pending) return;
        // The callback is taken out and the holder emptied before the call, so a reply that
        // destroys the window finds nothing left to call.
        auto reply = std::move(*pending);
        *pending = nullptr;
        reply(a);
    };
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, give] { give(ExistingFileAnswer{dialog->result, dialog->apply_to_all->isChecked()}); });
    // Captures only give, never the dialog: when destroyed is emitted, the dialog's own members
    // are already gone. The empty choice counts as a skip in handle_existing_tts_file.
    QObject::connect(dialog, &QObject::destroyed, [give] { give(ExistingFileAnswer{}); });
    dialog->setModal(true);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

}  // namespace sorvik::generation
