/*
 * Builds two windows that start sorting tools. In the first, the radio buttons write the chosen
 * method straight into tool_.sorting_method, and the tool then says whether the button for the
 * current sheet is enabled. The run methods of both windows pass no arguments and close the window
 * only when the tool returns true.
 */
#include "workbook/ui/sorting_windows.h"

#include <QButtonGroup>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sorvik::workbook::ui {

CombinedSortingApp::CombinedSortingApp(GridServices& services, QWidget* parent)
    : ToolWindow(QStringLiteral("CombinedSortingApp"), QStringLiteral("지문번호 정렬 툴"), 400, 200, parent,
                 Size::AtLeast),
      tool_(services, message_shower()) {
    const QString texts[3] = {QStringLiteral("지문번호를 기준으로 오름차순 정렬합니다."),
                              QStringLiteral("지문번호를 기준으로 내림차순 정렬합니다."),
                              QStringLiteral("대기열의 지문번호 순서에 따라 모든 시트를 정렬합니다.")};
    group_ = new QButtonGroup(this);
    auto* panel = panel_layout();
    for (int i = 0; i < 3; ++i) {
        method_buttons[i] = new QRadioButton(texts[i]);
        method_buttons[i]->setObjectName(QStringLiteral("ToolRadio"));
        method_buttons[i]->setFont(pixel_font(12));
        // The ids are the method numbers, index plus one: the third button, i = 2, sets
        // sorting_method to 3.
        group_->addButton(method_buttons[i], i + 1);
        panel->addWidget(method_buttons[i]);
    }
    // Comes before the signals are connected, so no handler runs: sorting_method keeps the tool's
    // own starting value, which has to be 1 to agree with this button.
    method_buttons[0]->setChecked(true);
    current_button = make_action_button(QStringLiteral("현재 유형만 실행"), 160, 40);
    all_button = make_action_button(QStringLiteral("전체 유형 실행"), 160, 40);
    auto* row = new QHBoxLayout;
    row->addWidget(current_button);
    row->addStretch();
    row->addWidget(all_button);
    panel->addStretch();
    panel->addLayout(row);

    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        tool_.sorting_method = id;
        update_buttons();
    });
    // idClicked comes only from clicks, idToggled also from setChecked() in code. A change toggles
    // two buttons, the old one off and the new one on, and only the latter carries the new id.
    // When both handlers run they store the same id.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on) return;
        tool_.sorting_method = id;
        update_buttons();
    });
    connect(current_button, &QPushButton::clicked, this, [this] { execute_sorting_current(); });
    connect(all_button, &QPushButton::clicked, this, [this] { execute_sorting_all(); });
    update_buttons();
    method_buttons[0]->setFocus();
}

void CombinedSortingApp::update_buttons() { current_button->setEnabled(tool_.current_allowed()); }

void CombinedSortingApp::execute_sorting_current() {
    if (tool_.execute_sorting_current()) close();
}

void CombinedSortingApp::execute_sorting_all() {
    if (tool_.execute_sorting_all()) close();
}

ExcelSheetSortingApp::ExcelSheetSortingApp(GridServices& services, QWidget* parent)
    : ToolWindow(QStringLiteral("ExcelSheetSortingApp"), QStringLiteral("유형순서 정렬 및 빈 시트 삭제 툴"), 400, 250,
                 parent, Size::AtLeast),
      tool_(services, message_shower()) {
    description_label = make_label(SheetOrderTool::description(), 12);
    // Fits the panel at the minimum width: 400 less twice 20 around the panel and twice 8 inside
    // it leaves 344.
    description_label->setFixedWidth(340);
    description_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    run_button = make_action_button(QStringLiteral("실행"), 120, 40);
    panel_layout()->addWidget(description_label, 1, Qt::AlignHCenter);
    panel_layout()->addWidget(run_button, 0, Qt::AlignHCenter);
    connect(run_button, &QPushButton::clicked, this, [this] { execute_sheet_sorting(); });
    run_button->setFocus();
}

void ExcelSheetSortingApp::execute_sheet_sorting() {
    if (tool_.execute_sheet_sorting()) close();
}

}  // namespace sorvik::workbook::ui
