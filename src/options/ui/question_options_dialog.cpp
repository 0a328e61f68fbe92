/*
 * Runs the option dialogs of the question types: one base class builds its window from an
 * OptionDialogKind, and thin subclasses only supply the kind and the manual-placement context.
 * Stored values are loaded before the widgets are built, shown in the entries, checked when the
 * focus leaves a max entry and again on confirm, and then written back to the options file. Parts
 * a kind does not have stay null pointers, which the methods test before use. The manual button
 * leads on to the selection list or, in mock-test mode, straight to a placement window; both are
 * opened through the main window and given the dialog's parent, as the dialog itself normally
 * closes. make_question_options picks the subclass by type name.
 */
#include "options/ui/question_options_dialog.h"

#include "options/ui/manual_mocktest_popup.h"
#include "shared/ui/dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sorvik::options {

namespace {

// Colours and fonts of the family (sizes in pixels: the window is laid out for them at 450
// wide); the sheet selects the dialog itself so the boxes it opens keep their own look.
const QString kStyle = QStringLiteral(
    "QDialog#QuestionOptionsDialog { background: #F7F7F5; }"
    " QDialog#QuestionOptionsDialog, QDialog#QuestionOptionsDialog QWidget { font-family: \"%1\"; font-size: 13px; }"
    " QDialog#QuestionOptionsDialog QLabel#intro { font-size: 12px; }"
    " QDialog#QuestionOptionsDialog QLabel[role=\"heading\"] { font-weight: bold; }"
    " QDialog#QuestionOptionsDialog QLineEdit { font-size: 12px; }"
    " QDialog#QuestionOptionsDialog QLabel { color: black; background: transparent; }"
    " QDialog#QuestionOptionsDialog QLineEdit { background: white; color: black; border: 1px solid #A9A9A0;"
    "  border-radius: 4px; padding: 2px 5px; }"
    " QDialog#QuestionOptionsDialog QLineEdit:focus { border: 1px solid #DDA15C; }"
    " QDialog#QuestionOptionsDialog QPushButton[role=\"action\"] { background: #FEF9E0; color: black;"
    "  border: 1px solid #C9B98A; border-radius: 6px; padding: 2px 6px; font-weight: bold; font-size: 13px; }"
    " QDialog#QuestionOptionsDialog QPushButton[role=\"action\"]:hover { background: #DDA15C; }"
    " QDialog#QuestionOptionsDialog QPushButton[role=\"default\"] { background: white; color: black;"
    "  border: 1px solid #A9A9A0; border-radius: 4px; padding: 0px 2px; font-weight: bold; font-size: 12px; }"
    " QDialog#QuestionOptionsDialog QPushButton[role=\"default\"]:hover { background: #FEF9E0; }"
    " QDialog#QuestionOptionsDialog QRadioButton { color: black; spacing: 6px; }"
    " QDialog#QuestionOptionsDialog QRadioButton::indicator { width: 14px; height: 14px; border-radius: 9px;"
    "  border: 2px solid #DDA15C; background: white; }"
    " QDialog#QuestionOptionsDialog QRadioButton::indicator:hover { border: 2px solid #BB6C25; }"
    " QDialog#QuestionOptionsDialog QRadioButton::indicator:checked { border: 5px solid #DDA15C; width: 8px;"
    "  height: 8px; background: white; }"
    " QDialog#QuestionOptionsDialog QRadioButton::indicator:checked:hover { border: 5px solid #BB6C25; }");

// The window sizes serve as both the opening size and the minimum. The button sizes are starting
// points that widen_to_text may increase in width.
const int kRangeWidth = 450, kRangeHeight = 350;
const int kManualWidth = 450, kManualHeight = 100;
const int kActionWidth = 160, kActionHeight = 40;
const int kDefaultWidth = 40, kDefaultHeight = 25;

// A button keeps its size unless its text, in the font the sheet gives it, needs more width.
void widen_to_text(QPushButton* b) {
    // Without this the metrics could still be those of the default font, and the bold text of the
    // sheet would be measured too narrow.
    b->ensurePolished();
    int text_width = 0;
    // Each line is measured alone, because the manual button can carry a second line in mock-test
    // mode and the widest line decides.
    for (const QString& line : b->text().split(QLatin1Char('\n')))
        text_width = std::max(text_width, b->fontMetrics().horizontalAdvance(line));
    // 16 pixels are left for padding and border. On a button 160 wide, a text of 150 needs 166 and
    // widens it, while a text of 140 needs 156 and changes nothing. The height stays fixed.
    if (text_width + 16 > b->width()) b->setFixedWidth(text_width + 16);
}

}  // namespace

