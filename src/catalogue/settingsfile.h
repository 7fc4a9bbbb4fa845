#pragma once
// The settings file: the main window's size and column widths kept in it beside the graph
// settings, and its clean-up at exit: when the user asked for the main window's defaults at
// the next start, the stored settings go, so that the next start finds none.

#include <string>
#include <string_view>
#include <vector>

namespace dovev {

namespace platform {
class IniFile;
}

// The name the main window's settings are kept under, relative to the catalogue root.
inline constexpr std::string_view SettingsFileBaseName = "dovev.ini";

// The settings file's part of the catalogue state: the file to clean up at exit (set when the
// main window is first shown) and whether to keep it (false once the user asked for the
// defaults at the next start).
struct TSettingsFileState {
    std::string FileName;
    bool Keep = true;
};

// The main window's stored properties: its size and the list's column widths.
struct TWindowState {
    int Height = 0;
    int Width = 0;
    std::vector<int> ColumnWidths;  // one per column, left to right
};

// The sizes a restored value may take, so that a damaged file cannot make the window vanish
// or outgrow the screen.
struct TWindowLimits {
    int MinHeight = 0, MaxHeight = 0;
    int MinWidth = 0, MaxWidth = 0;
    int MinColumn = 0, MaxColumn = 0;
};

// Reads the stored properties over `state` (section "DOVEV"): a value that is absent or not a
// number leaves the field as it is; numbers are clamped into `limits`.
void RestoreWindowState(const platform::IniFile& ini, TWindowState& state,
                        const TWindowLimits& limits);
void StoreWindowState(platform::IniFile& ini, const TWindowState& state);

// The file to clean up: `settingsFileName` when it is not blank, else the program's own path
// with its extension replaced by ".ini" (or ".ini" appended when it has none).
std::string SettingsFileToClean(std::string_view settingsFileName, std::string_view exePath);

// Deletes that file when the state says not to keep it. A failed deletion is ignored: the
// program is ending and nothing could be done about it. True when a file was deleted.
bool CleanUpSettingsFile(const TSettingsFileState& file, std::string_view exePath);

}  // namespace dovev
