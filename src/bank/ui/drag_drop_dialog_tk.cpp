/*
 * Runs the window in which a user fetches past-exam items into a left list, copies some to a right
 * list, orders them there and imports them into a set sheet. The dialog holds only controls and
 * wiring: PastExamSetBuilder supplies the menus, the fetches and the import, and ImporterLists
 * holds the previews and what both lists share. Construction goes from the builder to the
 * controls, then the signal connections, then the menu contents. After that each user action reads
 * the current menu texts and list rows afresh, so the lists themselves are the state that gets
 * imported.
 */
#include "bank/ui/drag_drop_dialog_tk.h"

#include "bank/passage_loader.h"
#include "bank/ui/bank_style.h"
#include "bank/ui/importer_parts.h"
#include "bank/ui/multi_drag_drop_treeview.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sorvik::bank {

namespace {

const QStringList LIST_HEADINGS = {QStringLiteral("문제번호"), QStringLiteral("유형"), QStringLiteral("정답률")};

QTreeWidgetItem* list_item(const QStringList& values) {
    auto* item = new QTreeWidgetItem(values);
    // Column 2 is the rate text, centred to match its heading.
    item->setTextAlignment(2, Qt::AlignCenter);
    return item;
}

// Runs over the whole right list after each copy, so the rates are centred whatever alignment the
// copied rows arrive with.
void center_rates(QTreeWidget* list) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) list->topLevelItem(i)->setTextAlignment(2, Qt::AlignCenter);
}

}  // namespace

// args.main_frame must not be null, since it is dereferenced for the builder. prompts_ is built on
// this dialog before the builder receives a reference to it.
DragDropDialogTK::DragDropDialogTK(BankWindowArgs args)
    : QDialog(args.parent), args_(std::move(args)), prompts_(this) {
    // Settled before anything reads the font, because the build functions take it from args_ and
    // pass it to the controls they make.
    if (args_.default_font.isEmpty()) args_.default_font = QStringLiteral("Arial");
    builder_ = std::make_unique<PastExamSetBuilder>(*args_.main_frame, prompts_, args_.excel_file, args_.base_url,
                                                    args_.user_token);
    set_up_bank_window(this, QStringLiteral("DragDropDialogTK"), QStringLiteral("모의고사 원본문제 불러오기"),
                       QSize(800, 600));
    // Creates the controls that the calls below fill, so it has to come first.
    build();

    // At opening: both year lists, the first group's months, the set menu; no items yet.
    fill_menu(exam_year, builder_->year_menu());
    // Needs the year list filled just above and the grades filled in build_source_column, because
    // it reads the current text of both menus.
    fill_months();
    fill_menu(type_year, builder_->year_menu());
    // Checking a radio button from code does not emit clicked, so opening the window in whole-exam
    // mode starts no fetch.
    set_mode(true);
    refresh_set_menu();
}

DragDropDialogTK::~DragDropDialogTK() = default;

// The reference points into lists_, and each successful fetch replaces the map's contents, so copy
// an entry that must outlive the next fetch.
const std::map<QString, QString>& DragDropDialogTK::previews() const { return lists_->previews; }

void DragDropDialogTK::build() {
    const QString& font = args_.default_font;
    QGridLayout* grid = make_importer_grid(this);

    auto* heading1 = make_heading(QStringLiteral("1. 가져올 모의고사 선택"), font);
    heading1->setMinimumWidth(200);
    grid->addWidget(heading1, 0, 0);
    grid->addWidget(make_heading(QStringLiteral("2. 가져올 문제 선택"), font), 0, 1);
    grid->addWidget(make_heading(QStringLiteral("3. 선택된 문제"), font), 0, 2);

    // The three columns create the lists and buttons that build_lists and connect_controls use, so
    // those two must follow. The second column's layout is kept because the preview joins it
    // later.
    build_source_column(grid);
    QVBoxLayout* second = build_items_column(grid);
    build_chosen_column(grid);
    build_lists(grid, second);
    connect_controls();
}

