// The six option popups of the line deleter. Each is modal over the editor, with a dark bar
// holding "확인"; Mod-Return submits and Escape closes (both handled by the editor's key filter).
// The Korean, English, marker and word-count popups start from their remembered copy, change
// the deleter's values at once, and "확인" and Escape remember what they show; closing one
// through its title bar keeps the copy as it was.
#include "passages/ui/hint_box.h"
#include "passages/ui/passage_editor_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvik::passages::ui {

namespace {

// Selects an entry's whole text whenever it gets the focus.
class SelectOnFocus : public QObject {
public:
    // The entry is the filter's parent as well as its target, so the filter is destroyed with it
    // and the caller need not keep the pointer.
    explicit SelectOnFocus(QLineEdit* entry) : QObject(entry), entry_(entry) { entry->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // The filter sees the event before the entry does, and when a click gives the focus, the
        // mouse press that follows would clear a selection made now. A zero timer waits until
        // those events are handled. The entry is the timer's context, so nothing runs if it is
        // destroyed first.
        if (e->type() == QEvent::FocusIn) QTimer::singleShot(0, entry_, [e = entry_] { e->selectAll(); });
        // False lets the event go on to the entry, which still has to take the focus in the usual
        // way.
        return false;
    }

private:
    QLineEdit* entry_;
};

// The text colour comes from the popup's style, which reaches labels inside popup_content, so the
// parent must be the popup's body.
QLabel* heading(const QString& text, const QString& family, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f(family, 13);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The non-blank lines of a box, each as typed.
QStringList non_blank_lines(const QString& text) {
    // Only the test trims; the kept line retains its spaces, which may be part of a phrase to
    // match. " ab ", an empty line and "cd" give " ab " and "cd". Empty text splits into one empty
    // line and so gives an empty list.
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) out << line;
    return out;
}

}  // namespace

