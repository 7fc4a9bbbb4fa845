// dovev-cli poincare, orbit-diagram and period: Poincaré sections, orbit
// diagrams over a parameter, and the kind and period of the set a
// trajectory settles on (analysis/sections.h, orbitdiagram.h, period.h).
// Every run starts at the file's X0 and initial values, with its parameters
// and its solver defaults; --skip is the transient, and --span the stretch of
// X looked at after it (by default the rest of the file's interval).

#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/orbitdiagram.h"
#include "analysis/period.h"
#include "analysis/sections.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "localisation/translate.h"
#include "solver/compiledsys.h"
#include "solver/integrate.h"
#include "solver/integrator.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/exprcheck.h"
#include "sysdesc/exprprint.h"

namespace dovev::cli {

namespace {

constexpr int MaxThreads = 256;

// Options that take a text or nothing; the numeric ones and the file go on to
// ParseNumberOptions, so that every command reads numbers alike.
struct TWordOptions {
    std::vector<std::pair<std::string_view, std::optional<std::string>*>> Texts;
    std::vector<std::pair<std::string_view, bool*>> Flags;
};

std::string ParseOptions(const Args& args, const TWordOptions& words,
                         std::span<const TNumberOption> numbers,
                         std::vector<std::string>& positional)
{
    Args rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto text = std::find_if(words.Texts.begin(), words.Texts.end(),
                                       [&](const auto& option) { return option.first == arg; });
        const auto flag = std::find_if(words.Flags.begin(), words.Flags.end(),
                                       [&](const auto& option) { return option.first == arg; });
        if (text != words.Texts.end()) {
            if (i + 1 >= args.size())
                return arg + " needs a value";
            *text->second = args[++i];
        } else if (flag != words.Flags.end()) {
            *flag->second = true;
        } else {
            rest.push_back(arg);
            // A numeric option's value may begin with "-": it is taken whole.
            if (arg.starts_with("--") && i + 1 < args.size())
                rest.push_back(args[++i]);
        }
    }
    return ParseNumberOptions(rest, numbers, positional);
}

// "Y1" .. "Yn" (either case) as 1..n, else 0; "C1" .. "C30" likewise.
int NumberedName(std::string_view name, char letter, int count)
{
    int number = 0;
    if (name.size() < 2 || std::toupper(static_cast<unsigned char>(name[0])) != letter ||
        name[1] == '0' || !ParseIntArg(name.substr(1), number) || number < 1 || number > count)
        return 0;
    return number;
}

// What the three commands share: the system and its integration settings.
struct TRunSettings {
    std::string File;
    TDynSys Sys;
    std::optional<TCompiledSystem> Compiled;
    TIntegratorOptions Integrator;
    double Skip = 0, Span = 0;
};

// 0, or the exit status with the message written. Without --skip the transient is
// `skipShare` of the file's interval.
int LoadRun(const std::string& file, const std::optional<double>& skip,
            const std::optional<double>& span, const std::optional<double>& tol,
            const std::optional<double>& method, std::ostream& err, TRunSettings& run,
            double skipShare = 0)
{
    run.File = file;
    if (!ReadSystemArg(file, run.Sys, err))
        return 1;
    run.Compiled = TCompiledSystem::Compile(run.Sys);
    if (!run.Compiled) {
        err << "dovev-cli: " << file << ": the equations do not compile\n";
        return 1;
    }
    run.Integrator = FileIntegratorOptions(run.Sys);
    if (method)
        run.Integrator.Method = static_cast<TMethod>(*method);
    if (tol)
        run.Integrator.RelTol = *tol;
    const double interval = run.Sys.X1 - run.Sys.X0;
    run.Skip = skip.value_or(interval > 0 && std::isfinite(interval) ? skipShare * interval : 0);
    run.Span = span.value_or(run.Sys.X1 - run.Sys.X0 - run.Skip);
    if (!(run.Span > 0)) {
        err << "dovev-cli: " << file << ": the file's interval ends before the transient of "
            << run.Skip << " does: give --span\n";
        return 1;
    }
    return 0;
}

std::vector<double> InitialState(const TDynSys& sys)
{
    return {sys.Y0.begin(), sys.Y0.begin() + sys.EqCount};
}

// The section of --section TEXT --dir D, or of --maxima Yk; 0, or the exit
// status with the message written.
int MakeSection(const TRunSettings& run, const std::optional<std::string>& text,
                const std::optional<std::string>& dir, const std::optional<std::string>& maxima,
                std::ostream& err, std::optional<TRoot>& root, std::string& label)
{
    if (maxima) {
        const int k = NumberedName(*maxima, 'Y', run.Sys.EqCount);
        if (dir || text || k == 0) {
            err << "dovev-cli: --maxima takes a variable from Y1 to Y" << int(run.Sys.EqCount)
                << " and no --section or --dir\n";
            return UsageError;
        }
        root = MaximaSection(run.Sys, k);
        label = "the maxima of " + *maxima;
        if (!root) {
            err << "dovev-cli: " << run.File << ": the equations do not compile\n";
            return 1;
        }
        return 0;
    }
    if (!text) {
        err << "dovev-cli: a section is needed: --section EXPRESSION=VALUE\n";
        return UsageError;
    }
    TCrossing direction = TCrossing::Up;
    const std::string d = dir.value_or("+");
    if (d == "-")
        direction = TCrossing::Down;
    else if (d == "both")
        direction = TCrossing::Both;
    else if (d != "+") {
        err << "dovev-cli: bad --dir \"" << d << "\": +, - or both\n";
        return UsageError;
    }
    TSectionText parsed = ParseSection(*text, run.Sys, direction);
    if (!parsed.Root) {
        err << "dovev-cli: bad section \"" << *text << "\": ";
        if (parsed.Code != ExprOk)
            err << TranslateMsg(ExprErrorText(parsed.Code)) << " at position " << parsed.Position
                << "\n";
        else
            err << parsed.Problem << "\n";
        return UsageError;
    }
    root = std::move(parsed.Root);
    label = "the section " + *text + " (" + d + ")";
    return 0;
}

// The message of a failed analysis (a section run, an attractor): its own problem with the
// options when it names one, otherwise the integrator's.
template <class TResult>
std::string RunFault(const TResult& run)
{
    return run.Problem.empty() ? SolveMessage(run.Outcome, TranslateMsg) : run.Problem;
}

// The same for a section run: a value of the section's expression that left the reals (the
// integrator names no equation then) is said to be the section's.
std::string SectionRunFault(const TSectionRun& run, const std::string& label)
{
    const bool sectionFault = run.Problem.empty() &&
                              run.Outcome.Kind == TSolveOutcome::soDomainError &&
                              run.Outcome.Equation == 0;
    return sectionFault ? label + ": " + RunFault(run) : RunFault(run);
}

}  // namespace

