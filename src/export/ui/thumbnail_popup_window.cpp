/*
 * Builds the cover and layout options window and moves its contents between widgets, JSON records
 * and the cover folder. The widgets, together with colors_ and last_clicked_button, hold the
 * current state. read_form gathers it into a CoverForm, and show_form puts a form back, apart from
 * the selected cover, which callers set and highlight themselves. Submitting and saving a preset
 * both pass form_is_complete before a record is made. Library actions end in show_step, which
 * rebuilds the strip when the library changed. The constructor must list the fonts and build the
 * widgets before it applies the last state, because that step reads and writes the widgets.
 */
#include "export/ui/thumbnail_popup_window.h"

#include "export/export_settings.h"
#include "export/ui/scrollable_image_frame.h"
#include "shared/file_manager.h"
#include "shared/ui/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik::booklet::ui {

namespace {

using ojson = nlohmann::ordered_json;
namespace dialogs = sorvik::ui;

// The side margins come from these widths: (925 - 880) / 2 is 22 in whole pixels, which leaves 881
// for a row of 880. Widening a row without the window would squeeze or clip the fixed-size strip.
constexpr int kWidth = 925;
constexpr int kHeight = 680;
constexpr int kRowWidth = 880;
// Doubles as the drop-down's prompt and as a marker: delete_current_edit_preset compares the shown
// text with it to know that there is nothing to delete.
const QString kNoPresets = QStringLiteral("저장된 서식 없음");
const QString kChoosePreset = QStringLiteral("불러올 설정 선택");
const QString kDecodeFailed = QStringLiteral("Failed to decode presets file. Please check the file format.");
const QString kSaveFailed = QStringLiteral("Failed to save presets: ");
const QString kManageOff = QStringLiteral("관리 모드");
// The property that marks an entry holding no number in its range.
constexpr char kOutOfRange[] = "outOfRange";
const QString kManageOn = QStringLiteral("관리 완료");

QFont sized(const QString& family, int points, bool bold = false) {
    QFont f(family);
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// In a QDialog push buttons are auto-default unless told otherwise, so Enter in one of the line
// edits would click one of them. Turning it off leaves submitting to the button itself and the
// Ctrl+Enter shortcuts.
QPushButton* plain_button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}

QLabel* heading(const QString& text, const QString& family, int points, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(sized(family, points, true));
    return l;
}

QString manage_style(bool on) {
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; padding: 4px; }")
        .arg(on ? QStringLiteral("#BB6C25") : QStringLiteral("#8D9397"));
}

}  // namespace

// Thumbnails are made before the window exists, so a failure returns null with nothing shown.
// covers_dir has to be read before the context is moved into the constructor. The window is modal
// but not waited for, and it deletes itself on closing, so a caller that keeps the pointer should
// hold it in a QPointer.
ThumbnailPopupWindow* ThumbnailPopupWindow::open(CoverWindowContext context, QWidget* parent, QString* error) {
    auto covers = generate_thumbnails_for_docx(context.covers_dir, error);
    if (!covers) return nullptr;
    auto* window = new ThumbnailPopupWindow(std::move(context), std::move(*covers), parent);
    window->show();
    window->raise();
    window->activateWindow();
    window->setFocus();
    return window;
}

ThumbnailPopupWindow::ThumbnailPopupWindow(CoverWindowContext context, std::vector<CoverEntry> covers, QWidget* parent)
    : QDialog(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("ThumbnailPopupWindow"));
    setWindowTitle(QStringLiteral("Select a Document"));
    // Both accept and reject end the window's life, so the results have to leave through the
    // context's callbacks and the last-state file, not through members read afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kWidth, kHeight);
    setFont(sized(ctx_.ui_font, 10));
    // An entry whose number "선택" cannot take is marked in the boxes' own style: dark text on
    // a pale red field with a red frame, readable on the group's green.
    setStyleSheet(QStringLiteral("QDialog#ThumbnailPopupWindow { background: #EFF3F0; }"
                                 "QFrame#CoverTextBox, QFrame#CoverFontGroup { background: #E1E8E2; border-radius: 8px; }"
                                 "QFrame#CoverFontGroup QLineEdit[%1=\"true\"] { background: #FDE4E1; color: #1E1E1E;"
                                 " border: 2px solid #C62828; border-radius: 3px; padding: 0 2px; }")
                      .arg(QString::fromLatin1(kOutOfRange)));
    // Must precede build: build_font_groups copies this list into the four drop-downs, and the
    // show_form at the end of build already looks fonts up in them.
    fonts_ = list_system_fonts(ctx_.installed_fonts);
    build(std::move(covers));
    update_presets_combobox();
    // A file that cannot be parsed or holds no JSON object is reported; any other state passes
    // without a message. The object is applied in either case, and an empty one leads to the
    // default cover with the default form left in place.
    const JsonObjectFile last = read_json_object_file(ctx_.last_state_file);
    if (last.state == JsonFileState::Invalid || last.state == JsonFileState::NotAnObject)
        dialogs::show_error(this, QStringLiteral("Error"), kDecodeFailed);
    apply_last_state_to_ui(last.object);

    // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut to
    // submit.
    auto* submit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(submit, &QShortcut::activated, this, [this] { submit_edit(); });
    auto* submit_enter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    connect(submit_enter, &QShortcut::activated, this, [this] { submit_edit(); });
}

