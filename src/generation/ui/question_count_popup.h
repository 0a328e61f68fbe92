// The count window "출제 문항 수 설정" of the manual mock test: how many passages "대기열" holds
// and the number of questions to compose. "확인" (and Return) hands the entry's text to the
// opener, which checks it; Escape and the window's close button close it.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QKeyEvent;
class QLineEdit;

namespace sorvik::generation {

class QuestionCountPopup : public QDialog {
public:
    QuestionCountPopup(int passage_count, const QString& font_family, std::function<void(const QString&)> on_confirm,
                       QWidget* parent);

    QLineEdit* question_count_entry = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void(const QString&)> on_confirm_;
};

}  // namespace sorvik::generation
