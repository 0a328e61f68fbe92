/*
 * Builds the dialog in which the user enters passage numbers, ticks question types and levels,
 * orders the rows and starts the export. Ticks, row order and presets live in selection_: a click
 * changes that object first, and the boxes, rows and drop-downs are then brought into line with
 * it. The outside world is reached through callbacks in ctx_, each tested before it is called. The
 * constructor opens the selection, builds the widgets and only then fills the passage box and
 * draws the rows. Submitting checks and stores the input before the handover, and closing stores
 * it once.
 */
#include "export/ui/extract_window.h"

#include "shared/ui/dialogs.h"
#include "workbook/copy_manager.h"
#include "workbook/ui/clipboard_keys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik::booklet::ui {

namespace {

const QString BACKGROUND = QStringLiteral("#EFF3F0");
const QString BAND = QStringLiteral("#2B3D2D");
const QString BAND_TEXT = QStringLiteral("#FEF9E0");
const QString HOVER = QStringLiteral("#DDA15C");
const QString BOX_COLOUR = QStringLiteral("#CA7900");

QString button_style() {
    return QStringLiteral(
               "QPushButton { background: white; color: black; border: 1px solid #C8CCC9; border-radius: 4px; }"
               "QPushButton:hover { background: %1; }")
        .arg(HOVER);
}

// Calls `fn` for the events of one widget; owned by that widget.
class EventHook : public QObject {
public:
    EventHook(QObject* watched, std::function<bool(QEvent*)> fn) : QObject(watched), fn_(std::move(fn)) {
        watched->installEventFilter(this);
    }
    // The function's answer decides what becomes of the event: true stops it before the widget
    // sees it, false lets the widget handle it as usual.
    bool eventFilter(QObject*, QEvent* e) override { return fn_(e); }

private:
    std::function<bool(QEvent*)> fn_;
};

// A read-only drop-down that shows a text of its own until a choice ("조합 불러오기").
QComboBox* make_preset_combo(QWidget* parent, const QFont& font) {
    auto* combo = new QComboBox(parent);
    // Only an editable combo can show a text that is not in its list, which the prompts need. Its
    // line edit is then made read-only, so nothing can be typed into it.
    combo->setEditable(true);
    combo->lineEdit()->setReadOnly(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFixedWidth(130);
    combo->setFont(font);
    combo->setStyleSheet(QStringLiteral("QComboBox { background: white; color: black; }"
                                        "QComboBox QLineEdit { background: white; color: black; border: none; }"
                                        "QComboBox QAbstractItemView { background: white; color: black; "
                                        "selection-background-color: %1; }")
                             .arg(HOVER));
    // A click on the text opens the list, as on a read-only drop-down.
    new EventHook(combo->lineEdit(), [combo](QEvent* e) {
        // An editable combo does not open its list for a click on its text. The press is swallowed
        // so that the line edit does not also place a cursor or start a selection.
        if (e->type() == QEvent::MouseButtonPress) {
            combo->showPopup();
            return true;
        }
        return false;
    });
    return combo;
}

}  // namespace

ExtractWindow::ExtractWindow(ExtractWindowContext context, QWidget* parent)
    : QDialog(parent), ctx_(std::move(context)) {
    // context was moved from in the initialiser list, so only ctx_ may be read from here on.
    selection_ = std::make_unique<ExtractSelection>(ctx_.files, ctx_.sheet_names, ctx_.box_presets);
    setObjectName(QStringLiteral("extract_popup"));
    setWindowTitle(EXTRACT_WINDOW_TITLE);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QDialog#extract_popup { background: %1; }").arg(BACKGROUND));
    setFont(QFont(ctx_.font, 11));
#ifdef Q_OS_MACOS
    const int height = 680;
#else
    const int height = 600;
#endif
    resize(630, height);
    setMinimumSize(630, height);
    setSizeGripEnabled(true);

    // Comes before build, because the bottom band fills its two drop-downs with preset names from
    // selection_. The rows are drawn last, since redraw_checkboxes needs the rows_area that build
    // creates.
    selection_->open();
    build();

    // The passage-number box: the placeholder, then the remembered text or the queue's numbers.
    show_placeholder();
    // Both branches take the placeholder away first, because setPlainText alone would leave the
    // text in the placeholder's grey and placeholder_shown_ true. If there is nothing to put in,
    // the box stays empty until it loses the focus.
    if (!ctx_.remember) {
        hide_placeholder();
        text_input->setPlainText(append_waiting_numbers(QString(), ctx_.waiting_column));
    } else {
        hide_placeholder();
        text_input->setPlainText(load_text_input(ctx_.files.text_input));
    }

    redraw_checkboxes();
}

ExtractWindow::~ExtractWindow() = default;

// Returns what the box holds, and that is the placeholder itself while the hint shows. The submit
// and close paths pass it on as it is; the focus and fetch code compares it with
// PASSAGE_BOX_PLACEHOLDER.
QString ExtractWindow::box_text() const { return text_input ? text_input->toPlainText() : QString(); }

// ---- building

void ExtractWindow::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(build_top_area(), 1);
    outer->addWidget(build_bottom_band(), 0);