// ---- layout

void ThumbnailPopupWindow::build(std::vector<CoverEntry> covers) {
    // The order of the calls matters beyond the layout. build_action_row connects the size and
    // spacing entries, so build_font_groups must have created them, and show_form writes to
    // widgets from all the sections, so it comes last.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins((kWidth - kRowWidth) / 2, 10, (kWidth - kRowWidth) / 2, 12);
    outer->setSpacing(8);

    build_title_row(outer);
    // The cover strip.
    strip_holder_ = new QVBoxLayout();
    // The strip gets a layout of its own so that a rebuilt one lands in the same place between the
    // title row and the cover texts, without the window having to track its position.
    strip_holder_->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(strip_holder_);
    setup_image_frame(std::move(covers));
    build_cover_texts(outer);
    build_font_groups(outer);
    build_action_row(outer);
    show_form(default_cover_form(ctx_.ui_font));
}

// The title row: adding, opening and resetting the covers and the manage switch around the title.
void ThumbnailPopupWindow::build_title_row(QVBoxLayout* outer) {
    const QString family = ctx_.ui_font;
    auto* title_row = new QHBoxLayout();
    import_button = plain_button(QStringLiteral("표지 추가"), this);
    open_folder_button = plain_button(QStringLiteral("폴더 열기"), this);
    reset_button = plain_button(QStringLiteral("초기값"), this);
    manage_button = plain_button(kManageOff, this);
    for (QPushButton* b : {import_button, open_folder_button, reset_button, manage_button}) {
        b->setFixedWidth(80);
        b->setFont(sized(family, 12));
    }
    manage_button->setStyleSheet(manage_style(false));
    auto* cover_heading = heading(QStringLiteral("교재 표지 선택"), family, 18, this);
    cover_heading->setAlignment(Qt::AlignCenter);
    title_row->addWidget(import_button);
    title_row->addWidget(open_folder_button);
    title_row->addWidget(cover_heading, 1);
    title_row->addWidget(reset_button);
    title_row->addWidget(manage_button);
    outer->addLayout(title_row);
    connect(import_button, &QPushButton::clicked, this, [this] { import_book_cover(); });
    connect(open_folder_button, &QPushButton::clicked, this, [this] { open_covers_folder(); });
    connect(reset_button, &QPushButton::clicked, this, [this] { reset_covers(); });
    connect(manage_button, &QPushButton::clicked, this, [this] { toggle_manage_mode(); });
}

// The cover texts in their box, then the heading of the page format with the two-column switch.
void ThumbnailPopupWindow::build_cover_texts(QVBoxLayout* outer) {
    const QString family = ctx_.ui_font;
    outer->addWidget(heading(QStringLiteral("표지 문구"), family, 18, this));
    auto* text_box = new QFrame(this);
    text_box->setObjectName(QStringLiteral("CoverTextBox"));
    auto* text_row = new QHBoxLayout(text_box);
    text_row->setContentsMargins(10, 6, 10, 6);
    // The entry is taken as a reference to the member pointer, so the new line edit is stored in
    // the window's own field. The lambda captures by reference and must not outlive this function.
    auto add_pair = [&](const QString& label, QLineEdit*& entry) {
        text_row->addWidget(new QLabel(label, text_box));
        entry = new QLineEdit(text_box);
        entry->setFixedWidth(200);
        text_row->addWidget(entry);
        text_row->addSpacing(12);
    };
    add_pair(QStringLiteral("학교학년:"), school_grade_entry);
    add_pair(QStringLiteral("시험종류:"), exam_type_entry);
    add_pair(QStringLiteral("주차:"), week_entry);
    text_row->addStretch();
    outer->addWidget(text_box);

    auto* layout_row = new QHBoxLayout();
    layout_row->addWidget(heading(QStringLiteral("교재 내지 서식"), family, 18, this));
    two_column_check = new QCheckBox(QStringLiteral("다단 나누기"), this);
    layout_row->addSpacing(12);
    layout_row->addWidget(two_column_check);
    layout_row->addStretch();
    outer->addLayout(layout_row);
}

