/*
 * Lets the user gather items from several variant workbooks and import them in one go. Opening
 * loads the file list once, and the year and month menus are computed from that list without
 * further requests. A fetch turns the three menu texts into rows of the left list, the copy
 * buttons carry rows to the right list, and the import hands the right list to VariantSetImporter.
 * Each row carries its source file in a hidden column, which is how items from different workbooks
 * stay apart. Controls are built first, then shared with ImporterLists, and connected last.
 */
#include "bank/ui/load_questions_variant.h"

#include "bank/exam_year_workbook.h"
#include "bank/passage_loader.h"
#include "bank/ui/bank_style.h"
#include "bank/ui/duplicate_dialog.h"
#include "bank/ui/importer_parts.h"
#include "bank/ui/multi_drag_drop_treeview.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sorvik::bank {

namespace {
const QStringList LIST_HEADINGS = {QStringLiteral("문항"), QStringLiteral("sourceFile")};

// Column 1 holds the name of the workbook an item came from. It is hidden from the user but must
// stay in the rows, because group_by_file reads it at import to decide which files to download.
void set_up_columns(QTreeWidget* list) {
    list->header()->setStretchLastSection(false);
    list->setColumnWidth(0, 200);
    list->setColumnWidth(1, 0);
    list->setColumnHidden(1, true);
}
}  // namespace

LoadQuestions_변형문제::LoadQuestions_변형문제(BankWindowArgs args)
    : QDialog(args.parent), args_(std::move(args)), prompts_(this) {
    if (args_.default_font.isEmpty()) args_.default_font = QStringLiteral("Arial");
    // Must exist before show_current_file and fill_years, which read the workbook path and the
    // file list from it.
    importer_ = std::make_unique<VariantSetImporter>(*args_.main_frame, prompts_, args_.excel_file, args_.base_url,
                                                     args_.user_token);
    set_up_bank_window(this, QStringLiteral("LoadQuestions_variant"), QStringLiteral("모의고사 변형문제 불러오기"),
                       QSize(800, 600));
    build();
    show_current_file();

    // At opening: the file list and the menus built from it; no items yet.
    importer_->load_file_list();
    // Only fills the menus: the refills do not raise activated, so no workbook is downloaded until
    // the user picks something or presses the fetch button.
    fill_years();
}

LoadQuestions_변형문제::~LoadQuestions_변형문제() = default;

// Refers to the map held by lists_, whose contents the next successful fetch replaces.
const std::map<QString, QString>& LoadQuestions_변형문제::previews() const { return lists_->previews; }

// The order matters: the three column builders create the widgets that ImporterLists takes as
// pointers, and connect_controls needs every button to exist.
void LoadQuestions_변형문제::build() {
    const QString& font = args_.default_font;
    QGridLayout* grid = make_importer_grid(this);

    auto* heading1 = make_heading(QStringLiteral("1. 가져올 모의고사 선택"), font);
    heading1->setMinimumWidth(200);
    grid->addWidget(heading1, 0, 0, Qt::AlignTop);
    grid->addWidget(make_heading(QStringLiteral("2. 가져올 문제 선택"), font), 0, 1, Qt::AlignTop);
    auto* heading3 = new QVBoxLayout;
    heading3->setSpacing(2);
    heading3->addWidget(make_heading(QStringLiteral("3. 선택된 문제"), font));
    // Made here because it sits under the third heading, not in the column below it, yet
    // ImporterLists needs it as well.
    clear_all_button = make_clear_all_button(font);
    heading3->addWidget(clear_all_button);
    grid->addLayout(heading3, 0, 2);

    build_exam_column(grid);
    QVBoxLayout* second = build_items_column(grid);
    build_chosen_column(grid);

    lists_ = std::make_unique<ImporterLists>(left_list, right_list, clear_all_button, second, font);
    preview_checkbox = lists_->preview_checkbox;
    {
        // The group keeps the two radio buttons exclusive, whatever other radio buttons share
        // their parent.
        auto* group = new QButtonGroup(this);
        group->addButton(new_file_radio);
        group->addButton(current_file_radio);
    }
    connect_controls();
}

