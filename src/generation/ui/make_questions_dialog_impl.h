// The inside of the Make Questions dialog, shared by the files that build it: the state it
// writes into, the widgets it keeps, and one function per job. Each file owns one job:
//   make_questions_dialog.cpp        the dialog itself: its window, the tab widget, closing
//   make_questions_widgets.cpp       the look: colours, buttons, tags, tick boxes, lists
//   make_questions_passage_boxes.cpp the passage-number boxes and their left column
//   make_questions_tabs.cpp          the three tabs' type lists, the mock test's counts
//   make_questions_bar.cpp           the bottom bar: presets, group boxes, cancel and submit
// Internal to src/generation/ui: nothing outside these files includes it.
#pragma once

#include "generation/make_questions_state.h"
#include "generation/ui/make_questions_dialog.h"
#include "shared/ui/tooltips.h"

#include <QCheckBox>
#include <QString>

#include <array>
#include <memory>
#include <random>
#include <utility>
#include <vector>

class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace sorvik::generation {

namespace make_questions_look {

// Colours of the window.
inline const char* const C_BODY = "#eff3f0";
inline const char* const C_DARK = "#2B3D2D";
inline const char* const C_CREAM = "#FEF9E0";
inline const char* const C_ORANGE = "#CA7900";
inline const char* const C_TAB_OTHER = "#B4B4B4";
inline const char* const C_QUESTION_TAG = "#B6C2B7";
inline const char* const C_MATERIAL_TAG = "#CBCBCB";
inline const char* const C_READONLY = "#E3E3E3";
inline const char* const C_MANUAL = "#FFD166";

// Column widths of the type lists, shared by the head rows and the lists so the columns line up.
constexpr int TAG_WIDTH = 120;
constexpr int LEVEL_WIDTH = 72;
constexpr int OPTION_WIDTH = 46;

inline const QString TAB_NAMES[3] = {QStringLiteral("문제출제"), QStringLiteral("자료제작"), QStringLiteral("실전모의")};

// A check box whose ticked indicator is filled with the window's orange and carries a white mark.
class TickBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace make_questions_look

struct MakeQuestionsDialog::Impl {
    MakeQuestionsDialog* q;
    MakeQuestionsDialogContext ctx;
    MakeQuestionsState own_state;  // only when the opener gave none
    MakeQuestionsState& st;
    ojson own_presets = ojson::object();
    ojson own_mock_presets = ojson::object();
    ojson& presets;
    ojson& mock_presets;
    PassageNumFile passagenum{passagenum_file()};
    QString family;
    std::mt19937 rng{std::random_device{}()};

    bool closing = false;  // the close in progress writes nothing more
    int syncing = 0;       // widgets being set from the state: their signals do not write back

    struct BoxView {
        QTextEdit* edit = nullptr;
        PassageBox* box = nullptr;
        bool grey = false;
    };
    std::array<BoxView, 3> boxes;
    std::array<QCheckBox*, 3> remember{};
    std::vector<std::pair<QString, QCheckBox*>> tick_boxes;  // tabs "문제출제" and "자료제작"
    std::vector<QCheckBox*> hard_boxes;                      // as st.실모checkbox_vars
    std::vector<QLineEdit*> count_entries;                   // as st.실모entry_vars
    QLineEdit* total_entry = nullptr;
    QLineEdit* passage_count = nullptr;
    QLineEdit* sum_display = nullptr;
    std::array<std::array<QCheckBox*, 3>, 3> group_boxes{};  // [tab][group]
    std::array<QLineEdit*, 3> preset_names{};
    std::array<QComboBox*, 3> preset_combos{};
    std::vector<std::unique_ptr<ToolTip유형설명>> tooltips;
    QObject* box_filter = nullptr;

    Impl(MakeQuestionsDialog* dialog, MakeQuestionsDialogContext context);

    // Widgets set from the state while one lives: their signals do not write back.
    struct Sync {
        explicit Sync(Impl& d) : d_(d) { ++d_.syncing; }
        ~Sync() { --d_.syncing; }
        Impl& d_;
    };

    // ---- the look (make_questions_widgets.cpp) ----
    QFont font(int size, bool bold = false) const;
    QPushButton* button(const QString& text, const QString& object_name, const QString& style, int size = 11,
                        bool bold = true);
    static QString filled(const QString& bg, const QString& fg, int radius = 5, const QString& pad = "3px 8px");
    QPushButton* box_button(const QString& text, const QString& object_name);
    QPushButton* small_button(const QString& text, const QString& object_name);
    QPushButton* option_button(const QString& type, int tab, bool 자동실모flag);
    QLabel* type_tag(const QString& type, const char* colour);
    QCheckBox* tick_box(const QString& key, const QString& text);
    QFrame* frame(const QString& name, const char* bg);
    static QHBoxLayout* body_row(QFrame* body);
    static QGridLayout* type_grid(QWidget* content);
    QLabel* dark_label(const QString& text, int size = 11, bool bold = true);
    QScrollArea* scrolling(QWidget* content, int height);
    QLineEdit* readonly_number(const QString& name, int width);
    QLineEdit* number_entry(const QString& name, int width);

    // ---- the passage-number boxes (make_questions_passage_boxes.cpp) ----
    QTextEdit* passage_box(int index, PassageBox& box);
    void set_box_colour(BoxView& b, bool grey);
    void show_box(int index);
    void focus_changed(QObject* watched, bool in);
    void fetch(int index);
    void clear_box(int index);
    void remember_clicked(int index, bool on);
    QWidget* left_column(int index, QWidget* head, PassageBox& box, int box_width, int box_height);

    // ---- the tabs (make_questions_tabs.cpp) ----
    QWidget* question_tab();
    QGridLayout* question_head();
    QWidget* material_tab();
    QWidget* mock_tab();
    QWidget* mock_totals();
    QGridLayout* mock_heads();
    QScrollArea* mock_list();
    QHBoxLayout* mock_buttons();
    void total_written(const QString& text);
    void update_sum();
    void update_passage_count();
    void show_counts();

    // ---- the bottom bar, presets and handing over (make_questions_bar.cpp) ----
    QWidget* page(int tab, QFrame* body);
    QLabel* bar_label(const QString& text);
    QWidget* bar(int tab);
    QGridLayout* preset_rows(int tab);
    QHBoxLayout* last_row(int tab);
    bool& group_flag(int g);
    void show_groups();
    static void fill_combo(QComboBox* combo, const ojson& store);
    void show_in_combo(QComboBox* combo, const QString& name);
    void write_store(const ojson& store, const QString& path);
    void save_preset(int tab);
    void apply_preset(int tab, const QString& name);
    void delete_preset(int tab);
    void launch(const QString& launcher, bool 자동실모flag);
    void submit();
    void manual_mocktest();
    void save_memory();
};

}  // namespace sorvik::generation
