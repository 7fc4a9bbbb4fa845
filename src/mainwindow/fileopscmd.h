#pragma once
// The file commands of the catalogue window: create, copy, rename and delete a system, and
// delete an empty sub-directory. The main window hands each command the row it acts on and
// refreshes its list afterwards; the decisions below the windows are in fileops.h.

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catlist.h"
#include "mainwindow/listresult.h"
#include "sysdesc/dynsys.h"
#include "ui/dialogseam.h"

class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace dovev {

class TForm2;

// What a create or copy leaves for the list, the saved system's row to select (none when the
// file went to another directory), and whether it saved.
struct TSaveOutcome : TListResult {
    bool Saved = false;
};

// Writes the working record to `fileName` (the name a save dialog returned, made absolute
// against the directory shown) through "_tmp__.___"; reports a failure in a box.
// False when nothing was written: the old file, if any, is then as it was.
bool SaveEqnFile(const TCatalogueDir& dir, const TDynSys& sys, const std::string& fileName);

// "&Создать": a new system in the editor, then saved under a name chosen in `saveDialog`.
TSaveOutcome RunCreateCommand(const TCatalogueDir& dir, TDynSys& sys, TForm2& editor,
                              TFileChoice& saveDialog);

// "&Копировать": the selected row's system in the editor, saved under a new name. A title
// left as it was is questioned; No opens the editor again with the user's edits.
TSaveOutcome RunCopyCommand(const TCatalogueDir& dir, const std::optional<TListRow>& row,
                            TDynSys& sys, TForm2& editor, TFileChoice& saveDialog);

// "&Удалить": the selected system's file, or an empty sub-directory; the list is read again
// when one was deleted.
TListResult RunDeleteCommand(const TCatalogueDir& dir, const std::optional<TListRow>& row);

// Deletes an empty sub-directory after asking; true when it was removed.
bool DeleteEmptyDir(const std::string& path);

// The rename box laid over a list row's name: "&Переименовать" starts it, Enter or leaving it
// renames, Escape gives up. While it is shown the menus of the main window are disabled.
class TRenameBox : public QObject {
public:
    struct TRowAccess {
        std::function<std::string(const QTreeWidgetItem*)> Caption;
        std::function<void(QTreeWidgetItem*, const std::string&)> SetCaption;
        std::function<int(const QTreeWidgetItem*)> Kind;
    };
    TRenameBox(QTreeWidget& list, QLineEdit& box, std::vector<QMenu*> menus, TRowAccess rows,
               const TCatalogueDir& dir, QObject* parent = nullptr);

    // "&Переименовать" on the selected row.
    void Start();
    // Called with the new caption after a rename, once the box is closed.
    void OnRenamed(std::function<void(const std::string&)> renamed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EditRnmEnter();
    void EditRnmExit();
    void EditRnmKeyPress();
    void EditRnmKeyDown();
    void DoRename();
    void CloseBox();
    void SetMenusEnabled(bool enabled);

    QTreeWidget& list_;
    QLineEdit& box_;
    std::vector<QMenu*> menus_;
    TRowAccess rows_;
    const TCatalogueDir& dir_;
    std::function<void(const std::string&)> renamed_;
    QTreeWidgetItem* renItem_ = nullptr;  // the row being renamed; none once the box is closed
    bool renaming_ = false;
};

}  // namespace dovev
