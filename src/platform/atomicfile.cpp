#include "platform/atomicfile.h"

#include "platform/files.h"
#include "platform/fspath.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace dovev::platform {
namespace {

testing::AtomicHooks g_hooks;

// Neither QFile nor std::filesystem can flush a file to disk, so the temporary file is written
// through the system's own calls here, and only here.
#ifdef _WIN32

class NativeFile {
public:
    ~NativeFile() { Close(); }
    bool Create(const fs::path& p)
    {  // fails when the file exists
        h_ = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
        return h_ != INVALID_HANDLE_VALUE;
    }
    // After a failed Create: the name was taken.
    static bool NameTaken()
    {
        const DWORD e = GetLastError();
        return e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS;
    }
    bool OpenExisting(const fs::path& p)
    {
        h_ = CreateFileW(p.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return h_ != INVALID_HANDLE_VALUE;
    }
    bool Write(const char* data, std::size_t n)
    {
        while (n > 0) {
            DWORD done = 0;
            const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
            if (!WriteFile(h_, data, piece, &done, nullptr) || done == 0)
                return false;
            data += done;
            n -= done;
        }
        return true;
    }
    bool Sync() { return FlushFileBuffers(h_) != 0; }
    bool Close()
    {
        if (h_ == INVALID_HANDLE_VALUE)
            return true;
        const bool ok = CloseHandle(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

bool RenameOver(const fs::path& from, const fs::path& to)
{
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

TPublish RenameNoReplace(const fs::path& from, const fs::path& to)
{
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0)
        return TPublish::Done;
    const DWORD e = GetLastError();
    return e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS ? TPublish::Taken : TPublish::Failed;
}

#else

class NativeFile {
public:
    ~NativeFile() { Close(); }
    bool Create(const fs::path& p)
    {  // fails when the name exists, a symbolic link included
        fd_ = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        return fd_ >= 0;
    }
    // After a failed Create: the name was taken.
    static bool NameTaken() { return errno == EEXIST; }
    bool OpenExisting(const fs::path& p)
    {
        fd_ = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);  // enough for fsync on Linux
        return fd_ >= 0;
    }
    bool Write(const char* data, std::size_t n)
    {
        while (n > 0) {
            const ssize_t done = ::write(fd_, data, n);
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0)
                return false;
            data += done;
            n -= static_cast<std::size_t>(done);
        }
        return true;
    }
    bool Sync() { return ::fsync(fd_) == 0; }
    bool Close()
    {
        if (fd_ < 0)
            return true;
        const bool ok = ::close(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    int fd_ = -1;
};

// The rename itself must reach the disk too: flush the directory that holds it.
void SyncFolderOf(const fs::path& to)
{
    fs::path dir = to.parent_path();
    if (dir.empty())
        dir = ".";
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // the rename has happened; a failure here changes nothing for the caller
        ::close(fd);
    }
}

bool RenameOver(const fs::path& from, const fs::path& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return false;
    SyncFolderOf(to);
    return true;
}

// The name is taken in one step or not at all. A file system without the no-replace rename
// gets a hard link, which fails just as atomically on a name that exists.
TPublish RenameNoReplace(const fs::path& from, const fs::path& to)
{
    int failure = 0;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        failure = errno;
        if (failure == EINVAL || failure == ENOSYS || failure == ENOTSUP) {
            failure = ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
            if (failure == 0)
                ::unlink(from.c_str());
        }
    }
    if (failure == EEXIST)
        return TPublish::Taken;
    if (failure != 0)
        return TPublish::Failed;
    SyncFolderOf(to);
    return TPublish::Done;
}

#endif

bool Sync(NativeFile& f)
{
    return (!g_hooks.sync || g_hooks.sync()) && f.Sync();
}

bool Rename(const fs::path& from, const fs::path& to)
{
    return (!g_hooks.rename || g_hooks.rename()) && RenameOver(from, to);
}

bool WriteAll(NativeFile& f, std::string_view bytes)
{
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    std::uint64_t written = 0;
    while (!bytes.empty()) {
        const std::size_t piece = std::min(bytes.size(), kPiece);
        const std::size_t take =
            g_hooks.write ? std::min(piece, g_hooks.write(written, piece)) : piece;
        if (take > 0 && !f.Write(bytes.data(), take))
            return false;
        if (take < piece)
            return false;
        written += take;
        bytes.remove_prefix(take);
    }
    return true;
}

std::string RandomSuffix()
{
    static constexpr std::string_view kChars =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 engine = [] {
        std::random_device rd;
        const auto now =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        std::seed_seq seq{rd(), rd(), rd(), static_cast<unsigned>(now),
                          static_cast<unsigned>(now >> 32)};
        return std::mt19937_64(seq);
    }();
    std::string suffix(8, ' ');
    for (char& c : suffix)
        c = kChars[static_cast<std::size_t>(engine() % kChars.size())];
    return suffix;
}

bool IsSuffixChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// One of the program's temporary names: a prefix and a suffix as RandomSuffix makes them.
bool IsOwnTemporaryName(std::string_view name)
{
    for (const std::string_view prefix : {kTmpSave, kTmpEdit, kTmpConvert}) {
        if (name.size() == prefix.size() + 8 && name.starts_with(prefix) &&
            std::all_of(name.begin() + std::ptrdiff_t(prefix.size()), name.end(), IsSuffixChar))
            return true;
    }
    return false;
}

// Temporary files of the program's own pattern left in `dir` by a run that was killed before
// it could remove them. Only regular files older than any write are touched, so that the
// temporary file of a save running now in another process stays.
void RemoveStaleTemporaries(const fs::path& dir)
{
    std::error_code ec;
    const auto oldest = fs::file_time_type::clock::now() - std::chrono::minutes(kStaleTempMinutes);
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code entryEc;
        if (!IsOwnTemporaryName(FromFsPath(it->path().filename())) ||
            !fs::is_regular_file(it->symlink_status(entryEc)))
            continue;
        const auto written = fs::last_write_time(it->path(), entryEc);
        if (!entryEc && written < oldest)
            fs::remove(it->path(), entryEc);
    }
}

// Creates `prefix` + a random suffix in `dir` exclusively and leaves it open in `f`.
bool CreateUnique(NativeFile& f, const fs::path& dir, std::string_view prefix, fs::path& made)
{
    RemoveStaleTemporaries(dir);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path p = dir / ToFsPath(std::string(prefix) + RandomSuffix());
        if (f.Create(p)) {
            made = p;
            return true;
        }
        if (!NativeFile::NameTaken())
            return false;  // the folder is missing, full or protected: another name won't help
    }
    return false;
}

// The replaced file's permission bits go to its successor: a file kept private stays private.
bool KeepPermissions(const fs::path& target, const fs::path& temp)
{
    std::error_code ec;
    const fs::file_status st = fs::status(target, ec);
    if (ec || !fs::is_regular_file(st))
        return true;  // a new file takes the usual bits
    fs::permissions(temp, st.permissions() & fs::perms::mask, fs::perm_options::replace, ec);
    return !ec;
}

}  // namespace

