/*
 * Builds the two windows through which a user places question marks in passages by hand. The list
 * window turns the passage numbers it was given into rows, and a row's button opens a placement
 * window on that passage. The placement window shows the edited text for its key if there is one,
 * otherwise the passage read from the workbook. Confirming checks the marks and hands the text to
 * the save callback, which stores it and refreshes the row. Both windows work on the main window's
 * map of edited texts: the list reads it, and the placement window also erases its own entry when
 * the original passage is restored.
 */
#include "options/ui/manual_placement_popup.h"

#include "options/manual_placement.h"
#include "options/ui/manual_mocktest_popup.h"
#include "shared/ui/dialogs.h"
#include "workbook/ui/clipboard_keys.h"
#include "workbook/workbook_store.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik::options {

namespace {

// The name ends up between double quotes in a style sheet, where a quote or backslash would end or
// escape the string, so both are taken out. An empty name becomes Arial.
QString family_of(const QString& default_font) {
    QString family = default_font.isEmpty() ? QStringLiteral("Arial") : default_font;
    return family.remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
}

// The cream buttons of both windows (bold 13), under the window of that object name.
QString cream_buttons(const char* window) {
    // One arg call fills both places of %1, because arg replaces every occurrence of the
    // lowest-numbered marker.
    return QStringLiteral(
               " QDialog#%1 QPushButton[role=\"cream\"] { background: #FEF9E0; color: black; border: 1px solid #C9B98A;"
               "  border-radius: 5px; font-weight: bold; font-size: 13pt; padding: 0px 4px; }"
               " QDialog#%1 QPushButton[role=\"cream\"]:hover { background: #DDA15C; }")
        .arg(QLatin1String(window));
}

// The role, name and manual selectors match the properties and object names set in the
// constructor, add_row and update_current_status_label. Rename one there and its rule here
// silently stops applying. %1 is the font family from family_of.
const QString kListStyle = QStringLiteral(
    "QDialog#ManualQuestionPopup { background: #F4F1E4; }"
    " QDialog#ManualQuestionPopup QWidget { font-family: \"%1\"; }"
    " QDialog#ManualQuestionPopup QLabel[role=\"heading\"] { font-size: 11pt; font-weight: bold; color: black; }"
    " QDialog#ManualQuestionPopup QLabel[role=\"number\"] { background: #B6C2B7; color: black; font-size: 10pt;"
    "  font-weight: bold; padding: 2px; }"
    " QDialog#ManualQuestionPopup QLabel[role=\"cell\"] { background: #FEF9E0; color: black; padding: 2px 4px; }"
    " QDialog#ManualQuestionPopup QLabel[role=\"type\"] { color: black; padding: 2px 4px; }"
    " QDialog#ManualQuestionPopup QLabel#status[manual=\"true\"] { color: red; }"
    " QDialog#ManualQuestionPopup QPushButton#manual { background: white; color: black; border: 1px solid #A9A9A0;"
    "  border-radius: 4px; }"
    " QDialog#ManualQuestionPopup QPushButton#manual:hover { background: #DDA15E; }"
    " QDialog#ManualQuestionPopup QWidget#bar { background: #2B3D2D; }"
    " QDialog#ManualQuestionPopup QScrollArea, QDialog#ManualQuestionPopup QWidget#rows { background: #F4F1E4; }");

// The object names come from build. The readOnly selector reads the box's own Qt property, so the
// passage gets its grey background only for the summary type, where build makes it read-only.
const QString kPlacementStyle = QStringLiteral(
    "QDialog#ManualPlacementPopup { background: #F4F1E4; }"
    " QDialog#ManualPlacementPopup QWidget { font-family: \"%1\"; }"
    " QDialog#ManualPlacementPopup QLabel[role=\"heading\"] { font-size: 12pt; font-weight: bold; color: black; }"
    " QDialog#ManualPlacementPopup QLineEdit { background: #d7d7d7; color: black; font-size: 12pt; font-weight: bold;"
    "  border: 1px solid #B0B0B0; padding: 1px 3px; }"
    " QDialog#ManualPlacementPopup QPlainTextEdit { background: white; color: black; border: 1px solid #A9A9A0; }"
    " QDialog#ManualPlacementPopup QPlainTextEdit#passage { font-size: 14pt; }"
    " QDialog#ManualPlacementPopup QPlainTextEdit#passage[readOnly=\"true\"] { background: #F7F7F7; }"
    " QDialog#ManualPlacementPopup QPlainTextEdit#summary { font-size: 12pt; }"
    " QDialog#ManualPlacementPopup QLabel#instruction { font-size: 11pt; color: black; }");

// Push buttons in a QDialog are auto-default unless told otherwise, and Return would then press
// one. With TabFocus a mouse click leaves the keyboard focus where it was, so a text box keeps its
// cursor.
QPushButton* cream_button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setProperty("role", QStringLiteral("cream"));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// The role property has to be set before the label is first shown, as the sheet picks its rule
// from it when the label is polished.
QLabel* label(const QString& text, const char* role, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setProperty("role", QLatin1String(role));
    return l;
}

// Minimum column widths in pixels, used by both the heading grid and the row grid. The two are
// separate layouts, so they line up only while they share these numbers and stretch the same
// column.
const int kListColumns[5] = {40, 200, 80, 80, 100};

}  // namespace