int RunPoincare(const Args& args, std::ostream& out, std::ostream& err)
{
    std::optional<std::string> section, dir, returnMap;
    std::optional<double> skip, span, count, tol, method;
    const TWordOptions words{
        {{"--section", &section}, {"--dir", &dir}, {"--return-map", &returnMap}}, {}};
    const std::array<TNumberOption, 5> numbers{{
        {"--skip", TNumberKind::NonNegative, &skip},
        {"--span", TNumberKind::Positive, &span},
        {"--count", TNumberKind::Whole, &count, 1, int(MaxSectionPoints)},
        {"--tol", TNumberKind::Fraction, &tol},
        {"--method", TNumberKind::Whole, &method, 0, 2},
    }};
    std::vector<std::string> files;
    if (const std::string problem = ParseOptions(args, words, numbers, files); !problem.empty())
        return Usage(err, "poincare: " + problem);
    if (files.size() != 1)
        return Usage(err, "poincare needs one FILE");
    TRunSettings run;
    if (const int status = LoadRun(files.front(), skip, span, tol, method, err, run); status != 0)
        return status;
    std::optional<TRoot> root;
    std::string label;
    if (const int status = MakeSection(run, section, dir, {}, err, root, label); status != 0)
        return status;
    int mapped = 0;
    if (returnMap && (mapped = NumberedName(*returnMap, 'Y', run.Sys.EqCount)) == 0) {
        err << "dovev-cli: bad --return-map \"" << *returnMap << "\": a variable from Y1 to Y"
            << int(run.Sys.EqCount) << "\n";
        return UsageError;
    }

    TSectionOptions options;
    options.X0 = run.Sys.X0;
    options.Skip = run.Skip;
    options.Span = run.Span;
    options.Count = count ? long(*count) : MaxSectionPoints;
    TIntegrator integ(*run.Compiled, run.Integrator);
    const std::vector<double> y0 = InitialState(run.Sys);
    // The crossings are printed as they come, so a long run shows its
    // progress and a failure keeps what was found before it.
    if (mapped == 0)
        out << SectionCsvHeader(run.Sys.EqCount) << '\n';
    else
        out << "Y" << mapped << ",next\n";
    std::optional<double> last;
    const TInterruptStop interrupt;
    const TSectionRun result = PoincareSection(
        integ, y0, *root, options,
        [&](const TSectionPoint& point) {
            if (mapped == 0) {
                out << SectionCsvRow(point) + '\n';
            } else {
                const double now = point.Y[std::size_t(mapped - 1)];
                if (last)
                    out << ShortestRealText(*last) + ',' + ShortestRealText(now) + '\n';
                last = now;
            }
            return true;
        },
        {}, interrupt.Token());
    const double from = options.X0 + options.Skip;
    if (result.Kind == TSectionRun::Stopped) {
        err << "dovev-cli: " << run.File << ": stopped at X = " << ShortestRealText(result.XReached)
            << " after " << result.Points.size() << " crossings\n";
        return interrupt.ExitStatus();
    }
    if (result.Kind != TSectionRun::Done) {
        err << "dovev-cli: " << run.File << ": " << SectionRunFault(result, label) << "\n";
        return 1;
    }
    if (result.Points.empty())
        err << "dovev-cli: " << run.File << ": " << label << " was not crossed between X = " << from
            << " and X = " << from + options.Span << "\n";
    else if (count && long(result.Points.size()) < options.Count)
        err << "dovev-cli: " << run.File << ": only " << result.Points.size() << " of " << *count
            << " crossings before X = " << from + options.Span << "\n";
    else if (!count && long(result.Points.size()) == MaxSectionPoints)
        err << "dovev-cli: " << run.File << ": stopped at " << MaxSectionPoints
            << " crossings, at X = " << result.XReached << "\n";
    return 0;
}

