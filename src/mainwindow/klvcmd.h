#pragma once

#include <string>

#include "graphcfg/graphcfg.h"
#include "platform/programplaces.h"

namespace dovev {

// "Исследование" on the system in `eqnPath`: KLV.EXE beside our executable, with
// "_default.cfg" written in the catalogue root when the graph settings are used. Whatever
// goes wrong is told in boxes; the list is not changed.
void RunKlvCommand(const TGrfSettings& grf, const std::string& eqnPath,
                   const platform::TProgramPlaces& places);

}  // namespace dovev
