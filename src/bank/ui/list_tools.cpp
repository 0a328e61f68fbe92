/*
 * Adds previews under the pointer, removing and moving of rows, and copying from left to right to
 * the importers' two lists. ListPreview and RightListEditing work from outside as event filters
 * and hold their list through a QPointer, so either side may be destroyed first. For deleting and
 * moving, the right list is turned into a snapshot of integer keys, the row rules work on those
 * keys alone, and the result is mapped back to the tree items. Copying takes column 0 as the id
 * and reports duplicates after the new rows are in.
 */
#include "bank/ui/list_tools.h"

#include "bank/ui/bank_style.h"
#include "bank/ui/multi_drag_drop_treeview.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <map>

namespace sorvik::bank {

// ---- hover preview ----

ListPreview::ListPreview(QTreeWidget* list, const QString& default_font, PreviewLookup lookup)
    : tip(list, default_font), list_(list), lookup_(std::move(lookup)) {
    // Without tracking, Qt sends mouse moves only while a button is held. The filter sits on the
    // viewport because that is the widget under the pointer, not the list itself.
    list->viewport()->setMouseTracking(true);
    list->viewport()->installEventFilter(this);
}

ListPreview::~ListPreview() {
    if (list_) list_->viewport()->removeEventFilter(this);
}

void ListPreview::set_enabled(bool on) {
    enabled_ = on;
    if (!on) tip.hidetip();
}

void ListPreview::pointer_at(const QPoint& viewport_pos, const QPoint& global_pos) {
    if (!enabled_) {
        tip.hidetip();
        return;
    }
    const QTreeWidgetItem* item = list_->itemAt(viewport_pos);
    const std::optional<QString> text = item ? lookup_(item->text(0)) : std::nullopt;
    tip.hidetip();
    // With the pointer at (300, 200) the tip opens at (320, 220), clear of the pointer.
    if (text) tip.showtip(*text, global_pos.x() + 20, global_pos.y() + 20);
}

bool ListPreview::eventFilter(QObject* watched, QEvent* event) {
    if (list_ && watched == list_->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            auto* e = static_cast<QMouseEvent*>(event);
            pointer_at(e->position().toPoint(), e->globalPosition().toPoint());
        } else if (event->type() == QEvent::Leave) {
            tip.hidetip();
        }
    }
    return QObject::eventFilter(watched, event);
}

QCheckBox* make_preview_checkbox(const QString& default_font, const std::vector<ListPreview*>& previews) {
    auto* box = new QCheckBox(QStringLiteral("지문 미리보기"));
    box->setObjectName(QStringLiteral("preview_checkbox"));
    box->setFont(bank_font(default_font, 12));
    box->setStyleSheet(bank_check_style(20));
    // Set before toggled is connected, so no preview is called here; the state matches
    // ListPreview, which starts enabled.
    box->setChecked(true);
    QObject::connect(box, &QCheckBox::toggled, box, [previews](bool on) {
        for (ListPreview* p : previews) p->set_enabled(on);
    });
    return box;
}

// ---- the right list ----

RightListEditing::RightListEditing(MultiDragDropTreeview* list, QPushButton* clear_all) : list_(list) {
    menu = new QMenu(list);
    menu->setObjectName(QStringLiteral("right_list_menu"));
    QAction* up = menu->addAction(QStringLiteral("위로 이동"));
    QAction* down = menu->addAction(QStringLiteral("아래로 이동"));
    QObject::connect(up, &QAction::triggered, this, [this] { move_up(); });
    QObject::connect(down, &QAction::triggered, this, [this] { move_down(); });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!list_ || list_->selectedItems().isEmpty()) return;
        // For a scroll area pos is already in viewport coordinates, hence the mapping through the
        // viewport.
        menu->popup(list_->viewport()->mapToGlobal(pos));
    });
    list->installEventFilter(this);
    if (clear_all) QObject::connect(clear_all, &QPushButton::clicked, this, [this] { this->clear_all(); });
}

RightListEditing::~RightListEditing() {
    if (list_) list_->removeEventFilter(this);
}

