/*
 * Runs the editor window for a same-form sample: four text boxes, a preset bar and buttons that
 * depend on the mode. The constructor builds the widgets first, then loads the presets, then fills
 * the boxes from the composer row's own sample or from the sample file. Saving and applying take
 * one path: get_copy_question_content checks the boxes, the composer is updated in mock-test mode,
 * write_sample stores the file, and the dialog is accepted only after that succeeds. Presets
 * change the boxes only when the user picks one.
 */
#include "options/ui/copy_question_popup.h"

#include "options/ui/manual_mocktest_popup.h"
#include "options/ui/seam_boxes.h"
#include "shared/app_paths.h"
#include "shared/copy_sample_file.h"
#include "shared/ui/dialogs.h"
#include "workbook/ui/clipboard_keys.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik::options {

namespace {

const QString kInstruction = QStringLiteral(
    "이곳에 문제의 샘플을 입력해두면 이와 동일한 유형으로 문제를 제작합니다. '지문', '문제', '정답', '해설'을 각각 "
    "적어주세요. ('해설'은 비워두어도 됩니다)\n[주의사항] 지문에 밑줄이 필요한 경우 밑줄 대신 대괄호 [ ]를 사용하고 "
    "문제에서도 '밑줄' 대신 '괄호'란 말을 사용하세요.");

// %1 takes the font family. The selectors rely on the object names and on the "role" property set
// in the constructor and build(), so renaming one of those silently drops its style.
const QString kStyle = QStringLiteral(
    "QDialog#CopyQuestionPopup { background: #F4F1E4; }"
    " QDialog#CopyQuestionPopup QWidget { font-family: \"%1\"; font-size: 12pt; }"
    " QDialog#CopyQuestionPopup QLabel[role=\"heading\"] { font-size: 13pt; font-weight: bold; color: black; }"
    " QDialog#CopyQuestionPopup QPlainTextEdit { background: white; color: black; border: 1px solid #A9A9A0; }"
    " QDialog#CopyQuestionPopup QLabel#instruction { background: white; color: black; padding: 6px 8px;"
    "  border: 1px solid #D8D4C4; }"
    " QDialog#CopyQuestionPopup QWidget#bar { background: #2B3D2D; }"
    " QDialog#CopyQuestionPopup QWidget#bar QLabel { color: #FEF9E0; font-weight: bold; }"
    " QDialog#CopyQuestionPopup QComboBox, QDialog#CopyQuestionPopup QLineEdit { background: white; color: black;"
    "  border: 1px solid #A9A9A0; border-radius: 3px; padding: 1px 4px; }"
    " QDialog#CopyQuestionPopup QComboBox QAbstractItemView { background: white; color: black; }"
    " QDialog#CopyQuestionPopup QPushButton { background: #FEF9E0; color: black; border: 1px solid #C9B98A;"
    "  border-radius: 5px; font-weight: bold; padding: 2px 10px; }"
    " QDialog#CopyQuestionPopup QPushButton:hover { background: #DDA15C; }");

QString error_text(const QString& error) { return QStringLiteral("Failed to save copy question content: ") + error; }

}  // namespace

CopyQuestionPopup::CopyQuestionPopup(const CopyQuestionArgs& args, workbook::ClipboardPlatform platform)
    : QDialog(args.parent), args_(args), composer_(args.manual_mocktest_popup), seam_(std::make_unique<SeamBoxes>(this)) {
    setObjectName(QStringLiteral("CopyQuestionPopup"));
    setWindowTitle(QStringLiteral("동형문제 복사기"));
    setMinimumSize(1250, 680);
    resize(1250, 680);
    QString family = args_.default_font.isEmpty() ? QStringLiteral("Arial") : args_.default_font;
    // The family name stands between quotes in the style sheet, where a quote or a backslash would
    // break the rule, so both are removed.
    setStyleSheet(kStyle.arg(family.remove(QLatin1Char('"')).remove(QLatin1Char('\\'))));
    // Must come before the loading below, which writes into the combo box and the text boxes made
    // here.
    build(platform);

    // Makes the data folder before the preset and sample files in it are used.
    QDir().mkpath(app_data_dir());
    load_presets();
    // A row's own sample is looked up only with a composer and a row number from 1 up. A row
    // without an entry starts from the sample file, just as the normal mode does.
    if (mock_test_mode() && composer_ && args_.row_idx > 0) {
        const auto& contents = composer_->copy_question_contents();
        const auto it = contents.find(args_.row_idx);
        if (it != contents.end()) load_row_specific_content(it->second);
        else load_last_copy_question();
    } else {
        load_last_copy_question();
    }
}

