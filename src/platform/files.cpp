/*
 * Wraps std::filesystem and a few system calls behind string paths, converted through ToFsPath and
 * FromFsPath. Every filesystem call uses its error_code form, so failures come back as false,
 * nullopt or a flag. Directory listing is done natively on Windows, where the hidden attribute
 * arrives with each name, and through directory_iterator elsewhere. ReadFileBytes checks the
 * file's kind and size before opening it.
 */
#include "platform/files.h"

#include "platform/fspath.h"
#include "platform/qtext.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace dovev::platform {

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(ToFsPath(path), ec);
}

bool PathTaken(const std::string& path)
{
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as taken.
    return fs::exists(fs::symlink_status(ToFsPath(path), ec));
}

bool DirExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(ToFsPath(path), ec);
}

bool DeleteFileAt(const std::string& path)
{
    const fs::path p = ToFsPath(path);
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(p, ec);
    // symlink_status means a link to a directory is deleted as the link itself, while a real
    // directory is refused.
    if (ec || !fs::exists(st) || fs::is_directory(st))
        return false;
    return fs::remove(p, ec) && !ec;
}

bool RenameFile(const std::string& from, const std::string& to)
{
    const fs::path f = ToFsPath(from);
    const fs::path t = ToFsPath(to);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(f, ec)))
        return false;
    // Example: renaming "lorenz" to "Lorenz" on a case-insensitive file system finds the target
    // already present. The names differ only in case and are equivalent, so the rename goes ahead.
    // On a case-sensitive system, two distinct files are not equivalent, so the rename is refused.
    if (fs::exists(fs::symlink_status(t, ec))) {
        // Only "lorenz" -> "Lorenz" on a file system that ignores case, where both name one file.
        const bool caseOnly = ToQString(from).compare(ToQString(to), Qt::CaseInsensitive) == 0;
        if (!caseOnly || from == to || !fs::equivalent(f, t, ec))
            return false;
    }
    fs::rename(f, t, ec);
    return !ec;
}

bool RemoveEmptyDir(const std::string& path)
{
    const fs::path p = ToFsPath(path);
    std::error_code ec;
    // symlink_status here means a link to a directory is not removed as if it were the directory.
    if (!fs::is_directory(fs::symlink_status(p, ec)))
        return false;
    // remove() of a directory is rmdir: it refuses one that is not empty.
    return fs::remove(p, ec) && !ec;
}

bool DirIsEmpty(const std::string& path)
{
    std::error_code ec;
    fs::directory_iterator it(ToFsPath(path), ec);
    // A missing or unreadable directory sets ec and gives false. The iterator never yields "." or
    // "..".
    return !ec && it == fs::directory_iterator();
}

bool FileWritable(const std::string& path)
{
    const fs::path p = ToFsPath(path);
    std::error_code ec;
    const fs::file_status st = fs::status(p, ec);
    if (ec || !fs::is_regular_file(st))
        return false;
    constexpr fs::perms anyWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // No write bit at all means protected. On POSIX, access() then asks whether this process, by
    // its real user ID, may actually write.
    if ((st.permissions() & anyWrite) == fs::perms::none)
        return false;
#ifdef _WIN32
    return true;
#else
    return ::access(p.c_str(), W_OK) == 0;
#endif
}

bool CopyFileOver(const std::string& from, const std::string& to)
{
    std::error_code ec;
    // overwrite_existing replaces an existing target. Any error reports false.
    return fs::copy_file(ToFsPath(from), ToFsPath(to), fs::copy_options::overwrite_existing, ec) &&
           !ec;
}

std::optional<std::chrono::system_clock::time_point> FileModTime(const std::string& path)
{
    std::error_code ec;
    const fs::file_time_type t = fs::last_write_time(ToFsPath(path), ec);
    if (ec)
        return std::nullopt;
    // Converts from the file clock to the system clock. The cast evens out any difference in tick
    // length between the two.
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(t));
}

std::optional<std::uintmax_t> FileSize(const std::string& path)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(ToFsPath(path), ec);
    if (ec)
        return std::nullopt;
    return size;
}

std::optional<std::string> ReadFileBytes(const std::string& path, std::uintmax_t maxSize,
                                         ReadFailure* why)
{
    const auto fail = [&](ReadFailure reason) -> std::optional<std::string> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (why)
        *why = ReadFailure::None;
    const fs::path p = ToFsPath(path);
    std::error_code ec;
    // Only regular files: a FIFO or a device would block or never end.
    const fs::file_status st = fs::status(p, ec);
    if (!fs::exists(st))
        return fail(ReadFailure::CannotOpen);
    if (!fs::is_regular_file(st))
        return fail(ReadFailure::NotAFile);
    const std::uintmax_t size = fs::file_size(p, ec);
    if (ec)
        return fail(ReadFailure::CannotOpen);
    // With the default limit of 64 << 20, or 67108864 bytes, a file of 67108865 bytes reports
    // TooLarge before anything is allocated.
    if (size > maxSize)
        return fail(ReadFailure::TooLarge);
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return fail(ReadFailure::CannotRead);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A short read, such as from a file that shrank after its size was taken, is a failure rather
    // than a truncated result.
    if (static_cast<std::uintmax_t>(in.gcount()) != size)
        return fail(ReadFailure::CannotRead);
    return bytes;
}