    // Command-Return on macOS (Qt's Ctrl), Control-Return elsewhere.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        // Qt has separate key codes for Return and for Enter on the number pad, so each
        // combination gets a shortcut of its own.
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        QObject::connect(s, &QShortcut::activated, this, [this] { 제출_selections_추출창(); });
    }

    // macOS: the text boxes get clipboard keys of their own; the main window's stay as they are.
    if (workbook::current_clipboard_platform() == workbook::ClipboardPlatform::MacOS) {
        new workbook::ui::TextBoxClipboard(text_input);
        new workbook::ui::TextBoxClipboard(preset_name_entry);
        new workbook::ui::TextBoxClipboard(row_order_name_entry);
    }
}

QWidget* ExtractWindow::build_top_area() {
    auto* top = new QWidget(this);
    // The grid has six columns: 0 and 1 stretch with the window and hold the passage box, while 2
    // to 5 hold the row list with its buttons above it. Row 0 carries the headings, row 1 the
    // buttons, and row 2 takes the spare height.
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, 100);
    for (int c = 3; c < 6; ++c) grid->setColumnMinimumWidth(c, 80);
    grid->setRowStretch(2, 1);

    const QFont heading_font(ctx_.font, 11, QFont::Bold);
    auto heading = [&](const QString& text, int column, int span) {
        auto* l = new QLabel(text, top);
        l->setFont(heading_font);
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
        grid->addWidget(l, 0, column, 1, span);
    };
    heading(QStringLiteral("추출할 지문번호 입력"), 0, 2);
    heading(QStringLiteral("유형 순서 변경"), 2, 1);
    heading(QStringLiteral("추출할 유형/난이도 선택"), 3, 3);

    auto button = [&](const QString& text, int width, int column) {
        auto* b = new QPushButton(text, top);
        b->setFixedHeight(25);
        // A width of 0 means the button fills its column: no fixed width is set, and the empty
        // alignment below lets the grid stretch it. "N 전체" with 70 keeps that width and stands
        // centred.
        if (width > 0) b->setFixedWidth(width);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(button_style());
        grid->addWidget(b, 1, column, width > 0 ? Qt::AlignHCenter : Qt::Alignment());
        return b;
    };
    fetch_button = button(QStringLiteral("대기열 가져오기"), 0, 0);
    clear_button = button(QStringLiteral("지우기"), 0, 1);
    reset_button = button(QStringLiteral("순서 초기화"), 85, 2);
    select_all_button = button(QStringLiteral("전체선택"), 70, 3);
    normal_all_button = button(QStringLiteral("N 전체"), 70, 4);
    hard_all_button = button(QStringLiteral("H 전체"), 70, 5);
    QObject::connect(fetch_button, &QPushButton::clicked, this, [this] { fetch_and_write_data_from_excel(); });
    QObject::connect(clear_button, &QPushButton::clicked, this, [this] { delect_extract_window(); });
    QObject::connect(reset_button, &QPushButton::clicked, this, [this] { reset_order(); });
    QObject::connect(select_all_button, &QPushButton::clicked, this, [this] { select_all(); });
    QObject::connect(normal_all_button, &QPushButton::clicked, this, [this] { toggle_all_checkboxes(LEVEL_NORMAL); });
    QObject::connect(hard_all_button, &QPushButton::clicked, this, [this] { toggle_all_checkboxes(LEVEL_HARD); });

    // The passage-number box with the remember box under it.
    auto* left = new QWidget(top);
    auto* left_col = new QVBoxLayout(left);
    left_col->setContentsMargins(0, 0, 0, 0);
    left_col->setSpacing(4);
    text_input = new QPlainTextEdit(left);
    text_input->setObjectName(QStringLiteral("text_input_to_extract"));
    text_input->setFont(QFont(ctx_.font, 14));
    text_input->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_input->setWordWrapMode(QTextOption::WordWrap);
    text_input->setUndoRedoEnabled(true);
    // The hint is real text in the box, so it has to go when the focus comes in and return when
    // the box is left with nothing but blanks. Returning false lets the box handle the focus event
    // itself as well.
    new EventHook(text_input, [this](QEvent* e) {
        if (e->type() == QEvent::FocusIn && box_text().trimmed() == PASSAGE_BOX_PLACEHOLDER) hide_placeholder();
        if (e->type() == QEvent::FocusOut && box_text().trimmed().isEmpty()) show_placeholder();
        return false;
    });
    left_col->addWidget(text_input, 1);
    remember_checkbox = new QCheckBox(QStringLiteral("추출할 지문번호 기억(추출용)"), left);
    // Set before the signal is connected, so the opening state is not reported through
    // remember_changed as if the user had clicked.
    remember_checkbox->setChecked(ctx_.remember);
    remember_checkbox->setStyleSheet(QStringLiteral("QCheckBox { color: black; }"
                                                    "QCheckBox::indicator { width: 15px; height: 15px; border: 2px "
                                                    "solid %1; border-radius: 3px; background: white; }"
                                                    "QCheckBox::indicator:checked { background: %1; }")
                                         .arg(BOX_COLOUR));
    QObject::connect(remember_checkbox, &QCheckBox::toggled, this, [this](bool on) {
        if (ctx_.remember_changed) ctx_.remember_changed(on);
    });
    left_col->addWidget(remember_checkbox, 0);
    grid->addWidget(left, 2, 0, 1, 2);

    // The scrollable list of rows.
    rows_area = new QScrollArea(top);
    rows_area->setObjectName(QStringLiteral("rows_area"));
    rows_area->setMinimumWidth(300);
    rows_area->setWidgetResizable(true);
    rows_area->setStyleSheet(QStringLiteral("QScrollArea { background: white; border: 1px solid #C8CCC9; }"));
    grid->addWidget(rows_area, 2, 2, 1, 4);
    return top;
}

