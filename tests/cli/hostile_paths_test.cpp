// Catalogue folders and system files whose names try to break things: every
// command works on them as on any other name, and nothing ever reaches a shell.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "cli_fixture.h"
#include "sysdesc/dynsys.h"

using namespace dovev;
using cli::test::RunCli;
namespace fs = std::filesystem;

namespace {

// Blanks, quotes, shell substitutions, command separators, leading dashes that read as options,
// non-Latin letters and a 200-byte name; SetUp uses each as both a folder and the system file
// inside it.
const std::vector<std::string> HostileNames = {
    "with blank",
    "quote's \"double\"",
    "$(touch pwned)",
    "`touch pwned`",
    "semi;colon&& touch pwned",
    "-leading dash",
    "--help",
    "Σύστημα λ 系统",
    std::string(200, 'n'),  // with its folder of the same name, a path far beyond 300 bytes
};

// Two equations with C1 = 4; format's copies are compared with EqnFileBytes of this same system.
TDynSys Oscillator()
{
    TDynSys sys;
    sys.Title = "Oscillator";
    sys.EqCount = 2;
    sys.Eq[1] = "Y2";
    sys.Eq[2] = "-C1*Y1";
    sys.X1 = 10;
    sys.Y0[1] = 1;
    sys.C[1] = 4;
    return sys;
}

class HostilePaths : public cli::test::CliTempDir {
protected:
    void SetUp() override
    {
        CliTempDir::SetUp();
        for (const std::string& name : HostileNames)
            Put(name + "/" + name + ".EQN", EqnFileBytes(Oscillator()));
    }
    // The path NAME/NAME plus suffix; with ".EQN" it is the system file made in SetUp.
    std::string Eqn(const std::string& name, const std::string& suffix = "") const
    {
        return P(name + "/" + name + suffix);
    }
};

TEST_F(HostilePaths, ListCheckFormatAndSearch)
{
    // Listing the root shows each name as a dir line; listing with the name as a second argument
    // shows an up entry and the one system with its title.
    const auto listed = RunCli("list", {dir.string()});
    EXPECT_EQ(listed.status, 0);
    for (const std::string& name : HostileNames) {
        SCOPED_TRACE(name);
        EXPECT_NE(listed.out.find("dir\t" + name + "\t\n"), std::string::npos);
        EXPECT_EQ(RunCli("list", {dir.string(), name}).out,
                  "up\t..\t\neqn\t" + name + "\tOscillator\n");
        EXPECT_EQ(RunCli("check", {Eqn(name, ".EQN")}).status, 0);
        // The copy must equal the bytes written in SetUp, so nothing in the path changed how the
        // file was read or written.
        const auto formatted = RunCli("format", {Eqn(name, ".EQN"), Eqn(name, " copy.EQN")});
        EXPECT_EQ(formatted.out, "read\t0\nwrite\t0\n");
        EXPECT_EQ(Get(name + "/" + name + " copy.EQN"), EqnFileBytes(Oscillator()));
    }
    // Every system must turn up, its path printed as NAME/NAME without the extension and followed
    // by its title.
    const auto found = RunCli("search", {dir.string(), "--where", "5:0:Oscillator"});
    EXPECT_EQ(found.status, 0);
    for (const std::string& name : HostileNames)
        EXPECT_NE(found.out.find("/" + name + "/" + name + "\tOscillator\n"), std::string::npos)
            << name;
}

TEST_F(HostilePaths, ConvertBothWays)
{
    // Each system goes out to .ode and .ds and back in under a title equal to its name; both
    // re-imported files must read with rcOk and still hold two equations.
    for (const std::string& name : HostileNames) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RunCli("export-ode", {Eqn(name, ".EQN"), Eqn(name, ".ode")}).status, 0);
        EXPECT_EQ(RunCli("import-ode", {Eqn(name, ".ode"), Eqn(name, " back.EQN"), "--title", name})
                      .status,
                  0);
        EXPECT_EQ(RunCli("export-ds", {Eqn(name, ".EQN"), Eqn(name, ".ds")}).status, 0);
        EXPECT_EQ(
            RunCli("import-ds", {Eqn(name, ".ds"), Eqn(name, " ds.EQN"), "--title", name}).status,
            0);
        for (const char* suffix : {" back.EQN", " ds.EQN"}) {
            TDynSys sys;
            std::uint8_t code = 99;
            ReadEqnFile(Eqn(name, suffix), sys, code);
            EXPECT_EQ(code, rcOk) << suffix;
            EXPECT_EQ(sys.EqCount, 2) << suffix;
        }
    }
}

// A name holding a line break or a tab broke the one-line-per-item output into pieces that
// read as other items. Such characters, and the backslash that escapes them, are printed as
// escapes, the same in every command.
TEST(ControlCharacterNames, StayOnTheirLine)
{
    // Each name with the text expected in its place: line break, tab and carriage return as a
    // backslash and a letter, ESC as \x1b, and a backslash doubled so that an escape cannot be
    // mistaken for a name's own text.
    const struct {
        std::string Name, Printed;
    } cases[] = {
        {"line\nbreak", "line\\nbreak"},
        {"tab\there", "tab\\there"},
        {"back\\slash", "back\\\\slash"},
        {"cr\rescape\x1b", "cr\\rescape\\x1b"},
    };
    // A folder of its own, cleared before use and removed at the end.
    const fs::path dir = dovev::test::ProcessTempPath("dovev-cli-control-names");
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& c : cases)
        std::ofstream(dir / (c.Name + ".EQN"), std::ios::binary) << EqnFileBytes(Oscillator());
    const auto listed = RunCli("list", {dir.string()});
    const auto found = RunCli("search", {dir.string()});
    // Four files must give exactly four lines from list and from search; an unescaped break would
    // add lines.
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 4);
    EXPECT_EQ(std::count(found.out.begin(), found.out.end(), '\n'), 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Printed);
        EXPECT_NE(listed.out.find("eqn\t" + c.Printed + "\tOscillator\n"), std::string::npos);
        EXPECT_NE(found.out.find(c.Printed + "\tOscillator\n"), std::string::npos);
        const auto checked = RunCli("check", {(dir / (c.Name + ".EQN")).string()});
        // (dir / "") is the folder with a trailing separator, so the expected line is that folder
        // followed by the escaped file name.
        EXPECT_EQ(checked.out, (dir / "").string() + c.Printed + ".EQN\t0\tok\n");
    }
    fs::remove_all(dir);
}

// None of the names above was ever run: no file "pwned" appeared anywhere.
TEST_F(HostilePaths, NothingReachesAShell)
{
    // Results are ignored; only side effects matter, since a shell running any of these names
    // would create a file called pwned.
    for (const std::string& name : HostileNames) {
        RunCli("check", {Eqn(name, ".EQN")});
        RunCli("export-ode", {Eqn(name, ".EQN"), Eqn(name, ".ode")});
        RunCli("import-ode", {Eqn(name, ".ode"), Eqn(name, " back.EQN")});
    }
    // The whole scratch tree and the current directory are searched, the places where such a
    // command would create it.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        EXPECT_NE(entry.path().filename(), "pwned");
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

}  // namespace
