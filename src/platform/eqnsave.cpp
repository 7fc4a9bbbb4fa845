#include "platform/eqnsave.h"

#include "platform/atomicfile.h"

namespace dovev {

bool ReplaceEqnFile(const std::string& target, const TDynSys& sys, std::string_view tempName)
{
    if (sys.EqCount == 0)
        return false;  // the writer never writes a system without equations
    return platform::WriteFileAtomic(target, EqnFileBytes(sys), tempName);
}

}  // namespace dovev
