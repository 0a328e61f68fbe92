// "Excel Merger Tool": a list of workbooks in merge order, and "Save", which asks for the output
// file, checks it and merges. Thin widgets over workbook/workbook_merger.h.
#pragma once

#include "workbook/workbook_merger.h"
#include "workbook/ui/tool_window.h"

#include <QStringList>

class QListWidget;
class QPushButton;

namespace sorvik::workbook::ui {

class ExcelMergerApp : public ToolWindow {
    Q_OBJECT
public:
    ExcelMergerApp(GridServices& services, QWidget* parent);
    void add_files();
    void clear_files();
    void move_up();
    void move_down();
    void update_file_list();
    void select_output_and_merge();
    void start_merging();

    QStringList excel_files;
    QString output_path;

    QPushButton* add_button = nullptr;
    QPushButton* clear_button = nullptr;
    QPushButton* up_button = nullptr;
    QPushButton* down_button = nullptr;
    QListWidget* file_list = nullptr;
    QPushButton* save_button = nullptr;

protected:
    void run_action() override {}

private:
    void move_selected(int delta);
    GridServices& services_;
};

}  // namespace sorvik::workbook::ui
