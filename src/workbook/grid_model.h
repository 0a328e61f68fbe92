// The main window's five-column grid as plain data: rows with stable ids, their stripe tags
// and the scroll-bar state. The widget shows this model and reports the user's changes to it;
// every operation on the grid's rows goes through here, so tests read exactly what is shown.
#pragma once

#include "platform/xlsx.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace sorvik::workbook {

// Column headings and starting widths (pixels) of the grid.
inline const QStringList GRID_HEADINGS = {QStringLiteral("지문번호"), QStringLiteral("지문"),
                                          QStringLiteral("문제"), QStringLiteral("정답"),
                                          QStringLiteral("해설")};
inline const std::vector<int> GRID_COLUMN_WIDTHS = {50, 200, 200, 50, 100};
constexpr int GRID_COLUMNS = 5;
// "대기열" is padded with blank rows up to this many rows after a load.
constexpr int WAITING_SHEET_MIN_ROWS = 30;

inline const QString EVEN_ROW_TAG = QStringLiteral("evenrow");
inline const QString ODD_ROW_TAG = QStringLiteral("oddrow");
inline const QString EVEN_ROW_BACKGROUND = QStringLiteral("#F5F5F5");
inline const QString ODD_ROW_BACKGROUND = QStringLiteral("#FAFAFA");

// The tag of a display position (from 0).
inline const QString& stripe_tag(int position) { return position % 2 == 0 ? EVEN_ROW_TAG : ODD_ROW_TAG; }

struct GridRow {
    int id = 0;
    QStringList values;  // five after a load; rows made by the row tools may hold fewer
    QString tag;         // the stripe tag it was given last
    bool operator==(const GridRow&) const = default;
};

// Consecutive grid rows kept as one: a single row (count 1), or a run of rows that all hold the
// same values (the blank rows between the filled rows of a sheet), with the ids id .. id+count-1
// and stripe tags alternating from `tag`. A sheet with a stray value far down loads as a few
// spans, not a million rows; a run is cut into single rows only where one of its rows is changed.
struct GridSpan {
    int id = 0;
    int count = 1;
    QStringList values;
    QString tag;  // the tag of the span's first row
    bool operator==(const GridSpan&) const = default;
};

// What the widget needs to hear to follow the model.
class GridModelListener {
public:
    virtual ~GridModelListener() = default;
    virtual void grid_reset() = 0;                   // rows replaced wholesale
    virtual void row_inserted(int position) = 0;
    virtual void row_removed(int position) = 0;
    virtual void row_changed(int position) = 0;      // values or tag
    // Rows first..first+count-1 were added together (a run); by default one row at a time.
    virtual void rows_inserted(int first, int count) {
        for (int i = 0; i < count; ++i) row_inserted(first + i);
    }
    // Rows first..first+count-1 changed (tags of a run); by default one row at a time.
    virtual void rows_changed(int first, int count) {
        for (int i = 0; i < count; ++i) row_changed(first + i);
    }
    virtual void scrollbar_shown() = 0;
};

// The formats of grid rows by id, as the sheet they came from holds them: each row's settings
// (height, hidden ...) and its cells' formats, without values. A row carries its formats wherever
// it goes in the grid; a row made in the grid has none.
using RowFormats = std::map<int, platform::xlsx::Row>;

class GridModel {
public:
    // The rows as a whole, for undo: cheap to take, whatever the number of blank rows. The rows'
    // formats are shared with the grid until one of them changes.
    struct Snapshot {
        std::vector<GridSpan> spans;
        std::shared_ptr<const RowFormats> formats;
        bool operator==(const Snapshot&) const = default;
    };

    void set_listener(GridModelListener* listener) { listener_ = listener; }

