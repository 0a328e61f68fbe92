// The message boxes and the save dialog that the question-bank logic shows, as an interface:
// the windows implement it through the dialog seam, so the logic stays free of widgets.
#pragma once

#include <QString>

namespace sorvik::bank {

class BankPrompts {
public:
    virtual ~BankPrompts() = default;
    virtual void show_info(const QString& title, const QString& text) = 0;
    virtual void show_warning(const QString& title, const QString& text) = 0;
    virtual void show_error(const QString& title, const QString& text) = 0;
    // Empty for Cancel.
    virtual QString ask_save_file_name(const QString& title, const QString& filter) = 0;
};

}  // namespace sorvik::bank
