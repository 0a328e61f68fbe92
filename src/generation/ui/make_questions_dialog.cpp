#include "generation/ui/make_questions_dialog.h"

#include "generation/make_questions_opening.h"
#include "generation/mocktest_tab_logic.h"
#include "shared/constants.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/tooltips.h"
#include "workbook/ui/clipboard_keys.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QValidator>

#include <array>
#include <random>

namespace sorvik::generation {

namespace {

// Colours of the window.
const char* const C_BODY = "#eff3f0";
const char* const C_DARK = "#2B3D2D";
const char* const C_CREAM = "#FEF9E0";
const char* const C_ORANGE = "#CA7900";
const char* const C_TAB_OTHER = "#B4B4B4";
const char* const C_QUESTION_TAG = "#B6C2B7";
const char* const C_MATERIAL_TAG = "#CBCBCB";
const char* const C_READONLY = "#E3E3E3";
const char* const C_MANUAL = "#FFD166";

// Column widths of the type lists, shared by the head rows and the lists so the columns line up.
constexpr int TAG_WIDTH = 120;
constexpr int LEVEL_WIDTH = 72;
constexpr int OPTION_WIDTH = 46;

// A check box whose ticked indicator is filled with the window's orange and carries a white mark.
class TickBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QStyleOptionButton opt;
        initStyleOption(&opt);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QRect ind = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, this);
        const int side = std::min(ind.width(), ind.height());
        ind = QRect(ind.x(), ind.y() + (ind.height() - side) / 2, side, side).adjusted(1, 1, -1, -1);
        const bool enabled = isEnabled();
        const QColor fill = isChecked() ? QColor(enabled ? C_ORANGE : "#D9A866") : QColor(enabled ? "white" : "#DDDDDD");
        p.setPen(QPen(isChecked() ? fill : QColor(enabled ? "#8A8A8A" : "#AAAAAA"), 1.2));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(ind), 3, 3);
        if (isChecked()) {
            QPainterPath mark;
            const QRectF r(ind);
            mark.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.52);
            mark.lineTo(r.left() + r.width() * 0.43, r.top() + r.height() * 0.72);
            mark.lineTo(r.left() + r.width() * 0.78, r.top() + r.height() * 0.30);
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(mark);
        }
        if (!text().isEmpty()) {
            const QRect txt = style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, this);
            p.setPen(palette().color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
            p.setFont(font());
            p.drawText(txt, Qt::AlignVCenter | Qt::AlignLeft, text());
        }
    }
};

// The count and total entries take nothing but decimal digits, key by key.
class DigitsValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return validate_numeric_input(input) ? Acceptable : Invalid;
    }
};

template <class List>
int index_of(const List& list, const QString& key) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].first == key) return static_cast<int>(i);
    return -1;
}

