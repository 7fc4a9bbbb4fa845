// dovev-cli lyapunov: the largest Lyapunov exponent of a system (the
// estimate itself is in solver/lyapunov.h), or with --spectrum all of them
// and the Kaplan-Yorke dimension (solver/lyapunovspectrum.h), over the
// interval of the file or the times asked for.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/interrupt.h"
#include "localisation/translate.h"
#include "solver/compiledsys.h"
#include "solver/integrate.h"
#include "solver/jacobian.h"
#include "solver/lyapunov.h"
#include "solver/lyapunovspectrum.h"
#include "sysdesc/dynsys.h"

namespace dovev::cli {

namespace {

// Reports an estimate that did not run to its end, by the solver's message or
// its own; the exit status.
template <typename TResult>
int Unfinished(const std::string& file, const TResult& result, std::string_view degenerate,
               const TInterruptStop& interrupt, std::ostream& err)
{
    err << "dovev-cli: " << file << ": ";
    if (result.Kind == TResult::Failed || result.Kind == TResult::Stopped)
        err << SolveMessage(result.Outcome, TranslateMsg);
    else if (result.Kind == TResult::BelowRounding)
        err << "--every is below the resolution of X at " << result.X;
    else
        err << degenerate;
    err << "\n";
    return result.Kind == TResult::Stopped ? interrupt.ExitStatus() : 1;
}

// The spectrum, a line each: "K<TAB>EXPONENT<TAB>ERROR" for K = 1..n, then
// "sum", "dimension" (value and error) and "time". An exponent or a sum whose
// estimate decays to zero is "0<TAB>BOUND<TAB>decaying".
int RunSpectrum(const std::string& file, const TDynSys& sys, const TCompiledSystem& compiled,
                const TSpectrumOptions& options, const TInterruptStop& interrupt, std::ostream& out,
                std::ostream& err)
{
    const std::optional<TCompiledJacobian> jacobian = CompileJacobian(sys);
    if (!jacobian) {
        err << "dovev-cli: " << file << ": the equations have no exact derivatives to work with\n";
        return 1;
    }
    const std::vector<double> y0(sys.Y0.begin(), sys.Y0.begin() + sys.EqCount);
    const TLyapunovSpectrum result =
        LyapunovSpectrum(compiled, *jacobian, y0, options, interrupt.Token());
    if (result.Kind != TLyapunovSpectrum::Done) {
        std::ostringstream degenerate;
        degenerate << "at X = " << result.X
                   << " the tangent vectors outgrew the numbers or fell into their rounding, even"
                      " over a millionth of --every";
        return Unfinished(file, result, degenerate.str(), interrupt, err);
    }
    out.precision(6);
    const auto decaying = [](bool yes) { return yes ? "\tdecaying\n" : "\n"; };
    for (std::size_t k = 0; k < result.Exponents.size(); ++k)
        out << k + 1 << '\t' << result.Exponents[k] << '\t' << result.Errors[k]
            << decaying(result.Decaying[k]);
    out << "sum\t" << result.Sum << '\t' << result.SumError << decaying(result.SumDecaying);
    out << "dimension\t" << result.Dimension << '\t' << result.DimensionError << '\n';
    out << "time\t" << result.Time << '\n';
    return 0;
}

}  // namespace

int RunLyapunov(const Args& args, std::ostream& out, std::ostream& err)
{
    std::optional<double> skip, time, every;
    const std::array<TNumberOption, 3> options{{
        {"--skip", TNumberKind::NonNegative, &skip},
        {"--time", TNumberKind::Positive, &time},
        {"--every", TNumberKind::Positive, &every},
    }};
    // --spectrum is a switch; every other option takes a number.
    Args rest;
    bool spectrum = false;
    for (const std::string& arg : args) {
        if (arg == "--spectrum")
            spectrum = true;
        else
            rest.push_back(arg);
    }
    std::vector<std::string> files;
    if (const std::string problem = ParseNumberOptions(rest, options, files); !problem.empty())
        return Usage(err, "lyapunov: " + problem);
    if (files.size() != 1)
        return Usage(err, "lyapunov needs one FILE");
    const std::string& file = files.front();

    TDynSys sys;
    if (!ReadSystemArg(file, sys, err))
        return 1;
    std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(sys);
    if (!compiled) {
        err << "dovev-cli: " << file << ": the equations do not compile\n";
        return 1;
    }
    const int n = sys.EqCount;
    const TSpectrumPlan plan = PlanSpectrum(sys, skip, time, every.value_or(1));
    if (plan.Problem == TSpectrumPlan::TooShort) {
        err << "dovev-cli: " << file << ": the time measured is shorter than one interval\n";
        return 1;
    }
    if (plan.Problem == TSpectrumPlan::TooMany) {
        err << "dovev-cli: " << file << ": the time measured holds more than 10^7"
            << " renormalisation intervals\n";
        return 1;
    }
    const TInterruptStop interrupt;
    if (spectrum)
        return RunSpectrum(file, sys, *compiled, plan.Options, interrupt, out, err);

    const TLyapunovOptions lyapunov = LargestExponentOptions(plan.Options);
    const std::vector<double> y0(sys.Y0.begin(), sys.Y0.begin() + n);
    const TLyapunovResult result =
        LargestLyapunovExponent(*compiled, y0, lyapunov, interrupt.Token());
    if (result.Kind != TLyapunovResult::Done)
        return Unfinished(file, result, "the two trajectories met or parted for good", interrupt,
                          err);
    out.precision(6);
    out << OneLine(file) << '\t' << result.Exponent << '\t' << result.Time << '\n';
    return 0;
}

}  // namespace dovev::cli
