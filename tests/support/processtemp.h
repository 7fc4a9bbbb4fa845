#pragma once
// A folder under the system's temporary one that belongs to this test process: the name with
// the process id after it, so that two runs at once (two work trees, CI beside a developer)
// never write into each other's files. The tests make and remove the folder themselves.

#include <filesystem>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace dovev::test {

inline std::filesystem::path ProcessTempPath(std::string_view name)
{
#ifdef _WIN32
    const auto pid = ::_getpid();
#else
    const auto pid = ::getpid();
#endif
    return std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(pid));
}

}  // namespace dovev::test
