/*
 * Runs the solver for the selected system: plans the launch, carries it out with the program's
 * process starter, then shows any warning and each error in its own box.
 */
#include "mainwindow/klvcmd.h"

#include "mainwindow/klvlaunch.h"
#include "ui/msgbox.h"

namespace dovev {

void RunKlvCommand(const TGrfSettings& grf, const std::string& eqnPath,
                   const platform::TProgramPlaces& places)
{
    const TKlvPlan plan = PlanKlvLaunch(grf, eqnPath, places);
    const TKlvOutcome outcome = CarryOutKlvPlan(plan, grf, places.StartProcess);
    if (!outcome.Warning.empty())
        ShowWarnMsg(outcome.Warning);
    for (const std::string& error : outcome.Errors)
        ShowErrMsg(error);
}

}  // namespace dovev
