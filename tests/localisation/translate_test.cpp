#include "localisation/translate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "langtest_util.h"

namespace dovev {
namespace {

using testing::LangLine;
using testing::Oem;
using testing::TempDir;

// Starts the localisation from a file written for the test and records what it reports.
class TranslateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSysMessageHandler([this](std::string_view text, std::string_view title) {
            shown.push_back(std::string(title) + ": " + std::string(text));
        });
    }
    void TearDown() override
    {
        SetSysMessageHandler([](std::string_view, std::string_view) {});
        StartLocalisationFrom(dir.Path() + "/none");  // leave the built-in texts behind
        SetSysMessageHandler({});
    }
    void StartWith(std::initializer_list<std::string> lines)
    {
        StartLocalisationFrom(dir.WriteLines("KLV.LNG", lines));
    }
    TempDir dir;
    std::vector<std::string> shown;
};

TEST_F(TranslateTest, WithoutALanguageFileTheBuiltInTextsStay)
{
    StartLocalisationFrom(dir.Path() + "/KLV.LNG");
    EXPECT_EQ(shown, std::vector<std::string>{"Error: Localization Error, ErrCode 1"});
    EXPECT_EQ(LangMode(), lmBuiltIn);
    EXPECT_FALSE(LangLoaded());
    EXPECT_EQ(TranslateMsg("  Выход  "), "  Выход  ");
    EXPECT_EQ(YesCaption(), "&Да");
    EXPECT_EQ(NoCaption(), "&Нет");
    EXPECT_EQ(CancelCaption(), "Отмена");
}

TEST_F(TranslateTest, TheRussianEditionsFileStartsQuietlyWithTheBuiltInTexts)
{
    // The file the Russian edition installs beside the program.
    StartLocalisationFrom(DOVEV_RUSSIAN_LNG);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(LangMode(), lmBuiltIn);
    EXPECT_EQ(TranslateMsg("  Выход  "), "  Выход  ");
    EXPECT_EQ(YesCaption(), "&Да");

    // Any file that changes no text is taken the same way, after a translating one too.
    StartWith({LangLine("Выход", "Exit")});
    ASSERT_EQ(LangMode(), lmLangFile);
    StartWith({"# Russian", LangLine("Выход", "Выход"), Oem("Файл"), ""});
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(LangMode(), lmBuiltIn);
    EXPECT_EQ(TranslateMsg("Выход"), "Выход");

    // One entry that translates makes it a translated edition.
    StartWith({LangLine("Выход", "Выход"), LangLine("Файл", "File")});
    EXPECT_EQ(LangMode(), lmLangFile);
    EXPECT_EQ(TranslateMsg("Файл"), "File");

    // The file deleted: the box again.
    StartLocalisationFrom(dir.Path() + "/deleted/KLV.LNG");
    EXPECT_EQ(shown, std::vector<std::string>{"Error: Localization Error, ErrCode 1"});
}

TEST_F(TranslateTest, TheProgramsStartBesideTheirEditionsFileWithoutABox)
{
    // The build puts the edition's file beside the programs, as installing does.
    StartLocalisation();
    EXPECT_TRUE(shown.empty());
}

TEST_F(TranslateTest, AFileOfCommentsIsErrorThreeAndAFailedStartForgetsAnEarlierTable)
{
    StartWith({LangLine("Выход", "Exit")});
    ASSERT_EQ(LangMode(), lmLangFile);
    StartWith({"# nothing but", "# comments"});
    EXPECT_EQ(shown, std::vector<std::string>{"Error: Localization Error, ErrCode 3"});
    EXPECT_EQ(LangMode(), lmBuiltIn);
    EXPECT_EQ(TranslateMsg("Выход"), "Выход");
}

TEST_F(TranslateTest, WithALanguageFileMessagesAreTranslated)
{
    StartWith({"# English", LangLine("Выход", "Exit"), LangLine("&Запомнить", "&Save"),
               LangLine("Отказаться от изменений?", "Discard the changes?")});
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(LangMode(), lmLangFile);
    EXPECT_EQ(TranslateMsg("  Выход  "), "  Exit  ");
    EXPECT_EQ(TranslateMsg("&Запомнить"), "&Save");
    EXPECT_EQ(TranslateMsg("Запомнить"), "Запомнить");  // the accelerator is part of the key
    EXPECT_EQ(TranslateMsg("Отказаться от изменений?"), "Discard the changes?");
    EXPECT_EQ(TranslateMsg("Выход."), "Exit.");
    EXPECT_EQ(TranslateMsg(""), "");
    EXPECT_EQ(YesCaption(), "&Yes");
    EXPECT_EQ(NoCaption(), "&No");
    EXPECT_EQ(CancelCaption(), "Cancel");
}

