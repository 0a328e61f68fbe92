// The notice window ("알림"): a text from the server shown as plain text, its http(s)
// addresses as links, and "확인" with an optional "다시 보지 않기" box. Shown without waiting
// for it to close; while it is open it takes the input of the program.
//
// Also the pieces the usage guide shares with it: the text box with links and the bottom bar.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QTextBrowser;
class QWidget;

namespace sorvik::app {

// A read-only, word-wrapped text box holding `text` as plain text; every http(s) run of it
// (split_links) is a blue, underlined link, the pointer a hand over it, and a click calls
// `open_link` with the link's text.
QTextBrowser* make_linked_text_box(QWidget* parent, const QString& text, const QString& font_family,
                                   std::function<void(const QString& link)> open_link);

// The bottom bar in "#2B3D2D": a "다시 보지 않기" box at the left (when `checkbox` is given
// a place), a stretching gap and "확인" at the right.
struct BottomBar {
    QWidget* bar = nullptr;
    QCheckBox* checkbox = nullptr;  // none without a box
    QPushButton* confirm = nullptr;
};
BottomBar make_bottom_bar(QWidget* parent, bool with_checkbox, const QString& font_family);

class NoticeWindow : public QDialog {
public:
    NoticeWindow(QWidget* parent, const QString& notice_message, bool show_checkbox, const QString& font_family,
                 std::function<void(const QString& link)> open_link);

    // "확인" with the box shown: called with the box's state before the window closes.
    std::function<void(bool dont_show_again)> on_confirm;

    QTextBrowser* text_box = nullptr;
    QCheckBox* dont_show_again = nullptr;  // none without the box
    QPushButton* confirm_button = nullptr;
    // The text shown ("공지사항이 없습니다." for an empty notice).
    QString shown_text() const;

private:
    void confirm();
    QString shown_;
};

}  // namespace sorvik::app
