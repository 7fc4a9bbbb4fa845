/*
 * Reads at most maxBytes from the start of a regular file and keeps only the text before the first
 * CR or LF, so even a long file costs no more than that first read. Each platform branch opens the
 * file, checks on the open handle that it is a regular file, reads into a string sized to
 * maxBytes, shrinks it to the bytes read and cuts it with CutAtLineEnd.
 */
#include "platform/firstline.h"

#include "platform/fspath.h"

#ifdef _WIN32
#include <cstdio>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dovev::platform {

namespace {

std::string CutAtLineEnd(std::string bytes)
{
    const std::size_t end = bytes.find_first_of("\r\n");
    if (end != std::string::npos)
        bytes.resize(end);
    return bytes;
}

}  // namespace

#ifdef _WIN32

std::optional<std::string> ReadFirstLine(const std::string& path, std::size_t maxBytes)
{
    std::FILE* f = _wfopen(ToFsPath(path).c_str(), L"rb");
    if (!f)
        return std::nullopt;
    struct _stat64 st;
    if (_fstat64(_fileno(f), &st) != 0 || (st.st_mode & _S_IFREG) == 0) {
        std::fclose(f);
        return std::nullopt;
    }
    std::string bytes(maxBytes, '\0');
    bytes.resize(std::fread(bytes.data(), 1, maxBytes, f));
    std::fclose(f);
    return CutAtLineEnd(std::move(bytes));
}

#else

std::optional<std::string> ReadFirstLine(const std::string& path, std::size_t maxBytes)
{
    // Non-blocking, so that a FIFO cannot stall the open; it is refused just below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes(maxBytes, '\0');
    std::size_t got = 0;
    // A read may return fewer bytes than asked, so the loop repeats until maxBytes, end of file
    // (0) or an error (-1), keeping whatever was read before it stopped.
    while (got < maxBytes) {
        const ssize_t n = ::read(fd, bytes.data() + got, maxBytes - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return CutAtLineEnd(std::move(bytes));
}

#endif

}  // namespace dovev::platform
