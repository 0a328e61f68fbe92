// The GridHost whose message boxes and file dialogs are the program's own (shared/ui/dialogs.h).
// Header-only on purpose: the core library carries no widget code, and this is compiled only
// where the widgets are (the main window, and tests that answer the dialogs).
#pragma once

#include "shared/ui/dialogs.h"
#include "workbook/workbook_grid.h"

class QWidget;

namespace sorvik::workbook {

class StandardGridHost : public GridHost {
public:
    explicit StandardGridHost(QWidget* dialog_parent = nullptr) : parent_(dialog_parent) {}
    void set_dialog_parent(QWidget* parent) { parent_ = parent; }

    void show_error(const QString& title, const QString& text) override { sorvik::ui::show_error(parent_, title, text); }
    void show_info(const QString& title, const QString& text) override { sorvik::ui::show_info(parent_, title, text); }
    QString ask_open_file_name(const QString& filter) override {
        return sorvik::ui::get_open_file_name(parent_, QString(), QString(), filter);
    }
    QString ask_save_file_name(const QString& filter) override {
        return sorvik::ui::get_save_file_name(parent_, QString(), QString(), filter);
    }

private:
    QWidget* parent_;
};

}  // namespace sorvik::workbook