// A std::unique_ptr needs the complete type where the destructor is defined, and this file
// includes the header of SeamBoxes.
CopyQuestionPopup::~CopyQuestionPopup() = default;

bool CopyQuestionPopup::mock_test_mode() const { return args_.is_manual_mocktest; }

QString CopyQuestionPopup::sample_file() { return app_data_file(LAST_COPY_QUESTION_FILE); }

void CopyQuestionPopup::build(workbook::ClipboardPlatform platform) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 10, 0, 0);
    v->setSpacing(8);

    auto* columns = new QGridLayout;
    columns->setContentsMargins(12, 0, 12, 0);
    columns->setHorizontalSpacing(8);
    const QStringList headings = {QStringLiteral("지문"), QStringLiteral("문제"), QStringLiteral("정답"), QStringLiteral("해설")};
    const char* names[4] = {"passage", "question", "answer", "explanation"};
    // Addresses of the member pointers, so that the loop can set them. Headings, names, boxes and
    // stretch factors are all paired by the index c, with the answer at 2.
    QPlainTextEdit** boxes[4] = {&passage_box, &question_box, &answer_box, &explanation_box};
    // Spare width is shared 10:10:1:10, and the answer box may also shrink to 60 where the others
    // stop at 200.
    const int stretch[4] = {10, 10, 1, 10};
    for (int c = 0; c < 4; ++c) {
        auto* h = new QLabel(headings[c], this);
        h->setProperty("role", QStringLiteral("heading"));
        h->setAlignment(Qt::AlignCenter);
        columns->addWidget(h, 0, c);
        auto* box = new QPlainTextEdit(this);
        box->setObjectName(QLatin1String(names[c]));
        box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        box->setUndoRedoEnabled(true);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        box->setMinimumWidth(c == 2 ? 60 : 200);
        // Lets the dialog see Control-Return before the text box handles it.
        box->installEventFilter(this);
        if (platform == workbook::ClipboardPlatform::MacOS) new workbook::ui::TextBoxClipboard(box, platform, true);
        columns->addWidget(box, 1, c);
        columns->setColumnStretch(c, stretch[c]);
        *boxes[c] = box;
    }
    columns->setRowStretch(1, 1);
    v->addLayout(columns, 1);

    auto* instruction = new QLabel(kInstruction, this);
    instruction->setObjectName(QStringLiteral("instruction"));
    instruction->setWordWrap(true);
    auto* instruction_row = new QHBoxLayout;
    instruction_row->setContentsMargins(12, 0, 12, 0);
    instruction_row->addWidget(instruction);
    v->addLayout(instruction_row);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bar"));
    // Makes the plain widget paint the background that the style sheet gives it.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(70);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(16, 0, 16, 0);
    h->setSpacing(8);
    h->addWidget(new QLabel(QStringLiteral("불러오기:"), bar));
    preset_combo = new QComboBox(bar);
    preset_combo->setObjectName(QStringLiteral("preset_combo"));
    preset_combo->setEditable(false);
    // 150 wide, or wide enough that the prompt is read whole.
    preset_combo->ensurePolished();
    preset_combo->setFixedWidth(std::max(150, preset_combo->fontMetrics().horizontalAdvance(SAMPLE_PRESET_PROMPT) + 40));
    h->addWidget(preset_combo);
    preset_name_entry = new QLineEdit(bar);
    preset_name_entry->setObjectName(QStringLiteral("preset_name"));
    preset_name_entry->setPlaceholderText(QStringLiteral("저장할 프리셋 이름"));
    preset_name_entry->setFixedWidth(150);
    h->addWidget(preset_name_entry);
    auto button = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text, bar);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Return in the name
        // entry could then click one.
        b->setAutoDefault(false);
        b->setMinimumHeight(32);
        return b;
    };
    save_preset_button = button(QStringLiteral("저장"), "save_preset");
    delete_preset_button = button(QStringLiteral("삭제"), "delete_preset");
    h->addWidget(save_preset_button);
    h->addWidget(delete_preset_button);
    h->addStretch(1);
    // Only one set of buttons is created, so code that uses these pointers outside build() has to
    // check the mode first.
    if (mock_test_mode()) {
        apply_all_button = button(QStringLiteral("모든 동형문제에 적용"), "apply_all");
        apply_current_button = button(QStringLiteral("현재 동형문제에만 적용"), "apply_current");
        h->addWidget(apply_all_button);
        h->addWidget(apply_current_button);
        QObject::connect(apply_all_button, &QPushButton::clicked, this, [this] { apply_to_all(); });
        QObject::connect(apply_current_button, &QPushButton::clicked, this, [this] { apply_to_current(); });
    } else {
        save_close_button = button(QStringLiteral("저장 후 닫기"), "save_close");
        h->addWidget(save_close_button);
        QObject::connect(save_close_button, &QPushButton::clicked, this, [this] { save_and_close(); });
    }
    v->addWidget(bar);

    // activated is sent only for a choice by the user. The setCurrentIndex calls in fill_combo do
    // not send it, so refilling the list never overwrites the boxes.
    QObject::connect(preset_combo, &QComboBox::activated, this,
                     [this](int index) { on_preset_selected(preset_combo->itemText(index)); });
    QObject::connect(save_preset_button, &QPushButton::clicked, this, [this] { save_preset(); });
    QObject::connect(delete_preset_button, &QPushButton::clicked, this, [this] { delete_preset(); });
    passage_box->setFocus();
}