namespace {

// A label and its menu on one row of a mode's form.
QComboBox* add_menu(QGridLayout* form, int row, const QString& label, const QString& font) {
    form->addWidget(make_label(label, font, 12), row, 0);
    auto* menu = make_bank_combo(font, 12);
    // Lets the menu take the stretch that make_mode_form gives to column 1, so the menus of a form
    // end up equally wide.
    menu->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    form->addWidget(menu, row, 1);
    return menu;
}

// The form of a mode's menus, indented under its radio button.
QGridLayout* make_mode_form() {
    auto* form = new QGridLayout;
    form->setContentsMargins(22, 0, 0, 0);
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(6);
    form->setColumnStretch(1, 1);
    return form;
}

}  // namespace

// The first column: the two modes with their menus, and "불러오기" under them.
void DragDropDialogTK::build_source_column(QGridLayout* grid) {
    const QString& font = args_.default_font;
    auto* first = new QWidget;
    first->setMinimumWidth(200);
    auto* fv = new QVBoxLayout(first);
    fv->setContentsMargins(0, 0, 0, 0);
    fv->setSpacing(6);
    exam_mode = make_bank_radio(QStringLiteral("모의고사 통째로 불러오기"), font, 13);
    exam_mode->setObjectName(QStringLiteral("exam_mode"));
    fv->addWidget(exam_mode, 0, Qt::AlignLeft);
    auto* exam_form = make_mode_form();
    exam_grade = add_menu(exam_form, 0, QStringLiteral("학년:"), font);
    exam_year = add_menu(exam_form, 1, QStringLiteral("시행년도:"), font);
    exam_month = add_menu(exam_form, 2, QStringLiteral("시행월:"), font);
    fv->addLayout(exam_form);
    fv->addSpacing(14);
    type_mode = make_bank_radio(QStringLiteral("문제 유형별로 불러오기"), font, 13);
    type_mode->setObjectName(QStringLiteral("type_mode"));
    fv->addWidget(type_mode, 0, Qt::AlignLeft);
    auto* type_form = make_mode_form();
    type_grade = add_menu(type_form, 0, QStringLiteral("학년:"), font);
    type_year = add_menu(type_form, 1, QStringLiteral("시행년도:"), font);
    type_menu = add_menu(type_form, 2, QStringLiteral("유형:"), font);
    fv->addLayout(type_form);
    fv->addStretch(1);
    grid->addWidget(first, 1, 0);
    exam_grade->setObjectName(QStringLiteral("exam_grade"));
    exam_year->setObjectName(QStringLiteral("exam_year"));
    exam_month->setObjectName(QStringLiteral("exam_month"));
    type_grade->setObjectName(QStringLiteral("type_grade"));
    type_year->setObjectName(QStringLiteral("type_year"));
    type_menu->setObjectName(QStringLiteral("type_menu"));
    fill_menu(exam_grade, GRADE_LABELS);
    fill_menu(type_grade, GRADE_LABELS);
    // Placeholders for the years and the month: the constructor fills these three menus from the
    // builder once build() has returned.
    fill_menu(exam_year, {LOADING_TEXT});
    fill_menu(type_year, {LOADING_TEXT});
    fill_menu(exam_month, {QString()});
    fill_menu(type_menu, past_exam_types());
    fetch_button = make_bank_button(QStringLiteral("불러오기"), font, 13);
    fetch_button->setObjectName(QStringLiteral("fetch_button"));
    fetch_button->setMinimumHeight(30);
    grid->addWidget(make_bar({fetch_button}), 2, 0);
}

