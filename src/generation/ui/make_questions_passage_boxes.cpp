// The Make Questions dialog's passage-number boxes, one per tab: the box shows what its
// PassageBox in the state holds (grey while that is the hint), writes every edit back, and
// fetches the waiting rows or clears on its buttons; beside it the remember box, whose click is
// saved at once. The left column of each tab is built here.
#include "generation/make_questions_opening.h"
#include "generation/ui/make_questions_dialog_impl.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "shared/ui/dialogs.h"
#include "workbook/ui/clipboard_keys.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace sorvik::generation {

using namespace make_questions_look;

QTextEdit* MakeQuestionsDialog::Impl::passage_box(int index, PassageBox& box) {
    auto* e = new QTextEdit;
    e->setObjectName(QStringLiteral("passage_box:%1").arg(index));
    e->setAcceptRichText(false);
    e->setLineWrapMode(QTextEdit::WidgetWidth);
    e->setUndoRedoEnabled(true);
    e->setTabChangesFocus(true);
    e->setFont(font(11));
    boxes[index] = BoxView{e, &box, false};
    set_box_colour(boxes[index], false);
    e->installEventFilter(box_filter);
    // macOS: copy, cut, cleaned paste and select all by key code under any keyboard layout.
    if (workbook::current_clipboard_platform() == workbook::ClipboardPlatform::MacOS)
        new workbook::ui::TextBoxClipboard(e);
    QObject::connect(e, &QTextEdit::textChanged, q, [this, index] {
        if (syncing) return;
        BoxView& b = boxes[index];
        b.box->set_text(b.edit->toPlainText());
        set_box_colour(b, false);
        if (index == 2) update_passage_count();
    });
    return e;
}

void MakeQuestionsDialog::Impl::set_box_colour(BoxView& b, bool grey) {
    if (b.grey == grey && !b.edit->styleSheet().isEmpty()) return;
    b.grey = grey;
    b.edit->setStyleSheet(QStringLiteral("QTextEdit { background: white; color: %1; border: 1px solid #9AA69B;"
                                         " border-radius: 4px; }")
                              .arg(grey ? "grey" : "black"));
}

// The widget shows what the state holds: the text, grey while it is the hint.
void MakeQuestionsDialog::Impl::show_box(int index) {
    BoxView& b = boxes[index];
    {
        Sync s(*this);
        if (b.edit->toPlainText() != b.box->text) b.edit->setPlainText(b.box->text);
    }
    set_box_colour(b, b.box->hint_shown);
    if (index == 2) update_passage_count();
}

void MakeQuestionsDialog::Impl::focus_changed(QObject* watched, bool in) {
    for (int i = 0; i < 3; ++i)
        if (boxes[i].edit == watched) {
            if (in)
                boxes[i].box->focus_in();
            else
                boxes[i].box->focus_out();
            show_box(i);
        }
}

void MakeQuestionsDialog::Impl::fetch(int index) {
    const FetchStatus status = fetch_into_box(*boxes[index].box, runtime().excel_file);
    if (status == FetchStatus::NoWorkbook) ui::show_error(q, QStringLiteral("Error"), NO_WORKBOOK_MESSAGE);
    show_box(index);
}

void MakeQuestionsDialog::Impl::clear_box(int index) {
    boxes[index].box->show_hint();
    show_box(index);
}

void MakeQuestionsDialog::Impl::remember_clicked(int index, bool on) {
    static const QString* const keys[3] = {&PassageNumFile::KEY_문제, &PassageNumFile::KEY_자료,
                                           &PassageNumFile::KEY_실모};
    if (!passagenum.save_flag(*keys[index], on))
        app_logger().error(QStringLiteral("지문번호 기억 설정을 저장하지 못했습니다: ") + passagenum.path());
}

// The left column of a tab: label or count rows, the box, the remember box and its two buttons.
QWidget* MakeQuestionsDialog::Impl::left_column(int index, QWidget* head, PassageBox& box, int box_width,
                                                int box_height) {
    auto* col = new QWidget;
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    v->addWidget(head);
    QTextEdit* e = passage_box(index, box);
    e->setMinimumHeight(box_height);
    e->setFixedWidth(box_width);
    v->addWidget(e, 1);
    auto* rem = new TickBox(QStringLiteral("출제할 지문번호 기억 (%1)").arg(TAB_NAMES[index]));
    rem->setObjectName(QStringLiteral("remember:%1").arg(index));
    rem->setFont(font(9, true));
    rem->setStyleSheet(QStringLiteral("QCheckBox { color: #1E1E1E; }"));
    remember[index] = rem;
    QObject::connect(rem, &QCheckBox::clicked, q, [this, index](bool on) { remember_clicked(index, on); });
    v->addWidget(rem);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    QPushButton* get = box_button(QStringLiteral("대기열 가져오기"), QStringLiteral("fetch:%1").arg(index));
    QPushButton* clear = box_button(QStringLiteral("지우기"), QStringLiteral("clear:%1").arg(index));
    QObject::connect(get, &QPushButton::clicked, q, [this, index] { fetch(index); });
    QObject::connect(clear, &QPushButton::clicked, q, [this, index] { clear_box(index); });
    row->addWidget(get, 3);
    row->addWidget(clear, 2);
    v->addLayout(row);
    col->setFixedWidth(std::max(box_width, rem->sizeHint().width()));
    return col;
}

}  // namespace sorvik::generation