// ---- the boxes ----

void CopyQuestionPopup::fill_boxes(const SameFormSample& s) {
    passage_box->setPlainText(s.passage);
    question_box->setPlainText(s.question);
    answer_box->setPlainText(s.answer);
    explanation_box->setPlainText(s.explanation);
}

SameFormSample CopyQuestionPopup::boxes() const {
    return {passage_box->toPlainText(), question_box->toPlainText(), answer_box->toPlainText(),
            explanation_box->toPlainText()};
}

void CopyQuestionPopup::load_last_copy_question() {
    const std::optional<QString> text = read_sample_file(sample_file());
    // Without a readable file the boxes are all empty; the default explanation appears only when a
    // file was read.
    fill_boxes(text ? parse_sample(*text, true) : SameFormSample{});
}

void CopyQuestionPopup::load_row_specific_content(const QString& sample) { fill_boxes(parse_sample(sample, false)); }

// The shared check in front of saving and both ways of applying. It shows the warning itself, so
// callers just return false and the dialog stays open with its text.
std::optional<QString> CopyQuestionPopup::get_copy_question_content() {
    std::optional<QString> text = sample_from_boxes(boxes());
    if (!text) ui::show_warning(this, SAMPLE_INCOMPLETE_TITLE, SAMPLE_INCOMPLETE_TEXT);
    return text;
}

// Reports a failed write to the user itself; callers only need to stop before accept().
bool CopyQuestionPopup::write_sample(const QString& text) {
    QString error;
    if (write_sample_file(sample_file(), text, &error)) return true;
    ui::show_error(this, QStringLiteral("Error"), error_text(error));
    return false;
}

bool CopyQuestionPopup::save_and_close() {
    const std::optional<QString> text = get_copy_question_content();
    if (!text || !write_sample(*text)) return false;
    accept();
    return true;
}

bool CopyQuestionPopup::apply_to_current() {
    const std::optional<QString> text = get_copy_question_content();
    if (!text) return false;
    // Set before the file is written, so the row keeps the new sample even when the write fails
    // and the dialog stays open. The index operator adds the entry when the row had none.
    if (composer_) composer_->copy_question_contents()[args_.row_idx] = *text;
    if (!write_sample(*text)) return false;
    accept();
    return true;
}

