/*
 * Tests the commands that convert equation files to and from .ode and .ds files, each run through
 * RunCli in a scratch folder with an out subfolder made before every test. The checks pin the line
 * each command prints, that a failed conversion leaves an existing target intact and no
 * __tmp__.___ behind, how a folder import picks the next free name when one is taken, how bad
 * targets and titles are refused or cleaned, and which argument combinations are usage errors.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli_fixture.h"

using namespace dovev::cli;
namespace fs = std::filesystem;

namespace {

using ExchangeRun = test::CliRun;
constexpr auto RunExchangeCommand = test::RunCli;

class CliExchange : public test::CliTempDir {
protected:
    void SetUp() override
    {
        CliTempDir::SetUp();
        // Tests import into this folder or check that it stays empty.
        fs::create_directories(dir / "out");
    }
};

TEST_F(CliExchange, ImportsOneFileThroughTheTemporaryFile)
{
    // The target is written by way of a temporary file, which the last check expects to be gone.
    const ExchangeRun r = RunExchangeCommand(
        "import-ode", {Put("osc.ode", "x'=-x\n"), P("osc.EQN"), "--title", "Осциллятор"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0\tИмпорт выполнен\n");
    // Only the first line is compared: ten title bytes and CR LF.
    EXPECT_EQ(Get("osc.EQN").substr(0, 12),
              "\x8E\xE1\xE6\xA8\xAB\xAB\xEF\xE2\xAE\xE0\r\n");  // the title in code page 866
    EXPECT_FALSE(fs::exists(dir / "__tmp__.___"));
}

TEST_F(CliExchange, AFailedConversionKeepsTheTarget)
{
    Put("old.EQN", "old");
    // The source is missing, so the import fails with code 101 and the old three-byte target is
    // left as it was.
    const ExchangeRun r =
        RunExchangeCommand("import-ds", {P("missing.ds"), P("old.EQN"), "--title", "T"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "101\tОшибка при открытии исходного файла\n");
    EXPECT_EQ(Get("old.EQN"), "old");
    EXPECT_FALSE(fs::exists(dir / "__tmp__.___"));
}

TEST_F(CliExchange, ImportsASetIntoAFolder)
{
    const std::string good = Put("osc.ode", "x'=-x\n");
    // 31 functions, f1 to f31, more than the importer accepts, so this source fails with code 4.
    const std::string bad = Put("many.ode", [] {
        std::string text;
        for (int k = 1; k <= 31; ++k)
            text += "f" + std::to_string(k) + "=1\n";
        return text;
    }());
    // The good source is still imported though the other fails; the status is 1 because one of
    // them failed.
    const ExchangeRun r = RunExchangeCommand("import-ode", {"--into", P("out"), good, bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, good + "\t0\tИмпорт выполнен\n" + bad + "\t4\tСлишком много функций\n");
    EXPECT_EQ(Get("out/osc.EQN").substr(0, 5), "osc\r\n");  // the title from the file name
    EXPECT_FALSE(fs::exists(dir / "out" / "many.EQN"));
    EXPECT_FALSE(fs::exists(dir / "out" / "__tmp__.___"));

    const ExchangeRun titled =
        RunExchangeCommand("import-ode", {good, "--into", P("out"), "--title", "Same"});
    EXPECT_EQ(titled.status, 0);
    // The system already there is kept; the new one takes the next free name and says so.
    EXPECT_EQ(titled.out, good + "\t0\tИмпорт выполнен; имя уже занято другим файлом, сохранен как "
                                 "osc (2).EQN\n");
    EXPECT_EQ(Get("out/osc.EQN").substr(0, 5), "osc\r\n");
    EXPECT_EQ(Get("out/osc (2).EQN").substr(0, 6), "Same\r\n");
}

// Two sources of one name into one folder used to report two successes over one file that held
// the second system; the second now gets a name of its own, and the line says so.
TEST_F(CliExchange, TwoSourcesOfOneNameKeepBothSystems)
{
    const std::string first = Put("a/osc.ode", "x'=-x\n");
    const std::string second = Put("b/osc.ode", "x'=-2*x\n");
    // Both sources are named osc, so both files get the title osc; the equations after the title
    // tell the two apart: -Y1 from the first, -2*Y1 from the second.
    const ExchangeRun r = RunExchangeCommand("import-ode", {"--into", P("out"), first, second});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, first + "\t0\tИмпорт выполнен\n" + second +
                         "\t0\tИмпорт выполнен; имя уже занято другим файлом, сохранен как "
                         "osc (2).EQN\n");
    EXPECT_EQ(Get("out/osc.EQN").substr(0, 11), "osc\r\n1\r\n-Y1");
    EXPECT_EQ(Get("out/osc (2).EQN").substr(0, 13), "osc\r\n1\r\n-2*Y1");
}

// Targets that would be hidden, and a title that would break its line.
TEST_F(CliExchange, RefusesHiddenTargetsAndKeepsTheTitleOnOneLine)
{
    const std::string source = Put("osc.ode", "x'=-x\n");
    // A path ending in a slash, an empty path, and a file name beginning with a dot are each
    // refused with code 124.
    for (const std::string& target : {P("out/"), std::string(), P("..ode")}) {
        const ExchangeRun r = RunExchangeCommand("import-ode", {source, target});
        EXPECT_EQ(r.status, 1) << target;
        EXPECT_EQ(r.out, "124\tНеверное имя выходного файла\n") << target;
    }
    // None of the refused targets left anything in out.
    EXPECT_TRUE(fs::is_empty(dir / "out"));
    ExchangeRun r =
        RunExchangeCommand("import-ode", {source, P("osc.EQN"), "--title", "two\r\nlines"});
    EXPECT_EQ(r.status, 0);
    r = RunExchangeCommand("check", {P("osc.EQN")});
    EXPECT_EQ(r.out, P("osc.EQN") + "\t0\tok\n");
    EXPECT_EQ(Get("osc.EQN").substr(0, 12), "two  lines\r\n");
}

TEST_F(CliExchange, ExportsBothFormats)
{
    // The target is given without an extension; the import writes osc.EQN, which both exports
    // below then read.
    ASSERT_EQ(RunExchangeCommand("import-ode",
                                 {Put("osc.ode", "x'=-k*x\npar k=2\n"), P("osc"), "--title", "T"})
                  .status,
              0);
    ExchangeRun r = RunExchangeCommand("export-ode", {P("osc.EQN"), P("osc2")});
    EXPECT_EQ(r.out, "0\tЭкспорт выполнен\n");
    // The .ode parameter k becomes the first parameter, printed as c1 in 15-digit exponent form.
    EXPECT_NE(Get("osc2.ODE").find("PARAM c1=2.00000000000000E+00"), std::string::npos);
    r = RunExchangeCommand("export-ds", {P("osc.EQN"), P("osc.ds")});
    EXPECT_EQ(r.status, 0);
    // export-ds names the file it created in its message.
    EXPECT_EQ(r.out, "0\tЭкспорт выполнен, создан файл " + P("osc.ds") + "\n");
    EXPECT_EQ(Get("osc.ds").substr(0, 15), "Version = 187\r\n");
}

TEST_F(CliExchange, RejectsMalformedCommandLines)
{
    // Each line is wrong in one way: one path only, three paths, --title without a value, --into
    // with no sources, --title on an export, --into on an export.
    const std::pair<const char*, Args> cases[] = {
        {"import-ode", {P("a.ode")}},
        {"import-ode", {P("a.ode"), P("b.EQN"), P("c.EQN")}},
        {"import-ode", {P("a.ode"), P("b.EQN"), "--title"}},
        {"import-ds", {"--into", P("out")}},
        {"export-ode", {P("a.EQN"), P("b.ode"), "--title", "T"}},
        {"export-ds", {"--into", P("out"), P("a.EQN")}},
    };
    for (const auto& [name, args] : cases) {
        const ExchangeRun r = RunExchangeCommand(name, args);
        EXPECT_EQ(r.status, UsageError) << name;
        // A usage error prints nothing on standard output.
        EXPECT_TRUE(r.out.empty()) << name;
    }
}

}  // namespace
