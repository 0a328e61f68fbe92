// The set importers' right-hand list: a multi-column list with extended selection whose
// selected rows are reordered by pressing a row, holding the button for TIME_THRESHOLD_MS and
// dragging. A plain press (no Shift, Control or Command, Alt or Meta) on a row of the current
// selection keeps the whole selection, ready to be dragged; a hold on an unselected row drags it
// together with the rows selected before. The standard click handling stays otherwise.
#pragma once

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

namespace sorvik::bank {

class MultiDragDropTreeview : public QTreeWidget {
public:
    static constexpr int TIME_THRESHOLD_MS = 200;

    // `headings`: the importer's columns (the first holds the item id).
    explicit MultiDragDropTreeview(const QStringList& headings, QWidget* parent = nullptr);

    QList<QTreeWidgetItem*> rows() const;  // top to bottom
    // Puts the rows in this order (every row once), keeping the selection.
    void reorder(const QList<QTreeWidgetItem*>& order);

    // State of a press and a drag, shared by the press, move and release handlers: exposed for the tests.
    QTreeWidgetItem* _clicked_row = nullptr;
    QList<QTreeWidgetItem*> _initial_selection;
    QTimer _drag_start_after_id;
    bool _is_dragging = false;
    QTreeWidgetItem* _drag_start_item = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void on_hold();
    bool suppressed_ = false;  // the press did not reach the standard handling
};

}  // namespace sorvik::bank
