/*
 * Builds the styled widgets of the set importers' windows and ties their two lists to the shared
 * list tools. The building functions hand back widgets for the window to place, while
 * ImporterLists holds what must keep living beside them. Its map of preview texts is the shared
 * state: both hover previews look ids up in it at the moment of hovering, so texts stored later
 * show without new wiring. A fetch has to call start_fetch before it stores its texts, since that
 * call empties the map.
 */
#include "bank/ui/importer_parts.h"

#include <QGridLayout>

#include "bank/ui/bank_style.h"
#include "bank/ui/multi_drag_drop_treeview.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace sorvik::bank {

QGridLayout* make_importer_grid(QWidget* window) {
    auto* grid = new QGridLayout(window);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, 200);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    // Only row 1 takes spare height, so the rows above and below it keep the height their widgets
    // ask for.
    grid->setRowStretch(1, 1);
    return grid;
}

QLabel* make_heading(const QString& text, const QString& family) {
    auto* l = make_label(text, family, 15, true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

QLabel* make_label(const QString& text, const QString& family, int size, bool bold) {
    auto* l = new QLabel(text);
    l->setFont(bank_font(family, size, bold));
    l->setStyleSheet(QStringLiteral("QLabel { color: black; }"));
    return l;
}

QFrame* make_bar(const QList<QWidget*>& buttons) {
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("bank_bar"));
    // The rule names the bar's object name so that the background does not spread to the buttons
    // inside it.
    bar->setStyleSheet(QStringLiteral("QFrame#bank_bar { background: %1; }").arg(BANK_BAR));
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(6, 6, 6, 6);
    h->setSpacing(6);
    h->addStretch(1);
    for (QWidget* b : buttons) h->addWidget(b);
    h->addStretch(1);
    return bar;
}

QRadioButton* make_bank_radio(const QString& text, const QString& family, int size) {
    auto* r = new QRadioButton(text);
    r->setFont(bank_font(family, size));
    r->setStyleSheet(bank_check_style(18));
    return r;
}

QPushButton* make_arrow_button(bool down, const QString& family) {
    auto* b = make_bank_button(QString(down ? QStringLiteral("⬇") : QStringLiteral("⬆")) + QChar(0xFE0E), family, 10);
    b->setFixedSize(20, 20);
    b->setStyleSheet(bank_button_style(QStringLiteral("0px")));
    return b;
}

QPushButton* make_copy_button(const QString& text, const QString& family) {
    auto* b = make_bank_button(text, family, 13);
    b->setMinimumWidth(90);
    b->setMinimumHeight(30);
    b->setStyleSheet(bank_button_style(QStringLiteral("2px 0px")));
    return b;
}

QTreeWidget* make_plain_list(const QStringList& headings) {
    auto* list = new QTreeWidget;
    list->setColumnCount(static_cast<int>(headings.size()));
    list->setHeaderLabels(headings);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return list;
}

// The returned function holds a reference to the map, so the map must outlive it. An id missing
// from the map gives nullopt, while a stored empty text still counts as found.
PreviewLookup map_lookup(const std::map<QString, QString>& map) {
    return [&map](const QString& id) -> std::optional<QString> {
        const auto it = map.find(id);
        return it == map.end() ? std::nullopt : std::optional<QString>(it->second);
    };
}

void fill_menu(QComboBox* menu, const QStringList& entries, int index) {
    // Clearing and refilling would otherwise emit currentIndexChanged and run the handlers
    // connected to the menu; a caller that needs their reaction has to start it itself.
    const QSignalBlocker block(menu);
    menu->clear();
    menu->addItems(entries);
    menu->setCurrentIndex(entries.isEmpty() ? -1 : index);
}

std::vector<QStringList> list_rows(const QTreeWidget* list) {
    std::vector<QStringList> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out.push_back(row_values(list->topLevelItem(i)));
    return out;
}

QPushButton* add_import_button(QGridLayout* grid, const QString& family) {
    QPushButton* import_button = make_bank_button(QStringLiteral("Sorvik으로 가져오기"), family, 13);
    import_button->setObjectName(QStringLiteral("import_button"));
    import_button->setMinimumHeight(30);
    grid->addWidget(make_bar({import_button}), 2, 2);
    return import_button;
}

ImporterLists::ImporterLists(QTreeWidget* left, MultiDragDropTreeview* right, QPushButton* clear_all,
                             QBoxLayout* checkbox_column, const QString& family)
    : left(left) {
    // Both lookups refer to the member previews, which is declared before the two ListPreview
    // pointers and so is destroyed after them.
    left_preview = std::make_unique<ListPreview>(left, family, map_lookup(previews));
    right_preview = std::make_unique<ListPreview>(right, family, map_lookup(previews));
    // The check box keeps these raw pointers, so it must not be toggled once this object is gone.
    preview_checkbox = make_preview_checkbox(family, {left_preview.get(), right_preview.get()});
    checkbox_column->addWidget(preview_checkbox);
    editing = std::make_unique<RightListEditing>(right, clear_all);
}

ImporterLists::~ImporterLists() = default;

void ImporterLists::start_fetch() {
    // The right list is left alone: rows chosen from an earlier fetch stay, but show no preview
    // unless the new fetch brings their ids again.
    left->clear();
    previews.clear();
    left_preview->tip.hidetip();
}

}  // namespace sorvik::bank
