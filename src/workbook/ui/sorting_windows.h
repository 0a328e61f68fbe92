// The two windows of the "정렬" menu: "지문번호 정렬 툴" orders rows by passage number (one sheet or
// all, or every sheet as "대기열" lists the numbers), "유형순서 정렬 및 빈 시트 삭제 툴" puts the sheets
// into the standard order and removes the empty ones. Thin widgets over workbook/sheet_sorting.h.
#pragma once

#include "workbook/sheet_sorting.h"
#include "workbook/ui/tool_window.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;

namespace sorvik::workbook::ui {

class CombinedSortingApp : public ToolWindow {
    Q_OBJECT
public:
    CombinedSortingApp(GridServices& services, QWidget* parent);
    int sorting_method() const { return tool_.sorting_method; }
    // Enables "현재 유형만 실행" exactly while method 1 or 2 is chosen.
    void update_buttons();
    void execute_sorting_current();
    void execute_sorting_all();

    QRadioButton* method_buttons[3] = {nullptr, nullptr, nullptr};
    QPushButton* current_button = nullptr;
    QPushButton* all_button = nullptr;

protected:
    // Return does nothing here: a stray Return must not rewrite every sheet of the workbook.
    void run_action() override {}

private:
    CombinedSortingTool tool_;
    QButtonGroup* group_ = nullptr;
};

class ExcelSheetSortingApp : public ToolWindow {
    Q_OBJECT
public:
    ExcelSheetSortingApp(GridServices& services, QWidget* parent);
    void execute_sheet_sorting();

    QLabel* description_label = nullptr;
    QPushButton* run_button = nullptr;

protected:
    // Return does nothing here either: the run removes sheets. The focused button takes Space.
    void run_action() override {}

private:
    SheetOrderTool tool_;
};

}  // namespace sorvik::workbook::ui