#ifdef _WIN32

// The Windows listing: FindFirstFileExW gives the hidden attribute with each name, where
// std::filesystem would need one more call per entry.
DirListing ListDirectory(const std::string& dir)
{
    DirListing out;
    std::wstring pattern = ToFsPath(dir).native();
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch,
                                nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
        // FindFirstFileExW reports ERROR_FILE_NOT_FOUND when no entry matches "*". That case
        // counts as a successful empty listing.
        out.ok = GetLastError() == ERROR_FILE_NOT_FOUND;  // an empty drive root
        return out;
    }
    do {
        const DWORD attr = fd.dwFileAttributes;
        // Also drops "." and "..", which start with a dot.
        if (fd.cFileName[0] == L'.' || (attr & FILE_ATTRIBUTE_HIDDEN))
            continue;
        DirEntry e;
        e.name = FromFsPath(fs::path(fd.cFileName));
        e.isDir = (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Device entries are reported as neither a file nor a directory.
        e.isFile = !e.isDir && !(attr & FILE_ATTRIBUTE_DEVICE);
        e.isSymlink =
            (attr & FILE_ATTRIBUTE_REPARSE_POINT) && (fd.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
                                                      fd.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
        out.entries.push_back(std::move(e));
    } while (FindNextFileW(h, &fd));
    // Read before FindClose, which may change the last error. Any error other than
    // ERROR_NO_MORE_FILES discards the partial list.
    out.ok = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(h);
    if (!out.ok)
        out.entries.clear();
    return out;
}

#else

DirListing ListDirectory(const std::string& dir)
{
    DirListing out;
    std::error_code ec;
    // increment(ec) does not throw, and the loop stops at the first error.
    for (fs::directory_iterator it(ToFsPath(dir), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = FromFsPath(it->path().filename());
        if (name.empty() || name[0] == '.')
            continue;
        DirEntry e;
        // A failed kind query leaves its flag false, so a broken link is only isSymlink.
        std::error_code kindError;  // a link whose target is gone is neither file nor directory
        // The kind comes from the listing (d_type); only a symbolic link costs a stat.
        e.isSymlink = it->is_symlink(kindError);
        e.isDir = it->is_directory(kindError);
        e.isFile = it->is_regular_file(kindError);
        e.name = std::move(name);
        out.entries.push_back(std::move(e));
    }
    if (ec) {
        // An error part-way through discards what was gathered, so ok stays false with no entries.
        out.entries.clear();
        return out;
    }
    out.ok = true;
    return out;
}

#endif

bool HasExtensionCI(std::string_view name, std::string_view ext)
{
    if (!ext.empty() && ext.front() == '.')
        ext.remove_prefix(1);
    // The name must hold at least one character more than the extension, for the dot. ".eqn"
    // therefore matches "eqn".
    if (ext.empty() || name.size() <= ext.size())
        return false;
    // Example: "LORENZ.Eqn" with ".EQN" gives ext "EQN" and dot = 10 - 3 - 1 = 6, which is where
    // the '.' is.
    const std::size_t dot = name.size() - ext.size() - 1;
    if (name[dot] != '.')
        return false;
    // Only ASCII letters are folded; other bytes, including UTF-8, must match exactly.
    const auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    return std::equal(ext.begin(), ext.end(), name.begin() + static_cast<std::ptrdiff_t>(dot) + 1,
                      [&](char a, char b) {
                          return lower(static_cast<unsigned char>(a)) ==
                                 lower(static_cast<unsigned char>(b));
                      });
}

std::string ExeDir()
{
    fs::path exe;
#ifdef _WIN32
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0)
            break;
        // A result equal to the buffer size means the path was cut off, so the buffer is doubled
        // and the call repeated.
        if (n < buf.size()) {
            buf.resize(n);
            exe = fs::path(buf);
            break;
        }
        buf.resize(buf.size() * 2);
    }
#elif defined(__linux__)
    std::error_code ec;
    exe = fs::read_symlink("/proc/self/exe", ec);
#endif
    // This is the fallback where no native lookup applies or it failed, and it needs a
    // QCoreApplication instance to exist.
    if (exe.empty() && QCoreApplication::instance())
        exe = ToFsPath(ToUtf8(QCoreApplication::applicationFilePath())).make_preferred();
    // An empty exe path gives an empty result.
    return FromFsPath(exe.parent_path());
}

std::optional<std::string> CanonicalPath(const std::string& path)
{
    std::error_code ec;
    // canonical fails on a path that does not exist, and that gives nothing.
    const fs::path p = fs::canonical(ToFsPath(path), ec);
    if (ec)
        return std::nullopt;
    return FromFsPath(p);
}

std::string CurrentDir()
{
    std::error_code ec;
    const fs::path p = fs::current_path(ec);
    return ec ? std::string() : FromFsPath(p);
}

}  // namespace dovev::platform
