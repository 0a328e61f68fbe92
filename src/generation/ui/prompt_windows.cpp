/*
 * Lets the user edit the custom prompt, keep named presets of it and, in one of the two windows,
 * choose the AI model. Both windows build a text box first and hand it to a PresetControls, which
 * loads presets into that box and saves them from it; the window then places the controls' widgets
 * in its own layout. Choosing, saving or deleting a preset does not store the custom prompt
 * itself. That happens only when the window's own button is pressed, and the window closes only if
 * the writing succeeded.
 */
#include "generation/ui/prompt_windows.h"

#include "generation/make_questions_state.h"
#include "shared/app_paths.h"
#include "generation/ui/write_error.h"
#include "workbook/ui/clipboard_keys.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace sorvik::generation {

namespace {

const QString kNameHint = QStringLiteral("저장할 이름 입력");
const QString kChooserHint = QStringLiteral("불러올 이름 선택");
const QString kButtonStyle = QStringLiteral(
    "QPushButton { background: #FEF9E0; color: black; border: none; border-radius: 4px; padding: 2px 10px; }"
    " QPushButton:hover { background: #DDA15C; }");

QTextEdit* make_text_box(const QString& text) {
    auto* box = new QTextEdit;
    box->setObjectName(QStringLiteral("prompt_text"));
    // Pasted text loses its formatting on entry, so the box shows just what toPlainText later
    // hands over for saving.
    box->setAcceptRichText(false);
    box->setLineWrapMode(QTextEdit::WidgetWidth);
    box->setStyleSheet(QStringLiteral("QTextEdit { background: #FFFFF8; color: black; }"));
    box->setPlainText(text);
    if (workbook::current_clipboard_platform() == workbook::ClipboardPlatform::MacOS)
        new workbook::ui::TextBoxClipboard(box);
    return box;
}

// Puts the cursor behind the last character and scrolls there, so typing continues a long prompt
// at its end.
void show_end(QTextEdit* box) {
    box->moveCursor(QTextCursor::End);
    box->ensureCursorVisible();
}

QPushButton* make_button(const QString& text, const QString& name) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    // Otherwise Enter in the preset name entry would press one of the dialog's buttons.
    b->setAutoDefault(false);
    b->setStyleSheet(kButtonStyle);
    b->setMinimumHeight(26);
    return b;
}

QWidget* make_bar(const QString& name) {
    auto* bar = new QWidget;
    bar->setObjectName(name);
    bar->setAttribute(Qt::WA_StyledBackground, true);
    // arg replaces both places of %1, so the background applies to this bar alone and the white
    // text to the labels inside it.
    bar->setStyleSheet(QStringLiteral("QWidget#%1 { background: #2B3D2D; } QWidget#%1 QLabel { color: white; }").arg(name));
    return bar;
}

}  // namespace

// ---- the preset line ----

PresetControls::PresetControls(QWidget* window, QTextEdit* text_box, PromptPresets presets)
    : window_(window), text_box_(text_box), presets_(std::move(presets)) {
    // The widgets are made without a parent. They get one when the window puts them into its
    // layout, so each window has to place all four.
    chooser = new QComboBox;
    chooser->setObjectName(QStringLiteral("preset_chooser"));
    chooser->setEditable(false);
    chooser->setPlaceholderText(kChooserHint);
    chooser->setMinimumWidth(150);
    chooser->setStyleSheet(QStringLiteral("QComboBox { background: white; color: black; }"));
    name_entry = new QLineEdit;
    name_entry->setObjectName(QStringLiteral("preset_name_entry"));
    name_entry->setPlaceholderText(kNameHint);
    name_entry->setMinimumWidth(140);
    name_entry->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; }"));
    if (workbook::current_clipboard_platform() == workbook::ClipboardPlatform::MacOS)
        new workbook::ui::TextBoxClipboard(name_entry);
    save_button = make_button(QStringLiteral("저장"), QStringLiteral("preset_save"));
    delete_button = make_button(QStringLiteral("삭제"), QStringLiteral("preset_delete"));
    // An empty name leaves nothing chosen, and the chooser shows its placeholder.
    refill(QString());

    // activated fires when the user picks an entry, even the current one again, and not when code
    // changes the index. That is why refill can select a name without overwriting the text box.
    // The lambdas hold this, so the object must live as long as the window can send these signals;
    // both windows keep it as a member.
    QObject::connect(chooser, &QComboBox::activated, window, [this](int index) { on_preset_selected(index); });
    QObject::connect(save_button, &QPushButton::clicked, window, [this] { save_preset(); });
    QObject::connect(delete_button, &QPushButton::clicked, window, [this] { delete_preset(); });
}

