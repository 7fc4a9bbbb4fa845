/*
 * Exercises the file helpers against a fresh temporary directory in each test: listing, existence
 * checks, renaming, deleting, copying, reading with limits, timestamps, write permission and path
 * lookups. FilesTest owns the QTemporaryDir, builds paths inside it with Path and creates files
 * through Touch, while its static Names and Entry helpers read a DirListing back. Several cases
 * reuse OddNames so that names with blanks, quotes, shell syntax, a leading dash, non-Latin text
 * and a long name must pass through every helper unchanged. Tests that need FIFOs or symbolic
 * links are built only off Windows.
 */
#include "platform/files.h"

#include "testfiles.h"

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace dovev::platform;

// Names that break anything that goes through a shell, cuts names or converts them.
std::vector<std::string> OddNames()
{
    // Built from whole two-byte letters so the name is never cut inside a character: the loop
    // stops after 120 letters at 240 bytes, and the nine-byte suffix brings it to 249.
    std::string longName;
    while (longName.size() < 240)
        longName += "Ж";      // two bytes each
    longName += "_long.EQN";  // 249 bytes in all
    return {"with blank.EQN",      "quote\"d'.EQN",  "$(touch pwned).EQN",
            "`touch pwned`.EQN",   "semi;colon.EQN", "-leading-dash.EQN",
            "日本語 ελληνικά.EQN", "Ёлка.EQN",       longName};
}

class FilesTest : public ::testing::Test {
protected:
    // ASSERT in SetUp stops the test before any helper is handed a path in a directory that was
    // never made.
    void SetUp() override { ASSERT_TRUE(tmp_.isValid()); }
    std::string Path(const std::string& name) const
    {
        // Joins with '/' on every platform, so on Windows the paths given to the helpers use
        // forward slashes too.
        return tmp_.path().toStdString() + "/" + name;
    }
    void Touch(const std::string& name, const std::string& bytes = "x") const
    {
        platform_test::WriteBytes(fs::path(Path(name)), bytes);
    }
    static std::string Slurp(const std::string& path) { return platform_test::Slurp(path); }
    // Sorted so that comparisons do not depend on the order in which the listing returns its
    // entries.
    static std::vector<std::string> Names(const DirListing& l)
    {
        std::vector<std::string> names;
        for (const DirEntry& e : l.entries)
            names.push_back(e.name);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Returns the first entry with exactly that name, or nullptr; the pointer is valid only while
    // the listing passed in lives.
    static const DirEntry* Entry(const DirListing& l, const std::string& name)
    {
        for (const DirEntry& e : l.entries)
            if (e.name == name)
                return &e;
        return nullptr;
    }
    // Removed with its contents when the fixture is destroyed at the end of each test.
    QTemporaryDir tmp_;
};

TEST_F(FilesTest, ListingSkipsHiddenEntriesAndTellsKinds)
{
    Touch("a.EQN");
    Touch(".hidden.EQN");
    fs::create_directory(Path("sub"));
    fs::create_directory(Path(".hiddendir"));
    // Dot-prefixed names are left out whether they are files or directories, while an ordinary
    // entry sets exactly one of isFile and isDir.
    const DirListing l = ListDirectory(tmp_.path().toStdString());
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(Names(l), (std::vector<std::string>{"a.EQN", "sub"}));
    EXPECT_TRUE(Entry(l, "a.EQN")->isFile);
    EXPECT_FALSE(Entry(l, "a.EQN")->isDir);
    EXPECT_TRUE(Entry(l, "sub")->isDir);
    EXPECT_FALSE(Entry(l, "sub")->isFile);
}

#ifndef _WIN32
TEST_F(FilesTest, ListingFlagsSymbolicLinksAndLooksThroughThem)
{
    Touch("a.EQN");
    fs::create_directory(Path("sub"));
    fs::create_symlink(Path("a.EQN"), Path("filelink.EQN"));
    fs::create_directory_symlink(Path("sub"), Path("dirlink"));
    // The target name is never created, so this link dangles.
    fs::create_symlink(Path("gone"), Path("dangling"));
    ASSERT_EQ(::mkfifo(Path("fifo.EQN").c_str(), 0600), 0);
    const DirListing l = ListDirectory(tmp_.path().toStdString());
    ASSERT_TRUE(l.ok);
    const DirEntry* f = Entry(l, "filelink.EQN");
    const DirEntry* d = Entry(l, "dirlink");
    const DirEntry* g = Entry(l, "dangling");
    const DirEntry* p = Entry(l, "fifo.EQN");
    ASSERT_TRUE(f && d && g && p);
    EXPECT_TRUE(f->isSymlink && f->isFile && !f->isDir);
    EXPECT_TRUE(d->isSymlink && d->isDir && !d->isFile);
    EXPECT_TRUE(g->isSymlink && !g->isDir && !g->isFile);
    EXPECT_TRUE(!p->isSymlink && !p->isDir && !p->isFile);  // never to be opened as a system
    EXPECT_FALSE(Entry(l, "a.EQN")->isSymlink);
    // FileExists agrees with the listing and is false for the FIFO.
    EXPECT_FALSE(FileExists(Path("fifo.EQN")));
    EXPECT_FALSE(ReadFileBytes(Path("fifo.EQN")));  // and reading it does not block
}

TEST_F(FilesTest, CanonicalPathResolvesLinksAndDots)
{
    fs::create_directories(Path("real dir/sub"));
    fs::create_directory_symlink(Path("real dir"), Path("link"));
    const auto real = CanonicalPath(Path("real dir"));
    ASSERT_TRUE(real);
    // The link, a '..' after a subdirectory and a '.' all resolve to the very same text as the
    // real directory, compared as plain strings.
    EXPECT_EQ(CanonicalPath(Path("link")), real);
    EXPECT_EQ(CanonicalPath(Path("link/sub/..")), real);
    EXPECT_EQ(CanonicalPath(Path("real dir/./sub")), *real + "/sub");
    // A path that does not exist gives an empty optional rather than a best-effort string.
    EXPECT_FALSE(CanonicalPath(Path("missing")));
}
#endif

TEST_F(FilesTest, ListingErrorsGiveAnEmptyListAndTheFlag)
{
    Touch("file");
    // A missing path and a regular file both fail, while an existing empty directory stays ok with
    // no entries, so callers tell the cases apart by the flag alone.
    for (const std::string& bad : {Path("missing"), Path("file")}) {
        const DirListing l = ListDirectory(bad);
        EXPECT_FALSE(l.ok) << bad;
        EXPECT_TRUE(l.entries.empty());
    }
    fs::create_directory(Path("empty"));
    const DirListing empty = ListDirectory(Path("empty"));
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.entries.empty());
}

