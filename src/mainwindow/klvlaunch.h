#pragma once
// "Исследование" decided without a window: from the graph settings, the system file and the
// program's places, what is written, what is started with which arguments, and which
// messages the user sees.

#include <string>
#include <vector>

#include "graphcfg/graphcfg.h"
#include "platform/programplaces.h"

namespace dovev {

struct TKlvPlan {
    // When not empty, the launch ends with this warning and nothing is written or started.
    std::string Warning;
    std::string Solver;   // KLV.EXE beside our executable
    std::string WorkDir;  // the catalogue root: the solver looks for "_default.cfg" there
    bool WriteCfg = false;
    // The solver's arguments when "_default.cfg" is written (or not wanted), and when it was
    // wanted but could not be written: the solver then runs on its own defaults.
    std::vector<std::string> Arguments;
    std::vector<std::string> ArgumentsWithoutCfg;
};

// `eqnPath` is the selected system's file, empty when it has gone since the list was built.
TKlvPlan PlanKlvLaunch(const TGrfSettings& grf, const std::string& eqnPath,
                       const platform::TProgramPlaces& places);

// What carrying a plan out showed the user, in order: error texts (UTF-8, untranslated pieces
// already translated), or the plan's warning.
struct TKlvOutcome {
    std::string Warning;
    std::vector<std::string> Errors;
    bool Started = false;
};

// Writes "_default.cfg" when the plan asks for it and starts the solver through `start`.
TKlvOutcome CarryOutKlvPlan(const TKlvPlan& plan, const TGrfSettings& grf,
                            const platform::TStartProcess& start);

}  // namespace dovev