QWidget* ExtractWindow::build_bottom_band() {
    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("bottom_band"));
    band->setStyleSheet(QStringLiteral("QFrame#bottom_band { background: %1; border: none; }"
                                       "QLabel { color: %2; background: transparent; }"
                                       "QLineEdit { background: white; color: black; }"
                                       "QCheckBox { color: %2; background: transparent; }"
                                       "QCheckBox::indicator { width: 17px; height: 17px; border: 2px solid %2; "
                                       "border-radius: 3px; background: white; }"
                                       "QCheckBox::indicator:checked { background: %3; }")
                            .arg(BAND, BAND_TEXT, BOX_COLOUR));
    auto* col = new QVBoxLayout(band);
    col->setContentsMargins(10, 8, 10, 10);
    col->setSpacing(6);
    const QFont font(ctx_.font, 11);

    auto small_button = [&](const QString& text, QWidget* parent) {
        auto* b = new QPushButton(text, parent);
        b->setFixedHeight(25);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(button_style());
        return b;
    };
    // The widgets come back through references to the member pointers, so one lambda makes both
    // preset lines. Both calls have to run before the lists are filled and the signals connected
    // below, which use those members.
    auto preset_line = [&](const QString& label, QLineEdit*& entry, QPushButton*& save, QComboBox*& combo,
                           QPushButton*& remove, const QString& prompt) {
        auto* line = new QHBoxLayout();
        line->setSpacing(6);
        auto* l = new QLabel(label, band);
        l->setFont(font);
        l->setFixedWidth(110);
        line->addWidget(l);
        entry = new QLineEdit(band);
        entry->setFixedWidth(130);
        entry->setFont(font);
        line->addWidget(entry);
        save = small_button(QStringLiteral("저장"), band);
        line->addWidget(save);
        combo = make_preset_combo(band, font);
        combo->setEditText(prompt);
        line->addWidget(combo);
        remove = small_button(QStringLiteral("삭제"), band);
        line->addWidget(remove);
        line->addStretch(1);
        col->addLayout(line);
    };
    preset_line(QStringLiteral("선택 조합 저장:"), preset_name_entry, preset_save_button, preset_combo,
                preset_delete_button, BOX_PRESET_PROMPT);
    preset_line(QStringLiteral("유형 순서 저장:"), row_order_name_entry, row_order_save_button, row_order_combo,
                row_order_delete_button, ROW_ORDER_PRESET_PROMPT);
    refresh_combo(preset_combo, selection_->box_preset_names(), BOX_PRESET_PROMPT);
    refresh_combo(row_order_combo, selection_->row_order_preset_names(), ROW_ORDER_PRESET_PROMPT);

    QObject::connect(preset_save_button, &QPushButton::clicked, this, [this] { save_preset(); });
    // activated comes only from a choice by the user, also when the same name is chosen again.
    // Filling the list or setting its text from code therefore does not load a preset.
    QObject::connect(preset_combo, &QComboBox::activated, this,
                     [this](int i) { EXPORT_QUESTIONS_load_preset_추출창(preset_combo->itemText(i)); });
    QObject::connect(preset_delete_button, &QPushButton::clicked, this, [this] { delete_preset(); });
    QObject::connect(row_order_save_button, &QPushButton::clicked, this, [this] { save_row_order_preset(); });
    QObject::connect(row_order_combo, &QComboBox::activated, this,
                     [this](int i) { load_row_order_preset_추출창(row_order_combo->itemText(i)); });
    QObject::connect(row_order_delete_button, &QPushButton::clicked, this, [this] { delete_row_order_preset(); });

    // "취소", "편집 옵션", "옵션 적용", "편집본 추출".
    auto* last = new QHBoxLayout();
    last->setSpacing(10);
    const QFont big(ctx_.font, 13, QFont::Bold);
    auto big_button = [&](const QString& text) {
        auto* b = new QPushButton(text, band);
        b->setFixedSize(100, 30);
        b->setFont(big);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(button_style());
        return b;
    };
    last->addStretch(1);
    cancel_button = big_button(QStringLiteral("취소"));
    last->addWidget(cancel_button);
    edit_options_button = big_button(QStringLiteral("편집 옵션"));
    last->addWidget(edit_options_button);
    applyoption_checkbox = new QCheckBox(QStringLiteral("옵션 적용"), band);
    applyoption_checkbox->setFont(big);
    // Only the exact text "1" ticks the box. It is set before the connection below, so opening the
    // window does not save the option again.
    applyoption_checkbox->setChecked(ctx_.applyoption == QStringLiteral("1"));
    last->addWidget(applyoption_checkbox);
    submit_button = big_button(QStringLiteral("편집본 추출"));
    last->addWidget(submit_button);
    last->addStretch(1);
    col->addLayout(last);

    QObject::connect(cancel_button, &QPushButton::clicked, this, [this] { on_popup_close(); });
    QObject::connect(edit_options_button, &QPushButton::clicked, this, [this] {
        if (ctx_.open_edit_options) ctx_.open_edit_options();
    });
    QObject::connect(applyoption_checkbox, &QCheckBox::toggled, this, [this](bool) { save_applyoption_state(); });
    QObject::connect(submit_button, &QPushButton::clicked, this, [this] { 제출_selections_추출창(); });
    return band;
}

