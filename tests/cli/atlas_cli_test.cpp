// dovev-cli atlas: its command line, its output, and that a second run computes nothing.

#include <gtest/gtest.h>

#include <cstdio>

#include "cli_fixture.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// What the atlas cannot use is said on standard error: a damaged atlas is computed afresh
// with a word, a newer version's is refused, a target that is no regular file is refused, and
// none of them is a silent success.
TEST_F(AtlasCli, SaysWhatItFoundOfTheOldAtlasAndItsTarget)
{
    Put("cat/OSC.EQN", Oscillator);
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(P("pipe").c_str(), 0600), 0);
#endif
    const struct {
        const char* Name;
        const char* Content;  // nullptr: the FIFO made above
        int Status;
        const char* Says;
    } cases[] = {
        {"damaged.tsv", "# DOVEV atlas 1\nno columns\n", 0, "damaged, computed afresh"},
        {"newer.tsv", "# DOVEV atlas 3\n", 1, "newer version"},
        {"pipe", nullptr, 1, "not a regular file"},
    };
    for (const auto& c : cases) {
        if (c.Content)
            Put(c.Name, c.Content);
        const CliRun run = RunCli("atlas", {P("cat"), "--out", P(c.Name)});
        EXPECT_EQ(run.status, c.Status) << c.Name << ": " << run.err;
        EXPECT_NE(run.err.find(c.Says), std::string::npos) << run.err;
    }
    EXPECT_EQ(Get("newer.tsv"), "# DOVEV atlas 3\n");
}

#ifndef _WIN32
// Every run printed Qt's "XDG_RUNTIME_DIR not set" where the variable is unset (a cron job, a
// container): the program itself, started without it, says nothing of it.
TEST_F(AtlasCli, SaysNothingOfAMissingRuntimeFolder)
{
    Put("cat/OSC.EQN", Oscillator);
    const std::string command =
        std::string("env -u XDG_RUNTIME_DIR ") + DOVEV_CLI + " atlas '" + P("cat") + "' 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        EXPECT_EQ(::pclose(pipe), 0) << output;
    }
    EXPECT_NE(output.find("1 computed"), std::string::npos) << output;
    EXPECT_EQ(output.find("XDG_RUNTIME_DIR"), std::string::npos) << output;
}
#endif

// A folder that cannot be listed is named and fails the run; its rows stay.
TEST_F(AtlasCli, NamesAFolderItCannotRead)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to this user";
    Put("cat/OSC.EQN", Oscillator);
    Put("cat/Sub/OSC2.EQN", Oscillator);
    ASSERT_EQ(RunCli("atlas", {P("cat")}).status, 0);
    std::filesystem::permissions(P("cat/Sub"), std::filesystem::perms::none);
    const CliRun run = RunCli("atlas", {P("cat")});
    std::filesystem::permissions(P("cat/Sub"), std::filesystem::perms::owner_all);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(P("cat/Sub") + ": the folder cannot be read"), std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("\t2 systems\t0 computed\t1 unchanged\t0 failed\t0 removed"),
              std::string::npos)
        << run.out;
}

}  // namespace
}  // namespace dovev::cli::test