int RunOrbitDiagram(const Args& args, std::ostream& out, std::ostream& err)
{
    std::optional<std::string> param, section, dir, maxima;
    std::optional<double> from, to, steps, skip, span, count, threads, tol, method;
    bool log = false, follow = false;
    const TWordOptions words{
        {{"--param", &param}, {"--section", &section}, {"--dir", &dir}, {"--maxima", &maxima}},
        {{"--log", &log}, {"--continue", &follow}}};
    const std::array<TNumberOption, 9> numbers{{
        {"--from", TNumberKind::Real, &from},
        {"--to", TNumberKind::Real, &to},
        {"--steps", TNumberKind::Whole, &steps, 1, MaxSweepSteps},
        {"--skip", TNumberKind::NonNegative, &skip},
        {"--span", TNumberKind::Positive, &span},
        {"--count", TNumberKind::Whole, &count, 1, 1'000'000},
        {"--threads", TNumberKind::Whole, &threads, 1, MaxThreads},
        {"--tol", TNumberKind::Fraction, &tol},
        {"--method", TNumberKind::Whole, &method, 0, 2},
    }};
    std::vector<std::string> files;
    if (const std::string problem = ParseOptions(args, words, numbers, files); !problem.empty())
        return Usage(err, "orbit-diagram: " + problem);
    if (files.size() != 1)
        return Usage(err, "orbit-diagram needs one FILE");
    if (!param || !from || !to || !steps)
        return Usage(err, "orbit-diagram needs --param, --from, --to and --steps");
    TOrbitOptions options;
    options.Sweep.Parameter = NumberedName(*param, 'C', MaxParams);
    options.Sweep.From = *from;
    options.Sweep.To = *to;
    options.Sweep.Steps = int(*steps);
    options.Sweep.Scale = log ? TSweepScale::Log : TSweepScale::Linear;
    if (options.Sweep.Parameter == 0)
        return Usage(err, "orbit-diagram: bad --param \"" + *param + "\": C1 to C30");
    if (const std::string problem = SweepProblem(options.Sweep); !problem.empty())
        return Usage(err, "orbit-diagram: " + problem);

    TRunSettings run;
    // The transient the orbit diagram window starts with: the first half of the interval.
    if (const int status =
            LoadRun(files.front(), skip, span, tol, method, err, run, OrbitTransientShare);
        status != 0)
        return status;
    std::optional<TRoot> root;
    std::string label;
    if (const int status = MakeSection(run, section, dir, maxima, err, root, label); status != 0)
        return status;
    options.Run.X0 = run.Sys.X0;
    options.Run.Skip = run.Skip;
    options.Run.Span = run.Span;
    options.Run.Count = count ? long(*count) : 100;
    options.Y0 = InitialState(run.Sys);
    options.Continue = follow;
    options.Threads = threads ? int(*threads) : 0;
    options.Integrator = run.Integrator;

    // Columns are printed in sweep order as soon as all before them are done.
    out << OrbitCsvHeader(*param, run.Sys.EqCount);
    std::map<int, TOrbitColumn> waiting;
    int nextToPrint = 0, failed = 0, empty = 0;
    const auto print = [&](const TOrbitColumn& column) {
        out << OrbitCsvRows(column);
        if (column.Run.Kind == TSectionRun::Failed) {
            ++failed;
            err << "dovev-cli: " << run.File << ": " << *param << " = " << column.Value << ": "
                << SectionRunFault(column.Run, label) << "\n";
        } else if (column.Run.Points.empty()) {
            ++empty;
        }
    };
    const TInterruptStop interrupt;
    const TOrbitDiagram diagram = OrbitDiagram(
        *run.Compiled, *root, options,
        [&](TOrbitColumn&& column) {
            waiting.emplace(column.Index, std::move(column));
            for (auto it = waiting.find(nextToPrint); it != waiting.end();
                 it = waiting.find(++nextToPrint)) {
                print(it->second);
                waiting.erase(it);
            }
        },
        interrupt.Token());
    if (!diagram.Problem.empty()) {
        err << "dovev-cli: " << run.File << ": " << diagram.Problem << "\n";
        return 1;
    }
    if (diagram.Threads < diagram.ThreadsAsked)
        err << "dovev-cli: " << run.File << ": only " << diagram.Threads << " of "
            << diagram.ThreadsAsked << " threads could be started; the sweep ran on them\n";
    if (empty > 0)
        err << "dovev-cli: " << run.File << ": " << label << ": no crossing for " << empty << " of "
            << options.Sweep.Steps << " values\n";
    if (diagram.Stopped) {
        // Only the values before the first one missing are printed: the rows stay in order.
        err << "dovev-cli: " << run.File << ": stopped after " << nextToPrint << " of "
            << options.Sweep.Steps << " values\n";
        return interrupt.ExitStatus();
    }
    return failed > 0 ? 1 : 0;
}

