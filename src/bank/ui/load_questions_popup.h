// The passage loader "모의고사 지문 불러오기": grade, year and month menus and the button
// "대기열로 불러오기" (also Return and Mod-Return); Escape closes it. A thin window over
// PassageLoader: the year list is fetched when it opens, the month list whenever the year or
// the grade changes.
#pragma once

#include "bank/passage_loader.h"
#include "bank/ui/standard_bank_prompts.h"
#include "bank/ui/bank_window_args.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace sorvik::bank {

class LoadQuestionsPopup : public QDialog {
public:
    explicit LoadQuestionsPopup(BankWindowArgs args);
    ~LoadQuestionsPopup() override;

    QComboBox* grade_menu = nullptr;  // "학년"
    QComboBox* year_menu = nullptr;   // "연도 (시행년도)"
    QComboBox* month_menu = nullptr;  // "월 (시행월)"
    QPushButton* load_button = nullptr;

    PassageLoader& loader() { return *loader_; }
    // "대기열로 불러오기": the window closes when the load went through.
    void load();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill_years();
    void fill_months();

    BankWindowArgs args_;
    StandardBankPrompts prompts_;
    std::unique_ptr<PassageLoader> loader_;
};

}  // namespace sorvik::bank