// ---- the selection list ----

ManualQuestionPopup문제선택::ManualQuestionPopup문제선택(const ManualSelectionArgs& args, OptionsMainFrame* main_frame_ref)
    : QDialog(args.parent), args_(args), main_frame_(main_frame_ref) {
    setObjectName(QStringLiteral("ManualQuestionPopup"));
    setWindowTitle(QStringLiteral("수동으로 출제할 문제 선택"));
    setMinimumSize(580, 400);
    resize(580, 400);
    setStyleSheet(kListStyle.arg(family_of(args_.default_font)) + cream_buttons("ManualQuestionPopup"));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 10, 0, 0);
    v->setSpacing(6);

    auto* header = new QWidget(this);
    auto* hg = new QGridLayout(header);
    hg->setContentsMargins(12, 0, 12 + 16, 0);  // the scroll bar's width on the right
    const QStringList headings = {QStringLiteral("번호"), QStringLiteral("지문번호"), QStringLiteral("문제유형"),
                                  QStringLiteral("출제방식"), QStringLiteral("수동출제 설정")};
    for (int c = 0; c < 5; ++c) {
        QLabel* h = label(headings[c], "heading", header);
        h->setAlignment(Qt::AlignCenter);
        hg->addWidget(h, 0, c);
        hg->setColumnMinimumWidth(c, kListColumns[c]);
    }
    // The passage column takes the spare width here and in the row grid below; stretching another
    // column in just one of them would shift the headings off their cells.
    hg->setColumnStretch(1, 1);
    v->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    rows_area_ = new QWidget(scroll);
    rows_area_->setObjectName(QStringLiteral("rows"));
    auto* grid = new QGridLayout(rows_area_);
    grid->setContentsMargins(12, 0, 12, 0);
    grid->setVerticalSpacing(4);
    for (int c = 0; c < 5; ++c) grid->setColumnMinimumWidth(c, kListColumns[c]);
    grid->setColumnStretch(1, 1);
    scroll->setWidget(rows_area_);
    v->addWidget(scroll, 1);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* bh = new QHBoxLayout(bar);
    bh->setContentsMargins(12, 8, 12, 8);
    restore_button = cream_button(QStringLiteral("기본값 복원"), "restore", bar);
    confirm_button = cream_button(QStringLiteral("확인"), "confirm", bar);
    for (QPushButton* b : {restore_button, confirm_button}) b->setMinimumSize(70, 25);
    // The label is wider than 70 in bold 13 pt.
    restore_button->setMinimumWidth(110);
    bh->addWidget(restore_button);
    bh->addStretch(1);
    bh->addWidget(confirm_button);
    v->addWidget(bar);
    QObject::connect(restore_button, &QPushButton::clicked, this, [this] { cancel(); });
    QObject::connect(confirm_button, &QPushButton::clicked, this, [this] { start(); });

    // The rows are numbered from 1 in the order of this list, and that number is what the
    // placement window shows and hands back when it saves.
    passage_ids_ = selection_passage_ids(args_.passage_ids);
    for (int i = 0; i < passage_ids_.size(); ++i) add_row(i + 1, passage_ids_[i]);
    // The empty grid row after the last passage takes all spare height and keeps the rows at the
    // top. With three passages they fill grid rows 0 to 2 and row 3 stretches.
    grid->setRowStretch(static_cast<int>(passage_ids_.size()), 1);
}

