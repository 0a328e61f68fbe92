// Pieces the two set importers' windows are built from: headings, the dark bar under a
// column, menu labels, arrow buttons, plain left lists and the preview lookup of a map.
#pragma once

#include "bank/ui/list_tools.h"

#include <QString>
#include <map>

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

}  // namespace sorvik::bank
