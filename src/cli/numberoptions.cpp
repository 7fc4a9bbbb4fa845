/*
 * Parses the numbers given on the command line. ParseNumberOptions walks the arguments and sends
 * each one not starting with "--" to the positional list. It looks each option up by name and
 * hands the next argument to ParseNumber. ParseNumber checks the text's form through ParseIntArg
 * or ParseDecimal, then checks the range the option's kind allows. The first failure stops the
 * walk and is returned as a message that ends with Expected's wording.
 */
#include "cli/numberoptions.h"

#include <charconv>
#include <cmath>

namespace dovev::cli {

bool ParseIntArg(std::string_view text, int& value)
{
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both a conversion error, including a value outside the range of int, and trailing text
    // reject the argument: "12x" stops at the x.
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

namespace {

// A finite decimal number making up the whole text. from_chars would also
// take "inf", "nan" and "infinity", and refuses a leading "+".
std::optional<double> ParseDecimal(std::string_view text)
{
    // A single leading "+" is dropped because from_chars refuses it. A second sign after it, as in
    // "+-3", is refused.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('+') || text.starts_with('-'))
            return std::nullopt;
    }
    // This character filter keeps out "inf", "nan", hexadecimal and blanks before from_chars sees
    // them.
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
        return std::nullopt;
    double value = 0;
    const auto res =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string Expected(const TNumberOption& option)
{
    switch (option.Kind) {
    case TNumberKind::Real:
        return "a number";
    case TNumberKind::Positive:
        return "a number above 0";
    case TNumberKind::NonNegative:
        return "a number of 0 or more";
    case TNumberKind::Fraction:
        return "a number above 0 and below 1";
    case TNumberKind::Whole:
        return "a whole number from " + std::to_string(option.Min) + " to " +
               std::to_string(option.Max);
    }
    return "a number";
}

}  // namespace

std::optional<double> ParseNumber(std::string_view text, const TNumberOption& option)
{
    if (option.Kind == TNumberKind::Whole) {
        int whole = 0;
        // A Whole value goes through integer parsing, so "2.0" or "1e3" is refused even when it
        // lies between Min and Max.
        if (!ParseIntArg(text, whole) || whole < option.Min || whole > option.Max)
            return std::nullopt;
        return whole;
    }
    const std::optional<double> value = ParseDecimal(text);
    if (!value)
        return std::nullopt;
    switch (option.Kind) {
    case TNumberKind::Positive:
        return *value > 0 ? value : std::nullopt;
    case TNumberKind::NonNegative:
        return *value >= 0 ? value : std::nullopt;
    case TNumberKind::Fraction:
        return *value > 0 && *value < 1 ? value : std::nullopt;
    default:
        return value;
    }
}

std::string ParseNumberOptions(const Args& args, std::span<const TNumberOption> options,
                               std::vector<std::string>& positional)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with("--")) {
            positional.push_back(arg);
            continue;
        }
        const TNumberOption* option = nullptr;
        for (const TNumberOption& known : options)
            if (known.Name == arg)
                option = &known;
        if (option == nullptr)
            return "unknown option " + arg;
        if (i + 1 >= args.size())
            return arg + " needs a value";
        // The next argument is always taken as the value, even one starting with "-" or "--", so
        // "--skip -5" is read as a bad value and not as an unknown option.
        const std::string& text = args[++i];
        *option->Value = ParseNumber(text, *option);
        if (!*option->Value)
            return "bad value \"" + text + "\" for " + arg + ": expected " + Expected(*option);
    }
    return "";
}

}  // namespace dovev::cli
