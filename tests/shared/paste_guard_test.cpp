// Pasting into every kind of text box of the program through its own keys, its context menu and,
// under X11, the middle-click paste of the selection: plain text goes in, a clipboard without text
// changes nothing and ends nothing. The test program's set-up installs the paste filter as the
// program's start-up does.
#include "shared/ui/paste_guard.h"
#include "support/event_pump.h"
#include "support/paste_checks.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using namespace sorvik;
using namespace sorvik::test;

namespace {

struct BoxKind {
    const char* name;
    std::function<QWidget*()> make;
    QString typed;  // typed into the box first
    QString pasted;  // the clipboard's text for the paste that must go in
    bool menu = true;  // a context menu of its own, opened without a loop of its own
};

const std::vector<BoxKind>& box_kinds() {
    static const std::vector<BoxKind> all = {
        {"line edit", [] { return new QLineEdit; }, "Line one.", " More."},
        {"plain-text box", [] { return new QPlainTextEdit; }, "Line one. Line two.", "\nLine three."},
        {"rich-text box", [] { return new QTextEdit; }, "Line one.", " More."},
        {"rich-text box taking plain text only",
         [] {
             auto* box = new QTextEdit;
             box->setAcceptRichText(false);
             return box;
         },
         "abc", "def"},
        {"spin box",
         [] {
             auto* spin = new QSpinBox;
             spin->setRange(0, 99999);
             spin->setValue(0);
             return spin;
         },
         "12", "34", false},
        {"editable drop-down",
         [] {
             auto* combo = new QComboBox;
             combo->setEditable(true);
             return combo;
         },
         "choice", " two", false},
    };
    return all;
}

// One box of the kind in a window of its own, shown and focused, holding the typed text.
struct ShownBox {
    explicit ShownBox(const BoxKind& kind) : box(kind.make()) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        window.resize(320, 200);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, kind.typed);
        EXPECT_EQ(box_text(box), kind.typed);
    }
    QWidget window;
    QWidget* box;
};

TEST(PasteIntoTextBoxes, AClipboardWithoutTextChangesNothing) {
    for (const BoxKind& kind : box_kinds()) {
        SCOPED_TRACE(kind.name);
        ShownBox shown(kind);
        expect_textless_paste_changes_nothing(shown.box);
    }
}

TEST(PasteIntoTextBoxes, ThePlainTextGoesInAsOneUndoStepAndNeverIntoReadOnlyBoxes) {
    for (const BoxKind& kind : box_kinds()) {
        SCOPED_TRACE(kind.name);
        ShownBox shown(kind);
        expect_paste_inserts_plain_text(shown.box, kind.pasted);
        if (auto* rich = qobject_cast<QTextEdit*>(shown.box)) {
            // Plain as typed: nothing of the HTML's bold.
            QTextCursor c(rich->document());
            c.movePosition(QTextCursor::End);
            EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);
        }
        if (qobject_cast<QAbstractSpinBox*>(shown.box) || qobject_cast<QComboBox*>(shown.box)) continue;
        // Its own step: one undo takes the paste back and leaves the typing.
        QTest::keyClick(shown.box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box_text(shown.box), kind.typed);
        // Over a selection the paste takes its place.
        QTest::keyClick(shown.box, Qt::Key_A, Qt::ControlModifier);
        set_text_and_html(kind.pasted);
        QTest::keyClick(shown.box, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(box_text(shown.box), kind.pasted);
    }
    // Read-only and disabled boxes stay as they are.
    QLineEdit read_only_line(QStringLiteral("kept"));
    read_only_line.setReadOnly(true);
    QPlainTextEdit read_only_box(QStringLiteral("kept"));
    read_only_box.setReadOnly(true);
    QTextEdit disabled_box(QStringLiteral("kept"));
    disabled_box.setEnabled(false);
    QSpinBox read_only_spin;
    read_only_spin.setValue(5);
    read_only_spin.setReadOnly(true);
    set_text_and_html(QStringLiteral("new"));
    for (QWidget* box : std::initializer_list<QWidget*>{&read_only_line, &read_only_box, &disabled_box, &read_only_spin}) {
        SCOPED_TRACE(box->metaObject()->className());
        const QString before = box_text(box);
        EXPECT_FALSE(ui::paste_plain_text(box));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box_text(box), before);
    }
}

