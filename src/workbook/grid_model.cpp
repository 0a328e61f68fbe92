/*
 * Holds the grid's rows as spans: runs of rows with consecutive ids, the same values and
 * alternating stripe tags, so a long blank stretch costs one entry. A change to a single row first
 * cuts its span with boundary and single, then edits the piece. Lookups by position search the
 * cached starts_, while lookups by id walk the spans. Formats are kept apart in a shared map keyed
 * by row id, so they follow a row when it moves. The listener, if there is one, is called after
 * the spans and the count agree again.
 */
#include "workbook/grid_model.h"

#include <algorithm>

namespace sorvik::workbook {

namespace {
const QString& other_tag(const QString& tag) { return tag == EVEN_ROW_TAG ? ODD_ROW_TAG : EVEN_ROW_TAG; }
// The tag of row `k` of a span whose first row has `first`.
const QString& tag_in(const GridSpan& s, int k) { return k % 2 == 0 ? s.tag : other_tag(s.tag); }
}  // namespace

// Returns the span's index and the position of its first row. Needs 0 <= position < count_: with
// no spans there is nothing to step back to. Counts 3, 1, 4 give starts 0, 3, 4, so position 5
// lies in the third span, which starts at 4.
std::pair<std::size_t, int> GridModel::locate(int position) const {
    if (!starts_valid_) {
        starts_.resize(spans_.size());
        int at = 0;
        for (std::size_t i = 0; i < spans_.size(); ++i) {
            starts_[i] = at;
            at += spans_[i].count;
        }
        starts_valid_ = true;
    }
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), position);
    const std::size_t i = static_cast<std::size_t>(it - starts_.begin()) - 1;
    return {i, starts_[i]};
}

// Makes a span begin at `position` and returns its index, or spans_.size() at the end. Cutting ids
// 10 to 14 at their fourth row leaves 10 to 12 and 13 to 14. The tail takes the tag its first row
// already had, so nothing visible changes and the listener is not called.
std::size_t GridModel::boundary(int position) {
    if (position >= count_) return spans_.size();
    const auto [i, start] = locate(position);
    if (start == position) return i;
    const int k = position - start;
    GridSpan tail = spans_[i];
    tail.id += k;
    tail.count -= k;
    tail.tag = tag_in(spans_[i], k);
    spans_[i].count = k;
    spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
    changed();
    return i + 1;
}

std::size_t GridModel::single(int position) {
    const std::size_t i = boundary(position);
    // The second cut falls to the right of span i, so the index stays good.
    boundary(position + 1);
    return i;
}

std::vector<GridRow> GridModel::rows() const {
    std::vector<GridRow> out;
    out.reserve(static_cast<std::size_t>(count_));
    for (const GridSpan& s : spans_)
        for (int k = 0; k < s.count; ++k) out.push_back(GridRow{s.id + k, s.values, tag_in(s, k)});
    return out;
}

GridRow GridModel::row_at(int position) const {
    if (position < 0 || position >= count_) return {};
    const auto [i, start] = locate(position);
    const GridSpan& s = spans_[i];
    const int k = position - start;
    return GridRow{s.id + k, s.values, tag_in(s, k)};
}

// After moves and inserts the ids are in no order across spans, so this is a linear walk.
int GridModel::position_of(int id) const {
    int at = 0;
    for (const GridSpan& s : spans_) {
        if (id >= s.id && id < s.id + s.count) return at + (id - s.id);
        at += s.count;
    }
    return -1;
}

std::optional<GridRow> GridModel::row(int id) const {
    const int p = position_of(id);
    if (p < 0) return std::nullopt;
    return row_at(p);
}

QStringList GridModel::values(int id) const {
    const int p = position_of(id);
    return p < 0 ? QStringList() : row_at(p).values;
}

std::vector<int> GridModel::ids() const {
    std::vector<int> out;
    out.reserve(static_cast<std::size_t>(count_));
    for (const GridSpan& s : spans_)
        for (int k = 0; k < s.count; ++k) out.push_back(s.id + k);
    return out;
}

