/*
 * Lists passage numbers as check boxes above a free text entry and hands both to a
 * PassageDeleteTool, along with one callback that asks for confirmation and one that closes the
 * window. The constructor first builds the scroll list, then fills it from the waiting list read
 * through the tool's store. execute_delete() only collects the input; when to ask, delete and
 * close is left to the tool.
 */
#include "workbook/ui/passage_delete_window.h"

#include "shared/ui/font_handler.h"
#include "workbook/copy_manager.h"
#include "workbook/ui/clipboard_keys.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvik::workbook::ui {

DeletionConfirmation::DeletionConfirmation(const QString& text, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DeletionConfirmation"));
    setWindowTitle(QStringLiteral("경고"));
    setModal(true);
    QFont f(font_handler().font_family());
    f.setPixelSize(13);
    setFont(f);
    setStyleSheet(QStringLiteral("QDialog#DeletionConfirmation { background: white; border: 1px solid #5d6b62; }"
                                 "QDialog#DeletionConfirmation QLabel { color: black; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);
    text_label = new QLabel(text, this);
    text_label->setWordWrap(true);
    text_label->setAlignment(Qt::AlignCenter);
    text_label->setFixedWidth(380);
    layout->addWidget(text_label, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    cancel_button = new QPushButton(QStringLiteral("취소"), this);
    ok_button = new QPushButton(QStringLiteral("확인"), this);
    for (QPushButton* b : {cancel_button, ok_button}) {
        b->setFixedWidth(100);
        // With auto default off, neither button becomes the dialog's default, so a Return does not
        // confirm a deletion. It takes a click, or Space on the focused button.
        b->setAutoDefault(false);
    }
    row->addStretch();
    row->addWidget(cancel_button);
    row->addSpacing(20);
    row->addWidget(ok_button);
    row->addStretch();
    layout->addLayout(row);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_button, &QPushButton::clicked, this, &QDialog::accept);
    // Sized to its text, and not resizable.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// exec() runs its own event loop until the box is answered, so the box can live on the stack.
// Cancel, Escape and closing the box all end as Rejected and give false.
bool deletion_confirmation_window(QWidget* parent, const QString& text) {
    DeletionConfirmation box(text, parent);
    return box.exec() == QDialog::Accepted;
}

ExcelDeleteAppCurrent::ExcelDeleteAppCurrent(GridServices& services, const QString& excel_file, QWidget* parent)
    : ToolWindow(QStringLiteral("ExcelDeleteAppCurrent"), QStringLiteral("현재 파일에서 지문 전체 삭제 툴"), 640, 500, parent,
                 Size::AtLeast),
      tool_(services, excel_file, message_shower()) {
    // Lowers the minimum of 640 x 500 that Size::AtLeast has set: the window still opens 500 high
    // but can be shrunk to 400.
    setMinimumSize(640, 400);
    // Replaces the non-modal setting made by ToolWindow, which has to happen before the window is
    // shown.
    setModal(true);
    confirm = [this](const QString& text) { return deletion_confirmation_window(this, text); };

    intro_label = make_label(QStringLiteral("아래의 지문을 현재 작업중인 파일의 모든 유형에서 삭제합니다.\n(현재 파일 경로: ") +
                                 format_file_path(excel_file) + QStringLiteral(")"),
                             13);
    panel_layout()->addWidget(intro_label);
    panel_layout()->addWidget(make_label(QStringLiteral("삭제할 지문번호에 체크하세요"), 13));

    list_area = new QScrollArea(panel());
    list_area->setWidgetResizable(true);
    list_area->setStyleSheet(QStringLiteral("QScrollArea { background: white; border: 1px solid #b8c0bb; }"));
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("DeleteList"));
    inner->setStyleSheet(QStringLiteral("QWidget#DeleteList { background: white; }"));
    list_layout_ = new QVBoxLayout(inner);
    list_layout_->setContentsMargins(8, 6, 8, 6);
    list_layout_->setSpacing(2);
    list_area->setWidget(inner);
    panel_layout()->addWidget(list_area, 1);

    panel_layout()->addWidget(make_label(QStringLiteral("삭제할 지문번호 임의 입력:"), 13));
    manual_entry = new QPlainTextEdit(panel());
    manual_entry->setObjectName(QStringLiteral("ToolText"));
    manual_entry->setFixedHeight(60);
    manual_entry->setFont(pixel_font(13));
    manual_entry->setTabChangesFocus(true);
    if (current_clipboard_platform() == ClipboardPlatform::MacOS) new TextBoxClipboard(manual_entry);
    panel_layout()->addWidget(manual_entry);

    auto* bottom = new QHBoxLayout;
    exclude_waiting_var = new QCheckBox(QStringLiteral("대기열에서는 삭제 제외"), panel());
    exclude_waiting_var->setObjectName(QStringLiteral("ToolCheck"));
    exclude_waiting_var->setFont(pixel_font(13));
    delete_button = make_action_button(QStringLiteral("삭제 실행"), 120, 40);
    bottom->addWidget(exclude_waiting_var);
    bottom->addStretch();
    bottom->addWidget(delete_button);
    panel_layout()->addLayout(bottom);
    connect(delete_button, &QPushButton::clicked, this, [this] { execute_delete(); });

    load_items_from_waiting_sheet();
    setFocus();
}

// Adds to list_layout_ and checkbox_vars without clearing them and ends with a stretch, so it is
// meant to run once per window, after the constructor has made the layout. An empty message adds
// no label.
void ExcelDeleteAppCurrent::load_items_from_waiting_sheet() {
    const WaitingList list = load_waiting_list(tool_.store(), tool_.excel_file());
    if (!list.message.isEmpty()) {
        list_message = new QLabel(list.message);
        list_message->setFont(pixel_font(13));
        list_message->setStyleSheet(list.message_in_red ? QStringLiteral("color: red; background: white;")
                                                        : QStringLiteral("color: blue; background: white;"));
        list_layout_->addWidget(list_message);
    }
    for (const QString& n : list.numbers) {
        auto* box = new QCheckBox(n);
        box->setObjectName(QStringLiteral("ToolCheck"));
        box->setFont(pixel_font(13));
        box->setStyleSheet(QStringLiteral("color: black; background: white;"));
        checkbox_vars << box;
        list_layout_->addWidget(box);
    }
    list_layout_->addStretch();
}

// Reads each number back from the text of its box, so the boxes must show the bare number with
// nothing added. The list is empty when none is ticked, and typed numbers are not part of it.
QStringList ExcelDeleteAppCurrent::ticked() const {
    QStringList out;
    for (QCheckBox* b : checkbox_vars)
        if (b->isChecked()) out << b->text();
    return out;
}

// `confirm` is read at each call, so a replacement set after construction takes effect. close()
// only schedules the deletion of the window, so tool_, a member of it, is still there when the
// callback returns.
void ExcelDeleteAppCurrent::execute_delete() {
    tool_.execute_delete(ticked(), manual_entry->toPlainText(), exclude_waiting_var->isChecked(), confirm,
                         [this] { close(); });
}

}  // namespace sorvik::workbook::ui
