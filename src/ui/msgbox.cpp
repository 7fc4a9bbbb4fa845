/*
 * Builds a TMessageBox from a kind and a UTF-8 text, then hands it to whichever seam DialogSeam
 * gives. The caption joins the program name, held in a function-local string that
 * SetMessageBoxProgramName replaces, to a translated word for the kind. The text is cut to 255
 * bytes and then translated. The buttons depend only on the kind: Yes and No for a confirmation,
 * OK for the rest.
 */
#include "ui/msgbox.h"

#include <string>

#include "localisation/qtranslate.h"
#include "localisation/translate.h"
#include "platform/qtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

constexpr std::size_t MaxMessageBytes =
    255;  // a message is a short string, cut at a whole character

std::string_view CaptionWord(TMsgType type)
{
    switch (type) {
    case mtWarning:
        return "предупреждение";
    case mtInformation:
        return "информация";
    case mtError:
        return "ошибка!";
    case mtConfirmation:
        return "подтверждение";
    }
    // Reached only by a value outside the enum, which gets an empty word.
    return {};
}

std::vector<TMsgButton> ButtonsOf(TMsgType type)
{
    if (type == mtConfirmation)
        return {{mrYes, platform::ToQString(YesCaption())},
                {mrNo, platform::ToQString(NoCaption())}};
    // The OK caption is the same in every language and is not translated.
    return {{mrOk, "OK"}};
}

std::string& ProgramName()
{
    // The name starts as AppTitle; SetMessageBoxProgramName replaces it for every box made
    // afterwards.
    static std::string name(AppTitle);
    return name;
}

}  // namespace

void SetMessageBoxProgramName(std::string_view name)
{
    ProgramName() = name;
}

TMessageBox MakeMessageBox(TMsgType type, std::string_view utf8Text)
{
    TMessageBox box;
    box.Type = type;
    // The prefix is the program's name and is never translated.
    box.Caption = platform::ToQString(ProgramName() + " - " + TranslateMsg(CaptionWord(type)));
    // The text is cut before it is translated, so the lookup uses the cut text.
    box.Text = Tr(CutUtf8(utf8Text, MaxMessageBytes));
    box.Buttons = ButtonsOf(type);
    return box;
}

void ShowWarnMsg(std::string_view utf8Text)
{
    DialogSeam().ShowMessageBox(MakeMessageBox(mtWarning, utf8Text));
}

void ShowInfoMsg(std::string_view utf8Text)
{
    DialogSeam().ShowMessageBox(MakeMessageBox(mtInformation, utf8Text));
}

void ShowErrMsg(std::string_view utf8Text)
{
    DialogSeam().ShowMessageBox(MakeMessageBox(mtError, utf8Text));
}

bool AskYesNo(std::string_view utf8Text, int defaultResult)
{
    TMessageBox box = MakeMessageBox(mtConfirmation, utf8Text);
    box.DefaultResult = defaultResult;
    // Any other result, No or mrCancel from a closed box, gives false.
    return DialogSeam().ShowMessageBox(box) == mrYes;
}

bool AskYesNoText(std::string_view utf8Text, int defaultResult)
{
    // Made with an empty text only for its caption and buttons; the whole text is then set without
    // Tr or the cut.
    TMessageBox box = MakeMessageBox(mtConfirmation, {});
    box.Text = platform::ToQString(std::string(utf8Text));
    box.DefaultResult = defaultResult;
    return DialogSeam().ShowMessageBox(box) == mrYes;
}

}  // namespace dovev
