// The manual mock-test composer "실전모의고사 수동출제": one row per question (passage of
// "대기열", mock-test type, level, "수동"/"자동", "옵션", "-"), "+" under the rows, the bar with
// the presets, the bulk tools, "취소" and "출제시작". A thin window over ManualMocktestModel.
//
// The option dialogs, the manual placement windows and the sample editor of the per-type options
// open over it for one row and write back into it: update_current_status_label수동실모 after a
// placement, copy_question_contents() for a row's sample, and each row's number and type.
//
// Korean-named members: no Q_OBJECT, connections through lambdas.
#pragma once

#include "options/manual_mocktest.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

class QComboBox;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace sorvik::options {

struct ManualMocktestContext {
    QString excel_file;  // the open workbook
    long long count = 0;  // rows it opens with (none for 0 or less)
    QString default_font;
    QStringList 실모rows;
    QStringList 실모rows_with_hard_level;
    QStringList 문제rows_with_options;  // given by the opener, not used: the composer has its own list
    // The main window's store (the passage list is read under its lock).
    workbook::WorkbookStore* store = nullptr;
    // manual_edited_texts of the main window holds this key.
    std::function<bool(const QString& key)> has_manual_text;
    QString 저장된동형문제샘플;  // the path of "last_copy_question.txt"
    // The main window's call_launcher: by name, with the mock-test arguments or none.
    std::function<void(const QString& launcher, const std::optional<MockTestArgs>& args)> call_launcher;
    // process_excel_실모_wrapper(selected_waiting, selected_types, copy_question_contents).
    std::function<void(const QStringList&, const QStringList&, const std::map<int, QString>&)> process_excel_callback;
};

class ManualMocktestPopup : public QDialog {
public:
    ManualMocktestPopup(ManualMocktestContext context, QWidget* parent);
    ~ManualMocktestPopup() override;

    // With a row number (from 1): that row's status from `passage_id유형난이도합본`; without
    // one: every row's status from its own current key.
    void update_current_status_label수동실모(std::optional<int> row_idx = std::nullopt,
                                           const QString& passage_id유형난이도합본 = QString());

    // Row number → same-form sample of that row (sectioned like "last_copy_question.txt").
    std::map<int, QString>& copy_question_contents() { return model_.copy_question_contents; }
    int row_count() const { return model_.row_count(); }
    // Row `row_number` (from 1): its type, level and passage.
    QString row_type(int row_number) const;
    QString row_level(int row_number) const;
    QString row_passage(int row_number) const;
    const ManualMocktestModel& model() const { return model_; }

    // The buttons of the bar, as the user presses them.
    void add_row();
    void delete_row(int index);
    void start();   // "출제시작"
    void cancel();  // "취소"
    // The generator of "유형 랜덤" (tests seed it).
    std::mt19937& random_generator() { return rng_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct RowWidgets {
        QLabel* number = nullptr;
        QComboBox* passage = nullptr;
        QComboBox* type = nullptr;
        QComboBox* level = nullptr;
        QLabel* status = nullptr;
        QPushButton* option = nullptr;
        QPushButton* remove = nullptr;
    };
    class Boxes;

    QWidget* build_header();
    QWidget* build_bar();
    void make_row_widgets(int index);
    void layout_rows();
    void show_row(int index);
    void show_all_rows();
    void option_pressed(QPushButton* button);
    int index_of(QObject* row_widget) const;
    void fill_preset_combo(const QString& shown);
    void preset_chosen(const QString& name);
    void save_preset();
    void delete_preset();
    void bulk(const std::optional<ComposerMessage>& refusal);
    QFont ui_font(int points, bool bold = false) const;

    ManualMocktestContext ctx_;
    std::unique_ptr<Boxes> boxes_;
    ManualMocktestModel model_;
    std::unique_ptr<ManualMocktestPresets> presets_;
    std::vector<RowWidgets> row_widgets_;
    std::mt19937 rng_{std::random_device{}()};

    QScrollArea* scroll_ = nullptr;
    QWidget* rows_area_ = nullptr;
    QGridLayout* rows_grid_ = nullptr;
    QPushButton* plus_ = nullptr;
    QComboBox* preset_combo_ = nullptr;
    QLineEdit* preset_name_ = nullptr;
};

}  // namespace sorvik::options
