// The BankPrompts of the program's own message boxes and save dialog (shared/ui/dialogs.h):
// widget code, so it stands with the widgets, and the bank's logic knows only BankPrompts.
#pragma once

#include "bank/bank_prompts.h"
#include "shared/ui/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace sorvik::bank {

class StandardBankPrompts : public BankPrompts {
public:
    explicit StandardBankPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void show_info(const QString& title, const QString& text) override { ui::show_info(parent_, title, text); }
    void show_warning(const QString& title, const QString& text) override { ui::show_warning(parent_, title, text); }
    void show_error(const QString& title, const QString& text) override { ui::show_error(parent_, title, text); }
    QString ask_save_file_name(const QString& title, const QString& filter) override {
        return ui::get_save_file_name(parent_, title, QString(), filter);
    }

private:
    QPointer<QWidget> parent_;
};

}  // namespace sorvik::bank
