// The window an export shows when it found nothing to put in the booklet: "오류", a white
// text area with the reason and an "OK" strip along the bottom. It is application-modal and
// takes the focus, but it is only shown: the export run does not wait for it, and the export
// window stays open behind it for the passage numbers to be mended.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace sorvik::booklet::ui {

class NothingToExportWindow : public QDialog {
    Q_OBJECT
public:
    NothingToExportWindow(const QString& font_family, QWidget* parent);

    QLabel* text_label = nullptr;
    QPushButton* ok_button = nullptr;
};

// Builds the window over `parent`, shows it without waiting and gives it the focus; it deletes
// itself when closed. Returns it (tests look at it).
NothingToExportWindow* show_nothing_to_export(QWidget* parent, const QString& font_family);

}  // namespace sorvik::booklet::ui