// Builds the frame the popups share and returns it unshown, with the empty body in content. The
// caller fills the body, then shows the dialog. submit and escape are also kept in members, so the
// keys can run the same code as the button. There is one set of these members, so one popup at a
// time.
QDialog* NewWindowApp::open_popup(const QString& title, int width, int height, bool height_resizable, QWidget** content,
                                  std::function<void()> submit, std::function<void()> escape,
                                  const QString& extra_button, std::function<void()> extra) {
    auto* dlg = new QDialog(this);
    dlg->setObjectName(QStringLiteral("option_popup"));
    dlg->setWindowTitle(title);
    // Closing destroys the dialog with its controls, so the pointers the callbacks capture are
    // good only while it is open. Qt defers the deletion to the event loop, which lets a callback
    // started by one of the dialog's own buttons finish first.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    // Callers use show(), not exec(), so they return at once and the result arrives through the
    // callbacks. The modality is what keeps the user from opening a second popup meanwhile.
    dlg->setWindowModality(Qt::ApplicationModal);
    // A resizable popup can only grow in height: minimum and maximum width are the same. The
    // marker popup, opened at 600 by 550, stays 600 wide and never gets lower than 550.
    if (height_resizable) {
        dlg->resize(width, height);
        dlg->setMinimumSize(width, height);
        dlg->setMaximumWidth(width);
    } else {
        dlg->setFixedSize(width, height);
    }
    dlg->setStyleSheet(QStringLiteral(
        "QDialog#option_popup { background: #F4F1E6; }"
        "QDialog#option_popup QWidget#popup_content { background: #F4F1E6; }"
        "QDialog#option_popup QWidget#popup_content QLabel, QDialog#option_popup QWidget#popup_content QCheckBox,"
        " QDialog#option_popup QWidget#popup_content QRadioButton { color: #1E1E1E; }"
        "QDialog#option_popup QWidget#popup_bar { background: #2B3D2D; }"
        "QDialog#option_popup QWidget#popup_bar QPushButton { background: #FEF9E0; color: black; font-weight: bold;"
        " border: none; border-radius: 4px; padding: 2px 10px; }"
        "QDialog#option_popup QWidget#popup_bar QPushButton:hover { background: #DDA15C; }"));
    auto* v = new QVBoxLayout(dlg);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* body = new QWidget(dlg);
    body->setObjectName(QStringLiteral("popup_content"));
    body->setAttribute(Qt::WA_StyledBackground);
    v->addWidget(body, 1);
    auto* bar = new QWidget(dlg);
    bar->setObjectName(QStringLiteral("popup_bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(40);
    auto* bl = new QHBoxLayout(bar);
    bl->setContentsMargins(10, 5, 10, 5);
    bl->addStretch(1);
    if (!extra_button.isEmpty()) {
        auto* b = new QPushButton(extra_button, bar);
        b->setObjectName(QStringLiteral("extra"));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Return in a line
        // edit would then press one. Switching it off on both buttons keeps a plain Return in the
        // word-count entry from closing the popup.
        b->setAutoDefault(false);
        with_font(b, default_font, 11);
        connect(b, &QPushButton::clicked, this, extra);
        bl->addWidget(b);
    }
    auto* ok = new QPushButton(QStringLiteral("확인"), bar);
    ok->setObjectName(QStringLiteral("confirm"));
    ok->setAutoDefault(false);
    with_font(ok, default_font, 11);
    // connect copies submit here, and the member takes it by move further down. The order matters:
    // moved first, the button would be left with an empty function.
    connect(ok, &QPushButton::clicked, this, submit);
    bl->addWidget(ok);
    v->addWidget(bar);

    popup = dlg;
    popup_submit = std::move(submit);
    popup_escape = std::move(escape);
    *content = body;
    return dlg;
}

// Closes the open popup, if there is one, and forgets its callbacks so that a later key press
// cannot run them. The callbacks call this last, after they have read their controls, and it does
// nothing harmful when no popup is open.
void NewWindowApp::close_popup() {
    if (popup) popup->close();
    popup = nullptr;
    popup_submit = {};
    popup_escape = {};
}

// The choice lives in two places: options.korean_choice, which the deleter uses, and the
// remembered 한글옵션_radio_state. Opening copies the second into the first, clicks change the first,
// and remember copies it back.
void NewWindowApp::create_options_popup_한글삭제() {
    QWidget* body = nullptr;
    auto remember = [this] { 한글옵션_radio_state = options.korean_choice; };
    QDialog* dlg = open_popup(
        QStringLiteral("Options"), 300, 160, false, &body,
        [this, remember] {
            // Confirming also ticks the deletion itself, so setting its options is enough to
            // switch it on. Escape runs the same remember but leaves the tick as it is.
            check03->setChecked(true);
            remember();
            close_popup();
        },
        [this, remember] {
            remember();
            close_popup();
        });
    // This has to come before the radio buttons are set from options. After a close through the
    // title bar, options still holds the last click; the next opening replaces it here with the
    // remembered choice.
    options.korean_choice = 한글옵션_radio_state;
    auto* v = new QVBoxLayout(body);
    v->addWidget(heading(QStringLiteral("한글 삭제 옵션"), default_font, body));
    auto* group = new QButtonGroup(body);
    const QStringList labels = {QStringLiteral("한글로 시작하면 삭제"), QStringLiteral("한글이 포함되면 삭제")};
    for (int i = 0; i < 2; ++i) {
        auto* r = with_font(new QRadioButton(labels[i], body), default_font, 11);
        // The ids 0 and 1 are cast straight to KoreanChoice and back, so the order of the labels
        // must follow the values of that enum.
        group->addButton(r, i);
        v->addWidget(r);
    }
    group->button(static_cast<int>(options.korean_choice))->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { options.korean_choice = static_cast<KoreanChoice>(id); });
    v->addStretch(1);
    dlg->show();
    // The focus goes to the dialog and not to a control, so a stray space does not change an
    // option.
    dlg->setFocus();
}

void NewWindowApp::create_options_popup_영어삭제() {
    QWidget* body = nullptr;
    // The pair is kept by position: 0 is upper case, 1 is lower case. Opening reads them back in
    // the same order.
    auto remember = [this] { start_with_case_states = {options.upper_case, options.lower_case}; };
    QDialog* dlg = open_popup(
        QStringLiteral("Options"), 300, 160, false, &body,
        [this, remember] {
            check04->setChecked(true);
            remember();
            close_popup();
        },
        [this, remember] {
            remember();
            close_popup();
        });
    options.upper_case = start_with_case_states[0];
    options.lower_case = start_with_case_states[1];
    auto* v = new QVBoxLayout(body);
    v->addWidget(heading(QStringLiteral("대소문자 옵션"), default_font, body));
    auto* upper = with_font(new QCheckBox(QStringLiteral("영어 대문자로 시작하면 삭제"), body), default_font, 11);
    auto* lower = with_font(new QCheckBox(QStringLiteral("영어 소문자로 시작하면 삭제"), body), default_font, 11);
    upper->setChecked(options.upper_case);
    lower->setChecked(options.lower_case);
    // toggled, unlike clicked, is also emitted by setChecked, so the connections are made after
    // the starting ticks are set. The two boxes are independent: both, one or neither may be on.
    connect(upper, &QCheckBox::toggled, this, [this](bool on) { options.upper_case = on; });
    connect(lower, &QCheckBox::toggled, this, [this](bool on) { options.lower_case = on; });
    v->addWidget(upper);
    v->addWidget(lower);
    v->addStretch(1);
    dlg->show();
    dlg->setFocus();
}

void NewWindowApp::create_options_popup_숫자() {
    QWidget* body = nullptr;
    // Both halves of the popup, the ticked kinds and the deletion method, are remembered together.
    // The kinds are copied as a whole, so a new kind needs no change here.
    auto remember = [this] {
        checkbox_states = options.kinds;
        radio_button_state = options.marker_method;
    };
    QDialog* dlg = open_popup(
        QStringLiteral("Options"), 600, 550, true, &body,
        [this, remember] {
            check05->setChecked(true);
            remember();
            close_popup();
        },
        [this, remember] {
            remember();
            close_popup();
        });
    options.kinds = checkbox_states;
    options.marker_method = radio_button_state;
    auto* h = new QHBoxLayout(body);
    auto* left = new QVBoxLayout();
    left->addWidget(heading(QStringLiteral("숫자/문자 종류"), default_font, body));
    // One index serves the label, the flag in options.kinds and the object name, so labels and
    // flags must be in the same order. The name counts from 1: k = 0 gives "kind1".
    for (int k = 0; k < MARKER_KINDS; ++k) {
        // "&" is no mnemonic here: the labels show it.
        const QString label = QString(MARKER_KIND_LABELS[k]).replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* c = with_font(new QCheckBox(label, body), default_font, 11);
        c->setObjectName(QStringLiteral("kind%1").arg(k + 1));
        c->setChecked(options.kinds[k]);
        // k is captured by value, so each box writes its own flag. By reference, the lambdas would
        // refer to a loop variable that is gone by the time of a click.
        connect(c, &QCheckBox::toggled, this, [this, k](bool on) { options.kinds[k] = on; });
        left->addWidget(c);
    }
    left->addStretch(1);
    // Stretch 3 here and 2 for the right column share the width: of 600 pixels, roughly 360 go to
    // the kinds and 240 to the method, less margins and spacing.
    h->addLayout(left, 3);
    auto* right = new QVBoxLayout();
    right->addWidget(heading(QStringLiteral("삭제 방법"), default_font, body));
    auto* group = new QButtonGroup(body);
    const QStringList labels = {QStringLiteral("해당 숫자/문자로 시작하는 단락 통째로 삭제"),
                                QStringLiteral("해당 숫자/문자만 삭제")};
    for (int i = 0; i < 2; ++i) {
        auto* r = with_font(new QRadioButton(labels[i], body), default_font, 11);
        group->addButton(r, i);
        right->addWidget(r);
    }
    group->button(static_cast<int>(options.marker_method))->setChecked(true);
    // Id 0 removes the whole paragraph and id 1 only the marker. The id is cast to MarkerMethod,
    // so the labels have to stay in the order of its values.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { options.marker_method = static_cast<MarkerMethod>(id); });
    right->addStretch(1);
    h->addLayout(right, 2);
    dlg->show();
    dlg->setFocus();
}

// This popup has no remembered copy: the boxes show options directly and change it at once. Escape
// and the title bar therefore keep the changes too, and confirming adds only the tick on check06.
void NewWindowApp::create_options_popup_특정문자열() {
    QWidget* body = nullptr;
    QDialog* dlg = open_popup(
        QStringLiteral("특정 문자열 옵션"), 300, 160, false, &body,
        [this] {
            check06->setChecked(true);
            close_popup();
        },
        [this] { close_popup(); });
    auto* v = new QVBoxLayout(body);
    v->addWidget(heading(QStringLiteral("특정 문자열 삭제 옵션"), default_font, body));
    auto* start = with_font(new QCheckBox(QStringLiteral("특정 문자열로 시작하면 삭제"), body), default_font, 11);
    auto* contain = with_font(new QCheckBox(QStringLiteral("특정 문자열을 포함하면 삭제"), body), default_font, 11);
    start->setChecked(options.string_start);
    contain->setChecked(options.string_contain);
    connect(start, &QCheckBox::toggled, this, [this](bool on) { options.string_start = on; });
    connect(contain, &QCheckBox::toggled, this, [this](bool on) { options.string_contain = on; });
    v->addWidget(start);
    v->addWidget(contain);
    v->addStretch(1);
    dlg->show();
    dlg->setFocus();
}

void NewWindowApp::create_options_popup_단어이상이하() {
    QWidget* body = nullptr;
    // The entry is made before the dialog because read captures it and open_popup needs read. It
    // has no parent until the body exists and is given one below, so that it is destroyed with the
    // dialog.
    auto* entry = new QLineEdit();
    // Confirm and Escape share this one function, so both store the typed threshold and the
    // method, and neither ticks check07. The text is read before close_popup, while the entry
    // still exists. Closing through the title bar skips it, so the old threshold stays.
    auto read = [this, entry] {
        options.threshold = read_threshold(entry->text());
        whatnumber_state = options.count_method;
        close_popup();
    };
    QDialog* dlg = open_popup(QStringLiteral("Options"), 300, 200, false, &body, read, read);
    options.count_method = whatnumber_state;
    auto* v = new QVBoxLayout(body);
    v->addWidget(heading(QStringLiteral("삭제 방법"), default_font, body));
    auto* row = new QHBoxLayout();
    row->addWidget(with_font(new QLabel(QStringLiteral("기준 단어수: "), body), default_font, 11));
    entry->setParent(body);
    entry->setObjectName(QStringLiteral("threshold"));
    entry->setFixedWidth(60);
    entry->setAlignment(Qt::AlignRight);
    with_font(entry, default_font, 11);
    // The threshold is optional: with none set, the entry opens empty rather than showing 0, while
    // a stored 12 shows as "12".
    entry->setText(options.threshold ? QString::number(*options.threshold) : QString());
    new SelectOnFocus(entry);
    row->addWidget(entry);
    row->addStretch(1);
    v->addLayout(row);
    auto* group = new QButtonGroup(body);
    auto* at_least = with_font(new QRadioButton(QStringLiteral("기준 단어수 '이상'인 단락 모두 삭제"), body), default_font, 11);
    auto* fewer = with_font(new QRadioButton(QStringLiteral("기준 단어수 '미만'인 단락 모두 삭제"), body), default_font, 11);
    // The ids begin at 1 here, not at 0 as in the other popups, because they are cast to and from
    // CountMethod. As the labels have it, at a threshold of 10 a paragraph of ten words falls
    // under the first choice and one of nine under the second.
    group->addButton(at_least, 1);
    group->addButton(fewer, 2);
    group->button(static_cast<int>(options.count_method))->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { options.count_method = static_cast<CountMethod>(id); });
    v->addWidget(at_least);
    v->addWidget(fewer);
    v->addStretch(1);
    dlg->show();
    // This must follow the installing of SelectOnFocus: the focus it gives selects the old number,
    // so typing replaces it at once.
    entry->setFocus();
}

