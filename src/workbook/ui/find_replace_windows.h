// "찾아 바꾸기" and "지문번호 일괄수정 툴": two small non-modal windows of fixed size that stay open
// after each run. Thin widgets over workbook/find_replace.h.
#pragma once

#include "workbook/find_replace.h"
#include "workbook/ui/tool_window.h"

#include <QList>

class QButtonGroup;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace sorvik::workbook::ui {

// A titled group of radio buttons with one chosen.
struct RadioChoice {
    QGroupBox* box = nullptr;
    QButtonGroup* group = nullptr;
    QList<QRadioButton*> buttons;
    QString value() const;
    QRadioButton* button(const QString& text) const;
};

class FindReplaceWindow : public ToolWindow {
    Q_OBJECT
public:
    FindReplaceWindow(GridServices& services, QWidget* parent);
    // "실행": the boxes' whole texts and the three choices.
    void run();

    QPlainTextEdit* find_box = nullptr;
    QPlainTextEdit* replace_box = nullptr;
    RadioChoice section, type_, case_sensitivity;
    QPushButton* run_button = nullptr;

protected:
    // Return belongs to the boxes (a line end); the button runs the tool.
    void run_action() override {}

private:
    FindReplaceTool tool_;
};

class NumberEditWindow : public ToolWindow {
    Q_OBJECT
public:
    NumberEditWindow(GridServices& services, QWidget* parent);
    void run();

    QPlainTextEdit* text_box = nullptr;
    RadioChoice position, type_;
    QPushButton* run_button = nullptr;

protected:
    void run_action() override {}

private:
    NumberEditTool tool_;
};

}  // namespace sorvik::workbook::ui
