/*
 * Prepares and runs the solver launch in two steps. PlanKlvLaunch checks the system file and the
 * solver's presence and fixes the paths and both argument lists. CarryOutKlvPlan writes the graph
 * configuration when asked and starts the solver. Messages are collected for the caller to show
 * rather than shown here.
 */
#include "mainwindow/klvlaunch.h"

#include "localisation/translate.h"
#include "platform/files.h"

namespace dovev {

TKlvPlan PlanKlvLaunch(const TGrfSettings& grf, const std::string& eqnPath,
                       const platform::TProgramPlaces& places)
{
    TKlvPlan plan;
    if (eqnPath.empty()) {  // deleted by another program since the refresh
        plan.Warning = "Не удалось обнаружить выбранную систему.";
        return plan;
    }
    plan.Solver = KlvPath(places.ExeDir);
    if (!platform::FileExists(plan.Solver)) {
        plan.Warning = TranslateMsg("Не найдено приложение для исследования систем ") + plan.Solver;
        return plan;
    }
    plan.WorkDir = places.CatalogueRoot;
    plan.WriteCfg = grf.UseGrfParm;
    plan.Arguments = KlvArguments(grf, grf.UseGrfParm, eqnPath);
    // Both argument lists are built in advance, so the carry-out can fall back to the one without
    // the configuration if writing it fails.
    plan.ArgumentsWithoutCfg = KlvArguments(grf, false, eqnPath);
    return plan;
}

TKlvOutcome CarryOutKlvPlan(const TKlvPlan& plan, const TGrfSettings& grf,
                            const platform::TStartProcess& start)
{
    TKlvOutcome outcome;
    if (!plan.Warning.empty()) {
        outcome.Warning = plan.Warning;
        return outcome;
    }
    // Starts true, so the full Arguments list is used when no configuration is wanted.
    bool cfgWritten = true;
    if (plan.WriteCfg) {
        cfgWritten = WriteDefaultCfg(plan.WorkDir, grf);
        // The solver still runs, on its own defaults.
        if (!cfgWritten)
            outcome.Errors.push_back(TranslateMsg("Не удалось создать временный файл ") +
                                     std::string(DefaultCfgName));
    }
    // Not waited for; it runs in the catalogue root, where "_default.cfg" lies.
    outcome.Started =
        start(plan.Solver, cfgWritten ? plan.Arguments : plan.ArgumentsWithoutCfg, plan.WorkDir);
    if (!outcome.Started)
        outcome.Errors.push_back(
            TranslateMsg("Не удалось запустить приложение для исследования систем ") + plan.Solver);
    return outcome;
}

}  // namespace dovev
