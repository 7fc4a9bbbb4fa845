#pragma once
// The viewing commands of the main window: a system's details, viewing or editing a text
// file, About. The main window forwards to these; they include no window of another
// subsystem.

#include <string>

#include "viewers/details.h"

class QWidget;

namespace dovev {

class TForm6;
class TForm7;
struct TFileChoice;

// "Подробности" on a system row: reads `eqnPath` into `sys`, reports a read result that has
// a text and, when the read allows it, shows the details window on `fields`.
void RunDetailsCommand(const std::string& eqnPath, const std::string& rowCaption, TDynSys& sys,
                       TDetailsFields& fields, TForm6& form);

// "Просмотр/ред.файла": asks for a file with the main window's open dialog (`openDialog`
// keeps the filter chosen last), starting in `initialDir`, and shows the file chosen.
void RunViewFileCommand(TFileChoice& openDialog, const std::string& initialDir, QWidget* parent);

// Shows a text file in a view/edit window made for it. mrNotShown when there was no window
// (no name, no such file, a large file declined, a file that cannot be read); otherwise the
// window's result, mrYes when the user confirmed saving the changes, mrNo when not.
int ViewTextFile(const std::string& fileName, QWidget* parent);

// "О программе".
void ShowAbout(TForm7& form);

}  // namespace dovev
