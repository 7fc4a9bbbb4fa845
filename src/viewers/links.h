#pragma once
// The addresses the viewing windows open, and what the user is told when one cannot be opened.

#include <string>
#include <string_view>

namespace dovev {

// The program's user guide, shown and opened by the About window in every language.
std::string_view UserGuideAddress();
// The encyclopedia article "Dynamical system" in the interface's language (LangMode 1: the
// translated interface, English; otherwise Russian).
std::string_view EncyclopediaAddress(int langMode);

// The warning when the desktop's handler for `link` could not be started.
std::string OpenLinkFailedText(std::string_view link);

}  // namespace dovev
