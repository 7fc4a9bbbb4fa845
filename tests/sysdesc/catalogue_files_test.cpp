#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "sysdesc/dynsys.h"

using namespace dovev;
namespace fs = std::filesystem;

namespace {

const fs::path kRussian = fs::path(DOVEV_SOURCE_DIR) / "resources" / "catalogue";
const fs::path kEnglish = fs::path(DOVEV_SOURCE_DIR) / "resources" / "catalogue-en";

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every system of an edition by its file name (the names are the same in both
// editions; only the folders are named in the edition's language).
std::map<std::string, fs::path> SystemFiles(const fs::path& root)
{
    std::map<std::string, fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".EQN") {
            EXPECT_TRUE(files.emplace(entry.path().filename().string(), entry.path()).second)
                << "two systems named " << entry.path().filename() << " in " << root;
        }
    }
    return files;
}

TDynSys ReadSystem(const fs::path& path)
{
    TDynSys sys;
    EXPECT_EQ(ReadEqnBytes(FileBytes(path), sys), rcOk) << path;
    return sys;
}

}  // namespace

// Every system of both editions reads cleanly and is written back byte for
// byte as it is stored.
TEST(BundledCatalogue, EveryFileReadsAndRewritesIdentically)
{
    for (const fs::path& root : {kRussian, kEnglish}) {
        const auto files = SystemFiles(root);
        EXPECT_GE(files.size(), 150u) << root;
        for (const auto& [name, path] : files) {
            const std::string bytes = FileBytes(path);
            TDynSys sys;
            EXPECT_EQ(ReadEqnBytes(bytes, sys), rcOk) << path;
            EXPECT_EQ(EqnFileBytes(sys), bytes) << path;
        }
    }
}

// The two editions hold the same systems with the same numbers: only the
// title and the notes are in the edition's language.
TEST(BundledCatalogue, EditionsDifferOnlyInTitleAndNotes)
{
    const auto russian = SystemFiles(kRussian);
    const auto english = SystemFiles(kEnglish);
    ASSERT_EQ(russian.size(), english.size());
    std::map<std::string, std::string> enOf, ruOf;
    for (const auto& [name, ruPath] : russian) {
        const auto en = english.find(name);
        ASSERT_NE(en, english.end()) << name << " is missing from the English edition";
        TDynSys ru = ReadSystem(ruPath);
        TDynSys enSys = ReadSystem(en->second);
        EXPECT_NE(ru.Title.str(), enSys.Title.str()) << name << " has an untranslated title";
        ru.Title = enSys.Title;
        ru.Notes = enSys.Notes;
        EXPECT_EQ(EqnFileBytes(ru), EqnFileBytes(enSys)) << name;
        // A field's folder has one name in each edition: the systems of one
        // Russian folder all sit in one English folder, and the other way round.
        const std::string ruDir = ruPath.parent_path().filename().string();
        const std::string enDir = en->second.parent_path().filename().string();
        EXPECT_EQ(enOf.emplace(ruDir, enDir).first->second, enDir) << name;
        EXPECT_EQ(ruOf.emplace(enDir, ruDir).first->second, ruDir) << name;
    }
}

// Every system carries complete solver defaults and at least one https link.
TEST(BundledCatalogue, EverySystemHasDefaultsAndAnHttpsSource)
{
    for (const fs::path& root : {kRussian, kEnglish})
        for (const auto& [name, path] : SystemFiles(root)) {
            const TDynSys sys = ReadSystem(path);
            EXPECT_TRUE(sys.HasDflt) << path;
            EXPECT_FALSE(sys.Dflt4.empty()) << path;
            bool https = false, http = false;
            for (const auto& note : sys.Notes) {
                const std::string text = note.str();
                https = https || text.find("https://") != std::string::npos;
                http = http || text.find("http://") != std::string::npos;
            }
            EXPECT_TRUE(https) << path;
            EXPECT_FALSE(http) << path;
        }
}