TEST_F(FilesTest, OddNamesWorkEverywhere)
{
    // Each name goes through the whole chain of calls and is renamed back, so the later listing
    // and deletions find every original name.
    for (const std::string& name : OddNames()) {
        SCOPED_TRACE(name);
        Touch(name, "abc");
        EXPECT_TRUE(FileExists(Path(name)));
        EXPECT_EQ(FileSize(Path(name)), 3u);
        EXPECT_TRUE(FileModTime(Path(name)).has_value());
        EXPECT_EQ(ReadFileBytes(Path(name)), "abc");
        // The '.x' suffix takes the long name from 249 to 251 bytes, still a single name
        // component.
        const std::string moved = name + ".x";
        EXPECT_TRUE(RenameFile(Path(name), Path(moved)));
        EXPECT_FALSE(FileExists(Path(name)));
        EXPECT_TRUE(RenameFile(Path(moved), Path(name)));
    }
    const DirListing l = ListDirectory(tmp_.path().toStdString());
    std::vector<std::string> expected = OddNames();
    std::sort(expected.begin(), expected.end());
    // The listing must return every name byte for byte, which shows no conversion or truncation
    // happened on the way in or out.
    EXPECT_EQ(Names(l), expected);
    for (const std::string& name : OddNames())
        EXPECT_TRUE(DeleteFileAt(Path(name))) << name;
    // An empty directory after the deletions shows DeleteFileAt removed each file and nothing else
    // was left behind.
    EXPECT_TRUE(DirIsEmpty(tmp_.path().toStdString()));

    // Directories with such names too, and a path deep in them.
    const std::string dir = Path("dir with 'quote' $(x);`y`");
    fs::create_directory(fs::path(dir));
    EXPECT_TRUE(DirExists(dir));
    // A name starting with '-' inside a directory whose own name holds quotes and shell syntax.
    platform_test::WriteBytes(dir + "/-f.EQN", "");
    EXPECT_EQ(Names(ListDirectory(dir)), std::vector<std::string>{"-f.EQN"});
    EXPECT_TRUE(DeleteFileAt(dir + "/-f.EQN"));
    EXPECT_TRUE(RemoveEmptyDir(dir));
}

TEST_F(FilesTest, ExistsTellsFilesFromDirectories)
{
    Touch("f");
    fs::create_directory(Path("d"));
    EXPECT_TRUE(FileExists(Path("f")));
    EXPECT_FALSE(DirExists(Path("f")));
    EXPECT_TRUE(DirExists(Path("d")));
    EXPECT_FALSE(FileExists(Path("d")));
    EXPECT_FALSE(FileExists(Path("none")));
    EXPECT_FALSE(DirExists(Path("none")));
}