// Needs row_idx of at least 1 and rows_area_ with its grid in place. Row 3, for example, goes to
// grid row 2 and to rows_[2].
void ManualQuestionPopup문제선택::add_row(int row_idx, const QString& passage_id) {
    auto* grid = static_cast<QGridLayout*>(rows_area_->layout());
    const int r = row_idx - 1;
    QLabel* number = label(QString::number(row_idx), "number", rows_area_);
    number->setAlignment(Qt::AlignCenter);
    QLabel* passage = label(passage_id, "cell", rows_area_);
    passage->setObjectName(QStringLiteral("passage_id"));
    passage->setWordWrap(true);
    passage->setMaximumWidth(180 + 8);
    QLabel* type = label(args_.유형, "type", rows_area_);
    type->setAlignment(Qt::AlignCenter);
    QLabel* status = label(QString(), "cell", rows_area_);
    status->setObjectName(QStringLiteral("status"));
    status->setAlignment(Qt::AlignCenter);
    auto* button = new QPushButton(QStringLiteral("수동출제"), rows_area_);
    button->setObjectName(QStringLiteral("manual"));
    button->setFixedSize(80, 25);
    button->setAutoDefault(false);
    grid->addWidget(number, r, 0);
    grid->addWidget(passage, r, 1);
    grid->addWidget(type, r, 2);
    grid->addWidget(status, r, 3);
    grid->addWidget(button, r, 4, Qt::AlignCenter);
    // The vector grows only when the row lies beyond its end. Any slots skipped that way hold null
    // pointers, which the status update tolerates.
    if (static_cast<int>(rows_.size()) < row_idx) rows_.resize(static_cast<std::size_t>(row_idx));
    rows_[static_cast<std::size_t>(r)] = {status, button};
    // Both values are captured by copy, since passage_id is a reference that may not outlive this
    // call.
    QObject::connect(button, &QPushButton::clicked, this,
                     [this, row_idx, passage_id] { on_manual_button_click(row_idx, passage_id); });
    // Runs last because it finds the label through rows_, which must already hold this row.
    update_current_status_label(row_idx, passage_id);
}

// A row counts as manual when the main window's map has an entry for its passage and type; the
// entry's text is not looked at. Without a main window the row shows the automatic state.
void ManualQuestionPopup문제선택::update_current_status_label(int row_idx, const QString& passage_id) {
    QLabel* status = status_label(row_idx);
    if (!status) return;
    const bool manual = main_frame_ && main_frame_->edited_texts().count(manual_text_key(passage_id, args_.유형)) > 0;
    status->setText(manual ? STATUS_MANUAL : STATUS_AUTO);
    status->setProperty("manual", manual);
    // The red colour hangs on the manual property, and Qt does not re-evaluate property selectors
    // by itself when a property changes. Unpolishing and polishing again applies the right rule.
    status->style()->unpolish(status);
    status->style()->polish(status);
}

void ManualQuestionPopup문제선택::on_manual_button_click(int row_idx, const QString& passage_id) {
    ManualPlacementArgs a;
    a.parent = this;
    a.default_font = args_.default_font;
    a.excel_file = args_.excel_file;
    a.row_idx = row_idx;
    a.수동출제할지문번호 = passage_id;
    a.유형 = args_.유형;
    // The list marks one text for both levels of the type.
    a.난이도 = QStringLiteral("Normal");
    a.mode = MODE_일반;
    // A pointer to the main window's own map, not a copy, so erasing an entry in the placement
    // window is seen by the list at its next refresh. It is null when there is no main window.
    a.manual_edited_texts = main_frame_ ? &main_frame_->edited_texts() : nullptr;
    QPointer<ManualQuestionPopup문제선택> self(this);
    OptionsMainFrame* frame = main_frame_;
    // The text is stored first and the label refreshed after, since the label is worked out from
    // the stored texts. The list is held by a QPointer, so the text is still saved when the list
    // has gone.
    a.save_callback = [self, frame](int row, const QString& pid, const QString& 유형, const QString& 난이도,
                                    const QString& text) {
        if (frame) frame->save_manual_placement_text일반(row, pid, 유형, 난이도, text);
        if (self) self->update_current_status_label(row, pid);
    };
    // show() returns at once, so the window has to live on the heap and delete itself on close.
    // The placement member is a QPointer and turns null when that happens.
    auto* w = new ManualPlacementPopup(a);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowModality(Qt::ApplicationModal);
    placement = w;
    w->show();
    w->activateWindow();
}

// Nothing is left to save here: a placement window has already handed its text to the main window
// when it was confirmed.
void ManualQuestionPopup문제선택::start() { close(); }
void ManualQuestionPopup문제선택::cancel() { close(); }

// Valid rows run from 1 to the number of rows. With three rows, 0 and 4 both give null, and
// callers have to test for it.
QLabel* ManualQuestionPopup문제선택::status_label(int row_idx) const {
    if (row_idx < 1 || row_idx > static_cast<int>(rows_.size())) return nullptr;
    return rows_[static_cast<std::size_t>(row_idx - 1)].status;
}

