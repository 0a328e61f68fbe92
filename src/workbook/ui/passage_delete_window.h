// "현재 파일에서 지문 전체 삭제 툴": a modal window with the passage numbers of "대기열" as check boxes,
// a box for typed numbers, and the confirmation "경고" before the rows go. Thin widgets over
// workbook/passage_delete.h.
#pragma once

#include "workbook/passage_delete.h"
#include "workbook/ui/tool_window.h"

#include <QDialog>
#include <QList>
#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace sorvik::workbook::ui {

// The confirmation: the text centred and wrapped at 380 pixels, "취소" and "확인" below.
class DeletionConfirmation : public QDialog {
    Q_OBJECT
public:
    DeletionConfirmation(const QString& text, QWidget* parent);
    QLabel* text_label = nullptr;
    QPushButton* cancel_button = nullptr;
    QPushButton* ok_button = nullptr;
};

// Shows the confirmation over `parent` and waits: true for "확인".
bool deletion_confirmation_window(QWidget* parent, const QString& text);

class ExcelDeleteAppCurrent : public ToolWindow {
    Q_OBJECT
public:
    ExcelDeleteAppCurrent(GridServices& services, const QString& excel_file, QWidget* parent);
    void load_items_from_waiting_sheet();
    void execute_delete();
    // The ticked passage numbers in list order.
    QStringList ticked() const;

    // Asks before deleting (tests replace it): true for "확인".
    std::function<bool(const QString& text)> confirm;

    QLabel* intro_label = nullptr;
    QScrollArea* list_area = nullptr;
    QLabel* list_message = nullptr;          // instead of the check boxes when there are none
    QList<QCheckBox*> checkbox_vars;         // in the order of "대기열"
    QPlainTextEdit* manual_entry = nullptr;
    QCheckBox* exclude_waiting_var = nullptr;
    QPushButton* delete_button = nullptr;

protected:
    void run_action() override {}

private:
    PassageDeleteTool tool_;
    QVBoxLayout* list_layout_ = nullptr;
};

}  // namespace sorvik::workbook::ui
