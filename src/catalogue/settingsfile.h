#pragma once
// The settings file's clean-up at exit: when the user asked for the main window's defaults at
// the next start, the stored settings go, so that the next start finds none.

#include <string>
#include <string_view>

#include "catalogue/catstate.h"

namespace dovev {

// The name the main window's settings are kept under, relative to the catalogue root.
inline constexpr std::string_view SettingsFileBaseName = "dovev.ini";

// The file to clean up: `settingsFileName` when it is not blank, else the program's own path
// with its extension replaced by ".ini" (or ".ini" appended when it has none).
std::string SettingsFileToClean(std::string_view settingsFileName, std::string_view exePath);

// Deletes that file when the state says not to keep it. A failed deletion is ignored: the
// program is ending and nothing could be done about it. True when a file was deleted.
bool CleanUpSettingsFile(const TCatalogueState& state, std::string_view exePath);

}  // namespace dovev
