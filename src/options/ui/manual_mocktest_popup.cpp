/*
 * Lets the user compose a mock test row by row in a modal window and passes the selection to a
 * callback. The model holds the truth: a handler writes the user's choice into model_, then
 * show_row or show_all_rows copies the model back into the widgets. row_widgets_ runs parallel to
 * the model's rows, so entry i of both must mean the same row, and adding or deleting has to
 * change both before anything is redrawn. Presets and bulk tools change many rows at once and end
 * in a full redraw. start() lets the model check the rows, then runs the callback and closes,
 * while cancel() only closes.
 */
#include "options/ui/manual_mocktest_popup.h"

#include "shared/app_paths.h"
#include "options/ui/seam_boxes.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/wheel_focus.h"

#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvik::options {

namespace {

const char* const C_DARK = "#2B3D2D";
const char* const C_CREAM = "#FEF9E0";
const char* const C_HOVER = "#DDA15C";
const char* const C_ROWS = "#F4F1E4";

// Minimum widths of the seven columns, headings and rows alike.
const int kColumnWidths[7] = {40, 200, 130, 100, 60, 50, 50};

// The arguments fill %1 and %2, and the hover colour fills %3, so buttons differ in their resting
// colours but share hover and disabled looks. Both arguments are pasted in as stylesheet colours,
// so a name such as "white" works as well as a hex value.
QString button_style(const char* bg, const char* fg) {
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid #8A8A7A; border-radius: 3px;"
                          " padding: 2px 8px; }"
                          " QPushButton:hover { background: %3; }"
                          " QPushButton:disabled { background: #E2E2DC; color: #9A9A9A; border-color: #C8C8C0; }")
        .arg(bg, fg, C_HOVER);
}

}  // namespace

// The boxes of the model and the presets, through the dialog seam over this window.
class ManualMocktestPopup::Boxes : public SeamBoxes {
public:
    using SeamBoxes::SeamBoxes;
};

