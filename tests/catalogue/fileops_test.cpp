/*
 * Tests the catalogue's file operations on real files in a temporary directory: saving an equation
 * file, resolving a save name, checking and carrying out renames, checking a directory before
 * deletion, and deriving a row caption. Each FileOps test gets a fresh QTemporaryDir, and its
 * helpers write, read and test files by bare name, so every expectation is about the bytes left on
 * disk. Faults are injected through ScopedAtomicHooks for the atomic save and through
 * TFailingRename for renames. A rename is always two calls: PlanRename picks the target and
 * whether an overwrite must be asked, then CarryOutRename acts on that plan and the answer.
 */
#include "catalogue/fileops.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "platform/atomicfile.h"

namespace {

namespace fs = std::filesystem;
using namespace dovev;
using dovev::platform::testing::AtomicHooks;
using dovev::platform::testing::ScopedAtomicHooks;

class FileOps : public ::testing::Test {
protected:
    // Removed together with its contents when the fixture is destroyed, so each test starts in an
    // empty directory.
    QTemporaryDir tmp;
    // Initialised after tmp because members are constructed in declaration order; placed above tmp
    // it would read the path of a directory not yet created.
    std::string dir = tmp.path().toStdString();

    std::string Path(const std::string& name) const { return dir + "/" + name; }
    void Put(const std::string& name, const std::string& bytes) const
    {
        // The stream is a temporary, so it is flushed and closed at the end of the statement,
        // before the code under test opens the file.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Get(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        // Reads the whole file byte for byte; for a missing file the stream fails and the result
        // is an empty string.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool Has(const std::string& name) const { return fs::exists(Path(name)); }
};

// A minimal two-equation record; EqnFileBytes of it is the exact content expected after a
// successful save.
TDynSys Oscillator()
{
    TDynSys sys;
    sys.Title = "Oscillator";
    sys.EqCount = 2;
    sys.Eq[1] = "Y2";
    sys.Eq[2] = "-Y1";
    sys.X1 = 10;
    return sys;
}

TEST_F(FileOps, ReplaceEqnFileWritesTheWholeRecordOrLeavesTheOldFile)
{
    // One fault per case for the atomic write: none, a write failing after 20 bytes, a failed
    // flush and a failed rename of the temporary over the target. Only the faultless case may
    // report success and change osc.EQN; in every other case the old contents must survive byte
    // for byte.
    const struct {
        const char* fault;
        AtomicHooks hooks;
    } cases[] = {
        {"none", {}},
        {"disk full halfway", dovev::platform::testing::FailWriteAfter(20)},
        {"flush fails", AtomicHooks{{}, [] { return false; }, {}}},
        {"rename fails", AtomicHooks{{}, {}, [] { return false; }}},
    };
    for (const auto& c : cases) {
        // Both files are rewritten on each pass because a successful case replaces osc.EQN.
        Put("osc.EQN", "old contents");
        // A leftover file under the save's temporary name is planted first; every case, failed or
        // not, must end without it.
        Put("_tmp__.___", "stale");
        bool saved = false;
        {
            // The hooks are active only inside this block, so the checks below read the files with
            // unhooked I/O.
            ScopedAtomicHooks hooks(c.hooks);
            saved = ReplaceEqnFile(Path("osc.EQN"), Oscillator(), dovev::platform::kTmpSave);
        }
        const bool faultless = std::string(c.fault) == "none";
        EXPECT_EQ(saved, faultless) << c.fault;
        EXPECT_EQ(Get("osc.EQN"), faultless ? EqnFileBytes(Oscillator()) : "old contents")
            << c.fault;
        EXPECT_FALSE(Has("_tmp__.___")) << c.fault;
    }
}

// With EqCount 0 the record is refused before anything is written: the target keeps its contents
// and no edit temporary is left behind.
TEST_F(FileOps, ReplaceEqnFileRefusesARecordWithoutEquations)
{
    Put("osc.EQN", "old contents");
    TDynSys empty = Oscillator();
    empty.EqCount = 0;
    EXPECT_FALSE(ReplaceEqnFile(Path("osc.EQN"), empty, dovev::platform::kTmpEdit));
    EXPECT_EQ(Get("osc.EQN"), "old contents");
    EXPECT_FALSE(Has("_tmp_.___"));
}

// A relative name is resolved against the catalogue directory and the result is normalised: from
// /cat/sub/, '../b/./a.EQN' drops sub and the dot to give /cat/b/a.EQN, while an absolute name is
// kept as it is.
TEST(SaveTargetPathTest, MakesTheChosenNameAbsolute)
{
    EXPECT_EQ(SaveTargetPath("/cat/sub/", "/other/a.EQN"), "/other/a.EQN");
    EXPECT_EQ(SaveTargetPath("/cat/sub/", "a.EQN"), "/cat/sub/a.EQN");
    EXPECT_EQ(SaveTargetPath("/cat/sub/", "../b/./a.EQN"), "/cat/b/a.EQN");
}

TEST(CheckNewNameTest, RefusesTheDelimitersAndSeesNoChange)
{
    const struct {
        const char* typed;
        TRenameCheck check;
    } cases[] = {
        {"lorenz2", rnGo},          {"Lorenz", rnGo},  // a change of case is a change
        {"  lorenz ", rnUnchanged}, {"", rnUnchanged},          {"   ", rnUnchanged},
        {"a.b", rnForbiddenChars},  {"a/b", rnForbiddenChars},  {"a\\b", rnForbiddenChars},
        {"c:", rnForbiddenChars},   {"why?", rnForbiddenChars}, {"*", rnForbiddenChars},
        {"Лоренц", rnGo},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckNewName(c.typed, "lorenz"), c.check) << c.typed;
}

// The plan does not ask about overwriting for a change of case alone, although on a file system
// that ignores case the new spelling already names the same file.
TEST_F(FileOps, RenameInOneStepIncludingACaseOnlyChange)
{
    Put("lorenz.EQN", "L");
    TRenamePlan plan = PlanRename(dir, Path("lorenz.EQN"), "Lorenz");
    EXPECT_FALSE(plan.AsksOverwrite);
    EXPECT_EQ(plan.NewPath, Path("Lorenz.EQN"));
    ASSERT_TRUE(CarryOutRename(plan, false));
    EXPECT_EQ(Get("Lorenz.EQN"), "L");
    EXPECT_FALSE(Has("lorenz.EQN"));

    // The .EQN extension is appended to the typed name, and names may contain spaces.
    plan = PlanRename(dir, Path("Lorenz.EQN"), "attractor 1");
    ASSERT_TRUE(CarryOutRename(plan, false));
    EXPECT_EQ(Get("attractor 1.EQN"), "L");
    EXPECT_FALSE(Has("Lorenz.EQN"));
    EXPECT_FALSE(Has("_tmp_.___"));
}

TEST_F(FileOps, RenameOverAnotherSystemOnlyWhenAgreed)
{
    // Both answers start from the same two files: without agreement nothing moves and b.EQN keeps
    // B; with it a.EQN replaces b.EQN.
    for (const bool agreed : {false, true}) {
        Put("a.EQN", "A");
        Put("b.EQN", "B");
        const TRenamePlan plan = PlanRename(dir, Path("a.EQN"), "b");
        EXPECT_TRUE(plan.AsksOverwrite);
        EXPECT_EQ(CarryOutRename(plan, agreed), agreed);
        EXPECT_EQ(Has("a.EQN"), !agreed);
        EXPECT_EQ(Get("b.EQN"), agreed ? "A" : "B");
    }
}

// The file system steps with a chosen call of Rename failing; the others are the real ones.
struct TFailingRename {
    // A copy of the real steps; Rename falls back to it for every call that is not meant to fail.
    TRenameSteps steps = FileSystemRenameSteps();
    // Every Rename call in order, recorded before the failure check, so refused calls are counted
    // too.
    std::vector<std::pair<std::string, std::string>> calls;
    std::vector<int> failing;  // 1-based numbers of the Rename calls that fail

