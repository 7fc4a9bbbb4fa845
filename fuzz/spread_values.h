#pragma once
// The values of X, Y1..Yn, C1..C30 for the expression fuzz targets: one
// input byte spreads a small pool of values over all of them, so that the
// fuzzer reaches the interesting ones (0, signs, huge, non-finite) at once.

#include <array>
#include <cstdint>
#include <vector>

#include "sysdesc/dynsys.h"

namespace dovev::fuzz {

template <std::size_t N>
std::vector<double> SpreadValues(const std::array<double, N>& pool, std::uint8_t spread, int n)
{
    std::vector<double> vars(std::size_t(1 + n + MaxParams));
    for (std::size_t k = 0; k < vars.size(); ++k)
        vars[k] = pool[(spread + 7 * k + k * k * (spread >> 4)) % N];
    return vars;
}

}  // namespace dovev::fuzz