// The members are initialised in the order the class declares them: ctx_ first, then boxes_, then
// model_. That is why model_ reads ctx_ and not the moved-from `context`, and why ctx_ must stay
// declared before model_. Without a store the passage list is empty and the window still opens.
ManualMocktestPopup::ManualMocktestPopup(ManualMocktestContext context, QWidget* parent)
    : QDialog(parent),
      ctx_(std::move(context)),
      boxes_(std::make_unique<Boxes>(this)),
      model_(ctx_.store ? read_passage_list(*ctx_.store, ctx_.excel_file) : QStringList(), ctx_.실모rows,
             ctx_.실모rows_with_hard_level, ctx_.has_manual_text) {
    setObjectName(QStringLiteral("ManualMocktestPopup"));
    setWindowTitle(QStringLiteral("실전모의고사 수동출제"));
    setMinimumSize(690, 500);
    resize(690, 500);
    setModal(true);
    setFont(ui_font(10));
    setStyleSheet(QStringLiteral("QDialog#ManualMocktestPopup { background: %1; }").arg(C_ROWS));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(build_header());

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("rows_scroll"));
    // The area follows the width of the viewport and grows in height with its rows; the scroll bar
    // then covers what does not fit.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    rows_area_ = new QWidget;
    rows_area_->setObjectName(QStringLiteral("rows_area"));
    rows_area_->setStyleSheet(QStringLiteral("QWidget#rows_area { background: %1; }").arg(C_ROWS));
    auto* outer = new QVBoxLayout(rows_area_);
    outer->setContentsMargins(8, 6, 8, 6);
    outer->setSpacing(4);
    rows_grid_ = new QGridLayout;
    rows_grid_->setHorizontalSpacing(6);
    rows_grid_->setVerticalSpacing(4);
    for (int c = 0; c < 7; ++c) rows_grid_->setColumnMinimumWidth(c, kColumnWidths[c]);
    // Column 7 holds no widget. It takes the spare width when the window is widened, so the seven
    // real columns keep their places under the headings, whose grid does the same.
    rows_grid_->setColumnStretch(7, 1);
    outer->addLayout(rows_grid_);
    // "+" sits in the outer layout and not in the grid, so it stays below the last row however
    // many rows there are and needs no moving when rows change.
    plus_ = new QPushButton(QStringLiteral("+"));
    plus_->setObjectName(QStringLiteral("add_row"));
    plus_->setFixedSize(40, 25);
    plus_->setFont(ui_font(12, true));
    plus_->setStyleSheet(button_style(C_CREAM, "#1E1E1E"));
    QObject::connect(plus_, &QPushButton::clicked, this, [this] { add_row(); });
    outer->addWidget(plus_, 0, Qt::AlignLeft);
    outer->addStretch(1);
    scroll_->setWidget(rows_area_);
    layout->addWidget(scroll_, 1);

    QDir().mkpath(app_data_dir());
    // A negative count is treated as 0, and the window then opens with no rows and just "+".
    const long long initial = ctx_.count > 0 ? ctx_.count : 0;
    // The opening rows skip add_row(), which would lay out the grid and queue a scroll to the
    // bottom for each one. Layout and filling happen once after the loop instead.
    for (long long i = 0; i < initial; ++i) {
        model_.add_row();
        make_row_widgets(model_.row_count() - 1);
    }
    layout_rows();
    show_all_rows();

    // The bar must be built before fill_preset_combo() below, because build_bar() creates
    // preset_combo_. presets_ must exist by then too, since the names come from it.
    layout->addWidget(build_bar());

    presets_ = std::make_unique<ManualMocktestPresets>(app_data_file(MANUAL_MOCKTEST_PRESETS_FILE), *boxes_);
    fill_preset_combo(QString());

    // Return goes to the entries and drop-downs, never to a button that happens to have the focus.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

    // Qt gives the main Return key and the keypad Enter key different codes, so each needs its own
    // shortcut. They work wherever the focus is in this window.
    auto* start_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    start_key->setContext(Qt::WindowShortcut);
    QObject::connect(start_key, &QShortcut::activated, this, [this] { start(); });
    auto* start_enter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    start_enter->setContext(Qt::WindowShortcut);
    QObject::connect(start_enter, &QShortcut::activated, this, [this] { start(); });
}

// The child widgets are destroyed by the base class, after model_, row_widgets_ and the other
// members are gone. A signal sent during that teardown would run a lambda on dead members, so the
// connections to this window are cut first.
ManualMocktestPopup::~ManualMocktestPopup() {
    for (QObject* o : findChildren<QObject*>()) QObject::disconnect(o, nullptr, this, nullptr);
}

QFont ManualMocktestPopup::ui_font(int points, bool bold) const {
    QFont f(ctx_.default_font);
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// The headings live in their own grid outside the scroll area, so they stay put while the rows
// scroll. They line up with the rows only because both grids use kColumnWidths, a spacing of 6 and
// a left margin of 8; change these in both places.
QWidget* ManualMocktestPopup::build_header() {
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("header"));
    header->setAttribute(Qt::WA_StyledBackground, true);
    header->setStyleSheet(QStringLiteral("QWidget#header { background: %1; } QLabel { color: %2; }").arg(C_DARK, C_CREAM));
    auto* grid = new QGridLayout(header);
    grid->setContentsMargins(8, 6, 8 + 14, 6);  // the rows' scroll bar takes room on the right
    grid->setHorizontalSpacing(6);
    const QString titles[7] = {QStringLiteral("번호"), QStringLiteral("대기열에서 지문 선택"), QStringLiteral("문제유형 선택"),
                               QStringLiteral("난이도 선택"), QStringLiteral("출제방식"), QStringLiteral("옵션"),
                               QStringLiteral("삭제")};
    for (int c = 0; c < 7; ++c) {
        auto* l = new QLabel(titles[c]);
        l->setFont(ui_font(11, true));
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(kColumnWidths[c]);
        grid->setColumnMinimumWidth(c, kColumnWidths[c]);
        grid->addWidget(l, 0, c);
    }
    grid->setColumnStretch(7, 1);
    return header;
}