QPushButton* ManualQuestionPopup문제선택::manual_button(int row_idx) const {
    if (row_idx < 1 || row_idx > static_cast<int>(rows_.size())) return nullptr;
    return rows_[static_cast<std::size_t>(row_idx - 1)].button;
}

// ---- the placement window ----

ManualPlacementPopup::ManualPlacementPopup(const ManualPlacementArgs& args, workbook::ClipboardPlatform platform)
    : QDialog(args.parent),
      args_(args),
      key_(placement_key(args.mode, args.수동출제할지문번호, args.유형, args.난이도)),
      opener_(args.parent),
      composer_(args.manual_mocktest_popup) {
    setObjectName(QStringLiteral("ManualPlacementPopup"));
    setWindowTitle(QStringLiteral("수동출제할 지문 수정"));
    setMinimumSize(650, 400);
    resize(650, 400);
    setStyleSheet(kPlacementStyle.arg(family_of(args_.default_font)) + cream_buttons("ManualPlacementPopup"));
    // fill writes into the boxes that build creates and checks whether summary_box exists, so the
    // two cannot change places.
    build(platform);
    fill();
    // Every way out but "확인" refreshes the opener's row: a mark taken back by "원래 지문 복원"
    // must not go on showing "수동".
    QObject::connect(this, &QDialog::rejected, this, [this] { refresh_opener(); });
}

void ManualPlacementPopup::build(workbook::ClipboardPlatform platform) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(8);

    auto* fields = new QHBoxLayout;
    // Adds one heading with its read-only field and returns the field. A stretching field gets
    // only a minimum width; the others are fixed at the larger of the given width and the text
    // plus 16 pixels, so a text 100 pixels wide in an 80 pixel field makes it 116.
    auto field = [&](const QString& heading, const QString& value, const char* name, int width, bool stretch) {
        fields->addWidget(label(heading, "heading", this));
        auto* e = new QLineEdit(value, this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        // The bold 12 pt text keeps its width when it needs more than the field's own.
        e->ensurePolished();
        const int text_width = e->fontMetrics().horizontalAdvance(value) + 16;
        if (stretch) e->setMinimumWidth(width);
        else e->setFixedWidth(std::max(width, text_width));
        fields->addWidget(e, stretch ? 1 : 0);
        return e;
    };
    row_field = field(QStringLiteral("번호:"), QString::number(args_.row_idx), "row", 30, false);
    passage_id_field = field(QStringLiteral("지문번호:"), args_.수동출제할지문번호, "passage_id", 220, true);
    fields->addSpacing(10);
    type_field = field(QStringLiteral("유형:"), args_.유형, "type", 80, false);
    level_field = field(QStringLiteral("난이도:"), args_.난이도, "level", 60, false);
    // Both levels fit, so the line does not move between them.
    level_field->setFixedWidth(std::max(level_field->width(), level_field->fontMetrics().horizontalAdvance(QStringLiteral("Normal")) + 16));
    v->addLayout(fields);

    passage_box = new QPlainTextEdit(this);
    passage_box->setObjectName(QStringLiteral("passage"));
    passage_box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    passage_box->setUndoRedoEnabled(true);
    passage_box->setMinimumSize(200, 60);
    v->addWidget(passage_box, 3);

    // Null for a type without a placement kind; the instruction label is then left empty.
    const PlacementKind* kind = placement_kind(args_.유형);
    // Only the summary type gets a second box. The other methods test summary_box for null instead
    // of comparing the type again, so it must stay null for every other type.
    if (args_.유형 == SUMMARY_TYPE) {
        passage_box->setReadOnly(true);
        summary_box = new QPlainTextEdit(this);
        summary_box->setObjectName(QStringLiteral("summary"));
        summary_box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        summary_box->setPlaceholderText(SUMMARY_PLACEHOLDER);
        summary_box->setMinimumSize(200, 50);
        v->addWidget(summary_box, 1);
    }

    instruction = new QLabel(kind ? kind->instruction.join(QLatin1Char('\n')) : QString(), this);
    instruction->setObjectName(QStringLiteral("instruction"));
    instruction->setWordWrap(true);
    v->addWidget(instruction);

    auto* buttons = new QHBoxLayout;
    restore_button = cream_button(QStringLiteral("원래 지문 복원"), "restore", this);
    close_button = cream_button(QStringLiteral("닫기"), "close", this);
    confirm_button = cream_button(QStringLiteral("확인"), "confirm", this);
    restore_button->setMinimumSize(130, 28);
    for (QPushButton* b : {close_button, confirm_button}) b->setFixedSize(70, 28);
    buttons->addWidget(restore_button);
    buttons->addStretch(1);
    buttons->addWidget(close_button);
    buttons->addWidget(confirm_button);
    v->addLayout(buttons);
    QObject::connect(restore_button, &QPushButton::clicked, this, [this] { on_restore_default(); });
    QObject::connect(close_button, &QPushButton::clicked, this, [this] { on_cancel(); });
    QObject::connect(confirm_button, &QPushButton::clicked, this, [this] { on_confirm(); });

    // The filter lets the confirm key work from inside either box. summary_box is null outside the
    // summary type and is skipped.
    for (QPlainTextEdit* box : {passage_box, summary_box}) {
        if (!box) continue;
        box->installEventFilter(this);
        if (platform == workbook::ClipboardPlatform::MacOS) new workbook::ui::TextBoxClipboard(box, platform, true);
    }
    passage_box->setFocus();
}