// The four font groups side by side.
void ThumbnailPopupWindow::build_font_groups(QVBoxLayout* outer) {
    const QString family = ctx_.ui_font;
    auto* groups_row = new QHBoxLayout();
    // The four boxes are 200 wide, so the gaps are (880 - 800) / 3 = 26. Boxes and gaps add up to
    // 878, and the stretch at the end of the row takes what is left.
    groups_row->setSpacing((kRowWidth - 4 * 200) / 3);
    const QStringList titles = {QStringLiteral("유형 제목"), QStringLiteral("지문 번호"), QStringLiteral("지문"),
                                QStringLiteral("해설지")};
    // The index g is the group number used throughout: 0 title, 1 number, 2 text, 3 explanation.
    // The arrays in read_form and show_form and the cases in number_entry follow the same order,
    // so a change here has to be made there too.
    for (int g = 0; g < 4; ++g) {
        auto* box = new QFrame(this);
        box->setObjectName(QStringLiteral("CoverFontGroup"));
        box->setFixedSize(200, 150);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(8, 4, 8, 4);
        grid->setVerticalSpacing(3);
        auto* head = heading(titles[g], family, 14, box);
        head->setAlignment(Qt::AlignCenter);
        grid->addWidget(head, 0, 0, 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("폰트 선택:"), box), 1, 0);
        font_combos[g] = new QComboBox(box);
        font_combos[g]->addItems(fonts_);
        // A combo box normally asks for the width of its longest item, and a long font name would
        // burst the 200-pixel box. The small minimum width and the six-character content length
        // let it shrink to its grid column.
        font_combos[g]->setMinimumWidth(10);
        font_combos[g]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        font_combos[g]->setMinimumContentsLength(6);
        grid->addWidget(font_combos[g], 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("폰트 크기:"), box), 2, 0);
        size_entries[g] = new QLineEdit(box);
        size_entries[g]->setAlignment(Qt::AlignRight);
        grid->addWidget(size_entries[g], 2, 1);
        grid->addWidget(new QLabel(QStringLiteral("폰트 색상:"), box), 3, 0);
        color_buttons[g] = plain_button(QStringLiteral("Select Color"), box);
        grid->addWidget(color_buttons[g], 3, 1);
        connect(color_buttons[g], &QPushButton::clicked, this, [this, g] { open_color_dialog(g); });
        // The fourth row differs by group: the title has the tag switch, text and explanation have
        // a line spacing, and the number group leaves it empty.
        if (g == 0) {
            tagremoval_check = new QCheckBox(QStringLiteral("난이도 태그 제거:"), box);
            tagremoval_check->setLayoutDirection(Qt::RightToLeft);
            grid->addWidget(tagremoval_check, 4, 0, 1, 2, Qt::AlignLeft);
        } else if (g >= 2) {
            grid->addWidget(new QLabel(QStringLiteral("줄간격:"), box), 4, 0);
            // A reference to the member pointer, so the assignment below fills line_text_entry for
            // group 2 and line_exp_entry for group 3.
            QLineEdit*& spacing = g == 2 ? line_text_entry : line_exp_entry;
            spacing = new QLineEdit(box);
            spacing->setAlignment(Qt::AlignRight);
            grid->addWidget(spacing, 4, 1);
        }
        // The empty row below takes the spare height, which keeps headings and rows level across
        // the four boxes although they hold different numbers of rows.
        grid->setRowStretch(5, 1);
        groups_row->addWidget(box);
    }
    groups_row->addStretch();
    outer->addLayout(groups_row);
    outer->addStretch();
}

