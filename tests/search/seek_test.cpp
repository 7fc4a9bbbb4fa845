/*
 * Tests the catalogue walk DoSeek and the result ordering. DoSeek reads the equation files under a
 * root, judges each against the condition rows and passes matching rows to a sink. SeekTree builds
 * a fresh tree per test under a process temp path. SeekStop writes one large synthetic catalogue
 * shared by its suite and stops walks part way through. SeekAgrees compares DoSeek's rows, as
 * sorted caption-and-title strings, against a plain reference walk that reads each file with
 * ReadEqnFile and applies EvalCond row by row. SortResults and CompareItems are tested on
 * hand-built rows.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "platform/codepage866.h"
#include "processtemp.h"
#include "search/evalcond.h"
#include "search/seek.h"
#include "synthetic_catalogue.h"
#include "sysdesc/pathtext.h"
#include "testsys.h"

using namespace dovev;
using test::MakeSys;
using test::Oem;
namespace fs = std::filesystem;

namespace {

// Expected captions are written with '/', then converted to the platform separator.
std::string Sep(std::string_view caption)
{
    std::string out(caption);
    std::replace(out.begin(), out.end(), '/', PathSeparator);
    return out;
}

// Collects rows in walk order. The default empty conditions let every file through.
std::vector<TResultRow> Seek(const fs::path& root, const TCondArr& conds = TCondArr{})
{
    std::vector<TResultRow> rows;
    DoSeek(root.string(), conds, [&rows](const TResultRow& row) { rows.push_back(row); });
    return rows;
}

std::vector<std::string> Captions(const std::vector<TResultRow>& rows)
{
    std::vector<std::string> out;
    for (const TResultRow& row : rows)
        out.push_back(row.Caption);
    return out;
}

class SeekTree : public ::testing::Test {
protected:
    // The path carries the current test's name, so tests never share a tree.
    fs::path root = test::ProcessTempPath(
        "dovev-seek-" +
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));

    void SetUp() override
    {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    // Owner permissions on "locked" are restored first, because remove_all cannot empty a
    // directory with none. The error_code form ignores a tree that has no "locked".
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(root / "locked", fs::perms::owner_all, ec);
        fs::remove_all(root);
    }
    void PutBytes(const fs::path& relative, const std::string& bytes)
    {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }
    // The title is given in UTF-8 and stored converted by Oem, as the files hold it.
    void PutSys(const fs::path& relative, std::string_view titleUtf8, TDynSys sys = MakeSys({"Y1"}))
    {
        sys.Title = Oem(titleUtf8);
        PutBytes(relative, EqnFileBytes(sys));
    }
};

}  // namespace

// Only five rows are expected. The extension matches in any case ("low.eqn"). Names starting with
// a dot are skipped, files and directories alike. Other extensions and a directory named "dir.EQN"
// give no row.
TEST_F(SeekTree, FilesBeforeSubDirectoriesHiddenSkippedCaptionsMarked)
{
    PutSys("Sys.EQN", "  Маятник ");
    PutSys("low.eqn", "Lower case extension");
    PutSys(".Hidden.EQN", "hidden file");
    PutBytes("notes.txt", "not a system");
    PutSys("a/b/Sys.EQN", "deep");
    PutSys("a/A1.EQN", "in a");
    PutSys("a/b/c/C.EQN", "deeper");
    PutSys(".hid/H.EQN", "inside a hidden directory");
    fs::create_directories(root / "dir.EQN");

    const std::vector<TResultRow> rows = Seek(root);
    std::map<std::string, std::size_t> at;
    for (std::size_t i = 0; i < rows.size(); ++i)
        at[rows[i].Caption] = i;
    ASSERT_EQ(rows.size(), 5u) << ::testing::PrintToString(Captions(rows));
    // Root files are captioned by bare stem, deeper files by a leading separator and their
    // relative path.
    for (const char* caption : {"Sys", "low", "/a/A1", "/a/b/Sys", "/a/b/c/C"})
        ASSERT_TRUE(at.count(Sep(caption))) << caption;
    // A directory's files come before anything of its sub-directories.
    EXPECT_LT(at["Sys"], at[Sep("/a/A1")]);
    EXPECT_LT(at["low"], at[Sep("/a/A1")]);
    EXPECT_LT(at[Sep("/a/A1")], at[Sep("/a/b/Sys")]);
    EXPECT_LT(at[Sep("/a/b/Sys")], at[Sep("/a/b/c/C")]);

    const TResultRow& top = rows[at["Sys"]];
    EXPECT_FALSE(top.InSubDir);
    // The title is converted back to UTF-8 with its spaces kept.
    EXPECT_EQ(top.Title, "  Маятник ");  // UTF-8, not trimmed
    EXPECT_TRUE(rows[at[Sep("/a/b/Sys")]].InSubDir);
    EXPECT_EQ(rows[at[Sep("/a/b/Sys")]].Title, "deep");
}

// Bad.EQN has only a title line, and Broken.EQN has a malformed equation. Both still give rows,
// and only they match valid = no. Row 2 is used alone, so row 1 stays unused.
TEST_F(SeekTree, UnreadableFilesAreJudgedOnWhatWasRead)
{
    PutSys("Good.EQN", "good");
    PutBytes("Bad.EQN", "title only\r\n");
    PutBytes("Broken.EQN", EqnFileBytes(MakeSys({"Y1+"})));

    EXPECT_EQ(Seek(root).size(), 3u);
    TCondArr conds;
    ASSERT_EQ(SetCondFromText(conds[2], sfValid, soEqual, "no"), ccOk);
    std::vector<std::string> found = Captions(Seek(root, conds));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Bad", "Broken"}));
}

// "loop" points back at root, "up" at sub's parent (root again), and two links point at the same
// outside directory. Each file must appear once.
TEST_F(SeekTree, LinksBackIntoTheTreeAreNotFollowed)
{
    PutSys("Top.EQN", "top");
    PutSys("sub/Inner.EQN", "inner");
    const fs::path outside = test::ProcessTempPath("dovev-seek-outside");
    // Written through root's parent into the directory named like outside.
    PutSys(fs::path("..") / outside.filename() / "Out.EQN", "outside");
    fs::create_directory_symlink(root, root / "sub" / "loop");
    fs::create_directory_symlink("..", root / "sub" / "up");
    fs::create_directory_symlink(outside, root / "out1");
    fs::create_directory_symlink(outside, root / "out2");

    const std::vector<std::string> found = Captions(Seek(root));
    fs::remove_all(outside);
    std::map<std::string, int> seen;
    for (const std::string& caption : found)
        ++seen[caption.substr(caption.rfind(PathSeparator) + 1)];
    EXPECT_EQ(seen["Top"], 1);
    EXPECT_EQ(seen["Inner"], 1);
    EXPECT_EQ(seen["Out"], 1);  // the second link leads to a directory already walked
    EXPECT_EQ(found.size(), 3u) << ::testing::PrintToString(found);
}

TEST_F(SeekTree, DirectoryThatCannotBeListedIsSkipped)
{
    PutSys("A.EQN", "a");
    PutSys("locked/L.EQN", "locked");
    PutSys("open/O.EQN", "open");
    fs::permissions(root / "locked", fs::perms::none);
    // The test is skipped when the locked directory stays readable, for example for a user that
    // permissions do not bind.
    if (::access((root / "locked").c_str(), R_OK) == 0)
        GTEST_SKIP() << "permissions do not apply to this user";
    std::vector<std::string> found = Captions(Seek(root));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{Sep("/open/O"), "A"}));
}

// A root that does not exist gives no rows rather than an error.
TEST_F(SeekTree, MissingRootGivesNothing)
{
    EXPECT_TRUE(Seek(root / "nowhere").empty());
}

// A large generated catalogue, written once for the tests that stop a walk.
class SeekStop : public ::testing::Test {
protected:
    // Written once in SetUpTestSuite and shared by every test of the suite through the static
    // path.
    static constexpr int Systems = 3000;
    static inline fs::path root = test::ProcessTempPath("dovev-seek-stop");

    static void SetUpTestSuite()
    {
        fs::remove_all(root);
        bench::WriteSyntheticCatalogue(root.string(), Systems);
    }
    static void TearDownTestSuite() { fs::remove_all(root); }
};

// DoSeek returns true for a walk that ran to the end. Examined counts every file, and Found equals
// the rows sent to the sink.
TEST_F(SeekStop, AWholeWalkCountsEveryFile)
{
    TSeekProgress progress;
    std::size_t rows = 0;
    EXPECT_TRUE(DoSeek(
        root.string(), TCondArr{}, [&](const TResultRow&) { ++rows; }, {}, &progress));
    EXPECT_EQ(progress.Examined, std::size_t(Systems));
    EXPECT_EQ(progress.Found, rows);
    EXPECT_EQ(rows, std::size_t(Systems));
}

// The stop is requested from inside the sink at the fifth row. The walk returns false without
// sending another row, having examined under a tenth of the files.
TEST_F(SeekStop, AStopEndsTheWalkBeforeTheNextFile)
{
    TCondArr conds;
    ASSERT_EQ(SetCondFromText(conds[1], sfTitle, soContains, "Маятник"), ccOk);
    std::stop_source stop;
    TSeekProgress progress;
    std::size_t rows = 0;
    const bool finished = DoSeek(
        root.string(), conds,
        [&](const TResultRow&) {
            if (++rows == 5)
                stop.request_stop();
        },
        stop.get_token(), &progress);
    EXPECT_FALSE(finished);
    EXPECT_EQ(rows, 5u);
    EXPECT_EQ(progress.Found, 5u);
    EXPECT_LT(progress.Examined, std::size_t(Systems) / 10);
}

// As the window uses it: the walk on its own thread, stopped from outside
// while it runs.
TEST_F(SeekStop, AWalkOnAnotherThreadStopsWhenAsked)
{
    TSeekProgress progress;
    std::atomic<bool> finished{true};
    // The jthread's own stop token is passed, so request_stop below reaches the walk.
    std::jthread walker([&](std::stop_token stop) {
        finished = DoSeek(
            root.string(), TCondArr{}, [](const TResultRow&) {}, stop, &progress);
    });
    // Waits until at least 100 files are examined, so the stop lands mid-walk.
    while (progress.Examined < 100)
        std::this_thread::yield();
    walker.request_stop();
    const std::size_t atRequest = progress.Examined;
    walker.join();
    // At most the file being judged at the request is finished after it.
    EXPECT_LE(progress.Examined - atRequest, 1u);
    // If the walk had already examined every file when the stop came, it may have finished, so
    // false is expected only otherwise.
    if (atRequest < std::size_t(Systems)) {
        EXPECT_FALSE(finished);
    }
}

// SortResults puts root rows before sub-directory rows and orders each group by caption without
// regard to case, Cyrillic included.
TEST(SeekOrder, RootRowsFirstThenCaptionsInUpperCase)
{
    const auto row = [](const char* caption, bool inSub) {
        return TResultRow{Sep(caption), inSub, ""};
    };
    std::vector<TResultRow> rows = {row("/x/c", true), row("b", false), row("A", false),
                                    row("/A/z", true), row("a", false), row("я", false),
                                    row("Б", false),   row("ab", false)};
    SortResults(rows);
    EXPECT_EQ(Captions(rows),
              (std::vector<std::string>{"A", "a", "ab", "b", "Б", "я", Sep("/A/z"), Sep("/x/c")}));

    // For rows in different groups CompareItems gives -1 or 1. Within a group it gives the
    // difference of the first unequal upper-cased characters, 'B' - 'A' = 1, or the length
    // difference when one caption begins the other: "AB" against "abc" gives 2 - 3 = -1.
    EXPECT_EQ(CompareItems(row("z", false), row("/a/a", true)), -1);
    EXPECT_EQ(CompareItems(row("/a/a", true), row("z", false)), 1);
    EXPECT_EQ(CompareItems(row("AB", false), row("abc", false)), -1);  // the length difference
    EXPECT_EQ(CompareItems(row("b", false), row("A", false)), 'B' - 'A');
    EXPECT_EQ(CompareItems(row("ж", false), row("Ж", false)), 0);
}

// The walk with its parse-once evaluation must find exactly what a plain walk
// finds that reads each file and evaluates each condition on its own.
class SeekAgrees : public SeekTree {
protected:
    // Skips dot names and does not descend into dot directories. It takes only regular files whose
    // extension is exactly ".EQN", the only case used in these trees.
    std::vector<std::string> Reference(const fs::path& top, const TCondArr& conds)
    {
        std::vector<std::string> out;
        for (auto it = fs::recursive_directory_iterator(top);
             it != fs::recursive_directory_iterator(); ++it) {
            const std::string name = it->path().filename().string();
            if (name[0] == '.') {
                if (it->is_directory())
                    it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file() || it->path().extension() != ".EQN")
                continue;
            TDynSys sys;
            std::uint8_t code = 0;
            ReadEqnFile(it->path().string(), sys, code);
            const std::string stem = it->path().stem().string();
            bool ok = true;
            // Rows 1 to 4 are applied in turn, and the first false one rejects the file.
            for (std::size_t n = 1; n <= 4 && ok; ++n)
                ok = EvalCond(conds[n], sys, stem, code, it->path().string());
            if (!ok)
                continue;
            const fs::path rel = fs::relative(it->path().parent_path(), top);
            // A relative path of "." means the file lies directly in top, so its caption is the
            // bare stem.
            const std::string caption = rel == "." ? stem : PathSeparator + (rel / stem).string();
            out.push_back(caption + "\t" + dovev::platform::OemToUtf8(sys.Title));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Both sides are sorted so that only the set of rows is compared, not the walk order.
    std::vector<std::string> Fast(const fs::path& top, const TCondArr& conds)
    {
        std::vector<std::string> out;
        for (const TResultRow& row : Seek(top, conds))
            out.push_back(row.Caption + "\t" + row.Title);
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::vector<TCondArr> ConditionSets()
    {
        // Each entry is a field code, an operation code and an operand text, stored in row 1 only;
        // each must parse as ccOk.
        const char* wheres[][3] = {
            {"1", "0", "yes"}, {"1", "0", "no"},          {"2", "2", "2"},    {"3", "0", "yes"},
            {"3", "1", "yes"}, {"4", "7", "1"},           {"5", "0", "Маят"}, {"5", "7", "лоренц"},
            {"5", "3", "Н"},   {"6", "7", "HTTP"},        {"6", "6", "Прим"}, {"7", "0", "2"},
            {"7", "2", "3"},   {"7", "5", "1"},           {"8", "0", "0.5"},  {"8", "2", "1.5"},
            {"9", "0", "yes"}, {"9", "0", "no"},          {"10", "0", "1"},   {"10", "2", "2"},
            {"10", "5", "3"},  {"11", "4", "1990-01-01"}, {"12", "0", "yes"}, {"13", "0", "yes"},
        };
        std::vector<TCondArr> sets;
        for (const auto& w : wheres) {
            TCondArr conds;
            EXPECT_EQ(SetCondFromText(conds[1], std::stoi(w[0]), std::stoi(w[1]), w[2]), ccOk);
            sets.push_back(conds);
        }
        // Several conditions together, with an unused row between them.
        TCondArr several;
        EXPECT_EQ(SetCondFromText(several[1], sfPolynomial, soEqual, "yes"), ccOk);
        EXPECT_EQ(SetCondFromText(several[3], sfParamCount, soGreaterEq, "1"), ccOk);
        EXPECT_EQ(SetCondFromText(several[4], sfAutonomous, soEqual, "yes"), ccOk);
        sets.push_back(several);
        return sets;
    }
};

TEST_F(SeekAgrees, OnTheSampleCatalogue)
{
    // The total must be above zero, so that an empty or missing catalogue cannot make every
    // comparison pass trivially.
    const fs::path catalogue = fs::path(DOVEV_SOURCE_DIR) / "resources" / "catalogue";
    std::size_t total = 0;
    for (const TCondArr& conds : ConditionSets()) {
        const std::vector<std::string> fast = Fast(catalogue, conds);
        EXPECT_EQ(fast, Reference(catalogue, conds))
            << "field " << conds[1].Field << " op " << conds[1].Op;
        total += fast.size();
    }
    EXPECT_GT(total, 0u);
}

TEST_F(SeekAgrees, OnGeneratedSystems)
{
    // Seeded with 11, so the 400 systems are the same each run. They are spread over three depths
    // by i % 3.
    test::TRandomSystems systems(11);
    for (int i = 0; i < 400; ++i) {
        const std::string dir = i % 3 == 0 ? "" : i % 3 == 1 ? "d1/" : "d1/d2/";
        const TDynSys sys = systems.Next();
        PutBytes(dir + "S" + std::to_string(i) + ".EQN", EqnFileBytes(sys));
    }
    for (const TCondArr& conds : ConditionSets()) {
        const std::vector<std::string> fast = Fast(root, conds);
        EXPECT_EQ(fast, Reference(root, conds))
            << "field " << conds[1].Field << " op " << conds[1].Op;
        // Each non-date condition must match some but not all of the 400 files, so a condition
        // that is always true or always false cannot pass unnoticed.
        if (conds[1].Field != sfFileDate) {  // each other condition must tell files apart
            EXPECT_GT(fast.size(), 0u) << "field " << conds[1].Field << " op " << conds[1].Op;
            EXPECT_LT(fast.size(), 400u) << "field " << conds[1].Field << " op " << conds[1].Op;
        }
    }
}