// The second column: the fetched items with their sort buttons, and the two copy buttons (put in
// their bar by build_lists); its layout, which also takes the preview.
QVBoxLayout* DragDropDialogTK::build_items_column(QGridLayout* grid) {
    const QString& font = args_.default_font;
    auto* second = new QVBoxLayout;
    second->setSpacing(4);
    auto* left_tools = new QHBoxLayout;
    left_tools->addStretch(1);
    left_tools->addWidget(make_label(QStringLiteral("정답률순"), font, 10, true));
    // The first argument is true for the down arrow, which connect_controls ties to the descending
    // sort; the up arrow sorts ascending.
    left_rate_down = make_arrow_button(true, font);
    left_rate_up = make_arrow_button(false, font);
    left_tools->addWidget(left_rate_down);
    left_tools->addWidget(left_rate_up);
    second->addLayout(left_tools);
    left_list = make_plain_list(LIST_HEADINGS);
    left_list->setObjectName(QStringLiteral("left_list"));
    second->addWidget(left_list, 1);
    grid->addLayout(second, 1, 1);
    add_selected_button = make_copy_button(QStringLiteral("선택 항목 추가"), font);
    add_all_button = make_copy_button(QStringLiteral("전체 추가"), font);
    add_selected_button->setObjectName(QStringLiteral("add_selected_button"));
    add_all_button->setObjectName(QStringLiteral("add_all_button"));
    return second;
}

// The third column: the chosen items with their sort and clear buttons, the set to import into,
// and "Sorvik으로 가져오기".
void DragDropDialogTK::build_chosen_column(QGridLayout* grid) {
    const QString& font = args_.default_font;
    auto* third = new QVBoxLayout;
    third->setSpacing(4);
    auto* right_tools = new QHBoxLayout;
    right_tools->setSpacing(2);
    right_tools->addWidget(make_label(QStringLiteral("번호순"), font, 10, true));
    right_id_down = make_arrow_button(true, font);
    right_id_up = make_arrow_button(false, font);
    right_tools->addWidget(right_id_down);
    right_tools->addWidget(right_id_up);
    right_tools->addStretch(1);
    clear_all_button = make_clear_all_button(font);
    right_tools->addWidget(clear_all_button);
    right_tools->addStretch(1);
    right_tools->addWidget(make_label(QStringLiteral("정답률순"), font, 10, true));
    right_rate_down = make_arrow_button(true, font);
    right_rate_up = make_arrow_button(false, font);
    right_tools->addWidget(right_rate_down);
    right_tools->addWidget(right_rate_up);
    third->addLayout(right_tools);
    right_list = new MultiDragDropTreeview(LIST_HEADINGS);
    right_list->setObjectName(QStringLiteral("right_list"));
    right_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    third->addWidget(right_list, 1);
    new_set_radio = make_bank_radio(QStringLiteral("새로운 세트 생성"), font, 12);
    new_set_radio->setObjectName(QStringLiteral("new_set_radio"));
    existing_set_radio = make_bank_radio(QStringLiteral("기존 세트에 추가"), font, 12);
    existing_set_radio->setObjectName(QStringLiteral("existing_set_radio"));
    set_menu = make_bank_combo(font, 12);
    set_menu->setObjectName(QStringLiteral("set_menu"));
    set_menu->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    third->addWidget(new_set_radio, 0, Qt::AlignLeft);
    // The menu under its radio button: beside it, a set's name would be cut.
    third->addWidget(existing_set_radio, 0, Qt::AlignLeft);
    auto* menu_row = new QHBoxLayout;
    menu_row->setContentsMargins(24, 0, 0, 0);
    menu_row->addWidget(set_menu, 1);
    third->addLayout(menu_row);
    // A new set is the starting choice, so importing without touching these controls gives
    // SetTarget::New.
    new_set_radio->setChecked(true);
    grid->addLayout(third, 1, 2);
    import_button = add_import_button(grid, font);
}

