// Qt's own texts follow the system language: with a Korean locale the standard buttons of a
// message box read "예", "아니오", "취소"; with English they stay as Qt writes them.
#include "app/ui/startup.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

QStringList button_texts(QMessageBox::StandardButtons buttons) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("x"), buttons);
    QStringList out;
    for (QAbstractButton* b : box.buttons()) out << b->text().remove(QLatin1Char('&'));
    out.sort();
    return out;
}

TEST(QtTranslation, KoreanLocaleTranslatesTheStandardButtons) {
    QTranslator* ko = sorvik::install_qt_translation(QLocale(QLocale::Korean, QLocale::SouthKorea));
    ASSERT_TRUE(ko) << "qtbase_ko.qm (qt6-translations-l10n) is installed";
    const QStringList korean = button_texts(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCoreApplication::removeTranslator(ko);
    delete ko;
    for (const QString& t : korean) {
        EXPECT_NE(t, QStringLiteral("Yes"));
        EXPECT_NE(t, QStringLiteral("No"));
        EXPECT_NE(t, QStringLiteral("Cancel"));
    }
    EXPECT_TRUE(korean.contains(QStringLiteral("취소"))) << korean.join(',').toStdString();

    EXPECT_EQ(button_texts(QMessageBox::Ok | QMessageBox::Cancel), QStringList({"Cancel", "OK"}));
}

}  // namespace
