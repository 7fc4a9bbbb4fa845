#include "platform/atomicfile.h"

#include "platform/fspath.h"

#include <algorithm>
#include <filesystem>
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

namespace platform {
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

#else

class NativeFile {
public:
    ~NativeFile() { Close(); }
    bool Create(const fs::path& p)
    {  // fails when the name exists, a symbolic link included
        fd_ = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd_ >= 0;
    }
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

bool RenameOver(const fs::path& from, const fs::path& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return false;
    // The rename itself must reach the disk too: flush the directory that holds it.
    fs::path dir = to.parent_path();
    if (dir.empty())
        dir = ".";
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // the rename has happened; a failure here changes nothing for the caller
        ::close(fd);
    }
    return true;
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

}  // namespace

std::string TempPathBeside(const std::string& targetPath, std::string_view tempName)
{
    return FromFsPath(ToFsPath(targetPath).parent_path() / ToFsPath(tempName));
}

bool ReplaceFileAtomic(const std::string& tempPath, const std::string& targetPath)
{
    const fs::path temp = ToFsPath(tempPath);
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(temp, ec)))
        return false;
    NativeFile f;
    if (!f.OpenExisting(temp) || !Sync(f) || !f.Close())
        return false;
    return Rename(temp, ToFsPath(targetPath));
}

bool WriteFileAtomic(const std::string& targetPath, std::string_view bytes,
                     std::string_view tempName)
{
    const fs::path target = ToFsPath(targetPath);
    const fs::path temp = ToFsPath(TempPathBeside(targetPath, tempName));
    if (temp.lexically_normal() == target.lexically_normal())
        return false;
    std::error_code ec;
    // A stale temporary file from an earlier failure goes first; it is removed, not opened, so
    // that a symbolic link of that name cannot make us write through it.
    fs::remove(temp, ec);
    NativeFile f;
    if (!f.Create(temp))
        return false;
    const bool ok = WriteAll(f, bytes) && Sync(f) && f.Close() && Rename(temp, target);
    if (!ok) {
        f.Close();
        fs::remove(temp, ec);
    }
    return ok;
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
}  // namespace platform