// What both lists share: previews, editing and copying (under the items in `second`), the copy
// bar, the columns, and the keys and clicks the dialog watches; the radio buttons' groups.
void DragDropDialogTK::build_lists(QGridLayout* grid, QVBoxLayout* second) {
    // Needs both lists, the clear button and the second column's layout to exist already. The
    // check box is created in there, and the dialog only keeps a pointer to it.
    lists_ = std::make_unique<ImporterLists>(left_list, right_list, clear_all_button, second, args_.default_font);
    preview_checkbox = lists_->preview_checkbox;
    grid->addWidget(make_bar({add_selected_button, add_all_button}), 2, 1);

    for (QTreeWidget* list : {left_list, static_cast<QTreeWidget*>(right_list)}) {
        // Without this the last column would widen to fill the list and override the width set by
        // fit_columns.
        list->header()->setStretchLastSection(false);
        // Key presses arrive at the list itself but the size of the column area belongs to its
        // viewport, so eventFilter has to watch both objects.
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        for (int c = 0; c < 3; ++c) list->headerItem()->setTextAlignment(c, c == 2 ? Qt::AlignCenter : Qt::AlignLeft);
    }
    // Starting widths only: the first resize of a viewport replaces them with the shares from
    // fit_columns.
    left_list->setColumnWidth(0, 100);
    left_list->setColumnWidth(1, 50);
    left_list->setColumnWidth(2, 50);
    right_list->setColumnWidth(0, 150);
    right_list->setColumnWidth(1, 50);
    right_list->setColumnWidth(2, 50);

    {
        // Each pair of radio buttons gets its own group, so picking a fetch mode never clears the
        // choice between a new and an existing set.
        auto* group = new QButtonGroup(this);
        group->addButton(exam_mode);
        group->addButton(type_mode);
    }
    {
        auto* group = new QButtonGroup(this);
        group->addButton(new_set_radio);
        group->addButton(existing_set_radio);
    }
}

// The wiring: a choice in a menu is a user's pick, a refill of a menu is not.
void DragDropDialogTK::connect_controls() {
    QObject::connect(exam_mode, &QRadioButton::clicked, this, [this] { set_mode(true); });
    QObject::connect(type_mode, &QRadioButton::clicked, this, [this] { set_mode(false); });
    // The months depend on grade and year, so they are refilled before the fetch reads the month
    // menu. The refill does not emit activated, and so one pick leads to one fetch.
    QObject::connect(exam_grade, &QComboBox::activated, this, [this] { fill_months(); fetch(); });
    QObject::connect(exam_year, &QComboBox::activated, this, [this] { fill_months(); fetch(); });
    QObject::connect(exam_month, &QComboBox::activated, this, [this] { fetch(); });
    for (QComboBox* menu : {type_grade, type_year, type_menu})
        QObject::connect(menu, &QComboBox::activated, this, [this] { fetch(); });
    QObject::connect(fetch_button, &QPushButton::clicked, this, [this] { fetch(); });
    // The two flags are by_rate and descending, so the down arrow puts the highest rate first.
    QObject::connect(left_rate_down, &QPushButton::clicked, this, [this] { sort_list(left_list, true, true); });
    QObject::connect(left_rate_up, &QPushButton::clicked, this, [this] { sort_list(left_list, true, false); });
    QObject::connect(right_rate_down, &QPushButton::clicked, this, [this] { sort_list(right_list, true, true); });
    QObject::connect(right_rate_up, &QPushButton::clicked, this, [this] { sort_list(right_list, true, false); });
    QObject::connect(right_id_down, &QPushButton::clicked, this, [this] { sort_list(right_list, false, true); });
    QObject::connect(right_id_up, &QPushButton::clicked, this, [this] { sort_list(right_list, false, false); });
    QObject::connect(add_selected_button, &QPushButton::clicked, this, [this] {
        copy_to_right(left_list, right_list, CopyKind::Selected, SetImporter::PastExamSetBuilder, prompts_);
        center_rates(right_list);
    });
    QObject::connect(add_all_button, &QPushButton::clicked, this, [this] {
        copy_to_right(left_list, right_list, CopyKind::All, SetImporter::PastExamSetBuilder, prompts_);
        center_rates(right_list);
    });
    // Picking a set implies adding to it. Since setChecked does not emit clicked, refresh_set_menu
    // does not run here and the set just picked stays selected.
    QObject::connect(set_menu, &QComboBox::activated, this, [this] { existing_set_radio->setChecked(true); });
    QObject::connect(existing_set_radio, &QRadioButton::clicked, this, [this] { refresh_set_menu(); });
    // Refills the menu only when the workbook has no set left, so a removed set's name does not
    // linger; otherwise the menu keeps the set it shows.
    QObject::connect(new_set_radio, &QRadioButton::clicked, this, [this] {
        const QStringList sets = builder_->set_menu();
        if (sets == QStringList{NO_SET_TEXT}) fill_menu(set_menu, sets);
    });
    QObject::connect(import_button, &QPushButton::clicked, this, [this] { import_items(); });
    // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* s = new QShortcut(keys, this);
        QObject::connect(s, &QShortcut::activated, this, [this] { import_items(); });
    }
}

