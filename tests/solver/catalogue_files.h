#pragma once
// The bundled catalogues, read for tests that run over every system in them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "sysdesc/dynsys.h"

namespace dovev::test {

inline const std::filesystem::path kRussianCatalogue =
    std::filesystem::path(DOVEV_SOURCE_DIR) / "resources" / "catalogue";
inline const std::filesystem::path kEnglishCatalogue =
    std::filesystem::path(DOVEV_SOURCE_DIR) / "resources" / "catalogue-en";

// Every .EQN file below `root`, by file name.
inline std::map<std::string, std::filesystem::path> SystemFiles(const std::filesystem::path& root)
{
    std::map<std::string, std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".EQN")
            files.emplace(entry.path().filename().string(), entry.path());
    }
    return files;
}

inline TDynSys ReadSystem(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    TDynSys sys;
    EXPECT_EQ(ReadEqnBytes(bytes, sys), rcOk) << path;
    return sys;
}

}  // namespace dovev::test
