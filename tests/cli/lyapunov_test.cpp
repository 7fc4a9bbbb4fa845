#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "sysdesc/dynsys.h"

using namespace dovev;
using cli::test::CliRun;
using cli::test::RunCli;

namespace {

class LyapunovCli : public cli::test::CliTempDir {
protected:
    std::string Put(const std::string& name, std::initializer_list<const char*> eqs,
                    std::initializer_list<double> y0, double x1,
                    std::initializer_list<double> params = {})
    {
        return PutSystem(name, eqs, y0, x1, params);
    }
    // The exponent printed for `path`.
    double Exponent(const cli::Args& args)
    {
        const CliRun run = RunCli("lyapunov", args);
        EXPECT_EQ(run.status, 0) << run.err;
        std::istringstream line(run.out);
        std::string file;
        double value = 0;
        std::getline(line, file, '\t');
        line >> value;
        return value;
    }
};

}  // namespace

// Systems whose largest exponent is known exactly, and the Lorenz attractor
// (0.9056 in the literature).
TEST_F(LyapunovCli, EstimatesKnownExponents)
{
    struct Case {
        const char* name;
        std::string file;
        double expected, tolerance;
    };
    const Case cases[] = {
        {"decay", Put("decay", {"-0.5*Y1", "-2*Y2"}, {1, 1}, 110), -0.5, 0.01},
        {"growth", Put("growth", {"0.3*Y1"}, {1e-3}, 20), 0.3, 0.01},
        {"oscillator", Put("osc", {"Y2", "-Y1"}, {1, 0}, 200), 0.0, 0.02},
        {"lorenz",
         Put("lorenz", {"C1*(Y2-Y1)", "Y1*(C2-Y3)-Y2", "Y1*Y2-C3*Y3"}, {0, 1, 0}, 1010,
             {10, 28, 8.0 / 3.0}),
         0.9056, 0.06},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Exponent({c.file, "--skip", "10"}), c.expected, c.tolerance) << c.name;
}

