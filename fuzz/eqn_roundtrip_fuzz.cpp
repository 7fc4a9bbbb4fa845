// Any bytes read as a system file: never a crash, and a file that reads with
// code 0 or 10 survives being written and read again. The format keeps 15
// digits, so the second and third generations must be byte-identical and
// the record read back must equal the one written but for that rounding.
//
// One case settles a generation later, by the rules of the default lines: a
// record whose check emptied Dflt4 and Dflt5 keeps HasDflt and is written
// with its numeric default lines only; read back, that incomplete set no
// longer counts as defaults, and from then on none are written.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sysdesc/dynsys.h"

using namespace dovev;

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Equal after the writer's rounding to 15 significant digits.
bool SameAfterRounding(double written, double readBack)
{
    return EqnRealStr(written) == EqnRealStr(readBack) || written == readBack;
}

void RequireSameRecord(const TDynSys& a, const TDynSys& b)
{
    Require(a.Title == b.Title);
    Require(a.EqCount == b.EqCount);
    for (std::size_t i = 1; i <= a.EqCount; ++i) {
        Require(a.Eq[i] == b.Eq[i]);
        Require(SameAfterRounding(a.Y0[i], b.Y0[i]));
    }
    Require(SameAfterRounding(a.X0, b.X0) && SameAfterRounding(a.X1, b.X1));
    for (std::size_t i = 1; i <= 30; ++i)
        Require(SameAfterRounding(a.C[i], b.C[i]));
    Require(a.HasDflt == b.HasDflt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    TDynSys first;
    const std::uint8_t code = ReadEqnBytes(input, first);
    if ((code != rcOk && code != rcCheckFailed) || first.EqCount == 0)
        return 0;
    const std::string gen1 = EqnFileBytes(first);
    TDynSys second;
    const std::uint8_t code2 = ReadEqnBytes(gen1, second);
    Require(code2 == rcOk || code2 == rcCheckFailed);
    if (second.EqCount == 0)
        return 0;
    if (second.HasDflt && (second.Dflt4.empty() || second.Dflt5.empty())) {
        const std::string settled = EqnFileBytes(second);
        ReadEqnBytes(settled, second);
    }
    const std::string gen2 = EqnFileBytes(second);
    TDynSys third;
    ReadEqnBytes(gen2, third);
    Require(EqnFileBytes(third) == gen2);
    RequireSameRecord(second, third);
    return 0;
}
