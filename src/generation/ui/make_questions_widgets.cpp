// The Make Questions dialog's look: the orange tick box, the digit-only entries, the fonts,
// buttons, type tags, tick boxes, frames and scrolling lists the tabs are built of. Nothing here
// knows which tab it serves; what a widget writes into the state is set where it is made.
#include "generation/make_questions_opening.h"
#include "generation/mocktest_tab_logic.h"
#include "generation/ui/make_questions_dialog_impl.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QValidator>

namespace sorvik::generation {

using namespace make_questions_look;

namespace {

// The count and total entries take nothing but decimal digits, key by key.
class DigitsValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Never answers Intermediate, so a refused key leaves the text as it was instead of waiting
    // for a correction. QLineEdit asks its validator about user input only; text set by code does
    // not come through here.
    State validate(QString& input, int&) const override {
        return validate_numeric_input(input) ? Acceptable : Invalid;
    }
};

}  // namespace

// Paints box, mark and caption itself but takes their places from the style, so the painting
// follows the layout the style uses for a check box.
void make_questions_look::TickBox::paintEvent(QPaintEvent*) {
    QStyleOptionButton opt;
    // Copies the widget's state, caption and size into the option; the subElementRect calls depend
    // on it.
    initStyleOption(&opt);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRect ind = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, this);
    const int side = std::min(ind.width(), ind.height());
    // Makes the indicator a square, centred in height, and takes one pixel off each side to leave
    // room for the pen. An indicator 16 wide and 20 high gives side 16, moves down by 2 and ends
    // as 14 by 14.
    ind = QRect(ind.x(), ind.y() + (ind.height() - side) / 2, side, side).adjusted(1, 1, -1, -1);
    const bool enabled = isEnabled();
    const QColor fill = isChecked() ? QColor(enabled ? C_ORANGE : "#D9A866") : QColor(enabled ? "white" : "#DDDDDD");
    // When ticked, the pen has the colour of the fill, so no outline shows; an empty box needs the
    // grey line to stand out from its background.
    p.setPen(QPen(isChecked() ? fill : QColor(enabled ? "#8A8A8A" : "#AAAAAA"), 1.2));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(ind), 3, 3);
    if (isChecked()) {
        // The mark's three points are fractions of the square, so it scales with the indicator. In
        // a 14 pixel square they lie at about (3.1, 7.3), (6.0, 10.1) and (10.9, 4.2) from the top
        // left corner.
        QPainterPath mark;
        const QRectF r(ind);
        mark.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.52);
        mark.lineTo(r.left() + r.width() * 0.43, r.top() + r.height() * 0.72);
        mark.lineTo(r.left() + r.width() * 0.78, r.top() + r.height() * 0.30);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // drawPath also fills with the current brush; without this the bend of the mark would be
        // filled as an area.
        p.setBrush(Qt::NoBrush);
        p.drawPath(mark);
    }
    // Boxes without a caption, such as the hard boxes of the mock test, stop after the indicator.
    if (!text().isEmpty()) {
        const QRect txt = style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, this);
        p.setPen(palette().color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        // This is the widget's own font, set by whoever made the box, not the font helper of Impl
        // below.
        p.setFont(font());
        p.drawText(txt, Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

QFont MakeQuestionsDialog::Impl::font(int size, bool bold) const {
    QFont f(family);
    f.setPointSize(size);
    f.setBold(bold);
    return f;
}

QPushButton* MakeQuestionsDialog::Impl::button(const QString& text, const QString& object_name,
                                               const QString& style, int size, bool bold) {
    auto* b = new QPushButton(text);
    b->setObjectName(object_name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an entry
    // would then click one of them.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setFont(font(size, bold));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(style);
    return b;
}

// The four values go in with one arg call, so a value that itself contained a percent mark and a
// digit would not be replaced again. That overload takes strings only, hence the conversion of the
// radius.
QString MakeQuestionsDialog::Impl::filled(const QString& bg, const QString& fg, int radius, const QString& pad) {
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px;"
                          " padding: %4; } QPushButton:pressed { background: #8E5500; color: white; }")
        .arg(bg, fg, QString::number(radius), pad);
}

QPushButton* MakeQuestionsDialog::Impl::box_button(const QString& text, const QString& object_name) {
    return button(text, object_name, filled(C_ORANGE, "white"), 10);
}

QPushButton* MakeQuestionsDialog::Impl::small_button(const QString& text, const QString& object_name) {
    auto* b = button(text, object_name, filled("#5E7361", "white", 4, "2px 4px"), 9);
    return b;
}

QPushButton* MakeQuestionsDialog::Impl::option_button(const QString& type, int tab, bool 자동실모flag) {
    // The tab number serves only the object name, which keeps the buttons of one type apart
    // between tabs: "option:0:" and "option:2:" before the same type. The border rule appended
    // after filled() wins over its "border: none" because it comes later with equal weight.
    auto* b = button(QStringLiteral("옵션"), QStringLiteral("option:%1:%2").arg(tab).arg(type),
                     filled("white", "#333333", 4, "1px 4px") +
                         QStringLiteral(" QPushButton { border: 1px solid #9AA69B; }"),
                     9, false);
    b->setFixedWidth(OPTION_WIDTH - 6);
    // Worked out once here and captured by value, since type is a reference that need not outlive
    // this call while the click comes much later.
    const QString launcher = option_launcher_name(type);
    QObject::connect(b, &QPushButton::clicked, q, [this, launcher, 자동실모flag] { launch(launcher, 자동실모flag); });
    return b;
}

QLabel* MakeQuestionsDialog::Impl::type_tag(const QString& type, const char* colour) {
    auto* l = new QLabel(type);
    l->setObjectName(QStringLiteral("tag:") + type);
    l->setFont(font(10, true));
    l->setAlignment(Qt::AlignCenter);
    l->setFixedWidth(TAG_WIDTH - 8);
    l->setStyleSheet(QStringLiteral("QLabel { background: %1; color: #1E1E1E; border-radius: 7px; padding: 3px 4px; }")
                         .arg(colour));
    // The vector owns the tooltip object; the label is only handed to it. Each tag made adds one.
    tooltips.push_back(std::make_unique<ToolTip유형설명>(l, tooltip_text(type), family));
    return l;
}

// One key ties the box to the state, to its object name and to its entry in tick_boxes. The mock
// test's hard boxes are not made here, because they write to a different list of the state.
QCheckBox* MakeQuestionsDialog::Impl::tick_box(const QString& key, const QString& text) {
    auto* c = new TickBox(text);
    c->setObjectName(QStringLiteral("tick:") + key);
    c->setFont(font(10));
    // Set before the connect, so the starting value is not written back to the state.
    c->setChecked(st.tick(key));
    QObject::connect(c, &QCheckBox::toggled, q, [this, key](bool on) {
        if (!syncing) st.set_tick(key, on);
    });
    tick_boxes.emplace_back(key, c);
    return c;
}

QFrame* MakeQuestionsDialog::Impl::frame(const QString& name, const char* bg) {
    auto* f = new QFrame;
    f->setObjectName(name);
    // The selector with the object name confines the background to this frame; a bare rule would
    // reach the child widgets too. The name must therefore be usable in a style sheet selector.
    f->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; }").arg(name, bg));
    return f;
}

// The body of a tab: the left column and the right area side by side.
QHBoxLayout* MakeQuestionsDialog::Impl::body_row(QFrame* body) {
    auto* h = new QHBoxLayout(body);
    h->setContentsMargins(10, 10, 10, 10);
    h->setSpacing(10);
    return h;
}

// The scrolling list of type rows: tag, boxes, option button.
QGridLayout* MakeQuestionsDialog::Impl::type_grid(QWidget* content) {
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 2, 0, 2);
    // Zero, as in the head grids, so that columns of equal minimum width start at the same place
    // in both.
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(5);
    return grid;
}

