#pragma once
// The catalogue state that the main window owns, in named parts. Each window's constructor
// takes references to just the parts it reads or edits, so that what a window may change is
// visible where it is made; no window includes the main window's header. A new window adds
// its part here, its type defined beside its own logic.

#include "catalogue/catlist.h"
#include "catalogue/settingsfile.h"
#include "exchange/exchangeform.h"
#include "graphcfg/graphcfg.h"
#include "search/searchcond.h"
#include "sysdesc/dynsys.h"
#include "viewers/detailsfields.h"

namespace dovev {

struct TCatalogueState {
    TCatalogueDir Dir;  // the directory shown
    // The system the last command read or built; commands clear it and read into it.
    TDynSys DynSys;
    // The graph settings: restored when the main window is first shown, edited by the
    // settings window, stored when the main window closes, written into "_default.cfg".
    TGrfSettings Grf;
    TSettingsFileState SettingsFile;
    TSearchState Search;
    TDetailsFields Details;    // the file the details command read
    TExchangeFields Exchange;  // the exchange dialog and its commands
};

}  // namespace dovev
