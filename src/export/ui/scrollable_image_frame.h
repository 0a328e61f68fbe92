// The strip of cover thumbnails in the cover window: a scroll area of 140×200 picture buttons,
// five a row, sorted by file stem, the selected one highlighted. A left click selects a cover;
// the context menu (right click; Control-click on macOS) offers "Delete Cover"; in manage mode
// every button carries a small "X" that deletes its cover.
#pragma once

#include "export/cover_library.h"

#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <functional>
#include <vector>

class QMenu;
class QPushButton;

namespace sorvik::booklet::ui {

class ScrollableImageFrame : public QScrollArea {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QString& docx)> command;               // every click
        std::function<void(const QString& docx)> button_click_callback; // the selected cover
        std::function<void(const QString& docx)> first_button_callback; // after every build
        std::function<void(const QString& docx, const QString& png)> delete_callback;
    };

    ScrollableImageFrame(std::vector<CoverEntry> covers, Callbacks callbacks, QWidget* parent);

    // The buttons in display order and the cover each carries.
    const std::vector<QPushButton*>& buttons() const { return buttons_; }
    QString cover_of(const QPushButton* button) const;
    QPushButton* button_of(const QString& docx) const;

    // Marks the buttons whose cover, made absolute, is `docx` made absolute; the rest plain.
    void highlight(const QString& docx);
    bool is_highlighted(const QPushButton* button) const;

    // Gives every button its "X" (on) or takes them away (off).
    void set_manage_mode(bool on);
    QPushButton* delete_button_of(const QPushButton* button) const;

    // The context menu while it is open.
    QPointer<QMenu> menu;

    static constexpr int kButtonWidth = 140;
    static constexpr int kButtonHeight = 200;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_menu(QPushButton* button, const QPoint& global_pos);
    void style(QPushButton* button, bool highlighted);

    std::vector<CoverEntry> covers_;
    std::vector<QPushButton*> buttons_;
    std::vector<QPointer<QPushButton>> delete_buttons_;
    std::vector<bool> highlighted_;
    Callbacks callbacks_;
};

}  // namespace sorvik::booklet::ui
