// The per-type option dialogs: one window class, QuestionOptionsDialog, driven by the table of
// the thirteen (options/question_options.h), and the thirteen named classes over it. A range
// dialog shows the intro line, the mode, the Normal and Hard ranges and "확인"; the manual-only
// dialogs hold only the manual-placement button. The dialogs read the option file when they
// open and merge their keys into it on "확인".
//
// The Korean-named classes have no Q_OBJECT (moc does not read their names); the base class
// connects through lambdas as well.
#pragma once

#include "options/question_options.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class QButtonGroup;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace sorvik::options {

class ManualMocktestPopup;

// What a placement window's confirmed text goes to: (row number, passage number, type, level,
// marked text).
using PlacementSave = std::function<void(int row_idx, const QString& 수동출제할지문번호, const QString& 유형,
                                         const QString& 난이도, const QString& edited_text)>;

// The arguments of the selection list `ManualQuestionPopup문제선택` (list mode).
struct ManualSelectionArgs {
    QWidget* parent = nullptr;  // the option dialog's own parent
    QString excel_file;
    QString default_font;
    QString passage_ids;  // one passage number per line
    QString 유형;
    QString 난이도;
};

// The arguments of the placement window `ManualPlacementPopup` for one composer row.
struct ManualPlacementArgs {
    QWidget* parent = nullptr;
    QString default_font;
    QString excel_file;
    int row_idx = 0;
    QString 수동출제할지문번호;
    QString 유형;
    QString 난이도;
    PlacementSave save_callback;
    std::map<QString, QString>* manual_edited_texts = nullptr;
    QString mode = QStringLiteral("실모");
    ManualMocktestPopup* manual_mocktest_popup = nullptr;
};

// The arguments of the same-form sample editor `CopyQuestionPopup`.
struct CopyQuestionArgs {
    QWidget* parent = nullptr;
    QString default_font;
    bool is_manual_mocktest = false;
    int row_idx = 0;
    ManualMocktestPopup* manual_mocktest_popup = nullptr;
};

// What the dialogs need of the main window (`main_frame`).
class OptionsMainFrame {
public:
    virtual ~OptionsMainFrame() = default;
    virtual std::map<QString, QString>& edited_texts() = 0;  // manual_edited_texts
    virtual void save_manual_placement_text일반(int row_idx, const QString& 수동출제할지문번호, const QString& 유형,
                                              const QString& 난이도, const QString& edited_text) = 0;
    virtual void save_manual_placement_text실모(int row_idx, const QString& 수동출제할지문번호, const QString& 유형,
                                              const QString& 난이도, const QString& edited_text) = 0;
    // The manual placement windows, opened modal by the main window.
    virtual void open_manual_question_selection(const ManualSelectionArgs& args) = 0;
    virtual void open_manual_placement(const ManualPlacementArgs& args) = 0;
};

// What a manual launcher hands on besides parent, font and main window.
struct ManualPlacementContext {
    QString excel_file;
    std::optional<bool> 실모flag;
    QString 수동출제할지문번호;
    std::optional<int> row_idx;
    QString 유형;
    QString 난이도;
    std::optional<QString> passage_ids;
    ManualMocktestPopup* manual_mocktest_popup = nullptr;
    bool 검토창에서넘어옴 = false;
};

class QuestionOptionsDialog : public QDialog {
public:
    QuestionOptionsDialog(const OptionDialogKind& kind, QWidget* parent, const QString& default_font,
                          OptionsMainFrame* main_frame, ManualPlacementContext manual = {});
    ~QuestionOptionsDialog() override;

    const OptionDialogKind& kind() const { return kind_; }
    // True in mock-test mode (a composer row opened it).
    bool mock_test_mode() const { return manual_.실모flag.value_or(false); }

    // ---- operations, by the dialogs' names ----
    void load_values_from_json();
    void restore_current_values_to_entries();
    void set_normal_defaults();
    void set_hard_defaults();
    bool validate_normal_range();
    bool validate_hard_range();
    bool check_and_fix_range(QLineEdit* min_entry, QLineEdit* max_entry);
    // "확인": both rows checked, then the save and the close; false when the dialog stays.
    bool on_confirm();
    // Merges the dialog's keys into the option file; a failed write shows "오류" and gives false.
    bool save_values_to_json(const RangeTexts& ranges, std::optional<int> mode);
    void on_popup_close();
    void on_manual_placement();
    void on_manual_placement실모();

