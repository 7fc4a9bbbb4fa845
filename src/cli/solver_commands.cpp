#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>

#include "commands.h"
#include "solver/integrate.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/exprprint.h"

namespace dovev::cli {

namespace {

bool ParseRealArg(std::string_view text, double& value)
{
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    return res.ec == std::errc() && res.ptr == text.data() + text.size() && std::isfinite(value);
}

struct TSolveArgs {
    std::string File;
    std::optional<double> To, Step, Tol;
    std::optional<int> Method;
};

// The problem with the arguments, or "" when they are understood.
std::string ParseSolveArgs(const Args& args, TSolveArgs& parsed)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with("--")) {
            if (!parsed.File.empty())
                return "solve takes one file";
            parsed.File = arg;
            continue;
        }
        if (i + 1 >= args.size())
            return arg + " needs a value";
        const std::string& value = args[++i];
        double number = 0;
        int method = 0;
        if (arg == "--to" && ParseRealArg(value, number))
            parsed.To = number;
        else if (arg == "--step" && ParseRealArg(value, number) && number > 0)
            parsed.Step = number;
        else if (arg == "--tol" && ParseRealArg(value, number) && number > 0)
            parsed.Tol = number;
        else if (arg == "--method" && ParseIntArg(value, method) && method >= 0 && method <= 2)
            parsed.Method = method;
        else if (arg == "--to" || arg == "--step" || arg == "--tol" || arg == "--method")
            return "bad value \"" + value + "\" for " + arg;
        else
            return "unknown option " + arg;
    }
    return parsed.File.empty() ? "solve needs a file" : "";
}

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
    TSolveArgs parsed;
    if (const std::string problem = ParseSolveArgs(args, parsed); !problem.empty()) {
        err << "dovev-cli: " << problem << "\n";
        return 1;
    }
    TDynSys sys;
    std::uint8_t code = 0;
    ReadEqnFile(parsed.File, sys, code);
    if (code != rcOk && code != rcBadTail) {
        err << "dovev-cli: " << parsed.File << ": " << ReadResultText(code) << "\n";
        return 1;
    }
    if (parsed.To)
        sys.X1 = *parsed.To;  // before the defaults, so that the output step follows it
    TSolveOptions options = DefaultSolveOptions(sys);
    if (parsed.Step)
        options.OutputStep = *parsed.Step;
    if (parsed.Tol)
        options.RelTol = *parsed.Tol;
    if (parsed.Method)
        options.Method = *parsed.Method;

    out << 'X';
    for (int i = 1; i <= sys.EqCount; ++i)
        out << ",Y" << i;
    out << '\n';
    const TSolveOutcome outcome =
        Integrate(sys, options, [&out](double x, std::span<const double> y) {
            PrintRow(out, x, y);
            return true;
        });
    if (outcome.Kind != TSolveOutcome::soDone) {
        err << "dovev-cli: " << parsed.File << ": " << outcome.Message << "\n";
        return 1;
    }
    return 0;
}

}  // namespace dovev::cli
