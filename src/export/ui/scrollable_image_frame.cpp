/*
 * Shows covers as a scrolling grid of picture buttons and reports clicks and delete requests
 * through callbacks. The constructor builds one button per cover and fills the button, highlight
 * and delete-button lists in step, so one index means the same cover in all of them and in
 * covers_. Clicks run the callbacks and then move the highlight; right and middle presses are
 * caught by the event filter and open a menu. Deleting is only requested here: the grid itself
 * keeps its buttons.
 */
#include "export/ui/scrollable_image_frame.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

namespace sorvik::booklet::ui {

namespace {

constexpr int kColumns = 5;
constexpr int kGap = 10;
constexpr int kDeleteSize = 25;
constexpr int kFrame = 4;  // the highlight shows as a frame around the picture
const char* kCoverProperty = "cover";

// Gives two spellings of a path one form for comparing: with /work as the current directory,
// "a/../b.docx" and "/work/b.docx" both become "/work/b.docx". Symbolic links are not resolved.
QString absolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

}  // namespace

ScrollableImageFrame::ScrollableImageFrame(std::vector<CoverEntry> covers, Callbacks callbacks, QWidget* parent)
    : QScrollArea(parent), covers_(std::move(covers)), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("ScrollableImageFrame"));
    setStyleSheet(QStringLiteral("QScrollArea#ScrollableImageFrame { background: #B6C2B7; border: none; border-radius: 10px; }"
                                 "QWidget#ScrollableImageFrameInner { background: #B6C2B7; }"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("ScrollableImageFrameInner"));
    auto* grid = new QGridLayout(inner);
    grid->setContentsMargins(kGap, kGap, kGap, kGap);
    grid->setHorizontalSpacing(kGap);
    grid->setVerticalSpacing(kGap);
    for (int c = 0; c < kColumns; ++c) grid->setColumnMinimumWidth(c, 150);

    for (size_t i = 0; i < covers_.size(); ++i) {
        auto* button = new QPushButton(inner);
        button->setFixedSize(kButtonWidth, kButtonHeight);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setProperty(kCoverProperty, covers_[i].docx);
        const QImage image = cover_button_image(covers_[i].png, QSize(kButtonWidth, kButtonHeight));
        // A cover whose picture is null still gets a working button, recognisable by its tooltip.
        if (!image.isNull()) button->setIcon(QIcon(QPixmap::fromImage(image)));
        button->setIconSize(QSize(kButtonWidth - 2 * kFrame, kButtonHeight - 2 * kFrame));
        button->setToolTip(QFileInfo(covers_[i].docx).completeBaseName());
        // The filter sees a press before the button does, which lets eventFilter() take the menu
        // clicks away from it.
        button->installEventFilter(this);
        // Fills row by row: index 7 gives row 7 / 5 = 1, column 7 % 5 = 2.
        grid->addWidget(button, static_cast<int>(i) / kColumns, static_cast<int>(i) % kColumns, Qt::AlignLeft | Qt::AlignTop);
        buttons_.push_back(button);
        highlighted_.push_back(false);
        delete_buttons_.emplace_back();
        const QString docx = covers_[i].docx;
        // The highlight comes last, so the clicked cover ends up marked even if a callback
        // highlighted another. The frame must therefore outlive both callbacks.
        connect(button, &QPushButton::clicked, this, [this, docx] {
            if (callbacks_.command) callbacks_.command(docx);
            if (callbacks_.button_click_callback) callbacks_.button_click_callback(docx);
            highlight(docx);
        });
    }
    // An empty row below the last one takes the spare height; without it a few covers would be
    // spread down the frame.
    grid->setRowStretch(grid->rowCount(), 1);
    setWidget(inner);
    for (size_t i = 0; i < buttons_.size(); ++i) style(buttons_[i], i == 0);
    // Runs inside the constructor, so the callback cannot yet use the pointer the creator is about
    // to receive. An empty list makes no call.
    if (!buttons_.empty() && callbacks_.first_button_callback) callbacks_.first_button_callback(covers_.front().docx);
}

QString ScrollableImageFrame::cover_of(const QPushButton* button) const {
    return button ? button->property(kCoverProperty).toString() : QString();
}

