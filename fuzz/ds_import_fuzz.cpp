// Any bytes as a .DS file: the import gives a result code, never a crash or
// a hang, and whatever it writes reads back as a system file.

#include "exchange/dsimport.h"
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzImport([](const std::string& source, const std::string& target,
                  std::string_view title) { return dovev::ImportDsFile(source, target, title); },
               "in.ds", data, size);
    return 0;
}
