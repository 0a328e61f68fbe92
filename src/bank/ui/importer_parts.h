// Pieces the two set importers' windows are built from: headings, the dark bar under a
// column, menu labels, arrow buttons, plain left lists, the preview lookup of a map, the import
// button, and the tools both keep around their two lists.
#pragma once

#include "bank/ui/list_tools.h"

#include <QString>
#include <map>
#include <memory>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;

namespace sorvik::bank {

// The importers' three-column grid over `window`: a 200-pixel first column, two stretching
// list columns, the lists' row stretching.
QGridLayout* make_importer_grid(QWidget* window);
// "1. 가져올 모의고사 선택" and the like: UI font 15 bold, black, left-aligned.
QLabel* make_heading(const QString& text, const QString& family);
// A small label (UI font `size`, black).
QLabel* make_label(const QString& text, const QString& family, int size, bool bold = false);
// The bar "#2B3D2D" under a column, holding `buttons` side by side.
QFrame* make_bar(const QList<QWidget*>& buttons);
// A radio button in the bank's look (UI font `size`, 18-pixel indicator).
QRadioButton* make_bank_radio(const QString& text, const QString& family, int size);
// "⬇" or "⬆" with the text-presentation selector: UI font 10 bold, 20×20 pixels.
QPushButton* make_arrow_button(bool down, const QString& family);
// "선택 항목 추가" or "전체 추가": at least 90 pixels wide, the text never cut.
QPushButton* make_copy_button(const QString& text, const QString& family);
// A plain list with these columns, several rows selectable.
QTreeWidget* make_plain_list(const QStringList& headings);
// Looks ids up in a preview map the window owns.
PreviewLookup map_lookup(const std::map<QString, QString>& map);
// Shows `entries` in a drop-down with `index` selected, without telling anyone.
void fill_menu(QComboBox* menu, const QStringList& entries, int index = 0);
// The values of a list's rows, top to bottom (list_ids gives their ids).
std::vector<QStringList> list_rows(const QTreeWidget* list);
// "Sorvik으로 가져오기" (UI font 13, at least 30 pixels high) in the bar under the right column of
// the importers' grid.
QPushButton* add_import_button(QGridLayout* grid, const QString& family);

// What an importer keeps around its two lists: the preview texts of the items of the last fetch
// by id, the previews of both lists over them with the check box "지문 미리보기" (added to
// `checkbox_column`), and the right list's editing with its button `clear_all`.
struct ImporterLists {
    ImporterLists(QTreeWidget* left, MultiDragDropTreeview* right, QPushButton* clear_all, QBoxLayout* checkbox_column,
                  const QString& family);
    ~ImporterLists();

    // A fetch begins: the left list, the texts of the last fetch and the tip over the left list go.
    void start_fetch();

    QTreeWidget* left;
    std::map<QString, QString> previews;
    std::unique_ptr<ListPreview> left_preview;
    std::unique_ptr<ListPreview> right_preview;
    QCheckBox* preview_checkbox = nullptr;
    std::unique_ptr<RightListEditing> editing;
};

}  // namespace sorvik::bank