TEST_F(TranslateTest, TheCopyrightMarkStopsTranslation)
{
    StartWith({LangLine("©Выход", "Exit"), LangLine("Выход", "Exit")});
    EXPECT_EQ(TranslateMsg("©Выход"), "©Выход");
    EXPECT_EQ(TranslateMsg("© Ђ"), "© Ђ");        // not even through the code pages
    EXPECT_EQ(TranslateMsg(" ©Выход"), " Exit");  // only as the very first character
    // Elsewhere "©" is byte A9, which code page 866 reads as a letter, so it comes back as
    // that letter like any other such byte.
    EXPECT_EQ(TranslateMsg("Выход ©"), "Выход й");
}

TEST_F(TranslateTest, EveryTextPassesThroughCodePages1251And866)
{
    for (bool withFile : {false, true}) {
        if (withFile)
            StartWith({LangLine("Выход", "Exit")});
        else
            StartLocalisationFrom(dir.Path() + "/none");
        EXPECT_EQ(TranslateMsg("Ђ"), "А");                    // 1251 byte 80 is "А" in 866
        EXPECT_EQ(TranslateMsg("€ 5"), "И 5");                // 1251 byte 88 is "И" in 866
        EXPECT_EQ(TranslateMsg("中文"), "??");                // not in code page 1251
        EXPECT_EQ(TranslateMsg("Ёжик ї є і"), "Ёжик ї є і");  // all 72 letters survive
        EXPECT_EQ(TranslateMsg("AbC 1.5e3"), "AbC 1.5e3");
    }
}

TEST_F(TranslateTest, LongTextsAreCutWithoutBreakingACharacter)
{
    StartLocalisationFrom(dir.Path() + "/none");
    std::string russian;
    for (int i = 0; i < 300; ++i)
        russian += "ж";
    const std::string out = TranslateMsg(russian);
    EXPECT_LE(out.size(), 255u);
    EXPECT_EQ(out, russian.substr(0, 254));  // 127 whole letters of two bytes
    EXPECT_EQ(TranslateMsg(std::string(300, 'a')), std::string(255, 'a'));
}

TEST_F(TranslateTest, TooManyLinesIsReportedButTheFileIsUsed)
{
    std::string bytes;
    for (int i = 0; i < 900; ++i)
        bytes += LangLine("Строка " + std::to_string(i), "Line " + std::to_string(i)) + "\r\n";
    bytes += LangLine("Выход", "Exit") + "\r\n";
    StartLocalisationFrom(dir.Write("KLV.LNG", bytes));
    EXPECT_EQ(shown,
              std::vector<std::string>{"Error: Localization error-too many lines in KLV.LNG"});
    EXPECT_EQ(LangMode(), lmLangFile);
    EXPECT_EQ(TranslateMsg("Строка 899"), "Line 899");
    EXPECT_EQ(TranslateMsg("Выход"), "Выход");  // the 901st entry was dropped
}

TEST_F(TranslateTest, StaticTextsAreTranslatedLineByLine)
{
    StartWith({LangLine("Строка 1", "Line 1"), LangLine("Строка 2", "Line 2")});
    EXPECT_EQ(TranslateStaticText("Строка 1\r\nСтрока 2"), "Line 1\r\nLine 2");
    EXPECT_EQ(TranslateStaticText("Строка 1\r\nСтрока 2\r\n"), "Line 1\r\nLine 2\r\n");
    EXPECT_EQ(TranslateStaticText("Строка 1\n\nСтрока 2"), "Line 1\n\nLine 2");
    EXPECT_EQ(TranslateStaticText(" Строка 2 \r\nДругое"), " Line 2 \r\nДругое");
    EXPECT_EQ(TranslateStaticText(""), "");
}

}  // namespace
}  // namespace dovev