// Also sets preset_combo_ and preset_name_, which the preset methods use without a null check. The
// bar is returned without a parent and gets one when the constructor adds it to the layout.
QWidget* ManualMocktestPopup::build_bar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("bar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("QWidget#bar { background: %1; } QLabel { color: %2; }").arg(C_DARK, C_CREAM));
    auto* v = new QVBoxLayout(bar);
    v->setContentsMargins(10, 8, 10, 8);
    v->setSpacing(6);
    auto button = [this](const QString& text, const QString& name, bool bold = false) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        b->setFont(ui_font(10, bold));
        b->setStyleSheet(button_style(C_CREAM, "#1E1E1E"));
        return b;
    };

    auto* upper = new QHBoxLayout;
    upper->setSpacing(6);
    auto* load_label = new QLabel(QStringLiteral("문제유형 불러오기:"));
    load_label->setFont(ui_font(10, true));
    upper->addWidget(load_label);
    preset_combo_ = new QComboBox;
    preset_combo_->setObjectName(QStringLiteral("preset_combo"));
    preset_combo_->setEditable(false);
    preset_combo_->setFixedWidth(180);
    preset_combo_->setStyleSheet(QStringLiteral("QComboBox { background: white; color: #1E1E1E; padding: 1px 4px; }"));
    // `activated` comes from a choice by the user, not from setCurrentIndex(). Refilling the
    // drop-down therefore applies no preset, while choosing the name already shown applies it
    // again.
    QObject::connect(preset_combo_, &QComboBox::activated, this,
                     [this](int i) { preset_chosen(preset_combo_->itemText(i)); });
    upper->addWidget(preset_combo_);
    QPushButton* del = button(QStringLiteral("삭제"), QStringLiteral("preset_delete"));
    QObject::connect(del, &QPushButton::clicked, this, [this] { delete_preset(); });
    upper->addWidget(del);
    upper->addStretch(1);
    preset_name_ = new QLineEdit;
    preset_name_->setObjectName(QStringLiteral("preset_name"));
    preset_name_->setPlaceholderText(QStringLiteral("저장할 프리셋 이름"));
    preset_name_->setFixedWidth(180);
    preset_name_->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: #1E1E1E; padding: 1px 4px; }"));
    upper->addWidget(preset_name_);
    QPushButton* save = button(QStringLiteral("저장"), QStringLiteral("preset_save"));
    QObject::connect(save, &QPushButton::clicked, this, [this] { save_preset(); });
    upper->addWidget(save);
    v->addLayout(upper);

    auto* lower = new QHBoxLayout;
    lower->setSpacing(6);
    QPushButton* random = button(QStringLiteral("유형 랜덤"), QStringLiteral("random_types"));
    // The model does the work first and returns a message if it refuses; bulk() then shows either
    // that message or the new rows.
    QObject::connect(random, &QPushButton::clicked, this, [this] { bulk(model_.random_types(rng_)); });
    QPushButton* first = button(QStringLiteral("1번 유형 전체 적용"), QStringLiteral("first_type_to_all"));
    QObject::connect(first, &QPushButton::clicked, this, [this] { bulk(model_.apply_first_type_to_all()); });
    QPushButton* hard = button(QStringLiteral("난이도 전부 Hard"), QStringLiteral("all_hard"));
    // all_hard() gives back no refusal to show, so this redraws the rows directly and does not go
    // through bulk().
    QObject::connect(hard, &QPushButton::clicked, this, [this] {
        model_.all_hard();
        show_all_rows();
    });
    lower->addWidget(random);
    lower->addWidget(first);
    lower->addWidget(hard);
    lower->addStretch(1);
    QPushButton* cancel_button = button(QStringLiteral("취소"), QStringLiteral("cancel"), true);
    QObject::connect(cancel_button, &QPushButton::clicked, this, [this] { cancel(); });
    QPushButton* start_button = button(QStringLiteral("출제시작"), QStringLiteral("start"), true);
    QObject::connect(start_button, &QPushButton::clicked, this, [this] { start(); });
    lower->addWidget(cancel_button);
    lower->addWidget(start_button);
    v->addLayout(lower);
    return bar;
}