void ExtractWindow::refresh_combo(QComboBox* combo, const QStringList& names, const QString& shown) {
    // A combo that gets items while empty selects the first and shows it. Index -1 undoes that,
    // and it has to come before setEditText because it clears the shown text. The signals are
    // blocked so that listeners hear nothing of these steps.
    combo->blockSignals(true);
    combo->clear();
    combo->addItems(names);
    combo->setCurrentIndex(-1);
    combo->setEditText(shown);
    combo->blockSignals(false);
}

// ---- the passage-number box

void ExtractWindow::show_placeholder() {
    text_input->setPlainText(PASSAGE_BOX_PLACEHOLDER);
    text_input->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #FFFFF8; color: grey; }"));
    placeholder_shown_ = true;
}

void ExtractWindow::hide_placeholder() {
    text_input->clear();
    text_input->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #FFFFF8; color: black; }"));
    placeholder_shown_ = false;
}

void ExtractWindow::fetch_and_write_data_from_excel() {
    const WaitingColumn column = ctx_.read_waiting_column ? ctx_.read_waiting_column() : WaitingColumn{};
    switch (column.status) {
    case WaitingColumn::NoWorkbook:
        sorvik::ui::show_error(this, QStringLiteral("Error"), NO_WORKBOOK_FOR_FETCH_TEXT);
        return;
    case WaitingColumn::NoWaitingSheet:
        return;
    case WaitingColumn::ReadFailed:
        sorvik::ui::show_error(this, QStringLiteral("Error"),
                               QStringLiteral("'대기열' 시트를 읽지 못했습니다: ") + column.error);
        return;
    case WaitingColumn::Ok:
        break;
    }
    // The placeholder must go before box_text is read again, or it would be handed on as the
    // user's own text together with the fetched numbers.
    if (box_text().trimmed() == PASSAGE_BOX_PLACEHOLDER) hide_placeholder();
    text_input->setPlainText(append_waiting_numbers(box_text(), column.values));
}

