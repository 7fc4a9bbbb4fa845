/*
 * Checks the message-box helpers: the four kinds of box with their captions, buttons and answers,
 * and translation through a language file. Also covers the cut of long texts at a whole UTF-8
 * character, the Qt file-filter conversion, the scripted file chooser, the program name in
 * captions, and the real Qt box's width and default button. Boxes go through TUseDialogSeam to
 * TScriptedDialogs, which records them and returns scripted answers. Each fixture test starts and
 * ends with a language file that does not exist, so the built-in Russian texts apply unless
 * LoadLanguageFile writes one.
 */
#include "ui/msgbox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

#include "localisation/translate.h"
#include "platform/codepage1251.h"
#include "sysdesc/textutil.h"
#include "ui/qtdialogs.h"
#include "ui/scripteddialogs.h"

namespace {

using namespace dovev;

std::string Oem(const std::string& utf8)
{
    // Language files are written in the OEM code page, so UTF-8 goes to 1251 first and then to
    // OEM.
    return AnsiToOemStr(dovev::platform::Utf8ToAnsi(utf8));
}

// Runs with the built-in texts unless a test loads a language file.
class MsgBoxTest : public ::testing::Test {
protected:
    void SetUp() override { StartLocalisationFrom(NoLanguageFile()); }
    // Restoring in TearDown keeps a loaded language from reaching later tests.
    void TearDown() override { StartLocalisationFrom(NoLanguageFile()); }
    // The path lies in the temporary directory and is never created, so the built-in texts stay in
    // use.
    std::string NoLanguageFile() const { return tmp_.path().toStdString() + "/missing.LNG"; }
    void LoadLanguageFile(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        const std::string path = tmp_.path().toStdString() + "/KLV.LNG";
        std::ofstream out(path, std::ios::binary);
        for (const auto& [key, text] : entries)
            out << Oem(key) << char(253) << Oem(text) << "\r\n";
        out.close();
        StartLocalisationFrom(path);
        // Fails the test if the file was not taken up as a language file.
        ASSERT_EQ(LangMode(), lmLangFile);
    }
    QTemporaryDir tmp_;
    TScriptedDialogs dialogs_;
    TUseDialogSeam seam_{dialogs_};
};

TEST_F(MsgBoxTest, FourBoxesWithTheirCaptionsIconsAndButtons)
{
    ShowWarnMsg("Выберите систему для исследования");
    ShowInfoMsg("Файл удален");
    ShowErrMsg("Ошибка при удалении файла");
    // Scripts the answer for the next box only, which here is the question.
    dialogs_.AnswerNext(mrYes);
    EXPECT_TRUE(AskYesNo("Вы уверены?"));

    ASSERT_EQ(dialogs_.Shown.size(), 4u);
    struct Expected {
        TMsgType type;
        const char* caption;
        const char* text;
    };
    const Expected expected[] = {
        {mtWarning, "DOVEV - предупреждение", "Выберите систему для исследования"},
        {mtInformation, "DOVEV - информация", "Файл удален"},
        {mtError, "DOVEV - ошибка!", "Ошибка при удалении файла"},
        {mtConfirmation, "DOVEV - подтверждение", "Вы уверены?"},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const TMessageBox& box = dialogs_.Shown[i];
        EXPECT_EQ(box.Type, expected[i].type) << i;
        EXPECT_EQ(box.Caption, QString::fromUtf8(expected[i].caption)) << i;
        EXPECT_EQ(box.Text, QString::fromUtf8(expected[i].text)) << i;
    }
    // The three notices each have a single OK button; the question's buttons are checked
    // separately.
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(dialogs_.Shown[i].Buttons.size(), 1u);
        EXPECT_EQ(dialogs_.Shown[i].Buttons[0].Result, mrOk);
    }
}

