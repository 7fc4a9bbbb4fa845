/*
 * Writes .EQN files with EqnFile, runs the solve command through RunCli, and reads its CSV output
 * back with CsvRows. The output is a header of X and the Y columns, then one row per output step.
 * The tests cover the three methods, the $DFLT lines written after the system, and options that
 * fail with status 1 and empty output. They also cover runs stopped by a domain error or a
 * blow-up, which keep the rows printed so far, exit with 1 and explain why on standard error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cli_fixture.h"

using namespace dovev::cli;

namespace {

using test::CliRun;
using test::RunCli;
using CliSolve = test::CliTempDir;

// Title, count, equations, X0, X1, initial values, no parameters.
std::string EqnFile(const std::vector<std::string>& equations, double x0, double x1,
                    const std::vector<double>& y0, const std::string& tail = "")
{
    // Each field ends in CRLF. The zero after the initial values is the empty parameter list, and
    // the blank line ends the system before `tail`, which is where the $DFLT lines go.
    std::ostringstream s;
    s << "T\r\n" << equations.size() << "\r\n";
    for (const std::string& eq : equations)
        s << eq << "\r\n";
    s << x0 << "\r\n" << x1 << "\r\n";
    for (double y : y0)
        s << y << "\r\n";
    s << "0\r\n\r\n" << tail;
    return s.str();
}

}  // namespace

TEST_F(CliSolve, PrintsTheRowsAtTheOutputStep)
{
    const std::string file = Put("decay.EQN", EqnFile({"-Y1", "1"}, 0, 2, {1, 0}));
    const CliRun r = RunCli("solve", {file, "--step", "0.25", "--tol", "1e-10", "--to", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "X,Y1,Y2");
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1, 6), "0,1,0\n");
    const auto rows = test::CsvRows(r.out);
    // From 0 to 1 at step 0.25 the rows are 0, 0.25, 0.5, 0.75 and 1. These are exact binary
    // fractions, so X is compared with EXPECT_EQ.
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k][0], 0.25 * double(k));
        EXPECT_NEAR(rows[k][1], std::exp(-rows[k][0]), 1e-9);
        // Y2' = 1 from 0 makes Y2 equal to X, which every method follows almost exactly, so its
        // bound is far tighter than that for the exponential in Y1.
        EXPECT_NEAR(rows[k][2], rows[k][0], 1e-12);
    }
    // Each method gives the same curve within its tolerance.
    for (const char* method : {"1", "2"}) {
        // The methods run at the default tolerance, and --method stands before FILE here, so the
        // bound on the last Y1 is 1e-6.
        const CliRun m = RunCli("solve", {"--method", method, file, "--to", "1", "--step", "0.25"});
        ASSERT_EQ(m.status, 0) << m.err;
        EXPECT_NEAR(test::CsvRows(m.out).back()[1], std::exp(-1.0), 1e-6) << method;
    }
}

TEST_F(CliSolve, FollowsTheDefaultLinesOfTheFile)
{
    const std::string plain = Put("plain.EQN", EqnFile({"1"}, 0, 4, {0}));
    EXPECT_EQ(test::CsvRows(RunCli("solve", {plain}).out).size(), 2001u);  // (X1 - X0)/2000
    // The tail sets defaults; $DFLT3 is the output step, as the row counts below show.
    const std::string tuned = Put(
        "tuned.EQN", EqnFile({"1"}, 0, 4, {0},
                             "$DFLT1 0.01\r\n$DFLT2 1E-6\r\n$DFLT3 0.5\r\n$DFLT4 X\r\n$DFLT5 Y1\r\n"
                             "$DFLT6 1\r\n"));
    const CliRun r = RunCli("solve", {tuned});
    ASSERT_EQ(r.status, 0) << r.err;
    // An output step of 0.5 over 0..4 gives the rows 0, 0.5, ..., 4, which is nine rows. --step 2
    // overrides the file's default and gives 0, 2 and 4.
    EXPECT_EQ(test::CsvRows(r.out).size(), 9u);
    EXPECT_EQ(test::CsvRows(RunCli("solve", {tuned, "--step", "2"}).out).size(), 3u);
}

TEST_F(CliSolve, RefusesBadOptionsAndFiles)
{
    const std::string file = Put("one.EQN", EqnFile({"1"}, 0, 1, {0}));
    // Each entry below must end with status 1, print nothing and leave a message. The list
    // includes a tolerance of 1, exponent overflow, infinity, NaN, hexadecimal, a doubled sign, a
    // leading blank, non-integer methods, an unknown option and a second FILE.
    const std::vector<Args> bad = {
        {},
        {file, file},
        {file, "--tol", "0"},
        {file, "--tol", "x"},
        {file, "--step", "-1"},
        {file, "--to", "1e999"},
        {file, "--method", "3"},
        {file, "--method", "1.5"},
        {file, "--method", "2.0"},
        {file, "--method"},
        {file, "--to", "inf"},
        {file, "--to", "nan"},
        {file, "--to", "0x10"},
        {file, "--to", "+-1"},
        {file, "--step", " 1"},
        {file, "--tol", "1"},
        {file, "--order", "2"},
        {P("missing.EQN")},
    };
    for (const Args& args : bad) {
        const CliRun r = RunCli("solve", args);
        EXPECT_EQ(r.status, 1) << ::testing::PrintToString(args);
        EXPECT_EQ(r.out, "") << ::testing::PrintToString(args);
        EXPECT_NE(r.err, "") << ::testing::PrintToString(args);
    }
    // With no language file loaded the reader's message is the built-in Russian text.
    EXPECT_NE(RunCli("solve", {P("missing.EQN")}).err.find("файл не найден"), std::string::npos);
}

TEST_F(CliSolve, AStoppedRunKeepsItsRowsAndSaysWhy)
{
    // LN(1-X) has no real value from X = 1, so at step 0.1 the rows 0 to 0.9 remain and the
    // message names Y2' and the X where it stopped.
    const std::string file = Put("ln.EQN", EqnFile({"1", "LN(1-X)"}, 0, 2, {0, 0}));
    const CliRun r = RunCli("solve", {file, "--step", "0.1"});
    EXPECT_EQ(r.status, 1);
    const auto rows = test::CsvRows(r.out);
    ASSERT_EQ(rows.size(), 10u);  // X = 0 ... 0.9
    EXPECT_DOUBLE_EQ(rows.back()[0], 0.9);
    EXPECT_NE(r.err.find("Y2'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("X = 1"), std::string::npos) << r.err;
}

TEST_F(CliSolve, RunsBackwardFromTheFirstStepOfTheDefaultLines)
{
    // The harmonic oscillator with its first step 1E-3 as a default line:
    // every method stopped at X = 0 when asked to go to -20.
    const std::string file =
        Put("osc.EQN",
            EqnFile({"Y2", "-Y1"}, 0, 20, {1, 0}, "$DFLT1 1E-3\r\n$DFLT2 1E-10\r\n$DFLT3 0.5\r\n"));
    // With $DFLT3 0.5 the rows from 0 to -20 are 41, and each method run backward must match cos X
    // and -sin X at every row.
    for (const char* method : {"0", "1", "2"}) {
        const CliRun r = RunCli("solve", {file, "--to", "-20", "--method", method});
        ASSERT_EQ(r.status, 0) << method << ": " << r.err;
        const auto rows = test::CsvRows(r.out);
        ASSERT_EQ(rows.size(), 41u) << method;
        EXPECT_EQ(rows.back()[0], -20);
        for (const auto& row : rows) {
            EXPECT_NEAR(row[1], std::cos(row[0]), 1e-7) << method << " at X = " << row[0];
            EXPECT_NEAR(row[2], -std::sin(row[0]), 1e-7) << method << " at X = " << row[0];
        }
    }
}

TEST_F(CliSolve, ABlowUpPrintsNoRowAtTheSingularity)
{
    // Y1 = 1/(1-X) is infinite at X = 1: the last row was X = 1, Y1 = 2.9e9.
    const std::string file = Put("blow.EQN", EqnFile({"SQR(Y1)"}, 0, 2, {1}));
    for (const char* method : {"0", "1", "2"}) {
        const CliRun r = RunCli("solve", {file, "--method", method});
        EXPECT_EQ(r.status, 1) << method;
        const auto rows = test::CsvRows(r.out);
        ASSERT_GT(rows.size(), 900u) << method;
        EXPECT_LT(rows.back()[0], 1) << method << ": " << rows.back()[1];
        // rfind takes the last ", X = " in the message. The six characters after it lead to the X
        // where the solver stopped, which must lie near the pole at 1.
        const std::size_t at = r.err.rfind(", X = ");  // where it stopped
        ASSERT_NE(at, std::string::npos) << r.err;
        EXPECT_NEAR(std::stod(r.err.substr(at + 6)), 1, 1e-6) << r.err;
    }
}

TEST_F(CliSolve, BoundsTheRowsOfATinyOutputStepAndSaysSo)
{
    // $DFLT3 1E-300 asked for 10^300 rows, and the command never ended.
    const std::string file = Put("tiny.EQN", EqnFile({"1"}, 0, 1, {0}, "$DFLT3 1E-300\r\n"));
    const CliRun r = RunCli("solve", {file});
    ASSERT_EQ(r.status, 0) << r.err;
    // One header line plus 1,000,001 rows: the output step was raised to 1e-6, so 0..1 holds 10^6
    // intervals.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 1'000'001);
    // After a million output steps the last X may fall just short of 1, so both printed forms are
    // accepted.
    EXPECT_TRUE(r.out.ends_with("\n1,1\n") || r.out.ends_with("\n1,0.9999999999999999\n"))
        << r.out.substr(r.out.size() - 40);
    EXPECT_EQ(r.err,
              "dovev-cli: " + file + ": Слишком много точек: шаг вывода увеличен до 1e-06\n");
}
