// The GridHost whose message boxes and file dialogs are the program's own (shared/ui/dialogs.h):
// widget code, so it stands with the widgets, and the plain logic knows only GridHost. The tests
// that drive the grid without the main window (which is a GridHost itself) answer its dialogs.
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
