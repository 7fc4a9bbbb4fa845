// dovev-cli equilibria, nullclines and field: the phase-plane analyses over
// a system file. The parameters, the initial values (for the variables off
// the plane) and X0 (for a non-autonomous system) come from the file.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>
#include <optional>
#include <ostream>
#include <span>

#include "analysis/dirfield.h"
#include "analysis/equilibria.h"
#include "analysis/nullclines.h"
#include "analysis/region.h"
#include "commands.h"
#include "solver/compiledsys.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/exprprint.h"

namespace dovev::cli {

namespace {

// Enough for any screen, and a bound on the memory a mistyped count can ask
// for (some 100 MB for the nullclines' values and edges, 50 MB of vectors).
constexpr int MaxNullclineCells = 2048;
// The field's per-axis limit: with --grid 1000x1000 a run prints a million vectors.
constexpr int MaxFieldPoints = 1000;
// The most starting points --seeds accepts for the equilibrium search; ParseCount refuses anything
// from outside 1 to this.
constexpr int MaxSeeds = 1000000;

// What ParseAnalysisArgs fills in. An option not given stays empty. Boxes keeps every --box in
// order, so ApplyBoxes lets a later box for the same variable replace an earlier one.
struct TAnalysisArgs {
    std::string File;
    std::vector<std::string> Boxes;
    std::optional<std::string> AcrossVar, UpVar, Grid, Seeds;
};

// The problem with the command line, or "" when it is understood. Only the
// options in `allowed` are taken.
std::string ParseAnalysisArgs(std::string_view command, const Args& args,
                              std::span<const std::string_view> allowed, TAnalysisArgs& parsed)
{
    // Any argument not starting with "--" is the file, and a second one is refused. An option's
    // value is taken whatever it looks like, so "--x --y" makes "--y" the value of --x.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with("--")) {
            if (!parsed.File.empty())
                return std::string(command) + " takes one file";
            parsed.File = arg;
            continue;
        }
        // Only the caller's options pass, so --seeds is refused by the plane commands and --x, --y
        // and --grid by equilibria.
        if (std::find(allowed.begin(), allowed.end(), arg) == allowed.end())
            return "unknown option " + arg + " for " + std::string(command);
        if (i + 1 >= args.size())
            return arg + " needs a value";
        // Consumes the value so that the loop does not read it again as a file or an option.
        const std::string& value = args[++i];
        // --box may repeat. Any other option keeps only its last value. The final branch of the
        // choice serves whatever allowed option is left, and in both callers that can only be
        // --seeds.
        if (arg == "--box")
            parsed.Boxes.push_back(value);
        else
            (arg == "--x"      ? parsed.AcrossVar
             : arg == "--y"    ? parsed.UpVar
             : arg == "--grid" ? parsed.Grid
                               : parsed.Seeds) = value;
    }
    // A missing file is reported only once every option has parsed, so an option error takes
    // precedence.
    return parsed.File.empty() ? std::string(command) + " needs a file" : "";
}

// Numbers go through the parser every command shares, so that the analysis
// commands accept and refuse exactly what the others do.
bool ParseReal(std::string_view text, double& value)
{
    // An unnamed real-number spec with no target; only the returned value is used, and `value` is
    // left unchanged on failure.
    const std::optional<double> number = ParseNumber(text, {"", TNumberKind::Real, nullptr});
    if (number)
        value = *number;
    return number.has_value();
}

// Whole numbers from 1 to `limit` only, so zero and negatives are refused. The cast to int is
// exact because the value is whole and within the limit.
bool ParseCount(std::string_view text, int limit, int& value)
{
    const std::optional<double> number =
        ParseNumber(text, {"", TNumberKind::Whole, nullptr, 1, limit});
    if (number)
        value = static_cast<int>(*number);
    return number.has_value();
}

// "Y1" .. "Yn" (either case) as 0..n-1, else -1.
int VariableNumber(std::string_view name, int eqCount)
{
    // For example "y3" with eqCount 4 gives 2, and "Y5" gives -1. "Y03" is refused by the
    // leading-zero test before the number is parsed.
    int number = 0;
    if (name.size() < 2 || (name[0] != 'Y' && name[0] != 'y') || name[1] == '0' ||
        !ParseIntArg(name.substr(1), number) || number < 1 || number > eqCount)
        return -1;
    return number - 1;
}

