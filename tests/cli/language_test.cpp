// The commands speak the user's language: with the English language file in
// use every Russian text they print comes in English, and the fields meant for
// programs (codes, tabs, numbers) stay as they are.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli_fixture.h"
#include "localisation/translate.h"

#ifndef _WIN32
#include <utime.h>
#endif

using namespace dovev;
using cli::test::CliRun;
using cli::test::RunCli;
namespace fs = std::filesystem;

namespace {

const std::string OneEquation = "T\r\n1\r\nY1\r\n0\r\n1\r\n2\r\n0\r\n\r\n";
const std::string Singular = "T\r\n2\r\n1\r\nLN(1-X)\r\n0\r\n2\r\n0\r\n0\r\n0\r\n\r\n";

class CliInEnglish : public cli::test::CliTempDir {
protected:
    void SetUp() override
    {
        CliTempDir::SetUp();
        StartLocalisationFrom(DOVEV_ENGLISH_LNG);
        ASSERT_TRUE(LangLoaded());
    }
    void TearDown() override
    {
        // Back to the built-in texts for the tests that follow in this process.
        SetSysMessageHandler([](std::string_view, std::string_view) {});
        StartLocalisationFrom((dir / "none.LNG").string());
        SetSysMessageHandler({});
        CliTempDir::TearDown();
    }
};

}  // namespace

TEST_F(CliInEnglish, EveryCommandPrintsItsMessagesTranslated)
{
    const std::string missing = P("missing.EQN");
    const std::string singular = Put("ln.EQN", Singular);
    struct Case {
        const char* Command;
        cli::Args Args;
        std::string Out, Err;  // expected in full, or only their start when they end in "..."
    };
    const std::vector<Case> cases = {
        {"check", {missing}, missing + "\t1\tfile not found\n", ""},
        {"expr", {"--equations", "2", "Y3"}, "error\t7\t2\tthe variable does not exist\n", ""},
        {"solve", {missing}, "", "dovev-cli: " + missing + ": file not found\n"},
        {"solve",
         {singular, "--step", "0.5"},
         "X,Y1,Y2\n0,0,0\n...",
         "dovev-cli: " + singular + ": Y2': the value left the real numbers, X = 1\n"},
        {"lyapunov", {missing}, "", "dovev-cli: " + missing + ": file not found\n"},
        {"lyapunov",
         {singular, "--skip", "0"},
         "",
         "dovev-cli: " + singular + ": Y2': the value left the real numbers, X = 1\n"},
        {"import-ode", {P("missing.ode"), P("out.EQN")}, "1\tError opening the source file\n", ""},
        // Several sources into a folder: each line translated, the renamed second one too.
        {"import-ode",
         {"--into", dir.string(), Put("a/osc.ode", "x'=-x\n"), Put("b/osc.ode", "x'=-2*x\n"),
          P("missing.ode")},
         P("a/osc.ode") + "\t0\tImport done\n" + P("b/osc.ode") +
             "\t0\tImport done; the name was taken by another file, saved as osc (2).EQN\n" +
             P("missing.ode") + "\t1\tError opening the source file\n",
         ""},
        {"details", {missing}, "", "dovev-cli: missing.EQN: file not found\n"},
    };
    const auto matches = [](const std::string& got, const std::string& expected) {
        if (expected.ends_with("..."))
            return got.starts_with(expected.substr(0, expected.size() - 3));
        return got == expected;
    };
    for (const Case& c : cases) {
        const CliRun r = RunCli(c.Command, c.Args);
        EXPECT_NE(r.status, 0) << c.Command;
        EXPECT_PRED2(matches, r.out, c.Out) << c.Command;
        EXPECT_PRED2(matches, r.err, c.Err) << c.Command;
    }
}

// The program itself loads KLV.LNG from beside its executable before any command.
class CliProgramLanguage : public cli::test::CliTempDir {
protected:
    // Runs a copy of dovev-cli that lies in `folder`; its standard output and error.
    std::string RunCopy(const fs::path& folder, const std::string& arguments)
    {
        fs::create_directories(folder);
        fs::copy_file(DOVEV_CLI, folder / "dovev-cli", fs::copy_options::overwrite_existing);
        const std::string command = (folder / "dovev-cli").string() + " " + arguments + " 2>&1";
        std::string output;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe))
                output += buffer;
            ::pclose(pipe);
        }
        return output;
    }
};

TEST_F(CliProgramLanguage, TakesTheLanguageFileBesideTheExecutable)
{
    const std::string missing = P("missing.EQN");
    EXPECT_EQ(RunCopy(dir / "russian", "check " + missing), missing + "\t1\tфайл не найден\n");

    fs::create_directories(dir / "english");
    fs::copy_file(DOVEV_ENGLISH_LNG, dir / "english" / "KLV.LNG");
    EXPECT_EQ(RunCopy(dir / "english", "check " + missing), missing + "\t1\tfile not found\n");

    // A language file that cannot be used is said so, and the texts stay Russian.
    Put("broken/KLV.LNG", "# no entries\r\n");
    EXPECT_EQ(RunCopy(dir / "broken", "check " + missing),
              "dovev-cli: Localization Error, ErrCode 3\n" + missing + "\t1\tфайл не найден\n");
}

#ifndef _WIN32
TEST_F(CliProgramLanguage, DatesAreWrittenAsTheEditionsWindowsWriteThem)
{
    // The details' file time: a Russian program printed "5 Mar 2024" where its window says
    // 05.03.2024. The user's locale is plain C, which speaks neither language.
    const std::string file = PutSystem("T", {"Y1"}, {1}, 1);
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 12;
    when.tm_isdst = -1;
    const std::time_t stamp = std::mktime(&when);
    const utimbuf times{stamp, stamp};
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
    const auto lastLine = [](const std::string& text) {
        const std::size_t end = text.find_last_not_of('\n');
        return text.substr(text.rfind('\n', end) + 1, end - text.rfind('\n', end));
    };
    const char* oldLocale = std::getenv("LC_ALL");
    const std::string keep = oldLocale ? oldLocale : "";
    ::setenv("LC_ALL", "C", 1);
    const std::string russian = lastLine(RunCopy(dir / "russian", "details " + file));
    fs::create_directories(dir / "english");
    fs::copy_file(DOVEV_ENGLISH_LNG, dir / "english" / "KLV.LNG");
    const std::string english = lastLine(RunCopy(dir / "english", "details " + file));
    if (oldLocale)
        ::setenv("LC_ALL", keep.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
    EXPECT_TRUE(russian.starts_with("Изменен:") &&
                russian.find(" 05.03.2024 12:00:00") != std::string::npos)
        << russian;
    EXPECT_TRUE(english.starts_with("Modified:") &&
                english.find(" 3/5/24 12:00:00 PM") != std::string::npos)
        << english;
}
#endif
