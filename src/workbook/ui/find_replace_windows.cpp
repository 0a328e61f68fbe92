/*
 * Builds two tool windows from shared helpers for titled radio groups, text boxes and captioned
 * columns, and hands their contents to the tool object each window owns. The constructors place
 * the widgets in the panel and a run button in the bottom bar, and tie the button's click to
 * run(). There the widgets are read afresh and passed on as plain strings, so no copy of the input
 * is kept between runs.
 */
#include "workbook/ui/find_replace_windows.h"

#include "workbook/copy_manager.h"
#include "workbook/ui/clipboard_keys.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sorvik::workbook::ui {

// The text of the checked button is the value itself, so rewording a button changes what the tools
// receive. With nothing checked the result is a null QString, not a default option.
QString RadioChoice::value() const {
    for (QRadioButton* b : buttons)
        if (b->isChecked()) return b->text();
    return QString();
}

// Compares the whole text, case included, and gives nullptr when no button carries it, so a caller
// has to check the result.
QRadioButton* RadioChoice::button(const QString& text) const {
    for (QRadioButton* b : buttons)
        if (b->text() == text) return b;
    return nullptr;
}

namespace {

// The group's buttons in `columns` columns, filled row by row; `chosen` checked.
RadioChoice radio_choice(QWidget* parent, const QString& title, const QStringList& options, const QString& chosen,
                         int columns, const std::function<QRadioButton*(const QString&, QWidget*)>& make) {
    // RadioChoice holds plain pointers: `parent` owns the box, and the box owns the group and the
    // buttons. Copies of it all point to the same widgets and are dead once the window is gone.
    RadioChoice c;
    c.box = new QGroupBox(title, parent);
    c.box->setObjectName(QStringLiteral("ToolGroup"));
    c.group = new QButtonGroup(c.box);
    auto* grid = new QGridLayout(c.box);
    grid->setContentsMargins(6, 8, 6, 4);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < options.size(); ++i) {
        QRadioButton* b = make(options[i], c.box);
        // A `chosen` that equals none of the options leaves no button checked, and value() then
        // returns an empty text.
        b->setChecked(options[i] == chosen);
        c.group->addButton(b, i);
        c.buttons << b;
        // The quotient is the row and the remainder the column: with 2 columns, option 3 lands in
        // row 1, column 1. `columns` must not be 0.
        grid->addWidget(b, i / columns, i % columns);
    }
    return c;
}

QPlainTextEdit* make_text_box(QWidget* parent, int width, int height, const QFont& font) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QStringLiteral("ToolText"));
    box->setFixedSize(width, height);
    box->setFont(font);
    // macOS: copy, cut, cleaned paste and select all by key code under any keyboard layout.
    if (current_clipboard_platform() == ClipboardPlatform::MacOS) new TextBoxClipboard(box);
    return box;
}

QVBoxLayout* labelled(QLabel* label, QWidget* below) {
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(label);
    column->addWidget(below);
    column->addStretch();
    return column;
}

}  // namespace

FindReplaceWindow::FindReplaceWindow(GridServices& services, QWidget* parent)
    : ToolWindow(QStringLiteral("FindReplaceWindow"), QStringLiteral("찾아 바꾸기"), 760, 270, parent),
      tool_(services, message_shower()) {
    set_panel_margin(10);
    auto make = [this](const QString& t, QWidget* p) { return make_radio(t, p); };
    find_box = make_text_box(panel(), 200, 150, pixel_font(13));
    // Tab moves the focus on from here. In replace_box the Qt default stays, so Tab types a tab
    // character into the replacement text.
    find_box->setTabChangesFocus(true);
    replace_box = make_text_box(panel(), 200, 150, pixel_font(13));
    section = radio_choice(panel(), QStringLiteral("적용할 부분"), FIND_SECTIONS, FIND_SECTIONS.front(), 2, make);
    type_ = radio_choice(panel(), QStringLiteral("적용할 유형"), {CURRENT_TYPE, ALL_TYPES}, CURRENT_TYPE, 1, make);
    case_sensitivity =
        radio_choice(panel(), QStringLiteral("대소문자 구분"), {CASE_SENSITIVE, CASE_INSENSITIVE}, CASE_SENSITIVE, 1, make);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addLayout(labelled(make_label(QStringLiteral("찾기"), 13), find_box));
    auto* arrow = make_label(QStringLiteral("→"), 18);
    arrow->setStyleSheet(QStringLiteral("background: transparent;"));
    arrow->setFixedWidth(30);
    row->addWidget(arrow);
    row->addLayout(labelled(make_label(QStringLiteral("바꾸기"), 13), replace_box));
    row->addSpacing(4);
    row->addWidget(section.box, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(type_.box);
    right->addWidget(case_sensitivity.box);
    right->addStretch();
    row->addLayout(right);
    row->addStretch();
    panel_layout()->addLayout(row);

    QHBoxLayout* bar = add_bottom_bar(44);
    run_button = make_action_button(QStringLiteral("실행"), 100, 32);
    bar->addStretch();
    bar->addWidget(run_button);
    bar->addStretch();
    connect(run_button, &QPushButton::clicked, this, [this] { run(); });
    find_box->setFocus();
}

// The texts go over untouched, with line breaks as \n and no trimming or check for empty input
// here. Nothing comes back from the tool.
void FindReplaceWindow::run() {
    tool_.on_find_replace_confirm(find_box->toPlainText(), replace_box->toPlainText(), section.value(), type_.value(),
                                  case_sensitivity.value());
}

NumberEditWindow::NumberEditWindow(GridServices& services, QWidget* parent)
    : ToolWindow(QStringLiteral("NumberEditWindow"), QStringLiteral("지문번호 일괄수정 툴"), 500, 200, parent),
      tool_(services, message_shower()) {
    set_panel_margin(8);
    auto make = [this](const QString& t, QWidget* p) { return make_radio(t, p); };
    text_box = make_text_box(panel(), 200, 100, pixel_font(13));
    position = radio_choice(panel(), QStringLiteral("추가할 위치"), {ADD_BEFORE, ADD_AFTER}, ADD_BEFORE, 1, make);
    type_ = radio_choice(panel(), QStringLiteral("적용할 유형"), {ALL_TYPES, CURRENT_TYPE}, ALL_TYPES, 1, make);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addLayout(labelled(make_label(QStringLiteral("지문번호 앞/뒤에 추가할 문자열"), 12), text_box));
    auto* groups = new QVBoxLayout;
    groups->setSpacing(2);
    groups->addWidget(position.box);
    groups->addWidget(type_.box);
    groups->addStretch();
    row->addLayout(groups);
    // Tighter than the base's 8 pixels because the height is fixed at 200: less the bar of 40,
    // twice 8 around the panel and twice 4 inside it, 136 remain for the caption, 2 of spacing and
    // the text box of 100.
    panel_layout()->setContentsMargins(6, 4, 6, 4);
    panel_layout()->addLayout(row);

    QHBoxLayout* bar = add_bottom_bar(40);
    run_button = make_action_button(QStringLiteral("실행"), 100, 30);
    bar->addStretch();
    bar->addWidget(run_button);
    bar->addStretch();
    connect(run_button, &QPushButton::clicked, this, [this] { run(); });
    text_box->setFocus();
}

void NumberEditWindow::run() { tool_.on_number_edit_confirm(text_box->toPlainText(), position.value(), type_.value()); }

}  // namespace sorvik::workbook::ui