// The system of the file, compiled; false (with the message written) when
// it cannot be read.
bool LoadSystem(const std::string& file, TDynSys& sys, std::optional<TCompiledSystem>& compiled,
                std::ostream& err)
{
    // ReadSystemArg writes its own message on failure. Only the compile failure is reported here.
    if (!ReadSystemArg(file, sys, err))
        return false;
    compiled = TCompiledSystem::Compile(sys);
    if (!compiled) {
        err << "dovev-cli: " << file << ": the equations do not compile\n";
        return false;
    }
    return true;
}

// Without --box a variable ranges over the box around its initial value.
TBox DefaultBox(const TDynSys& sys)
{
    // Only the first EqCount initial values are used, whatever the length of Y0.
    return BoxAround(std::span<const double>(sys.Y0.begin(), std::size_t(sys.EqCount)));
}

// Each "Yk:a:b" onto the box; the problem, or "".
std::string ApplyBoxes(const std::vector<std::string>& texts, int eqCount, TBox& box)
{
    for (const std::string& text : texts) {
        // For "Y2:-1:3" first is 2 and second is 5, so the low text is substr(3, 2) = "-1" and the
        // high text is "3".
        const std::size_t first = text.find(':');
        // Without a first colon, second stays npos, and the k test below then rejects the text.
        const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
        TInterval range;
        // The variable is looked up only when both colons are present; otherwise k is -1 and the
        // single message below covers every malformed form.
        const int k =
            second == std::string::npos ? -1 : VariableNumber(text.substr(0, first), eqCount);
        if (k < 0 ||
            !ParseReal(std::string_view(text).substr(first + 1, second - first - 1), range.Lo) ||
            !ParseReal(std::string_view(text).substr(second + 1), range.Hi))
            return "bad --box \"" + text + "\": Yk:LOW:HIGH with k from 1 to " +
                   std::to_string(eqCount) + " and two numbers";
        if (const std::string problem = IntervalProblem(range); !problem.empty())
            return "bad --box \"" + text + "\": " + problem;
        // Boxes apply in the order given, so a later --box for the same variable wins.
        box[static_cast<std::size_t>(k)] = range;
    }
    return "";
}

// "N" or "NxM" (N across, M up), each from 1 to `limit`.
bool ParseGrid(const std::string& text, int limit, int& across, int& up)
{
    // "40x30" gives 40 across and 30 up, "50" gives 50 by 50. Either case of the separator is
    // accepted.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) {
        if (!ParseCount(text, limit, across))
            return false;
        up = across;
        return true;
    }
    return ParseCount(std::string_view(text).substr(0, x), limit, across) &&
           ParseCount(std::string_view(text).substr(x + 1), limit, up);
}

// For example -0.5-2i prints as "-0.5-2i": the sign comes from the imaginary part and its
// magnitude is printed without one. A zero imaginary part, including -0, prints the real part
// alone.
std::string EigenvalueText(std::complex<double> lambda)
{
    if (lambda.imag() == 0)
        return ShortestRealText(lambda.real());
    return ShortestRealText(lambda.real()) + (lambda.imag() < 0 ? "-" : "+") +
           ShortestRealText(std::abs(lambda.imag())) + "i";
}

// What the two plane commands share: the file, its system, the plane and
// the grid.
struct TPlaneJob {
    // Filled by PreparePlane. Compiled holds a value whenever it returns 0.
    TDynSys Sys;
    std::optional<TCompiledSystem> Compiled;
    TPlane Plane;
    int Across = 0, Up = 0;
};

