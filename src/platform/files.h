#pragma once
// Files and directories. Every path is a std::string in the operating system's own encoding
// (the bytes as they are on Linux; UTF-8 on Windows, turned into the wide form there). Paths
// are never converted to code page 1251, shortened or cut. Nothing here
// throws: a failure is a false, an empty result or a flag.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dovev::platform {

bool FileExists(const std::string& path);  // a regular file (through symbolic links)
// Anything of that name: a file, a directory, a device, a symbolic link even when it names
// nothing. A name that is taken is not free for a new file.
bool PathTaken(const std::string& path);
bool DirExists(const std::string& path);  // a directory (through symbolic links)

// Deletes a file (or a symbolic link itself); refuses a directory.
bool DeleteFileAt(const std::string& path);

// Renames a file or directory. Like the Windows rename the program was designed for, it fails
// when `to` already exists; the one exception is a change of letter case only on a file system
// that ignores case, where `to` is the same file. (The check and the rename are two steps.)
bool RenameFile(const std::string& from, const std::string& to);

// Removes an empty directory; a directory that holds anything, hidden entries included, stays.
// (Not called RemoveDirectory: <windows.h> makes that name a macro.)
bool RemoveEmptyDir(const std::string& path);

// True when `path` is a directory that can be read and holds no entry at all, hidden ones
// included (DirIsEmpty).
bool DirIsEmpty(const std::string& path);

// False for a write-protected file: no write permission bit set (the read-only attribute on
// Windows), or one we may not write. A replace through a rename would get past both, so a
// saver that must respect the protection asks first.
bool FileWritable(const std::string& path);

// Copies a regular file over `to` (replacing it). Used for working copies such as "_temp_.ds".
bool CopyFileOver(const std::string& from, const std::string& to);

std::optional<std::chrono::system_clock::time_point> FileModTime(const std::string& path);
std::optional<std::uintmax_t> FileSize(const std::string& path);

// Why ReadFileBytes gave nothing.
enum class ReadFailure {
    None,
    CannotOpen,  // missing
    CannotRead,  // a regular file that cannot be opened or read (no permission to read it)
    NotAFile,    // a directory, FIFO, device or socket: reading it could block or never end
    TooLarge,    // larger than the limit asked for
};

// The whole content of a regular file; nothing when it cannot be read or is larger than
// `maxSize` bytes (so that a huge or endless file cannot exhaust memory or hang the reader).
// The kind and size are judged before the file is opened. `why`, when given, says why not.
std::optional<std::string> ReadFileBytes(const std::string& path,
                                         std::uintmax_t maxSize = std::uintmax_t(64) << 20,
                                         ReadFailure* why = nullptr);

struct DirEntry {
    std::string name;        // as the operating system gives it, no directory part
    bool isDir = false;      // a directory, or a symbolic link to one
    bool isFile = false;     // a regular file, or a symbolic link to one
    bool isSymlink = false;  // the entry itself is a symbolic link (walks may want to skip it)
};

struct DirListing {
    bool ok = false;  // false: the directory could not be read; `entries` is then empty
    std::vector<DirEntry> entries;
};

// The entries of `dir` in the order the file system returns them, without "." and "..", and
// without hidden entries: names beginning with "." (and, on Windows, the hidden attribute).
// The kind of an entry comes from the listing itself; only symbolic links are looked through.
DirListing ListDirectory(const std::string& dir);

// True when `name` ends in "." + ext, letters compared without regard to ASCII case;
// `ext` may be given with or without its dot ("EQN" or ".EQN").
bool HasExtensionCI(std::string_view name, std::string_view ext);

// The absolute path with every symbolic link, "." and ".." resolved; nothing when the path
// does not exist. Two paths of one directory give the same text: a walk can see a cycle.
std::optional<std::string> CanonicalPath(const std::string& path);

// The directory of the running executable and the current directory, without a trailing
// separator (except for a root such as "/"). Empty when they cannot be found.
std::string ExeDir();
std::string CurrentDir();

}  // namespace dovev::platform