QPushButton* ScrollableImageFrame::button_of(const QString& docx) const {
    const QString target = absolute(docx);
    for (QPushButton* b : buttons_)
        if (absolute(cover_of(b)) == target) return b;
    return nullptr;
}

// Sets the stored flag and the visible colour together, so is_highlighted() agrees with what is
// drawn.
void ScrollableImageFrame::style(QPushButton* button, bool highlighted) {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] == button) highlighted_[i] = highlighted;
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 10px; padding: 0px; }"
                                         "QPushButton:hover { background: #DDA15C; }")
                              .arg(highlighted ? QStringLiteral("#BB6C25") : QStringLiteral("transparent")));
}

// Restyles every button, so the previous mark goes away by itself. An empty or unknown path leaves
// no cover highlighted.
void ScrollableImageFrame::highlight(const QString& docx) {
    const QString target = docx.isEmpty() ? QString() : absolute(docx);
    for (QPushButton* b : buttons_) style(b, !target.isEmpty() && absolute(cover_of(b)) == target);
}

bool ScrollableImageFrame::is_highlighted(const QPushButton* button) const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] == button) return highlighted_[i];
    return false;
}

// Can be called repeatedly with the same value: existing delete buttons are kept when on, and
// missing ones are skipped when off.
void ScrollableImageFrame::set_manage_mode(bool on) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (!on) {
            if (delete_buttons_[i]) delete delete_buttons_[i].data();
            continue;
        }
        if (delete_buttons_[i]) continue;
        // As a child of the cover button it scrolls along with the picture, and its position is
        // relative to that button.
        auto* x = new QPushButton(QStringLiteral("X"), buttons_[i]);
        x->setObjectName(QStringLiteral("CoverDeleteButton"));
        x->setFixedSize(kDeleteSize, kDeleteSize);
        x->setAutoDefault(false);
        x->setFocusPolicy(Qt::NoFocus);
        x->setStyleSheet(QStringLiteral("QPushButton#CoverDeleteButton { background: #C0392B; color: white; border: none;"
                                        " border-radius: 5px; font-weight: bold; }"
                                        "QPushButton#CoverDeleteButton:hover { background: #E74C3C; }"));
        // Anchored at its top right corner, 90 % across and 10 % down the cover.
        x->move(kButtonWidth * 9 / 10 - kDeleteSize, kButtonHeight / 10);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        x->show();
        const CoverEntry cover = covers_[i];
        connect(x, &QPushButton::clicked, this, [this, cover] {
            if (callbacks_.delete_callback) callbacks_.delete_callback(cover.docx, cover.png);
        });
        delete_buttons_[i] = x;
    }
}

QPushButton* ScrollableImageFrame::delete_button_of(const QPushButton* button) const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] == button) return delete_buttons_[i].data();
    return nullptr;
}

bool ScrollableImageFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // The cast gives null for watched objects that are not push buttons, and their presses go
        // on to the base class.
        auto* button = qobject_cast<QPushButton*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        bool context = mouse->button() == Qt::RightButton || mouse->button() == Qt::MiddleButton;
#if defined(Q_OS_MACOS)
        // Control-click is the one-button mouse's right click; Qt reports Control as Meta.
        context = context || (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::MetaModifier));
#endif
        if (button && context) {
            show_menu(button, mouse->globalPosition().toPoint());
            return true;
        }
    }
    // QScrollArea also filters events of its content widget to follow size changes, so everything
    // not consumed above must reach it.
    return QScrollArea::eventFilter(watched, event);
}

void ScrollableImageFrame::show_menu(QPushButton* button, const QPoint& global_pos) {
    if (menu) menu->close();
    const QString docx = cover_of(button);
    QString png;
    // Exact comparison is enough here, since the button's path was copied from this same list.
    for (const CoverEntry& c : covers_)
        if (c.docx == docx) png = c.png;
    menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(QStringLiteral("Delete Cover"));
    // Captures copies of both paths because popup() returns at once and the choice arrives after
    // this method has ended.
    connect(remove, &QAction::triggered, this, [this, docx, png] {
        if (callbacks_.delete_callback) callbacks_.delete_callback(docx, png);
    });
    menu->popup(global_pos);
}

}  // namespace sorvik::booklet::ui
