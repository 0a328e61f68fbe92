// The export window at the size it opens with, in the UI font the program picks (NanumGothic
// where fonts-nanum is installed): every heading, button and box shows its whole text, and the
// list of rows shows its "Normal" and "Hard" boxes without a horizontal scroll bar.
#include "export/extract_selection.h"
#include "export/ui/extract_window.h"
#include "generation/make_questions_state.h"
#include "shared/ui/font_handler.h"
#include "support/event_pump.h"
#include "support/temp_home.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

namespace sorvik::test {
namespace {

using booklet::ExtractFiles;
using booklet::ui::ExtractWindow;
using booklet::ui::ExtractWindowContext;

// The width a check box needs for its indicator, the gap and its whole text.
int needed_width(const QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    const QStyle* style = box->style();
    return style->pixelMetric(QStyle::PM_IndicatorWidth, &option, box) +
           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, box) +
           box->fontMetrics().horizontalAdvance(box->text());
}

TEST(ExtractWindowLayout, EveryTextFitsAndTheRowListNeedsNoSideScrolling) {
    TempHome home;
    booklet::ojson presets = booklet::ojson::object();
    ExtractWindowContext context;
    context.font = font_handler().font_family();
    context.files = ExtractFiles::in_app_data();
    context.box_presets = &presets;
    // The sheets of a run of every question and material type at every level, and a set of
    // each kind: more rows than the list shows at once, so it scrolls up and down.
    context.sheet_names = QStringList{"대기열"} + generation::문제checkbox_keys() + generation::자료checkbox_keys() +
                          QStringList{"동형문제 2회", "실전모의고사 1회", "기출문제세트1"};
    ExtractWindow window(std::move(context), nullptr);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(pump_until([&] { return window.rows_area->widget() && window.rows_area->widget()->isVisible(); }));

    EXPECT_EQ(window.width(), 630) << "the default width";
    const QString family = QFontInfo(window.font()).family();
    if (!family.contains(QStringLiteral("Nanum")) && !family.contains(QStringLiteral("나눔")))
        ADD_FAILURE() << "the UI font is " << family.toStdString() << ", not NanumGothic: install fonts-nanum";

    ASSERT_EQ(window.boxes.count(QStringLiteral("빈칸추론_Hard")), 1u);
    ASSERT_TRUE(window.rows_area->verticalScrollBar()->isVisible()) << "too few rows to scroll";
    EXPECT_FALSE(window.rows_area->horizontalScrollBar()->isVisible()) << "the list scrolls sideways";
    const QWidget* viewport = window.rows_area->viewport();
    for (const auto& [key, box] : window.boxes) {
        ASSERT_TRUE(box);
        SCOPED_TRACE(key.toStdString());
        EXPECT_GE(box->width(), needed_width(box)) << "the text of \"" << box->text().toStdString() << "\" is cut";
        const int left = box->mapTo(viewport, QPoint(0, 0)).x();
        EXPECT_GE(left, 0);
        EXPECT_LE(left + box->width(), viewport->width()) << "beyond the right edge of the list";
    }

    // The headings, buttons and the other boxes of the window show their whole texts too.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
            << label->text().toStdString();
    }
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        if (!button->isVisible() || button->text().isEmpty()) continue;
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()))
            << button->text().toStdString();
    }
    for (const QCheckBox* box : window.findChildren<QCheckBox*>())
        if (box->isVisible()) { EXPECT_GE(box->width(), needed_width(box)) << box->text().toStdString(); }

    // Under Xvfb with SORVIK_SCREENS_DIR set, the window as a person sees it.
    const QString screens = qEnvironmentVariable("SORVIK_SCREENS_DIR");
    if (!screens.isEmpty() && QGuiApplication::platformName() == QStringLiteral("xcb")) {
        QDir().mkpath(screens);
        EXPECT_TRUE(window.grab().save(QDir(screens).filePath(QStringLiteral("extract_window_default_size.png"))));
    }
    window.close();
}

}  // namespace
}  // namespace sorvik::test