TEST_F(FilesTest, RenameRefusesAnExistingTarget)
{
    Touch("old.EQN", "old");
    Touch("new.EQN", "new");
    // Both contents are read back after the refusal to show that nothing was partly overwritten.
    EXPECT_FALSE(RenameFile(Path("old.EQN"), Path("new.EQN")));
    EXPECT_EQ(Slurp(Path("old.EQN")), "old");
    EXPECT_EQ(Slurp(Path("new.EQN")), "new");
    EXPECT_FALSE(RenameFile(Path("none"), Path("other")));
    // Renaming a file onto its own name counts as an existing target and fails.
    EXPECT_FALSE(RenameFile(Path("old.EQN"), Path("old.EQN")));
    EXPECT_TRUE(DeleteFileAt(Path("new.EQN")));
    EXPECT_TRUE(RenameFile(Path("old.EQN"), Path("new.EQN")));
    EXPECT_EQ(Slurp(Path("new.EQN")), "old");
    // A change of letter case alone is a plain rename on a file system that tells case.
    EXPECT_TRUE(RenameFile(Path("new.EQN"), Path("NEW.EQN")));
    EXPECT_TRUE(FileExists(Path("NEW.EQN")));
}

TEST_F(FilesTest, DeleteTakesFilesOnlyAndRemoveEmptyDirEmptyOnes)
{
    fs::create_directory(Path("d"));
    // DeleteFileAt refuses directories, so a directory can only go through RemoveEmptyDir.
    EXPECT_FALSE(DeleteFileAt(Path("d")));
    EXPECT_TRUE(DirExists(Path("d")));
    EXPECT_FALSE(DeleteFileAt(Path("none")));

    // A directory holding only a hidden file is not empty.
    Touch("d/.hidden");
    EXPECT_FALSE(DirIsEmpty(Path("d")));
    EXPECT_FALSE(RemoveEmptyDir(Path("d")));
    EXPECT_TRUE(FileExists(Path("d/.hidden")));
    EXPECT_TRUE(DeleteFileAt(Path("d/.hidden")));
    EXPECT_TRUE(DirIsEmpty(Path("d")));
    EXPECT_TRUE(RemoveEmptyDir(Path("d")));
    EXPECT_FALSE(DirExists(Path("d")));

    Touch("f");
    // Both directory helpers report false for a regular file and for a missing path instead of
    // treating either as empty.
    EXPECT_FALSE(RemoveEmptyDir(Path("f")));
    EXPECT_FALSE(DirIsEmpty(Path("f")));
    EXPECT_FALSE(DirIsEmpty(Path("none")));
    EXPECT_FALSE(RemoveEmptyDir(Path("none")));
}

TEST_F(FilesTest, ModificationTimeAndSize)
{
    Touch("f", std::string(1000, 'z'));
    // Forty days back is far enough that a stamp left at the write time would fail; the two-second
    // tolerance leaves room for timestamps stored more coarsely than the clock.
    const auto when = std::chrono::system_clock::now() - std::chrono::hours(24 * 40);
    // file_clock::from_sys converts the system_clock time, so the stored stamp and FileModTime's
    // result can be compared directly.
    fs::last_write_time(fs::path(Path("f")), std::chrono::file_clock::from_sys(when));
    const auto got = FileModTime(Path("f"));
    ASSERT_TRUE(got);
    EXPECT_LT(std::chrono::abs(*got - when), std::chrono::seconds(2));
    EXPECT_EQ(FileSize(Path("f")), 1000u);
    EXPECT_FALSE(FileModTime(Path("none")));
    EXPECT_FALSE(FileSize(Path("none")));
}

TEST_F(FilesTest, ReadFileBytesKeepsEveryByteAndHasALimit)
{
    // Seven bytes with NUL, CR, LF and high bytes; the length is given explicitly because the
    // literal starts with NUL and would otherwise be empty as a C string.
    const std::string bytes("\0\r\n\xFF\x98 x", 7);
    Touch("b", bytes);
    EXPECT_EQ(ReadFileBytes(Path("b")), bytes);
    // A limit below the size rejects the file outright instead of returning a prefix: 6 fails for
    // the 7-byte file and 7 reads it whole.
    EXPECT_FALSE(ReadFileBytes(Path("b"), 6));
    EXPECT_EQ(ReadFileBytes(Path("b"), 7), bytes);
    Touch("empty", "");
    EXPECT_EQ(ReadFileBytes(Path("empty")), "");
    EXPECT_FALSE(ReadFileBytes(Path("none")));
    fs::create_directory(Path("d"));
    EXPECT_FALSE(ReadFileBytes(Path("d")));
}