const QString TAB_NAMES[3] = {QStringLiteral("문제출제"), QStringLiteral("자료제작"), QStringLiteral("실전모의")};
const QString GROUP_NAMES[3] = {QStringLiteral("문제"), QStringLiteral("자료"), QStringLiteral("실모")};

}  // namespace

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

    Impl(MakeQuestionsDialog* dialog, MakeQuestionsDialogContext context)
        : q(dialog),
          ctx(std::move(context)),
          st(ctx.state ? *ctx.state : own_state),
          presets(ctx.make_questions_presets ? *ctx.make_questions_presets : own_presets),
          mock_presets(ctx.mock_presets ? *ctx.mock_presets : own_mock_presets),
          family(ctx.font) {
        if (!ctx.state) reset_make_questions_state(own_state);
    }

    struct Sync {
        explicit Sync(Impl& d) : d_(d) { ++d_.syncing; }
        ~Sync() { --d_.syncing; }
        Impl& d_;
    };

    // ---- widgets ----

    QFont font(int size, bool bold = false) const {
        QFont f(family);
        f.setPointSize(size);
        f.setBold(bold);
        return f;
    }

    QPushButton* button(const QString& text, const QString& object_name, const QString& style, int size = 11,
                        bool bold = true) {
        auto* b = new QPushButton(text);
        b->setObjectName(object_name);
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setFont(font(size, bold));
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(style);
        return b;
    }

    static QString filled(const QString& bg, const QString& fg, int radius = 5, const QString& pad = "3px 8px") {
        return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px;"
                              " padding: %4; } QPushButton:pressed { background: #8E5500; color: white; }")
            .arg(bg, fg, QString::number(radius), pad);
    }

    QPushButton* box_button(const QString& text, const QString& object_name) {
        return button(text, object_name, filled(C_ORANGE, "white"), 10);
    }

    QPushButton* small_button(const QString& text, const QString& object_name) {
        auto* b = button(text, object_name, filled("#5E7361", "white", 4, "2px 4px"), 9);
        return b;
    }

    QPushButton* option_button(const QString& type, int tab, bool 자동실모flag) {
        auto* b = button(QStringLiteral("옵션"), QStringLiteral("option:%1:%2").arg(tab).arg(type),
                         filled("white", "#333333", 4, "1px 4px") +
                             QStringLiteral(" QPushButton { border: 1px solid #9AA69B; }"),
                         9, false);
        b->setFixedWidth(OPTION_WIDTH - 6);
        const QString launcher = option_launcher_name(type);
        QObject::connect(b, &QPushButton::clicked, q, [this, launcher, 자동실모flag] { launch(launcher, 자동실모flag); });
        return b;
    }

    QLabel* type_tag(const QString& type, const char* colour) {
        auto* l = new QLabel(type);
        l->setObjectName(QStringLiteral("tag:") + type);
        l->setFont(font(10, true));
        l->setAlignment(Qt::AlignCenter);
        l->setFixedWidth(TAG_WIDTH - 8);
        l->setStyleSheet(QStringLiteral("QLabel { background: %1; color: #1E1E1E; border-radius: 7px; padding: 3px 4px; }")
                             .arg(colour));
        tooltips.push_back(std::make_unique<ToolTip유형설명>(l, tooltip_text(type), family));
        return l;
    }

    QCheckBox* tick_box(const QString& key, const QString& text) {
        auto* c = new TickBox(text);
        c->setObjectName(QStringLiteral("tick:") + key);
        c->setFont(font(10));
        c->setChecked(st.tick(key));
        QObject::connect(c, &QCheckBox::toggled, q, [this, key](bool on) {
            if (!syncing) st.set_tick(key, on);
        });
        tick_boxes.emplace_back(key, c);
        return c;
    }

    QFrame* frame(const QString& name, const char* bg) {
        auto* f = new QFrame;
        f->setObjectName(name);
        f->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; }").arg(name, bg));
        return f;
    }

    // The body of a tab: the left column and the right area side by side.
    static QHBoxLayout* body_row(QFrame* body) {
        auto* h = new QHBoxLayout(body);
        h->setContentsMargins(10, 10, 10, 10);
        h->setSpacing(10);
        return h;
    }

    // The scrolling list of type rows: tag, boxes, option button.
    static QGridLayout* type_grid(QWidget* content) {
        auto* grid = new QGridLayout(content);
        grid->setContentsMargins(0, 2, 0, 2);
        grid->setHorizontalSpacing(0);
        grid->setVerticalSpacing(5);
        return grid;
    }

    QLabel* dark_label(const QString& text, int size = 11, bool bold = true) {
        auto* l = new QLabel(text);
        l->setFont(font(size, bold));
        l->setStyleSheet(QStringLiteral("QLabel { color: #1E1E1E; }"));
        return l;
    }

    QScrollArea* scrolling(QWidget* content, int height) {
        auto* area = new QScrollArea;
        area->setWidget(content);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setMinimumHeight(height);
        area->setFrameShape(QFrame::NoFrame);
        area->setStyleSheet(QStringLiteral("QScrollArea { background: %1; }").arg(C_BODY));
        content->setObjectName(QStringLiteral("list"));
        content->setStyleSheet(QStringLiteral("QWidget#list { background: %1; }").arg(C_BODY));
        return area;
    }

    // ---- passage-number boxes ----

    QTextEdit* passage_box(int index, PassageBox& box) {
        auto* e = new QTextEdit;
        e->setObjectName(QStringLiteral("passage_box:%1").arg(index));
        e->setAcceptRichText(false);
        e->setLineWrapMode(QTextEdit::WidgetWidth);
        e->setUndoRedoEnabled(true);
        e->setTabChangesFocus(true);
        e->setFont(font(11));
        boxes[index] = BoxView{e, &box, false};
        set_box_colour(boxes[index], false);
        e->installEventFilter(box_filter);
        // macOS: copy, cut, cleaned paste and select all by key code under any keyboard layout.
        if (workbook::current_clipboard_platform() == workbook::ClipboardPlatform::MacOS)
            new workbook::ui::TextBoxClipboard(e);
        QObject::connect(e, &QTextEdit::textChanged, q, [this, index] {
            if (syncing) return;
            BoxView& b = boxes[index];
            b.box->set_text(b.edit->toPlainText());
            set_box_colour(b, false);
            if (index == 2) update_passage_count();
        });
        return e;
    }

    void set_box_colour(BoxView& b, bool grey) {
        if (b.grey == grey && !b.edit->styleSheet().isEmpty()) return;
        b.grey = grey;
        b.edit->setStyleSheet(QStringLiteral("QTextEdit { background: white; color: %1; border: 1px solid #9AA69B;"
                                             " border-radius: 4px; }")
                                  .arg(grey ? "grey" : "black"));
    }

    // The widget shows what the state holds: the text, grey while it is the hint.
    void show_box(int index) {
        BoxView& b = boxes[index];
        {
            Sync s(*this);
            if (b.edit->toPlainText() != b.box->text) b.edit->setPlainText(b.box->text);
        }
        set_box_colour(b, b.box->hint_shown);
        if (index == 2) update_passage_count();
    }

    void focus_changed(QObject* watched, bool in) {
        for (int i = 0; i < 3; ++i)
            if (boxes[i].edit == watched) {
                if (in)
                    boxes[i].box->focus_in();
                else
                    boxes[i].box->focus_out();
                show_box(i);
            }
    }

    void fetch(int index) {
        const FetchStatus status = fetch_into_box(*boxes[index].box, runtime().excel_file);
        if (status == FetchStatus::NoWorkbook) ui::show_error(q, QStringLiteral("Error"), NO_WORKBOOK_MESSAGE);
        show_box(index);
    }

    void clear_box(int index) {
        boxes[index].box->show_hint();
        show_box(index);
    }

    void remember_clicked(int index, bool on) {
        static const QString* const keys[3] = {&PassageNumFile::KEY_문제, &PassageNumFile::KEY_자료,
                                               &PassageNumFile::KEY_실모};
        if (!passagenum.save_flag(*keys[index], on))
            app_logger().error(QStringLiteral("지문번호 기억 설정을 저장하지 못했습니다: ") + passagenum.path());
    }

    // The left column of a tab: label or count rows, the box, the remember box and its two buttons.
    QWidget* left_column(int index, QWidget* head, PassageBox& box, int box_width, int box_height) {
        auto* col = new QWidget;
        auto* v = new QVBoxLayout(col);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(6);
        v->addWidget(head);
        QTextEdit* e = passage_box(index, box);
        e->setMinimumHeight(box_height);
        e->setFixedWidth(box_width);
        v->addWidget(e, 1);
        auto* rem = new TickBox(QStringLiteral("출제할 지문번호 기억 (%1)").arg(TAB_NAMES[index]));
        rem->setObjectName(QStringLiteral("remember:%1").arg(index));
        rem->setFont(font(9, true));
        rem->setStyleSheet(QStringLiteral("QCheckBox { color: #1E1E1E; }"));
        remember[index] = rem;
        QObject::connect(rem, &QCheckBox::clicked, q, [this, index](bool on) { remember_clicked(index, on); });
        v->addWidget(rem);
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        QPushButton* get = box_button(QStringLiteral("대기열 가져오기"), QStringLiteral("fetch:%1").arg(index));
        QPushButton* clear = box_button(QStringLiteral("지우기"), QStringLiteral("clear:%1").arg(index));
        QObject::connect(get, &QPushButton::clicked, q, [this, index] { fetch(index); });
        QObject::connect(clear, &QPushButton::clicked, q, [this, index] { clear_box(index); });
        row->addWidget(get, 3);
        row->addWidget(clear, 2);
        v->addLayout(row);
        col->setFixedWidth(std::max(box_width, rem->sizeHint().width()));
        return col;
    }

    // ---- tab "문제출제" ----

    QWidget* question_tab() {
        QFrame* body = frame(QStringLiteral("body0"), C_BODY);
        QHBoxLayout* h = body_row(body);
        h->addWidget(left_column(0, dark_label(QStringLiteral("출제할 지문번호:")), st.지문번호입력창in문제제작, 150, 150));

        auto* right = new QVBoxLayout;
        right->setSpacing(4);
        auto* head = new QGridLayout;
        head->setContentsMargins(0, 0, 0, 0);
        head->setHorizontalSpacing(0);
        QPushButton* none = small_button(QStringLiteral("전체해제"), QStringLiteral("untoggle"));
        QPushButton* all_normal = small_button(QStringLiteral("전체선택"), QStringLiteral("toggle:Normal"));
        QPushButton* all_hard = small_button(QStringLiteral("전체선택"), QStringLiteral("toggle:Hard"));
        none->setFixedWidth(TAG_WIDTH - 30);
        all_normal->setFixedWidth(LEVEL_WIDTH - 8);
        all_hard->setFixedWidth(LEVEL_WIDTH - 8);
        QObject::connect(none, &QPushButton::clicked, q, [this] {
            st.untoggle_all_checkboxes();
            q->refresh_ticks();
        });
        QObject::connect(all_normal, &QPushButton::clicked, q, [this] {
            st.toggle_all_checkboxes(QStringLiteral("Normal"));
            q->refresh_ticks();
        });
        QObject::connect(all_hard, &QPushButton::clicked, q, [this] {
            st.toggle_all_checkboxes(QStringLiteral("Hard"));
            q->refresh_ticks();
        });
        head->addWidget(none, 0, 0, Qt::AlignLeft);
        head->addWidget(all_normal, 0, 1, Qt::AlignLeft);
        head->addWidget(all_hard, 0, 2, Qt::AlignLeft);
        head->setColumnMinimumWidth(0, TAG_WIDTH);
        head->setColumnMinimumWidth(1, LEVEL_WIDTH);
        head->setColumnMinimumWidth(2, LEVEL_WIDTH);
        head->setColumnMinimumWidth(3, OPTION_WIDTH);
        head->setColumnStretch(4, 1);
        right->addLayout(head);

        auto* content = new QWidget;
        QGridLayout* grid = type_grid(content);
        int r = 0;
        for (const QString& type : 문제rows) {
            grid->addWidget(type_tag(type, C_QUESTION_TAG), r, 0, Qt::AlignLeft);
            if (type == QStringLiteral("동형문제")) {
                grid->addWidget(tick_box(type, QString()), r, 1);
            } else {
                grid->addWidget(tick_box(type + QStringLiteral("_Normal"), QStringLiteral("Normal")), r, 1);
                if (문제rows_with_hard_level.contains(type))
                    grid->addWidget(tick_box(type + QStringLiteral("_Hard"), QStringLiteral("Hard")), r, 2);
            }
            if (문제rows_with_options.contains(type)) grid->addWidget(option_button(type, 0, false), r, 3);
            ++r;
        }
        grid->setColumnMinimumWidth(0, TAG_WIDTH);
        grid->setColumnMinimumWidth(1, LEVEL_WIDTH);
        grid->setColumnMinimumWidth(2, LEVEL_WIDTH);
        grid->setColumnMinimumWidth(3, OPTION_WIDTH);
        grid->setColumnStretch(4, 1);
        grid->setRowStretch(r, 1);
        right->addWidget(scrolling(content, 350), 1);
        h->addLayout(right, 1);
        return page(0, body);
    }

    // ---- tab "자료제작" ----

    QWidget* material_tab() {
        QFrame* body = frame(QStringLiteral("body1"), C_BODY);
        QHBoxLayout* h = body_row(body);
        h->addWidget(left_column(1, dark_label(QStringLiteral("출제할 지문번호:")), st.지문번호입력창in자료제작, 150, 250));

        auto* right = new QVBoxLayout;
        right->setSpacing(4);
        auto* head = new QHBoxLayout;
        head->setContentsMargins(TAG_WIDTH, 0, 0, 0);
        QPushButton* all = small_button(QStringLiteral("전체선택"), QStringLiteral("toggle:자료"));
        all->setFixedWidth(LEVEL_WIDTH - 8);
        QObject::connect(all, &QPushButton::clicked, q, [this] {
            st.toggle_all_checkboxes자료();
            q->refresh_ticks();
        });
        head->addWidget(all);
        head->addStretch(1);
        right->addLayout(head);

        auto* content = new QWidget;
        QGridLayout* grid = type_grid(content);
        int r = 0;
        for (const QString& type : 자료rows) {
            grid->addWidget(type_tag(type, C_MATERIAL_TAG), r, 0, Qt::AlignLeft);
            grid->addWidget(tick_box(type + QStringLiteral("_Normal"), QStringLiteral("Normal")), r, 1);
            if (type == QStringLiteral("커스텀") || type == QStringLiteral("음성파일"))
                grid->addWidget(option_button(type, 1, false), r, 2);
            ++r;
        }
        grid->setColumnMinimumWidth(0, TAG_WIDTH);
        grid->setColumnMinimumWidth(1, LEVEL_WIDTH);
        grid->setColumnMinimumWidth(2, OPTION_WIDTH);
        grid->setColumnStretch(3, 1);
        grid->setRowStretch(r, 1);
        right->addWidget(scrolling(content, 200), 1);
        h->addLayout(right, 1);
        return page(1, body);
    }

    // ---- tab "실전모의" ----

    QLineEdit* readonly_number(const QString& name, int width) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignCenter);
        e->setFixedWidth(width);
        e->setFont(font(11));
        e->setStyleSheet(QStringLiteral("QLineEdit { color: grey; background: %1; border: none; border-radius: 3px; }")
                             .arg(C_READONLY));
        return e;
    }

    QLineEdit* number_entry(const QString& name, int width) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setAlignment(Qt::AlignCenter);
        e->setFixedWidth(width);
        e->setFont(font(11));
        e->setValidator(new DigitsValidator(e));
        e->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #9AA69B; border-radius: 3px; }"));
        return e;
    }

    QWidget* mock_tab() {
        QFrame* body = frame(QStringLiteral("body2"), C_BODY);
        QHBoxLayout* h = body_row(body);

        auto* head = new QWidget;
        auto* hg = new QGridLayout(head);
        hg->setContentsMargins(0, 0, 0, 0);
        hg->setHorizontalSpacing(4);
        passage_count = readonly_number(QStringLiteral("passage_count"), 44);
        // The total's cap is attached from the start, but the passage count is still empty, so the
        // remembered total never warns at opening.
        total_entry = number_entry(QStringLiteral("total"), 44);
        total_entry->setText(st.총문항수_var);
        QObject::connect(total_entry, &QLineEdit::textChanged, q, [this](const QString& t) { total_written(t); });
        hg->addWidget(dark_label(QStringLiteral("입력된 총 지문 수:"), 10), 0, 0);
        hg->addWidget(passage_count, 0, 1);
        hg->addWidget(dark_label(QStringLiteral("지문"), 10, false), 0, 2);
        hg->addWidget(dark_label(QStringLiteral("출제할 총 문제 수:"), 10), 1, 0);
        hg->addWidget(total_entry, 1, 1);
        hg->addWidget(dark_label(QStringLiteral("문제"), 10, false), 1, 2);
        hg->setColumnStretch(3, 1);
        h->addWidget(left_column(2, head, st.지문번호입력창, 200, 150));

        auto* right = new QVBoxLayout;
        right->setSpacing(4);
        auto* heads = new QGridLayout;
        heads->setContentsMargins(0, 0, 0, 0);
        heads->setHorizontalSpacing(0);
        const QString head_names[] = {QStringLiteral("문제유형"), QStringLiteral("문제수"), QStringLiteral("고난도"), QString()};
        const int widths[] = {TAG_WIDTH, 56, 52, OPTION_WIDTH};
        for (int c = 0; c < 4; ++c) {
            QLabel* l = dark_label(head_names[c], 10);
            l->setAlignment(c == 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
            if (c == 0) l->setFixedWidth(TAG_WIDTH - 8);
            heads->addWidget(l, 0, c);
            heads->setColumnMinimumWidth(c, widths[c]);
        }
        heads->setColumnStretch(4, 1);
        right->addLayout(heads);

        auto* content = new QWidget;
        QGridLayout* grid = type_grid(content);
        count_entries.assign(st.실모entry_vars.size(), nullptr);
        hard_boxes.assign(st.실모checkbox_vars.size(), nullptr);
        int r = 0;
        for (const QString& type : 실모rows) {
            grid->addWidget(type_tag(type, C_QUESTION_TAG), r, 0, Qt::AlignLeft);
            const int ci = index_of(st.실모entry_vars, type);
            if (ci >= 0) {
                QLineEdit* e = number_entry(QStringLiteral("count:") + type, 40);
                e->setText(st.실모entry_vars[ci].second);
                QObject::connect(e, &QLineEdit::textChanged, q, [this, ci](const QString& t) {
                    if (syncing) return;
                    st.실모entry_vars[ci].second = t;
                    update_sum();
                });
                count_entries[ci] = e;
                grid->addWidget(e, r, 1, Qt::AlignLeft);
            }
            const int hi = index_of(st.실모checkbox_vars, type + QStringLiteral("_Hard"));
            if (hi >= 0) {
                auto* c = new TickBox;
                c->setObjectName(QStringLiteral("hard:") + type + QStringLiteral("_Hard"));
                c->setChecked(st.실모checkbox_vars[hi].second);
                QObject::connect(c, &QCheckBox::toggled, q, [this, hi](bool on) {
                    if (!syncing) st.실모checkbox_vars[hi].second = on;
                });
                hard_boxes[hi] = c;
                grid->addWidget(c, r, 2, Qt::AlignLeft);
            }
            if (문제rows_with_options.contains(type)) grid->addWidget(option_button(type, 2, true), r, 3);
            ++r;
        }
        for (int c = 0; c < 4; ++c) grid->setColumnMinimumWidth(c, widths[c]);
        grid->setColumnStretch(4, 1);
        grid->setRowStretch(r, 1);
        right->addWidget(scrolling(content, 200), 1);

        auto* sum_row = new QHBoxLayout;
        sum_row->addWidget(dark_label(QStringLiteral("선택한 문제 수 합계:"), 10));
        sum_display = readonly_number(QStringLiteral("sum"), 44);
        sum_row->addWidget(sum_display);
        sum_row->addStretch(1);
        right->addLayout(sum_row);

        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(4);
        QPushButton* random = small_button(QStringLiteral("유형 랜덤선택"), QStringLiteral("random"));
        QPushButton* clear = small_button(QStringLiteral("지우기"), QStringLiteral("random_clear"));
        QPushButton* all_hard = small_button(QStringLiteral("전체선택"), QStringLiteral("toggle:실모"));
        QObject::connect(random, &QPushButton::clicked, q, [this] {
            if (!random_select_function(st.실모entry_vars, st.총문항수_var, rng)) {
                ui::show_error(q, QStringLiteral("오류"), RANDOM_NO_TOTAL);
                return;
            }
            show_counts();
        });
        QObject::connect(clear, &QPushButton::clicked, q, [this] {
            random_select_clear(st.실모entry_vars);
            show_counts();
        });
        QObject::connect(all_hard, &QPushButton::clicked, q, [this] {
            st.toggle_all_checkboxes실모();
            q->refresh_ticks();
        });
        buttons->addWidget(random);
        buttons->addWidget(clear);
        buttons->addWidget(all_hard);
        buttons->addStretch(1);
        right->addLayout(buttons);
        h->addLayout(right, 1);

        // The total once more as remembered, and the sum once.
        {
            Sync s(*this);
            total_entry->setText(st.총문항수_var);
        }
        update_sum();
        return page(2, body);
    }

    void total_written(const QString& text) {
        if (syncing) return;
        st.총문항수_var = text;
        if (auto capped = validate_total_questions(text, passage_count->text())) {
            ui::show_warning(q, QStringLiteral("경고"), TOTAL_CAP_WARNING);
            st.총문항수_var = *capped;
            Sync s(*this);
            total_entry->setText(*capped);
        }
        update_sum();
    }

    void update_sum() {
        if (!sum_display) return;
        const SumDisplay d = refresh_total_number_of_problems(st.실모entry_vars, st.총문항수_var);
        sum_display->setText(QString::number(d.sum));
        sum_display->setProperty("over", d.over);
        sum_display->setFont(font(11, d.over));
        sum_display->setStyleSheet(
            d.over ? QStringLiteral("QLineEdit { color: red; background: yellow; border: none; border-radius: 3px; }")
                   : QStringLiteral("QLineEdit { color: grey; background: %1; border: none; border-radius: 3px; }")
                         .arg(C_READONLY));
    }

    void update_passage_count() {
        if (!passage_count) return;
        passage_count->setText(QString::number(generation::update_passage_count(st.지문번호입력창.value())));
    }

    void show_counts() {
        {
            Sync s(*this);
            for (std::size_t i = 0; i < count_entries.size(); ++i)
                if (count_entries[i]) count_entries[i]->setText(st.실모entry_vars[i].second);
        }
        update_sum();
    }

    // ---- the bottom bar ----

    QWidget* page(int tab, QFrame* body) {
        auto* p = new QWidget;
        auto* v = new QVBoxLayout(p);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->addWidget(body, 1);
        v->addWidget(bar(tab));
        return p;
    }

    QLabel* bar_label(const QString& text) {
        auto* l = new QLabel(text);
        l->setFont(font(10, true));
        l->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(C_CREAM));
        return l;
    }

    QWidget* bar(int tab) {
        QFrame* f = frame(QStringLiteral("bar%1").arg(tab), C_DARK);
        auto* v = new QVBoxLayout(f);
        v->setContentsMargins(10, 8, 10, 8);
        v->setSpacing(6);
        const QString cream_button = filled(C_CREAM, "#1E1E1E", 4, "2px 8px");

        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(6);
        auto* name = new QLineEdit;
        name->setObjectName(QStringLiteral("preset_name:%1").arg(tab));
        name->setPlaceholderText(QStringLiteral("저장할 이름 입력"));
        name->setFont(font(10));
        name->setFixedWidth(180);
        name->setStyleSheet(QStringLiteral("QLineEdit { background: white; border-radius: 3px; padding: 1px 4px; }"));
        preset_names[tab] = name;
        QPushButton* save = button(QStringLiteral("저장"), QStringLiteral("preset_save:%1").arg(tab), cream_button, 10);
        QObject::connect(save, &QPushButton::clicked, q, [this, tab] { save_preset(tab); });
        grid->addWidget(bar_label(tab == 2 ? QStringLiteral("실모 선택조합 저장:") : QStringLiteral("문제+자료 선택조합 저장:")), 0, 0);
        grid->addWidget(name, 0, 1);
        grid->addWidget(save, 0, 2, Qt::AlignLeft);

        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("preset_combo:%1").arg(tab));
        combo->setEditable(false);
        combo->setPlaceholderText(PRESET_PLACEHOLDER);
        combo->setFont(font(10));
        combo->setFixedWidth(180);
        combo->setStyleSheet(QStringLiteral("QComboBox { background: white; color: #1E1E1E; border-radius: 3px; padding: 1px 4px; }"));
        preset_combos[tab] = combo;
        fill_combo(combo, tab == 2 ? mock_presets : presets);
        QObject::connect(combo, &QComboBox::activated, q, [this, tab](int i) {
            apply_preset(tab, preset_combos[tab]->itemText(i));
        });
        QPushButton* del = button(QStringLiteral("삭제"), QStringLiteral("preset_delete:%1").arg(tab), cream_button, 10);
        QObject::connect(del, &QPushButton::clicked, q, [this, tab] { delete_preset(tab); });
        grid->addWidget(bar_label(tab == 2 ? QStringLiteral("실모 조합 불러오기:") : QStringLiteral("문제+자료 조합 불러오기:")), 1, 0);
        grid->addWidget(combo, 1, 1);
        grid->addWidget(del, 1, 2, Qt::AlignLeft);
        grid->setColumnStretch(3, 1);
        v->addLayout(grid);

        auto* last = new QHBoxLayout;
        last->setSpacing(6);
        last->addWidget(bar_label(QStringLiteral("함께 출제:")));
        for (int g = 0; g < 3; ++g) {
            auto* c = new TickBox(GROUP_NAMES[g]);
            c->setObjectName(QStringLiteral("group:%1:%2").arg(tab).arg(g));
            c->setFont(font(10, true));
            c->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(C_CREAM));
            c->setEnabled(g != tab);
            QObject::connect(c, &QCheckBox::clicked, q, [this, g](bool on) {
                group_flag(g) = on;
                show_groups();
            });
            group_boxes[tab][g] = c;
            last->addWidget(c);
        }
        last->addStretch(1);
        const QString big_button = filled(C_CREAM, "#1E1E1E", 5, "4px 12px");
        if (tab == 2) {
            QPushButton* manual = button(QStringLiteral("수동출제"), QStringLiteral("manual"),
                                         filled(C_MANUAL, "#1E1E1E", 5, "4px 12px"), 13);
            QObject::connect(manual, &QPushButton::clicked, q, [this] { manual_mocktest(); });
            last->addWidget(manual);
        }
        QPushButton* cancel = button(QStringLiteral("취소"), QStringLiteral("cancel:%1").arg(tab), big_button, 13);
        QPushButton* start = button(QStringLiteral("출제 시작"), QStringLiteral("submit:%1").arg(tab), big_button, 13);
        QObject::connect(cancel, &QPushButton::clicked, q, [this] { q->cancel_select(); });
        QObject::connect(start, &QPushButton::clicked, q, [this] { submit(); });
        last->addWidget(cancel);
        last->addWidget(start);
        v->addLayout(last);
        return f;
    }

    bool& group_flag(int g) {
        return g == 0 ? st.문제checked_var : g == 1 ? st.자료checked_var : st.실모checked_var;
    }

    void show_groups() {
        for (auto& tab : group_boxes)
            for (int g = 0; g < 3; ++g)
                if (tab[g]) {
                    QSignalBlocker b(tab[g]);
                    tab[g]->setChecked(group_flag(g));
                }
    }

    // ---- presets ----

    static void fill_combo(QComboBox* combo, const ojson& store) {
        QSignalBlocker b(combo);
        combo->clear();
        combo->addItems(generation::preset_names(store));
        combo->setCurrentIndex(-1);
    }

    void show_in_combo(QComboBox* combo, const QString& name) {
        QSignalBlocker b(combo);
        combo->setCurrentIndex(combo->findText(name));
    }

    void write_store(const ojson& store, const QString& path) {
        if (!write_json_file(path, store))
            app_logger().error(QStringLiteral("선택조합 파일을 저장하지 못했습니다: ") + path);
    }

    void save_preset(int tab) {
        const QString name = preset_names[tab]->text();
        if (tab == 2) {
            if (!st.save_preset실모(mock_presets, name)) return;
            write_store(mock_presets, mock_preset_file());
            fill_combo(preset_combos[2], mock_presets);
            show_in_combo(preset_combos[2], name);
            return;
        }
        if (!st.save_preset(presets, name)) return;
        write_store(presets, presets_file());
        for (int t = 0; t < 2; ++t) {
            fill_combo(preset_combos[t], presets);
            show_in_combo(preset_combos[t], name);
        }
    }

    void apply_preset(int tab, const QString& name) {
        if (tab == 2) {
            if (!st.apply_preset실모(mock_presets, name)) return;
            q->refresh_ticks();
            show_counts();
            // The total goes in like typed text, through the cap.
            const QString total = st.총문항수_var;
            {
                Sync s(*this);
                total_entry->clear();
            }
            total_entry->setText(total);
            if (total.isEmpty()) total_written(total);
            return;
        }
        if (!st.apply_preset(presets, name)) return;
        q->refresh_ticks();
        show_in_combo(preset_combos[1 - tab], name);
    }

    void delete_preset(int tab) {
        QComboBox* combo = preset_combos[tab];
        const QString name = combo->currentIndex() >= 0 ? combo->currentText() : QString();
        if (name.isEmpty()) return;
        if (tab == 2) {
            if (!MakeQuestionsState::delete_preset(mock_presets, name)) return;
            write_store(mock_presets, mock_preset_file());
            fill_combo(combo, mock_presets);
            return;
        }
        if (!MakeQuestionsState::delete_preset(presets, name)) return;
        write_store(presets, presets_file());
        for (int t = 0; t < 2; ++t) fill_combo(preset_combos[t], presets);
    }

    // ---- handing over ----

    void launch(const QString& launcher, bool 자동실모flag) {
        const auto fn = ctx.launch;
        if (fn) fn(launcher, 자동실모flag);
    }

    void submit() {
        const auto fn = ctx.submit;
        if (fn) fn();
    }

    // The opener checks the workbook first and closes this dialog, unsaved, only when the
    // count window opens.
    void manual_mocktest() {
        const auto fn = ctx.launch;
        if (fn) fn(MANUAL_MOCKTEST_LAUNCHER, false);
    }

    // What a cancel writes, in its order: the ticks, the mock-test state and the group flags, then
    // the three passage-number texts.
    void save_memory() {
        if (!save_ticks_mock_and_flags(st))
            app_logger().error(QStringLiteral("문제 유형 선택 상태를 저장하지 못했습니다."));
        if (!save_passage_texts(st)) app_logger().error(QStringLiteral("지문번호를 저장하지 못했습니다."));
    }
};

