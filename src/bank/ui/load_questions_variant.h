// The variant-set importer "모의고사 변형문제 불러오기": grade, year and month of a set on the
// left, its items in the left list, the chosen items (of one or more sets) in the right list,
// and the import into a new workbook or the current one ("Sorvik으로 가져오기", also
// Mod-Return). A thin window over VariantSetImporter; menus fetch only when the user picks in
// them. Escape closes it.
#pragma once

#include "bank/ui/standard_bank_prompts.h"
#include "bank/ui/bank_window_args.h"
#include "bank/variant_set.h"

#include <QDialog>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QVBoxLayout;

namespace sorvik::bank {

struct ImporterLists;
class MultiDragDropTreeview;

class LoadQuestions_변형문제 : public QDialog {
public:
    explicit LoadQuestions_변형문제(BankWindowArgs args);
    ~LoadQuestions_변형문제() override;

    QComboBox* grade_menu = nullptr;  // "학년:"
    QComboBox* year_menu = nullptr;   // "시행년도:"
    QComboBox* month_menu = nullptr;  // "시행월:"
    QPushButton* fetch_button = nullptr;
    QTreeWidget* left_list = nullptr;
    QCheckBox* preview_checkbox = nullptr;
    QPushButton* add_selected_button = nullptr;
    QPushButton* add_all_button = nullptr;
    QPushButton* clear_all_button = nullptr;
    MultiDragDropTreeview* right_list = nullptr;
    QRadioButton* new_file_radio = nullptr;      // "새로운 파일로 저장"
    QRadioButton* current_file_radio = nullptr;  // "현재 파일에 추가"
    QLabel* current_file_label = nullptr;        // "※현재 파일: …"
    QPushButton* import_button = nullptr;

    const std::map<QString, QString>& previews() const;

    void fetch();
    void import_items();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void build_exam_column(QGridLayout* grid);
    QVBoxLayout* build_items_column(QGridLayout* grid);
    void build_chosen_column(QGridLayout* grid);
    void connect_controls();
    void fill_years();
    void fill_months();
    void show_current_file();

    BankWindowArgs args_;
    StandardBankPrompts prompts_;
    std::unique_ptr<VariantSetImporter> importer_;
    std::unique_ptr<ImporterLists> lists_;
};

}  // namespace sorvik::bank
