// Any accepted expression, at any inputs: the compiled program gives the
// same value as a plain walk of the same tree, or both find that the value
// leaves the reals.
//
// Input: byte 0 picks the number of equations, bytes 1..16 are two raw
// doubles, byte 17 spreads a pool of values (those two, zeros, signs, huge
// and tiny numbers, infinities, NaN) over X, Y1..Yn and C1..C30; the rest is
// the text.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "solver/compiledsys.h"
#include "solver/exprwalk.h"
#include "spread_values.h"
#include "sysdesc/exprcheck.h"

using namespace dovev;

namespace {

constexpr std::size_t HeaderSize = 18;

bool SameOutcome(const std::optional<double>& compiled, double walked)
{
    if (!compiled)
        return std::isnan(walked);
    return !std::isnan(walked) && *compiled == walked &&
           std::signbit(*compiled) == std::signbit(walked);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < HeaderSize)
        return 0;
    const int n = data[0] % (MaxEquations + 1);
    double raw[2];
    std::memcpy(raw, data + 1, sizeof raw);
    const double inf = std::numeric_limits<double>::infinity();
    const std::array<double, 16> pool{raw[0], raw[1], 0.0,    -0.0,   1.0,    -1.0, 2.0,  0.5,
                                      -3.5,   1e300,  -1e300, 1e-310, ExprPi, inf,  -inf, NAN};
    const std::uint8_t spread = data[17];

    const std::string_view text(reinterpret_cast<const char*>(data + HeaderSize),
                                size - HeaderSize);
    const TExprResult checked = CheckExpr(text, StandardVarTable(n));
    if (checked.Code != ExprOk)
        return 0;

    const std::vector<double> vars = fuzz::SpreadValues(pool, spread, n);

    TExprProgram program(n);
    program.Add(checked.Tree.get());
    for (int i = 1; i <= MaxParams; ++i)
        program.SetParameter(i, vars[std::size_t(n + i)]);
    double value = 0;
    const std::optional<double> compiled =
        program.Run(vars[0], vars.data() + 1, &value) == 0 ? std::optional(value) : std::nullopt;
    const double walked = WalkExpr(checked.Tree.get(), vars);
    if (!SameOutcome(compiled, walked))
        std::abort();
    return 0;
}