// 0 when the job is ready, else the exit status (the message written).
int PreparePlane(std::string_view command, const Args& args, int defaultGrid, int maxGrid,
                 std::ostream& err, TPlaneJob& job)
{
    // No --seeds here; that option belongs to equilibria only.
    static constexpr std::string_view allowed[] = {"--x", "--y", "--box", "--grid"};
    TAnalysisArgs parsed;
    if (const std::string problem = ParseAnalysisArgs(command, args, allowed, parsed);
        !problem.empty())
        return Usage(err, problem);
    if (!LoadSystem(parsed.File, job.Sys, job.Compiled, err))
        return 1;
    const int n = job.Sys.EqCount;
    // Checked before the variable names, so a one-variable system gets this message rather than
    // one about --x and --y.
    if (n < 2) {
        err << "dovev-cli: " << parsed.File << ": a plane needs two variables\n";
        return 1;
    }
    // Without --x and --y the plane is Y1 across and Y2 up.
    job.Plane.I = VariableNumber(parsed.AcrossVar.value_or("Y1"), n);
    job.Plane.J = VariableNumber(parsed.UpVar.value_or("Y2"), n);
    if (job.Plane.I < 0 || job.Plane.J < 0 || job.Plane.I == job.Plane.J) {
        err << "dovev-cli: --x and --y must name two different variables from Y1 to Y" << n << "\n";
        return 1;
    }
    TBox box = DefaultBox(job.Sys);
    if (const std::string problem = ApplyBoxes(parsed.Boxes, n, box); !problem.empty()) {
        err << "dovev-cli: " << problem << "\n";
        return 1;
    }
    job.Plane.RangeI = box[static_cast<std::size_t>(job.Plane.I)];
    job.Plane.RangeJ = box[static_cast<std::size_t>(job.Plane.J)];
    // The variables off the plane are held at their initial values from the file.
    job.Plane.State.assign(job.Sys.Y0.begin(), job.Sys.Y0.begin() + n);
    job.Plane.X = job.Sys.X0;
    // The default is set first and replaced only when --grid parses; on failure the command stops
    // anyway.
    job.Across = job.Up = defaultGrid;
    if (parsed.Grid && !ParseGrid(*parsed.Grid, maxGrid, job.Across, job.Up)) {
        err << "dovev-cli: bad --grid \"" << *parsed.Grid << "\": N or NxM, each from 1 to "
            << maxGrid << "\n";
        return 1;
    }
    // A last check over the whole plane, after every option has been applied.
    if (const std::string problem = PlaneProblem(job.Plane, n); !problem.empty()) {
        err << "dovev-cli: " << parsed.File << ": " << problem << "\n";
        return 1;
    }
    return 0;
}

// Turns a 0-based variable index back into its 1-based name: 0 gives "Y1".
std::string AxisName(int variable)
{
    return "Y" + std::to_string(variable + 1);
}

}  // namespace

