#pragma once
// What a command that changed the catalogue leaves the main window to do: one result for
// every such command, applied in one place, so that the list is read again and the row the
// user is after is selected in the same way whichever command ran.

#include <optional>
#include <string>

namespace dovev {

struct TListResult {
    bool Refresh = false;               // read the list again
    std::optional<std::string> SubDir;  // show this directory of the catalogue instead
    std::string SelectCaption;          // then select this system's row; empty: none
};

}  // namespace dovev
