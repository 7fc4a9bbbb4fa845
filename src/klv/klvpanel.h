#pragma once
// The side panel of the graph window without its widgets: which parameters it lists, the
// texts it shows, and the system its edited texts make.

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

struct TPanelTexts {
    std::string X0, X1;
    std::vector<std::string> Y0;                 // Y1..Yn
    std::vector<std::pair<int, std::string>> C;  // parameter number, text
};

// `sys` with the panel's values, or nothing and `error` (translated) naming the first
// text that is not a number.
std::optional<TDynSys> ApplyPanel(const TDynSys& sys, const TPanelTexts& texts, std::string& error);

}  // namespace dovev
