// The three sheet windows of the "편집" menu: delete the sheet shown when the window opened, add a
// new sheet, rename the sheet shown when the window opened. Thin widgets over the tools of
// workbook/sheet_tools.h; each keeps the workbook that was open when it opened.
#pragma once

#include "workbook/sheet_tools.h"
#include "workbook/ui/tool_window.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sorvik::workbook::ui {

class ExcelSheetDeleteApp : public ToolWindow {
    Q_OBJECT
public:
    ExcelSheetDeleteApp(GridServices& services, const QString& excel_file, QWidget* parent);
    void delete_sheet();
    const QString& sheet_name() const { return tool_.sheet_name(); }

    QLabel* message_label = nullptr;
    QPushButton* delete_button = nullptr;

protected:
    void run_action() override { delete_sheet(); }

private:
    SheetDeleteTool tool_;
};

class ExcelSheetCreateApp : public ToolWindow {
    Q_OBJECT
public:
    ExcelSheetCreateApp(GridServices& services, const QString& excel_file, QWidget* parent);
    void create_sheet();

    QLabel* prompt_label = nullptr;
    QLineEdit* entry = nullptr;
    QPushButton* confirm_button = nullptr;

protected:
    void run_action() override { create_sheet(); }

private:
    SheetCreateTool tool_;
};

class ExcelSheetRenameApp : public ToolWindow {
    Q_OBJECT
public:
    ExcelSheetRenameApp(GridServices& services, const QString& excel_file, QWidget* parent);
    void rename_sheet();
    const QString& sheet_name() const { return tool_.sheet_name(); }

    QLabel* prompt_label = nullptr;
    QLabel* current_label = nullptr;
    QLineEdit* entry = nullptr;
    QPushButton* confirm_button = nullptr;

protected:
    void run_action() override { rename_sheet(); }

private:
    SheetRenameTool tool_;
};

}  // namespace sorvik::workbook::ui