TEST_F(MsgBoxTest, AskYesNoIsTrueOnlyForYes)
{
    const struct {
        int answer;
        bool result;
    } cases[] = {{mrYes, true}, {mrNo, false}, {mrCancel, false}};
    for (const auto& c : cases) {
        dialogs_.AnswerNext(c.answer);
        EXPECT_EQ(AskYesNo("Перезаписать?"), c.result) << c.answer;
    }
    // A question nobody answers was closed with the window's close box.
    EXPECT_FALSE(AskYesNo("Перезаписать?"));
    // The unanswered question is counted, so a test can tell it from a scripted No.
    EXPECT_EQ(dialogs_.UnansweredQuestions, 1);
}

TEST_F(MsgBoxTest, RussianButtonsWithoutLanguageFile)
{
    AskYesNo("Вы уверены?");
    // The buttons keep their order, Yes first and No second; & marks the accelerator letter.
    const std::vector<TMsgButton>& buttons = dialogs_.Shown.at(0).Buttons;
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].Result, mrYes);
    EXPECT_EQ(buttons[0].Caption, QString::fromUtf8("&Да"));
    EXPECT_EQ(buttons[1].Result, mrNo);
    EXPECT_EQ(buttons[1].Caption, QString::fromUtf8("&Нет"));
}

TEST_F(MsgBoxTest, LanguageFileTranslatesTextAndCaptionWordButNotThePrefix)
{
    // The keys are the Russian texts, and only these three get translations.
    LoadLanguageFile({{"подтверждение", "confirmation"},
                      {"Вы уверены?", "Are you sure?"},
                      {"Ошибка при удалении файла", "Error deleting file"}});
    AskYesNo("Вы уверены?");
    // The text is looked up by its start: the translated key replaces that part and the path after
    // it stays as given.
    ShowErrMsg("Ошибка при удалении файла /cat/x.EQN");
    const TMessageBox& question = dialogs_.Shown.at(0);
    EXPECT_EQ(question.Caption, "DOVEV - confirmation");
    EXPECT_EQ(question.Text, "Are you sure?");
    // The button captions turn English with this language file even though it has no entries for
    // them.
    EXPECT_EQ(question.Buttons.at(0).Caption, "&Yes");
    EXPECT_EQ(question.Buttons.at(1).Caption, "&No");
    // No entry for the caption word: it stays Russian, behind the same prefix.
    EXPECT_EQ(dialogs_.Shown.at(1).Caption, QString::fromUtf8("DOVEV - ошибка!"));
    EXPECT_EQ(dialogs_.Shown.at(1).Text, "Error deleting file /cat/x.EQN");
}

TEST_F(MsgBoxTest, LongMessageIsCutAtAWholeCharacter)
{
    std::string text = "xy";
    while (text.size() < 400)
        text += "Ж";  // two bytes each, so byte 255 falls inside a letter
    ShowWarnMsg(text);
    const QByteArray shown = dialogs_.Shown.at(0).Text.toUtf8();
    // "xy" is two bytes, so every letter ends at an even offset. A cut at 255 would split a
    // letter, so the text drops back to 254 bytes.
    EXPECT_EQ(shown.size(), 254);
    EXPECT_EQ(shown.toStdString(), text.substr(0, 254));
}

TEST(QtFileFilterTest, PairsBecomeQtFilters)
{
    // Each description|pattern pair becomes "description (patterns)", with pairs joined by ";;".
    // An upper-case extension gains its lower-case form, and *.* becomes *.
    EXPECT_EQ(QtFileFilter(QString::fromUtf8("Динамическая система *.EQN|*.EQN|Все файлы *.*|*.*")),
              QString::fromUtf8("Динамическая система *.EQN (*.EQN *.eqn);;Все файлы *.* (*)"));
    EXPECT_EQ(QtFileFilter("Data|*.DAT;*.sol"), "Data (*.DAT *.dat *.sol)");
    // Empty text, or text with no bar and pattern, gives no filter.
    EXPECT_EQ(QtFileFilter(""), "");
    EXPECT_EQ(QtFileFilter("odd entry without pattern"), "");
}