// The first column: the exam's menus, and "불러오기" under them.
void LoadQuestions_변형문제::build_exam_column(QGridLayout* grid) {
    const QString& font = args_.default_font;
    auto* first = new QWidget;
    first->setMinimumWidth(200);
    auto* form = new QGridLayout(first);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(6);
    form->setVerticalSpacing(8);
    form->setColumnStretch(1, 1);
    auto add_menu = [&](int row, const QString& label) {
        form->addWidget(make_label(label, font, 12), row, 0);
        auto* menu = make_bank_combo(font, 12);
        menu->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        form->addWidget(menu, row, 1);
        return menu;
    };
    grade_menu = add_menu(0, QStringLiteral("학년:"));
    year_menu = add_menu(1, QStringLiteral("시행년도:"));
    month_menu = add_menu(2, QStringLiteral("시행월:"));
    grade_menu->setObjectName(QStringLiteral("grade_menu"));
    year_menu->setObjectName(QStringLiteral("year_menu"));
    month_menu->setObjectName(QStringLiteral("month_menu"));
    form->setRowStretch(3, 1);
    fill_menu(grade_menu, GRADE_LABELS);
    fill_menu(year_menu, {LOADING_TEXT});
    // A blank entry stands here until the constructor's fill_years computes the real months.
    fill_menu(month_menu, {QString()});
    grid->addWidget(first, 1, 0);
    fetch_button = make_bank_button(QStringLiteral("불러오기"), font, 13);
    fetch_button->setObjectName(QStringLiteral("fetch_button"));
    fetch_button->setMinimumHeight(30);
    grid->addWidget(make_bar({fetch_button}), 2, 0);
}

// The second column: the fetched items and the two copy buttons; its layout, which also takes
// the preview.
QVBoxLayout* LoadQuestions_변형문제::build_items_column(QGridLayout* grid) {
    const QString& font = args_.default_font;
    auto* second = new QVBoxLayout;
    left_list = make_plain_list(LIST_HEADINGS);
    left_list->setObjectName(QStringLiteral("left_list"));
    set_up_columns(left_list);
    second->addWidget(left_list, 1);
    grid->addLayout(second, 1, 1);
    add_selected_button = make_copy_button(QStringLiteral("선택 항목 추가"), font);
    add_all_button = make_copy_button(QStringLiteral("전체 추가"), font);
    add_selected_button->setObjectName(QStringLiteral("add_selected_button"));
    add_all_button->setObjectName(QStringLiteral("add_all_button"));
    grid->addWidget(make_bar({add_selected_button, add_all_button}), 2, 1);
    return second;
}

// The third column: the chosen items, the file to import into, and "Sorvik으로 가져오기".
void LoadQuestions_변형문제::build_chosen_column(QGridLayout* grid) {
    const QString& font = args_.default_font;
    auto* third = new QVBoxLayout;
    third->setSpacing(4);
    right_list = new MultiDragDropTreeview(LIST_HEADINGS);
    right_list->setObjectName(QStringLiteral("right_list"));
    set_up_columns(right_list);
    third->addWidget(right_list, 1);
    new_file_radio = make_bank_radio(QStringLiteral("새로운 파일로 저장"), font, 12);
    current_file_radio = make_bank_radio(QStringLiteral("현재 파일에 추가"), font, 12);
    new_file_radio->setObjectName(QStringLiteral("new_file_radio"));
    current_file_radio->setObjectName(QStringLiteral("current_file_radio"));
    // One of the two is checked from the start, so import_items can test current_file_radio alone
    // and take anything else as a new file.
    new_file_radio->setChecked(true);
    third->addWidget(new_file_radio, 0, Qt::AlignLeft);
    third->addWidget(current_file_radio, 0, Qt::AlignLeft);
    current_file_label = make_label(QString(), font, 10);
    current_file_label->setObjectName(QStringLiteral("current_file_label"));
    // The same 200 pixels are used in show_current_file to measure the wrapped text; change both
    // together or the label's height will not fit its lines.
    current_file_label->setFixedWidth(200);
    current_file_label->setWordWrap(true);
    current_file_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    third->addWidget(current_file_label);
    grid->addLayout(third, 1, 2);
    import_button = add_import_button(grid, font);
}