QuestionOptionsDialog::QuestionOptionsDialog(const OptionDialogKind& kind, QWidget* parent,
                                             const QString& default_font, OptionsMainFrame* main_frame,
                                             ManualPlacementContext manual)
    : QDialog(parent),
      kind_(kind),
      default_font_(default_font),
      main_frame_(main_frame),
      manual_(std::move(manual)),
      options_file_(make_questions_options_file()) {
    setObjectName(QStringLiteral("QuestionOptionsDialog"));
    setWindowTitle(kind_.title());
    QString family = default_font_;
    // The name is put between double quotes in the sheet, so quotes and backslashes are removed
    // from a copy of it first.
    setStyleSheet(kStyle.arg(family.remove(QLatin1Char('"')).remove(QLatin1Char('\\'))));
    // A kind without length ranges has no defaults, and defaults_ then stays as it was
    // constructed.
    if (kind_.defaults) defaults_ = *kind_.defaults;
    current_ = defaults_;
    // Has to come before build, which ticks the radio button from mode_, and after the defaults
    // are set, which are passed along to the load.
    load_values_from_json();
    build();
    // Needs the entries that build creates; for a kind without ranges it does nothing.
    restore_current_values_to_entries();
    // Runs once the buttons sit inside the dialog, since the sheet's rules match only descendants
    // of the window and the font would otherwise be the wrong one to measure.
    for (QPushButton* b : findChildren<QPushButton*>()) widen_to_text(b);
    // The check of a row runs when the focus leaves its max entry for another widget of this
    // dialog; a message box taking the focus does not count.
    focus_watch_ = QObject::connect(qApp, &QApplication::focusChanged, this,
                                    [this](QWidget* old, QWidget* now) { focus_moved(old, now); });
}

// The focus moves while the widgets go: the watch ends first.
QuestionOptionsDialog::~QuestionOptionsDialog() { QObject::disconnect(focus_watch_); }

// Puts together one of two windows. A kind without a confirm button gets just the action row in a
// low window; any other kind gets the intro, the blocks it has, and the action row at the bottom.
void QuestionOptionsDialog::build() {
    const bool manual_only = !kind_.has_confirm();
    auto* layout = new QVBoxLayout(this);
    if (manual_only) {
        layout->setContentsMargins(15, 10, 15, 15);
        layout->addStretch(1);
        layout->addWidget(build_action_row());
        resize(kManualWidth, kManualHeight);
        setMinimumSize(kManualWidth, kManualHeight);
        // Leaving here keeps the mode buttons and entries null, which is why the value methods
        // check for null before they touch an entry.
        return;
    }
    layout->setContentsMargins(18, 14, 18, 16);
    layout->setSpacing(8);
    // The widgets are created without a parent; adding them to a layout installed on a widget
    // makes them its children, so Qt deletes them with the dialog.
    auto* intro = new QLabel(kind_.intro());
    intro->setObjectName(QStringLiteral("intro"));
    intro->setAlignment(Qt::AlignCenter);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    if (kind_.mode_buttons) layout->addWidget(build_mode_block());
    if (kind_.defaults) layout->addWidget(build_length_block());
    layout->addStretch(1);
    layout->addWidget(build_action_row());
    resize(kRangeWidth, kRangeHeight);
    setMinimumSize(kRangeWidth, kRangeHeight);
}

