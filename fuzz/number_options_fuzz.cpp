// Any command line through the numeric options' parser: never a crash; a line it accepts gives
// each option a finite value of its kind, and such a value, written in its shortest form,
// reads back as itself. The arguments are the input split at its zero bytes.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "cli/numberoptions.h"

using namespace dovev::cli;

namespace {

bool OfItsKind(double value, const TNumberOption& option)
{
    if (!std::isfinite(value))
        return false;
    switch (option.Kind) {
    case TNumberKind::Positive:
        return value > 0;
    case TNumberKind::NonNegative:
        return value >= 0;
    case TNumberKind::Fraction:
        return value > 0 && value < 1;
    case TNumberKind::Whole:
        return value == std::floor(value) && value >= option.Min && value <= option.Max;
    case TNumberKind::Real:
        return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    Args args;
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        args.push_back(input.substr(start, end - start));
        start = end + 1;
    }

    std::optional<double> to, step, tol, skip, method;
    const TNumberOption options[] = {
        {"--to", TNumberKind::Real, &to},
        {"--step", TNumberKind::Positive, &step},
        {"--tol", TNumberKind::Fraction, &tol},
        {"--skip", TNumberKind::NonNegative, &skip},
        {"--method", TNumberKind::Whole, &method, 0, 2},
    };
    std::vector<std::string> positional;
    const std::string problem = ParseNumberOptions(args, options, positional);
    if (problem.empty()) {
        for (const std::string& arg : positional)
            if (arg.starts_with("--"))
                std::abort();
    }
    for (const TNumberOption& option : options) {
        const std::optional<double>& value = *option.Value;
        if (problem.empty() && value && !OfItsKind(*value, option))
            std::abort();
        // The whole input as the option's text.
        const std::optional<double> whole = ParseNumber(input, option);
        if (!whole)
            continue;
        if (!OfItsKind(*whole, option))
            std::abort();
        char text[64];
        const auto written = std::to_chars(text, text + sizeof text, *whole);
        const std::optional<double> back =
            ParseNumber(std::string_view(text, std::size_t(written.ptr - text)), option);
        if (!back || *back != *whole)
            std::abort();
    }
    return 0;
}
