/*
 * Main-window commands that wrap the catalogue's file operations in dialogs and messages. Create
 * and copy fill the shared working record through the editor, then save it via the save dialog and
 * return the caption to select and whether the list needs a refresh. Delete removes a system file
 * or an empty sub-directory after confirmation. TRenameBox floats a line edit over the selected
 * row: Start places it, its event filter turns focus changes and Enter or Escape into DoRename or
 * CloseBox, and the renaming_ flag stops the focus changes caused by the rename's own messages and
 * by CloseBox from starting a second rename.
 */
#include "catalogue/fileopscmd.h"

#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <algorithm>

#include "catalogue/fileops.h"
#include "editor/editcmd.h"
#include "localisation/translate.h"
#include "platform/atomicfile.h"
#include "platform/files.h"
#include "platform/qtext.h"
#include "sysdesc/pathtext.h"
#include "ui/guard.h"
#include "ui/msgbox.h"

namespace dovev {

namespace {

using platform::ToQString;
using platform::ToUtf8;

// The rename box sits this far right of the row's left edge, clear of the row's picture.
constexpr int RenameBoxIndent = 16;
// Keeps the box usable when the first column is narrower than the indent plus a few characters.
constexpr int RenameBoxMinWidth = 50;

std::string ShownDir(const TCatalogueDir& dir)
{
    return CatalogueDir(dir.RootDir, dir.SubDir);
}

void PrepareSaveDialog(TFileChoice& choice, const std::string& dir)
{
    choice.Mode = TFileChoice::fmSave;
    choice.Title = ToQString(TranslateMsg("Сохранить файл как ..."));
    choice.Filter = ToQString(TranslateMsg("Динамическая система ") + "*.EQN|*.EQN|" +
                              TranslateMsg("Все файлы ") + "*.*|*.*");
    choice.DefaultExt = "EQN";
    choice.InitialDir = ToQString(AddBackslash(dir));
    // The name chosen last is proposed again, in the directory shown now.
    choice.FileName = QFileInfo(choice.FileName).fileName();
}

// Returns an empty outcome when the dialog is cancelled. The caption to select comes from the same
// SaveTargetPath resolution that SaveEqnFile writes to, so it names the row the saved file will
// have, or stays empty for a file saved outside the shown directory.
TSaveOutcome SaveThroughDialog(const TCatalogueDir& dir, const TDynSys& sys,
                               TFileChoice& saveDialog)
{
    TSaveOutcome outcome;
    const std::string shown = ShownDir(dir);
    PrepareSaveDialog(saveDialog, shown);
    if (!DialogSeam().ChooseFile(saveDialog))
        return outcome;
    const std::string name = ToUtf8(saveDialog.FileName);
    outcome.Saved = SaveEqnFile(dir, sys, name);
    if (outcome.Saved)
        outcome.SelectCaption = SavedRowCaption(shown, SaveTargetPath(shown, name));
    return outcome;
}

// Clears a flag when it goes out of scope, an exception included.
class TBusy {
public:
    explicit TBusy(bool& flag) : flag_(flag) { flag_ = true; }
    ~TBusy() { flag_ = false; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    bool& flag_;
};

// Called only after the event type has been checked as FocusIn or FocusOut, so the cast holds.
bool LeftForReal(const QEvent* event)
{
    // A message box or menu that opens takes the focus from the window, not from the box.
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

bool SaveEqnFile(const TCatalogueDir& dir, const TDynSys& sys, const std::string& fileName)
{
    // Relative names are taken against the shown directory, not the process's current one.
    const std::string full = SaveTargetPath(ShownDir(dir), fileName);
    if (ReplaceEqnFile(full, sys, platform::kTmpSave))
        return true;
    ShowErrMsg(TranslateMsg("Ошибка при сохранении системы ") + full);
    return false;
}

TSaveOutcome RunCreateCommand(const TCatalogueDir& dir, TDynSys& sys, TForm2& editor,
                              TFileChoice& saveDialog)
{
    // The record is emptied first, so a new system starts blank; cancelling the editor leaves it
    // empty.
    ClearDynSys(sys);
    if (EditSystem(sys, editor, TranslateMsg("Создание описания динамической системы ...")) != mrOk)
        return {};
    return SaveThroughDialog(dir, sys, saveDialog);
}

TSaveOutcome RunCopyCommand(const TCatalogueDir& dir, const std::optional<TListRow>& row,
                            TDynSys& sys, TForm2& editor, TFileChoice& saveDialog)
{
    ClearDynSys(sys);
    if (!row) {
        ShowWarnMsg("Выберите систему для копирования");
        return {};
    }
    if (row->ImageIndex != ikSystem)
        return {};
    const std::string fileName = row->Caption + ".EQN";
    std::uint8_t code = rcOk;
    ReadEqnFile(SystemFilePath(dir, row->Caption), sys, code);
    // A file that was read but failed the equation check can still be copied after a warning; any
    // other read error stops the command.
    if (code != rcOk && code != rcCheckFailed) {
        ShowErrMsg(TranslateMsg("Ошибка при чтении файла ") + fileName);
        return {};
    }
    if (code == rcCheckFailed)
        ShowWarnMsg(TranslateMsg("Синтаксические ошибки в уравнениях системы ") + fileName);
    const std::string titleRead = sys.Title.str();
    const std::string caption = TranslateMsg("Копирование описания динамической системы");

    TSaveOutcome outcome;
    // The editor again after No, on the record as the user left it.
    for (int result = EditSystem(sys, editor, caption); result == mrOk;
         result = EditSystemAgain(editor)) {
        if (sys.Title.str() != titleRead ||
            AskYesNo("Название копируемой системы совпадает с названием исходной. Вы уверены?")) {
            outcome = SaveThroughDialog(dir, sys, saveDialog);
            break;
        }
    }
    // Set whether or not anything was saved.
    outcome.Refresh = true;
    return outcome;
}

bool DeleteEmptyDir(const std::string& path)
{
    switch (CheckDirForDelete(path)) {
    case ddMissing:
        ShowWarnMsg(TranslateMsg("Папка ") + path + TranslateMsg(" не существует"));
        return false;
    case ddNotEmpty:
        ShowWarnMsg(TranslateMsg("Папка ") + path + TranslateMsg(" не пуста, удаление невозможно"));
        return false;
    case ddEmpty:
        break;
    }
    // Only an existing, empty directory reaches the confirmation; the other two cases warn and
    // return.
    if (!AskYesNo(TranslateMsg("Удаляем ПУСТУЮ папку ") + path + TranslateMsg(". Вы уверены?")))
        return false;
    if (!platform::RemoveEmptyDir(path)) {
        ShowWarnMsg(TranslateMsg("Ошибка при удалении папки ") + path);
        return false;
    }
    ShowInfoMsg(TranslateMsg("Папка ") + path + TranslateMsg(" удалена"));
    return true;
}

bool RunDeleteCommand(const TCatalogueDir& dir, const std::optional<TListRow>& row)
{
    if (!row) {
        ShowWarnMsg("Выберите систему для удаления");
        return false;
    }
    // A sub-directory row names a folder inside the shown directory; the way-up row and other
    // kinds are ignored.
    if (row->ImageIndex == ikSubDir)
        return DeleteEmptyDir(AddBackslash(ShownDir(dir)) + row->Caption);
    if (row->ImageIndex != ikSystem)
        return false;
    const std::string path = SystemFilePath(dir, row->Caption);
    if (!AskYesNo(TranslateMsg("Удаляем файл ") + path + TranslateMsg(". Вы уверены?")))
        return false;
    if (!platform::DeleteFileAt(path)) {
        ShowErrMsg(TranslateMsg("Ошибка при удалении файла ") + path);
        return false;
    }
    ShowInfoMsg(TranslateMsg("Файл ") + path + TranslateMsg(" удален"));
    return true;
}

TRenameBox::TRenameBox(QTreeWidget& list, QLineEdit& box, std::vector<QMenu*> menus,
                       TRowAccess rows, const TCatalogueDir& dir, QObject* parent)
    : QObject(parent), list_(list), box_(box), menus_(std::move(menus)), rows_(std::move(rows)),
      dir_(dir)
{
    box_.installEventFilter(this);
}

// Only the first selected item is considered, and only a system row opens the box. For geometry, a
// first column 200 pixels wide gives a box 184 wide, while one 40 wide still gives 50. renItem_ is
// set before the focus moves so that the later FocusOut finds the row.
void TRenameBox::Start()
{
    const QList<QTreeWidgetItem*> selected = list_.selectedItems();
    if (selected.isEmpty()) {
        ShowWarnMsg("Выберите файл для переименования");
        return;
    }
    QTreeWidgetItem* item = selected.constFirst();
    if (rows_.Kind(item) != ikSystem)
        return;
    list_.clearSelection();
    box_.setText(ToQString(rows_.Caption(item)));
    const QRect row = list_.visualItemRect(item);
    const QPoint topLeft = list_.viewport()->mapTo(box_.parentWidget(), row.topLeft());
    box_.setGeometry(topLeft.x() + RenameBoxIndent, topLeft.y(),
                     std::max(list_.columnWidth(0) - RenameBoxIndent, RenameBoxMinWidth),
                     std::max(row.height(), box_.sizeHint().height()));
    box_.setEnabled(true);
    box_.show();
    box_.raise();
    renItem_ = item;
    box_.setFocus(Qt::OtherFocusReason);
}

// Returns true only for Enter and Escape, which the line edit then never sees; every other event
// on the box passes on to it.
bool TRenameBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &box_)
        return QObject::eventFilter(watched, event);
    bool handled = false;
    GuardedCall([&] {
        // Focus taken by the confirmations that DoRename itself opens does not count as leaving,
        // so they do not end the edit.
        if (event->type() == QEvent::FocusIn && LeftForReal(event)) {
            EditRnmEnter();
        } else if (event->type() == QEvent::FocusOut && LeftForReal(event)) {
            EditRnmExit();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                EditRnmKeyPress();
                handled = true;
            } else if (key == Qt::Key_Escape) {
                EditRnmKeyDown();
                handled = true;
            }
        }
    });
    return handled;
}

void TRenameBox::EditRnmEnter()
{
    for (QMenu* menu : menus_)
        menu->menuAction()->setEnabled(false);
}

void TRenameBox::EditRnmExit()
{
    DoRename();
    for (QMenu* menu : menus_)
        menu->menuAction()->setEnabled(true);
}

void TRenameBox::EditRnmKeyPress()
{
    DoRename();
}

void TRenameBox::EditRnmKeyDown()
{
    CloseBox();
}

void TRenameBox::DoRename()
{
    if (!renItem_ || renaming_)
        return;  // the box closing after Enter has nothing more to do
    // renaming_ stays set through CloseBox below, whose move of focus to the list can send a
    // FocusOut back into DoRename; the guard makes that call return at once.
    const TBusy busy(renaming_);
    const std::string typed = ToUtf8(box_.text());
    const std::string caption = rows_.Caption(renItem_);
    switch (CheckNewName(typed, caption)) {
    case rnForbiddenChars:
        ShowErrMsg("Символы . / \\ : ? * не разрешены при переименовании");
        break;
    case rnUnchanged:
        break;
    case rnGo: {
        const TRenamePlan plan = PlanRename(ShownDir(dir_), SystemFilePath(dir_, caption), typed);
        if (!AskYesNo(TranslateMsg("Переименовываем файл ") + plan.OldPath + TranslateMsg(" в ") +
                      plan.NewPath + TranslateMsg(". Вы уверены?")))
            break;
        // With no file to replace, agreed is true and is also passed to CarryOutRename as
        // overwrite, which it ignores when AsksOverwrite is false. Declining the overwrite leads
        // to the error message.
        const bool agreed =
            !plan.AsksOverwrite || AskYesNo(TranslateMsg("Файл ") + plan.NewPath +
                                            TranslateMsg(" существует. Перезаписать?"));
        if (agreed && CarryOutRename(plan, agreed))
            rows_.SetCaption(renItem_, typed);
        else
            ShowErrMsg("Ошибка при переименовании файла");
        break;
    }
    }
    // Reached in every case, including refused characters, so the box closes after each attempt.
    CloseBox();
}

void TRenameBox::CloseBox()
{
    if (!renItem_)
        return;
    // The text is reset before focus leaves, so after Escape the FocusOut that follows runs
    // DoRename on the old caption, which CheckNewName reports as unchanged. After a successful
    // rename the caption is already the new one.
    box_.setText(ToQString(rows_.Caption(renItem_)));
    box_.hide();
    box_.setEnabled(false);
    box_.move(0, 0);
    list_.setCurrentItem(renItem_);
    renItem_->setSelected(true);
    list_.setFocus(Qt::OtherFocusReason);
}

}  // namespace dovev