QWidget* QuestionOptionsDialog::build_mode_block() {
    auto* block = new QWidget;
    auto* v = new QVBoxLayout(block);
    v->setContentsMargins(0, 6, 0, 0);
    auto* heading = new QLabel(kind_.mode_heading);
    heading->setObjectName(QStringLiteral("mode_heading"));
    heading->setProperty("role", QStringLiteral("heading"));
    v->addWidget(heading);
    auto* row = new QHBoxLayout;
    // The group makes the two buttons exclusive and belongs to the dialog, not to the block.
    mode_group_ = new QButtonGroup(this);
    mode1_button = new QRadioButton(kind_.mode1);
    mode2_button = new QRadioButton(kind_.mode2);
    mode1_button->setObjectName(QStringLiteral("mode1"));
    mode2_button->setObjectName(QStringLiteral("mode2"));
    for (QRadioButton* b : {mode1_button, mode2_button}) {
        // A mouse click does not take the focus to a radio button, so clicking one straight from a
        // max entry starts no range check.
        b->setFocusPolicy(Qt::TabFocus);
        row->addWidget(b, 1);
    }
    // The ids are the stored mode values themselves, which lets the click handler copy the id into
    // mode_ unchanged. Other ids here would change what is written to the options file.
    mode_group_->addButton(mode1_button, 1);
    mode_group_->addButton(mode2_button, 2);
    // A stored mode other than 1 or 2 ticks neither button and is kept until one is clicked.
    if (mode_ == 1) mode1_button->setChecked(true);
    if (mode_ == 2) mode2_button->setChecked(true);
    // idClicked comes from a user's click and not from setChecked, so ticking the stored mode
    // above does not count as a choice.
    QObject::connect(mode_group_, &QButtonGroup::idClicked, this, [this](int id) { mode_ = id; });
    v->addLayout(row);
    return block;
}

QWidget* QuestionOptionsDialog::build_length_block() {
    auto* block = new QWidget;
    auto* v = new QVBoxLayout(block);
    v->setContentsMargins(0, 6, 0, 0);
    auto* heading = new QLabel(QStringLiteral("선지 길이:"));
    heading->setObjectName(QStringLiteral("length_heading"));
    heading->setProperty("role", QStringLiteral("heading"));
    v->addWidget(heading);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    // The entries and the button come in as references to pointers, so the lambda fills the
    // dialog's members directly. The short name becomes part of the object names, for example
    // normal_min, normal_max and normal_default.
    auto add_row = [&](int r, const QString& label, const char* name, QLineEdit*& min_entry, QLineEdit*& max_entry,
                       QPushButton*& default_button) {
        auto* l = new QLabel(label);
        grid->addWidget(l, r, 0);
        min_entry = new QLineEdit;
        max_entry = new QLineEdit;
        min_entry->setObjectName(QStringLiteral("%1_min").arg(QLatin1String(name)));
        max_entry->setObjectName(QStringLiteral("%1_max").arg(QLatin1String(name)));
        for (QLineEdit* e : {min_entry, max_entry}) e->setMinimumWidth(30);
        grid->addWidget(min_entry, r, 1);
        auto* tilde = new QLabel(QStringLiteral(" ~ "));
        grid->addWidget(tilde, r, 2);
        grid->addWidget(max_entry, r, 3);
        auto* unit = new QLabel(QStringLiteral("단어"));
        grid->addWidget(unit, r, 4);
        default_button = new QPushButton(QStringLiteral("기본값"));
        default_button->setObjectName(QStringLiteral("%1_default").arg(QLatin1String(name)));
        default_button->setProperty("role", QStringLiteral("default"));
        // Clicking this button with the mouse leaves the focus in the entry, so a faulty range can
        // be replaced by the defaults without first raising a warning. Reaching it with Tab from
        // the max entry does run the check.
        default_button->setFocusPolicy(Qt::TabFocus);
        default_button->setAutoDefault(false);
        default_button->setFixedSize(kDefaultWidth, kDefaultHeight);
        grid->addWidget(default_button, r, 5);
    };
    add_row(0, QStringLiteral("Normal 선지 길이:"), "normal", normal_min_entry, normal_max_entry,
            normal_default_button);
    add_row(1, QStringLiteral("Hard 선지 길이:"), "hard", hard_min_entry, hard_max_entry, hard_default_button);
    // Only the two entry columns grow with the window; the labels and the button keep their size.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    QObject::connect(normal_default_button, &QPushButton::clicked, this, [this] { set_normal_defaults(); });
    QObject::connect(hard_default_button, &QPushButton::clicked, this, [this] { set_hard_defaults(); });
    v->addLayout(grid);
    return block;
}