// The wiring: a choice in a menu is a user's pick, a refill of a menu is not.
void LoadQuestions_변형문제::connect_controls() {
    // The dependent menus are refilled before fetch, because fetch reads the texts they show. A
    // new grade recomputes years and then months, while a new year recomputes only months. Since
    // activated comes from the user alone, one pick leads to one fetch, not one for each refilled
    // menu; picking the same entry again fetches again.
    QObject::connect(grade_menu, &QComboBox::activated, this, [this] { fill_years(); fetch(); });
    QObject::connect(year_menu, &QComboBox::activated, this, [this] { fill_months(); fetch(); });
    QObject::connect(month_menu, &QComboBox::activated, this, [this] { fetch(); });
    QObject::connect(fetch_button, &QPushButton::clicked, this, [this] { fetch(); });
    QObject::connect(add_selected_button, &QPushButton::clicked, this, [this] {
        copy_to_right(left_list, right_list, CopyKind::Selected, SetImporter::VariantSetImporter, prompts_);
    });
    QObject::connect(add_all_button, &QPushButton::clicked, this, [this] {
        copy_to_right(left_list, right_list, CopyKind::All, SetImporter::VariantSetImporter, prompts_);
    });
    QObject::connect(import_button, &QPushButton::clicked, this, [this] { import_items(); });
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* s = new QShortcut(keys, this);
        QObject::connect(s, &QShortcut::activated, this, [this] { import_items(); });
    }
}

// Called at opening and again after an import that did not finish, since the importer's path can
// change in between.
void LoadQuestions_변형문제::show_current_file() {
    const auto& path = importer_->excel_file();
    current_file_label->setText(QStringLiteral("※현재 파일: ") + (path ? QFileInfo(*path).fileName() : QStringLiteral("없음")));
    // 18 pixels a line of the wrapped text.
    const QFontMetrics fm(current_file_label->font());
    // Measures the text in the label's width with ample height, then rounds the result up to whole
    // lines. With a line spacing of 15, a height of 31 gives (31 + 14) / 15 = 3 lines, so the
    // label becomes 54 pixels high. At least one line is kept.
    const QRect r = fm.boundingRect(QRect(0, 0, 200, 10000), Qt::TextWordWrap, current_file_label->text());
    current_file_label->setFixedHeight(18 * std::max(1, (r.height() + fm.lineSpacing() - 1) / fm.lineSpacing()));
}

void LoadQuestions_변형문제::fill_years() {
    const QStringList years = variant_years(importer_->files(), grade_menu->currentText());
    // The old text is read before the refill clears it, so a year that also exists for the new
    // grade stays chosen. Otherwise the first entry, the latest year, is taken.
    fill_menu(year_menu, years, kept_choice(years, year_menu->currentText()));
    fill_months();
}

// Depends on the year now shown, so it has to run after the year menu is refilled. With no
// matching file the list is empty and kept_choice gives -1, meaning no entry is chosen.
void LoadQuestions_변형문제::fill_months() {
    const QStringList months = variant_months(importer_->files(), grade_menu->currentText(), year_menu->currentText());
    fill_menu(month_menu, months, kept_choice(months, month_menu->currentText()));
}

void LoadQuestions_변형문제::fetch() {
    lists_->start_fetch();
    const std::optional<VariantFetch> got =
        importer_->fetch(year_menu->currentText(), month_menu->currentText(), grade_menu->currentText());
    // The importer has already told the user why, so nothing is added here and the left list gets
    // no rows.
    if (!got) return;
    QList<QTreeWidgetItem*> items;
    // Each row is the item id followed by the file name, matching the two columns. The list takes
    // ownership of the items when they are added.
    for (const QStringList& r : got->rows) items << new QTreeWidgetItem(r);
    left_list->addTopLevelItems(items);
    lists_->previews = got->previews;
}

// Passes the right list in its current order, which decides the order of the files and so which
// copy of a repeated id is kept. The callback opens one dialog for each file that had duplicates.
void LoadQuestions_변형문제::import_items() {
    const VariantTarget target = current_file_radio->isChecked() ? VariantTarget::CurrentFile : VariantTarget::NewFile;
    const bool done = importer_->import_items(list_rows(right_list), target, [this](const DuplicateTracking& d) {
        show_duplicate_dialog(this, d, args_.default_font);
    });
    // A false result covers a cancelled save dialog as well as a failure. The window then stays
    // open with the chosen rows, so the user can try again.
    if (done) {
        close();
        return;
    }
    show_current_file();  // the new-workbook step may have made one
}

void LoadQuestions_변형문제::keyPressEvent(QKeyEvent* event) {
    // Only Escape is handled here; importing by keyboard goes through the shortcuts set in
    // connect_controls.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace sorvik::bank
