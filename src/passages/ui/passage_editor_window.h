// The passage editor '지문 편집기': the pasted text on the left, the preview grid
// "대기열 미리보기" in the centre, and two tabs on the right: '출제용 편집기' (the splitter and
// the hand-off) and '고급 편집기' (the line deleter with its six option popups, and the editor
// modes). A thin window over the plain splitter, deleter, preview grid and hand-off of
// src/passages: it fills their option records from its controls at each click.
//
// One event filter on the application owns the window's keys wherever the focus is inside it:
// Mod-z and Mod-Shift-Z (the preview grid's undo and redo, also while the text box does its
// own), Mod-Return (the hand-off) and Escape (closing), each press acting once, also under a
// Korean input method.
//
// Korean-named members: no Q_OBJECT, connections through lambdas.
#pragma once

#include "passages/line_deleter.h"
#include "passages/preview_grid.h"
#include "passages/splitter.h"
#include "workbook/copy_manager.h"
#include "workbook/grid_model.h"
#include "workbook/grid_services.h"

#include <QDialog>
#include <QWidget>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <random>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;

namespace sorvik {
class ToolTip;
}

namespace sorvik::workbook::ui {
class WorkbookGridView;
}

namespace sorvik::passages::ui {

class HintBox;

struct PassageEditorContext {
    workbook::GridServices* main_frame = nullptr;
    // The main window's rebind_all_menubutton_tooltips: every way of closing calls it once.
    std::function<void()> rebind_all_menubutton_tooltips;
    // Whose keys the window follows: macOS gives it a clipboard manager of its own.
    workbook::ClipboardPlatform platform = workbook::current_clipboard_platform();
};

inline const QString WINDOW_TITLE = QStringLiteral("지문 편집기");
inline const QString MANUAL_PREFIX_HINT = QStringLiteral("대소문자 구분, 여러개 입력시 엔터로 구분");
inline const QString EXCEPTION_HINT = QStringLiteral("여러개 입력시 엔터로 구분");
inline const QString STRINGS_HINT = QStringLiteral("여러 항목은 엔터로 구분");
inline const QString DELETE_EXCEPTION_HINT = QStringLiteral("이 문자로 시작시 삭제 예외\n(여러 항목은 엔터로 구분)");
// Asked before Escape or the close button drops what the window holds.
inline const QString CLOSE_QUESTION_TITLE = QStringLiteral("확인");
inline const QString CLOSE_QUESTION =
    QStringLiteral("편집창의 내용과 '대기열 미리보기'의 행은 저장되지 않고 사라집니다.\n창을 닫으시겠습니까?");

class NewWindowApp : public QWidget {
public:
    // Builds and shows the window over `parent` (application-modal; returns at once). It deletes
    // itself when closed.
    NewWindowApp(PassageEditorContext context, QWidget* parent);
    ~NewWindowApp() override;

    // ---- the splitter and the hand-off ----
    void process_and_update_tree_view();
    void append_content_to_main_treeview();
    SplitOptions split_options() const;

    // ---- the preview grid ----
    void on_treeview_change();
    void insert_row_above();
    void insert_row_below();
    void delete_row();
    void undo();
    void redo();
    void edit_cell(const QPoint& viewport_pos);

    // ---- the line deleter ----
    void pre_execute_delete();
    void execute_delete();
    DeleteOptions delete_options() const;
    void create_options_popup_한글삭제();
    void create_options_popup_영어삭제();
    void create_options_popup_숫자();
    void create_options_popup_특정문자열();
    void create_options_popup_단어이상이하();
    void create_options_popup_발문();
    void on_textbox_change();
    void setul_편집기_default_value();

    // ---- the editor modes and answer filling ----
    void pre_execute_edit();
    void execute_edit();
    void create_options_popup_문장합치기();
    void create_options_popup_정답채우기();
    // The chosen editor mode (0 when none is chosen).
    int editor_mode() const;

    // ---- the text box's menu ----
    void copy_text();
    void cut_text();
    void paste_text();
    void undo_text();
    void redo_text();
    void on_한영교차();

    // ---- closing ----
    // Escape and the close button: with text in the box or rows in the preview the user is asked
    // first, and "아니요" keeps the window.
    void on_popup_close();
    // Text typed or pasted into the box, or rows in the preview: what a close would drop.
    bool holds_work() const;

    // ---- fields ----
    workbook::GridServices* main_frame = nullptr;
    workbook::GridModel preview;  // the rows of tree_view
    UndoManager1 undo_manager;
    double last_click_time = 0;
    QString default_font;

    QPlainTextEdit* edit_box = nullptr;
    workbook::ui::WorkbookGridView* tree_view = nullptr;
    std::unique_ptr<ToolTip> tree_view_tooltip;
    QMenu* context_menu = nullptr;   // the grid's
    QMenu* context_menu2 = nullptr;  // the text box's
    QMenuBar* menu_bar = nullptr;
    QTabWidget* tabs = nullptr;

