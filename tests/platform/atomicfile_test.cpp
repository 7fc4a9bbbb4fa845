#include "platform/atomicfile.h"

#include "platform/files.h"
#include "testfiles.h"

#include <functional>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace dovev::platform;
using dovev::platform::testing::AtomicHooks;
using dovev::platform::testing::FailWriteAfter;
using dovev::platform::testing::ScopedAtomicHooks;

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

// A replace keeps what the user set on the file: its permission bits, its write protection, and
// a symbolic link stays a link whose file gets the new content. Each used to be lost: a 0600
// file came back 0644, a read-only one was replaced, a link became a plain file.
TEST_F(AtomicFileTest, AReplaceKeepsPermissionsProtectionAndLinks)
{
    const std::function<bool(const std::string&, const std::string&)> replacers[] = {
        [](const std::string& target, const std::string& bytes) {
            return WriteFileAtomic(target, bytes, kTmpSave);
        },
        [this](const std::string& target, const std::string& bytes) {
            Write(Path("written"), bytes);
            return ReplaceFileAtomic(Path("written"), target);
        },
    };
    for (const auto& replace : replacers) {
        Write(target_, old_);
        fs::permissions(target_, fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_TRUE(replace(target_, "private"));
        EXPECT_EQ(Slurp(target_), "private");
        EXPECT_EQ(fs::status(target_).permissions() & fs::perms::mask,
                  fs::perms::owner_read | fs::perms::owner_write);

        fs::permissions(target_, fs::perms::owner_read | fs::perms::group_read);
        EXPECT_TRUE(ReplaceRefused(target_));
        EXPECT_FALSE(replace(target_, "over a protected file"));
        EXPECT_EQ(Slurp(target_), "private");
        fs::permissions(target_, fs::perms::owner_read | fs::perms::owner_write);
        fs::remove(Path("written"));

#ifndef _WIN32
        fs::create_directory(Path("elsewhere"));
        Write(Path("elsewhere/real.EQN"), "old");
        fs::remove(Path("link.EQN"));
        fs::create_symlink(Path("elsewhere/real.EQN"), Path("link.EQN"));
        ASSERT_TRUE(replace(Path("link.EQN"), "through the link"));
        EXPECT_TRUE(fs::is_symlink(Path("link.EQN")));
        EXPECT_EQ(Slurp(Path("elsewhere/real.EQN")), "through the link");
#endif
    }
}

// Two saves into one folder at once used to share the one temporary name; now each has its
// own, and each target gets exactly its own bytes.
TEST_F(AtomicFileTest, WritersInParallelNeverShareATemporaryFile)
{
    constexpr int Writers = 32;
    std::vector<std::thread> threads;
    std::vector<char> ok(Writers, 0);
    for (int i = 0; i < Writers; ++i)
        threads.emplace_back([&, i] {
            const std::string bytes = "system " + std::to_string(i) + std::string(50000, 'x');
            ok[std::size_t(i)] =
                WriteFileAtomic(Path("s" + std::to_string(i) + ".EQN"), bytes, kTmpConvert);
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < Writers; ++i) {
        EXPECT_TRUE(ok[std::size_t(i)]) << i;
        EXPECT_EQ(Slurp(Path("s" + std::to_string(i) + ".EQN")),
                  "system " + std::to_string(i) + std::string(50000, 'x'));
    }
    for (const auto& e : fs::directory_iterator(tmp_.path().toStdString()))
        EXPECT_FALSE(e.path().filename().string().starts_with(kTmpConvert)) << e.path();
}

TEST_F(AtomicFileTest, UniqueFilesAreNewAndExclusive)
{
    const std::string dir = tmp_.path().toStdString();
    const std::string a = CreateUniqueFile(dir, kTmpConvert);
    const std::string b = CreateUniqueFile(dir, kTmpConvert);
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(fs::path(a).filename().string().starts_with(kTmpConvert));
    EXPECT_EQ(fs::file_size(a), 0u);
    EXPECT_TRUE(CreateUniqueFile(Path("no such dir"), kTmpConvert).empty());

#ifndef _WIN32
    // A new file replaces a link of its name; what the link named stays as it was.
    Write(Path("victim"), "victim");
    fs::create_symlink(Path("victim"), Path("planted"));
    ASSERT_TRUE(WriteNewFileAt(Path("planted"), "new"));
    EXPECT_FALSE(fs::is_symlink(Path("planted")));
    EXPECT_EQ(Slurp(Path("planted")), "new");
    EXPECT_EQ(Slurp(Path("victim")), "victim");
#endif
}

#ifndef _WIN32
// A rename over a device or a FIFO put a regular file in its place (dovev-cli atlas --out
// /dev/null replaced the device); every replace now leaves such a target alone.
TEST_F(AtomicFileTest, AReplaceRefusesATargetThatIsNotARegularFile)
{
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_directory(Path("folder"));
    fs::create_symlink(Path("fifo"), Path("link to fifo"));
    for (const char* name : {"fifo", "folder", "link to fifo"}) {
        SCOPED_TRACE(name);
        const fs::file_type before = fs::symlink_status(Path(name)).type();
        EXPECT_TRUE(ReplaceNotAFile(Path(name)));
        EXPECT_FALSE(WriteFileAtomic(Path(name), "bytes", kTmpSave));
        Write(Path("written"), "bytes");
        EXPECT_FALSE(ReplaceFileAtomic(Path("written"), Path(name)));
        EXPECT_EQ(fs::symlink_status(Path(name)).type(), before);
    }
    for (const char* name : {"fifo", "folder"})
        EXPECT_FALSE(WriteOwnFileAtomic(Path(name), "bytes")) << name;
    EXPECT_TRUE(fs::is_fifo(Path("fifo")));
    EXPECT_FALSE(ReplaceNotAFile(target_));
    EXPECT_FALSE(ReplaceNotAFile(Path("missing")));
}

// The program's own files are never written through a link planted under their name: the link
// is replaced, what it named stays as it was.
TEST_F(AtomicFileTest, AnOwnFileReplacesALinkInsteadOfFollowingIt)
{
    fs::create_directory(Path("outside"));
    Write(Path("outside/victim"), "victim");
    fs::create_symlink(Path("outside/victim"), Path("own.tsv"));
    ASSERT_TRUE(WriteOwnFileAtomic(Path("own.tsv"), "own"));
    EXPECT_FALSE(fs::is_symlink(Path("own.tsv")));
    EXPECT_EQ(Slurp(Path("own.tsv")), "own");
    EXPECT_EQ(Slurp(Path("outside/victim")), "victim");
}
#endif

// A run killed between creating its temporary file and the rename left the file for good;
// the next write into the folder removes those of the program's pattern that are old enough
// to belong to no running write, and nothing else.
TEST_F(AtomicFileTest, StaleTemporaryFilesGoWithTheNextWriteIntoTheirFolder)
{
    const auto hoursAgo = [](int hours) {
        return fs::file_time_type::clock::now() - std::chrono::hours(hours);
    };
    const struct {
        std::string Name;
        int AgeHours;
        bool Stays;
    } cases[] = {
        {std::string(kTmpSave) + "Ab3dEf9h", 2, false},
        {std::string(kTmpEdit) + "ZZZZ0000", 30, false},
        {std::string(kTmpConvert) + "q1w2e3r4", 2, false},
        {std::string(kTmpConvert) + "q1w2e3r5", 0, true},   // a write going on now
        {std::string(kTmpConvert) + "short", 2, true},      // not a name the program makes
        {std::string(kTmpConvert) + "q1w2e3r4x", 2, true},  // nor this
        {std::string(kTmpSave) + "Ab3d-f9h", 2, true},
        {"notes.txt", 2, true},
    };
    for (const auto& c : cases) {
        Write(Path(c.Name), "left");
        fs::last_write_time(Path(c.Name), hoursAgo(c.AgeHours));
    }
    ASSERT_TRUE(WriteFileAtomic(target_, "new", kTmpSave));
    for (const auto& c : cases)
        EXPECT_EQ(Exists(c.Name), c.Stays) << c.Name;
}

// Publishing takes a free name or nothing: a name that exists, even one taken at the same
// moment by another writer, is never replaced.
TEST_F(AtomicFileTest, PublishingANewFileNeverReplacesOne)
{
    Write(Path("temp"), "new");
    EXPECT_EQ(PublishNewFile(Path("temp"), target_), TPublish::Taken);
    EXPECT_EQ(Slurp(target_), old_);
    EXPECT_EQ(Slurp(Path("temp")), "new");
    ASSERT_EQ(PublishNewFile(Path("temp"), Path("free.EQN")), TPublish::Done);
    EXPECT_EQ(Slurp(Path("free.EQN")), "new");
    EXPECT_FALSE(Exists("temp"));

    constexpr int Writers = 16;
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < Writers; ++i) {
        const std::string temp = Path("t" + std::to_string(i));
        Write(temp, std::to_string(i));
        threads.emplace_back([&, temp] {
            done += PublishNewFile(temp, Path("contested.EQN")) == TPublish::Done ? 1 : 0;
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(done.load(), 1);
}

TEST(AtomicFile, TempPathBesideTheTarget)
{
    EXPECT_EQ(TempPathBeside("/a b/c/Sys.EQN", kTmpEdit), "/a b/c/_tmp_.___");
    EXPECT_EQ(TempPathBeside("Sys.EQN", kTmpConvert), "__tmp__.___");
}

}  // namespace
