#include "klv/sectionrun.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "klv/livevalues.h"
#include "sysdesc/exprprint.h"

namespace dovev {

double RoundedMiddle(double lo, double hi)
{
    const double middle = lo / 2 + hi / 2;
    const double room = std::abs(hi - lo) / 20;
    if (!std::isfinite(middle) || !std::isfinite(room) || room == 0)
        return middle;
    // Zero has fewer digits than any other number: a range about symmetric around it (a
    // middle that is only rounding) is cut at zero.
    if (std::abs(middle) <= room)
        return 0;
    const int magnitude = int(std::floor(std::log10(std::abs(middle))));
    for (int digits = 1; digits < 17; ++digits) {
        // Divided by an exact power of ten, the result is the double nearest the short
        // decimal, so that it prints short.
        const int shift = digits - 1 - magnitude;
        const double rounded =
            shift >= 0 ? std::round(middle * std::pow(10.0, shift)) / std::pow(10.0, shift)
                       : std::round(middle / std::pow(10.0, -shift)) * std::pow(10.0, -shift);
        if (std::abs(rounded - middle) <= room)
            return rounded;
    }
    return middle;
}

TSectionSetup DefaultSectionSetup(const TDynSys& sys, std::span<const double> rows)
{
    TSectionSetup setup;
    const int n = std::max<int>(1, sys.EqCount);
    const double interval = sys.X1 - sys.X0;
    if (interval > 0) {
        // Worked out from the file's numbers: rounded to 15 digits, so that the fields show
        // 1.0332 where the division left 1.0332000000000001.
        setup.Skip = RoundToDigits(interval / 10, 15);
        setup.Span = RoundToDigits(interval - setup.Skip, 15);
    }

    // The last variable's range after the transient, else over the whole trajectory.
    const std::size_t width = std::size_t(n) + 1;
    const auto range = [&](double from) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (std::size_t at = 0; at + width <= rows.size(); at += width) {
            const double value = rows[at + std::size_t(n)];
            if (rows[at] >= from && std::isfinite(value)) {
                lo = std::min(lo, value);
                hi = std::max(hi, value);
            }
        }
        return std::pair{lo, hi};
    };
    auto [lo, hi] = range(sys.X0 + setup.Skip);
    if (!(lo <= hi))
        std::tie(lo, hi) = range(-std::numeric_limits<double>::infinity());
    const double value = lo <= hi ? RoundedMiddle(lo, hi) : sys.Y0[std::size_t(n)];
    // Written as the expression checker reads numbers (no exponent beyond its limit).
    setup.Variable = n - 1;
    setup.Value = (value < 0 ? "-" : "") + ExprNumberText(std::abs(value));

    // The plane is on the last variable: the first two show where it is cut (with one
    // equation, the plane's variable itself).
    setup.Across = 0;
    setup.Up = std::min(1, n - 1);
    setup.Mapped = 0;
    return setup;
}

}  // namespace dovev
