// Sheet row number -> id of the grid row loaded from it, kept as runs: a load gives consecutive
// rows consecutive ids, so a sheet of a million rows (most of them blank) costs a few runs.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <vector>

namespace sorvik {

class RowIdMap {
public:
    // Maps rows first_row .. first_row+count-1 to ids first_id .. first_id+count-1. Rows are added
    // in ascending order, each after the last one mapped (as a load adds them); others are ignored.
    void add(int first_row, int first_id, int count = 1) {
        if (count < 1 || (!runs_.empty() && first_row <= last_row())) return;
        if (!runs_.empty()) {
            Run& last = runs_.back();
            if (last.row + last.count == first_row && last.id + last.count == first_id) {
                last.count += count;
                size_ += static_cast<std::size_t>(count);
                return;
            }
        }
        runs_.push_back(Run{first_row, first_id, count});
        size_ += static_cast<std::size_t>(count);
    }
    std::optional<int> find(int row) const {
        for (const Run& r : runs_)
            if (row >= r.row && row < r.row + r.count) return r.id + (row - r.row);
        return std::nullopt;
    }
    int at(int row) const {
        const std::optional<int> id = find(row);
        if (!id) throw std::out_of_range("no grid row for this sheet row");
        return *id;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() {
        runs_.clear();
        size_ = 0;
    }

private:
    struct Run {
        int row;
        int id;
        int count;
    };
    int last_row() const { return runs_.back().row + runs_.back().count - 1; }
    std::vector<Run> runs_;
    std::size_t size_ = 0;
};

}  // namespace sorvik
