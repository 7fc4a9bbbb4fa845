/*
 * Runs the search command end to end on a small folder tree of generated equation files and checks
 * its output lines, exit status and error text. Each output line is a caption and a title
 * separated by a tab. Status 0 means something was found, 1 means nothing was found or a folder
 * could not be read, and 2 means a faulty command line or condition.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "cli_fixture.h"
#include "processtemp.h"
#include "sysdesc/pathtext.h"
#include "testsys.h"

using namespace dovev;
using test::MakeSys;
namespace fs = std::filesystem;

namespace {

using cli::test::CliRun;

CliRun RunSearch(const cli::Args& args)
{
    return cli::test::RunCli("search", args);
}

class SearchCli : public ::testing::Test {
protected:
    fs::path root = test::ProcessTempPath("dovev-search-cli");

    // Removes whatever a previous run left before writing two systems in the root and one two
    // folders down; TearDown removes the tree again.
    void SetUp() override
    {
        fs::remove_all(root);
        Put("Pendulum.EQN", "Маятник", MakeSys({"Y2", "-SIN(Y1)"}));
        Put("double.EQN", "Двойной маятник", MakeSys({"Y2", "Y3", "Y4", "-Y1"}));
        Put("a/b/Lorenz.EQN", "Lorenz", MakeSys({"C1*(Y2-Y1)", "Y1*(C2-Y3)-Y2", "Y1*Y2-C3*Y3"}));
    }
    void TearDown() override { fs::remove_all(root); }
    void Put(const fs::path& relative, std::string_view title, TDynSys sys)
    {
        fs::create_directories((root / relative).parent_path());
        sys.Title = test::Oem(title);
        // Written in binary mode so the generated bytes reach the file unchanged.
        std::ofstream(root / relative, std::ios::binary) << EqnFileBytes(sys);
    }
    // Captions of systems below the root begin with a separator followed by the folder path
    // relative to the root.
    std::string Sub(std::string_view caption) { return PathSeparator + std::string(caption); }
};

}  // namespace

TEST_F(SearchCli, WithoutConditionsListsEverySystemInResultOrder)
{
    const CliRun r = RunSearch({root.string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "double\tДвойной маятник\nPendulum\tМаятник\n" + Sub("a") + PathSeparator +
                         "b" + PathSeparator + "Lorenz\tLorenz\n");
}

TEST_F(SearchCli, ConditionsCombineAndNoMatchGivesStatusOne)
{
    CliRun r = RunSearch({root.string(), "--where", "5:7:маят"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "double\tДвойной маятник\nPendulum\tМаятник\n");
    // The root may come after a condition, and conditions combine so that every one must hold.
    r = RunSearch({"--where", "5:7:маят", root.string(), "--where", "2:2:2"});
    EXPECT_EQ(r.out, "double\tДвойной маятник\n");
    r = RunSearch({root.string(), "--where", "7:0:3", "--where", "9:0:yes", "--where", "10:0:2"});
    EXPECT_EQ(r.out, Sub("a") + PathSeparator + "b" + PathSeparator + "Lorenz\tLorenz\n");
    r = RunSearch({root.string(), "--where", "8:0:1e3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    r = RunSearch(
        {root.string(), "--where", "5:7:   "});  // an empty operand leaves the condition unused
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);
}

// A folder that cannot be listed was skipped without a word; it is named, and the status
// says that the search is not complete.
TEST_F(SearchCli, NamesAFolderItCannotRead)
{
    // The superuser can read a folder whatever its permissions, so the check could not fail there.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to this user";
    fs::permissions(root / "a", fs::perms::none);
    const CliRun r = RunSearch({root.string()});
    // Restored right after the run so that TearDown can still remove the folder.
    fs::permissions(root / "a", fs::perms::owner_all);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "double\tДвойной маятник\nPendulum\tМаятник\n");
    EXPECT_NE(r.err.find((root / "a").string() + ": the folder cannot be read"), std::string::npos)
        << r.err;
}

// The word stands beyond the first 255 bytes of the note once it is UTF-8.
TEST_F(SearchCli, FindsAWordAtTheEndOfALongCyrillicNote)
{
    TDynSys sys = MakeSys({"Y1"});
    std::string note;
    for (int i = 0; i < 40; ++i)
        note += "очень ";
    sys.Notes[2] = test::Oem(note + "бифуркация");
    // Forty times six characters plus ten make 250 single-byte characters after conversion.
    ASSERT_EQ(sys.Notes[2].size(), 250u);
    Put("Long.EQN", "Длинное примечание", sys);
    const CliRun r = RunSearch({root.string(), "--where", "6:7:БИФУРКАЦИЯ"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Long\tДлинное примечание\n");
}

TEST_F(SearchCli, FaultyConditionsAreNamedAndGiveStatusTwo)
{
    struct Case {
        std::vector<std::string> Wheres;
        std::string Message;
    };
    const Case cases[] = {
        {{"3:3:yes"}, "condition 1 (3:3:yes): operation 3 is not allowed for field 3"},
        {{"5:0:x", "2:0:1e3"}, "condition 2 (2:0:1e3): the value is not a whole number"},
        {{"8:2:abc"}, "condition 1 (8:2:abc): the value is not a number"},
        {{"1:0:maybe"}, "the value is not yes or no"},
        {{"11:0:2100-01-01"}, "the value is not a date YYYY-MM-DD"},
        {{"14:0:1"}, "condition 1 (14:0:1): expected FIELD:OP:VALUE"},
        {{"2:8:1"}, "expected FIELD:OP:VALUE"},
        {{"2-0-1"}, "expected FIELD:OP:VALUE"},
        {{"1:0:yes", "1:0:yes", "1:0:yes", "1:0:yes", "1:0:yes"}, "at most four conditions"},
    };
    for (const Case& c : cases) {
        cli::Args args{root.string()};
        for (const std::string& where : c.Wheres) {
            args.push_back("--where");
            args.push_back(where);
        }
        const CliRun r = RunSearch(args);
        EXPECT_EQ(r.status, 2) << c.Message;
        // Only the part of the message under test is looked for, since some cases leave out the
        // condition number.
        EXPECT_NE(r.err.find(c.Message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(SearchCli, CommandLineFaults)
{
    // No root, two roots, a --where without a value and a root that does not exist are all
    // command-line faults.
    EXPECT_EQ(RunSearch({}).status, 2);
    EXPECT_EQ(RunSearch({root.string(), root.string()}).status, 2);
    EXPECT_EQ(RunSearch({root.string(), "--where"}).status, 2);
    const CliRun r = RunSearch({(root / "nowhere").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("is not a directory"), std::string::npos) << r.err;
}

TEST(SearchCliRegistration, TheCommandIsKnown)
{
    const auto commands = cli::AllCommands();
    EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [](const cli::Command& c) {
        // The test's own RunSearch only wraps the runner; the registry must point at
        // cli::RunSearch itself under the name search.
        return c.Name == "search" && c.Run == cli::RunSearch;
    }));
}