    // ---- the widgets (null where the dialog has none) ----
    QLineEdit* normal_min_entry = nullptr;
    QLineEdit* normal_max_entry = nullptr;
    QLineEdit* hard_min_entry = nullptr;
    QLineEdit* hard_max_entry = nullptr;
    QPushButton* normal_default_button = nullptr;
    QPushButton* hard_default_button = nullptr;
    QRadioButton* mode1_button = nullptr;
    QRadioButton* mode2_button = nullptr;
    QPushButton* confirm_button = nullptr;
    QPushButton* manual_button = nullptr;

    // The mode as the radio buttons set it.
    int mode() const { return mode_; }
    const QString& options_file() const { return options_file_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    QWidget* build_mode_block();
    QWidget* build_length_block();
    QWidget* build_action_row();
    void focus_moved(QWidget* old, QWidget* now);
    RangeTexts entry_texts() const;

    const OptionDialogKind& kind_;
    QString default_font_;
    OptionsMainFrame* main_frame_;
    ManualPlacementContext manual_;
    QString options_file_;
    RangeTexts defaults_;
    RangeTexts current_;  // from the file at opening, changed by "기본값"
    int mode_ = 1;
    QButtonGroup* mode_group_ = nullptr;
    QMetaObject::Connection focus_watch_;
};

// ---- the thirteen ----

#define SORVIK_RANGE_OPTIONS(Name)                                                                          \
    class QuestionOptions##Name : public QuestionOptionsDialog {                                           \
    public:                                                                                                 \
        explicit QuestionOptions##Name(QWidget* parent, const QString& default_font = QStringLiteral("Arial"), \
                                       OptionsMainFrame* main_frame = nullptr);                             \
    };

#define SORVIK_MANUAL_OPTIONS(Name)                                                                          \
    class QuestionOptions##Name : public QuestionOptionsDialog {                                            \
    public:                                                                                                  \
        explicit QuestionOptions##Name(QWidget* parent, const QString& default_font = QStringLiteral("Arial"), \
                                       const QString& excel_file = {}, OptionsMainFrame* main_frame = nullptr, \
                                       std::optional<bool> 실모flag = std::nullopt,                            \
                                       const QString& 수동출제할지문번호 = {},                                  \
                                       std::optional<int> row_idx = std::nullopt, const QString& 유형 = {},    \
                                       const QString& 난이도 = {},                                             \
                                       const std::optional<QString>& passage_ids = std::nullopt,               \
                                       ManualMocktestPopup* manual_mocktest_popup = nullptr);                \
    };

SORVIK_RANGE_OPTIONS(내용일치)
SORVIK_RANGE_OPTIONS(내용일치한)
SORVIK_RANGE_OPTIONS(추론)
SORVIK_RANGE_OPTIONS(추론불가)
SORVIK_RANGE_OPTIONS(요지)
SORVIK_MANUAL_OPTIONS(어휘3단계)
SORVIK_MANUAL_OPTIONS(함축의미)
SORVIK_MANUAL_OPTIONS(순서)
SORVIK_MANUAL_OPTIONS(삽입)
SORVIK_MANUAL_OPTIONS(요약)
SORVIK_MANUAL_OPTIONS(영작1)
SORVIK_MANUAL_OPTIONS(영작2)

#undef SORVIK_RANGE_OPTIONS
#undef SORVIK_MANUAL_OPTIONS

class QuestionOptions빈칸추론 : public QuestionOptionsDialog {
public:
    explicit QuestionOptions빈칸추론(QWidget* parent, const QString& default_font = QStringLiteral("Arial"),
                                   const QString& excel_file = {}, OptionsMainFrame* main_frame = nullptr,
                                   std::optional<bool> 실모flag = std::nullopt, const QString& 수동출제할지문번호 = {},
                                   std::optional<int> row_idx = std::nullopt, const QString& 유형 = {},
                                   const QString& 난이도 = {}, const std::optional<QString>& passage_ids = std::nullopt,
                                   ManualMocktestPopup* manual_mocktest_popup = nullptr,
                                   bool 검토창에서넘어옴 = false);
};

// The named class of a type of the table ("내용일치(한)" → QuestionOptions내용일치한), built with
// the arguments a launcher hands on; null for a type without a dialog.
QuestionOptionsDialog* make_question_options(const QString& 유형, QWidget* parent, const QString& default_font,
                                             OptionsMainFrame* main_frame, const ManualPlacementContext& manual);

}  // namespace sorvik::options
