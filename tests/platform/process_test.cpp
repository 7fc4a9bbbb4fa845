/*
 * Checks the process helpers off Windows. StartDetached must pass each argument to the program
 * unchanged, with no shell in between, and start it in the given working directory; the test runs
 * a recorder script and polls for the files it leaves. RunWatched must report through its callback
 * whether the program started, crashed or exited with a code.
 */
#include "platform/process.h"

#include "testfiles.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

namespace fs = std::filesystem;
using dovev::platform::StartDetached;

#ifndef _WIN32

using platform_test::Slurp;

// The recorder writes its working directory, then its arguments (each ended by NUL), beside
// itself, each file renamed into place only when complete.
constexpr const char* kRecorder =
    "#!/bin/sh\n"
    "d=$(dirname \"$0\")\n"
    "pwd > \"$d/cwd.tmp\" && mv \"$d/cwd.tmp\" \"$d/cwd\"\n"
    "printf '%s\\0' \"$@\" > \"$d/args.tmp\" && mv \"$d/args.tmp\" \"$d/args\"\n";

TEST(Process, EveryArgumentArrivesWholeAndNoShellSeesIt)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const fs::path root = tmp.path().toStdString();
    // The program's own path has blanks, quotes and "$()" as well.
    const fs::path bin = root / "bin dir 'q' $(touch pwned)";
    // Shell syntax in the working directory name would run a command if anything passed it through
    // a shell, and the pwned checks at the end look for that.
    const fs::path work = root / "work dir;`touch pwned`";
    fs::create_directories(bin);
    fs::create_directories(work);
    const fs::path script = bin / "rec -x.sh";
    platform_test::WriteBytes(script, kRecorder);
    // owner_all includes the execute bit, so the script can be run directly by its #! line.
    fs::permissions(script, fs::perms::owner_all);

    // The empty string is among them, which a command line joined into one string would lose.
    const std::vector<std::string> args = {"/NW",
                                           "with blank",
                                           "\"double quoted\"",
                                           "'single'",
                                           "$(touch pwned)",
                                           "`touch pwned`",
                                           "a;touch pwned",
                                           "-leading-dash",
                                           "--x=1",
                                           "",
                                           "back\\slash",
                                           "*",
                                           "Ёлка 日本",
                                           "/C_default.cfg",
                                           (root / "sys dir/Lorenz system.EQN").string()};
    ASSERT_TRUE(StartDetached(script.string(), args, work.string()));

    const fs::path out = bin / "args";
    // Polls up to 200 times at 50 ms, ten seconds in all, since a detached child sends no
    // completion signal; the recorder's rename means args appears only when whole.
    for (int i = 0; i < 200 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(out)) << "the recorder did not run";
    std::vector<std::string> got;
    const std::string bytes = Slurp(out);
    // Splits at each NUL; every argument ends with one, so nothing is left after the last.
    for (std::size_t start = 0, nul; (nul = bytes.find('\0', start)) != std::string::npos;
         start = nul + 1)
        got.push_back(bytes.substr(start, nul - start));
    EXPECT_EQ(got, args);
    // pwd's output shows the child started in the work directory.
    EXPECT_EQ(Slurp(bin / "cwd"), work.string() + "\n");
    for (const fs::path& dir : {root, bin, work})
        EXPECT_FALSE(fs::exists(dir / "pwned")) << dir;
}

TEST(Process, AMissingProgramIsReported)
{
    QTemporaryDir tmp;
    EXPECT_FALSE(StartDetached(tmp.path().toStdString() + "/KLV.EXE", {"/NW"}, {}));
}

TEST(Process, AWatchedProgramTellsHowItEnded)
{
    // The end is heard from an event loop, which needs an application.
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    // Static so that one application object is built once and lives to the end of the program,
    // with argc and argv outliving it.
    static QCoreApplication app(argc, argv);

    struct Case {
        std::string program;
        std::vector<std::string> args;
        dovev::platform::TProcessEnd expected;
    };
    const Case cases[] = {
        {"/bin/sh", {"-c", "exit 0"}, {true, false, 0}},
        {"/bin/sh", {"-c", "exit 3"}, {true, false, 3}},
        {"/bin/sh", {"-c", "kill -9 $$"}, {true, true, 0}},
        {"/nonexistent/handler", {}, {false, false, 0}},
    };
    for (const Case& c : cases) {
        std::optional<dovev::platform::TProcessEnd> end;
        QEventLoop loop;
        dovev::platform::RunWatched(c.program, c.args, [&](const dovev::platform::TProcessEnd& e) {
            end = e;
            loop.quit();
        });
        // The callback may already have run inside RunWatched, so exec is entered only when no end
        // was recorded; otherwise the loop would wait for a quit that already came.
        if (!end)
            loop.exec();
        ASSERT_TRUE(end.has_value()) << c.program;
        EXPECT_EQ(end->Started, c.expected.Started) << c.program;
        EXPECT_EQ(end->Crashed, c.expected.Crashed) << c.program;
        // After a kill the exit code carries no meaning, so it is compared only for a normal end.
        if (!end->Crashed) {
            EXPECT_EQ(end->ExitCode, c.expected.ExitCode) << c.program;
        }
        // Failed must be true for a nonzero exit, a crash or a program that never started.
        EXPECT_EQ(end->Failed(),
                  c.expected.ExitCode != 0 || c.expected.Crashed || !c.expected.Started);
    }
}

#endif

}  // namespace