QWidget* QuestionOptionsDialog::build_action_row() {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // With TabFocus, a mouse click on the confirm button does not move the focus out of a max
    // entry. The range check then runs once, in on_confirm, and not a second time through
    // focus_moved.
    auto action = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        b->setProperty("role", QStringLiteral("action"));
        b->setFocusPolicy(Qt::TabFocus);
        b->setAutoDefault(false);
        b->setFixedSize(kActionWidth, kActionHeight);
        return b;
    };
    // The manual button is left out when the kind has no text for it, or when the context says the
    // dialog was opened from the review window. manual_button then stays null.
    const bool with_manual = !kind_.manual_text.isEmpty() && !manual_.검토창에서넘어옴;
    if (with_manual) {
        QString text = kind_.manual_text;
        // The added line tells the user that only the current item is meant; widen_to_text
        // measures the two lines separately.
        if (mock_test_mode()) text += QStringLiteral("\n(현재 문항)");
        manual_button = action(text, "manual");
        QObject::connect(manual_button, &QPushButton::clicked, this, [this] {
            // Mock-test mode works on the single passage in the context, the other mode on the
            // list of passage ids.
            if (mock_test_mode()) {
                on_manual_placement실모();
            } else {
                on_manual_placement();
            }
        });
    }
    // Without a confirm button the manual button stands in the middle between two stretches. With
    // one, the manual button goes to the left edge and confirm to the right.
    if (!kind_.has_confirm()) {
        h->addStretch(1);
        if (manual_button) h->addWidget(manual_button);
        h->addStretch(1);
        return row;
    }
    if (manual_button) h->addWidget(manual_button);
    h->addStretch(1);
    confirm_button = action(QStringLiteral("확인"), "confirm");
    QObject::connect(confirm_button, &QPushButton::clicked, this, [this] { on_confirm(); });
    h->addWidget(confirm_button);
    return row;
}

// ---- values ----

void QuestionOptionsDialog::load_values_from_json() {
    // The prefix selects this kind's values in the options file. Both the ranges and the mode are
    // replaced, so this must run before anything reads them.
    const OptionValues v = load_option_values(options_file_, kind_.prefix, defaults_);
    current_ = v.ranges;
    mode_ = v.mode;
}

void QuestionOptionsDialog::restore_current_values_to_entries() {
    // The four entries are created together in build_length_block, so testing one of them is
    // enough for all.
    if (!normal_min_entry) return;
    normal_min_entry->setText(current_.normal_min);
    normal_max_entry->setText(current_.normal_max);
    hard_min_entry->setText(current_.hard_min);
    hard_max_entry->setText(current_.hard_max);
}

// Changes the entries and current_ but not the file; the defaults are stored only if the user then
// confirms. The hard row is left alone.
void QuestionOptionsDialog::set_normal_defaults() {
    if (!normal_min_entry) return;
    current_.normal_min = defaults_.normal_min;
    current_.normal_max = defaults_.normal_max;
    normal_min_entry->setText(defaults_.normal_min);
    normal_max_entry->setText(defaults_.normal_max);
}

void QuestionOptionsDialog::set_hard_defaults() {
    if (!hard_min_entry) return;
    current_.hard_min = defaults_.hard_min;
    current_.hard_max = defaults_.hard_max;
    hard_min_entry->setText(defaults_.hard_min);
    hard_max_entry->setText(defaults_.hard_max);
}

// Call only for kinds with length ranges, as the entries are not tested for null. The values must
// keep the order normal min, normal max, hard min, hard max. Spaces around a typed number are not
// saved.
RangeTexts QuestionOptionsDialog::entry_texts() const {
    return {normal_min_entry->text().trimmed(), normal_max_entry->text().trimmed(), hard_min_entry->text().trimmed(),
            hard_max_entry->text().trimmed()};
}

// ---- the range check ----

bool QuestionOptionsDialog::check_and_fix_range(QLineEdit* min_entry, QLineEdit* max_entry) {
    const RangeCheck r = check_range(min_entry->text(), max_entry->text());
    if (r.valid()) return true;
    // Set before the warning opens, so the corrected number is already in the entry while the
    // message is on screen.
    if (r.result == RangeCheck::Result::MaxRaised) max_entry->setText(r.new_max);
    ui::show_warning(this, RANGE_WARNING_TITLE, r.message);
    return false;
}

// A kind without entries has nothing to check and counts as valid.
bool QuestionOptionsDialog::validate_normal_range() {
    return !normal_min_entry || check_and_fix_range(normal_min_entry, normal_max_entry);
}

bool QuestionOptionsDialog::validate_hard_range() {
    return !hard_min_entry || check_and_fix_range(hard_min_entry, hard_max_entry);
}