// ---- rows ----

void ManualMocktestPopup::make_row_widgets(int index) {
    // Builds the widgets of one row and stores them at `index`, but neither places nor fills them.
    // The caller must add the row to the model, then call layout_rows() for the grid position and
    // show_row() for the values.
    RowWidgets w;
    w.number = new QLabel;
    w.number->setAlignment(Qt::AlignCenter);
    w.number->setFixedSize(kColumnWidths[0] - 6, 22);
    w.number->setStyleSheet(QStringLiteral("QLabel { background: #D6D6D0; color: #333333; border-radius: 3px; }"));
    w.number->setFont(ui_font(9, true));

    const QString combo_style =
        QStringLiteral("QComboBox { background: white; color: #1E1E1E; padding: 1px 4px; }"
                       " QComboBox:disabled { background: #E8E8E2; color: #8A8A8A; }");
    w.passage = new QComboBox;
    w.passage->setObjectName(QStringLiteral("passage"));
    // With no passages the drop-down gets one blank entry, so it is not an empty list.
    w.passage->addItems(model_.passage_list().isEmpty() ? QStringList{QString()} : model_.passage_list());
    // The placeholder is visible while the current index is -1, which is how show_row() displays a
    // row without a passage.
    w.passage->setPlaceholderText(NO_PASSAGE);
    // The width is fixed so that a long passage name cannot widen the column and push the row out
    // of line with the headings.
    w.passage->setFixedWidth(kColumnWidths[1] - 6);
    w.passage->setStyleSheet(combo_style);
    w.type = new QComboBox;
    w.type->setObjectName(QStringLiteral("type"));
    w.type->addItems(model_.types());
    w.type->setFixedWidth(kColumnWidths[2] - 6);
    w.type->setMaxVisibleItems(20);
    w.type->setStyleSheet(combo_style);
    w.level = new QComboBox;
    w.level->setObjectName(QStringLiteral("level"));
    w.level->setFixedWidth(kColumnWidths[3] - 6);
    w.level->setStyleSheet(combo_style);
    // The wheel over the list scrolls it; a row changes only by a drop-down that has the focus.
    for (QComboBox* box : {w.passage, w.type, w.level}) ui::wheel_only_with_focus(box);
    w.status = new QLabel;
    w.status->setObjectName(QStringLiteral("status"));
    w.status->setAlignment(Qt::AlignCenter);
    w.status->setMinimumWidth(kColumnWidths[4] - 6);
    w.status->setFont(ui_font(10, true));
    w.option = new QPushButton(QStringLiteral("옵션"));
    w.option->setObjectName(QStringLiteral("option"));
    w.option->setFixedWidth(kColumnWidths[5] - 2);
    w.option->setStyleSheet(button_style("white", "#333333"));
    w.remove = new QPushButton(QStringLiteral("-"));
    w.remove->setObjectName(QStringLiteral("remove"));
    w.remove->setFixedWidth(kColumnWidths[6] - 14);
    w.remove->setFont(ui_font(11, true));
    w.remove->setStyleSheet(button_style(C_CREAM, "#1E1E1E"));

    // The lambdas keep the widget and look up its index at the time of the signal, because
    // deletions shift the rows. With four rows, deleting index 1 moves the third row from index 2
    // to 1; a stored 2 would then change the row that used to be fourth.
    QObject::connect(w.passage, &QComboBox::activated, this, [this, box = w.passage](int) {
        const int i = index_of(box);
        if (i < 0) return;
        model_.set_passage(i, box->currentText());
        show_row(i);
    });
    QObject::connect(w.type, &QComboBox::activated, this, [this, box = w.type](int) {
        const int i = index_of(box);
        if (i < 0) return;
        // A new type can change whether Hard is offered, so the whole row is shown again and not
        // just the type.
        model_.set_type(i, box->currentText());
        show_row(i);
    });
    QObject::connect(w.level, &QComboBox::activated, this, [this, box = w.level](int) {
        const int i = index_of(box);
        if (i < 0) return;
        model_.set_level(i, box->currentText());
        show_row(i);
    });
    QObject::connect(w.option, &QPushButton::clicked, this, [this, b = w.option] { option_pressed(b); });
    QObject::connect(w.remove, &QPushButton::clicked, this, [this, b = w.remove] {
        const int i = index_of(b);
        if (i >= 0) delete_row(i);
    });
    // The constructor switches this off only for buttons that exist at that point. Rows added
    // later with "+" depend on these two lines to keep Return away from their buttons.
    w.option->setAutoDefault(false);
    w.remove->setAutoDefault(false);
    // Inserting at `index` keeps this list in the order of the model's rows, which index_of() and
    // show_row() rely on.
    row_widgets_.insert(row_widgets_.begin() + index, w);
}