void ExtractWindow::delect_extract_window() {
    // The box is cleared before the focus moves to the dialog, so that the FocusOut hook finds it
    // empty and shows the hint. If the box did not have the focus, no such event comes, and the
    // check below does it instead.
    text_input->clear();
    setFocus();
    // The box lost the focus empty: its hint comes back.
    if (!text_input->hasFocus() && box_text().trimmed().isEmpty()) show_placeholder();
}

// ---- the rows

void ExtractWindow::redraw_checkboxes() {
    selection_->redraw();

    // The old list goes after the event that asked for the redraw (it may be its own button).
    if (QWidget* old = rows_area->takeWidget()) old->deleteLater();
    // Both hold pointers to widgets of the old list, which is about to be deleted, so they are
    // emptied before the new rows fill them.
    boxes.clear();
    row_frames.clear();

    auto* list = new QWidget();
    list->setObjectName(QStringLiteral("rows_list"));
    list->setStyleSheet(QStringLiteral("QWidget#rows_list { background: white; }"));
    auto* grid = new QGridLayout(list);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);

    const QFont name_font(ctx_.font, 10, QFont::Bold);
    const QFont box_font(ctx_.font, 11);
    const auto& lines = selection_->lines();
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const RowLine& line = lines[i];
        auto* frame = new QFrame(list);
        frame->setObjectName(QStringLiteral("row_frame"));
        frame->setFixedWidth(230);
        frame->setMinimumHeight(14);
        frame->setStyleSheet(QStringLiteral("QFrame#row_frame { background: %1; border-radius: 5px; }"
                                            "QPushButton { background: transparent; color: black; border: none; }"
                                            "QPushButton:hover { background: %2; border-radius: 3px; }"
                                            "QLabel { background: transparent; color: black; }")
                                 .arg(line.frame_colour, HOVER));
        auto* h = new QHBoxLayout(frame);
        h->setContentsMargins(4, 1, 4, 1);
        h->setSpacing(2);
        auto* up = new QPushButton(QStringLiteral("▲"), frame);
        auto* down = new QPushButton(QStringLiteral("▼"), frame);
        for (QPushButton* b : {up, down}) {
            b->setFixedSize(22, 18);
            b->setCursor(Qt::PointingHandCursor);
            h->addWidget(b);
        }
        // The button keeps the row's position at the time of drawing: ▲ in row 3 calls move_row(3,
        // -1). After a successful move the whole list is redrawn, which gives the buttons their
        // new positions.
        QObject::connect(up, &QPushButton::clicked, this, [this, i] { move_row(i, -1); });
        QObject::connect(down, &QPushButton::clicked, this, [this, i] { move_row(i, +1); });
        auto* name = new QLabel(line.name, frame);
        name->setFont(name_font);
        name->setMinimumWidth(80);
        h->addWidget(name, 1);
        grid->addWidget(frame, i, 0);
        row_frames.emplace_back(frame);

        for (const RowBox& box : line.boxes) {
            auto* cb = new QCheckBox(box.label, list);
            cb->setFont(box_font);
            cb->setStyleSheet(QStringLiteral("QCheckBox { color: black; }"
                                             "QCheckBox::indicator { width: 17px; height: 17px; border: 2px solid %1; "
                                             "border-radius: 3px; background: white; }"
                                             "QCheckBox::indicator:checked { background: %1; }")
                                  .arg(BOX_COLOUR));
            // Set before toggled is connected, so restoring a tick does not write it back into
            // selection_.
            cb->setChecked(selection_->state(box.key));
            // The lambda outlives this loop step, so it holds its own copy of the key and not a
            // reference to box.
            const QString key = box.key;
            QObject::connect(cb, &QCheckBox::toggled, this, [this, key](bool on) { selection_->set_state(key, on); });
            // Grid column 0 holds the row frame, so a box with column 0 goes into grid column 1. A
            // column that a row does not use stays empty, which keeps the boxes of different rows
            // in line.
            grid->addWidget(cb, i, 1 + box.column);
            boxes[box.key] = cb;
        }
    }
    grid->setColumnStretch(3, 1);
    // The grid row after the last line takes the spare height, so a short list stays together at
    // the top: with 20 lines that is grid row 20.
    grid->setRowStretch(static_cast<int>(lines.size()), 1);
    rows_area->setWidget(list);
    // The list is as wide as its rows and boxes with room for the vertical scroll bar beside
    // them, so no box is cut and the list never scrolls sideways.
    const int needed =
        list->sizeHint().width() + rows_area->verticalScrollBar()->sizeHint().width() + 2 * rows_area->frameWidth();
    // 300 is the lower limit. A list 340 wide with a scroll bar of 15 and a frame of 1 needs 340 +
    // 15 + 2 = 357; one of 270 would need only 287 and gets 300.
    rows_area->setMinimumWidth(std::max(300, needed));
}

