// The past-exam question set builder "모의고사 원본문제 불러오기": the exam (or type) chosen on the
// left, its items in the left list, the chosen items in the right list, and the import into a
// "기출문제세트" sheet ("Sorvik으로 가져오기", also Mod-Return). A thin window over
// PastExamSetBuilder; menus fetch only when the user picks in them. Escape closes it.
#pragma once

#include "bank/past_exam_set.h"
#include "bank/ui/standard_bank_prompts.h"
#include "bank/ui/bank_window_args.h"

#include <QDialog>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QVBoxLayout;

namespace sorvik::bank {

struct ImporterLists;
class MultiDragDropTreeview;

class DragDropDialogTK : public QDialog {
public:
    explicit DragDropDialogTK(BankWindowArgs args);
    ~DragDropDialogTK() override;

    QRadioButton* exam_mode = nullptr;  // "모의고사 통째로 불러오기"
    QComboBox* exam_grade = nullptr;
    QComboBox* exam_year = nullptr;
    QComboBox* exam_month = nullptr;
    QRadioButton* type_mode = nullptr;  // "문제 유형별로 불러오기"
    QComboBox* type_grade = nullptr;
    QComboBox* type_year = nullptr;
    QComboBox* type_menu = nullptr;
    QPushButton* fetch_button = nullptr;  // "불러오기"

    QPushButton* left_rate_down = nullptr;
    QPushButton* left_rate_up = nullptr;
    QTreeWidget* left_list = nullptr;
    QCheckBox* preview_checkbox = nullptr;
    QPushButton* add_selected_button = nullptr;
    QPushButton* add_all_button = nullptr;

    QPushButton* right_id_down = nullptr;
    QPushButton* right_id_up = nullptr;
    QPushButton* clear_all_button = nullptr;
    QPushButton* right_rate_down = nullptr;
    QPushButton* right_rate_up = nullptr;
    MultiDragDropTreeview* right_list = nullptr;
    QRadioButton* new_set_radio = nullptr;       // "새로운 세트 생성"
    QRadioButton* existing_set_radio = nullptr;  // "기존 세트에 추가"
    QComboBox* set_menu = nullptr;
    QPushButton* import_button = nullptr;  // "Sorvik으로 가져오기"

    const std::map<QString, QString>& previews() const;

    void fetch();
    void import_items();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void build_source_column(QGridLayout* grid);
    QVBoxLayout* build_items_column(QGridLayout* grid);
    void build_chosen_column(QGridLayout* grid);
    void build_lists(QGridLayout* grid, QVBoxLayout* second);
    void connect_controls();
    void set_mode(bool whole_exam);
    void fill_months();
    void refresh_set_menu();
    void fit_columns();
    void sort_list(QTreeWidget* list, bool by_rate, bool descending);
    bool list_key(QTreeWidget* list, QKeyEvent* event);

    BankWindowArgs args_;
    StandardBankPrompts prompts_;
    std::unique_ptr<PastExamSetBuilder> builder_;
    std::unique_ptr<ImporterLists> lists_;
};

}  // namespace sorvik::bank
