#pragma once
// The editor's commands for the windows that open it. Callers include this header, not the
// editor window's: a catalogue or exchange command reaches the editor through these.

#include <string>
#include <string_view>

#include "sysdesc/dynsys.h"

namespace dovev {

class TForm2;

// Opens `editor` modally on `sys`, the record it was built on, which the caller has filled:
// Modified starts false and `caption` (UTF-8) titles the window. The modal result: mrOk
// when the user saved, mrCancel when the edit was discarded.
int EditSystem(TDynSys& sys, TForm2& editor, const std::string& caption);
// Shows the editor once more on the record as the user left it: the edits, Modified and the
// caption stay.
int EditSystemAgain(TForm2& editor);

// Reads the system file `eqnPath` into `sys` to be edited, named `fileName` in the boxes. A file
// that cannot be read is reported through `readFailed` and gives false; syntax errors in the
// equations are a warning only, for the editor is where they are mended.
bool ReadSystemToEdit(const std::string& eqnPath, const std::string& fileName, TDynSys& sys,
                      void (*readFailed)(std::string_view));

// "Редактирование" of the system file `eqnPath`: reads it into `sys`, opens the editor, and
// writes a saved edit back through "_tmp_.___", which replaces the file in one step. Every
// failure is reported in a box and leaves the file as it was. True when the list must be
// refreshed: the title changed.
bool RunEditCommand(TDynSys& sys, TForm2& editor, const std::string& eqnPath);

}  // namespace dovev
