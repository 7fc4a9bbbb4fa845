// Any bytes as a .DS file: the import gives a result code, never a crash
// or a hang, and whatever it writes reads back as a system file.

#include <cstdlib>

#include "exchange/dsimport.h"
#include "import_fuzz.h"
#include "sysdesc/dynsys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string source = WriteScratch("in.ds", data, size);
    const std::string target = ScratchDir() + "/out.EQN";
    std::remove(target.c_str());
    const int code = dovev::ImportDsFile(source, target, "fuzz");
    if (code == 0) {
        dovev::TDynSys sys;
        std::uint8_t read = 0;
        dovev::ReadEqnFile(target, sys, read);
        if (read != dovev::rcOk && read != dovev::rcCheckFailed && read != dovev::rcBadCount)
            std::abort();
    }
    std::remove(target.c_str());
    return 0;
}
