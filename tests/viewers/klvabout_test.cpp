/*
 * Tests for the About window TForm7. The window shows the program's texts and a clickable guide
 * address. Double clicks on the top picture cycle its pictures, and double clicks on the lower
 * picture open an article chosen by the current language. Links go to the recorder's handler, and
 * a warning goes through the scripted dialogs when the handler cannot start. Mouse input is sent
 * as synthetic events at a fixed point inside the widget.
 */
#include "viewers/klvabout.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "localisation/translate.h"
#include "localisation/translateform.h"
#include "ui/scripteddialogs.h"
#include "viewers/links.h"
#include "windows_testutil.h"

namespace {

using namespace dovev;
using viewers_test::TStartRecorder;

// One synchronous double-click event, sent straight to the widget without a press before it.
void DoubleClick(QWidget* widget)
{
    const QPointF at(5, 5);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void Click(QWidget* widget)
{
    const QPointF at(5, 5);
    // The release carries no buttons held, since the left button is up after it.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

class AboutWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSysMessageHandler([](std::string_view, std::string_view) {});
        StartLocalisationFrom(dir_.filePath("missing.LNG").toStdString());
    }
    // Tests switch to English, so the built-in texts are loaded again for whatever runs next.
    void TearDown() override { StartLocalisationFrom(dir_.filePath("missing.LNG").toStdString()); }

    template <typename T>
    T* Find(const char* name)
    {
        T* widget = form_.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QTemporaryDir dir_;
    TScriptedDialogs dialogs_;
    TUseDialogSeam seam_{dialogs_};
    TStartRecorder recorder_;
    // The guide address given here is the text shown in StaticText4.
    TForm7 form_{recorder_.Handler(), "file:///usr/share/doc/dovev/README.md"};
};

TEST_F(AboutWindowTest, NamesTheProgramAndShowsTheGuideAddressAsALink)
{
    form_.show();
    EXPECT_EQ(form_.windowTitle(), "О программе");
    EXPECT_EQ(Find<QLabel>("StaticText1")->text(),
              "DOVEV-программа для изучения\nдинамических систем");
    EXPECT_EQ(Find<QLabel>("StaticText2")->text(),
              "Математика позволяет \nуправлять Вселенной ...");
    QLabel* link = Find<QLabel>("StaticText4");
    EXPECT_EQ(link->text().toStdString(), "file:///usr/share/doc/dovev/README.md");
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(Find<QPushButton>("BitBtn1")->isDefault());

    // A single click on the address label hands the address to the handler.
    Click(link);
    EXPECT_EQ(recorder_.Links(), std::vector<std::string>{"file:///usr/share/doc/dovev/README.md"});
    Find<QPushButton>("BitBtn1")->click();
    EXPECT_EQ(form_.result(), mrOk);
}

TEST_F(AboutWindowTest, DoubleClicksCycleTheTopPictureAndOpenTheArticleOfTheLanguage)
{
    form_.show();
    QLabel* strip = Find<QLabel>("Image2");
    const std::array<QPixmap, AboutStripCount> pictures = AboutStripPictures();
    const auto showing = [&](int i) {
        return strip->pixmap().toImage() == pictures[std::size_t(i)].toImage();
    };
    EXPECT_TRUE(showing(0));
    for (const int next : {1, 2, 0, 1}) {
        DoubleClick(strip);
        EXPECT_TRUE(showing(next)) << next;
    }
    EXPECT_FALSE(pictures[0].toImage() == pictures[1].toImage());

    DoubleClick(Find<QLabel>("Image1"));
    // The address is chosen at each double click from the localisation loaded then: first the
    // built-in one, then English.
    StartLocalisationFrom(DOVEV_ENGLISH_LNG);
    DoubleClick(Find<QLabel>("Image1"));
    EXPECT_EQ(recorder_.Links(),
              (std::vector<std::string>{std::string(EncyclopediaAddress(lmBuiltIn)),
                                        "https://en.wikipedia.org/wiki/Dynamical_system"}));
    form_.done(mrOk);
}

TEST_F(AboutWindowTest, AnArticleThatCannotBeOpenedIsNamedInAWarning)
{
    recorder_.Starts = false;
    form_.show();
    DoubleClick(Find<QLabel>("Image1"));
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0].Type, mtWarning);
    EXPECT_EQ(dialogs_.Shown[0].Text.toStdString(),
              "Не удалось открыть ссылку " + std::string(EncyclopediaAddress(lmBuiltIn)));
    form_.done(mrOk);
}

TEST_F(AboutWindowTest, TheEnglishEditionTranslatesEveryText)
{
    StartLocalisationFrom(DOVEV_ENGLISH_LNG);
    // This form is built after English is loaded, and TranslateForm is applied to it. The "&" in
    // "&OK" marks the button's keyboard mnemonic.
    TForm7 english(recorder_.Handler(), "https://dovev.example/guide");
    TranslateForm(&english);
    english.show();
    EXPECT_EQ(english.windowTitle(), "About");
    EXPECT_EQ(english.findChild<QLabel*>("StaticText1")->text(),
              "DOVEV, a program for studying\ndynamical systems");
    EXPECT_EQ(english.findChild<QPushButton*>("BitBtn1")->text(), "&OK");
    english.done(mrOk);
}

}  // namespace