// Finds the row that owns a control by comparing pointers. The number and status labels are left
// out because no handler looks a row up by them. A widget whose row has been deleted gives -1, and
// callers must check for that before touching the model.
int ManualMocktestPopup::index_of(QObject* row_widget) const {
    for (std::size_t i = 0; i < row_widgets_.size(); ++i) {
        const RowWidgets& w = row_widgets_[i];
        if (row_widget == w.passage || row_widget == w.type || row_widget == w.level || row_widget == w.option ||
            row_widget == w.remove)
            return static_cast<int>(i);
    }
    return -1;
}

// Safe to repeat after a change: adding a widget that is already in the grid moves it to the new
// cell. After a deletion the later rows thus close the gap, and their numbers are written again
// from 1.
void ManualMocktestPopup::layout_rows() {
    for (std::size_t i = 0; i < row_widgets_.size(); ++i) {
        const RowWidgets& w = row_widgets_[i];
        const int r = static_cast<int>(i);
        rows_grid_->addWidget(w.number, r, 0, Qt::AlignCenter);
        rows_grid_->addWidget(w.passage, r, 1, Qt::AlignLeft);
        rows_grid_->addWidget(w.type, r, 2, Qt::AlignLeft);
        rows_grid_->addWidget(w.level, r, 3, Qt::AlignLeft);
        rows_grid_->addWidget(w.status, r, 4, Qt::AlignCenter);
        rows_grid_->addWidget(w.option, r, 5, Qt::AlignCenter);
        rows_grid_->addWidget(w.remove, r, 6, Qt::AlignCenter);
        w.number->setText(QString::number(r + 1));
    }
}

// Copies one row from the model to its widgets and never the other way, so an edit must reach the
// model before this is called or it is overwritten here.
void ManualMocktestPopup::show_row(int index) {
    const ComposerRow& r = model_.row(index);
    RowWidgets& w = row_widgets_.at(static_cast<std::size_t>(index));
    // Clearing, filling and selecting below would send index-change signals although the user
    // chose nothing; they are held back until the method returns.
    QSignalBlocker b1(w.passage), b2(w.type), b3(w.level);
    w.number->setText(QString::number(index + 1));
    // Index -1 brings up the placeholder. findText() also returns -1 for a passage that is not in
    // the list, so such a row looks unselected while the model still holds its text.
    w.passage->setCurrentIndex(r.passage == NO_PASSAGE ? -1 : w.passage->findText(r.passage));
    w.type->setCurrentIndex(w.type->findText(r.type));
    // The levels are rebuilt each time because they depend on the type. A row that offers Hard
    // lists Normal and Hard; any other row lists Normal alone and its drop-down is disabled.
    w.level->clear();
    w.level->addItems(r.hard_offered ? QStringList{QStringLiteral("Normal"), QStringLiteral("Hard")}
                                     : QStringList{QStringLiteral("Normal")});
    w.level->setCurrentIndex(w.level->findText(r.level));
    w.level->setEnabled(r.hard_offered);
    w.status->setText(r.manual ? STATUS_MANUAL : STATUS_AUTO);
    w.status->setStyleSheet(r.manual ? QStringLiteral("QLabel { color: #D00000; }")
                                     : QStringLiteral("QLabel { color: black; }"));
    w.option->setEnabled(model_.option_enabled(index));
}