void QuestionOptionsDialog::focus_moved(QWidget* old, QWidget* now) {
    // old is null when the application gains the focus and now is null when it loses it. Another
    // window, such as the warning box, is not this dialog either. Without these tests a warning
    // could set off a further check as it opens.
    if (!old || !now || now->window() != this) return;
    // Only a max entry starts the check. The user can type a new minimum above the old maximum and
    // move on to the maximum without being interrupted.
    if (old == normal_max_entry) validate_normal_range();
    if (old == hard_max_entry) validate_hard_range();
}

// ---- "확인" and the save ----

bool QuestionOptionsDialog::on_confirm() {
    // Control-Return also leads here in windows that have no confirm button; there it has no
    // effect.
    if (!kind_.has_confirm()) return false;
    bool saved = false;
    if (!kind_.defaults) {
        // 요지: the mode alone, no check.
        saved = save_values_to_json({}, mode_);
    } else {
        // Both rows always go through the check.
        const bool normal_ok = validate_normal_range();
        // Held in a variable of its own so that a bad normal row does not skip this one. With both
        // rows bad, two warnings appear one after the other.
        const bool hard_ok = validate_hard_range();
        if (!normal_ok || !hard_ok) return false;
        // The texts are read after the checks. A kind without mode buttons passes no mode, so its
        // loaded mode_ is not written back.
        saved = save_values_to_json(entry_texts(), kind_.mode_buttons ? std::optional<int>(mode_) : std::nullopt);
    }
    if (!saved) return false;
    close();
    return true;
}

bool QuestionOptionsDialog::save_values_to_json(const RangeTexts& ranges, std::optional<int> mode) {
    QString error;
    // Ranges are passed on only for kinds that have them. The empty RangeTexts that on_confirm
    // gives for a mode-only kind is dropped here and does not reach the file.
    const std::optional<RangeTexts> r = kind_.defaults ? std::optional<RangeTexts>(ranges) : std::nullopt;
    if (save_option_values(options_file_, kind_.prefix, r, mode, &error)) return true;
    // The path and the cause go in through a single arg call, so a percent sign followed by a
    // digit in the path is not taken for the second marker.
    ui::show_error(this, QStringLiteral("오류"),
                   QStringLiteral("옵션을 저장하지 못했습니다.\n파일: %1\n원인: %2").arg(options_file_, error));
    return false;
}

void QuestionOptionsDialog::on_popup_close() { close(); }

void QuestionOptionsDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only a bare Escape closes the window here, and it does so without saving.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        on_popup_close();
        return;
    }
    // The modifier is tested as a bit and not for equality, because Enter on the number pad also
    // carries the keypad modifier.
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        on_confirm();
        return;
    }
    // A plain Return presses nothing: the dialog has no default button.
    if (enter) return;
    QDialog::keyPressEvent(event);
}

// ---- the manual-placement button ----

void QuestionOptionsDialog::on_manual_placement() {
    // Without a main window no list can be opened, but the dialog still goes on to confirm or
    // close.
    if (main_frame_) {
        ManualSelectionArgs a;
        // The list gets this dialog's parent and not the dialog itself, which closes right after
        // and would take a child window with it.
        a.parent = parentWidget();
        a.excel_file = manual_.excel_file;
        a.default_font = default_font_;
        // Missing passage ids become an empty string; the list is opened all the same.
        a.passage_ids = manual_.passage_ids.value_or(QString());
        a.유형 = manual_.유형;
        a.난이도 = manual_.난이도;
        main_frame_->open_manual_question_selection(a);
    }
    // 빈칸추론 saves its options first and stays open when a range is invalid; the list is open
    // all the same.
    if (kind_.has_confirm()) {
        on_confirm();
    } else {
        close();
    }
}