std::string TempPathBeside(const std::string& targetPath, std::string_view tempName)
{
    return FromFsPath(ToFsPath(targetPath).parent_path() / ToFsPath(tempName));
}

std::string ReplaceTargetOf(const std::string& targetPath)
{
    const fs::path target = ToFsPath(targetPath);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path real = fs::canonical(target, ec);
        if (!ec && fs::is_regular_file(fs::status(real, ec)))
            return FromFsPath(real);
    }
    return targetPath;
}

bool ReplaceNotAFile(const std::string& targetPath)
{
    std::error_code ec;
    const fs::file_status st = fs::status(ToFsPath(targetPath), ec);
    return fs::exists(st) && !fs::is_regular_file(st);
}

bool ReplaceRefused(const std::string& targetPath)
{
    const std::string real = ReplaceTargetOf(targetPath);
    return FileExists(real) && !FileWritable(real);
}

std::string CreateUniqueFile(const std::string& dir, std::string_view prefix)
{
    NativeFile f;
    fs::path made;
    if (!CreateUnique(f, ToFsPath(dir), prefix, made))
        return {};
    if (!f.Close()) {
        std::error_code ec;
        fs::remove(made, ec);
        return {};
    }
    return FromFsPath(made);
}

bool FolderTakesNewFiles(const std::string& dir)
{
    const std::string probe = CreateUniqueFile(dir, kTmpSave);
    if (probe.empty())
        return false;
    std::error_code ec;
    return fs::remove(ToFsPath(probe), ec);
}

