/*
 * Turns numbers into locale-independent text with std::to_chars at a chosen format and precision,
 * and strips the zeros that end a fraction.
 */
#include "sysdesc/numtext.h"

#include <array>

namespace dovev {

std::string CharsOf(double value, std::chars_format format, int precision)
{
    std::array<char, 400> buf{};  // room for the fixed form of the largest double
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, format, precision);
    return std::string(buf.data(), res.ptr);
}

std::string TrimTrailingZeros(std::string text)
{
    if (text.find('.') == std::string::npos)
        return text;
    // The point found above stops this loop: "0.00" becomes "0." and then "0".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

}  // namespace dovev
