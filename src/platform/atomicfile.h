#pragma once
// Replacing a file through a temporary file: every save of the program goes through here.
// The complete temporary file is flushed to disk and then renamed over the
// target in one step, so that the target is either the old file or the new one, never a mix,
// and a failed write leaves the old file as it was.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dovev::platform {

// The program's temporary names. Each begins the name of a temporary file, which goes on with
// a random suffix ("__tmp__.___" + "k3Vq9ZxA"), so that two saves or conversions into one
// folder, by this program or another instance of it, never share a temporary file.
inline constexpr const char* kTmpSave = "_tmp__.___";      // saves
inline constexpr const char* kTmpEdit = "_tmp_.___";       // edits and renames
inline constexpr const char* kTmpConvert = "__tmp__.___";  // conversions

// The file that a replace of `targetPath` writes: the target itself, or, when the target is a
// symbolic link to an existing regular file, that file, so that the link stays a link and the
// file it names gets the new content.
std::string ReplaceTargetOf(const std::string& targetPath);

// True when `targetPath` (through a link, see ReplaceTargetOf) is an existing file that is
// write-protected (FileWritable is false): every replace refuses it, as an in-place write
// would have been refused.
bool ReplaceRefused(const std::string& targetPath);

// True when something exists at `targetPath` (through symbolic links) that is not a regular
// file: a device, a FIFO, a socket, a directory. Every replace refuses it: a rename would put a
// regular file in the place of a device such as /dev/null.
bool ReplaceNotAFile(const std::string& targetPath);

// Creates a new, empty file in `dir` named `prefix` followed by a random suffix. The name is
// created exclusively: never an existing file, never through a symbolic link planted under the
// name. Returns the path, or an empty text when no such file could be created.
std::string CreateUniqueFile(const std::string& dir, std::string_view prefix);

// True when a new file can be made in `dir` now: one is created there and removed again.
// Asked before long work whose result goes there (a read-only folder or disk says no).
bool FolderTakesNewFiles(const std::string& dir);

// Writes `bytes` as a new file at `path`: whatever has that name is removed first (a symbolic
// link itself, never the file it names), then the file is created exclusively. A file that
// cannot be created or completely written is removed again.
bool WriteNewFileAt(const std::string& path, std::string_view bytes);

// Flushes the complete file `tempPath` to disk and renames it over ReplaceTargetOf(targetPath)
// (rename(2); MoveFileEx with REPLACE_EXISTING | WRITE_THROUGH on Windows). The replaced file's
// permission bits are kept; a write-protected target is refused (ReplaceRefused). On failure
// the target is untouched and the temporary file stays where it is, for the caller to deal with.
bool ReplaceFileAtomic(const std::string& tempPath, const std::string& targetPath);

// How PublishNewFile ended.
enum class TPublish { Done, Taken, Failed };

// Flushes the complete file `tempPath` to disk and gives it the name `targetPath` only when
// that name is free: an existing file, link or anything else of that name is never replaced
// (Taken), also when another process takes the name at the same moment. On Taken and Failed
// the temporary file stays where it is.
TPublish PublishNewFile(const std::string& tempPath, const std::string& targetPath);

// Writes `bytes` to a new temporary file named after `tempName` (CreateUniqueFile) in the
// directory of ReplaceTargetOf(targetPath), then ReplaceFileAtomic. On any failure the
// temporary file is removed and the target is byte-identical to what it was.
bool WriteFileAtomic(const std::string& targetPath, std::string_view bytes,
                     std::string_view tempName = kTmpSave);

// Like WriteFileAtomic, but a symbolic link at `targetPath` is never followed: the link itself
// is replaced by the new file. For the files the program owns (the atlas and its pictures),
// which a link planted under their names must not redirect.
bool WriteOwnFileAtomic(const std::string& targetPath, std::string_view bytes,
                        std::string_view tempName = kTmpSave);

// A temporary file of the program's own pattern (one of the prefixes above followed by eight
// letters or digits) older than this is left over from a run that was killed: no write lasts
// that long. The next write into its folder removes it.
inline constexpr int kStaleTempMinutes = 60;

// The directory of `targetPath` joined with `tempName`: the folder and prefix of the temporary
// files of that target.
std::string TempPathBeside(const std::string& targetPath, std::string_view tempName);

namespace testing {

// Fault injection for the tests of the routines above; production code never sets these.
// An empty hook means no fault.
struct AtomicHooks {
    // Asked before each write to the temporary file, with the bytes written so far and the size
    // of the next piece; answers how many bytes of it the disk takes. Fewer fails the write after
    // those bytes, as a full disk does.
    std::function<std::size_t(std::uint64_t written, std::size_t piece)> write;
    std::function<bool()> sync;    // false: flushing to disk fails
    std::function<bool()> rename;  // false: the rename fails
};

// Sets the hooks for its lifetime.
class ScopedAtomicHooks {
public:
    explicit ScopedAtomicHooks(AtomicHooks hooks);
    ~ScopedAtomicHooks();
    ScopedAtomicHooks(const ScopedAtomicHooks&) = delete;
    ScopedAtomicHooks& operator=(const ScopedAtomicHooks&) = delete;
};

// The write fails once `n` bytes are in the temporary file.
AtomicHooks FailWriteAfter(std::uint64_t n);

}  // namespace testing
}  // namespace dovev::platform