// The saved edit wins over the workbook's passage. The passage is read in either case, because
// splitting a summary text needs it for comparison.
void ManualPlacementPopup::fill() {
    waiting_passage_ = load_text_from_excel(args_.excel_file, args_.수동출제할지문번호);
    QString text = waiting_passage_;
    if (args_.manual_edited_texts) {
        auto it = args_.manual_edited_texts->find(key_);
        if (it != args_.manual_edited_texts->end()) text = it->second;
    }
    if (summary_box) {
        // When the text cannot be split into passage and summary, control falls through: the whole
        // text goes into the passage box and the summary box keeps its placeholder.
        if (const auto parts = split_summary_text(text, waiting_passage_)) {
            passage_box->setPlainText(parts->passage);
            summary_box->setPlainText(parts->summary);
            return;
        }
    }
    if (!text.isEmpty()) passage_box->setPlainText(text);
}

QString ManualPlacementPopup::load_text_from_excel(const QString& excel_file, const QString& passage_id) const {
    return load_waiting_passage(workbook::workbook_store(), excel_file, passage_id);
}

bool ManualPlacementPopup::on_confirm() {
    QString text = passage_box->toPlainText().trimmed();
    const QString summary = summary_box ? summary_box->toPlainText().trimmed() : QString();
    // A warning means the marks do not fit the type. The window then stays open with the user's
    // text untouched, and nothing has been saved.
    if (const auto warning = check_marks(args_.유형, text, summary)) {
        ui::show_warning(this, MARK_WARNING_TITLE, *warning);
        return false;
    }
    if (summary_box) text = summary_saved_text(text, summary);
    // Saving comes before accept(). Accepting does not emit rejected, so refresh_opener does not
    // run on this path and the callback has to refresh the row itself.
    if (args_.save_callback) args_.save_callback(args_.row_idx, args_.수동출제할지문번호, args_.유형, args_.난이도, text);
    accept();
    return true;
}

// Takes effect at once, without waiting for a confirm: the stored edit is erased here and closing
// the window afterwards does not bring it back. Erasing a key that is not in the map does nothing.
void ManualPlacementPopup::on_restore_default() {
    waiting_passage_ = load_text_from_excel(args_.excel_file, args_.수동출제할지문번호);
    passage_box->setPlainText(waiting_passage_);
    if (args_.manual_edited_texts) args_.manual_edited_texts->erase(key_);
    if (summary_box) summary_box->clear();
}

// reject() emits the signal that the constructor ties to refresh_opener, so leaving this way still
// updates the row.
void ManualPlacementPopup::on_cancel() { reject(); }

void ManualPlacementPopup::refresh_opener() {
    // In this mode the row belongs to the composer and is found by key_ alone, without a row
    // number. The composer may have closed meanwhile, and its QPointer is then null.
    if (args_.mode == MODE_실모) {
        if (composer_) composer_->update_current_status_label수동실모(std::nullopt, key_);
        return;
    }
    // These classes have no Q_OBJECT, so qobject_cast cannot be used. A vanished opener, or one of
    // another class, gives null and nothing is refreshed.
    if (auto* list = dynamic_cast<ManualQuestionPopup문제선택*>(opener_.data()))
        list->update_current_status_label(args_.row_idx, args_.수동출제할지문번호);
}

bool ManualPlacementPopup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == passage_box || watched == summary_box)) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // Command-Return on macOS, Control-Return elsewhere: Qt names both Control. Taken here,
        // before the box would add a line break.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ControlModifier)) {
            on_confirm();
            // The key is swallowed even when the check fails, so a rejected confirm leaves no
            // stray line break in the text.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace sorvik::options
