#pragma once
// Helpers shared by the localisation tests: texts written in UTF-8 in the test source and
// turned into the code page 866 bytes of a language file, and language files on disk.

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/codepage1251.h"
#include "sysdesc/textutil.h"

namespace dovev::testing {

inline std::string Oem(std::string_view utf8)
{
    return AnsiToOemStr(dovev::platform::Utf8ToAnsi(utf8));
}

// "Key¤Text" in UTF-8 to one line of a language file.
inline std::string LangLine(std::string_view key, std::string_view text)
{
    return Oem(key) + char(253) + Oem(text);
}

// A fresh directory per test, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("dovev_loc_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Write(const std::string& name, std::string_view bytes) const
    {
        const std::string file = (path_ / name).string();
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    std::string WriteLines(const std::string& name, std::initializer_list<std::string> lines,
                           std::string_view lineEnd = "\r\n") const
    {
        std::string bytes;
        for (const std::string& line : lines)
            bytes += line + std::string(lineEnd);
        return Write(name, bytes);
    }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace dovev::testing
