// dovev-cli atlas: its command line, its output, and that a second run computes nothing.

#include <gtest/gtest.h>

#include "cli_fixture.h"

namespace dovev::cli::test {
namespace {

using AtlasCli = CliTempDir;

constexpr const char* Oscillator = "Oscillator\r\n2\r\nY2\r\n-Y1\r\n0\r\n10\r\n1\r\n0\r\n0\r\n";

TEST_F(AtlasCli, WritesTheAtlasAndThenFindsNothingChanged)
{
    Put("cat/OSC.EQN", Oscillator);
    Put("cat/Sub/BROKEN.EQN", "Broken\r\n99\r\n");
    const std::string out = P("out.tsv");
    CliRun run = RunCli("atlas", {P("cat"), "--threads", "2", "--out", out});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, out + "\t2 systems\t2 computed\t0 unchanged\t1 failed\t0 removed\n");
    EXPECT_NE(run.err.find("[2/2] "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Sub/BROKEN.EQN: failed"), std::string::npos) << run.err;
    const std::string atlas = Get("out.tsv");
    EXPECT_EQ(atlas.rfind("# DOVEV atlas 1\n", 0), 0u);
    EXPECT_NE(atlas.find("OSC.EQN\t"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(P("out")));  // the thumbnails

    run = RunCli("atlas", {P("cat"), "--out", out});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, out + "\t2 systems\t0 computed\t2 unchanged\t0 failed\t0 removed\n");
    EXPECT_EQ(Get("out.tsv"), atlas);
}

TEST_F(AtlasCli, RefusesABadCommandLine)
{
    const struct {
        Args Line;
        int Status;
        const char* Says;
    } cases[] = {
        {{}, UsageError, "atlas needs one DIR"},
        {{P("a"), P("b")}, UsageError, "atlas needs one DIR"},
        {{P("."), "--threads", "0"}, UsageError, "--threads"},
        {{P("."), "--threads", "two"}, UsageError, "--threads"},
        {{P("."), "--out"}, UsageError, "--out needs a value"},
        {{P("missing")}, 1, "not a directory"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli("atlas", c.Line);
        EXPECT_EQ(run.status, c.Status) << c.Says;
        EXPECT_NE(run.err.find(c.Says), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace dovev::cli::test