// Rebuilds the chooser from the presets and selects the given name. findText gives -1 for a name
// that is not in the list, which selects nothing, the same as an empty name.
void PresetControls::refill(const QString& shown) {
    const QSignalBlocker block(chooser);
    chooser->clear();
    chooser->addItems(presets_.names());
    // Set explicitly after filling, so the selection does not depend on what the combo box picks
    // by itself when items are added.
    chooser->setCurrentIndex(shown.isEmpty() ? -1 : chooser->findText(shown));
}

void PresetControls::report(const QString& error) {
    if (!error.isEmpty()) report_write_error(window_, presets_.path(), error);
}

void PresetControls::on_preset_selected(int index) {
    if (index < 0) return;
    // If the presets have no text for the name, the box keeps what it holds. Otherwise the whole
    // text is replaced, and setPlainText also clears the undo history.
    if (const auto text = presets_.text(chooser->itemText(index))) text_box_->setPlainText(*text);
}

void PresetControls::save_preset() {
    // The hint is a placeholder: an entry showing it is empty and saves nothing.
    QString error;
    // Two results come back: the name under which the preset is kept, and an error text. With no
    // name, the chooser and the entry stay as they are. With a name, both are updated first and an
    // error, if there is one, is reported afterwards.
    const std::optional<QString> saved = presets_.save(name_entry->text(), text_box_->toPlainText(), &error);
    if (!saved) return;
    // Selects the returned name and not the typed text, since the chooser has to find it among the
    // stored names.
    refill(*saved);
    name_entry->clear();
    report(error);
    // Optional: the editor window uses it to return the focus to the text, the option window
    // leaves it unset.
    if (after_save) after_save();
}

void PresetControls::delete_preset() {
    if (chooser->currentIndex() < 0) return;
    QString error;
    if (!presets_.remove(chooser->currentText(), &error)) return;
    // Read again after the removal, and the first remaining name is selected. With A, B and C
    // listed in that order, deleting B shows A. The text box keeps its text, because refill does
    // not load the preset it selects.
    const QStringList names = presets_.names();
    refill(names.isEmpty() ? QString() : names.front());
    report(error);
}

// ---- the main window's editor ----

PromptEditorWindow::PromptEditorWindow(const QString& existing_prompt, QWidget* parent) : QDialog(parent) {
    // The style sheet below finds the dialog by this name, so the two have to change together.
    setObjectName(QStringLiteral("PromptEditorWindow"));
    setWindowTitle(QStringLiteral("커스텀 프롬프트 편집"));
    setStyleSheet(QStringLiteral("QDialog#PromptEditorWindow { background: #eff3f0; }"));
    resize(600, 400);
    setMinimumSize(600, 400);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    text_box = make_text_box(existing_prompt);
    auto* body = new QWidget;
    auto* body_layout = new QVBoxLayout(body);
    body_layout->setContentsMargins(10, 10, 10, 10);
    body_layout->addWidget(text_box);
    layout->addWidget(body, 1);

    // Needs text_box, made above, because the controls keep the pointer to it.
    controls_ = std::make_unique<PresetControls>(this, text_box, PromptPresets::load());
    controls_->after_save = [this] {
        text_box->setFocus();
        show_end(text_box);
    };

    auto* bar = make_bar(QStringLiteral("prompt_bar"));
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(10, 8, 10, 8);
    auto* left = new QGridLayout;
    left->setHorizontalSpacing(6);
    left->setVerticalSpacing(6);
    left->addWidget(new QLabel(QStringLiteral("현재 프롬프트 저장:")), 0, 0);
    left->addWidget(controls_->name_entry, 0, 1);
    left->addWidget(controls_->save_button, 0, 2);
    left->addWidget(new QLabel(QStringLiteral("프롬프트 불러오기:")), 1, 0);
    left->addWidget(controls_->chooser, 1, 1);
    left->addWidget(controls_->delete_button, 1, 2);
    h->addLayout(left, 1);
    select_button = make_button(QStringLiteral("선택"), QStringLiteral("select"));
    select_button->setMinimumSize(100, 30);
    auto* right = new QHBoxLayout;
    right->addStretch(1);
    right->addWidget(select_button);
    right->addStretch(1);
    h->addLayout(right, 1);
    layout->addWidget(bar);

    QObject::connect(select_button, &QPushButton::clicked, this, [this] { on_select(); });
    text_box->setFocus();
    show_end(text_box);
}

// A failed write is reported and the window stays open with the text still in it. Only a stored
// prompt leads to accept, so an accepted result means the file was written.
void PromptEditorWindow::on_select() {
    QString error;
    if (!save_custom_prompt(text_box->toPlainText(), &error)) {
        report_write_error(this, custom_prompt_file(), error);
        return;
    }
    accept();
}

// ---- CustomOptionWindow ----

