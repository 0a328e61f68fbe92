// The manual placement windows: the selection list "수동으로 출제할 문제 선택" (one row per
// passage number of a type, 자동 or 수동, and "수동출제") and the placement window
// "수동출제할 지문 수정" (one passage with the type's marks, checked on "확인"). Thin windows
// over options/manual_placement.h.
//
// Korean-named classes: no Q_OBJECT, connections through lambdas.
#pragma once

#include "options/ui/question_options_dialog.h"
#include "workbook/copy_manager.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <vector>

class QEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace sorvik::options {

class ManualPlacementPopup;

class ManualQuestionPopup문제선택 : public QDialog {
public:
    ManualQuestionPopup문제선택(const ManualSelectionArgs& args, OptionsMainFrame* main_frame_ref);

    void add_row(int row_idx, const QString& passage_id);
    // That row's "수동"/"자동" from manual_edited_texts.
    void update_current_status_label(int row_idx, const QString& passage_id);
    // The row's "수동출제": the placement window over this list, modal.
    void on_manual_button_click(int row_idx, const QString& passage_id);
    void start();   // "확인"
    void cancel();  // Escape, and "기본값 복원": the marks stay

    const QStringList& passage_ids() const { return passage_ids_; }
    // The placement window opened last, while it is open.
    QPointer<ManualPlacementPopup> placement;
    // The state label of a row (from 1); null for a row that does not exist.
    QLabel* status_label(int row_idx) const;
    QPushButton* manual_button(int row_idx) const;
    QPushButton* confirm_button = nullptr;
    QPushButton* restore_button = nullptr;

private:
    struct Row {
        QLabel* status = nullptr;
        QPushButton* button = nullptr;
    };
    ManualSelectionArgs args_;
    OptionsMainFrame* main_frame_;
    QStringList passage_ids_;
    QWidget* rows_area_ = nullptr;
    std::vector<Row> rows_;
};

class ManualPlacementPopup : public QDialog {
public:
    // `args.mode` is 일반 (opened by a selection list, its parent) or 실모 (a composer row).
    // `platform` decides the text boxes' clipboard keys.
    explicit ManualPlacementPopup(const ManualPlacementArgs& args,
                                  workbook::ClipboardPlatform platform = workbook::current_clipboard_platform());

    // The passage of "대기열", read from the file.
    QString load_text_from_excel(const QString& excel_file, const QString& passage_id) const;
    bool on_confirm();  // "확인"; false when the check failed and the window stays
    void on_restore_default();  // "원래 지문 복원"
    void on_cancel();  // "닫기", Escape and the close box

    const QString& key() const { return key_; }
    bool summary_mode() const { return summary_box != nullptr; }

    QLineEdit* row_field = nullptr;
    QLineEdit* passage_id_field = nullptr;
    QLineEdit* type_field = nullptr;
    QLineEdit* level_field = nullptr;
    QPlainTextEdit* passage_box = nullptr;
    QPlainTextEdit* summary_box = nullptr;  // 요약 only
    QLabel* instruction = nullptr;
    QPushButton* restore_button = nullptr;
    QPushButton* close_button = nullptr;
    QPushButton* confirm_button = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(workbook::ClipboardPlatform platform);
    void fill();
    void refresh_opener();

    ManualPlacementArgs args_;
    QString key_;
    QString waiting_passage_;
    QPointer<QWidget> opener_;
    QPointer<ManualMocktestPopup> composer_;
};

}  // namespace sorvik::options
