/*
 * Implements the solve command: it parses the --to, --step, --tol and --method options, reads
 * exactly one system file, lays the options over the defaults derived from that system, and
 * integrates it while writing a comma-separated table to `out`. The table has a header row
 * "X,Y1..Yn", then one row per point the integrator hands to the callback. Notices and failures go
 * to `err`, prefixed with the program name and the file. The exit status is 0 when the run
 * finishes, 1 on an option, read or solver failure, and the interrupt handler's status when the
 * run was stopped.
 */
#include <array>
#include <optional>
#include <ostream>

#include "cli/commands.h"
#include "cli/interrupt.h"
#include "localisation/translate.h"
#include "solver/integrate.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/exprprint.h"

namespace dovev::cli {

namespace {

// The row is built in one string and written with a single insertion, so each row reaches the
// stream whole. Values are joined by commas with no trailing comma: x = 0.5 and y = {1, 2} give
// "0.5,1,2".
void PrintRow(std::ostream& out, double x, std::span<const double> y)
{
    std::string row = ShortestRealText(x);
    for (const double value : y) {
        row += ',';
        row += ShortestRealText(value);
    }
    row += '\n';
    out << row;
}

}  // namespace

int RunSolve(const Args& args, std::ostream& out, std::ostream& err)
{
    // An option left empty was not given. The 0 and 2 in the --method entry limit it to the whole
    // numbers 0..2.
    std::optional<double> to, step, tol, method;
    const std::array<TNumberOption, 4> options{{
        {"--to", TNumberKind::Real, &to},
        {"--step", TNumberKind::Positive, &step},
        {"--tol", TNumberKind::Fraction, &tol},
        {"--method", TNumberKind::Whole, &method, 0, 2},
    }};
    std::vector<std::string> files;
    // An empty string means the options parsed; every argument that is not an option lands in
    // `files`. A parse problem is reported in preference to the file count.
    std::string problem = ParseNumberOptions(args, options, files);
    if (problem.empty() && files.size() != 1)
        problem = files.empty() ? "solve needs a file" : "solve takes one file";
    if (!problem.empty()) {
        err << "dovev-cli: " << problem << "\n";
        return 1;
    }
    const std::string& file = files.front();
    TDynSys sys;
    if (!ReadSystemArg(file, sys, err))
        return 1;
    if (to)
        sys.X1 = *to;  // before the defaults, so that the output step follows it
    // DefaultSolveOptions derives its values from `sys`, so X1 must already hold --to here;
    // explicit --step, --tol and --method then override what it chose.
    TSolveOptions solveOptions = DefaultSolveOptions(sys);
    if (step)
        solveOptions.OutputStep = *step;
    if (tol)
        solveOptions.RelTol = *tol;
    if (method)
        solveOptions.Method = static_cast<TMethod>(*method);  // 0..2, checked above

    // The header has one Y column per equation: EqCount 2 gives "X,Y1,Y2".
    out << 'X';
    for (int i = 1; i <= sys.EqCount; ++i)
        out << ",Y" << i;
    out << '\n';
    // Lives for the whole Integrate call; its token lets an interrupt end the run, and its
    // ExitStatus becomes the exit code when that happens.
    const TInterruptStop interrupt;
    const TSolveOutcome outcome = Integrate(
        sys, solveOptions,
        [&out](double x, std::span<const double> y) {
            PrintRow(out, x, y);
            // True for every row, so the callback itself never asks the run to stop.
            return true;
        },
        interrupt.Token());
    // An output-step notice is printed even when the run finishes; an empty notice means there is
    // nothing to say.
    if (const std::string notice = OutputStepNotice(outcome, TranslateMsg); !notice.empty())
        err << "dovev-cli: " << file << ": " << notice << "\n";
    if (outcome.Kind != TSolveOutcome::soDone) {
        // A stop says where: the last row printed is the point it names.
        err << "dovev-cli: " << file << ": " << SolveMessage(outcome, TranslateMsg) << "\n";
        // A stopped run takes the interrupt's exit status; any other unfinished outcome gives 1.
        return outcome.Kind == TSolveOutcome::soStopped ? interrupt.ExitStatus() : 1;
    }
    return 0;
}

}  // namespace dovev::cli
