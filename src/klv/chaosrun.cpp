#include "klv/chaosrun.h"

#include <utility>

namespace dovev {

std::optional<TPeriodOptions> WindowPeriodOptions(const TDynSys& sys, std::string& error)
{
    std::optional<TPeriodOptions> options = DefaultPeriodOptions(sys);
    if (!options)
        error = "Интервал X0 .. X1 пуст";
    return options;
}

std::optional<TSpectrumOptions> WindowSpectrumOptions(const TDynSys& sys, std::string& error)
{
    TSpectrumPlan plan = PlanSpectrum(sys);
    switch (plan.Problem) {
    case TSpectrumPlan::Fine:
        return std::move(plan.Options);
    case TSpectrumPlan::TooShort:
        error = "Измеряемое время короче одного шага перенормировки";
        break;
    case TSpectrumPlan::TooMany:
        error = "Слишком много шагов перенормировки (больше 10^7)";
        break;
    }
    return std::nullopt;
}

}  // namespace dovev