void QuestionOptionsDialog::on_manual_placement실모() {
    // An absent flag counts as false and an absent row number as 0, so both missing and zero
    // values are refused. All four conditions must hold before anything is opened or closed.
    const bool complete = main_frame_ && manual_.실모flag.value_or(false) && manual_.row_idx.value_or(0) != 0 &&
                          !manual_.수동출제할지문번호.isEmpty();
    if (!complete) {
        ui::show_error(this, QStringLiteral("오류"), QStringLiteral("필요한 정보가 부족합니다."));
        return;
    }
    // Copied into a local because it is used again after the dialog has closed, when members
    // should no longer be relied on.
    OptionsMainFrame* frame = main_frame_;
    QPointer<ManualMocktestPopup> composer = manual_.manual_mocktest_popup;
    ManualPlacementArgs a;
    a.parent = parentWidget();
    a.default_font = default_font_;
    a.excel_file = manual_.excel_file;
    // The completeness check above has ruled out an empty row_idx, so it can be dereferenced.
    a.row_idx = *manual_.row_idx;
    a.수동출제할지문번호 = manual_.수동출제할지문번호;
    a.유형 = manual_.유형;
    a.난이도 = manual_.난이도;
    // The main window's own map and not a copy: the placement window looks for an earlier edit in
    // it and erases that entry when the original passage is restored.
    a.manual_edited_texts = &frame->edited_texts();
    a.manual_mocktest_popup = manual_.manual_mocktest_popup;
    // The dialog is gone when the placement window confirms: the callback holds only the main
    // window and the composer.
    a.save_callback = [frame, composer](int row_idx, const QString& passage_id, const QString& 유형,
                                        const QString& 난이도, const QString& edited_text) {
        // Stores the text before the composer refreshes its label, and does so even if the
        // composer has closed. The row is named by its key, built from passage, type and level,
        // with no row number given.
        frame->save_manual_placement_text실모(row_idx, passage_id, 유형, 난이도, edited_text);
        if (composer)
            composer->update_current_status_label수동실모(std::nullopt,
                                                        manual_text_key_실모(passage_id, 유형, 난이도));
    };
    if (kind_.has_confirm()) {
        // The result is not looked at: the placement window opens next even when a range was
        // invalid and this dialog stays open.
        on_confirm();
    } else {
        close();
    }
    // Comes after the dialog's own save and close, and uses only the local frame and arguments.
    // The list in on_manual_placement is opened the other way round, before the save.
    frame->open_manual_placement(a);
}

// ---- the thirteen ----

namespace {
// The lookup result is dereferenced without a test, so the type must be one that
// option_dialog_kind knows. The text is UTF-8 because the type names are Korean.
const OptionDialogKind& kind_of(const char* type) { return *option_dialog_kind(QString::fromUtf8(type)); }

// Packs the constructor arguments into one value so that the base class needs a single parameter
// for them. Nothing is checked or converted here; missing values stay missing until a button is
// pressed.
ManualPlacementContext manual_context(const QString& excel_file, std::optional<bool> 실모flag,
                                      const QString& 수동출제할지문번호, std::optional<int> row_idx, const QString& 유형,
                                      const QString& 난이도, const std::optional<QString>& passage_ids,
                                      ManualMocktestPopup* popup, bool from_review) {
    ManualPlacementContext c;
    c.excel_file = excel_file;
    c.실모flag = 실모flag;
    c.수동출제할지문번호 = 수동출제할지문번호;
    c.row_idx = row_idx;
    c.유형 = 유형;
    c.난이도 = 난이도;
    c.passage_ids = passage_ids;
    c.manual_mocktest_popup = popup;
    c.검토창에서넘어옴 = from_review;
    return c;
}
}  // namespace

// Name becomes part of the class name, while Type is the text looked up in the kinds. They can
// differ, as in the type with brackets, which a C++ identifier cannot hold. These dialogs pass no
// manual context.
#define SORVIK_RANGE_OPTIONS_DEF(Name, Type)                                                                   \
    QuestionOptions##Name::QuestionOptions##Name(QWidget* parent, const QString& default_font,                 \
                                                 OptionsMainFrame* main_frame)                                 \
        : QuestionOptionsDialog(kind_of(Type), parent, default_font, main_frame) {}

// The final false is the review-window flag: these dialogs cannot be told that they were opened
// from there, so the flag never hides their manual button.
#define SORVIK_MANUAL_OPTIONS_DEF(Name, Type)                                                                  \
    QuestionOptions##Name::QuestionOptions##Name(                                                              \
        QWidget* parent, const QString& default_font, const QString& excel_file, OptionsMainFrame* main_frame, \
        std::optional<bool> 실모flag, const QString& 수동출제할지문번호, std::optional<int> row_idx,              \
        const QString& 유형, const QString& 난이도, const std::optional<QString>& passage_ids,                  \
        ManualMocktestPopup* manual_mocktest_popup)                                                            \
        : QuestionOptionsDialog(kind_of(Type), parent, default_font, main_frame,                               \
                                manual_context(excel_file, 실모flag, 수동출제할지문번호, row_idx, 유형, 난이도,   \
                                               passage_ids, manual_mocktest_popup, false)) {}