namespace {

// Focus changes of the passage-number boxes: the hint goes and comes back.
class BoxFilter : public QObject {
public:
    BoxFilter(QObject* parent, std::function<void(QObject*, bool)> focus) : QObject(parent), focus_(std::move(focus)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) focus_(watched, true);
        if (event->type() == QEvent::FocusOut) focus_(watched, false);
        return false;
    }

private:
    std::function<void(QObject*, bool)> focus_;
};

}  // namespace

MakeQuestionsDialog::MakeQuestionsDialog(MakeQuestionsDialogContext context, QWidget* parent)
    : QDialog(parent), d_(std::make_unique<Impl>(this, std::move(context))) {
    Impl& d = *d_;
    setWindowTitle(QStringLiteral("문제 유형 선택"));
#if defined(Q_OS_MACOS)
    const int width = 560;
#else
    const int width = 600;
#endif
    setFixedWidth(width);
    setMinimumHeight(600);
    resize(width, 600);
    setModal(true);
    setFont(d.font(11));
    // Only this window: the boxes and windows it opens keep their own look.
    setObjectName(QStringLiteral("MakeQuestionsDialog"));
    setStyleSheet(QStringLiteral("QDialog#MakeQuestionsDialog { background: black; }"));

    d.box_filter = new BoxFilter(this, [this](QObject* w, bool in) { d_->focus_changed(w, in); });

    questions_tabview = new QTabWidget(this);
    questions_tabview->setObjectName(QStringLiteral("questions_tabview"));
    questions_tabview->setAttribute(Qt::WA_StyledBackground, true);
    questions_tabview->tabBar()->setFont(d.font(11, true));
    questions_tabview->tabBar()->setExpanding(true);
    questions_tabview->setStyleSheet(
        QStringLiteral("QTabWidget#questions_tabview { background: %1; }"
                       " QTabWidget::pane { border: none; background: %2; }"
                       " QTabBar { background: %1; }"
                       " QTabBar::tab { background: %3; color: white; padding: 6px 18px; margin: 4px 2px 0 2px;"
                       " border-top-left-radius: 6px; border-top-right-radius: 6px; }"
                       " QTabBar::tab:selected { background: %4; }")
            .arg(C_CREAM, C_DARK, C_TAB_OTHER, C_ORANGE));

    // Passage-number boxes: the remember rule fills them before the tabs show them.
    const RememberOutcome remembered = apply_remember_rule(d.st, d.passagenum, runtime().excel_file);
    for (FetchStatus f : remembered.fetches)
        if (f == FetchStatus::NoWorkbook) ui::show_error(this, QStringLiteral("Error"), NO_WORKBOOK_MESSAGE);

    questions_tabview->addTab(d.question_tab(), TAB_NAMES[0]);
    questions_tabview->addTab(d.material_tab(), TAB_NAMES[1]);
    questions_tabview->addTab(d.mock_tab(), TAB_NAMES[2]);
    questions_tabview->setCurrentIndex(0);

    지문번호입력창in문제제작 = d.boxes[0].edit;
    지문번호입력창in자료제작 = d.boxes[1].edit;
    지문번호입력창 = d.boxes[2].edit;
    const bool flags[3] = {remembered.flags.문제, remembered.flags.자료, remembered.flags.실모};
    for (int i = 0; i < 3; ++i) {
        QSignalBlocker b(d.remember[i]);
        d.remember[i]->setChecked(flags[i]);
        d.show_box(i);
    }
    d.show_groups();

    QObject::connect(questions_tabview, &QTabWidget::currentChanged, this, [this](int index) {
        d_->st.on_tab_clicked(index);
        d_->show_groups();
    });

    auto* submit_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    submit_key->setContext(Qt::WindowShortcut);
    QObject::connect(submit_key, &QShortcut::activated, this, [this] { d_->submit(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(questions_tabview);

    // The passage count follows the mock-test box from here on.
    d.update_passage_count();
}

MakeQuestionsDialog::~MakeQuestionsDialog() {
    // The children outlive d_ by a moment while QWidget deletes them: nothing they send may reach it.
    for (QObject* o : findChildren<QObject*>()) QObject::disconnect(o, nullptr, this, nullptr);
    delete d_->box_filter;
    d_->box_filter = nullptr;
    d_->tooltips.clear();
}

void MakeQuestionsDialog::cancel_select() {
    if (!d_->closing) d_->save_memory();
    close_without_saving();
}

void MakeQuestionsDialog::close_without_saving() {
    d_->closing = true;
    close();
}

void MakeQuestionsDialog::refresh_ticks() {
    Impl& d = *d_;
    Impl::Sync s(d);
    for (auto& [key, box] : d.tick_boxes) box->setChecked(d.st.tick(key));
    for (std::size_t i = 0; i < d.hard_boxes.size(); ++i)
        if (d.hard_boxes[i]) d.hard_boxes[i]->setChecked(d.st.실모checkbox_vars[i].second);
}

void MakeQuestionsDialog::closeEvent(QCloseEvent* event) {
    // The window's close button is a cancel.
    if (!d_->closing) {
        d_->save_memory();
        d_->closing = true;
    }
    QDialog::closeEvent(event);
}

void MakeQuestionsDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel_select();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace sorvik::generation