    // '출제용 편집기'
    QPushButton* split_button = nullptr;  // '분류 실행'
    QPushButton* save_button = nullptr;   // '저장'
    QButtonGroup* radio_value = nullptr;
    QLineEdit* 분류3_entry = nullptr;
    QButtonGroup* 지문번호규칙radio_value = nullptr;
    QLineEdit* 지문번호규칙_entry = nullptr;
    QCheckBox* checkbox_1 = nullptr;
    QCheckBox* checkbox_2 = nullptr;
    QCheckBox* checkbox_3 = nullptr;
    QPlainTextEdit* 지문번호수동지정_entry = nullptr;
    QCheckBox* 한글삭제checkbox = nullptr;
    QPlainTextEdit* 삭제예외_entry = nullptr;
    QPlainTextEdit* 추가삭제옵션_entry = nullptr;

    // '고급 편집기'
    QPushButton* delete_button = nullptr;  // '삭제 실행'
    QCheckBox* check01 = nullptr;
    QCheckBox* check02 = nullptr;
    QCheckBox* check02_1 = nullptr;
    QCheckBox* check03 = nullptr;
    QCheckBox* check04 = nullptr;
    QCheckBox* check05 = nullptr;
    QCheckBox* check06 = nullptr;
    QCheckBox* check07 = nullptr;
    QCheckBox* check08 = nullptr;
    std::array<QPushButton*, 6> option_buttons{};  // beside check03 .. check08
    QPlainTextEdit* check06_textbox = nullptr;
    QPlainTextEdit* delete_exception_textbox = nullptr;
    QPushButton* edit_button = nullptr;  // '편집 실행'
    QButtonGroup* 편집기_radio_var = nullptr;
    QRadioButton* edit_check6 = nullptr;  // '한영교차'
    QPushButton* 문장합치기_option_button = nullptr;
    QPushButton* 정답채우기_option_button = nullptr;
    QPlainTextEdit* find_textbox = nullptr;
    QPlainTextEdit* replace_textbox = nullptr;

    // The deleter's option values (the popups change them) and the popups' remembered copies.
    DeleteOptions options;
    QString 제목인식;
    KoreanChoice 한글옵션_radio_state = KoreanChoice::StartsWith;
    std::array<bool, 2> start_with_case_states{true, true};
    std::array<bool, MARKER_KINDS> checkbox_states{true};
    MarkerMethod radio_button_state = MarkerMethod::WholeLine;
    CountMethod whatnumber_state = CountMethod::FewerThan;

    // The hint boxes.
    HintBox* edit_box_hint = nullptr;
    HintBox* 지문번호수동지정_hint = nullptr;
    HintBox* 삭제예외_hint = nullptr;
    HintBox* check06_hint = nullptr;
    HintBox* delete_exception_hint = nullptr;

    // The popup open now (an option popup or 'Edit Cell'), for tests and the key filter, with
    // what Mod-Return and Escape do in it.
    QPointer<QDialog> popup;
    std::function<void()> popup_submit, popup_escape;
    // The scramble's shuffles.
    std::mt19937 edit_rng{std::random_device{}()};
    // macOS only: the preview grid's copy and select-all.
    std::unique_ptr<workbook::CopyManager> copy_manager;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setup_ui();
    QWidget* build_split_tab();
    QWidget* build_advanced_tab();
    void add_title_rule(QWidget* panel, QVBoxLayout* v);
    void add_deleter(QWidget* panel, QVBoxLayout* v);
    void add_editor_modes(QWidget* panel, QVBoxLayout* v);
    void create_window_menu();
    void build_menus();
    void set_title_rule(bool manual);
    void on_treeview_motion(QMouseEvent* event);
    void on_right_click(QMouseEvent* event);
    bool handle_window_key(QObject* watched, QKeyEvent* key);
    bool handle_grid_clipboard(QKeyEvent* key);
    // An option popup: a content area over a dark bar with "확인" (and `extra_button` left of
    // it when given). `submit` runs for "확인" and Mod-Return, `escape` for Escape; both close it.
    QDialog* open_popup(const QString& title, int width, int height, bool height_resizable, QWidget** content,
                        std::function<void()> submit, std::function<void()> escape,
                        const QString& extra_button = QString(), std::function<void()> extra = {});
    void close_popup();
    // The trigger popups of "문장 합치기" and "정답 채우기": both edit `제목인식`.
    void open_trigger_popup(int mode, int height, const QStringList& label_lines, const QStringList& usage_lines);
    bool in_this_window(QObject* o) const;

    PassageEditorContext context_;
    bool closed_ = false;
    // The rows went to "대기열": the close that ends the hand-off asks nothing.
    bool handed_off_ = false;
    // The key press last seen and where: a press that a widget ignores travels on to its parent
    // and is still one press.
    const QEvent* last_key_ = nullptr;
    QPointer<QWidget> last_receiver_;
};

}  // namespace sorvik::passages::ui
