/*
 * Runs the main window's viewing commands. The details command reads a system and may open the
 * details window, the view-file command asks for a name and hands it to ViewTextFile, and About
 * shows its window. ViewTextFile passes the name through CheckViewStart, reads the whole file
 * once, and only then builds the view/edit window from those lines in the file's code page,
 * translating the form before it is shown.
 */
#include "viewers/viewcmd.h"

#include "localisation/qtranslate.h"
#include "localisation/translate.h"
#include "localisation/translateform.h"
#include "platform/files.h"
#include "platform/qtext.h"
#include "sysdesc/pathtext.h"
#include "ui/dialogseam.h"
#include "ui/msgbox.h"
#include "viewers/detunit.h"
#include "viewers/impedit.h"
#include "viewers/klvabout.h"
#include "viewers/textview.h"

namespace dovev {

namespace {

// The open dialog's filter, each piece translated on its own: the solver's result files, text
// files, the catalogue's own system files, and every file.
QString ViewFileFilter()
{
    // Each piece is a description|pattern pair, and every piece after the first starts with its
    // own separator, so the translated pieces join as they are.
    const std::string filter =
        TranslateMsg("Файлы данных *.DAT|*.DAT") + TranslateMsg("|Файлы решений *.SOL|*.SOL") +
        TranslateMsg("|Файлы пространственных объектов *.3D|*.3D") +
        TranslateMsg("|Текстовые файлы *.TXT|*.TXT") + TranslateMsg("|Файлы систем *.EQN|*.EQN") +
        TranslateMsg("|Все файлы *.*|*.*");
    return platform::ToQString(filter);
}

}  // namespace

void RunDetailsCommand(const std::string& eqnPath, const std::string& rowCaption, TDynSys& sys,
                       TDetailsFields& fields, TForm6& form)
{
    // The message and the window are independent: a read can report a text and still show the
    // window, or show neither.
    const TDetailsRead read = ReadForDetails(eqnPath, rowCaption, sys, fields);
    if (!read.Message.empty())
        ShowInfoMsg(read.Message);
    if (read.ShowWindow)
        form.exec();
}

void RunViewFileCommand(TFileChoice& openDialog, const std::string& initialDir, QWidget* parent)
{
    openDialog.Mode = TFileChoice::fmOpen;
    openDialog.Title = Tr("Имя файла для просмотра/редактирования ...");
    openDialog.Filter = ViewFileFilter();
    openDialog.DefaultExt = platform::ToQString(ExtOfPath("*.SOL"));
    openDialog.InitialDir = platform::ToQString(initialDir);
    // A cancelled dialog ends the command; only a chosen name goes on to the checks in
    // ViewTextFile.
    if (DialogSeam().ChooseFile(openDialog))
        ViewTextFile(platform::ToUtf8(openDialog.FileName), parent);
}

int ViewTextFile(const std::string& fileName, QWidget* parent)
{
    switch (CheckViewStart(fileName)) {
    case TViewStart::vsNoName:
        ShowErrMsg("Файл не задан");
        return mrNotShown;
    case TViewStart::vsMissing:
        ShowErrMsg(MissingFileText(fileName));
        return mrNotShown;
    case TViewStart::vsAskLarge:
        // Declining returns before the file is read, so a large file is read only when the user
        // agrees.
        if (!AskYesNo(LargeFileQuestion(fileName)))
            return mrNotShown;
        break;
    case TViewStart::vsShow:
        break;
    }
    // Read once, before the window is made: what the user edits is what was read.
    const std::optional<std::string> bytes = platform::ReadFileBytes(fileName);
    if (!bytes) {
        ShowErrMsg(ReadFailedText(fileName));
        return mrNotShown;
    }
    const platform::TByteCodePage codePage = ViewCodePage(fileName);
    // The window receives the code page its lines were decoded with, together with those lines.
    TForm10 form(fileName, ViewedLines(*bytes, codePage), codePage, parent);
    TranslateForm(&form);
    // The modal window's result becomes the command's result.
    return form.exec();
}

void ShowAbout(TForm7& form)
{
    form.exec();
}

}  // namespace dovev
