/*
 * Builds three small windows on one pattern: the constructor creates the tool, then the widgets,
 * and both the button's click and the Return key lead to the same method. That method makes one
 * call to the tool and closes the window only on true, which also deletes the window. On false it
 * stays open for another try.
 */
#include "workbook/ui/sheet_windows.h"

#include "workbook/sheet_selector_model.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvik::workbook::ui {

namespace {

// `parent` is only the first owner: adding the entry to the panel's layout moves it into the
// panel. The object name is what the ToolEntry rule in ToolWindow's style sheet looks for.
QLineEdit* make_entry(QWidget* parent, const QFont& font, const QString& hint) {
    auto* entry = new QLineEdit(parent);
    entry->setObjectName(QStringLiteral("ToolEntry"));
    entry->setFont(font);
    entry->setFixedSize(300, 30);
    entry->setPlaceholderText(hint);
    return entry;
}

void add_centred(QVBoxLayout* layout, QWidget* w) { layout->addWidget(w, 0, Qt::AlignHCenter); }

}  // namespace

// ---- delete ----

ExcelSheetDeleteApp::ExcelSheetDeleteApp(GridServices& services, const QString& excel_file, QWidget* parent)
    : ToolWindow(QStringLiteral("ExcelSheetDeleteApp"), QStringLiteral("현재 유형 전체 삭제 툴"), 400, 170, parent),
      tool_(services, excel_file, services.sheet_selector().current(), message_shower()) {
    // The name comes from tool_, which was given the selector's current sheet at construction, so
    // the question names that sheet even if another one is shown later.
    message_label = make_label(QStringLiteral("선택된 유형(\"%1\")을 통째로 삭제합니다.\n삭제하면 되돌릴 수 없습니다. "
                                              "삭제하시겠습니까?")
                                   .arg(tool_.sheet_name()),
                               14);
    delete_button = make_action_button(QStringLiteral("삭제 실행"), 120, 35);
    panel_layout()->addWidget(message_label, 1);
    add_centred(panel_layout(), delete_button);
    connect(delete_button, &QPushButton::clicked, this, [this] { delete_sheet(); });
    // Space clicks the focused button. Return is not taken by it, as auto default is off, and
    // travels up to keyPressEvent() and run_action(), so both keys start the deletion.
    delete_button->setFocus();
}

void ExcelSheetDeleteApp::delete_sheet() {
    if (tool_.delete_sheet()) close();
}

// ---- create ----

ExcelSheetCreateApp::ExcelSheetCreateApp(GridServices& services, const QString& excel_file, QWidget* parent)
    : ToolWindow(QStringLiteral("ExcelSheetCreateApp"), QStringLiteral("새 시트 생성 툴"), 400, 200, parent),
      tool_(services, excel_file, message_shower()) {
    prompt_label = make_label(QStringLiteral("새 시트 이름을 입력하세요."), 12);
    prompt_label->setFixedHeight(40);
    entry = make_entry(this, pixel_font(14), QStringLiteral("시트 이름 입력"));
    confirm_button = make_action_button(QStringLiteral("확인"), 120, 35);
    panel_layout()->addWidget(prompt_label);
    add_centred(panel_layout(), entry);
    add_centred(panel_layout(), confirm_button);
    connect(confirm_button, &QPushButton::clicked, this, [this] { create_sheet(); });
    entry->setFocus();
}

// The name goes to the tool as typed, with no trimming here. On false the entry is left as it is,
// so the text can be corrected.
void ExcelSheetCreateApp::create_sheet() {
    if (tool_.create_sheet(entry->text())) close();
}

// ---- rename ----

ExcelSheetRenameApp::ExcelSheetRenameApp(GridServices& services, const QString& excel_file, QWidget* parent)
    : ToolWindow(QStringLiteral("ExcelSheetRenameApp"), QStringLiteral("현재 시트 이름 변경 툴"), 400, 250, parent),
      tool_(services, excel_file, services.sheet_selector().current(), message_shower()) {
    prompt_label = make_label(QStringLiteral("새로운 시트 이름을 입력하고 \"확인\" 버튼을 클릭하세요."), 12);
    prompt_label->setMinimumHeight(30);
    current_label = make_label(QStringLiteral("현재 시트 이름: ") + tool_.sheet_name(), 14);
    entry = make_entry(this, pixel_font(14), QStringLiteral("새 시트 이름 입력"));
    confirm_button = make_action_button(QStringLiteral("확인"), 120, 35);
    panel_layout()->addWidget(prompt_label);
    panel_layout()->addWidget(current_label);
    add_centred(panel_layout(), entry);
    add_centred(panel_layout(), confirm_button);
    connect(confirm_button, &QPushButton::clicked, this, [this] { rename_sheet(); });
    entry->setFocus();
}

void ExcelSheetRenameApp::rename_sheet() {
    if (tool_.rename_sheet(entry->text())) close();
}

}  // namespace sorvik::workbook::ui