// Works in either direction although an exclusive group ignores unchecking its checked button. For
// false, the first call has no effect and checking type_mode then clears exam_mode. Only the menus
// of the active mode stay enabled.
void DragDropDialogTK::set_mode(bool whole_exam) {
    exam_mode->setChecked(whole_exam);
    type_mode->setChecked(!whole_exam);
    for (QComboBox* m : {exam_grade, exam_year, exam_month}) m->setEnabled(whole_exam);
    for (QComboBox* m : {type_grade, type_year, type_menu}) m->setEnabled(!whole_exam);
}

// Replaces the whole month menu, so a month picked earlier may no longer be the current one.
void DragDropDialogTK::fill_months() {
    fill_menu(exam_month, builder_->month_menu(exam_year->currentText(), exam_grade->currentText()));
}

void DragDropDialogTK::refresh_set_menu() { fill_menu(set_menu, builder_->set_menu()); }

// Reads only the menus of the checked mode. When the builder returns nothing, no rows are added
// and the preview map is not assigned here; the builder has already shown its message.
void DragDropDialogTK::fetch() {
    lists_->start_fetch();
    const std::optional<ExamFetch> got =
        exam_mode->isChecked()
            ? builder_->fetch_exam(exam_year->currentText(), exam_grade->currentText(), exam_month->currentText())
            : builder_->fetch_type(type_year->currentText(), type_grade->currentText(), type_menu->currentText());
    if (!got) return;
    QList<QTreeWidgetItem*> items;
    for (const ListRow& r : got->rows) items << list_item(r);
    // The list takes ownership of the new items.
    left_list->addTopLevelItems(items);
    lists_->previews = got->previews;
}

void DragDropDialogTK::import_items() {
    // Read at the moment of import, so the radio button checked last decides the target.
    const SetTarget target = existing_set_radio->isChecked() ? SetTarget::Existing : SetTarget::New;
    // The ids go over in the order the right list shows, so its sorting and dragging decide the
    // order of the import. The window stays open when the builder returns false.
    if (builder_->import_items(list_ids(right_list), target, set_menu->currentText())) close();
}

