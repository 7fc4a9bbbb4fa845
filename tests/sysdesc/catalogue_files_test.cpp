#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sysdesc/dynsys.h"

using namespace dovev;
namespace fs = std::filesystem;

// Every system of the bundled catalogue reads cleanly and is written back
// byte for byte as it is stored.
TEST(SampleCatalogue, EveryFileReadsAndRewritesIdentically)
{
    const fs::path root = fs::path(DOVEV_SOURCE_DIR) / "resources" / "catalogue";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".EQN")
            continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        TDynSys sys;
        EXPECT_EQ(ReadEqnBytes(bytes, sys), rcOk) << entry.path();
        EXPECT_EQ(EqnFileBytes(sys), bytes) << entry.path();
    }
    EXPECT_GE(files, 30);
}