// The box's own context menu and its paste entry clicked. The menu is opened by the context-menu
// event that the window system sends the box (its viewport) for a right click: QTest's clicks
// reach the widget directly and make none.
class ContextMenuPaste : public ::testing::Test {
protected:
    // The menu that the box opened (null when none did).
    static QMenu* open_menu(QWidget* box) {
        QWidget* target = box;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(box)) target = area->viewport();
        const QPoint at = target->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        QMenu* menu = nullptr;
        pump_until([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 10000);
        return menu;
    }
    static QAction* paste_action(QMenu* menu) {
        for (QAction* a : menu->actions())
            if (a->text().startsWith(QStringLiteral("&Paste")) || a->objectName() == QStringLiteral("edit-paste")) return a;
        return nullptr;
    }
    // Clicks the menu's paste entry when it is on; closes the menu otherwise. True when clicked.
    static bool click_paste(QMenu* menu) {
        QAction* paste = paste_action(menu);
        EXPECT_TRUE(paste);
        if (!paste || !paste->isEnabled()) {
            menu->close();
            return false;
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
        pump_until([] { return QApplication::activePopupWidget() == nullptr; }, 10000);
        return true;
    }
};

TEST_F(ContextMenuPaste, PastesPlainTextAndNothingWithoutText) {
    for (const BoxKind& kind : box_kinds()) {
        if (!kind.menu) continue;
        SCOPED_TRACE(kind.name);
        ShownBox shown(kind);
        for (const ClipboardState& state : textless_clipboards()) {
            SCOPED_TRACE(state.name);
            state.set();
            QMenu* menu = open_menu(shown.box);
            ASSERT_TRUE(menu);
            EXPECT_FALSE(click_paste(menu)) << "paste on without text";
            EXPECT_EQ(box_text(shown.box), kind.typed);
        }
        QTest::keyClick(shown.box, Qt::Key_End, Qt::ControlModifier);
        set_text_and_html(kind.pasted);
        QMenu* menu = open_menu(shown.box);
        ASSERT_TRUE(menu);
        EXPECT_TRUE(click_paste(menu));
        EXPECT_EQ(box_text(shown.box), kind.typed + kind.pasted);
    }
}

// ---- under X11 ----

// A display server of the test's own, on a display that Xvfb picks free and names once it takes
// clients.
class OwnDisplay {
public:
    bool start() {
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), QStringLiteral("800x600x24"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server_.waitForStarted(30000)) return false;
        QByteArray out;
        while (!out.contains('\n')) {
            if (!server_.waitForReadyRead(60000)) return false;
            out += server_.readAllStandardOutput();
        }
        name = QLatin1Char(':') + QString::fromLatin1(out.trimmed());
        return true;
    }
    ~OwnDisplay() {
        server_.terminate();
        server_.waitForFinished(20000);
    }
    QString name;

private:
    QProcess server_;
};

// The X11 clipboard as a desktop leaves it: the boxes' own paste keys with nothing owning the
// clipboard, and the middle-click paste of the selection, with it empty and with text. Run on a
// display server of its own when the tests run offscreen, which has neither.
const char* const kX11Test = "PasteUnderX11.EmptyClipboardAndSelection";

TEST(PasteUnderX11, EmptyClipboardAndSelection) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        OwnDisplay display;
        ASSERT_TRUE(display.start()) << "Xvfb (package xvfb) is needed for this test";
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display.name);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QString::fromLatin1(kX11Test)});
        ASSERT_TRUE(child.waitForFinished(240000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(clipboard->supportsSelection());
    for (const BoxKind& kind : box_kinds()) {
        SCOPED_TRACE(kind.name);
        ShownBox shown(kind);
        clipboard->clear(QClipboard::Clipboard);
        clipboard->clear(QClipboard::Selection);
        QTest::keyClick(shown.box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(shown.box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(shown.box, Qt::Key_Insert, Qt::ShiftModifier);
        QTest::keyClick(shown.box, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(box_text(shown.box), kind.typed);
        auto* area = qobject_cast<QAbstractScrollArea*>(shown.box);
        if (!area) continue;
        // The middle click at the end of the first line: nothing with the selection empty (the
        // text selected above made it the selection: given up again), the selection's text
        // where the click was with it set.
        QTest::keyClick(shown.box, Qt::Key_End, Qt::ControlModifier);
        clipboard->clear(QClipboard::Selection);
        auto* plain = qobject_cast<QPlainTextEdit*>(area);
        const QRect line = plain ? plain->cursorRect() : qobject_cast<QTextEdit*>(area)->cursorRect();
        const QPoint at(area->viewport()->width() - 5, line.center().y());
        QTest::mouseClick(area->viewport(), Qt::MiddleButton, {}, at);
        EXPECT_EQ(box_text(shown.box), kind.typed);
        clipboard->setText(QStringLiteral(" chosen"), QClipboard::Selection);
        QTest::mouseClick(area->viewport(), Qt::MiddleButton, {}, at);
        EXPECT_EQ(box_text(shown.box), kind.typed + QStringLiteral(" chosen"));
    }
}

}  // namespace