TEST_F(LyapunovCli, MeasuresTheTimeAskedFor)
{
    const std::string file = Put("decay", {"-Y1"}, {1}, 100);
    const CliRun run = RunCli("lyapunov", {file, "--skip", "0", "--time", "7", "--every", "0.5"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, file + "\t-1\t7\n");
}

TEST_F(LyapunovCli, ReportsBadInput)
{
    const std::string file = Put("decay", {"-Y1"}, {1}, 100);
    EXPECT_EQ(RunCli("lyapunov", {}).status, cli::UsageError);
    EXPECT_EQ(RunCli("lyapunov", {file, "--every"}).status, cli::UsageError);
    EXPECT_EQ(RunCli("lyapunov", {file, "--every", "0"}).status, cli::UsageError);
    EXPECT_EQ(RunCli("lyapunov", {file, "--time", "x"}).status, cli::UsageError);
    EXPECT_EQ(RunCli("lyapunov", {file, file}).status, cli::UsageError);
    EXPECT_EQ(RunCli("lyapunov", {(dir / "missing.EQN").string()}).status, 1);
    // A time shorter than one renormalisation interval measures nothing.
    EXPECT_EQ(RunCli("lyapunov", {file, "--time", "0.5"}).status, 1);
    // A trajectory that leaves the reals stops the estimate with the solver's message.
    const CliRun blowUp = RunCli("lyapunov", {Put("blowup", {"Y1*Y1"}, {1}, 10), "--skip", "0"});
    EXPECT_EQ(blowUp.status, 1);
    EXPECT_FALSE(blowUp.err.empty());
}

TEST_F(LyapunovCli, ChecksTheRangeOfEveryNumber)
{
    const std::string file = Put("decay", {"-Y1"}, {1}, 100);
    // Each of these once passed: stod read hexadecimal and leading blanks, and
    // a negative or zero value quietly meant the default.
    const std::vector<cli::Args> usage = {
        {file, "--skip", "-1"},   {file, "--time", "0"},    {file, "--time", "-5"},
        {file, "--time", "0x10"}, {file, "--time", " 5"},   {file, "--time", "nan"},
        {file, "--every", "-1"},  {file, "--every", "inf"}, {file, "--every", "1e999"},
    };
    for (const cli::Args& args : usage) {
        const CliRun run = RunCli("lyapunov", args);
        EXPECT_EQ(run.status, cli::UsageError) << ::testing::PrintToString(args);
        EXPECT_EQ(run.out, "") << ::testing::PrintToString(args);
    }
    // A count of intervals that does not fit printed -9.22e18 with success.
    const CliRun huge = RunCli("lyapunov", {file, "--time", "1e300"});
    EXPECT_EQ(huge.status, 1);
    EXPECT_EQ(huge.out, "");
    EXPECT_NE(huge.err.find("10^7"), std::string::npos) << huge.err;
    // Reading goes as for solve: the read result's own text.
    const CliRun missing = RunCli("lyapunov", {(dir / "missing.EQN").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("файл не найден"), std::string::npos) << missing.err;
}

namespace {

// The lines of `lyapunov --spectrum`: K, exponent, error (and "decaying"); then sum,
// dimension, time.
struct TSpectrumLines {
    std::vector<double> Exponents, Errors;
    std::vector<bool> Decaying;
    double Sum = 0, Dimension = 0, Time = 0;
};

TSpectrumLines ReadSpectrum(const std::string& out)
{
    TSpectrumLines lines;
    std::istringstream in(out);
    std::string key;
    while (std::getline(in, key, '\t')) {
        double value = 0, error = 0;
        in >> value;
        if (key != "time")
            in >> error;
        std::string rest;
        std::getline(in, rest);
        if (key == "sum")
            lines.Sum = value;
        else if (key == "dimension")
            lines.Dimension = value;
        else if (key == "time")
            lines.Time = value;
        else {
            EXPECT_EQ(key, std::to_string(lines.Exponents.size() + 1));
            lines.Exponents.push_back(value);
            lines.Errors.push_back(error);
            lines.Decaying.push_back(rest == "\tdecaying");
        }
    }
    return lines;
}

}  // namespace

TEST_F(LyapunovCli, PrintsTheSpectrumItsSumAndDimension)
{
    // A damped oscillator (-0.1 ± 0.995i) beside an unstable direction 0.2: exponents 0.2,
    // -0.1, -0.1 (sum 0, dimension 3), found from the tangent vectors of the orbit.
    const std::string file = Put("linear", {"Y2", "-Y1-0.2*Y2", "0.2*Y3"}, {1, 0, 0}, 1000);
    const CliRun run =
        RunCli("lyapunov", {file, "--spectrum", "--skip", "0", "--time", "400", "--every", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    const TSpectrumLines lines = ReadSpectrum(run.out);
    ASSERT_EQ(lines.Exponents.size(), 3u) << run.out;
    const double expected[] = {0.2, -0.1, -0.1};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(lines.Exponents[k], expected[k], 0.01) << k;
        EXPECT_GE(lines.Errors[k], 0) << k;
    }
    EXPECT_NEAR(lines.Sum, 0, 1e-5);
    EXPECT_NEAR(lines.Dimension, 3, 1e-3);
    EXPECT_EQ(lines.Time, 400);

    // The switch may stand anywhere; without it the largest exponent alone, as before.
    const CliRun largest = RunCli("lyapunov", {file, "--skip", "0", "--time", "400"});
    ASSERT_EQ(largest.status, 0) << largest.err;
    EXPECT_EQ(largest.out.substr(0, file.size() + 1), file + "\t");
}

// x' = -x^3: the estimate of its exponent, -1.5 ln T / T, decays towards the exponent 0 and
// would never hold it within a spread: the line says 0, a bound at least the estimate's size,
// and "decaying".
TEST_F(LyapunovCli, AnEstimateDecayingToZeroIsPrintedAsZeroWithinABound)
{
    const std::string file = Put("cubic", {"-Y1^3"}, {1}, 1100);
    const CliRun run = RunCli("lyapunov", {file, "--spectrum", "--skip", "100", "--time", "1000"});
    ASSERT_EQ(run.status, 0) << run.err;
    const TSpectrumLines lines = ReadSpectrum(run.out);
    ASSERT_EQ(lines.Exponents.size(), 1u) << run.out;
    EXPECT_EQ(lines.Exponents[0], 0) << run.out;
    EXPECT_GE(lines.Errors[0], 1.5 * std::log(1100.5 / 100.5) / 1000) << run.out;
    EXPECT_TRUE(lines.Decaying[0]) << run.out;
}

TEST_F(LyapunovCli, TheSpectrumOfLorenzSumsToItsDivergence)
{
    const std::string file = Put("lorenz", {"C1*(Y2-Y1)", "Y1*(C2-Y3)-Y2", "Y1*Y2-C3*Y3"},
                                 {0, 1, 0}, 1000, {10, 28, 8.0 / 3.0});
    const CliRun run = RunCli("lyapunov", {"--spectrum", file, "--skip", "20", "--time", "100"});
    ASSERT_EQ(run.status, 0) << run.err;
    const TSpectrumLines lines = ReadSpectrum(run.out);
    ASSERT_EQ(lines.Exponents.size(), 3u) << run.out;
    // Printed to six digits: -13.6667.
    EXPECT_NEAR(lines.Sum, -(10 + 1 + 8.0 / 3.0), 1e-4);
    EXPECT_NEAR(lines.Exponents[0], 0.9056, 0.1);
    EXPECT_NEAR(lines.Exponents[2], -14.5723, 0.1);
    EXPECT_NEAR(lines.Dimension, 2.062, 0.01);
}

TEST_F(LyapunovCli, TheSpectrumFailsWithTheSolversMessageAndPrintsNoNumber)
{
    const struct {
        const char* Name;
        std::string File;
        const char* Message;
    } cases[] = {
        // Y2 = LN(1 - X) leaves the reals at X = 1.
        {"domain", Put("domain", {"-1", "LN(Y1)"}, {1, 0}, 10), "Y2'"},
        // Y1 = 1/(1 - X) has a pole at X = 1, finite on the way: the steps shrink to nothing.
        {"blow-up", Put("blowup", {"Y1*Y1"}, {1}, 10), "шаг стал слишком мал"},
    };
    for (const auto& c : cases) {
        const CliRun run =
            RunCli("lyapunov", {c.File, "--spectrum", "--skip", "0", "--every", "0.25"});
        EXPECT_EQ(run.status, 1) << c.Name;
        EXPECT_EQ(run.out, "") << c.Name;
        EXPECT_NE(run.err.find(c.Message), std::string::npos) << c.Name << run.err;
    }
    const std::string file = Put("decay", {"-Y1"}, {1}, 100);
    EXPECT_EQ(RunCli("lyapunov", {file, "--spectrum", "--every", "0"}).status, cli::UsageError);
    EXPECT_EQ(RunCli("lyapunov", {file, "--spectrum", "--time", "0.5"}).status, 1);
}
