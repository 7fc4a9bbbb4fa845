#pragma once
// Plain file reads and writes for the platform tests, through the standard library only, so
// that a test never checks the platform routines with themselves.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace platform_test {

inline std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace platform_test
