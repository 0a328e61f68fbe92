// The rules of the set importers' two lists as plain functions on row orders: the block move
// of a drag, the one-step moves of the context menu, the deletion of the selected rows and the
// copy from the left list to the right one. A row is named by any number (its key); an order is
// the keys top to bottom.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <vector>

namespace sorvik::bank {

using RowOrder = std::vector<int>;

// A drag entered `pointer_row`: the selected rows move as one block, keeping their order. When
// the pointer row stands below the first selected row, the block goes directly below it, or,
// when it is selected itself, directly below the nearest unselected row above it (to the top
// when there is none). Otherwise the block takes the pointer row's place and the unselected
// rows from there on go below it. An unknown pointer row or no selection changes nothing.
RowOrder move_block(const RowOrder& order, const std::set<int>& selected, int pointer_row);

// "위로 이동": each selected row, from the top down, goes one place up, unless it stands first
// or the selected row just above it stayed (so a selected block at the top keeps its order).
RowOrder move_selected_up(const RowOrder& order, const std::set<int>& selected);
// "아래로 이동": the same from the bottom up, one place down.
RowOrder move_selected_down(const RowOrder& order, const std::set<int>& selected);

struct DeleteResult {
    RowOrder order;
    std::optional<int> select;  // the row to select and focus afterwards (none when empty)
};
// Delete or BackSpace: the selected rows go; the row now at the smallest removed position (the
// last row when that is past the end) is selected. Nothing changes without a selection.
DeleteResult delete_selected_rows(const RowOrder& order, const std::set<int>& selected);

// ---- copying to the right list ----

struct CopyResult {
    std::vector<QStringList> added;  // rows to append to the right list, in order
    QStringList duplicates;          // ids already there (or added earlier in the same copy)
};
// The left rows (first value: the id) against the ids the right list holds.
CopyResult copy_rows(const std::vector<QStringList>& rows, const QStringList& right_ids);

// Which importer's duplicate box.
enum class SetImporter { PastExamSetBuilder, VariantSetImporter };
enum class CopyKind { Selected, All };  // "선택 항목 추가", "전체 추가"

struct BoxText {
    QString title;
    QString text;
};
BoxText duplicate_copy_box(SetImporter importer, CopyKind kind, const QStringList& duplicates);
inline const QString NOTHING_SELECTED_TITLE = QStringLiteral("정보");
inline const QString NOTHING_SELECTED_TEXT = QStringLiteral("위 목록에서 선택된 항목이 없습니다.");

}  // namespace sorvik::bank
