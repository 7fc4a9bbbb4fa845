#pragma once
// Replacing a file through a temporary file: every save of the program goes through here.
// The complete temporary file is flushed to disk and then renamed over the
// target in one step, so that the target is either the old file or the new one, never a mix,
// and a failed write leaves the old file as it was.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The program's temporary names: they stay as they are.
inline constexpr const char* kTmpSave = "_tmp__.___";      // saves
inline constexpr const char* kTmpEdit = "_tmp_.___";       // edits and renames
inline constexpr const char* kTmpConvert = "__tmp__.___";  // conversions

// Flushes the complete file `tempPath` to disk and renames it over `targetPath` (rename(2);
// MoveFileEx with REPLACE_EXISTING | WRITE_THROUGH on Windows). On failure the target is
// untouched and the temporary file stays where it is, for the caller to deal with.
bool ReplaceFileAtomic(const std::string& tempPath, const std::string& targetPath);

// Writes `bytes` to the temporary file `tempName` in the target's directory (a stale one is
// replaced), then ReplaceFileAtomic. On any failure the temporary file is removed and the
// target is byte-identical to what it was.
bool WriteFileAtomic(const std::string& targetPath, std::string_view bytes,
                     std::string_view tempName = kTmpSave);

// The temporary path WriteFileAtomic uses: the target's directory joined with `tempName`.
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
}  // namespace platform