int GridModel::append_row(const QStringList& values) { return insert_row(row_count(), values); }

int GridModel::append_rows(int count, const QStringList& values) {
    if (count < 1) return 0;
    const int first = next_id_;
    // The whole block of ids is reserved at once, because a span needs consecutive ids.
    next_id_ += count;
    const int position = count_;
    spans_.push_back(GridSpan{first, count, values, stripe_tag(position)});
    count_ += count;
    changed();
    if (listener_) listener_->rows_inserted(position, count);
    return first;
}

int GridModel::insert_row(int position, const QStringList& values) {
    position = std::clamp(position, 0, row_count());
    const int id = new_id();
    const std::size_t i = boundary(position);
    spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(i), GridSpan{id, 1, values, stripe_tag(position)});
    // Raised only after boundary has run, which compares the position with the old count to
    // recognise the end.
    ++count_;
    changed();
    if (listener_) listener_->row_inserted(position);
    return id;
}

std::vector<int> GridModel::insert_rows(int position, const std::vector<QStringList>& values) {
    position = std::clamp(position, 0, row_count());
    std::vector<GridSpan> made;
    std::vector<int> ids;
    made.reserve(values.size());
    ids.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int id = new_id();
        ids.push_back(id);
        made.push_back(GridSpan{id, 1, values[i], stripe_tag(position + static_cast<int>(i))});
    }
    const std::size_t at = boundary(position);
    spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(made.begin()),
                  std::make_move_iterator(made.end()));
    count_ += static_cast<int>(ids.size());
    changed();
    if (listener_ && !ids.empty()) listener_->rows_inserted(position, static_cast<int>(ids.size()));
    return ids;
}

bool GridModel::set_values(int id, const QStringList& values) {
    const int p = position_of(id);
    if (p < 0) return false;
    // Cutting the row out first keeps the new values from reaching the other rows of its span.
    spans_[single(p)].values = values;
    if (listener_) listener_->row_changed(p);
    return true;
}

bool GridModel::remove_row(int id) {
    const int p = position_of(id);
    if (p < 0) return false;
    spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(single(p)));
    --count_;
    changed();
    if (listener_) listener_->row_removed(p);
    return true;
}

bool GridModel::move_row(int id, int new_position) {
    const int p = position_of(id);
    if (p < 0) return false;
    const std::size_t i = single(p);
    GridSpan r = spans_[i];
    spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(i));
    --count_;
    changed();
    if (listener_) listener_->row_removed(p);
    // The target counts among the rows that remain: with five rows the clamp allows 0 to 4, and
    // the moved row ends at exactly that position. The listener has already heard of the removal,
    // so it sees two consistent steps.
    new_position = std::clamp(new_position, 0, row_count());
    const std::size_t j = boundary(new_position);
    spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(j), std::move(r));
    ++count_;
    changed();
    if (listener_) listener_->row_inserted(new_position);
    return true;
}

// next_id_ is not reset, so rows added later do not reuse the ids of the cleared ones.
void GridModel::clear() {
    spans_.clear();
    formats_.reset();
    count_ = 0;
    changed();
    failed_load_ = false;
    if (listener_) listener_->grid_reset();
}

// An empty grid that goes on numbering where this one stands, so rows built in it can be handed to
// take_rows_of without meeting an old id.
GridModel GridModel::successor() const {
    GridModel next;
    next.next_id_ = next_id_;
    return next;
}

void GridModel::take_rows_of(GridModel&& other) {
    spans_.swap(other.spans_);
    formats_.swap(other.formats_);
    starts_.swap(other.starts_);
    count_ = other.count_;
    next_id_ = std::max(next_id_, other.next_id_);
    changed();
    failed_load_ = false;
    if (listener_) listener_->grid_reset();
}

