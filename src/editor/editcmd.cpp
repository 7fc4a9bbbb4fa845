/*
 * The editor's entry points. RunEditCommand takes the file name from the path, clears the record,
 * and reads it through ReadSystemToEdit. It then opens the modal editor through EditSystem, and
 * writes a saved edit back with ReplaceEqnFile using the platform's temporary edit name. Read
 * failures go to the callback that is passed in; save failures go to an error box. The result
 * tells the caller whether the title changed, which is the only case in which the list needs
 * refreshing.
 */
#include "editor/editcmd.h"

#include <filesystem>

#include "catalogue/fileops.h"
#include "editor/editunit.h"
#include "localisation/translate.h"
#include "platform/atomicfile.h"
#include "platform/fspath.h"
#include "sysdesc/pathtext.h"
#include "ui/msgbox.h"

namespace dovev {

int EditSystem(TDynSys& sys, TForm2& editor, const std::string& caption)
{
    // Reset here so that Modified reflects only this session's edits; the editor's discard button
    // asks for confirmation only when it is set.
    sys.Modified = false;
    editor.SetEditorCaption(caption);
    return editor.exec();
}

int EditSystemAgain(TForm2& editor)
{
    return editor.exec();
}

bool ReadSystemToEdit(const std::string& eqnPath, const std::string& fileName, TDynSys& sys,
                      void (*readFailed)(std::string_view))
{
    std::uint8_t code = rcOk;
    ReadEqnFile(eqnPath, sys, code);
    if (code != rcOk && code != rcCheckFailed) {
        readFailed(TranslateMsg("Ошибка при чтении файла ") + fileName);
        return false;
    }
    if (code == rcCheckFailed)
        ShowWarnMsg(TranslateMsg("Синтаксические ошибки в уравнениях системы ") + fileName);
    return true;
}

bool RunEditCommand(TDynSys& sys, TForm2& editor, const std::string& eqnPath)
{
    const std::string fileName = platform::FromFsPath(platform::ToFsPath(eqnPath).filename());
    // Cleared first so that no field the read leaves alone keeps a value from an earlier system.
    ClearDynSys(sys);
    if (!ReadSystemToEdit(eqnPath, fileName, sys, ShowWarnMsg))
        return false;
    // The title as read is kept as a copy, for comparison once the edit has been saved.
    const std::string titleRead = sys.Title.str();

    const std::string caption =
        TranslateMsg("Редактирование описания динамической системы-") + NameOfPath(fileName);
    if (EditSystem(sys, editor, caption) != mrOk)
        return false;
    // Reached only after mrOk; a cancelled edit leaves the file untouched.
    if (!ReplaceEqnFile(eqnPath, sys, platform::kTmpEdit)) {
        ShowErrMsg(TranslateMsg("Ошибка при сохранении системы ") + fileName);
        return false;
    }
    return sys.Title.str() != titleRead;
}

}  // namespace dovev
