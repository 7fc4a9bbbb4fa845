#include "localisation/qtlanguage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QFileDialog>
#include <QLabel>

#include "localisation/translate.h"

namespace dovev {
namespace {

// The widget library's own label in its file chooser, as a chooser made now shows it.
QString FileChooserLookIn()
{
    QFileDialog chooser;
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    const QLabel* label = chooser.findChild<QLabel*>("lookInLabel");
    return label ? label->text() : QString();
}

class EditionLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSysMessageHandler([](std::string_view, std::string_view) {});
    }
    void TearDown() override
    {
        // Leave the widget library in its own language for the other tests.
        Start(DOVEV_ENGLISH_LNG);
        StartLocalisationFrom("/nonexistent/KLV.LNG");
        QLocale::setDefault(QLocale::c());
        SetSysMessageHandler({});
    }
    static void Start(const char* langFile)
    {
        StartLocalisationFrom(langFile);
        UseEditionLanguage();
    }
};

TEST_F(EditionLanguageTest, TheRussianEditionHasTheWidgetLibrarysTextsAndItsDatesInRussian)
{
    Start(DOVEV_RUSSIAN_LNG);
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 16), QLocale::ShortFormat), "16.12.2026");
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
    EXPECT_NE(FileChooserLookIn(), "Look in:");
    EXPECT_FALSE(FileChooserLookIn().isEmpty());

    // The English edition after it takes the Russian texts away again.
    Start(DOVEV_ENGLISH_LNG);
    EXPECT_EQ(QLocale().language(), QLocale::English);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
    EXPECT_EQ(FileChooserLookIn(), "Look in:");

    // No language file at all is the Russian program too.
    Start("/nonexistent/KLV.LNG");
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
    EXPECT_NE(FileChooserLookIn(), "Look in:");
}

TEST(EditionLocale, TheUsersOwnLocaleStaysWhenItSpeaksTheEditionsLanguage)
{
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    const QLocale ukrainianRussian(QLocale::Russian, QLocale::Ukraine);
    EXPECT_EQ(EditionLocale(lmLangFile, british), british);
    EXPECT_EQ(EditionLocale(lmLangFile, ukrainianRussian), QLocale(QLocale::English));
    EXPECT_EQ(EditionLocale(lmBuiltIn, ukrainianRussian), ukrainianRussian);
    EXPECT_EQ(EditionLocale(lmBuiltIn, british), QLocale(QLocale::Russian));
    EXPECT_EQ(EditionLocale(lmBuiltIn, QLocale::c()), QLocale(QLocale::Russian));
}

}  // namespace
}  // namespace dovev
