/*
 * Runs the equilibria, nullclines and field subcommands of the command-line tool on equation files
 * written into a temporary directory, and checks the exit status, standard output and standard
 * error. System builds a TDynSys from equation strings and initial values and writes it with
 * EqnFileBytes. Rows splits the output into fields, so tab-separated equilibria and CSV tables can
 * be checked cell by cell, and Eigenvalue parses a printed eigenvalue back into a complex number.
 * Bad arguments must end with status 1 for rejected values or 2 for a malformed command line, with
 * empty output and a message on standard error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "sysdesc/dynsys.h"

using namespace dovev;
using cli::test::CliRun;
using cli::test::RunCli;

namespace {

// getline drops an empty last field, so a trailing separator adds it back: "a," gives "a" and "",
// and an empty text gives no fields.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// Blank lines are skipped, so the final newline adds no empty row.
std::vector<std::vector<std::string>> Rows(const std::string& out, char separator)
{
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : Split(out, '\n'))
        if (!line.empty())
            rows.push_back(Split(line, separator));
    return rows;
}

// "a", "a+bi" or "a-bi".
std::complex<double> Eigenvalue(const std::string& text)
{
    // The search starts at index 1 so that a leading minus belongs to the real part, and a sign
    // right after e or E is skipped as an exponent: for "1e-5+2i" the split falls at the plus.
    std::size_t sign = text.find_first_of("+-", 1);
    while (sign != std::string::npos && (text[sign - 1] == 'e' || text[sign - 1] == 'E'))
        sign = text.find_first_of("+-", sign + 1);
    if (sign == std::string::npos)
        return std::stod(text);
    EXPECT_EQ(text.back(), 'i') << text;
    // The imaginary part keeps its sign and drops the final i, so "3-4i" gives 3 and -4.
    return {std::stod(text.substr(0, sign)), std::stod(text.substr(sign, text.size() - sign - 1))};
}

class AnalysisCli : public cli::test::CliTempDir {
protected:
    // Equations and initial values fill Eq and Y0 from index 1, X1 is 10 for every system, and the
    // result is passed to the tool as the file argument.
    std::string System(const std::string& name, std::initializer_list<const char*> equations,
                       std::initializer_list<double> y0 = {})
    {
        TDynSys sys;
        int i = 1;
        for (const char* eq : equations)
            sys.Eq[i++] = eq;
        sys.EqCount = static_cast<std::uint8_t>(equations.size());
        i = 1;
        for (double v : y0)
            sys.Y0[i++] = v;
        sys.X1 = 10;
        return Put(name + ".EQN", EqnFileBytes(sys));
    }
};

}  // namespace

// One line per equilibrium: coordinates, eigenvalues, type, dimensions.
TEST_F(AnalysisCli, EquilibriaOfTheLorenzSystem)
{
    const std::string file =
        System("lorenz", {"10*(Y2-Y1)", "Y1*(28-Y3)-Y2", "Y1*Y2-8/3*Y3"}, {0, 1, 0});
    // The box for Y3 is given as y3, so variable names are matched regardless of case.
    const CliRun run = RunCli("equilibria", {file, "--box", "Y1:-20:20", "--box", "Y2:-25:25",
                                             "--box", "y3:-5:40", "--seeds", "500"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto rows = Rows(run.out, '\t');
    // Rows are sorted by first coordinate. Each has three coordinates, three eigenvalues, a type
    // and the counts of eigenvalues with negative, positive and zero real part.
    ASSERT_EQ(rows.size(), 3u) << run.out;
    // The off-origin equilibria are at ±√(8/3 × 27) = ±√72 with Y3 = 27.
    const double q = std::sqrt(72.0);
    const double expected[3][3] = {{-q, -q, 27}, {0, 0, 0}, {q, q, 27}};
    for (std::size_t r = 0; r < 3; ++r) {
        ASSERT_EQ(rows[r].size(), 8u) << run.out;
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(std::stod(rows[r][k]), expected[r][k], 1e-9) << run.out;
        EXPECT_EQ(rows[r][6], r == 1 ? "saddle" : "saddle-focus");
        EXPECT_EQ(rows[r][7], r == 1 ? "2/1/0" : "1/2/0");
    }
    // At the origin the Jacobian has the block [[-10, 10], [28, -1]], with trace -11 and
    // determinant -270, so its eigenvalues are (-11 ± √1201)/2 because 121 + 1080 = 1201; the Y3
    // equation adds -8/3.
    const double s = std::sqrt(1201.0);
    EXPECT_NEAR(Eigenvalue(rows[1][3]).real(), (-11 - s) / 2, 1e-6);
    EXPECT_NEAR(Eigenvalue(rows[1][4]).real(), -8.0 / 3, 1e-6);
    EXPECT_NEAR(Eigenvalue(rows[1][5]).real(), (-11 + s) / 2, 1e-6);
    // Eigenvalues are printed in ascending real part, and of a complex pair the one with positive
    // imaginary part comes first.
    EXPECT_LE(std::abs(Eigenvalue(rows[2][3]) - -13.854577914596035), 1e-6);
    EXPECT_LE(
        std::abs(Eigenvalue(rows[2][4]) - std::complex(0.0939556239646846, 10.19450522092785)),
        1e-6);
    EXPECT_LE(
        std::abs(Eigenvalue(rows[2][5]) - std::complex(0.0939556239646846, -10.19450522092785)),
        1e-6);
}

// Without --box each variable ranges over Y0 ± 10 max(1, |Y0|): the focus at
// (12, -30) lies inside that box for Y0 = (5, -20), not for Y0 = (0, 0).
TEST_F(AnalysisCli, EquilibriaInTheDefaultBox)
{
    // The only equilibrium is (12, -30), with Jacobian [[-1, -2], [2, -1]] and eigenvalues -1 ±
    // 2i, hence a stable focus. For Y0 = (5, -20) the box is 5 ± 50 by -20 ± 200, which contains
    // it; for Y0 = (0, 0) it is ±10 by ±10, which does not.
    const char* focus[] = {"-(Y1-12)-2*(Y2+30)", "2*(Y1-12)-(Y2+30)"};
    const CliRun near = RunCli("equilibria", {System("near", {focus[0], focus[1]}, {5, -20})});
    ASSERT_EQ(near.status, 0) << near.err;
    const auto rows = Rows(near.out, '\t');
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "12");
    EXPECT_EQ(rows[0][1], "-30");
    // With two variables a row has two coordinates and two eigenvalues, so the type is field 4.
    EXPECT_EQ(rows[0][4], "stable focus");
    const CliRun far = RunCli("equilibria", {System("far", {focus[0], focus[1]})});
    EXPECT_EQ(far.status, 0) << far.err;
    // Finding no equilibrium is not an error: status 0 and empty output.
    EXPECT_EQ(far.out, "");
}

TEST_F(AnalysisCli, ALineOfEquilibriaIsReportedNotListed)
{
    // Both equations vanish on the whole line Y1 = Y2, so two to five points on it are printed
    // marked non-isolated, together with a warning on standard error.
    const CliRun run = RunCli("equilibria", {System("line", {"Y1-Y2", "2*(Y1-Y2)"})});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = Rows(run.out, '\t');
    EXPECT_GE(rows.size(), 2u);
    EXPECT_LE(rows.size(), 5u);
    for (const auto& row : rows) {
        EXPECT_EQ(row[4], "non-isolated");
        EXPECT_NEAR(std::stod(row[0]), std::stod(row[1]), 1e-9);
    }
    EXPECT_NE(run.err.find("not isolated"), std::string::npos) << run.err;
}

// A minimum of |Y1'| a hair above zero is no equilibrium; a double root is
// one, and degenerate.
TEST_F(AnalysisCli, EquilibriaOnlyWhereYPrimeVanishes)
{
    struct Case {
        const char* equation;
        const char* expected;
    };
    // 1e-8 + Y1² never reaches zero, so its minimum at 0 must not count as a root. Y1² has a
    // double root at 0, where the derivative 2·Y1 is 0, giving eigenvalue 0, type degenerate and
    // counts 0/0/1.
    for (const Case& c : {Case{"1e-8+Y1^2", ""}, Case{"Y1^2", "0\t0\tdegenerate\t0/0/1\n"}}) {
        const CliRun run = RunCli("equilibria", {System("one", {c.equation})});
        EXPECT_EQ(run.status, 0) << c.equation << ": " << run.err;
        EXPECT_EQ(run.out, c.expected) << c.equation;
    }
}

// Y1' = Y2 vanishes on Y2 = 0, Y2' = Y1³ - Y1 on Y1 = -1, 0, 1.
TEST_F(AnalysisCli, NullclinesAsCsv)
{
    const std::string file = System("cubic", {"Y2", "Y1^3-Y1"});
    // Nullcline 1, Y1' = 0, is the line Y2 = 0. Nullcline 2, Y2' = 0, is three vertical lines, so
    // each of its branches must have a single Y1 value, one of -1, 0 and 1.
    const CliRun run = RunCli("nullclines", {file, "--x", "Y1", "--y", "Y2", "--box", "Y1:-2:2",
                                             "--box", "Y2:-1.5:1.5", "--grid", "47x37"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = Rows(run.out, ',');
    ASSERT_GT(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"nullcline", "branch", "Y1", "Y2"}));
    std::map<std::pair<std::string, std::string>, std::set<double>> across;  // Y1 of each branch
    for (std::size_t r = 1; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), 4u);
        const double y1 = std::stod(rows[r][2]), y2 = std::stod(rows[r][3]);
        if (rows[r][0] == "1")
            EXPECT_NEAR(y2, 0, 1e-9);
        else
            across[{rows[r][0], rows[r][1]}].insert(std::round(y1 * 1e6) / 1e6);
    }
    ASSERT_EQ(across.size(), 3u);
    const std::set<double> roots[] = {{-1}, {0}, {1}};
    int k = 0;
    // k only numbers the failure messages, since the streamed text is evaluated only when a check
    // fails.
    for (const auto& [branch, y1s] : across)
        EXPECT_TRUE(y1s == roots[0] || y1s == roots[1] || y1s == roots[2]) << branch.second << k++;

    // The other way round: Y2 across.
    const CliRun swapped = RunCli("nullclines", {file, "--x", "Y2", "--y", "Y1", "--grid", "10"});
    ASSERT_EQ(swapped.status, 0) << swapped.err;
    EXPECT_EQ(Split(swapped.out, '\n')[0], "nullcline,branch,Y2,Y1");
    EXPECT_EQ(Rows(swapped.out, ',')[1][0], "2");
}

// Vectors at the cells' centres; where the system is not defined, empty.
TEST_F(AnalysisCli, DirectionFieldAsCsv)
{
    const std::string file = System("log", {"LN(Y1)", "Y1*Y2"});
    const CliRun run =
        RunCli("field", {file, "--box", "Y1:-1:1", "--box", "Y2:0:4", "--grid", "2x2"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Y1 varies fastest. The 2x2 grid over [-1, 1] by [0, 4] puts the centres at Y1 = ±0.5 and Y2
    // = 1, 3; LN of -0.5 is undefined, so those rows end in two empty fields, while at 0.5 ln 0.5
    // ≈ -0.693 and Y1·Y2 is 0.5 or 1.5.
    EXPECT_EQ(run.out, "Y1,Y2,dY1,dY2\n"
                       "-0.5,1,,\n"
                       "0.5,1,-0.6931471805599453,0.5\n"
                       "-0.5,3,,\n"
                       "0.5,3,-0.6931471805599453,1.5\n");
    const CliRun defaults = RunCli("field", {file});
    ASSERT_EQ(defaults.status, 0) << defaults.err;
    EXPECT_EQ(Rows(defaults.out, ',').size(), 401u);  // a header and 20 × 20 vectors
}

TEST_F(AnalysisCli, BadCommandLines)
{
    const std::string two = System("two", {"-Y1", "-Y2"});
    const std::string one = System("one", {"-Y1"});
    struct Case {
        const char* command;
        std::vector<std::string> args;
        int status;
    };
    // Status 1 covers values the command rejects: a nonexistent file, an unknown or repeated
    // variable, a reversed, empty, non-finite, too wide or too narrow box, seeds that are out of
    // range or not a plain integer, a grid that is too fine or malformed, and a one-equation
    // system for nullclines and field. Status 2 covers a malformed command line: an option the
    // command does not take, an option without its value, no file or two files.
    const Case cases[] = {
        {"equilibria", {P("missing.EQN")}, 1},
        {"equilibria", {two, "--box", "Y3:0:1"}, 1},
        {"equilibria", {two, "--box", "Y1:2:1"}, 1},
        {"equilibria", {two, "--box", "Y1:1:1"}, 1},
        {"equilibria", {two, "--box", "Y1:a:1"}, 1},
        {"equilibria", {two, "--box", "Y1:1"}, 1},
        {"equilibria", {two, "--box", "Y1:nan:1"}, 1},
        {"equilibria", {two, "--box", "Y1:-inf:1"}, 1},
        {"equilibria", {two, "--box", "Y1:-1e308:1.7e308"}, 1},
        {"equilibria", {two, "--box", "Y1:1e-320:1e-300"}, 1},
        {"equilibria", {two, "--box", "Y2:-1e200:1e200"}, 1},
        {"equilibria", {two, "--box", "Y1:1:1.00000000000001"}, 1},
        {"equilibria", {two, "--box", "Z1:0:1"}, 1},
        {"equilibria", {two, "--seeds", "0"}, 1},
        {"equilibria", {two, "--seeds", "-5"}, 1},
        {"equilibria", {two, "--seeds", "1e3"}, 1},
        {"equilibria", {two, "--seeds", "99999999999"}, 1},
        {"equilibria", {two, "--seeds", "1000001"}, 1},
        {"equilibria", {two, "--grid", "10"}, 2},
        {"equilibria", {two, "--box"}, 2},
        {"equilibria", {}, 2},
        {"equilibria", {two, two}, 2},
        {"nullclines", {two, "--grid", "0"}, 1},
        {"nullclines", {two, "--grid", "2049"}, 1},
        {"field", {two, "--grid", "1000x1001"}, 1},
        {"nullclines", {two, "--grid", "3x"}, 1},
        {"nullclines", {two, "--grid", "3x4x5"}, 1},
        {"nullclines", {two, "--x", "Y2", "--y", "Y2"}, 1},
        {"nullclines", {two, "--x", "Y3"}, 1},
        {"nullclines", {two, "--seeds", "10"}, 2},
        {"nullclines", {one}, 1},
        {"field", {two, "--grid", "x3"}, 1},
        {"field", {two, "--box", "Y2:5:-5"}, 1},
        {"field", {one}, 1},
        {"field", {}, 2},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.command, c.args);
        // The command and its arguments are joined into the failure message so that a failing case
        // can be identified.
        std::string line = c.command;
        for (const std::string& arg : c.args)
            line += " " + arg;
        EXPECT_EQ(run.status, c.status) << line;
        EXPECT_EQ(run.out, "") << line;
        EXPECT_NE(run.err, "") << line;
    }
}
