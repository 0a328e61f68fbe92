// The real message boxes of the dialog seam (no responder): their answers, and a box whose
// parent is deleted while it waits, as when a worker's queued call closes the window under it.
#include "shared/ui/dialogs.h"
#include "shared/ui/modal_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace sorvik;

namespace {

// The box that the seam has put up, if any.
QMessageBox* shown_box() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) return b;
    return nullptr;
}

// Acts on the seam's box from inside its loop once it is up (within a generous deadline).
void when_box_is_up(std::function<void(QMessageBox*)> act) {
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act] {
        QMessageBox* box = shown_box();
        if (!box && clock->elapsed() < 30000) return;
        timer->stop();
        timer->deleteLater();
        if (box) act(box);
    });
    timer->start(10);
}

struct BoxKind {
    const char* name;
    // Shows the box over `parent`; the answer as text ("" for the boxes without one).
    std::function<std::string(QWidget*)> show;
    std::string gone;  // the answer when the box went with its parent
};

const BoxKind kKinds[] = {
    {"info", [](QWidget* p) { ui::show_info(p, "Info", "text"); return std::string(); }, ""},
    {"warning", [](QWidget* p) { ui::show_warning(p, "Warning", "text"); return std::string(); }, ""},
    {"error", [](QWidget* p) { ui::show_error(p, "Error", "text"); return std::string(); }, ""},
    {"yes/no", [](QWidget* p) { return std::string(ui::ask_yes_no(p, "확인", "text") ? "yes" : "no"); }, "no"},
    {"yes/no warning",
     [](QWidget* p) { return std::string(ui::ask_yes_no(p, "확인", "text", ui::BoxIcon::Warning) ? "yes" : "no"); },
     "no"},
    {"ok/cancel", [](QWidget* p) { return std::string(ui::ask_ok_cancel(p, "확인", "text") ? "ok" : "cancel"); },
     "cancel"},
    {"yes/no/cancel",
     [](QWidget* p) {
         const std::optional<bool> a = ui::ask_yes_no_cancel(p, "확인", "text");
         return std::string(!a ? "cancel" : *a ? "yes" : "no");
     },
     "cancel"},
};

class RealBoxes : public ::testing::Test {
protected:
    void SetUp() override { ui::set_dialog_responder({}); }
};

TEST_F(RealBoxes, ABoxWhoseParentIsDeletedWhileItWaitsGoesWithItAndAnswersNothing) {
    for (const BoxKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        auto* parent = new QWidget;
        parent->resize(300, 200);
        parent->show();
        QPointer<QWidget> watch(parent);
        bool seen = false;
        when_box_is_up([&](QMessageBox* box) {
            seen = box->parentWidget() == parent;
            delete parent;  // the window under the box goes
        });
        EXPECT_EQ(kind.show(parent), kind.gone);
        EXPECT_TRUE(seen);
        EXPECT_FALSE(watch);
        EXPECT_FALSE(shown_box());
    }
}

TEST_F(RealBoxes, TheButtonsAndEscapeGiveTheirAnswers) {
    struct Case {
        const char* kind;
        std::optional<QMessageBox::StandardButton> button;  // none: Escape
        std::string answer;
    };
    const Case cases[] = {
        {"yes/no", QMessageBox::Yes, "yes"},          {"yes/no", QMessageBox::No, "no"},
        {"yes/no warning", QMessageBox::Yes, "yes"},  {"ok/cancel", QMessageBox::Ok, "ok"},
        {"ok/cancel", std::nullopt, "cancel"},        {"yes/no/cancel", QMessageBox::No, "no"},
        {"yes/no/cancel", std::nullopt, "cancel"},    {"info", QMessageBox::Ok, ""},
    };
    QWidget parent;
    parent.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.button ? "" : " Escape"));
        const BoxKind* kind = nullptr;
        for (const BoxKind& k : kKinds)
            if (std::string(k.name) == c.kind) kind = &k;
        ASSERT_TRUE(kind);
        when_box_is_up([&](QMessageBox* box) {
            if (!c.button) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            QAbstractButton* b = box->button(*c.button);
            ASSERT_TRUE(b);
            QTest::mouseClick(b, Qt::LeftButton);
        });
        EXPECT_EQ(kind->show(&parent), c.answer);
    }
}

TEST(ExecDialog, GivesTheClosedDialogBackOrNothingWhenItWentWithItsParent) {
    auto* parent = new QWidget;
    parent->show();
    auto* dialog = new QDialog(parent);
    QTimer::singleShot(0, dialog, [dialog] { dialog->done(7); });
    auto closed = ui::exec_dialog(dialog);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->result(), 7);
    EXPECT_EQ(closed->parentWidget(), parent);
    closed.reset();

    auto* doomed = new QDialog(parent);
    QPointer<QDialog> watch(doomed);
    QTimer::singleShot(0, parent, [parent] { delete parent; });
    EXPECT_FALSE(ui::exec_dialog(doomed));
    EXPECT_FALSE(watch);
}

}  // namespace
