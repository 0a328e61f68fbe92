/*
 * Shows a GridModel in a Qt tree view and hands the user's input to callbacks set by the owner.
 * Each change of the GridModel reaches the table model as a listener call, which becomes the
 * matching Qt signal or begin/end pair; the view then asks data(), which reads the GridModel
 * afresh. Selection, focus and scrolling go by row id, found by scanning the display positions,
 * because positions shift as rows come and go. The GridModel is held by reference and must outlive
 * the table model, whose destructor still calls it.
 */
#include "workbook/ui/workbook_grid_view.h"

#include <QColor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

namespace sorvik::workbook::ui {


// ---- GridTableModel ----

GridTableModel::GridTableModel(workbook::GridModel& grid, QStringList headings, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), headings_(std::move(headings)), shown_rows_(grid.row_count()) {
    grid_.set_listener(this);
}

// Detaches from the GridModel, which lives on and would otherwise call a destroyed listener at its
// next change.
GridTableModel::~GridTableModel() { grid_.set_listener(nullptr); }

// A valid parent means Qt is asking for the children of a row; answering 0 keeps the tree view a
// flat list.
int GridTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_rows_; }
int GridTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(headings_.size()); }

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
    // The GridModel changes before the view hears of it, so the view can still ask for a row that
    // is gone: with 10 rows shown and 9 left, row 9 gets an empty value.
    if (!index.isValid() || index.row() >= grid_.row_count()) return {};
    const workbook::GridRow row = grid_.row_at(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        // A row shows one line; line breaks of a cell appear as spaces.
        QString text = row.values.value(index.column());
        // The pair is replaced before the single character, so that a Windows line break gives one
        // space and leaves no carriage return behind.
        text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return text;
    }
    case Qt::BackgroundRole:
        return QColor(row.tag == workbook::ODD_ROW_TAG ? workbook::ODD_ROW_BACKGROUND : workbook::EVEN_ROW_BACKGROUND);
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        return {};
    }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return headings_.value(section);
    return {};
}

int GridTableModel::id_at(int position) const {
    // Both counts are checked because they differ while a change is being announced: a position
    // must exist in the GridModel and be known to the view.
    if (position < 0 || position >= grid_.row_count() || position >= shown_rows_) return 0;
    return grid_.row_at(position).id;
}

void GridTableModel::grid_reset() {
    beginResetModel();
    shown_rows_ = grid_.row_count();
    endResetModel();
}

void GridTableModel::row_inserted(int position) {
    // Qt wants the count to change between begin and end. rowCount() answers from shown_rows_, so
    // the row appears to the view at the increment, although the GridModel already holds it.
    beginInsertRows({}, position, position);
    ++shown_rows_;
    endInsertRows();
}

void GridTableModel::rows_inserted(int first, int count) {
    // Qt takes the last row inclusively: first 5 and count 3 announce rows 5 to 7. The count must
    // be at least 1.
    beginInsertRows({}, first, first + count - 1);
    shown_rows_ += count;
    endInsertRows();
}

void GridTableModel::rows_changed(int first, int count) {
    Q_EMIT dataChanged(index(first, 0), index(first + count - 1, GRID_COLUMNS - 1));
}

void GridTableModel::row_removed(int position) {
    beginRemoveRows({}, position, position);
    --shown_rows_;
    endRemoveRows();
}

void GridTableModel::row_changed(int position) {
    Q_EMIT dataChanged(index(position, 0), index(position, columnCount() - 1));
}

void GridTableModel::scrollbar_shown() {
    if (on_scrollbar_shown) on_scrollbar_shown();
}

// ---- WorkbookGridView ----

