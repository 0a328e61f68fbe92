// The grid widget of the main window and of the passage editor's preview: a view over a
// GridModel with the headings and starting widths it is given. The model holds the rows; this
// widget shows them (stripes included), keeps the selection by row id and reports the user's
// input (keys, clicks, pointer motion) to its owner through callbacks.
#pragma once

#include "workbook/grid_model.h"

#include <QAbstractTableModel>
#include <QTreeView>
#include <functional>
#include <vector>

namespace sorvik::workbook::ui {

// Adapts the GridModel to Qt's item views. The GridModel announces changes after making them;
// this adapter keeps the row count that the view last heard of, so the view's bookkeeping
// stays consistent.
class GridTableModel : public QAbstractTableModel, public workbook::GridModelListener {
    Q_OBJECT
public:
    GridTableModel(workbook::GridModel& grid, QStringList headings, QObject* parent = nullptr);
    ~GridTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The row id at a display position, 0 when there is none.
    int id_at(int position) const;

    // GridModelListener
    void grid_reset() override;
    void row_inserted(int position) override;
    void row_removed(int position) override;
    void row_changed(int position) override;
    void rows_inserted(int first, int count) override;
    void rows_changed(int first, int count) override;
    void scrollbar_shown() override;

    std::function<void()> on_scrollbar_shown;

    const QStringList& headings() const { return headings_; }

private:
    workbook::GridModel& grid_;
    QStringList headings_;
    int shown_rows_ = 0;
};

class WorkbookGridView : public QTreeView {
    Q_OBJECT
public:
    // The main grid's five columns by default.
    explicit WorkbookGridView(workbook::GridModel& grid, QWidget* parent = nullptr,
                              const QStringList& headings = workbook::GRID_HEADINGS,
                              const std::vector<int>& column_widths = workbook::GRID_COLUMN_WIDTHS);

    GridTableModel* table() const { return table_; }

    // Selection and focus by row id, in display order.
    std::vector<int> selected_ids() const;
    void select_ids(const std::vector<int>& ids);
    int focus_id() const;
    void set_focus_id(int id);
    void see(int id);
    // The row id under a point of the viewport, 0 when the point is below the last row.
    int id_at(const QPoint& viewport_pos) const;

    // A key press: return true to consume it (nothing else sees the key).
    std::function<bool(QKeyEvent*)> on_key;
    // Whether the grid owns a key that a window shortcut also has (consumed grid bindings).
    std::function<bool(QKeyEvent*)> owns_key;
    std::function<void(QMouseEvent*)> on_double_click;   // first button
    std::function<void(QMouseEvent*)> on_right_click;    // second or third button
    std::function<void(QMouseEvent*)> on_motion;
    std::function<void()> on_pointer_left;
    std::function<void(const QString& heading)> on_header_click;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void spread_column_widths();

    GridTableModel* table_;
    std::vector<int> column_widths_;
    bool user_resized_columns_ = false;
    bool spreading_ = false;
};

}  // namespace sorvik::workbook::ui
