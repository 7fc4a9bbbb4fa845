#pragma once
// Counting the distinct values among numbers that repeat only to a tolerance: the points of a
// periodic orbit on a section, the maxima of a variable along it.

#include <algorithm>
#include <vector>

namespace dovev::test {

// Distinct values among `values`: two within `tol` of each other are one.
inline int DistinctValues(std::vector<double> values, double tol)
{
    std::sort(values.begin(), values.end());
    int distinct = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (i == 0 || values[i] - values[i - 1] > tol)
            ++distinct;
    return distinct;
}

}  // namespace dovev::test
