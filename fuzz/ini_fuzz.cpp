// Any bytes as an INI file: never a crash, and what is read survives a write
// and a second read unchanged.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    dovev::platform::IniFile ini(text);
    const std::string written = ini.ToString();
    const dovev::platform::IniFile again(written);
    if (again.ToString() != written)
        std::abort();
    for (const std::string& section : ini.SectionNames()) {
        if (ini.SectionLines(section) != again.SectionLines(section))
            std::abort();
    }
    dovev::platform::IniFile edited(text);
    edited.WriteString("DOVEV", "GrfMode", "3");
    if (dovev::platform::IniFile(edited.ToString()).ReadInteger("DOVEV", "GrfMode", 0) != 3)
        std::abort();
    return 0;
}