int RunPeriod(const Args& args, std::ostream& out, std::ostream& err)
{
    std::optional<double> skip, span, tol, method;
    const std::array<TNumberOption, 4> numbers{{
        {"--skip", TNumberKind::NonNegative, &skip},
        {"--span", TNumberKind::Positive, &span},
        {"--tol", TNumberKind::Fraction, &tol},
        {"--method", TNumberKind::Whole, &method, 0, 2},
    }};
    std::vector<std::string> files;
    if (const std::string problem = ParseNumberOptions(args, numbers, files); !problem.empty())
        return Usage(err, "period: " + problem);
    if (files.size() != 1)
        return Usage(err, "period needs one FILE");
    TDynSys probe;
    if (!ReadSystemArg(files.front(), probe, err))
        return 1;
    // By default the file's interval is the transient, and as much again is
    // looked at after it.
    const double interval = probe.X1 - probe.X0;
    if (!skip && !(interval > 0)) {
        err << "dovev-cli: " << files.front() << ": the file's interval is empty: give --skip\n";
        return 1;
    }
    const std::optional<double> transient = skip ? skip : std::optional<double>(interval);
    const std::optional<double> window = span ? span : std::optional<double>(interval);
    TRunSettings run;
    if (const int status = LoadRun(files.front(), transient, window, tol, method, err, run);
        status != 0)
        return status;
    TPeriodOptions options;
    options.X0 = run.Sys.X0;
    options.Skip = run.Skip;
    options.Window = run.Span;
    options.Integrator = run.Integrator;
    // Unless --tol says otherwise, as tight as every analysis that prints a measured number.
    if (!tol)
        options.Integrator.RelTol = std::min(options.Integrator.RelTol, AnalysisRelTol);
    const TInterruptStop interrupt;
    const TAttractor found =
        AttractingSet(*run.Compiled, InitialState(run.Sys), options, {}, interrupt.Token());
    if (found.Kind == TAttractor::Failed || found.Kind == TAttractor::Stopped) {
        err << "dovev-cli: " << run.File << ": " << RunFault(found) << "\n";
        return found.Kind == TAttractor::Stopped ? interrupt.ExitStatus() : 1;
    }
    std::string line(AttractorKindName(found.Kind));
    if (found.Kind == TAttractor::Periodic) {
        // As many digits as the error leaves good, and one more.
        const int digits =
            std::clamp(int(std::ceil(std::log10(found.Period / found.PeriodError))) + 1, 3, 17);
        std::ostringstream period;
        period << std::setprecision(digits) << found.Period << '\t' << std::setprecision(2)
               << found.PeriodError << '\t' << found.Loops;
        line += '\t' + period.str();
    }
    if (found.Kind == TAttractor::FixedPoint) {
        // The point is known to the rest threshold (1e-6 of its size): seven digits.
        std::ostringstream point;
        point << std::setprecision(7);
        for (double y : found.Point)
            point << '\t' << y;
        line += point.str();
    }
    out << line << '\n';
    return 0;
}

}  // namespace dovev::cli
