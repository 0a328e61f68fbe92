// Pasting into a window's text boxes through their own key handling: clipboards that hold no
// text (cleared, data without any format as an X11 desktop offers it when no program owns the
// clipboard, only an image, only HTML) must leave a box as it was, and a clipboard with text and
// HTML must paste the plain text. The keys go to the box as the user presses them.
#pragma once

#include "support/qt_print.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QValidator>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace sorvik::test {

struct ClipboardState {
    const char* name;
    std::function<void()> set;
};

inline void set_clipboard_data(QMimeData* data) { QGuiApplication::clipboard()->setMimeData(data); }

inline const std::vector<ClipboardState>& textless_clipboards() {
    static const std::vector<ClipboardState> all = {
        {"cleared", [] { QGuiApplication::clipboard()->clear(); }},
        {"data without a format", [] { set_clipboard_data(new QMimeData); }},
        {"only an image",
         [] {
             QImage image(8, 8, QImage::Format_RGB32);
             image.fill(Qt::red);
             QGuiApplication::clipboard()->setImage(image);
         }},
        {"only HTML",
         [] {
             auto* data = new QMimeData;
             data->setHtml(QStringLiteral("<b>bold</b>"));
             set_clipboard_data(data);
         }},
    };
    return all;
}

// Text beside HTML of other words, as a browser or word processor copies.
inline void set_text_and_html(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    data->setHtml(QStringLiteral("<b>formatted</b>"));
    set_clipboard_data(data);
}

// What the box shows: a spin box's or drop-down's edit, a line edit, a text box.
inline QString box_text(QWidget* box) {
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(box)) return spin->text();
    if (auto* combo = qobject_cast<QComboBox*>(box)) return combo->currentText();
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) return plain->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(box)) return rich->toPlainText();
    ADD_FAILURE() << "not a text box: " << box->metaObject()->className();
    return QString();
}

// Control+V and Shift+Insert, then both again with the whole text selected (Control+A): after
// each, the box holds what it held, for every clipboard without text.
inline void expect_textless_paste_changes_nothing(QWidget* box) {
    box->setFocus();
    for (const ClipboardState& state : textless_clipboards()) {
        SCOPED_TRACE(state.name);
        const QString before = box_text(box);
        state.set();
        for (bool select_all : {false, true}) {
            if (select_all) QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(box_text(box), before) << "Control+V" << (select_all ? " over the selection" : "");
            QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
            EXPECT_EQ(box_text(box), before) << "Shift+Insert" << (select_all ? " over the selection" : "");
        }
    }
}

// Control+V at the end of the box's text pastes `text` alone, not the HTML beside it.
inline void expect_paste_inserts_plain_text(QWidget* box, const QString& text) {
    box->setFocus();
    const QString before = box_text(box);
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_End);
    set_text_and_html(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box_text(box), before + text);
}

// Every text box of `window` that the user can type into now: visible, enabled, not read-only.
// The edit of a spin box or drop-down counts as its owner, which receives the keys.
inline std::vector<QWidget*> editable_boxes(QWidget* window) {
    std::vector<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled()) continue;
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            if (!spin->isReadOnly()) out.push_back(w);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->isEditable() && combo->lineEdit() && !combo->lineEdit()->isReadOnly()) out.push_back(w);
        } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            const QWidget* owner = w->parentWidget();
            if (!line->isReadOnly() && !qobject_cast<const QAbstractSpinBox*>(owner) && !qobject_cast<const QComboBox*>(owner))
                out.push_back(w);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            if (!plain->isReadOnly()) out.push_back(w);
        } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            if (!rich->isReadOnly()) out.push_back(w);
        }
    }
    return out;
}

// A box's name in a failure message.
inline std::string box_name(const QWidget* box) {
    return (QString::fromLatin1(box->metaObject()->className()) + QLatin1Char(' ') + box->objectName()).toStdString();
}

// A value that `box` takes whole, where it takes only some (a spin box, a line edit with a
// validator): its least value, or the first of a few numbers its validator accepts. Empty for a
// box that takes any text.
inline QString accepted_value(QWidget* box) {
    if (auto* spin = qobject_cast<QSpinBox*>(box)) return QString::number(spin->minimum());
    auto* line = qobject_cast<QLineEdit*>(box);
    if (!line || !line->validator()) return QString();
    for (QString value : {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("10")}) {
        int at = 0;
        if (line->validator()->validate(value, at) == QValidator::Acceptable) return value;
    }
    ADD_FAILURE() << "no value the validator takes";
    return QString();
}

// The value a box shows, without a spin box's prefix and suffix.
inline QString box_value(QWidget* box) {
    if (auto* spin = qobject_cast<QSpinBox*>(box)) return spin->cleanText();
    return box_text(box);
}

// Each of `boxes`: `typed` replaces its text by the keys, then the paste keys with every
// clipboard without text change nothing, and a clipboard with text and HTML pastes the text at
// the end. A box that takes only some values (a spin box, a line edit with a validator) is given
// one it takes, and the paste puts one over the whole text.
inline void expect_safe_paste_in(const std::vector<QWidget*>& boxes, const QString& typed = QStringLiteral("abc")) {
    ASSERT_FALSE(boxes.empty());
    for (QWidget* box : boxes) {
        SCOPED_TRACE(box_name(box));
        const QString value = accepted_value(box);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, value.isEmpty() ? typed : value);
        expect_textless_paste_changes_nothing(box);
        if (value.isEmpty()) {
            expect_paste_inserts_plain_text(box, QStringLiteral(" pasted"));
            continue;
        }
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        set_text_and_html(value);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box_value(box), value);
    }
}

}  // namespace sorvik::test