// Derives the count, the stripes and the id counter from the spans just put in place. A restored
// span of ids 40 to 42 lifts next_id_ to at least 43, and tags that came with the rows are
// overwritten by position.
void GridModel::after_restore() {
    count_ = 0;
    for (GridSpan& s : spans_) {
        next_id_ = std::max(next_id_, s.id + s.count);
        s.tag = stripe_tag(count_);
        count_ += s.count;
    }
    changed();
    failed_load_ = false;
    if (listener_) listener_->grid_reset();
}

// Each row becomes a span of its own, and equal neighbours are not joined. Unlike the snapshot
// form, this leaves formats_ as it is.
void GridModel::restore(const std::vector<GridRow>& rows) {
    spans_.clear();
    spans_.reserve(rows.size());
    for (const GridRow& r : rows) spans_.push_back(GridSpan{r.id, 1, r.values, r.tag});
    after_restore();
}

void GridModel::restore(const Snapshot& snapshot) {
    spans_ = snapshot.spans;
    formats_ = snapshot.formats;
    after_restore();
}

// The pointer leads into the current map, so it should not be kept across a change of the formats.
const platform::xlsx::Row* GridModel::format_of(int id) const {
    if (!formats_) return nullptr;
    const auto it = formats_->find(id);
    return it == formats_->end() ? nullptr : &it->second;
}

void GridModel::set_formats(const std::vector<std::pair<int, platform::xlsx::Row>>& formats) {
    if (formats.empty()) return;
    // A snapshot may share the map: the change goes into a copy.
    auto changed = formats_ ? std::make_shared<RowFormats>(*formats_) : std::make_shared<RowFormats>();
    for (const auto& [id, row] : formats) {
        // A row with neither format nor cells means "no format" and takes the id's entry out.
        if (row.format.empty() && row.empty()) changed->erase(id);
        else (*changed)[id] = row;
    }
    formats_ = std::move(changed);
}

// Replaces all formats in one pass over spans and rows together, which relies on ascending row
// indices. These are 1-based: a span of 3 rows at position 4 covers indices 5 to 7, and index 6
// goes to its second id. Rows past the last span are dropped.
void GridModel::set_formats_by_position(const platform::xlsx::Sparse<platform::xlsx::Row>& rows) {
    auto made = std::make_shared<RowFormats>();
    auto row = rows.begin();
    int at = 0;  // the position of the span's first row
    for (const GridSpan& s : spans_) {
        for (; row != rows.end() && row->index <= at + s.count; ++row)
            if (row->index > at) made->emplace(s.id + (row->index - 1 - at), row->value);
        at += s.count;
    }
    formats_ = made->empty() ? nullptr : std::shared_ptr<const RowFormats>(std::move(made));
}

platform::xlsx::Sparse<platform::xlsx::Row> GridModel::formats_by_position() const {
    platform::xlsx::Sparse<platform::xlsx::Row> out;
    if (!formats_) return out;
    int at = 0;
    for (const GridSpan& s : spans_) {
        // The formatted ids of the span, by the map's order (few for a long run of blank rows).
        for (auto it = formats_->lower_bound(s.id); it != formats_->end() && it->first < s.id + s.count; ++it)
            out.at(at + (it->first - s.id) + 1) = it->second;
        at += s.count;
    }
    return out;
}

void GridModel::restripe() {
    int at = 0;
    for (GridSpan& s : spans_) {
        // Tags alternate inside a span, so correcting the first row's tag corrects them all. Spans
        // that already match their position cause no listener call.
        if (s.tag != stripe_tag(at)) {
            s.tag = stripe_tag(at);
            if (listener_) {
                if (s.count == 1) listener_->row_changed(at);
                else listener_->rows_changed(at, s.count);
            }
        }
        at += s.count;
    }
}

void GridModel::show_scrollbar() {
    if (scrollbar_visible_) return;
    scrollbar_visible_ = true;
    if (listener_) listener_->scrollbar_shown();
}

}  // namespace sorvik::workbook
