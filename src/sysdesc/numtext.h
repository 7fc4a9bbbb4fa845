#pragma once
// Number texts written with std::to_chars: the same on every machine, whatever the process
// locale (a Qt program sets the user's, which may write "," for the point).

#include <charconv>
#include <string>

namespace dovev {

// `value` in `format` with `precision` digits, as std::to_chars writes it.
std::string CharsOf(double value, std::chars_format format, int precision);

// A decimal text without the zeros that end its fraction, nor a point left bare: "2.50" is
// "2.5", "3.000" is "3". A text without a point is whole and stays as it is.
std::string TrimTrailingZeros(std::string text);

}  // namespace dovev