// A type added here also needs its branch in make_question_options, or the factory returns null
// for it.
SORVIK_RANGE_OPTIONS_DEF(내용일치, "내용일치")
SORVIK_RANGE_OPTIONS_DEF(내용일치한, "내용일치(한)")
SORVIK_RANGE_OPTIONS_DEF(추론, "추론")
SORVIK_RANGE_OPTIONS_DEF(추론불가, "추론불가")
SORVIK_RANGE_OPTIONS_DEF(요지, "요지")
SORVIK_MANUAL_OPTIONS_DEF(어휘3단계, "어휘3단계")
SORVIK_MANUAL_OPTIONS_DEF(함축의미, "함축의미")
SORVIK_MANUAL_OPTIONS_DEF(순서, "순서")
SORVIK_MANUAL_OPTIONS_DEF(삽입, "삽입")
SORVIK_MANUAL_OPTIONS_DEF(요약, "요약")
SORVIK_MANUAL_OPTIONS_DEF(영작1, "영작1")
SORVIK_MANUAL_OPTIONS_DEF(영작2, "영작2")

QuestionOptions빈칸추론::QuestionOptions빈칸추론(QWidget* parent, const QString& default_font, const QString& excel_file,
                                             OptionsMainFrame* main_frame, std::optional<bool> 실모flag,
                                             const QString& 수동출제할지문번호, std::optional<int> row_idx,
                                             const QString& 유형, const QString& 난이도,
                                             const std::optional<QString>& passage_ids,
                                             ManualMocktestPopup* manual_mocktest_popup, bool 검토창에서넘어옴)
    : QuestionOptionsDialog(kind_of("빈칸추론"), parent, default_font, main_frame,
                            manual_context(excel_file, 실모flag, 수동출제할지문번호, row_idx, 유형, 난이도, passage_ids,
                                           manual_mocktest_popup, 검토창에서넘어옴)) {}

// Returns a new dialog that belongs to parent, or null for an unknown type, which the caller has
// to test. The type passed on its own picks the class; the one inside m is only handed on to the
// manual windows.
QuestionOptionsDialog* make_question_options(const QString& 유형, QWidget* parent, const QString& font,
                                             OptionsMainFrame* frame, const ManualPlacementContext& m) {
    // Written out by hand because this constructor has one more parameter, the review-window flag.
    if (유형 == QStringLiteral("빈칸추론"))
        return new QuestionOptions빈칸추론(parent, font, m.excel_file, frame, m.실모flag, m.수동출제할지문번호, m.row_idx,
                                          m.유형, m.난이도, m.passage_ids, m.manual_mocktest_popup,
                                          m.검토창에서넘어옴);
    // The five range kinds take nothing from m, so its contents do not matter for them.
    if (유형 == QStringLiteral("내용일치")) return new QuestionOptions내용일치(parent, font, frame);
    if (유형 == QStringLiteral("내용일치(한)")) return new QuestionOptions내용일치한(parent, font, frame);
    if (유형 == QStringLiteral("추론")) return new QuestionOptions추론(parent, font, frame);
    if (유형 == QStringLiteral("추론불가")) return new QuestionOptions추론불가(parent, font, frame);
    if (유형 == QStringLiteral("요지")) return new QuestionOptions요지(parent, font, frame);
// Each use expands to an if with its own return, so the order of the lines does not matter as long
// as the type names differ.
#define SORVIK_MAKE_MANUAL(Name, Type)                                                                          \
    if (유형 == QStringLiteral(Type))                                                                           \
        return new QuestionOptions##Name(parent, font, m.excel_file, frame, m.실모flag, m.수동출제할지문번호,     \
                                         m.row_idx, m.유형, m.난이도, m.passage_ids, m.manual_mocktest_popup);
    SORVIK_MAKE_MANUAL(어휘3단계, "어휘3단계")
    SORVIK_MAKE_MANUAL(함축의미, "함축의미")
    SORVIK_MAKE_MANUAL(순서, "순서")
    SORVIK_MAKE_MANUAL(삽입, "삽입")
    SORVIK_MAKE_MANUAL(요약, "요약")
    SORVIK_MAKE_MANUAL(영작1, "영작1")
    SORVIK_MAKE_MANUAL(영작2, "영작2")
#undef SORVIK_MAKE_MANUAL
    return nullptr;
}

}  // namespace sorvik::options