bool WriteNewFileAt(const std::string& path, std::string_view bytes)
{
    const fs::path p = ToFsPath(path);
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(p, ec)))
        fs::remove(p, ec);  // a link goes itself; what it names stays untouched
    NativeFile f;
    if (!f.Create(p))
        return false;
    const bool ok = WriteAll(f, bytes) && f.Close();
    if (!ok) {
        f.Close();
        fs::remove(p, ec);
    }
    return ok;
}

bool ReplaceFileAtomic(const std::string& tempPath, const std::string& targetPath)
{
    const fs::path temp = ToFsPath(tempPath);
    const std::string real = ReplaceTargetOf(targetPath);
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(temp, ec)) || ReplaceRefused(real) ||
        ReplaceNotAFile(real))
        return false;
    NativeFile f;
    if (!f.OpenExisting(temp) || !Sync(f) || !f.Close())
        return false;
    const fs::path target = ToFsPath(real);
    return KeepPermissions(target, temp) && Rename(temp, target);
}

TPublish PublishNewFile(const std::string& tempPath, const std::string& targetPath)
{
    const fs::path temp = ToFsPath(tempPath);
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(temp, ec)))
        return TPublish::Failed;
    if (fs::exists(fs::symlink_status(ToFsPath(targetPath), ec)))
        return TPublish::Taken;
    NativeFile f;
    if (!f.OpenExisting(temp) || !Sync(f) || !f.Close())
        return TPublish::Failed;
    if (g_hooks.rename && !g_hooks.rename())
        return TPublish::Failed;
    return RenameNoReplace(temp, ToFsPath(targetPath));
}

namespace {

// Writes `bytes` beside `real` and renames the result over it; `real` is the very name that
// gets replaced, a link or not.
bool WriteAndReplace(const std::string& real, std::string_view bytes, std::string_view tempName)
{
    if (ReplaceRefused(real))
        return false;
    const fs::path target = ToFsPath(real);
    const fs::path stale = target.parent_path() / ToFsPath(tempName);
    if (stale.lexically_normal() == target.lexically_normal())
        return false;
    // A temporary file of the bare name, left by an older version or a crash, goes first, so
    // that it does not lie about the folder for ever; it is removed, never opened, so a link
    // of that name is no way in.
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(stale, ec)))
        fs::remove(stale, ec);
    if (ReplaceNotAFile(real))
        return false;
    NativeFile f;
    fs::path temp;
    if (!CreateUnique(f, target.parent_path(), tempName, temp))
        return false;
    const bool ok = WriteAll(f, bytes) && Sync(f) && f.Close() && KeepPermissions(target, temp) &&
                    Rename(temp, target);
    if (!ok) {
        f.Close();
        fs::remove(temp, ec);
    }
    return ok;
}

}  // namespace

bool WriteFileAtomic(const std::string& targetPath, std::string_view bytes,
                     std::string_view tempName)
{
    return WriteAndReplace(ReplaceTargetOf(targetPath), bytes, tempName);
}

bool WriteOwnFileAtomic(const std::string& targetPath, std::string_view bytes,
                        std::string_view tempName)
{
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(ToFsPath(targetPath), ec))) {
        // The link goes, unread and unfollowed; what it names stays as it was.
        if (!fs::remove(ToFsPath(targetPath), ec))
            return false;
    }
    return WriteAndReplace(targetPath, bytes, tempName);
}

namespace testing {

ScopedAtomicHooks::ScopedAtomicHooks(AtomicHooks hooks)
{
    g_hooks = std::move(hooks);
}
ScopedAtomicHooks::~ScopedAtomicHooks()
{
    g_hooks = AtomicHooks();
}

AtomicHooks FailWriteAfter(std::uint64_t n)
{
    AtomicHooks h;
    h.write = [n](std::uint64_t written, std::size_t piece) -> std::size_t {
        return written >= n ? 0
                            : static_cast<std::size_t>(std::min<std::uint64_t>(piece, n - written));
    };
    return h;
}

}  // namespace testing
}  // namespace dovev::platform