int RunEquilibria(const Args& args, std::ostream& out, std::ostream& err)
{
    static constexpr std::string_view allowed[] = {"--box", "--seeds"};
    TAnalysisArgs parsed;
    if (const std::string problem = ParseAnalysisArgs("equilibria", args, allowed, parsed);
        !problem.empty())
        return Usage(err, problem);
    TDynSys sys;
    std::optional<TCompiledSystem> compiled;
    if (!LoadSystem(parsed.File, sys, compiled, err))
        return 1;
    const int n = sys.EqCount;
    // Unlike the plane commands, the search uses the box over all n variables.
    TBox box = DefaultBox(sys);
    if (const std::string problem = ApplyBoxes(parsed.Boxes, n, box); !problem.empty()) {
        err << "dovev-cli: " << problem << "\n";
        return 1;
    }
    TEquilibriumOptions options;
    // The equilibria are sought at the file's X0, which matters only for a non-autonomous system.
    options.X = sys.X0;
    if (parsed.Seeds && !ParseCount(*parsed.Seeds, MaxSeeds, options.Seeds)) {
        err << "dovev-cli: bad --seeds \"" << *parsed.Seeds << "\": a count from 1 to " << MaxSeeds
            << "\n";
        return 1;
    }
    if (const std::string problem = EquilibriumBoxProblem(box, n); !problem.empty()) {
        err << "dovev-cli: " << parsed.File << ": cannot search this box: " << problem << "\n";
        return 1;
    }
    // The exact derivatives give eigenvalues to rounding; differences stand in
    // only for a system whose derivative program does not compile.
    TJacobianFn jacobian = ExactJacobian(sys);
    if (!jacobian)
        jacobian = DifferenceJacobian(*compiled);
    const TEquilibria found = FindEquilibria(*compiled, jacobian, box, options);
    // One tab-separated line per point: n coordinates, then n eigenvalue columns (empty where
    // fewer eigenvalues came back), the type name, and the stable/unstable/centre dimensions. For
    // n = 2: "x, y, l1, l2, type, 1/1/0".
    for (const TEquilibrium& point : found.Points) {
        std::string line;
        for (double y : point.Y)
            line += ShortestRealText(y) + '\t';
        for (std::size_t k = 0; k < point.Y.size(); ++k)
            line +=
                (k < point.Eigenvalues.size() ? EigenvalueText(point.Eigenvalues[k]) : "") + '\t';
        line += EquilibriumTypeName(point.Type);
        line += '\t' + std::to_string(point.StableDim) + '/' + std::to_string(point.UnstableDim) +
                '/' + std::to_string(point.CentreDim) + '\n';
        out << line;
    }
    // Only a warning on err; the points found are still printed and the exit status stays 0.
    if (found.NonIsolated)
        err << "dovev-cli: " << parsed.File
            << ": the equilibria are not isolated: " << found.NonIsolatedFound
            << " points of a curve or surface of them were reached, "
            << std::count_if(found.Points.begin(), found.Points.end(),
                             [](const TEquilibrium& p) { return !p.Isolated; })
            << " are shown\n";
    return 0;
}

int RunNullclines(const Args& args, std::ostream& out, std::ostream& err)
{
    TPlaneJob job;
    // A 100-by-100 grid unless --grid asks otherwise, up to MaxNullclineCells per side.
    if (const int status = PreparePlane("nullclines", args, 100, MaxNullclineCells, err, job);
        status != 0)
        return status;
    const auto nullclines = Nullclines(*job.Compiled, job.Plane, job.Across, job.Up);
    // A CSV header such as "nullcline,branch,Y1,Y2".
    out << "nullcline,branch," << AxisName(job.Plane.I) << ',' << AxisName(job.Plane.J) << '\n';
    for (const TNullcline& nullcline : nullclines) {
        // Equations are numbered from 1, and branches from 1 within each nullcline.
        const std::string equation = std::to_string(nullcline.Equation + 1);
        int branchNumber = 0;
        for (const TPolyline& branch : nullcline.Branches) {
            const std::string head = equation + ',' + std::to_string(++branchNumber) + ',';
            auto row = [&](const TPlanePoint& p) {
                out << head + ShortestRealText(p.Yi) + ',' + ShortestRealText(p.Yj) + '\n';
            };
            for (const TPlanePoint& p : branch.Points)
                row(p);
            // A closed branch prints its first point again as its last row.
            if (branch.Closed)
                row(branch.Points.front());  // so that a plotter closes the loop
        }
    }
    return 0;
}

int RunField(const Args& args, std::ostream& out, std::ostream& err)
{
    TPlaneJob job;
    // The field defaults to 20 by 20 points, up to MaxFieldPoints per side.
    if (const int status = PreparePlane("field", args, 20, MaxFieldPoints, err, job); status != 0)
        return status;
    const std::vector<TFieldVector> field =
        DirectionField(*job.Compiled, job.Plane, job.Across, job.Up);
    // For the default plane the header is "Y1,Y2,dY1,dY2".
    out << AxisName(job.Plane.I) << ',' << AxisName(job.Plane.J) << ",d" << AxisName(job.Plane.I)
        << ",d" << AxisName(job.Plane.J) << '\n';
    for (const TFieldVector& v : field) {
        std::string row = ShortestRealText(v.At.Yi) + ',' + ShortestRealText(v.At.Yj) + ',';
        if (v.Defined)  // else empty: the system is not defined there
            row += ShortestRealText(v.Di) + ',' + ShortestRealText(v.Dj);
        else
            row += ',';
        out << row << '\n';
    }
    return 0;
}

}  // namespace dovev::cli
