// dovev-cli poincare, orbit-diagram and period: their output, the exit
// statuses, and the texts they refuse.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "sysdesc/dynsys.h"

using namespace dovev;
using cli::test::CliRun;
using cli::test::RunCli;

namespace {

class SectionsCli : public cli::test::CliTempDir {
protected:
    std::string Oscillator() { return PutSystem("osc", {"Y2", "-Y1"}, {1, 0}, 20); }
    std::string Rossler()
    {
        return PutSystem("rossler", {"-Y2-Y3", "Y1+C1*Y2", "C2+Y3*(Y1-C3)"}, {1, 1, 1}, 100,
                         {0.2, 0.2, 5.7});
    }
};

using cli::test::CsvRows;

}  // namespace

// Y1 = cos X crosses 0 at pi/2 + k pi; --skip drops the first, --dir picks
// a direction, --count ends early.
TEST_F(SectionsCli, PoincarePrintsTheCrossings)
{
    const std::string file = Oscillator();
    CliRun run = RunCli(
        "poincare", {file, "--section", "Y1=0", "--dir", "both", "--skip", "2", "--tol", "1e-10"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("X,Y1,Y2\n"));
    EXPECT_EQ(run.err, "");
    std::vector<std::vector<double>> rows = CsvRows(run.out);
    ASSERT_EQ(rows.size(), 5u);  // 3/2 pi .. 11/2 pi below 20
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const double x = (1.5 + double(k)) * std::numbers::pi;
        EXPECT_NEAR(rows[k][0], x, 1e-7);
        EXPECT_NEAR(rows[k][2], -std::sin(x), 1e-7);
    }

    run = RunCli("poincare", {file, "--section", "Y1=0", "--dir", "-", "--count", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    rows = CsvRows(run.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[0][0], 0.5 * std::numbers::pi, 1e-6);
    EXPECT_NEAR(rows[1][0], 2.5 * std::numbers::pi, 1e-6);

    // More than the interval holds: what there is, and a note.
    run = RunCli("poincare", {file, "--section", "Y1=0", "--count", "50"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(CsvRows(run.out).size(), 3u);  // upwards: 3/2, 7/2, 11/2 pi
    EXPECT_NE(run.err.find("only 3 of 50 crossings"), std::string::npos) << run.err;

    // The return map of Y2 at the downward crossings: -1 to -1.
    run = RunCli("poincare", {file, "--section", "Y1=0", "--dir", "-", "--return-map", "Y2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("Y2,next\n"));
    rows = CsvRows(run.out);
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        EXPECT_NEAR(row[0], -1, 1e-6);
        EXPECT_NEAR(row[1], -1, 1e-6);
    }
}

TEST_F(SectionsCli, PoincareSaysWhenTheSectionIsNotCrossed)
{
    const CliRun run = RunCli("poincare", {Oscillator(), "--section", "Y1=5"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "X,Y1,Y2\n");
    EXPECT_NE(run.err.find("the section Y1=5 (+) was not crossed between X = 0 and X = 20"),
              std::string::npos)
        << run.err;
}

// A command line that is not understood: exit 2 with the reason.
TEST_F(SectionsCli, RefusesBadSectionsAndOptions)
{
    const std::string file = Oscillator();
    struct Case {
        const char* command;
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {"poincare", {file, "--section", "Y1="}, "bad section \"Y1=\": "},
        {"poincare", {file, "--section", "Y3=1"}, "bad section \"Y3=1\": "},
        {"poincare", {file, "--section", "Y1+Y2"}, "EXPRESSION=VALUE"},
        {"poincare", {file, "--section", "Y1>0"}, "EXPRESSION=VALUE"},
        {"poincare", {file}, "a section is needed"},
        {"poincare", {file, "--section", "Y1=0", "--dir", "up"}, "bad --dir \"up\""},
        {"poincare", {file, "--section", "Y1=0", "--count", "0"}, "--count"},
        {"poincare", {file, "--section", "Y1=0", "--return-map", "Y3"}, "--return-map"},
        {"poincare", {"--section", "Y1=0"}, "needs one FILE"},
        {"orbit-diagram",
         {file, "--from", "1", "--to", "2", "--steps", "3", "--maxima", "Y1"},
         "needs --param"},
        {"orbit-diagram",
         {file, "--param", "C31", "--from", "1", "--to", "2", "--steps", "3", "--maxima", "Y1"},
         "bad --param"},
        {"orbit-diagram",
         {file, "--param", "C1", "--from", "0", "--to", "2", "--steps", "3", "--log", "--maxima",
          "Y1"},
         "logarithmic"},
        {"orbit-diagram",
         {file, "--param", "C1", "--from", "1", "--to", "2", "--steps", "3", "--maxima", "Y7"},
         "--maxima"},
        {"orbit-diagram",
         {file, "--param", "C1", "--from", "1", "--to", "2", "--steps", "3", "--section", "Y1"},
         "EXPRESSION=VALUE"},
        {"period", {file, "--skip", "-1"}, "--skip"},
        {"period", {file, "--wait"}, "unknown option --wait"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.command, c.args);
        EXPECT_EQ(run.status, cli::UsageError) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << c.message;
    }
}

// Rössler's maxima of Y1 against c, printed in sweep order on two threads:
// one value at c = 2.5, two at 3.5.
TEST_F(SectionsCli, OrbitDiagramPrintsColumnsInSweepOrder)
{
    const CliRun run =
        RunCli("orbit-diagram", {Rossler(), "--param", "C3", "--from", "2.5", "--to", "3.5",
                                 "--steps", "3", "--maxima", "Y1", "--skip", "400", "--span", "300",
                                 "--count", "6", "--threads", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("C3,X,Y1,Y2,Y3\n"));
    const std::vector<std::vector<double>> rows = CsvRows(run.out);
    ASSERT_EQ(rows.size(), 18u);
    for (std::size_t k = 0; k < rows.size(); ++k)
        EXPECT_EQ(rows[k][0], 2.5 + 0.5 * double(k / 6)) << k;
    for (std::size_t k = 1; k < 6; ++k)
        EXPECT_NEAR(rows[k][2], rows[0][2], 1e-5);
    EXPECT_NEAR(rows[14][2], rows[12][2], 1e-5);  // period 2 at 3.5
    EXPECT_GT(std::abs(rows[13][2] - rows[12][2]), 0.1);
}

TEST_F(SectionsCli, OrbitDiagramReportsFailedValues)
{
    // Y1' = C1 * Y1^2 from 1 blows up at X = 1/C1: within the run for C1 = 1.
    const std::string file = PutSystem("blow", {"C1*Y1^2", "1"}, {1, 0}, 10, {0});
    const CliRun run = RunCli("orbit-diagram", {file, "--param", "C1", "--from", "0", "--to", "1",
                                                "--steps", "2", "--section", "Y2=5"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("C1 = 1: "), std::string::npos) << run.err;
    const std::vector<std::vector<double>> rows = CsvRows(run.out);
    ASSERT_EQ(rows.size(), 1u);  // C1 = 0: Y2 = X crosses 5 at 5
    EXPECT_NEAR(rows[0][1], 5, 1e-6);
}

TEST_F(SectionsCli, PeriodPrintsTheKind)
{
    const std::string vdp = PutSystem("vdp", {"Y2", "C1*(1-Y1^2)*Y2-Y1"}, {2, 0}, 50, {1});
    CliRun run = RunCli("period", {vdp});
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream line(run.out);
    std::string kind;
    double period = 0, error = 0;
    int loops = 0;
    std::getline(line, kind, '\t');
    line >> period >> error >> loops;
    EXPECT_EQ(kind, "periodic");
    EXPECT_NEAR(period, 6.663286859323130, 1e-7);
    EXPECT_LE(error, 1e-7);
    EXPECT_EQ(loops, 1);

    run = RunCli("period", {PutSystem("lorenz", {"10*(Y2-Y1)", "Y1*(28-Y3)-Y2", "Y1*Y2-8/3*Y3"},
                                      {1, 1, 1}, 50)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "neither\n");

    run = RunCli("period", {PutSystem("damped", {"Y2", "-Y1-Y2"}, {1, 1}, 50)});
    EXPECT_EQ(run.status, 0) << run.err;
    std::istringstream point(run.out);
    double y1 = 1, y2 = 1;
    std::getline(point, kind, '\t');
    point >> y1 >> y2;
    EXPECT_EQ(kind, "fixed point");
    EXPECT_LE(std::abs(y1), 1e-6);
    EXPECT_LE(std::abs(y2), 1e-6);

    // A run that fails says so, and prints no kind.
    run = RunCli("period", {PutSystem("blow", {"Y1^2"}, {1}, 5)});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.empty());
}

// Runs that cannot give an honest answer say what went wrong, naming what they were given.
TEST_F(SectionsCli, RunsThatCannotTellSayWhy)
{
    const std::string osc = Oscillator();
    const std::string vdp = PutSystem("vdp", {"Y2", "C1*(1-Y1^2)*Y2-Y1"}, {2, 0}, 50, {1});
    struct Case {
        const char* command;
        cli::Args args;
        std::string message;
    };
    const Case cases[] = {
        // A millionth of X on the cycle is no fixed point.
        {"period", {vdp, "--span", "1e-6"}, "too short to tell rest from motion"},
        {"poincare", {osc, "--section", "Y1/0=1"}, "the section Y1/0=1 (+): "},
        {"orbit-diagram",
         {osc, "--param", "C1", "--from", "0", "--to", "1", "--steps", "2", "--section", "Y1/0=1"},
         "the section Y1/0=1 (+): "},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.command, c.args);
        EXPECT_EQ(run.status, 1) << c.command << ": " << run.out;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.command << ": " << run.err;
    }
}

// Without --skip the orbit diagram leaves out the first half of the file's interval, as its
// window does: the maxima of cos X on 0..20 from X = 10 on.
TEST_F(SectionsCli, OrbitDiagramSkipsHalfTheIntervalByDefault)
{
    const std::string osc = PutSystem("osc", {"Y2", "-C1*Y1"}, {1, 0}, 20, {1});
    const CliRun run = RunCli("orbit-diagram", {osc, "--param", "C1", "--from", "1", "--to", "1",
                                                "--steps", "1", "--maxima", "Y1"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::vector<double>> rows = CsvRows(run.out);
    ASSERT_EQ(rows.size(), 2u);  // 4 pi and 6 pi
    EXPECT_NEAR(rows[0][1], 4 * std::numbers::pi, 1e-6);
    EXPECT_NEAR(rows[1][1], 6 * std::numbers::pi, 1e-6);
}
