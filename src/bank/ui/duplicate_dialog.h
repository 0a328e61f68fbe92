// The duplicate report "중복 알림" of the variant-set importer: which ids were not added to
// which sheets. Modal over the importer, centred on it and kept above every window for its
// first 500 ms; "확인", Escape and the close box close it.
#pragma once

#include "bank/variant_set.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

namespace sorvik::bank {

inline const QString DUPLICATE_REPORT_HEADING = QStringLiteral("다음 항목들은 이미 존재하여 추가되지 않았습니다:");
constexpr int ON_TOP_MS = 500;

class DuplicateReportDialog : public QDialog {
public:
    DuplicateReportDialog(QWidget* parent, const DuplicateTracking& duplicate_tracking, const QString& default_font);

    QLabel* heading = nullptr;
    QTextEdit* text_box = nullptr;
    QPushButton* ok_button = nullptr;
};

// Shows the report and returns once the user closed it (events keep being served meanwhile).
void show_duplicate_dialog(QWidget* parent, const DuplicateTracking& duplicate_tracking, const QString& default_font);

}  // namespace sorvik::bank