void NewWindowApp::create_options_popup_발문() {
    QWidget* body = nullptr;
    // Both boxes are made without a parent because the callbacks passed to open_popup capture
    // them. The loop below gives them the body as parent.
    auto* prefixes = new QPlainTextEdit();
    auto* phrases = new QPlainTextEdit();
    // Writes the two lists into the boxes, one entry to a line; confirming reads them back the
    // same way without the blank lines. It serves both the first filling and the default button.
    auto fill = [this, prefixes, phrases] {
        prefixes->setPlainText(options.unwanted_prefixes.join(QLatin1Char('\n')));
        phrases->setPlainText(options.unwanted_phrases.join(QLatin1Char('\n')));
    };
    QDialog* dlg = open_popup(
        QStringLiteral("Options"), 500, 350, false, &body,
        [this, prefixes, phrases] {
            check08->setChecked(true);
            // The edits reach options only here, so Escape and the title bar drop whatever was
            // typed in the boxes.
            options.unwanted_prefixes = non_blank_lines(prefixes->toPlainText());
            options.unwanted_phrases = non_blank_lines(phrases->toPlainText());
            close_popup();
        },
        [this] { close_popup(); }, QStringLiteral("기본값"),
        [this, fill] {
            // The defaults go into options at once, and the boxes are then refilled from there.
            // Pressing Escape afterwards therefore keeps the defaults and does not bring back the
            // earlier lists.
            options.unwanted_prefixes = default_unwanted_prefixes();
            options.unwanted_phrases = default_unwanted_phrases();
            fill();
        });
    auto* v = new QVBoxLayout(body);
    v->addWidget(heading(QStringLiteral("삭제할 발문 편집"), default_font, body));
    auto* boxes = new QHBoxLayout();
    const std::array<std::pair<QPlainTextEdit*, QString>, 2> pairs = {
        std::pair{prefixes, QStringLiteral("위 어구로 시작하는 단락 삭제")},
        std::pair{phrases, QStringLiteral("위 어구를 포함하는 단락 삭제")}};
    for (const auto& [box, label] : pairs) {
        auto* col = new QVBoxLayout();
        box->setParent(body);
        with_font(box, default_font, 11);
        box->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: black; }"));
        col->addWidget(box, 1);
        auto* l = with_font(new QLabel(label, body), default_font, 11);
        l->setAlignment(Qt::AlignCenter);
        col->addWidget(l);
        boxes->addLayout(col);
    }
    prefixes->setObjectName(QStringLiteral("prefixes"));
    phrases->setObjectName(QStringLiteral("phrases"));
    v->addLayout(boxes, 1);
    // Filled from options each time the popup opens, so it shows the lists as last confirmed or
    // reset.
    fill();
    dlg->show();
    prefixes->setFocus();
}

