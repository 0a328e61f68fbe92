// The export selection window "추출 유형 선택": the passage-number box, the scrollable list of
// type and set rows with their ▲ ▼ buttons and level boxes, the select buttons, the two preset
// lines, and "취소", "편집 옵션", "옵션 적용", "편집본 추출". A thin widget over
// ExtractSelection; what it needs of the main window comes in through ExtractWindowContext.
//
// Korean-named members: no Q_OBJECT; every connection is a lambda.
#pragma once

#include "export/extract_selection.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QWidget;

namespace sorvik::booklet::ui {

struct ExtractWindowContext {
    QString font;                   // the main window's UI font family
    ExtractFiles files;
    QStringList sheet_names;        // the workbook's sheets after the empty ones were removed
    QStringList waiting_column;     // column A of "대기열" as read at opening
    ojson* box_presets = nullptr;   // the main window's box presets
    bool remember = false;          // the remember box at opening
    QString applyoption = QStringLiteral("0");

    // The remember box changed (the main window keeps the value and writes its file).
    std::function<void(bool)> remember_changed;
    // "옵션 적용" changed ("0" or "1"); the file is written by the window.
    std::function<void(const QString&)> applyoption_changed;
    // "대기열 가져오기": column A of "대기열" in the saved workbook.
    std::function<WaitingColumn()> read_waiting_column;
    // "편집 옵션".
    std::function<void()> open_edit_options;
    // "편집본 추출" after both checks: the export settings record, then the handover with the
    // window as the parent of its dialogs and the boxes and rows the window shows.
    std::function<void()> write_settings_record;
    std::function<void(QWidget* window, const ExportChoice& choice)> save_document_as;
    // The window closed after saving its state (Cancel, Escape, the title bar, or a close by
    // the handover).
    std::function<void()> closed;
};

class ExtractWindow : public QDialog {
public:
    ExtractWindow(ExtractWindowContext context, QWidget* parent);
    ~ExtractWindow() override;

    ExtractSelection& selection() { return *selection_; }
    // The passage-number box's text as it stands (the placeholder included).
    QString box_text() const;
    bool box_shows_placeholder() const { return placeholder_shown_; }

    // ---- the handlers, by their names
    void fetch_and_write_data_from_excel();
    void delect_extract_window();
    void redraw_checkboxes();
    void move_row(int index, int direction);
    void reset_order();
    void select_all();
    void toggle_all_checkboxes(const QString& level);
    void save_preset();
    void EXPORT_QUESTIONS_load_preset_추출창(const QString& name);
    void delete_preset();
    void save_row_order_preset();
    void load_row_order_preset_추출창(const QString& name);
    void delete_row_order_preset();
    void save_applyoption_state();
    void 제출_selections_추출창();
    // Cancel: saves the boxes and the passage text, then closes.
    void on_popup_close();

    // ---- widgets (tests reach them)
    QPlainTextEdit* text_input = nullptr;
    QCheckBox* remember_checkbox = nullptr;
    QPushButton* fetch_button = nullptr;
    QPushButton* clear_button = nullptr;
    QPushButton* reset_button = nullptr;
    QPushButton* select_all_button = nullptr;
    QPushButton* normal_all_button = nullptr;
    QPushButton* hard_all_button = nullptr;
    QScrollArea* rows_area = nullptr;
    QLineEdit* preset_name_entry = nullptr;
    QPushButton* preset_save_button = nullptr;
    QComboBox* preset_combo = nullptr;
    QPushButton* preset_delete_button = nullptr;
    QLineEdit* row_order_name_entry = nullptr;
    QPushButton* row_order_save_button = nullptr;
    QComboBox* row_order_combo = nullptr;
    QPushButton* row_order_delete_button = nullptr;
    QPushButton* cancel_button = nullptr;
    QPushButton* edit_options_button = nullptr;
    QCheckBox* applyoption_checkbox = nullptr;
    QPushButton* submit_button = nullptr;
    // The drawn boxes by key, and the row frames in row order.
    std::map<QString, QPointer<QCheckBox>> boxes;
    std::vector<QPointer<QFrame>> row_frames;

protected:
    void reject() override;

private:
    void build();
    QWidget* build_top_area();
    QWidget* build_bottom_band();
    void show_placeholder();
    void hide_placeholder();
    void refresh_boxes();
    void refresh_combo(QComboBox* combo, const QStringList& names, const QString& shown);

    ExtractWindowContext ctx_;
    std::unique_ptr<ExtractSelection> selection_;
    bool placeholder_shown_ = false;
    bool closing_ = false;
};

}  // namespace sorvik::booklet::ui