CustomOptionWindow::CustomOptionWindow(QWidget* master, std::function<void(bool)> set_checkbox_func)
    : QDialog(master), set_checkbox_func_(std::move(set_checkbox_func)) {
    setObjectName(QStringLiteral("CustomOptionWindow"));
    setWindowTitle(QStringLiteral("커스텀 프롬프트 편집"));
    setStyleSheet(QStringLiteral("QDialog#CustomOptionWindow { background: #eff3f0; }"
                                 " QDialog#CustomOptionWindow QLabel, QDialog#CustomOptionWindow QRadioButton { color: black; }"));
    setModal(true);
    resize(800, 380);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* body = new QWidget;
    auto* columns = new QHBoxLayout(body);
    columns->setContentsMargins(12, 10, 12, 10);
    columns->setSpacing(16);

    // Left: the prompt and the preset line.
    auto* left = new QVBoxLayout;
    auto* prompt_label = new QLabel(QStringLiteral("커스텀 프롬프트 입력:"));
    // Taken from the label's own font so that family and size stay the same; the model heading on
    // the right reuses it.
    QFont bold = prompt_label->font();
    bold.setBold(true);
    prompt_label->setFont(bold);
    left->addWidget(prompt_label);
    // White space around the stored prompt is dropped for display, so confirming without an edit
    // stores the trimmed text.
    text_box = make_text_box(load_custom_prompt().trimmed());
    left->addWidget(text_box, 1);
    controls_ = std::make_unique<PresetControls>(this, text_box, PromptPresets::load());
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(new QLabel(QStringLiteral("불러오기:")));
    line->addWidget(controls_->chooser);
    line->addStretch(1);
    line->addWidget(controls_->name_entry);
    line->addWidget(controls_->save_button);
    line->addWidget(controls_->delete_button);
    left->addLayout(line);
    columns->addLayout(left, 1);

    // Right: the model.
    auto* right = new QVBoxLayout;
    auto* model_label = new QLabel(QStringLiteral("사용할 AI 모델 선택:"));
    model_label->setFont(bold);
    right->addWidget(model_label);
    model_group = new QButtonGroup(this);
    const QString last = load_last_ai();
    int index = 0;
    for (const ModelChoice& m : ai_models()) {
        auto* radio = new QRadioButton(m.label);
        radio->setObjectName(QStringLiteral("model:%1").arg(m.id));
        radio->setChecked(m.id == last);
        // The button id is the position in ai_models(), and on_confirm uses it as an index into
        // the same list. The third radio gets id 2 and leads back to ai_models()[2].
        model_group->addButton(radio, index++);
        model_buttons.push_back(radio);
        right->addWidget(radio);
    }
    right->addStretch(1);
    columns->addLayout(right);
    layout->addWidget(body, 1);

    auto* bar = make_bar(QStringLiteral("custom_option_bar"));
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(10, 8, 10, 8);
    confirm_button = make_button(QStringLiteral("확인"), QStringLiteral("confirm"));
    confirm_button->setMinimumSize(100, 30);
    h->addStretch(1);
    h->addWidget(confirm_button);
    h->addStretch(1);
    layout->addWidget(bar);

    QObject::connect(confirm_button, &QPushButton::clicked, this, [this] { on_confirm(); });
    text_box->setFocus();
}

// The stored id may name a model that is not on offer, so it passes through known_or_first with
// the current ids, in the order of the radio buttons.
QString CustomOptionWindow::load_last_ai() const {
    QStringList ids;
    for (const ModelChoice& m : ai_models()) ids << m.id;
    return known_or_first(load_app_option(QStringLiteral("last_ai"), DEFAULT_AI), ids);
}

// Writes the model first, then the prompt, and stops at the first failure with the window still
// open. If the second write fails, the model is already stored, and confirming again simply writes
// it once more.
void CustomOptionWindow::on_confirm() {
    const int chosen = model_group->checkedId();
    // checkedId is -1 when no radio is chosen; DEFAULT_AI then stands in.
    const QString ai = chosen >= 0 ? ai_models()[size_t(chosen)].id : DEFAULT_AI;
    QString error;
    if (!save_app_option(QStringLiteral("last_ai"), ai, &error)) {
        report_write_error(this, OPTIONS_FILE(), error);
        return;
    }
    if (!save_custom_prompt(text_box->toPlainText(), &error)) {
        report_write_error(this, custom_prompt_file(), error);
        return;
    }
    // Set only after both writes succeeded and before the callback and accept, so code that runs
    // on either can already read the choice.
    selected_ai = ai;
    // An empty function would throw when called, so the callback may be left out by whoever opens
    // the window.
    if (set_checkbox_func_) set_checkbox_func_(true);
    accept();
}

}  // namespace sorvik::generation