    // Every row in display order, runs spelled out row by row: for small grids (tests, tools).
    std::vector<GridRow> rows() const;
    // The rows as spans, in display order: what readers of a whole grid walk.
    const std::vector<GridSpan>& spans() const { return spans_; }
    int row_count() const { return count_; }
    // The row at a display position (0 <= position < row_count()).
    GridRow row_at(int position) const;
    // Display position of an id, -1 when no row has it.
    int position_of(int id) const;
    std::optional<GridRow> row(int id) const;
    // The row's values, or an empty list for an unknown id.
    QStringList values(int id) const;
    // The ids in display order.
    std::vector<int> ids() const;

    // Adds a row; it takes the stripe tag of its new position. Returns its id.
    int append_row(const QStringList& values);
    // Adds `count` rows that all hold `values` as one run (ids consecutive). Returns the first id,
    // 0 when count < 1.
    int append_rows(int count, const QStringList& values);
    int insert_row(int position, const QStringList& values);
    // Several rows at once, in order, from `position` on (one move of the rows below). Their ids.
    std::vector<int> insert_rows(int position, const std::vector<QStringList>& values);
    bool set_values(int id, const QStringList& values);
    bool remove_row(int id);
    // Moves a row to a new display position (counted after taking it out).
    bool move_row(int id, int new_position);
    // Deletes every row, and the rows' formats.
    void clear();
    // An empty grid whose rows get ids this one has not given out: a load builds its rows there,
    // aside from the rows on show, and puts them in place with take_rows_of() once complete.
    GridModel successor() const;
    // Every row becomes the rows of `other` (made by successor()), with their formats; the
    // listener and the scroll bar stay. Allocates nothing itself, so the rows never change half-way.
    void take_rows_of(GridModel&& other);
    // Puts back rows as a snapshot holds them, ids included (the tags are recomputed); the rows'
    // formats stay.
    void restore(const std::vector<GridRow>& rows);
    Snapshot snapshot() const { return Snapshot{spans_, formats_}; }
    // Puts back the rows and their formats.
    void restore(const Snapshot& snapshot);

    // ---- the rows' formats
    // The formats of the row with this id; null when it has none.
    const platform::xlsx::Row* format_of(int id) const;
    // Gives each row of `formats` (by id) those formats (an empty row: none).
    void set_formats(const std::vector<std::pair<int, platform::xlsx::Row>>& formats);
    // The formats of the rows as a sheet holds them, row r for the row at position r - 1.
    void set_formats_by_position(const platform::xlsx::Sparse<platform::xlsx::Row>& rows);
    // The formats of the rows at their positions now, row r for the row at position r - 1.
    platform::xlsx::Sparse<platform::xlsx::Row> formats_by_position() const;

    // Tags every row by its position: even positions "evenrow", odd "oddrow".
    void restripe();

    // The vertical scroll bar: hidden until the first load or change, then shown for good.
    bool scrollbar_visible() const { return scrollbar_visible_; }
    void show_scrollbar();

    // True after a load that failed: the grid mirrors no sheet, and a save must not write it.
    // Cleared by clear() and restore(), which start a grid anew.
    bool failed_load() const { return failed_load_; }
    void mark_failed_load() { failed_load_ = true; }

private:
    int new_id() { return next_id_++; }
    // Index of the span holding `position`, and that span's first position.
    std::pair<std::size_t, int> locate(int position) const;
    // Cuts spans so that one starts at `position`; returns its index (spans_.size() at the end).
    std::size_t boundary(int position);
    // Makes the row at `position` a span of its own; returns its index.
    std::size_t single(int position);
    void changed() { starts_valid_ = false; }
    void after_restore();

    std::vector<GridSpan> spans_;
    std::shared_ptr<const RowFormats> formats_;  // null: no row has formats
    int count_ = 0;
    mutable std::vector<int> starts_;  // first position of each span, rebuilt after changes
    mutable bool starts_valid_ = false;
    int next_id_ = 1;
    bool scrollbar_visible_ = false;
    bool failed_load_ = false;
    GridModelListener* listener_ = nullptr;
};

}  // namespace sorvik::workbook