void ManualMocktestPopup::show_all_rows() {
    for (int i = 0; i < model_.row_count(); ++i) show_row(i);
}

void ManualMocktestPopup::add_row() {
    // The model comes first because it supplies the index at which the widgets are inserted, and
    // show_row() needs both sides in place.
    const int index = model_.add_row();
    make_row_widgets(index);
    layout_rows();
    show_row(index);
    // The new row and "+" under it come into view.
    QTimer::singleShot(0, this, [this] {
        // The scroll range grows only once the new row has been laid out, so this runs from the
        // event loop; read straight away, maximum() could still be the old end. The timer is tied
        // to this window and does not fire after it is destroyed.
        if (scroll_) scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->maximum());
    });
}

void ManualMocktestPopup::delete_row(int index) {
    if (index < 0 || index >= model_.row_count()) return;
    model_.delete_row(index);
    // The pointers are copied before the erase, since that shifts the later entries down and would
    // leave a reference on the next row's widgets.
    RowWidgets w = row_widgets_[static_cast<std::size_t>(index)];
    row_widgets_.erase(row_widgets_.begin() + index);
    for (QWidget* widget : {static_cast<QWidget*>(w.number), static_cast<QWidget*>(w.passage),
                            static_cast<QWidget*>(w.type), static_cast<QWidget*>(w.level),
                            static_cast<QWidget*>(w.status), static_cast<QWidget*>(w.option),
                            static_cast<QWidget*>(w.remove)}) {
        // Leaving the grid does not hide a widget, as it is still a child of the rows area, hence
        // hide(). Deletion is put off with deleteLater() because the call usually comes from the
        // click of this row's own "-" button, which must outlive its signal.
        rows_grid_->removeWidget(widget);
        widget->hide();
        widget->deleteLater();
    }
    // Every row after the deleted one has a new index, so positions, numbers and contents are all
    // renewed.
    layout_rows();
    show_all_rows();
}

void ManualMocktestPopup::option_pressed(QPushButton* button) {
    const int i = index_of(button);
    if (i < 0) return;
    const std::optional<LauncherCall> call = model_.launcher_for(i, this);
    // If the model has no launcher for this row, or the context came without call_launcher, the
    // press does nothing.
    if (!call || !ctx_.call_launcher) return;
    ctx_.call_launcher(call->launcher, call->args);
}

// Row numbers count from 1 and model indices from 0: 3 becomes index 2, while 0 becomes -1 and is
// ignored, as is a number past the last row. Without a row number the key argument is not used.
void ManualMocktestPopup::update_current_status_label수동실모(std::optional<int> row_idx,
                                                          const QString& passage_id유형난이도합본) {
    if (row_idx) {
        const int index = *row_idx - 1;
        if (index < 0 || index >= model_.row_count()) return;
        model_.set_status_from_key(index, passage_id유형난이도합본);
        show_row(index);
        return;
    }
    model_.refresh_all_statuses();
    show_all_rows();
}

// This getter and the two below take a number from 1, so 1 reads model row 0. A number outside the
// rows gives an empty string, which lets a caller ask about a row that has since been deleted.
QString ManualMocktestPopup::row_type(int row_number) const {
    return row_number >= 1 && row_number <= model_.row_count() ? model_.row(row_number - 1).type : QString();
}

