// Any bytes as a language file: loading gives a result code, never a crash,
// and lookups in whatever was loaded stay within their limits.

#include <cstdlib>

#include "import_fuzz.h"
#include "localisation/langtable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = WriteScratch("KLV.LNG", data, size);
    dovev::TLangTable table;
    const int code = dovev::LoadLangFile(path, table, [](std::string_view, std::string_view) {});
    if (code < 0 || code > 3)
        std::abort();
    if (code == 0) {
        dovev::SortLangTable(table);
        // Keys and texts are code page 866, as the program looks them up.
        for (const char* text :
             {"\x8f\xae\xa8\xe1\xaa", "  \x82\xeb\xe5\xae\xa4  ", "12. \x8e\xe1\xec X:", ""}) {
            if (dovev::LookupText(table, text).size() > 255)
                std::abort();
        }
    }
    return 0;
}
