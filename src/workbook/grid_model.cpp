#include "workbook/grid_model.h"

#include <algorithm>

namespace sorvik::workbook {

int GridModel::position_of(int id) const {
    for (int i = 0; i < row_count(); ++i)
        if (rows_[i].id == id) return i;
    return -1;
}

const GridRow* GridModel::row(int id) const {
    const int p = position_of(id);
    return p < 0 ? nullptr : &rows_[p];
}

QStringList GridModel::values(int id) const {
    const GridRow* r = row(id);
    return r ? r->values : QStringList();
}

std::vector<int> GridModel::ids() const {
    std::vector<int> out;
    out.reserve(rows_.size());
    for (const auto& r : rows_) out.push_back(r.id);
    return out;
}

int GridModel::append_row(const QStringList& values) { return insert_row(row_count(), values); }

int GridModel::insert_row(int position, const QStringList& values) {
    position = std::clamp(position, 0, row_count());
    const int id = new_id();
    rows_.insert(rows_.begin() + position, GridRow{id, values, stripe_tag(position)});
    if (listener_) listener_->row_inserted(position);
    return id;
}

std::vector<int> GridModel::insert_rows(int position, const std::vector<QStringList>& values) {
    position = std::clamp(position, 0, row_count());
    std::vector<GridRow> made;
    std::vector<int> ids;
    made.reserve(values.size());
    ids.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int id = new_id();
        ids.push_back(id);
        made.push_back(GridRow{id, values[i], stripe_tag(position + static_cast<int>(i))});
    }
    rows_.insert(rows_.begin() + position, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    if (listener_)
        for (std::size_t i = 0; i < ids.size(); ++i) listener_->row_inserted(position + static_cast<int>(i));
    return ids;
}

bool GridModel::set_values(int id, const QStringList& values) {
    const int p = position_of(id);
    if (p < 0) return false;
    rows_[p].values = values;
    if (listener_) listener_->row_changed(p);
    return true;
}

bool GridModel::remove_row(int id) {
    const int p = position_of(id);
    if (p < 0) return false;
    rows_.erase(rows_.begin() + p);
    if (listener_) listener_->row_removed(p);
    return true;
}

bool GridModel::move_row(int id, int new_position) {
    const int p = position_of(id);
    if (p < 0) return false;
    GridRow r = rows_[p];
    rows_.erase(rows_.begin() + p);
    if (listener_) listener_->row_removed(p);
    new_position = std::clamp(new_position, 0, row_count());
    rows_.insert(rows_.begin() + new_position, r);
    if (listener_) listener_->row_inserted(new_position);
    return true;
}

void GridModel::clear() {
    rows_.clear();
    failed_load_ = false;
    if (listener_) listener_->grid_reset();
}

void GridModel::restore(const std::vector<GridRow>& rows) {
    rows_ = rows;
    for (const auto& r : rows_) next_id_ = std::max(next_id_, r.id + 1);
    failed_load_ = false;
    for (int i = 0; i < row_count(); ++i) rows_[i].tag = stripe_tag(i);
    if (listener_) listener_->grid_reset();
}

void GridModel::restripe() {
    for (int i = 0; i < row_count(); ++i) {
        if (rows_[i].tag != stripe_tag(i)) {
            rows_[i].tag = stripe_tag(i);
            if (listener_) listener_->row_changed(i);
        }
    }
}

void GridModel::show_scrollbar() {
    if (scrollbar_visible_) return;
    scrollbar_visible_ = true;
    if (listener_) listener_->scrollbar_shown();
}

}  // namespace sorvik::workbook
