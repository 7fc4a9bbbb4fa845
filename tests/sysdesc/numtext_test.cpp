/*
 * Checks two number-text helpers: TrimTrailingZeros drops the zeros after the point and then a
 * bare point, and CharsOf writes a double in the chosen format and precision.
 */
#include "sysdesc/numtext.h"

#include <gtest/gtest.h>

namespace {

using dovev::CharsOf;
using dovev::TrimTrailingZeros;

TEST(NumText, TrimTrailingZeros)
{
    const std::pair<const char*, const char*> rows[] = {
        {"2.50", "2.5"}, {"3.000", "3"}, {"100", "100"}, {"0.0", "0"}, {"-0.00100", "-0.001"},
    };
    for (const auto& [text, trimmed] : rows)
        EXPECT_EQ(TrimTrailingZeros(text), trimmed) << text;
}

TEST(NumText, CharsOfKeepsThePoint)
{
    EXPECT_EQ(CharsOf(0.15, std::chars_format::fixed, 5), "0.15000");
    EXPECT_EQ(CharsOf(-2.5e-3, std::chars_format::scientific, 3), "-2.500e-03");
}

}  // namespace