TEST(ScriptedDialogsTest, ChoosersTakeScriptedPathsAndKeepTheRequest)
{
    TScriptedDialogs dialogs;
    TFileChoice choice;
    choice.Mode = TFileChoice::fmSave;
    choice.Title = "Сохранить файл как ...";
    // Scripted choices are used in order, and nullopt makes the chooser report a cancel.
    dialogs.ChooseNext(QString("/cat/new.EQN"));
    dialogs.ChooseNext(std::nullopt);
    EXPECT_TRUE(dialogs.ChooseFile(choice));
    EXPECT_EQ(choice.FileName, "/cat/new.EQN");
    EXPECT_FALSE(dialogs.ChooseFile(choice));
    EXPECT_FALSE(dialogs.ChooseFile(choice));  // nothing scripted: cancelled
    // Every request is kept, including the cancelled ones.
    ASSERT_EQ(dialogs.Choosers.size(), 3u);
    EXPECT_EQ(dialogs.Choosers[0].Title, QString::fromUtf8("Сохранить файл как ..."));
    EXPECT_EQ(dialogs.Choosers[1].FileName, "/cat/new.EQN");  // as it was offered
}

}  // namespace

namespace {

TEST(MsgBoxCaptionTest, TheProgramNamesItselfInEveryCaption)
{
    using namespace dovev;
    // The name is set for the whole process, so it is put back before any check can fail and end
    // the test.
    SetMessageBoxProgramName("KLV");
    const TMessageBox box = MakeMessageBox(mtWarning, "x");
    SetMessageBoxProgramName(AppTitle);
    EXPECT_EQ(box.Caption, QString::fromUtf8("KLV - предупреждение"));
    EXPECT_EQ(MakeMessageBox(mtWarning, "x").Caption, QString::fromUtf8("DOVEV - предупреждение"));
}

}  // namespace

namespace {

using namespace dovev;

// The real box is made but never run: its size and default button are what the user meets.
TEST(QtMessageBox, IsWideEnoughForItsCaptionAndDefaultsAsAsked)
{
    // Both defaults are tried, to show that either button can be made the default.
    for (const int defaultResult : {mrYes, mrNo}) {
        TMessageBox box = MakeMessageBox(mtConfirmation, "Да?");
        box.DefaultResult = defaultResult;
        std::map<QAbstractButton*, int> results;
        const std::unique_ptr<QMessageBox> dialog = MakeQtMessageBox(box, nullptr, results);
        // Non-modal, so show returns and the box can be measured without running its loop.
        dialog->setWindowModality(Qt::NonModal);
        dialog->show();
        QApplication::processEvents();
        // TitledBoxWidth is more than the caption's own text advance, and the box is at least that
        // wide.
        EXPECT_GE(dialog->width(), TitledBoxWidth(box.Caption));
        EXPECT_GT(TitledBoxWidth(box.Caption),
                  QFontMetrics(dialog->font()).horizontalAdvance(box.Caption));
        ASSERT_NE(dialog->defaultButton(), nullptr);
        // The results map ties each Qt button to its result code, so the default button's code
        // must be the one asked for.
        EXPECT_EQ(results.at(static_cast<QAbstractButton*>(dialog->defaultButton())),
                  defaultResult);
        dialog->hide();
    }
}

}  // namespace

namespace {

using namespace dovev;

TEST(AskYesNoText, ShowsAComposedTextWholeWithItsDefault)
{
    // A missing language file leaves the built-in texts in use.
    dovev::StartLocalisationFrom("/nonexistent/KLV.LNG");
    TScriptedDialogs dialogs;
    TUseDialogSeam seam(dialogs);
    // The text is longer than the 254 bytes that other boxes keep and has a line break.
    const std::string text = "Вопрос?\n" + std::string(300, 'x');
    dialogs.AnswerNext(mrYes);
    EXPECT_TRUE(AskYesNoText(text, mrNo));
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Text.toStdString(), text) << "neither cut nor translated";
    EXPECT_EQ(dialogs.Shown[0].Type, mtConfirmation);
    EXPECT_EQ(dialogs.Shown[0].DefaultResult, mrNo);
}

}  // namespace
