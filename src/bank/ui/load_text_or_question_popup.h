// The chooser "지문/문제 불러오기": three large buttons, one for each importer of the question
// bank. A press builds that importer over the main window, hides the chooser for good and
// gives the main window its button tips back; Escape and the close box do the latter and close.
#pragma once

#include "bank/ui/bank_window_args.h"
#include "shared/ui/tooltips.h"

#include <QDialog>
#include <QPointer>
#include <memory>
#include <vector>

class QPushButton;

namespace sorvik::bank {

inline const QString PASSAGES_ONLY_TIP = QStringLiteral(
    "역대 수능/평가원/교육청 모의고사의 '지문'만을 대기열로 불러오는 기능입니다.\n지문을 불러온 후 Sorvik으로 원하는 "
    "변형문제 제작에 사용합니다.");
inline const QString ORIGINAL_QUESTIONS_TIP = QStringLiteral(
    "역대 수능/평가원/교육청 모의고사의 '원본문제'를 불러오는 기능입니다. 변형문제가 아닌 기출문제 원본을 그대로 "
    "불러와 바로 편집본으로 추출하여 사용합니다.");
inline const QString VARIANT_SETS_TIP = QStringLiteral("기존에 제작된 모의고사 변형문제 풀세트를 불러오는 기능입니다.");

class LoadTextOrQuestionPopup : public QDialog {
public:
    explicit LoadTextOrQuestionPopup(BankWindowArgs args);
    ~LoadTextOrQuestionPopup() override;

    QPushButton* passages_button = nullptr;   // "지문만 불러오기"
    QPushButton* originals_button = nullptr;  // "기출문제(원본) 불러오기"
    QPushButton* variants_button = nullptr;   // "변형문제 불러오기"
    std::vector<std::unique_ptr<ToolTip유형설명>> tips;
    // The importer this chooser opened last.
    QPointer<QWidget> importer;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* make_choice(const QString& text);
    // The importer is open: the chooser goes away without giving the tips back twice.
    void leave_for(QWidget* window);

    BankWindowArgs args_;
};

}  // namespace sorvik::bank