    // Returns the real steps with Rename replaced. The lambda captures this, so the object must
    // outlive every use of the returned steps and must not be copied or moved in the meantime.
    TRenameSteps Steps()
    {
        TRenameSteps s = steps;
        s.Rename = [this](const std::string& from, const std::string& to) {
            calls.emplace_back(from, to);
            // The call number is the size of calls right after recording, so the first call is
            // number 1.
            for (int n : failing)
                if (n == static_cast<int>(calls.size()))
                    return false;
            return steps.Rename(from, to);
        };
        return s;
    }
};

// When the direct case-only rename, call 1, is refused, the rename goes through the temporary
// name, so call 2 must target _tmp_.___. If call 3 fails as well, the file must end under its old
// name; either way the stale temporary planted beforehand is gone.
TEST_F(FileOps, ARefusedCaseChangeGoesThroughTheTemporaryNameAndIsUndoneOnFailure)
{
    for (const bool secondStepFails : {false, true}) {
        // Clears the result of the previous pass so that only the old spelling exists.
        fs::remove(Path("Lorenz.EQN"));
        Put("lorenz.EQN", "L");
        Put("_tmp_.___", "stale");
        TFailingRename fs1;
        fs1.failing = secondStepFails ? std::vector<int>{1, 3} : std::vector<int>{1};
        const TRenamePlan plan = PlanRename(dir, Path("lorenz.EQN"), "Lorenz");
        EXPECT_EQ(CarryOutRename(plan, false, fs1.Steps()), !secondStepFails);
        // At least three calls: the refused direct rename, the move to the temporary name and at
        // least one more.
        ASSERT_GE(fs1.calls.size(), 3u);
        EXPECT_EQ(fs1.calls[1].second, Path("_tmp_.___"));
        EXPECT_EQ(Get(secondStepFails ? "lorenz.EQN" : "Lorenz.EQN"), "L");
        EXPECT_FALSE(Has(secondStepFails ? "Lorenz.EQN" : "lorenz.EQN"));
        EXPECT_FALSE(Has("_tmp_.___"));
    }
}

// A refused rename to a different name is not retried through the temporary name: exactly one
// call, and the file stays where it was.
TEST_F(FileOps, AFailedRenameToAnotherNameLeavesTheFile)
{
    Put("a.EQN", "A");
    TFailingRename fs1;
    fs1.failing = {1};
    EXPECT_FALSE(CarryOutRename(PlanRename(dir, Path("a.EQN"), "c"), false, fs1.Steps()));
    EXPECT_EQ(fs1.calls.size(), 1u);  // no detour through the temporary name
    EXPECT_EQ(Get("a.EQN"), "A");
    EXPECT_FALSE(Has("c.EQN"));
}

// A hidden file or a subdirectory makes a directory non-empty; a missing path and a plain file
// both report ddMissing.
TEST_F(FileOps, ADirectoryIsEmptyOnlyWithoutAnyEntry)
{
    fs::create_directory(Path("empty"));
    fs::create_directory(Path("hidden"));
    Put("hidden/.keep", "");
    fs::create_directory(Path("nested"));
    fs::create_directory(Path("nested/.git"));
    Put("file", "");
    EXPECT_EQ(CheckDirForDelete(Path("empty")), ddEmpty);
    EXPECT_EQ(CheckDirForDelete(Path("hidden")), ddNotEmpty);
    EXPECT_EQ(CheckDirForDelete(Path("nested")), ddNotEmpty);
    EXPECT_EQ(CheckDirForDelete(Path("gone")), ddMissing);
    EXPECT_EQ(CheckDirForDelete(Path("file")), ddMissing);
}

// A caption is returned only when the file's directory, after resolving '..' and a trailing slash,
// is the directory shown; a file in a subdirectory gets an empty caption.
TEST_F(FileOps, ASavedFileHasARowOnlyInTheDirectoryShown)
{
    fs::create_directory(Path("sub"));
    EXPECT_EQ(SavedRowCaption(dir, Path("sub/../lorenz.EQN")), "lorenz");
    EXPECT_EQ(SavedRowCaption(dir + "/", Path("lorenz.EQN")), "lorenz");
    EXPECT_EQ(SavedRowCaption(dir, Path("sub/lorenz.EQN")), "");
}

// Only the last extension is dropped, so a.b.EQN keeps a.b, and a name without an extension is
// returned whole.
TEST(RowCaptionOfFileTest, DropsDirectoryAndExtension)
{
    EXPECT_EQ(RowCaptionOfFile("/cat/sub/lorenz.EQN"), "lorenz");
    EXPECT_EQ(RowCaptionOfFile("/cat/a.b.EQN"), "a.b");
    EXPECT_EQ(RowCaptionOfFile("/cat/noext"), "noext");
}

}  // namespace
