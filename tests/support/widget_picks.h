// Widgets of repeated rows found as the user sees them, top to bottom, drop-down entries chosen
// with the keyboard, text typed key by key, and a text box's cursor put in place.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace sorvik::test {

// The `row`-th (from 1) visible widget named `name` under `root`, counted from the top.
template <class W>
W* nth_visible(QWidget* root, const QString& name, int row) {
    QList<W*> all;
    for (W* w : root->findChildren<W*>(name))
        if (w->isVisible()) all << w;
    std::sort(all.begin(), all.end(),
              [](W* a, W* b) { return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y(); });
    return row >= 1 && row <= all.size() ? all[row - 1] : nullptr;
}

// Types `text` into a widget key by key, any characters (QTest::keyClicks takes only Latin-1
// letters), as a keyboard or an input method would.
inline void type_text(QWidget* w, const QString& text) {
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The visible top-level window of that class, if any.
template <class W>
W* shown_top_level() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<W*>(w); p && p->isVisible()) return p;
    return nullptr;
}

// Turns the mouse wheel by `notches` over `w` at `at` (its centre when not given; positive turns
// away from the user) as the window system delivers it: a spontaneous event, which the
// application hands on to the parents when the widget leaves it.
inline void turn_wheel(QWidget* w, int notches, QPoint at = QPoint(-1, -1)) {
    if (at == QPoint(-1, -1)) at = w->rect().center();
    QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::instance()->notify(w, &e);
    QCoreApplication::processEvents();
}

// Picks an entry of a drop-down with Home and Down, as a user without the mouse would.
inline void choose_with_keys(QComboBox* box, const QString& text) {
    ASSERT_TRUE(box);
    ASSERT_GE(box->findText(text), 0) << text.toStdString();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int guard = 0; box->currentText() != text && guard < box->count(); ++guard) QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentText(), text);
}

// An entry typed anew: focus, everything selected and erased, then `text` typed key by key.
inline void retype(QLineEdit* entry, const QString& text) {
    ASSERT_TRUE(entry);
    entry->setFocus();
    QCoreApplication::processEvents();
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Backspace);
    QTest::keyClicks(entry, text);
}

// Puts the box's cursor at a character offset, as a click there would, without a selection.
inline void put_cursor(QPlainTextEdit* box, int position) {
    QTextCursor c = box->textCursor();
    c.setPosition(position);
    box->setTextCursor(c);
}

}  // namespace sorvik::test