// Brings the ticks into line with selection_ without building the list anew, which is enough where
// the rows and their order are unchanged.
void ExtractWindow::refresh_boxes() {
    for (auto& [key, cb] : boxes) {
        if (!cb) continue;
        // setChecked would otherwise emit toggled, and that handler writes into selection_ while
        // the states are being read from it here.
        const QSignalBlocker block(cb);
        cb->setChecked(selection_->state(key));
    }
}

void ExtractWindow::move_row(int index, int direction) {
    if (selection_->move_row(index, direction)) redraw_checkboxes();
}

void ExtractWindow::reset_order() {
    selection_->reset_order();
    redraw_checkboxes();
    // A preset named in the drop-down no longer describes the order on screen, so the prompt takes
    // its place.
    row_order_combo->setEditText(ROW_ORDER_PRESET_PROMPT);
}

void ExtractWindow::select_all() {
    selection_->select_all();
    refresh_boxes();
}

void ExtractWindow::toggle_all_checkboxes(const QString& level) {
    selection_->toggle_all_checkboxes(level);
    refresh_boxes();
}

// ---- presets

void ExtractWindow::save_preset() {
    const QString name = preset_name_entry->text();
    // A refused name leaves the list and the entry as they were. selection_ gets the text as
    // typed; trimming here is for the shown name only.
    if (!selection_->save_preset(name)) return;
    refresh_combo(preset_combo, selection_->box_preset_names(), name.trimmed());
}