WorkbookGridView::WorkbookGridView(workbook::GridModel& grid, QWidget* parent, const QStringList& headings,
                                   const std::vector<int>& column_widths)
    : QTreeView(parent), table_(new GridTableModel(grid, headings, this)), column_widths_(column_widths) {
    // Gives each heading a width: missing ones repeat the last width given, or 100 when none was,
    // and surplus ones are cut. Widths 80 and 200 for four headings become 80, 200, 200, 200.
    column_widths_.resize(headings.size(), column_widths_.empty() ? 100 : column_widths_.back());
    setModel(table_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    // Without tracking, Qt sends move events only while a button is held, and on_motion would miss
    // plain hovering.
    viewport()->setMouseTracking(true);
    // Hidden until the first load or change, then shown for good.
    setVerticalScrollBarPolicy(grid.scrollbar_visible() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    table_->on_scrollbar_shown = [this] { setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); };

    QHeaderView* h = header();
    h->setSectionsClickable(true);
    h->setSectionsMovable(false);
    h->setStretchLastSection(false);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setDefaultAlignment(Qt::AlignCenter);
    // Set before sectionResized is connected below, so the starting widths don't count as the
    // user's own resizing.
    for (int c = 0; c < table_->columnCount(); ++c) setColumnWidth(c, column_widths_[c]);
    connect(h, &QHeaderView::sectionClicked, this, [this](int section) {
        if (on_header_click) on_header_click(table_->headings().value(section));
    });
    connect(h, &QHeaderView::sectionResized, this, [this](int, int, int) {
        if (!spreading_) user_resized_columns_ = true;
    });
}

std::vector<int> WorkbookGridView::selected_ids() const {
    std::vector<int> out;
    const int n = table_->rowCount();
    for (int r = 0; r < n; ++r)
        if (selectionModel()->isRowSelected(r, {})) out.push_back(table_->id_at(r));
    return out;
}

void WorkbookGridView::select_ids(const std::vector<int>& ids) {
    QItemSelection sel;
    for (int r = 0; r < table_->rowCount(); ++r) {
        const int id = table_->id_at(r);
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            sel.select(table_->index(r, 0), table_->index(r, table_->columnCount() - 1));
    }
    // Applied in one step that replaces the old selection. Ids not in the grid are passed over,
    // and an empty list clears the selection.
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int WorkbookGridView::focus_id() const {
    const QModelIndex cur = currentIndex();
    return cur.isValid() ? table_->id_at(cur.row()) : 0;
}

void WorkbookGridView::set_focus_id(int id) {
    for (int r = 0; r < table_->rowCount(); ++r)
        if (table_->id_at(r) == id) {
            // NoUpdate moves the current row and leaves the selection alone; the view's own
            // setCurrentIndex() would normally select the row too.
            selectionModel()->setCurrentIndex(table_->index(r, 0), QItemSelectionModel::NoUpdate);
            return;
        }
}

void WorkbookGridView::see(int id) {
    for (int r = 0; r < table_->rowCount(); ++r)
        if (table_->id_at(r) == id) {
            scrollTo(table_->index(r, 0));
            return;
        }
}

int WorkbookGridView::id_at(const QPoint& viewport_pos) const {
    const QModelIndex idx = indexAt(viewport_pos);
    return idx.isValid() ? table_->id_at(idx.row()) : 0;
}

bool WorkbookGridView::event(QEvent* e) {
    // Qt sends ShortcutOverride before it fires a shortcut. Accepting it makes the key arrive as
    // an ordinary press in keyPressEvent(), where on_key can handle it.
    if (e->type() == QEvent::ShortcutOverride && owns_key && owns_key(static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QTreeView::event(e);
}

void WorkbookGridView::keyPressEvent(QKeyEvent* e) {
    if (on_key && on_key(e)) {
        e->accept();
        return;
    }
    QTreeView::keyPressEvent(e);
}

void WorkbookGridView::mousePressEvent(QMouseEvent* e) {
    // These presses stay away from QTreeView, which would change the selection; the owner's
    // callback decides what happens to it.
    if (e->button() == Qt::RightButton || e->button() == Qt::MiddleButton) {
        if (on_right_click) on_right_click(e);
        e->accept();
        return;
    }
    QTreeView::mousePressEvent(e);
}

void WorkbookGridView::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt's handling goes first, so the callback finds the view's state already settled.
    QTreeView::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && on_double_click) on_double_click(e);
}

void WorkbookGridView::mouseMoveEvent(QMouseEvent* e) {
    QTreeView::mouseMoveEvent(e);
    if (on_motion) on_motion(e);
}

bool WorkbookGridView::viewportEvent(QEvent* e) {
    // Only observed: the event still goes on to QTreeView, which needs it for its own hover state.
    if (e->type() == QEvent::Leave && on_pointer_left) on_pointer_left();
    return QTreeView::viewportEvent(e);
}

void WorkbookGridView::resizeEvent(QResizeEvent* e) {
    QTreeView::resizeEvent(e);
    spread_column_widths();
}

// Until the user drags a column border, the columns share the width in the proportions of
// their starting widths.
void WorkbookGridView::spread_column_widths() {
    if (user_resized_columns_) return;
    const int width = viewport()->width();
    int total = 0;
    for (int w : column_widths_) total += w;
    // Columns are only ever spread to fill spare room. When the viewport is no wider than the
    // starting total, they keep the widths they have.
    if (width <= total || column_widths_.empty()) return;
    // setColumnWidth() emits sectionResized at once; the flag keeps the constructor's handler from
    // taking these changes for a drag, which would end the spreading for good.
    spreading_ = true;
    int used = 0;
    const int columns = static_cast<int>(column_widths_.size());
    for (int c = 0; c < columns - 1; ++c) {
        const int w = column_widths_[c] * width / total;
        setColumnWidth(c, w);
        used += w;
    }
    // The last column takes what integer division left over: three widths of 100 in a viewport of
    // 400 become 133, 133 and 134, with no gap at the edge.
    setColumnWidth(columns - 1, width - used);
    spreading_ = false;
}

}  // namespace sorvik::workbook::ui