#ifndef _WIN32
// A FIFO or a device would block the reader or never end, and a huge file would fill memory:
// each is refused before it is opened, and says why.
TEST_F(FilesTest, ReadFileBytesRefusesWhatItMustNotOpen)
{
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_directory(Path("d"));
    Touch("sparse", "");
    // Only the reported size exceeds the 4 MB limit passed below, so TooLarge must be decided from
    // the size before any byte is read.
    fs::resize_file(Path("sparse"), std::uintmax_t(3) << 30);  // 3 GB, no block written
    const struct {
        std::string path;
        ReadFailure why;
    } cases[] = {
        {Path("fifo"), ReadFailure::NotAFile},   {"/dev/zero", ReadFailure::NotAFile},
        {Path("d"), ReadFailure::NotAFile},      {Path("sparse"), ReadFailure::TooLarge},
        {Path("none"), ReadFailure::CannotOpen},
    };
    for (const auto& c : cases) {
        // why starts at None so the test sees that the call overwrote it with the reason.
        ReadFailure why = ReadFailure::None;
        EXPECT_FALSE(ReadFileBytes(c.path, std::uintmax_t(4) << 20, &why)) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
    }
    Touch("small", "abc");
    // Starts at CannotOpen so that a success which left why untouched would fail; success must
    // reset it to None.
    ReadFailure why = ReadFailure::CannotOpen;
    EXPECT_EQ(ReadFileBytes(Path("small"), 3, &why), "abc");
    EXPECT_EQ(why, ReadFailure::None);
}
#endif

TEST_F(FilesTest, CopyFileOverReplacesTheTarget)
{
    Touch("from", "new");
    Touch("to", "old and longer");
    // The shorter source replaces the longer target entirely, so no tail of 'old and longer'
    // survives.
    EXPECT_TRUE(CopyFileOver(Path("from"), Path("to")));
    EXPECT_EQ(Slurp(Path("to")), "new");
    // A target that does not exist yet is created.
    EXPECT_TRUE(CopyFileOver(Path("from"), Path("fresh")));
    EXPECT_EQ(Slurp(Path("fresh")), "new");
    EXPECT_FALSE(CopyFileOver(Path("none"), Path("x")));
}

TEST_F(FilesTest, WritableIsFalseForWriteProtectedFilesAndNonFiles)
{
    Touch("f.TXT");
    EXPECT_TRUE(FileWritable(Path("f.TXT")));
    // All three write bits are removed, so the answer follows the permission bits alone.
    fs::permissions(Path("f.TXT"),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_FALSE(FileWritable(Path("f.TXT")));  // even for a user the system lets write it
    EXPECT_FALSE(FileWritable(Path("absent.TXT")));
    // The directory itself is not a file, so the answer is false.
    EXPECT_FALSE(FileWritable(tmp_.path().toStdString()));
}

TEST(Files, HasExtensionCI)
{
    const struct {
        const char* name;
        const char* ext;
        bool yes;
    } cases[] = {
        {"a.EQN", "EQN", true},      {"a.eqn", "EQN", true}, {"a.Eqn", ".eqn", true},
        {"x.y.eqn", "EQN", true},    {".eqn", "EQN", true},  {"aEQN", "EQN", false},
        {"a.EQNX", "EQN", false},    {"a.EQ", "EQN", false}, {"EQN", "EQN", false},
        {"a.EQN.bak", "EQN", false}, {"", "EQN", false},     {"a.", "", false},
        {"Ёлка.ds", "DS", true},
    };
    // Only the text after the last dot counts, compared without regard to letter case, and a
    // leading dot on ext is ignored; 'EQN' without a dot never matches, while '.eqn' does, and an
    // empty ext never matches.
    for (const auto& c : cases)
        EXPECT_EQ(HasExtensionCI(c.name, c.ext), c.yes) << c.name << " " << c.ext;
}

TEST(Files, ExeDirHoldsThisTestProgram)
{
    const std::string dir = ExeDir();
    ASSERT_FALSE(dir.empty());
    // No trailing separator, so callers append the separator and name themselves as the lines
    // below do.
    EXPECT_NE(dir.back(), '/');
#ifdef _WIN32
    EXPECT_TRUE(FileExists(dir + "\\test_platform.exe"));
#else
    EXPECT_TRUE(FileExists(dir + "/test_platform"));
#endif
}

TEST(Files, CurrentDirIsTheProcessDirectory)
{
    const std::string dir = CurrentDir();
    EXPECT_EQ(fs::path(dir), fs::current_path());
    // The root '/' is the one path that may end with a slash, hence the length check.
    if (dir.size() > 1) {
        EXPECT_NE(dir.back(), '/');
    }
}

}  // namespace
