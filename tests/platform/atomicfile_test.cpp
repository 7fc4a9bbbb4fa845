#include "platform/atomicfile.h"

#include "testfiles.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace platform;
using platform::testing::AtomicHooks;
using platform::testing::FailWriteAfter;
using platform::testing::ScopedAtomicHooks;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        Write(target_, old_);
    }
    std::string Path(const std::string& name) const
    {
        return tmp_.path().toStdString() + "/" + name;
    }
    static void Write(const std::string& path, const std::string& bytes)
    {
        platform_test::WriteBytes(path, bytes);
    }
    static std::string Slurp(const std::string& path) { return platform_test::Slurp(path); }
    bool Exists(const std::string& name) const
    {
        return fs::exists(fs::symlink_status(Path(name)));
    }
    void ExpectOldTargetAndNoTemp() const
    {
        EXPECT_EQ(Slurp(target_), old_);
        EXPECT_FALSE(Exists(kTmpSave));
    }

    QTemporaryDir tmp_;
    const std::string target_ = Path("Lorenz system.EQN");
    const std::string old_ = std::string("old\r\ncontent\0\xE0", 14);
    // Larger than one write piece (1 MiB), so that faults can strike in the middle.
    const std::string big_ = std::string(3 << 20, 'n') + "end";
};

TEST_F(AtomicFileTest, WriteReplacesTheTargetAndLeavesNoTemporaryFile)
{
    ASSERT_TRUE(WriteFileAtomic(target_, big_, kTmpSave));
    EXPECT_EQ(Slurp(target_), big_);
    EXPECT_FALSE(Exists(kTmpSave));
    ASSERT_TRUE(WriteFileAtomic(target_, "", kTmpSave));
    EXPECT_EQ(Slurp(target_), "");
}

TEST_F(AtomicFileTest, WriteCreatesAMissingTargetUnderEachTemporaryName)
{
    for (const char* temp : {kTmpSave, kTmpEdit, kTmpConvert}) {
        const std::string fresh = Path(std::string("new ") + temp + ".EQN");
        ASSERT_TRUE(WriteFileAtomic(fresh, "new", temp)) << temp;
        EXPECT_EQ(Slurp(fresh), "new");
        EXPECT_FALSE(Exists(temp));
    }
}

TEST_F(AtomicFileTest, AStaleTemporaryFileIsReplaced)
{
    Write(Path(kTmpSave), "stale junk that is longer than the new content");
    ASSERT_TRUE(WriteFileAtomic(target_, "new", kTmpSave));
    EXPECT_EQ(Slurp(target_), "new");
    EXPECT_FALSE(Exists(kTmpSave));
}

#ifndef _WIN32
TEST_F(AtomicFileTest, AStaleTemporaryLinkIsNotWrittenThrough)
{
    Write(Path("victim"), "victim");
    fs::create_symlink(Path("victim"), Path(kTmpSave));
    ASSERT_TRUE(WriteFileAtomic(target_, "new", kTmpSave));
    EXPECT_EQ(Slurp(Path("victim")), "victim");
    EXPECT_EQ(Slurp(target_), "new");
    EXPECT_FALSE(fs::is_symlink(fs::path(target_)));
}
#endif

TEST_F(AtomicFileTest, EveryInjectedFaultLeavesTheOldFileAndNoTemporaryFile)
{
    const struct {
        const char* what;
        AtomicHooks hooks;
    } faults[] = {
        {"disk full at the first byte", FailWriteAfter(0)},
        {"write fails after 5 bytes", FailWriteAfter(5)},
        {"write fails inside the second piece", FailWriteAfter((1 << 20) + 17)},
        {"write fails one byte before the end", FailWriteAfter(big_.size() - 1)},
        {"flush to disk fails", AtomicHooks{{}, [] { return false; }, {}}},
        {"rename fails", AtomicHooks{{}, {}, [] { return false; }}},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        {
            ScopedAtomicHooks scope(f.hooks);
            EXPECT_FALSE(WriteFileAtomic(target_, big_, kTmpSave));
        }
        ExpectOldTargetAndNoTemp();
    }
    // Without hooks the same write goes through again.
    EXPECT_TRUE(WriteFileAtomic(target_, big_, kTmpSave));
    EXPECT_EQ(Slurp(target_), big_);
}

TEST_F(AtomicFileTest, AWriteThatFitsTheLimitIsNotAFault)
{
    ScopedAtomicHooks scope(FailWriteAfter(big_.size()));
    EXPECT_TRUE(WriteFileAtomic(target_, big_, kTmpSave));
    EXPECT_EQ(Slurp(target_), big_);
}

TEST_F(AtomicFileTest, RealFailuresLeaveTheTargetAlone)
{
    // The target's directory does not exist: the temporary file cannot be created.
    EXPECT_FALSE(WriteFileAtomic(Path("no such dir/x.EQN"), "new", kTmpSave));
    EXPECT_FALSE(Exists("no such dir"));

    // The target is a directory that holds a file: the rename fails.
    fs::create_directory(Path("dir.EQN"));
    Write(Path("dir.EQN/inside"), "inside");
    EXPECT_FALSE(WriteFileAtomic(Path("dir.EQN"), "new", kTmpSave));
    EXPECT_EQ(Slurp(Path("dir.EQN/inside")), "inside");
    ExpectOldTargetAndNoTemp();

    // The temporary name is the target itself.
    EXPECT_FALSE(WriteFileAtomic(Path(kTmpSave), "new", kTmpSave));
}

TEST_F(AtomicFileTest, ReplaceMovesAWrittenTemporaryFileOverTheTarget)
{
    Write(Path(kTmpEdit), "edited");
    ASSERT_TRUE(ReplaceFileAtomic(Path(kTmpEdit), target_));
    EXPECT_EQ(Slurp(target_), "edited");
    EXPECT_FALSE(Exists(kTmpEdit));
}

TEST_F(AtomicFileTest, AFailedReplaceKeepsBothFiles)
{
    EXPECT_FALSE(ReplaceFileAtomic(Path("missing"), target_));
    EXPECT_EQ(Slurp(target_), old_);

    Write(Path(kTmpEdit), "edited");
    for (const AtomicHooks& hooks :
         {AtomicHooks{{}, [] { return false; }, {}}, AtomicHooks{{}, {}, [] { return false; }}}) {
        ScopedAtomicHooks scope(hooks);
        EXPECT_FALSE(ReplaceFileAtomic(Path(kTmpEdit), target_));
        EXPECT_EQ(Slurp(target_), old_);
        EXPECT_EQ(Slurp(Path(kTmpEdit)), "edited");  // the caller's to remove or keep
    }
}

TEST(AtomicFile, TempPathBesideTheTarget)
{
    EXPECT_EQ(TempPathBeside("/a b/c/Sys.EQN", kTmpEdit), "/a b/c/_tmp_.___");
    EXPECT_EQ(TempPathBeside("Sys.EQN", kTmpConvert), "__tmp__.___");
}

}  // namespace