// The action row: cancel, the presets saved, chosen and deleted, the defaults, and "선택"; the
// number entries are checked as they change.
void ThumbnailPopupWindow::build_action_row(QVBoxLayout* outer) {
    auto* actions = new QHBoxLayout();
    cancel_button = plain_button(QStringLiteral("취소"), this);
    preset_name_entry = new QLineEdit(this);
    preset_name_entry->setPlaceholderText(QStringLiteral("저장할 서식 이름을 입력"));
    preset_name_entry->setFixedWidth(170);
    save_preset_button = plain_button(QStringLiteral("저장"), this);
    preset_combo = new QComboBox(this);
    preset_combo->setMinimumWidth(150);
    delete_preset_button = plain_button(QStringLiteral("삭제"), this);
    default_button = plain_button(QStringLiteral("서식 초기화"), this);
    submit_button = plain_button(QStringLiteral("선택"), this);
    submit_button->setStyleSheet(QStringLiteral("QPushButton { background: #2B3D2D; color: white; border: none;"
                                                " border-radius: 6px; padding: 6px 18px; font-weight: bold; }"
                                                "QPushButton:hover { background: #3F5A42; }"));
    actions->addWidget(cancel_button);
    actions->addSpacing(12);
    actions->addWidget(new QLabel(QStringLiteral("저장할 서식:"), this));
    actions->addWidget(preset_name_entry);
    actions->addSpacing(4);
    actions->addWidget(save_preset_button);
    actions->addSpacing(12);
    actions->addWidget(new QLabel(QStringLiteral("불러올 서식:"), this));
    actions->addWidget(preset_combo);
    actions->addSpacing(4);
    actions->addWidget(delete_preset_button);
    actions->addSpacing(12);
    actions->addWidget(default_button);
    actions->addStretch();
    actions->addWidget(submit_button);
    outer->addLayout(actions);

    connect(cancel_button, &QPushButton::clicked, this, [this] { on_popup_close_edit(); });
    connect(save_preset_button, &QPushButton::clicked, this, [this] { save_current_ui_as_preset(); });
    // activated fires for a choice by the user and not for setCurrentIndex, so refilling the list
    // or selecting a freshly saved preset in code does not load it over the form.
    connect(preset_combo, &QComboBox::activated, this, [this](int index) { load_ui_from_preset(preset_combo->itemText(index)); });
    connect(delete_preset_button, &QPushButton::clicked, this, [this] { delete_current_edit_preset(); });
    connect(default_button, &QPushButton::clicked, this, [this] { default_edit(); });
    connect(submit_button, &QPushButton::clicked, this, [this] { submit_edit(); });
    // A change in any one entry checks the whole form again. show_form therefore triggers several
    // checks while it fills the entries, and marks set halfway are corrected by the later ones.
    for (QLineEdit* e : {size_entries[0], size_entries[1], size_entries[2], size_entries[3], line_text_entry, line_exp_entry})
        connect(e, &QLineEdit::textChanged, this, [this] { mark_number_entries(cover_form_problems(read_form())); });
}

// Replaces the strip with a new one for the given covers; used for the first build and for each
// refresh. The old strip is hidden at once because deleteLater keeps it alive until control is
// back in the event loop, and the two would otherwise show together.
void ThumbnailPopupWindow::setup_image_frame(std::vector<CoverEntry> covers) {
    if (strip) {
        // The old strip may be the sender of the click that got us here.
        strip->hide();
        strip->deleteLater();
    }
    ScrollableImageFrame::Callbacks cb;
    // Does nothing, but is still set: calling an empty std::function throws
    // std::bad_function_call.
    cb.command = [](const QString&) {};
    cb.button_click_callback = [this](const QString& docx) { last_clicked_button = docx; };
    cb.first_button_callback = [this](const QString& docx) { first_button = docx; };
    cb.delete_callback = [this](const QString& docx, const QString& png) { delete_book_cover(docx, png); };
    // Cleared before the new strip is constructed, so that a library without covers does not keep
    // the previous strip's first path. Clearing it afterwards could wipe a path reported during
    // construction.
    first_button.reset();
    strip = new ScrollableImageFrame(std::move(covers), std::move(cb), this);
    strip->setFixedSize(kRowWidth, 210);
    strip_holder_->addWidget(strip);
    // The mode belongs to the window and outlives the strip, so after a deletion in manage mode
    // the new buttons get their delete marks again.
    if (manage_mode) strip->set_manage_mode(true);
}