// Sorts copies of the texts, then moves the real items to match. With rates "45%", "80%" and "60%"
// at positions 0, 1 and 2, a descending sort by rate yields the positions 1, 2, 0, and the items
// are put back in that order. Moving items instead of making new ones keeps whatever else they
// carry.
void DragDropDialogTK::sort_list(QTreeWidget* list, bool by_rate, bool descending) {
    // Each row carries its position, so the sorted values lead back to the rows themselves.
    std::vector<ListRow> rows;
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        items << list->topLevelItem(i);
        // Exactly three values must come before the position, because it is read back from index
        // 3. Longer rows are cut and shorter ones padded with empty texts.
        ListRow r = row_values(items.last()).mid(0, 3);
        while (r.size() < 3) r << QString();
        rows.push_back(r << QString::number(i));
    }
    if (by_rate) sort_by_rate(rows, descending);
    else sort_by_id(rows, descending);
    QList<QTreeWidgetItem*> order;
    for (const ListRow& r : rows) order << items[r.value(3).toInt()];
    // The right list has its own reorder for this; the steps below serve the plain left list.
    if (auto* drag = dynamic_cast<MultiDragDropTreeview*>(list)) {
        drag->reorder(order);
        return;
    }
    // Noted before the rows are taken out, because a row loses its selection when it leaves the
    // list. takeTopLevelItem does not delete the item, and order still points to each one.
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    while (list->topLevelItemCount() > 0) list->takeTopLevelItem(0);
    list->addTopLevelItems(order);
    for (QTreeWidgetItem* item : selected) item->setSelected(true);
}

// Gives the columns half, a quarter and a quarter of the left viewport, and sets the same widths
// on the right list. Fractions are cut off, so 401 pixels give 200, 100 and 100, and the sum never
// exceeds the room.
void DragDropDialogTK::fit_columns() {
    const int w = left_list->viewport()->width();
    const int widths[] = {static_cast<int>(w * 0.5), static_cast<int>(w * 0.25), static_cast<int>(w * 0.25)};
    for (QTreeWidget* list : {left_list, static_cast<QTreeWidget*>(right_list)})
        for (int c = 0; c < 3; ++c) list->setColumnWidth(c, widths[c]);
}

// Returns true when the key is dealt with, which keeps it from the list's own handling. It covers
// select-all and Shift with an arrow, and leaves other keys to the list.
bool DragDropDialogTK::list_key(QTreeWidget* list, QKeyEvent* e) {
    // Arrow keys on macOS carry the keypad modifier, which would make the exact comparisons below
    // fail.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    // On macOS Qt reports Command as Control and the Control key as Meta, so both count as
    // select-all there.
    if (e->key() == Qt::Key_A && (mods == Qt::ControlModifier || mods == Qt::MetaModifier)) {
        list->selectAll();
        return true;
    }
    if (mods != Qt::ShiftModifier || (e->key() != Qt::Key_Up && e->key() != Qt::Key_Down)) return false;
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) return true;
    // Finds the outermost selected rows, whatever order selectedItems returns them in. With rows 2
    // and 4 selected, Down adds row 5 and Up adds row 1; row 3 stays as it was. The selection only
    // grows, and the opposite arrow does not shrink it.
    int first = list->topLevelItemCount(), last = -1;
    for (QTreeWidgetItem* item : selected) {
        const int i = list->indexOfTopLevelItem(item);
        first = std::min(first, i);
        last = std::max(last, i);
    }
    const int next = e->key() == Qt::Key_Up ? first - 1 : last + 1;
    // At either end of the list there is nothing to add, but the key still counts as handled, so
    // the list's own Shift-arrow behaviour does not step in.
    if (next < 0 || next >= list->topLevelItemCount()) return true;
    QTreeWidgetItem* item = list->topLevelItem(next);
    item->setSelected(true);
    list->scrollToItem(item);
    return true;
}

// A resize is only observed and still reaches the viewport, while a key that list_key handles
// stops here. The casts rely on the checks before them: the watched object is one of the two lists
// and the event is a key press.
bool DragDropDialogTK::eventFilter(QObject* watched, QEvent* event) {
    // The viewports' sizes are the lists' column room.
    if (event->type() == QEvent::Resize && (watched == left_list->viewport() || watched == right_list->viewport()))
        fit_columns();
    if ((watched == left_list || watched == right_list) && event->type() == QEvent::KeyPress &&
        list_key(static_cast<QTreeWidget*>(watched), static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Escape leaves through close(), the same way out as a finished import, in place of QDialog's own
// reject(). Other keys keep the standard dialog handling.
void DragDropDialogTK::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace sorvik::bank