void ExtractWindow::EXPORT_QUESTIONS_load_preset_추출창(const QString& name) {
    selection_->load_preset(name);
    refresh_boxes();
    preset_combo->setEditText(name);
}

void ExtractWindow::delete_preset() {
    // The shown text is the name to delete, so selection_ may also be handed the prompt or an
    // empty text when no preset was chosen. Afterwards this drop-down shows nothing, while the
    // row-order one goes back to its prompt.
    selection_->delete_preset(preset_combo->currentText());
    refresh_combo(preset_combo, selection_->box_preset_names(), QString());
}

void ExtractWindow::save_row_order_preset() {
    // Read before the entry is cleared. The entry is emptied even when the name is refused, unlike
    // that of the box presets.
    const QString name = row_order_name_entry->text();
    row_order_name_entry->clear();
    if (!selection_->save_row_order_preset(name)) return;
    refresh_combo(row_order_combo, selection_->row_order_preset_names(), name.trimmed());
}

void ExtractWindow::load_row_order_preset_추출창(const QString& name) {
    if (selection_->load_row_order_preset(name)) redraw_checkboxes();
    // The list follows the file as it was just read.
    refresh_combo(row_order_combo, selection_->row_order_preset_names(), name);
}

void ExtractWindow::delete_row_order_preset() {
    selection_->delete_row_order_preset(row_order_combo->currentText());
    refresh_combo(row_order_combo, selection_->row_order_preset_names(), ROW_ORDER_PRESET_PROMPT);
}

// ---- "옵션 적용", "편집본 추출", Cancel

void ExtractWindow::save_applyoption_state() {
    // Runs at every toggle, so the option is passed on and saved at once, without waiting for the
    // export or the close.
    const QString value = applyoption_checkbox->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (ctx_.applyoption_changed) ctx_.applyoption_changed(value);
    selection_->save_applyoption(value);
}

// The order matters: a rejected input shows its message and returns with the window open and
// nothing handed over. The settings record is written after the check has passed, and the choice
// is taken from selection_ only then, as the last step before save_document_as.
void ExtractWindow::제출_selections_추출창() {
    const QString applyoption = applyoption_checkbox->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto error = selection_->check_and_store_for_export(box_text(), applyoption)) {
        sorvik::ui::show_error(this, QStringLiteral("오류"), *error);
        return;
    }
    if (ctx_.write_settings_record) ctx_.write_settings_record();
    const ExportChoice choice = selection_->store_before_handover();
    // The handover closes this window after a saved booklet (deleted later, not now).
    if (ctx_.save_document_as) ctx_.save_document_as(this, choice);
}

// Cancel takes the same way out as the Escape key and the title bar's close button, which QDialog
// also sends to reject.
void ExtractWindow::on_popup_close() { reject(); }

void ExtractWindow::reject() {
    if (!closing_) {
        // Set before the calls, so the text is stored and closed runs once, even if the callback
        // leads back here. Both happen before QDialog::reject, while the dialog and its text box
        // still exist.
        closing_ = true;
        selection_->store_on_close(box_text());
        if (ctx_.closed) ctx_.closed();
    }
    QDialog::reject();
}

}  // namespace sorvik::booklet::ui