// ---- widgets and the form

void ThumbnailPopupWindow::set_color(int group, const QString& color) {
    // This array is the record of the colour; the button merely displays it through its style
    // sheet, and read_form never parses the style back.
    colors_[group] = color;
    color_buttons[group]->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(color));
}

// Selects the family by exact name, adding it when missing. An added family stays in that group's
// list until the window closes, so choosing it again finds it instead of adding a duplicate.
void ThumbnailPopupWindow::set_font(int group, const QString& family) {
    QComboBox* combo = font_combos[group];
    int index = combo->findText(family, Qt::MatchExactly);
    if (index < 0) {
        // A font named by a record but not installed still shows, so the record comes back as
        // it was read.
        combo->addItem(family);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

// Takes the texts as typed, without checking them; cover_form_problems and cover_form_record judge
// the numbers. The selected cover comes from last_clicked_button, not from the strip's highlight,
// so both have to be updated together.
CoverForm ThumbnailPopupWindow::read_form() const {
    CoverForm f;
    std::array<CoverFontGroup*, 4> groups = {&f.title, &f.num, &f.text, &f.exp};
    for (int g = 0; g < 4; ++g) *groups[g] = {font_combos[g]->currentText(), size_entries[g]->text(), colors_[g]};
    f.line_text = line_text_entry->text();
    f.line_exp = line_exp_entry->text();
    f.tagremoval = tagremoval_check->isChecked();
    f.two_column = two_column_check->isChecked();
    f.school_grade = school_grade_entry->text();
    f.exam_type = exam_type_entry->text();
    f.week = week_entry->text();
    f.selected_cover = last_clicked_button;
    return f;
}

// Leaves f.selected_cover alone. Callers that change the selection set last_clicked_button and
// call highlight_last_clicked_button afterwards. Changed sizes and spacings are checked through
// their textChanged connections.
void ThumbnailPopupWindow::show_form(const CoverForm& f) {
    const std::array<const CoverFontGroup*, 4> groups = {&f.title, &f.num, &f.text, &f.exp};
    for (int g = 0; g < 4; ++g) {
        set_font(g, groups[g]->font);
        size_entries[g]->setText(groups[g]->size);
        set_color(g, groups[g]->color);
    }
    line_text_entry->setText(f.line_text);
    line_exp_entry->setText(f.line_exp);
    tagremoval_check->setChecked(f.tagremoval);
    two_column_check->setChecked(f.two_column);
    school_grade_entry->setText(f.school_grade);
    exam_type_entry->setText(f.exam_type);
    week_entry->setText(f.week);
}

// With index -1 currentText would be empty, so the placeholder is returned, the same text the user
// sees.
QString ThumbnailPopupWindow::preset_shown() const {
    return preset_combo->currentIndex() < 0 ? preset_combo->placeholderText() : preset_combo->currentText();
}

// ---- "선택", "취소"

QLineEdit* ThumbnailPopupWindow::number_entry(CoverNumberEntry entry) const {
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when one is added. The null after the switch is for a value outside the enumeration;
    // the callers use the result without a check.
    switch (entry) {
        case CoverNumberEntry::TitleSize: return size_entries[0];
        case CoverNumberEntry::NumSize: return size_entries[1];
        case CoverNumberEntry::TextSize: return size_entries[2];
        case CoverNumberEntry::ExpSize: return size_entries[3];
        case CoverNumberEntry::TextSpacing: return line_text_entry;
        case CoverNumberEntry::ExpSpacing: return line_exp_entry;
    }
    return nullptr;
}

void ThumbnailPopupWindow::mark_number_entries(const std::vector<CoverEntryProblem>& problems) {
    for (CoverNumberEntry entry : {CoverNumberEntry::TitleSize, CoverNumberEntry::NumSize, CoverNumberEntry::TextSize,
                                   CoverNumberEntry::ExpSize, CoverNumberEntry::TextSpacing, CoverNumberEntry::ExpSpacing}) {
        QLineEdit* e = number_entry(entry);
        const auto it = std::find_if(problems.begin(), problems.end(),
                                     [&](const CoverEntryProblem& p) { return p.entry == entry; });
        const bool marked = it != problems.end();
        // Set before the early exit below, because an entry can stay marked while the reason
        // changes.
        e->setToolTip(marked ? it->text : QString());
        // Restyling a widget is needed only when the mark flips. An entry never marked has no such
        // property, which reads as false and so counts as unmarked.
        if (e->property(kOutOfRange).toBool() == marked) continue;
        e->setProperty(kOutOfRange, marked);
        // The style sheet reads the property when the widget is polished again.
        e->style()->unpolish(e);
        e->style()->polish(e);
        e->update();
    }
}

// Also refreshes the marks, so it is more than a query. Problems are listed one per line in a
// single box, and the first entry in the list gets the focus with its text selected, ready to be
// overtyped.
bool ThumbnailPopupWindow::form_is_complete() {
    const std::vector<CoverEntryProblem> problems = cover_form_problems(read_form());
    mark_number_entries(problems);
    if (problems.empty()) return true;
    QStringList lines;
    for (const CoverEntryProblem& p : problems) lines << p.text;
    dialogs::show_error(this, QStringLiteral("오류"), lines.join(QLatin1Char('\n')));
    QLineEdit* first = number_entry(problems.front().entry);
    first->setFocus();
    first->selectAll();
    return false;
}

void ThumbnailPopupWindow::submit_edit() {
    // A size or spacing that is no number in its range: marked and named, nothing else happens
    // until it is mended.
    if (!form_is_complete()) return;
    // The form is read again rather than passed on from the check. Without a record the window
    // stays open and neither callback runs.
    const auto record = cover_form_record(read_form());
    if (!record) return;
    // The opener receives the settings before its option is switched on, so whatever reacts to the
    // switch finds them delivered. Both callbacks are optional. Closing comes last because it
    // starts the deletion of the window.
    if (ctx_.on_submit) ctx_.on_submit(submitted_settings(*record));
    if (ctx_.applyoption_on) ctx_.applyoption_on();
    on_window_close();
}

// Saves the last state and closes as accepted. A failed write is reported but does not hold the
// window open, since submit_edit has already handed over the settings; a form that yields no
// record is skipped without a message.
void ThumbnailPopupWindow::on_window_close() {
    if (const auto record = cover_form_record(read_form())) {
        QString error;
        if (!write_json_file(ctx_.last_state_file, *record, &error))
            dialogs::show_error(this, QStringLiteral("Error"), kSaveFailed + error);
    }
    accept();
}

// The qualified call is essential: the override below forwards to this method, so a plain reject()
// would make the two call each other without end.
void ThumbnailPopupWindow::on_popup_close_edit() { QDialog::reject(); }

// QDialog sends Escape and the title bar's close button through reject, so overriding it gives
// them the same path as the cancel button, with nothing written.
void ThumbnailPopupWindow::reject() { on_popup_close_edit(); }

// ---- last state and presets

void ThumbnailPopupWindow::apply_last_state_to_ui(const ojson& record) {
    if (!record.is_object() || record.empty()) {
        last_clicked_button = default_selection();
        highlight_last_clicked_button(last_clicked_button);
        return;
    }
    // The record is laid over what the widgets show now, so any field that apply_record_to_form
    // leaves untouched keeps its current value.
    CoverForm form = read_form();
    apply_record_to_form(form, record);
    show_form(form);
    last_clicked_button = cover_selected_by(record, true, ctx_.default_cover);
    highlight_last_clicked_button(last_clicked_button);
}

// Returns no value when the default cover is not a file and the strip reported no first cover. It
// relies on first_button, so the strip must have been built before.
std::optional<QString> ThumbnailPopupWindow::default_selection() const {
    if (!ctx_.default_cover.isEmpty() && QFileInfo(ctx_.default_cover).isFile()) return ctx_.default_cover;
    return first_button;
}

void ThumbnailPopupWindow::highlight_last_clicked_button(const std::optional<QString>& path) {
    if (!strip) return;
    // Both kinds of "no cover", the unset optional and the NO_BUTTON_CLICKED text, become an empty
    // string here, so the marker text is not compared as if it were a path.
    strip->highlight(path && *path != NO_BUTTON_CLICKED ? *path : QString());
}

// The flag keeps one damaged file from raising several boxes: user actions read with a report,
// while refilling the drop-down, which often follows in the same action, reads quietly.
ojson ThumbnailPopupWindow::read_presets(bool report) {
    const JsonObjectFile presets = read_edit_presets(ctx_.presets_file);
    if (report && (presets.state == JsonFileState::Invalid || presets.state == JsonFileState::NotAnObject))
        dialogs::show_error(this, QStringLiteral("Error"), kDecodeFailed);
    return presets.object;
}

void ThumbnailPopupWindow::update_presets_combobox() {
    const ojson presets = read_presets(false);
    preset_combo->clear();
    for (auto it = presets.begin(); it != presets.end(); ++it) preset_combo->addItem(QString::fromStdString(it.key()));
    preset_combo->setPlaceholderText(preset_combo->count() > 0 ? kChoosePreset : kNoPresets);
    // A combo box selects its first item as soon as one is added to an empty list. Resetting the
    // index brings the prompt back and avoids showing a preset that was not loaded.
    preset_combo->setCurrentIndex(-1);
}

// Reads the file anew instead of keeping the presets in memory, so a preset removed since the list
// was filled is simply not found, and the form stays as it is.
void ThumbnailPopupWindow::load_ui_from_preset(const QString& name) {
    const ojson presets = read_presets(true);
    auto it = presets.find(name.toStdString());
    if (it == presets.end()) return;
    CoverForm form = read_form();
    apply_record_to_form(form, *it);
    show_form(form);
    last_clicked_button = cover_selected_by(*it, false, ctx_.default_cover);
    highlight_last_clicked_button(last_clicked_button);
}

void ThumbnailPopupWindow::save_current_ui_as_preset() {
    // Surrounding blanks are dropped, so " A " and "A" name the same preset, and a name of blanks
    // alone counts as empty.
    const QString name = preset_name_entry->text().trimmed();
    if (name.isEmpty()) {
        dialogs::show_error(this, QStringLiteral("오류"), QStringLiteral("Please enter a name for the preset."));
        return;
    }
    if (!form_is_complete()) return;
    const auto record = cover_form_record(read_form());
    if (!record) return;
    ojson presets = read_presets(true);
    // An existing name is overwritten without a question and keeps its place; a new one is
    // appended, as ordered_json keeps insertion order. The drop-down shows the same order.
    presets[name.toStdString()] = *record;
    QString error;
    if (!write_edit_presets(ctx_.presets_file, presets, &error)) {
        dialogs::show_error(this, QStringLiteral("Error"), kSaveFailed + error);
        return;
    }
    dialogs::show_info(this, QStringLiteral("알림"), QStringLiteral("Preset '%1' has been saved.").arg(name));
    preset_name_entry->clear();
    submit_button->setFocus();
    update_presets_combobox();
    // The list has to be refilled first, or a new name would not be found. Selecting it here shows
    // the name without loading the preset again.
    preset_combo->setCurrentIndex(preset_combo->findText(name, Qt::MatchExactly));
}

void ThumbnailPopupWindow::delete_current_edit_preset() {
    // When nothing is chosen this is the prompt text. The no-presets prompt is caught below; the
    // prompt for choosing goes on to the lookup like a name.
    const QString name = preset_shown();
    if (name.isEmpty() || name == kNoPresets) {
        dialogs::show_error(this, QStringLiteral("오류"), QStringLiteral("No preset selected to delete."));
        return;
    }
    ojson presets = read_presets(true);
    if (auto it = presets.find(name.toStdString()); it != presets.end()) {
        presets.erase(it);
        QString error;
        if (!write_edit_presets(ctx_.presets_file, presets, &error))
            dialogs::show_error(this, QStringLiteral("Error"), kSaveFailed + error);
        else
            dialogs::show_info(this, QStringLiteral("알림"), QStringLiteral("Preset '%1' has been deleted.").arg(name));
    } else {
        dialogs::show_error(this, QStringLiteral("오류"), QStringLiteral("Preset not found."));
    }
    // Runs after a success, a failed write and a missing name alike, so the list matches what the
    // file holds now, and the selection returns to the prompt.
    update_presets_combobox();
}

// Resets the form and the selection on screen. Presets and the last-state file are not touched, so
// cancelling afterwards leaves the saved state as it was.
void ThumbnailPopupWindow::default_edit() {
    show_form(default_cover_form(ctx_.ui_font));
    last_clicked_button = default_selection();
    highlight_last_clicked_button(last_clicked_button);
}

// The group number indexes colors_ and color_buttons directly and must be 0 to 3. An empty result
// from the chooser leaves the colour unchanged.
void ThumbnailPopupWindow::open_color_dialog(int group) {
    if (ctx_.main_window) ctx_.main_window->setFocus();
    const QString picked = dialogs::get_color(this, QStringLiteral("Choose a color"), colors_[group]);
    if (picked.isEmpty()) return;
    set_color(group, picked);
    activateWindow();
    setFocus();
}

// ---- the cover library

void ThumbnailPopupWindow::show_step(const CoverStepResult& result) {
    // The strip is rebuilt before the message box opens, so the user already sees the new covers
    // behind it. Change and message are independent: a step may bring both, either or neither.
    if (result.changed) refresh_book_covers();
    if (!result.message) return;
    if (result.message->kind == CoverMessageKind::Error)
        dialogs::show_error(this, result.message->title, result.message->text);
    else
        dialogs::show_info(this, result.message->title, result.message->text);
}

void ThumbnailPopupWindow::import_book_cover() {
    const QString source = dialogs::get_open_file_name(this, QStringLiteral("Select Book Cover Document (.docx only)"),
                                                       QString(), QStringLiteral("Word Documents (*.docx)"));
    // The namespace is needed because the member function of the same name hides the free one. The
    // library asks its questions through the lambda, which keeps the dialogs in this window. The
    // reset and delete steps work the same way.
    show_step(booklet::import_book_cover(source, ctx_.covers_dir, [this](const QString& title, const QString& text) {
        return dialogs::ask_yes_no(this, title, text);
    }));
}

// Reached from the strip's delete callback, so the strip being replaced may still be on the call
// stack when show_step refreshes the covers.
void ThumbnailPopupWindow::delete_book_cover(const QString& docx, const QString& png) {
    show_step(booklet::delete_book_cover(docx, png, [this](const QString& title, const QString& text) {
        return dialogs::ask_yes_no(this, title, text);
    }));
}

void ThumbnailPopupWindow::reset_covers() {
    show_step(booklet::reset_covers(ctx_.covers_dir, ctx_.defaults_dir, [this](const QString& title, const QString& text) {
        return dialogs::ask_yes_no(this, title, text);
    }));
}

void ThumbnailPopupWindow::open_covers_folder() {
    const auto [program, arguments] = file_manager_command(ctx_.covers_dir);
    // A launcher given in the context takes precedence; otherwise QProcess starts the program
    // detached, so the file manager lives on after this window. Success means that it started, not
    // that the folder was shown.
    const bool started = ctx_.launch_detached ? ctx_.launch_detached(program, arguments)
                                              : QProcess::startDetached(program, arguments);
    if (!started)
        dialogs::show_error(this, QStringLiteral("오류"),
                            QStringLiteral("폴더를 열 수 없습니다:\n%1 을(를) 실행하지 못했습니다.").arg(program));
}

// The flag is flipped first, since label, style and strip are all derived from it and
// setup_image_frame reads it for later strips.
void ThumbnailPopupWindow::toggle_manage_mode() {
    manage_mode = !manage_mode;
    manage_button->setText(manage_mode ? kManageOn : kManageOff);
    manage_button->setStyleSheet(manage_style(manage_mode));
    if (strip) strip->set_manage_mode(manage_mode);
}

void ThumbnailPopupWindow::refresh_book_covers() {
    QString error;
    auto covers = generate_thumbnails_for_docx(ctx_.covers_dir, &error);
    if (!covers) {
        dialogs::show_error(this, QStringLiteral("Error"), error);
        // When thumbnails cannot be made the strip is still rebuilt from the plain list of covers,
        // so it follows the folder after an import or a deletion.
        covers = cover_entries(ctx_.covers_dir);
    }
    setup_image_frame(std::move(*covers));
    // A selection whose file still exists survives the refresh. If the selected cover was just
    // deleted, the selection moves to the first cover of the new strip, which is why the strip is
    // rebuilt before this check.
    if (!last_clicked_button || *last_clicked_button == NO_BUTTON_CLICKED || !QFileInfo::exists(*last_clicked_button)) {
        if (first_button) last_clicked_button = first_button;
    }
    highlight_last_clicked_button(last_clicked_button);
}

}  // namespace sorvik::booklet::ui
