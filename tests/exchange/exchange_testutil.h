#pragma once
// Temporary folders and whole-file reads and writes for the converter tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage1251.h"
#include "sysdesc/textutil.h"

namespace dovev::testing {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// UTF-8 literals in the code pages the files use.
inline std::string In866(std::string_view utf8)
{
    return AnsiToOemStr(dovev::platform::Utf8ToAnsi(utf8));
}
inline std::string In1251(std::string_view utf8)
{
    return dovev::platform::Utf8ToAnsi(utf8);
}

// The names in `folder` that begin with `prefix`: temporary files left behind, whatever their
// random suffix.
inline std::vector<std::string> NamesStartingWith(const fs::path& folder, std::string_view prefix)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().starts_with(prefix))
            names.push_back(e.path().filename().string());
    return names;
}

// A fresh folder per test, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        std::random_device rd;
        dir = fs::temp_directory_path() /
              ("dovev_exchange_" + std::to_string(rd()) + "_" + std::to_string(rd()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Path(std::string_view name) const { return (dir / name).string(); }
    std::string Write(std::string_view name, std::string_view bytes) const
    {
        WriteBytes(dir / name, bytes);
        return Path(name);
    }
};

}  // namespace dovev::testing
