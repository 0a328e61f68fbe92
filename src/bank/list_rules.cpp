/*
 * Computes new row orders, and the outcome of a copy, from plain values and returns them, leaving
 * the arguments unchanged. The moves and the deletion take the order with the set of selected
 * keys, while copy_rows checks ids against the right list and its duplicates can be handed to
 * duplicate_copy_box for the message. No state is kept between calls.
 */
#include "bank/list_rules.h"

#include <algorithm>

namespace sorvik::bank {

RowOrder move_block(const RowOrder& order, const std::set<int>& selected, int pointer_row) {
    const auto at = std::find(order.begin(), order.end(), pointer_row);
    if (at == order.end()) return order;
    const int pointer_pos = static_cast<int>(at - order.begin());
    int first_selected = -1;
    RowOrder block, rest;
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        if (selected.count(order[i])) {
            if (first_selected < 0) first_selected = i;
            block.push_back(order[i]);
        } else {
            rest.push_back(order[i]);
        }
    }
    if (block.empty()) return order;

    // How many unselected rows stay above the block.
    std::size_t above = 0;
    // With order 1 2 3 4 5, rows 2 and 3 selected and the pointer on 4, the anchor is 4, two
    // unselected rows (1 and 4) stay above, and the result is 1 4 2 3 5.
    if (pointer_pos > first_selected) {
        int anchor = -1;  // position (in `order`) of the row the block goes below
        for (int i = pointer_pos; i >= 0; --i)
            if (!selected.count(order[i])) {
                anchor = i;
                break;
            }
        for (int i = 0; i <= anchor; ++i) above += selected.count(order[i]) ? 0 : 1;
    } else {
        // The pointer on row 1 in the same example leaves none above and gives 2 3 1 4 5.
        for (int i = 0; i < pointer_pos; ++i) above += selected.count(order[i]) ? 0 : 1;
    }
    RowOrder out(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(above));
    out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), rest.begin() + static_cast<std::ptrdiff_t>(above), rest.end());
    return out;
}

RowOrder move_selected_up(const RowOrder& order, const std::set<int>& selected) {
    RowOrder out = order;
    // Going downwards lets a block move whole: a swap leaves an unselected row at p, which the
    // next selected row can then pass.
    for (std::size_t p = 1; p < out.size(); ++p)
        if (selected.count(out[p]) && !selected.count(out[p - 1])) std::swap(out[p], out[p - 1]);
    return out;
}

RowOrder move_selected_down(const RowOrder& order, const std::set<int>& selected) {
    RowOrder out = order;
    // The test comes before the decrement, so the body sees p from size - 1 down to 1, and an
    // empty order ends at once.
    for (std::size_t p = out.size(); p-- > 1;)
        if (selected.count(out[p - 1]) && !selected.count(out[p])) std::swap(out[p], out[p - 1]);
    return out;
}

DeleteResult delete_selected_rows(const RowOrder& order, const std::set<int>& selected) {
    DeleteResult r;
    int smallest = -1;
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        if (selected.count(order[i])) {
            if (smallest < 0) smallest = i;
        } else {
            r.order.push_back(order[i]);
        }
    }
    if (smallest < 0) return DeleteResult{order, std::nullopt};
    // Deleting 6 and 7 from 5 6 7 gives smallest 1 with one row left, so index 0 is taken and 5 is
    // selected.
    if (!r.order.empty()) r.select = r.order[std::min<std::size_t>(smallest, r.order.size() - 1)];
    return r;
}

CopyResult copy_rows(const std::vector<QStringList>& rows, const QStringList& right_ids) {
    CopyResult r;
    std::set<QString> known(right_ids.begin(), right_ids.end());
    for (const QStringList& row : rows) {
        const QString id = row.value(0);
        if (known.count(id)) {
            r.duplicates << id;
            continue;
        }
        known.insert(id);
        r.added.push_back(row);
    }
    return r;
}

BoxText duplicate_copy_box(SetImporter importer, CopyKind kind, const QStringList& duplicates) {
    const QString ids = duplicates.join(QStringLiteral(", "));
    if (importer == SetImporter::PastExamSetBuilder)
        return {QStringLiteral("중복 알림"), QStringLiteral("이미 존재하여 추가되지 않은 항목: ") + ids};
    if (kind == CopyKind::Selected) return {QStringLiteral("중복 알림"), ids + QStringLiteral("는 이미 존재하여 추가되지 않았습니다.")};
    return {QStringLiteral("중복 경고"), QStringLiteral("이미 존재하는 항목: ") + ids};
}

}  // namespace sorvik::bank
