#pragma once
// Numbers on the command line: one parser for every command of dovev-cli, so that they all
// accept the same texts and check each value's range before using it. Its own library, free
// of the rest of the program, so that the fuzzing build can hold it to its promises.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dovev::cli {

using Args = std::vector<std::string>;

// Parses a decimal integer argument; false when it is not one.
bool ParseIntArg(std::string_view text, int& value);

// What a numeric option accepts. Every kind wants the whole text to be one
// decimal number (an optional sign, digits, a point, an exponent: no blanks,
// no hexadecimal, no "inf" or "nan") whose value is finite.
enum class TNumberKind {
    Real,         // any such number
    Positive,     // above 0
    NonNegative,  // 0 or above
    Fraction,     // above 0 and below 1, such as a relative tolerance
    Whole,        // a whole number from TNumberOption::Min to Max
};

struct TNumberOption {
    std::string_view Name;  // "--tol"
    TNumberKind Kind;
    std::optional<double>* Value;  // set when the option is given
    int Min = 0, Max = 0;          // TNumberKind::Whole only
};

// The value of `text` for `option`; empty when it is not one the option accepts.
std::optional<double> ParseNumber(std::string_view text, const TNumberOption& option);

// Reads a command line whose options each take a number: their values go to
// the options, every other argument to `positional`, in order. Returns the
// problem ("--tol needs a value", "bad value "x" for --tol: ..."), or "" when
// the line is understood.
std::string ParseNumberOptions(const Args& args, std::span<const TNumberOption> options,
                               std::vector<std::string>& positional);

}  // namespace dovev::cli