bool RightListEditing::eventFilter(QObject* watched, QEvent* event) {
    if (list_ && watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) {
            delete_selected();
            // Swallowed even when no row is selected, so the tree does not handle these two keys
            // itself.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

namespace {
// The list as keys 0..n-1 with its selection.
struct Keyed {
    std::vector<QTreeWidgetItem*> items;
    RowOrder order;
    std::set<int> selected;
};
// Rows A, B, C with B selected give order 0, 1, 2 and selected {1}. A key stays the index into
// items however order is rearranged later.
Keyed keyed(const MultiDragDropTreeview& list) {
    Keyed k;
    const auto rows = list.rows();
    for (int i = 0; i < rows.size(); ++i) {
        k.items.push_back(rows[i]);
        k.order.push_back(i);
        if (rows[i]->isSelected()) k.selected.insert(i);
    }
    return k;
}
}  // namespace

// With items A, B, C the order 1, 0, 2 hands reorder the rows B, A, C. Each key must be a valid
// index into items, as there is no range check.
void RightListEditing::apply(const RowOrder& order, const std::vector<QTreeWidgetItem*>& items) {
    QList<QTreeWidgetItem*> out;
    for (int key : order) out << items[static_cast<std::size_t>(key)];
    list_->reorder(out);
}

void RightListEditing::delete_selected() {
    if (!list_) return;
    const Keyed k = keyed(*list_);
    if (k.selected.empty()) return;
    const DeleteResult r = delete_selected_rows(k.order, k.selected);
    // Deleting a QTreeWidgetItem also takes it out of its tree. k.items still holds the dead
    // pointers afterwards, so r.select must name a surviving row.
    for (int key : k.selected) delete k.items[static_cast<std::size_t>(key)];
    if (r.select) {
        QTreeWidgetItem* item = k.items[static_cast<std::size_t>(*r.select)];
        // Changing the current item can alter the selection too, so the selection is cleared and
        // set afterwards, leaving just this row selected.
        list_->setCurrentItem(item);
        list_->clearSelection();
        item->setSelected(true);
        list_->setFocus();
    }
}

void RightListEditing::move_up() {
    if (!list_) return;
    const Keyed k = keyed(*list_);
    apply(move_selected_up(k.order, k.selected), k.items);
}

void RightListEditing::move_down() {
    if (!list_) return;
    const Keyed k = keyed(*list_);
    apply(move_selected_down(k.order, k.selected), k.items);
}

void RightListEditing::clear_all() {
    if (list_) list_->clear();
}

QPushButton* make_clear_all_button(const QString& default_font) {
    auto* b = make_bank_button(QStringLiteral("전체삭제"), default_font, 10);
    b->setObjectName(QStringLiteral("clear_all_button"));
    b->setFixedSize(60, 20);
    b->setStyleSheet(bank_button_style(QStringLiteral("0px")));
    return b;
}

// ---- copying ----

QStringList row_values(const QTreeWidgetItem* item) {
    QStringList v;
    for (int c = 0; c < item->columnCount(); ++c) v << item->text(c);
    return v;
}

QStringList list_ids(const QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
    return out;
}

void copy_to_right(QTreeWidget* left, QTreeWidget* right, CopyKind kind, SetImporter importer, BankPrompts& prompts) {
    std::vector<QStringList> rows;
    for (int i = 0; i < left->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = left->topLevelItem(i);
        if (kind == CopyKind::All || item->isSelected()) rows.push_back(row_values(item));
    }
    if (rows.empty()) {
        if (kind == CopyKind::Selected) prompts.show_info(NOTHING_SELECTED_TITLE, NOTHING_SELECTED_TEXT);
        return;
    }
    // If the right list holds ids 1 and 2 and the rows are 2 and 3, row 3 is appended and 2 is
    // reported; a duplicate does not hold back the rest.
    const CopyResult r = copy_rows(rows, list_ids(right));
    for (const QStringList& values : r.added) right->addTopLevelItem(new QTreeWidgetItem(values));
    if (!r.duplicates.isEmpty()) {
        const BoxText box = duplicate_copy_box(importer, kind, r.duplicates);
        prompts.show_warning(box.title, box.text);
    }
}

}  // namespace sorvik::bank
