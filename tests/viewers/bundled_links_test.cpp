#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sysdesc/dynsys.h"
#include "viewers/details.h"

using namespace dovev;
namespace fs = std::filesystem;

// Every link that a bundled system's notes hold (a note line that is one web
// address) reaches the details window whole: the link rules end a link at
// ";", "," or a blank, so an address holding one must carry it escaped.
TEST(BundledCatalogueLinks, EveryLinkLineIsOneWholeLink)
{
    int links = 0;
    for (const char* edition : {"catalogue", "catalogue-en"}) {
        const fs::path root = fs::path(DOVEV_SOURCE_DIR) / "resources" / edition;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".EQN")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            TDynSys sys;
            ASSERT_EQ(ReadEqnBytes(bytes, sys), rcOk) << entry.path();
            for (const std::string& note : ReadNoteLines(sys, bytes)) {
                if (!note.starts_with("https://"))
                    continue;
                ++links;
                EXPECT_EQ(ExtractLinks(note), std::vector<std::string>{note}) << entry.path();
            }
        }
    }
    EXPECT_GE(links, 300);  // one for each system of each edition
}