// The popup for editor modes that recognise titles. mode is the mode's id in 편집기_radio_var, as
// given in add_editor_modes, and not its row: 2 is the joining of sentences, 3 the filling in of
// answers. The two lists of lines are the captions under the box; an empty usage_lines leaves the
// second one out.
void NewWindowApp::open_trigger_popup(int mode, int height, const QStringList& label_lines,
                                      const QStringList& usage_lines) {
    QWidget* body = nullptr;
    auto* box = new QPlainTextEdit();
    QDialog* dlg = open_popup(
        QStringLiteral("Options"), 500, height, false, &body,
        [this, box, mode] {
            // button() returns null for an id that is not in the group, and the result is used
            // unchecked, so mode has to be one of the ids registered there.
            편집기_radio_var->button(mode)->setChecked(true);
            // The text is stored whole, blank lines included, and in one member whatever the mode,
            // so strings entered for one mode appear when the popup is opened for another. Escape
            // leaves both the text and the chosen mode as they were.
            제목인식 = box->toPlainText();
            close_popup();
        },
        [this] { close_popup(); });
    auto* v = new QVBoxLayout(body);
    v->addWidget(heading(QStringLiteral("제목으로 인식할 문자열"), default_font, body));
    box->setParent(body);
    box->setObjectName(QStringLiteral("triggers"));
    with_font(box, default_font, 11);
    box->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: black; }"));
    box->setPlainText(제목인식);
    v->addWidget(box, 1);
    auto* label = with_font(new QLabel(label_lines.join(QLatin1Char('\n')), body), default_font, 11);
    label->setAlignment(Qt::AlignCenter);
    v->addWidget(label);
    if (!usage_lines.isEmpty()) {
        auto* usage = with_font(new QLabel(usage_lines.join(QLatin1Char('\n')), body), default_font, 10);
        usage->setObjectName(QStringLiteral("usage"));
        usage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A label guesses its format by default. Plain text makes sure that characters such as "<"
        // in the usage lines appear as written and are not taken for markup.
        usage->setTextFormat(Qt::PlainText);
        // Long usage lines wrap inside the popup's fixed width of 500 instead of being cut off.
        usage->setWordWrap(true);
        v->addWidget(usage);
    }
    dlg->show();
    box->setFocus();
}

}  // namespace sorvik::passages::ui