QString ManualMocktestPopup::row_level(int row_number) const {
    return row_number >= 1 && row_number <= model_.row_count() ? model_.row(row_number - 1).level : QString();
}

QString ManualMocktestPopup::row_passage(int row_number) const {
    return row_number >= 1 && row_number <= model_.row_count() ? model_.row(row_number - 1).passage : QString();
}

// `refusal` is the result of a tool that has already run on the model. A message means it
// declined, so the rows are not redrawn; no message means the model may have changed in any row.
void ManualMocktestPopup::bulk(const std::optional<ComposerMessage>& refusal) {
    if (refusal) {
        boxes_->show(*refusal);
        return;
    }
    show_all_rows();
}

// ---- presets ----

void ManualMocktestPopup::fill_preset_combo(const QString& shown) {
    // Rebuilds the list from presets_ and selects `shown`. An empty or unknown name selects
    // nothing, and the placeholder appears: the prompt if there are presets, otherwise blank.
    QSignalBlocker b(preset_combo_);
    preset_combo_->clear();
    const QStringList names = presets_->names();
    preset_combo_->addItems(names);
    preset_combo_->setPlaceholderText(names.isEmpty() ? QString() : PRESET_PROMPT);
    preset_combo_->setCurrentIndex(shown.isEmpty() ? -1 : preset_combo_->findText(shown));
}

void ManualMocktestPopup::preset_chosen(const QString& name) {
    // A name that presets_ does not know leaves the rows untouched. The pointer refers to data
    // held by presets_, so it is used at once and not kept.
    const nlohmann::ordered_json* preset = presets_->find(name);
    if (!preset) return;
    model_.apply_preset(*preset);
    show_all_rows();
}

void ManualMocktestPopup::save_preset() {
    const QString name = preset_name_->text().trimmed();
    // save() gets the text as typed, along with the message boxes. If it returns false, the
    // drop-down and the typed name stay as they are, so the user can edit the name and try again.
    if (!presets_->save(preset_name_->text(), model_.preset_of_rows(), *boxes_)) return;
    fill_preset_combo(name);
    preset_name_->clear();
}

void ManualMocktestPopup::delete_preset() {
    // What the drop-down shows: a name, the prompt, or nothing.
    const QString shown =
        preset_combo_->currentIndex() >= 0 ? preset_combo_->currentText() : preset_combo_->placeholderText();
    // With nothing selected, remove() receives the prompt or an empty string in place of a name.
    // When it returns false, the drop-down is left alone.
    if (!presets_->remove(shown, *boxes_)) return;
    const QStringList names = presets_->names();
    // The first remaining name is shown but not applied: selecting it from code does not send
    // `activated`, so the rows keep their current types.
    fill_preset_combo(names.isEmpty() ? QString() : names.first());
}

// ---- start and cancel ----

void ManualMocktestPopup::start() {
    // The model decides whether the rows can be used. On a refusal its message is shown and the
    // window stays open with the rows intact.
    const ManualMocktestModel::Start s = model_.check_start(ctx_.저장된동형문제샘플);
    if (s.refusal) {
        boxes_->show(*s.refusal);
        return;
    }
    // The callback and the samples are copied so that they stay valid for the whole call even if
    // the members change meanwhile. The window itself must survive the callback, because close()
    // follows it.
    const auto callback = ctx_.process_excel_callback;
    const std::map<int, QString> samples = model_.copy_question_contents;
    if (callback) callback(s.selected_waiting, s.selected_types, samples);
    close();
}

// process_excel_callback is not called, so the opener receives no selection.
void ManualMocktestPopup::cancel() { close(); }

// Only Escape without modifiers is taken here, so that it follows the same path as the "취소"
// button. Other keys go on to QDialog.
void ManualMocktestPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace sorvik::options