QLabel* MakeQuestionsDialog::Impl::dark_label(const QString& text, int size, bool bold) {
    auto* l = new QLabel(text);
    l->setFont(font(size, bold));
    l->setStyleSheet(QStringLiteral("QLabel { color: #1E1E1E; }"));
    return l;
}

QScrollArea* MakeQuestionsDialog::Impl::scrolling(QWidget* content, int height) {
    auto* area = new QScrollArea;
    // The area takes ownership of the content. Its layout has to be in place before this call,
    // which is why the tabs build their grid first and call this last.
    area->setWidget(content);
    // Lets the content follow the width of the area, which matters here because the horizontal bar
    // is switched off.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setMinimumHeight(height);
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: %1; }").arg(C_BODY));
    content->setObjectName(QStringLiteral("list"));
    content->setStyleSheet(QStringLiteral("QWidget#list { background: %1; }").arg(C_BODY));
    return area;
}

QLineEdit* MakeQuestionsDialog::Impl::readonly_number(const QString& name, int width) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(true);
    // Keeps the field out of the Tab order and stops a click from putting the cursor into it.
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignCenter);
    e->setFixedWidth(width);
    e->setFont(font(11));
    e->setStyleSheet(QStringLiteral("QLineEdit { color: grey; background: %1; border: none; border-radius: 3px; }")
                         .arg(C_READONLY));
    return e;
}

// Returns an empty entry with no handler. The callers set the first text and connect textChanged
// afterwards, so opening the dialog does not count as an edit.
QLineEdit* MakeQuestionsDialog::Impl::number_entry(const QString& name, int width) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setAlignment(Qt::AlignCenter);
    e->setFixedWidth(width);
    e->setFont(font(11));
    // The validator is a child of its entry and is deleted with it.
    e->setValidator(new DigitsValidator(e));
    e->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #9AA69B; border-radius: 3px; }"));
    return e;
}

}  // namespace sorvik::generation
