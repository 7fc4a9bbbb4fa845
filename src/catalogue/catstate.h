#pragma once
// The catalogue state that the main window owns and every other window works on. Windows get
// a reference to it instead of including the main window's header, so that no window depends
// on another. The issues that build the graph settings, the editor, the exchange dialog and
// the details window add their fields here.

#include <string>

#include "catalogue/graphcfg.h"
#include "sysdesc/dynsys.h"

namespace dovev {

struct TCatalogueState {
    // The catalogue root: the current directory at start-up; ends in the path separator after
    // every refresh. Nothing but start-up sets it.
    std::string RootDir;
    // The directory shown, relative to RootDir: empty at the root, else directory names each
    // followed by the separator. The search may set one that begins with a separator.
    std::string SubDir;
    // The system the last command read or built; commands clear it and read into it.
    TDynSys DynSys;
    // The graph settings: restored when the main window is first shown, edited by the
    // settings window, stored when the main window closes, written into "_default.cfg".
    TGrfSettings Grf;

    // The settings file to clean up at exit (set when the main window is first shown) and
    // whether to keep it (false once the user asked for the defaults at the next start).
    std::string SettingsFileName;
    bool KeepSettingsFile = true;
};

}  // namespace dovev
