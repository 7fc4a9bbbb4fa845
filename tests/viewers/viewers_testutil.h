#pragma once
// Files for the viewers' tests, written and read through the standard library only.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/codepage1251.h"
#include "sysdesc/textutil.h"

namespace viewers_test {

inline std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A text as a system file keeps it (code page 866).
inline std::string Oem(const std::string& utf8)
{
    return dovev::AnsiToOemStr(dovev::platform::Utf8ToAnsi(utf8));
}

}  // namespace viewers_test
