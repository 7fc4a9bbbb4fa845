// Every real-world file of the shared corpus goes through the importers: none
// may crash, hang or leave the temporary file behind. The figures of how many
// import and read back cleanly are printed for the record.

#include <iostream>
#include <set>

#include "exchange/convert.h"
#include "exchange/exchangemsgs.h"
#include "exchange_testutil.h"
#include "platform/atomicfile.h"
#include "platform/files.h"
#include "sysdesc/dynsys.h"

using namespace dovev;
using namespace dovev::testing;

namespace {

class Corpus : public TempDirTest {};

bool IsOdeImportCode(int code)
{
    static const std::set<int> codes{ioOk,           ioCannotOpen,  ioTooManyFuncParams,
                                     ioTooManyFuncs, ioTooManyVars, ioTooManyParams,
                                     ioTextTooLong,  ioBadNumber,   ioNoEquations,
                                     ioNotText};
    return codes.contains(code);
}

bool IsDsImportCode(int code)
{
    return code == idOk || (code >= idCannotOpen && code <= idTextTooLong);
}

TEST_F(Corpus, EveryFileImportsWithoutHarm)
{
    const fs::path corpus = DOVEV_CORPUS_DIR;
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << "no corpus at " << corpus;
    int files = 0, imported = 0, readBack = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(corpus)) {
        const bool hidden = entry.path().filename().string().starts_with(".");  // ".gitkeep"
        if (!entry.is_regular_file() || hidden || entry.path().parent_path() == corpus)
            continue;  // nor the corpus's own README and manifest
        ++files;
        const std::string source = entry.path().string();
        const bool isDs = dovev::platform::HasExtensionCI(source, "ds");
        const std::string target = Path("sys.EQN");
        const int code = ConvertFile(isDs ? TExchangeMode::emImportDs : TExchangeMode::emImportOde,
                                     source, target, "T");
        EXPECT_TRUE(isDs ? IsDsImportCode(code) : IsOdeImportCode(code)) << source << ": " << code;
        EXPECT_TRUE(NamesStartingWith(dir, dovev::platform::kTmpConvert).empty()) << source;
        // The other importer must cope with a file it does not understand.
        const int otherCode =
            ConvertFile(isDs ? TExchangeMode::emImportOde : TExchangeMode::emImportDs, source,
                        Path("other.EQN"), "T");
        EXPECT_TRUE(isDs ? IsOdeImportCode(otherCode) : IsDsImportCode(otherCode))
            << source << ": " << otherCode;
        EXPECT_TRUE(NamesStartingWith(dir, dovev::platform::kTmpConvert).empty()) << source;
        if (code != 0)
            continue;
        ++imported;
        TDynSys sys;
        std::uint8_t readCode = 0;
        ReadEqnFile(target, sys, readCode);
        readBack += readCode == rcOk;
        fs::remove(target);
    }
    EXPECT_GT(files, 0);
    // The share the README gives (115 of 186 when written); what is left is
    // what the catalogue cannot hold: arrays, delays, noise, long definitions.
    EXPECT_GE(readBack * 100, imported * 40) << readBack << " of " << imported;
    std::cout << "corpus: " << files << " files, " << imported << " imported with code 0, "
              << readBack << " of those read back with code 0\n";
    RecordProperty("files", files);
    RecordProperty("imported", imported);
    RecordProperty("readBack", readBack);
}

}  // namespace
