/*
 * Lets the user drag a block of selected rows within a tree widget, using a hold timer in place of
 * Qt's own drag and drop. A press records the row and the selection and starts the timer; if the
 * timer runs out, on_hold turns the press into a drag, and later moves reorder the rows live. A
 * release before that is a plain click. The handlers share the public state fields, and release
 * must reset them for the next press.
 */
#include "bank/ui/multi_drag_drop_treeview.h"

#include "bank/list_rules.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <map>

namespace sorvik::bank {

MultiDragDropTreeview::MultiDragDropTreeview(const QStringList& headings, QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(static_cast<int>(headings.size()));
    setHeaderLabels(headings);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt's own item dragging is off, so it does not compete with the mouse handlers below.
    setDragEnabled(false);
    _drag_start_after_id.setSingleShot(true);
    _drag_start_after_id.setInterval(TIME_THRESHOLD_MS);
    QObject::connect(&_drag_start_after_id, &QTimer::timeout, this, [this] { on_hold(); });
}

QList<QTreeWidgetItem*> MultiDragDropTreeview::rows() const {
    QList<QTreeWidgetItem*> out;
    for (int i = 0; i < topLevelItemCount(); ++i) out << topLevelItem(i);
    return out;
}

// The order must name every row: taking a top-level item out does not delete it, so a row left out
// would vanish from the list and belong to no one. Selection and current item are saved first
// because removal loses them, and signals are blocked so listeners do not see the half-built
// states.
void MultiDragDropTreeview::reorder(const QList<QTreeWidgetItem*>& order) {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    QTreeWidgetItem* current = currentItem();
    const QSignalBlocker block(this);
    while (topLevelItemCount() > 0) takeTopLevelItem(0);
    addTopLevelItems(order);
    for (QTreeWidgetItem* item : selected) item->setSelected(true);
    // NoUpdate moves the current item without touching the selection just restored.
    if (current) setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
}

namespace {
bool has_modifier(Qt::KeyboardModifiers m) {
    return m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}
}  // namespace

void MultiDragDropTreeview::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    _is_dragging = false;
    _clicked_row = itemAt(event->position().toPoint());
    // Copied before the standard handling runs, since that may reduce the selection to the clicked
    // row.
    _initial_selection = selectedItems();
    if (_clicked_row) _drag_start_after_id.start();
    suppressed_ = _clicked_row && !has_modifier(event->modifiers()) && _initial_selection.contains(_clicked_row);
    if (!suppressed_) QTreeWidget::mousePressEvent(event);
}

// Restores the selection from before the press and adds the pressed row. With A and B selected,
// holding C drags A, B and C, though the standard press had left only C selected.
void MultiDragDropTreeview::on_hold() {
    if (!_clicked_row) return;
    _is_dragging = true;
    QList<QTreeWidgetItem*> selection = _initial_selection;
    if (!selection.contains(_clicked_row)) selection << _clicked_row;
    {
        const QSignalBlocker block(this);
        clearSelection();
        for (QTreeWidgetItem* item : selection) item->setSelected(true);
    }
    // The blocked signals above are replaced by one, sent when the selection is complete.
    Q_EMIT itemSelectionChanged();
    _drag_start_item = _clicked_row;
}

void MultiDragDropTreeview::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    // A held press on a row never sweeps a selection: it either waits for the hold or drags.
    if (!_is_dragging || !_drag_start_item) return;
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // Nothing happens until the pointer reaches another row, so small moves within one row do not
    // reorder repeatedly.
    if (!target || target == _drag_start_item) return;

    const QList<QTreeWidgetItem*> current = rows();
    // Rows are numbered by their present position, and move_block works on those numbers alone. A
    // result of 1, 0, 2 means the second row now comes first; by_key turns the numbers back into
    // items.
    std::map<int, QTreeWidgetItem*> by_key;
    RowOrder order;
    std::set<int> selected;
    int pointer = -1;
    for (int i = 0; i < current.size(); ++i) {
        by_key[i] = current[i];
        order.push_back(i);
        if (current[i]->isSelected()) selected.insert(i);
        if (current[i] == target) pointer = i;
    }
    const RowOrder moved = move_block(order, selected, pointer);
    if (moved != order) {
        QList<QTreeWidgetItem*> items;
        for (int key : moved) items << by_key[key];
        reorder(items);
    }
    _drag_start_item = target;
}

void MultiDragDropTreeview::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mouseReleaseEvent(event);
        return;
    }
    // A timer still running means the hold was never reached, so no drag began and only the timer
    // needs stopping.
    if (_drag_start_after_id.isActive()) {
        _drag_start_after_id.stop();  // a plain click
    } else {
        _is_dragging = false;
        _drag_start_item = nullptr;
    }
    _clicked_row = nullptr;
    _initial_selection.clear();
    // A press that was held back from the standard handling has its release held back too, so the
    // two always arrive as a pair or not at all.
    if (!suppressed_) QTreeWidget::mouseReleaseEvent(event);
    suppressed_ = false;
}

}  // namespace sorvik::bank
