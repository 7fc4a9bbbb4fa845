#pragma once
// The side panel of the graph window without its widgets: which parameters it lists, the
// texts it shows, and the system its edited texts make.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "sysdesc/dynsys.h"

namespace dovev {

// The parameters a user can change: those the equations use and those that are not 0,
// as 1-based numbers in order.
std::vector<int> ShownParameters(const TDynSys& sys);

// A number as the panel shows it: the shortest text that reads back.
std::string PanelNumber(double value);

// The number a field holds, or false and `error` (translated) naming the field `name` and
// the text that is not a number.
bool ReadPanelNumber(const std::string& name, const std::string& text, double& value,
                     std::string& error);

struct TPanelTexts {
    std::string X0, X1;
    std::vector<std::string> Y0;                 // Y1..Yn
    std::vector<std::pair<int, std::string>> C;  // parameter number, text
    // The integration method (0, 1, 2) and the relative tolerance; unset keeps the system's.
    std::optional<int> Method = std::nullopt;
    std::optional<std::string> Tolerance = std::nullopt;
};

// The methods as the panel offers them, in the order of their numbers (Russian).
extern const std::array<const char*, 3> MethodNames;

// `sys` with the panel's values (the method and tolerance as its default lines, which
// the integration takes), or nothing and `error` (translated) naming the first text that
// is not a number, or a tolerance that is not a positive one.
std::optional<TDynSys> ApplyPanel(const TDynSys& sys, const TPanelTexts& texts, std::string& error);

}  // namespace dovev
