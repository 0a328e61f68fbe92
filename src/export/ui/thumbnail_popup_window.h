// The cover and layout options window "Select a Document": the cover strip with the library's
// title-row buttons, the three cover texts, the fonts, sizes and colours of four text classes,
// the two spacings, the two switches and the named presets. "선택" hands the settings to the
// opener, switches its "옵션 적용" on and writes the last state; "취소", Escape and the title
// bar close it without saving. A thin widget over cover_options and cover_library.
#pragma once

#include "export/cover_library.h"
#include "export/cover_options.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <nlohmann/json.hpp>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace sorvik::booklet::ui {

class ScrollableImageFrame;

struct CoverWindowContext {
    QString ui_font;          // the UI font of the font handler
    QString covers_dir;       // the library
    QString defaults_dir;     // the shipped covers that "초기값" copies back
    QString default_cover;    // the fallback selection: default_bookcover01.docx of the library
    QString last_state_file;  // "export_options_presets_last_state.json"
    QString presets_file;     // "edit_presets.json"
    QStringList installed_fonts;  // the toolkit's font families (the drop-downs filter them)
    // "선택": the submitted settings; then the opener's "옵션 적용" goes on.
    std::function<void(const nlohmann::ordered_json&)> on_submit;
    std::function<void()> applyoption_on;
    // "폴더 열기" starts the file manager; false when it could not be started.
    std::function<bool(const QString& program, const QStringList& arguments)> launch_detached;
    // The colour chooser takes the focus from the main window and gives it back here.
    QPointer<QWidget> main_window;
};

class ThumbnailPopupWindow : public QDialog {
    Q_OBJECT
public:
    // Opens the window (application-modal, shown without waiting). Nothing, with `error` set,
    // when the covers folder is missing or its thumbnails cannot be made.
    static ThumbnailPopupWindow* open(CoverWindowContext context, QWidget* parent, QString* error);

    // ---- the operations, by their names
    void submit_edit();
    void on_window_close();
    void on_popup_close_edit();
    void apply_last_state_to_ui(const nlohmann::ordered_json& record);
    void load_ui_from_preset(const QString& name);
    void save_current_ui_as_preset();
    void delete_current_edit_preset();
    void update_presets_combobox();
    void default_edit();
    void highlight_last_clicked_button(const std::optional<QString>& path);
    void open_color_dialog(int group);
    void import_book_cover();
    void open_covers_folder();
    void reset_covers();
    void toggle_manage_mode();
    void delete_book_cover(const QString& docx, const QString& png);
    void refresh_book_covers();

    // The widgets as a form, and the form shown in them.
    CoverForm read_form() const;
    void show_form(const CoverForm& form);
    // What the preset drop-down shows (its prompt when nothing is chosen).
    QString preset_shown() const;

    // ---- state
    std::optional<QString> last_clicked_button;  // a path, "No button clicked" or none yet
    std::optional<QString> first_button;
    bool manage_mode = false;

    // ---- widgets (tests reach them)
    QPushButton* import_button = nullptr;
    QPushButton* open_folder_button = nullptr;
    QPushButton* reset_button = nullptr;
    QPushButton* manage_button = nullptr;
    QPointer<ScrollableImageFrame> strip;
    QLineEdit* school_grade_entry = nullptr;
    QLineEdit* exam_type_entry = nullptr;
    QLineEdit* week_entry = nullptr;
    QCheckBox* two_column_check = nullptr;
    std::array<QComboBox*, 4> font_combos{};
    std::array<QLineEdit*, 4> size_entries{};
    std::array<QPushButton*, 4> color_buttons{};
    QCheckBox* tagremoval_check = nullptr;
    QLineEdit* line_text_entry = nullptr;
    QLineEdit* line_exp_entry = nullptr;
    QPushButton* cancel_button = nullptr;
    QLineEdit* preset_name_entry = nullptr;
    QPushButton* save_preset_button = nullptr;
    QComboBox* preset_combo = nullptr;
    QPushButton* delete_preset_button = nullptr;
    QPushButton* default_button = nullptr;
    QPushButton* submit_button = nullptr;

protected:
    void reject() override;

private:
    ThumbnailPopupWindow(CoverWindowContext context, std::vector<CoverEntry> covers, QWidget* parent);
    void build(std::vector<CoverEntry> covers);
    void build_title_row(QVBoxLayout* outer);
    void build_cover_texts(QVBoxLayout* outer);
    void build_font_groups(QVBoxLayout* outer);
    void build_action_row(QVBoxLayout* outer);
    void setup_image_frame(std::vector<CoverEntry> covers);
    void set_color(int group, const QString& color);
    // The entry of a size or spacing.
    QLineEdit* number_entry(CoverNumberEntry entry) const;
    // Marks the entries named in `problems` (a red frame, the reason as tooltip), unmarks the rest.
    void mark_number_entries(const std::vector<CoverEntryProblem>& problems);
    // "선택" and "저장": true when every size and spacing holds a number in its range; otherwise
    // the entries are marked, a box names each with its range, and the first takes the focus.
    bool form_is_complete();
    void set_font(int group, const QString& family);
    // What "서식 초기화" and an opening without a last state select: the default cover while the
    // library holds it (a teacher's cover may sort before it), else the strip's first cover.
    std::optional<QString> default_selection() const;
    nlohmann::ordered_json read_presets(bool report);
    void show_step(const CoverStepResult& result);

    CoverWindowContext ctx_;
    QVBoxLayout* strip_holder_ = nullptr;
    std::array<QString, 4> colors_;
    QStringList fonts_;
};

}  // namespace sorvik::booklet::ui
