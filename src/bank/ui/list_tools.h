// The pieces the set importers' windows share around their two lists: the hover preview of a
// list with the check box "지문 미리보기", the editing of the right list (Delete and BackSpace,
// the menu "위로 이동" / "아래로 이동", "전체삭제") and the copy buttons "선택 항목 추가" and
// "전체 추가".
#pragma once

#include "bank/bank_prompts.h"
#include "bank/list_rules.h"
#include "bank/ui/bank_tooltip.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace sorvik::bank {

class MultiDragDropTreeview;

// The preview text of an id, or nothing when the id is not in the importer's preview map (the
// map holds the items of the last fetch only).
using PreviewLookup = std::function<std::optional<QString>(const QString& id)>;

// One list's tip: over a row whose id has a preview the tip is shown again at the pointer plus
// 20 pixels right and down; over anything else, with the preview off, or when the pointer
// leaves the list, it is hidden.
class ListPreview : public QObject {
public:
    ListPreview(QTreeWidget* list, const QString& default_font, PreviewLookup lookup);
    ~ListPreview() override;

    void set_enabled(bool on);
    bool enabled() const { return enabled_; }
    ToolTip tip;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pointer_at(const QPoint& viewport_pos, const QPoint& global_pos);

    QPointer<QTreeWidget> list_;
    PreviewLookup lookup_;
    bool enabled_ = true;
};

// "지문 미리보기" under the left list (on at opening): switching it off hides every tip at once.
QCheckBox* make_preview_checkbox(const QString& default_font, const std::vector<ListPreview*>& previews);

// The right list's editing: Delete and BackSpace delete the selected rows, the right button
// opens "위로 이동" / "아래로 이동" when a row is selected, and `clear_all` ("전체삭제") empties it.
class RightListEditing : public QObject {
public:
    RightListEditing(MultiDragDropTreeview* list, QPushButton* clear_all);
    ~RightListEditing() override;

    void delete_selected();
    void move_up();
    void move_down();
    void clear_all();
    QMenu* menu = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(const RowOrder& order, const std::vector<QTreeWidgetItem*>& items);

    QPointer<MultiDragDropTreeview> list_;
};

// "전체삭제": UI font 10 bold, 60×20 pixels.
QPushButton* make_clear_all_button(const QString& default_font);

// "선택 항목 추가" (Selected) and "전체 추가" (All): the left rows, all their values, go to the
// end of the right list unless their id stands there already; the importer's boxes tell the
// duplicates, and "선택 항목 추가" with nothing selected says so.
void copy_to_right(QTreeWidget* left, QTreeWidget* right, CopyKind kind, SetImporter importer, BankPrompts& prompts);

// A row's values, column by column.
QStringList row_values(const QTreeWidgetItem* item);
// The ids of a list (column 0), top to bottom.
QStringList list_ids(const QTreeWidget* list);

}  // namespace sorvik::bank