bool CopyQuestionPopup::apply_to_all() {
    const std::optional<QString> text = get_copy_question_content();
    if (!text) return false;
    // Asked only once the sample is known to be complete. A "no" leaves the composer and the file
    // as they were.
    if (!ui::ask_yes_no(this, QStringLiteral("확인"),
                        QStringLiteral("실전모의고사의 모든 동형문제를 현재 유형으로 출제합니다. 개별 문제마다 별도로 선택한 "
                                       "유형이 있을 경우 현재 유형으로 덮어씌워집니다.")))
        return false;
    if (composer_) {
        QStringList types;
        // The composer counts rows from 1, while the list starts at 0; apply_sample_to_all adds
        // the 1 back, so no row may be skipped here.
        for (int r = 1; r <= composer_->row_count(); ++r) types << composer_->row_type(r);
        apply_sample_to_all(composer_->copy_question_contents(), types, *text);
    }
    if (!write_sample(*text)) return false;
    accept();
    return true;
}

// ---- presets ----

void CopyQuestionPopup::load_presets() {
    // A failed write keeps the change here, so the next successful one stores it as well.
    presets_ = std::make_unique<PresetFile>(app_data_file(COPY_QUESTION_PRESETS_FILE), *seam_,
                                            PresetFile::OnFailedWrite::KeepChange);
    // No name is passed, so the window opens with the prompt showing and no preset selected.
    fill_combo(QString());
}

void CopyQuestionPopup::fill_combo(const QString& shown) {
    preset_combo->clear();
    preset_combo->addItems(presets_->names());
    preset_combo->setPlaceholderText(preset_combo->count() > 0 ? SAMPLE_PRESET_PROMPT : QString());
    // Index -1 selects nothing and lets the placeholder show. An unknown name ends there too,
    // because findText returns -1 for it.
    const int index = shown.isEmpty() ? -1 : preset_combo->findText(shown);
    preset_combo->setCurrentIndex(index);
}

// With nothing selected this returns the placeholder, so delete_preset then passes the prompt, or
// an empty text, to remove().
QString CopyQuestionPopup::shown_preset() const {
    if (preset_combo->currentIndex() >= 0) return preset_combo->currentText();
    return preset_combo->placeholderText();
}

void CopyQuestionPopup::on_preset_selected(const QString& name) {
    // A name that is not found leaves the boxes as they are.
    if (const nlohmann::ordered_json* p = presets_->find(name)) fill_boxes(sample_of_preset(*p));
}

void CopyQuestionPopup::save_preset() {
    // Kept for selecting the entry after the list is rebuilt, as the name field is cleared at the
    // end.
    const QString name = preset_name_entry->text().trimmed();
    // When nothing was saved, the typed name and the list stay as they are, so the user can try
    // again.
    if (!presets_->save(preset_name_entry->text(), sample_preset(boxes()), *seam_)) return;
    fill_combo(name);
    preset_name_entry->clear();
}

void CopyQuestionPopup::delete_preset() {
    if (!presets_->remove(shown_preset(), *seam_)) return;
    const QStringList left = presets_->names();
    // Shows the first remaining preset in the list, but does not load it: the boxes keep their
    // text.
    fill_combo(left.isEmpty() ? QString() : left.front());
}

// Closes with the rejected result and writes nothing.
void CopyQuestionPopup::on_popup_close() { reject(); }

// ---- keys ----

void CopyQuestionPopup::confirm_key() {
    if (mock_test_mode()) apply_to_current();
    else save_and_close();
}

// Handles the key for the four text boxes. Returning true ends the event here, so the box adds no
// line break and keyPressEvent does not confirm a second time.
bool CopyQuestionPopup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && qobject_cast<QPlainTextEdit*>(watched)) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // Command-Return on macOS, Control-Return elsewhere, before the box adds a line break.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ControlModifier)) {
            confirm_key();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Receives the keys that the focused child leaves unhandled, so Control-Return also confirms from
// outside the text boxes. Plain Return is dropped before QDialog can act on it.
void CopyQuestionPopup::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        on_popup_close();
        return;
    }
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        confirm_key();
        return;
    }
    if (enter) return;  // no default button
    QDialog::keyPressEvent(event);
}

}  // namespace sorvik::options
