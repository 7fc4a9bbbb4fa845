/*
 * Carries out the catalogue window's file commands. Create and copy fill the working record in the
 * editor and save it through the save dialog. Delete removes a system file or an empty
 * sub-directory after asking, and TRenameBox renames a row in place. Each command returns a
 * TListResult or TSaveOutcome telling the window whether to read the list again and which caption
 * to select. TRenameBox is driven by events on its line edit: Start shows it and disables the
 * menus, Enter or losing the focus calls DoRename, Escape calls CloseBox, and CloseBox brings the
 * menus back and reselects the row.
 */
#include "mainwindow/fileopscmd.h"

#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <algorithm>
#include <utility>

#include "catalogue/fileops.h"
#include "editor/editcmd.h"
#include "localisation/qtranslate.h"
#include "localisation/translate.h"
#include "platform/atomicfile.h"
#include "platform/files.h"
#include "platform/qtext.h"
#include "sysdesc/pathtext.h"
#include "ui/focus.h"
#include "ui/guard.h"
#include "ui/msgbox.h"

namespace dovev {

namespace {

using platform::ToQString;
using platform::ToUtf8;

std::string ShownDir(const TCatalogueDir& dir)
{
    return CatalogueDir(dir.RootDir, dir.SubDir);
}

void PrepareSaveDialog(TFileChoice& choice, const std::string& dir)
{
    choice.Mode = TFileChoice::fmSave;
    choice.Title = Tr("Сохранить файл как ...");
    choice.Filter = ToQString(TranslateMsg("Динамическая система ") + "*.EQN|*.EQN|" +
                              TranslateMsg("Все файлы ") + "*.*|*.*");
    choice.DefaultExt = "EQN";
    choice.InitialDir = ToQString(AddBackslash(dir));
    // The name chosen last is proposed again, in the directory shown now.
    choice.FileName = QFileInfo(choice.FileName).fileName();
}

// A cancelled dialog gives an empty outcome. The caption to select is set only after the file was
// written, from the path the chosen name resolves to against the shown directory.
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

}  // namespace

bool SaveEqnFile(const TCatalogueDir& dir, const TDynSys& sys, const std::string& fileName)
{
    const std::string full = SaveTargetPath(ShownDir(dir), fileName);
    // The record goes first to the temporary name kTmpSave; on failure the error box names the
    // full target path.
    if (ReplaceEqnFile(full, sys, platform::kTmpSave))
        return true;
    ShowErrMsg(TranslateMsg("Ошибка при сохранении системы ") + full);
    return false;
}

TSaveOutcome RunCreateCommand(const TCatalogueDir& dir, TDynSys& sys, TForm2& editor,
                              TFileChoice& saveDialog)
{
    ClearDynSys(sys);
    TSaveOutcome outcome;
    // Only OK in the editor leads to the save dialog; otherwise Saved stays false and no caption
    // is set.
    if (EditSystem(sys, editor, TranslateMsg("Создание описания динамической системы ...")) == mrOk)
        outcome = SaveThroughDialog(dir, sys, saveDialog);
    // The list is read again however the command ends, as after a copy.
    outcome.Refresh = true;
    return outcome;
}

TSaveOutcome RunCopyCommand(const TCatalogueDir& dir, const std::optional<TListRow>& row,
                            TDynSys& sys, TForm2& editor, TFileChoice& saveDialog)
{
    ClearDynSys(sys);
    if (!row) {
        ShowWarnMsg("Выберите систему для копирования");
        return {};
    }
    // A directory row is skipped with no message and no refresh.
    if (row->ImageIndex != ikSystem)
        return {};
    const std::string fileName = row->Caption + ".EQN";
    // ReadSystemToEdit reports its own failure through ShowErrMsg; the list is then not read
    // again.
    if (!ReadSystemToEdit(SystemFilePath(dir, row->Caption), fileName, sys, ShowErrMsg))
        return {};
    const std::string titleRead = sys.Title.str();
    const std::string caption = TranslateMsg("Копирование описания динамической системы");

    TSaveOutcome outcome;
    // The editor again after No, on the record as the user left it.
    for (int result = EditSystem(sys, editor, caption); result == mrOk;
         result = EditSystemAgain(editor)) {
        // A changed title saves at once, and an unchanged one saves only after Yes. No goes on to
        // EditSystemAgain, and leaving the editor with anything but OK ends the loop with nothing
        // saved.
        if (sys.Title.str() != titleRead ||
            AskYesNo("Название копируемой системы совпадает с названием исходной. Вы уверены?",
                     mrNo)) {
            outcome = SaveThroughDialog(dir, sys, saveDialog);
            break;
        }
    }
    // Set after the loop, so a copy cancelled in the editor or the dialog still reads the list
    // again.
    outcome.Refresh = true;
    return outcome;
}

bool DeleteEmptyDir(const std::string& path)
{
    // Only an empty directory goes on to the question; a missing or non-empty one ends with a
    // warning.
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
    if (!AskYesNo(TranslateMsg("Удаляем ПУСТУЮ папку ") + path + TranslateMsg(". Вы уверены?"),
                  mrNo))
        return false;
    if (!platform::RemoveEmptyDir(path)) {
        ShowWarnMsg(TranslateMsg("Ошибка при удалении папки ") + path);
        return false;
    }
    ShowInfoMsg(TranslateMsg("Папка ") + path + TranslateMsg(" удалена"));
    return true;
}

namespace {

// A sub-directory row goes to DeleteEmptyDir with its path built from the shown directory. The
// ".." row, or any other kind, returns false, so the list is not read again.
bool DeleteRow(const TCatalogueDir& dir, const std::optional<TListRow>& row)
{
    if (!row) {
        ShowWarnMsg("Выберите систему для удаления");
        return false;
    }
    if (row->ImageIndex == ikSubDir)
        return DeleteEmptyDir(AddBackslash(ShownDir(dir)) + row->Caption);
    if (row->ImageIndex != ikSystem)
        return false;
    const std::string path = SystemFilePath(dir, row->Caption);
    if (!AskYesNo(TranslateMsg("Удаляем файл ") + path + TranslateMsg(". Вы уверены?"), mrNo))
        return false;
    if (!platform::DeleteFileAt(path)) {
        ShowErrMsg(TranslateMsg("Ошибка при удалении файла ") + path);
        return false;
    }
    ShowInfoMsg(TranslateMsg("Файл ") + path + TranslateMsg(" удален"));
    return true;
}

}  // namespace

TListResult RunDeleteCommand(const TCatalogueDir& dir, const std::optional<TListRow>& row)
{
    TListResult result;
    // Only Refresh is set, and it is true only when a file or directory was actually removed.
    result.Refresh = DeleteRow(dir, row);
    return result;
}

TRenameBox::TRenameBox(QTreeWidget& list, QLineEdit& box, std::vector<QMenu*> menus,
                       TRowAccess rows, const TCatalogueDir& dir, QObject* parent)
    : QObject(parent), list_(list), box_(box), menus_(std::move(menus)), rows_(std::move(rows)),
      dir_(dir)
{
    // Focus and key handling of the box all run through eventFilter below. `dir_` is a reference,
    // so the directory object must outlive this box, and its value is read at the moment of each
    // rename.
    box_.installEventFilter(this);
}

void TRenameBox::OnRenamed(std::function<void(const std::string&)> renamed)
{
    renamed_ = std::move(renamed);
}

void TRenameBox::Start()
{
    // Only the first selected row is used; a non-system row returns without a message and leaves
    // the selection as it was.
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
    // Exactly over the name cell, so that no letter of the old name shows beside the box.
    // The item's part of the first column: from its text's side of any indentation to the
    // column's right edge.
    const QRect row = list_.visualItemRect(item);
    QRect cell = row;
    // If the first column starts at viewport x 0 and is 200 wide, the right edge becomes 199. The
    // cell is then mapped from viewport coordinates to those of the box's parent.
    cell.setRight(list_.columnViewportPosition(0) + list_.columnWidth(0) - 1);
    box_.setGeometry(
        QRect(list_.viewport()->mapTo(box_.parentWidget(), cell.topLeft()), cell.size()));
    box_.setEnabled(true);
    box_.show();
    box_.raise();
    renItem_ = item;
    SetMenusEnabled(false);
    box_.setFocus(Qt::OtherFocusReason);
}

bool TRenameBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &box_)
        return QObject::eventFilter(watched, event);
    bool handled = false;
    GuardedCall([&] {
        // The handlers run inside the guard, which ends a failure with its error box. Only Return,
        // Enter and Escape are consumed; every other key reaches the line edit.
        if (event->type() == QEvent::FocusIn && FocusMovedForReal(event)) {
            EditRnmEnter();
        } else if (event->type() == QEvent::FocusOut && FocusMovedForReal(event)) {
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

void TRenameBox::SetMenusEnabled(bool enabled)
{
    for (QMenu* menu : menus_)
        menu->menuAction()->setEnabled(enabled);
}

void TRenameBox::EditRnmEnter()
{
    SetMenusEnabled(false);
}

void TRenameBox::EditRnmExit()
{
    DoRename();
    // The box may already be gone: a question answered in the meantime takes the focus away
    // and gives it back to the window, not to the box.
    SetMenusEnabled(true);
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
    // renaming_ stays true while the questions below are open, so a focus-out raised meanwhile
    // enters DoRename again and returns at once instead of renaming twice.
    const TBusy busy(renaming_);
    const std::string typed = ToUtf8(box_.text());
    const std::string caption = rows_.Caption(renItem_);
    std::string renamed;
    // Forbidden characters give an error box and an unchanged name closes quietly. Anything else
    // is planned against the shown directory and asked about.
    switch (CheckNewName(typed, caption)) {
    case rnForbiddenChars:
        ShowErrMsg("Символы . / \\ : ? * не разрешены при переименовании");
        break;
    case rnUnchanged:
        break;
    case rnGo: {
        const TRenamePlan plan = PlanRename(ShownDir(dir_), SystemFilePath(dir_, caption), typed);
        if (!AskYesNo(TranslateMsg("Переименовываем файл ") + plan.OldPath + TranslateMsg(" в ") +
                          plan.NewPath + TranslateMsg(". Вы уверены?"),
                      mrNo))
            break;
        // When the target exists, a second Yes is needed; No there ends in the same error box as a
        // failed rename.
        const bool agreed =
            !plan.AsksOverwrite || AskYesNo(TranslateMsg("Файл ") + plan.NewPath +
                                                TranslateMsg(" существует. Перезаписать?"),
                                            mrNo);
        // Only a successful rename changes the row caption and sets `renamed`, which arms the
        // callback below.
        if (agreed && CarryOutRename(plan, agreed)) {
            rows_.SetCaption(renItem_, typed);
            renamed = typed;
        } else {
            ShowErrMsg("Ошибка при переименовании файла");
        }
        break;
    }
    }
    // Every path through the switch closes the box, a declined question included.
    CloseBox();
    // Last, since the list may be built anew: the renamed row is then another row.
    if (!renamed.empty() && renamed_)
        renamed_(renamed);
}

void TRenameBox::CloseBox()
{
    if (!renItem_)
        return;
    // Clearing renItem_ first makes a later CloseBox or DoRename, such as one from the focus-out
    // that follows hiding the box, return at once.
    QTreeWidgetItem* const item = std::exchange(renItem_, nullptr);
    box_.setText(ToQString(rows_.Caption(item)));
    box_.hide();
    box_.setEnabled(false);
    box_.move(0, 0);
    // Whatever ended the rename, the menus come back with the box gone: a box that loses the
    // focus while a question is open never hears of its going.
    SetMenusEnabled(true);
    // The row becomes current and selected again and the list takes the focus, undoing the
    // clearSelection done in Start.
    list_.setCurrentItem(item);
    item->setSelected(true);
    list_.setFocus(Qt::OtherFocusReason);
}

}  // namespace dovev
