/*
 * Keeps the main window's height, width and column widths in the settings file and, at exit,
 * deletes that file when it should not be kept. Restored values are clamped to limits, and the
 * file to delete is either the recorded name or one derived from the executable path.
 */
#include "catalogue/settingsfile.h"

#include <algorithm>
#include <limits>

#include "graphcfg/grfsettings.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

std::string ColumnKey(std::size_t column)
{
    // Column 0 gives "ListView1.Columns0.Width".
    return "ListView1.Columns" + std::to_string(column) + ".Width";
}

// A stored number clamped into [low, high]; `value` stays when nothing usable is stored.
void RestoreClamped(const platform::IniFile& ini, std::string_view key, int low, int high,
                    int& value)
{
    // A stored value equal to this minimum is treated as absent.
    constexpr int NotStored = std::numeric_limits<int>::min();
    const int stored = ini.ReadInteger(SettingsSection, key, NotStored);
    if (stored != NotStored)
        value = std::clamp(stored, low, std::max(low, high));
}

}  // namespace

void RestoreWindowState(const platform::IniFile& ini, TWindowState& state,
                        const TWindowLimits& limits)
{
    RestoreClamped(ini, "Height", limits.MinHeight, limits.MaxHeight, state.Height);
    RestoreClamped(ini, "Width", limits.MinWidth, limits.MaxWidth, state.Width);
    // Only as many columns as state already has are read; extra stored widths are ignored.
    for (std::size_t i = 0; i < state.ColumnWidths.size(); ++i)
        RestoreClamped(ini, ColumnKey(i), limits.MinColumn, limits.MaxColumn,
                       state.ColumnWidths[i]);
}

void StoreWindowState(platform::IniFile& ini, const TWindowState& state)
{
    ini.WriteInteger(SettingsSection, "Height", state.Height);
    ini.WriteInteger(SettingsSection, "Width", state.Width);
    for (std::size_t i = 0; i < state.ColumnWidths.size(); ++i)
        ini.WriteInteger(SettingsSection, ColumnKey(i), state.ColumnWidths[i]);
}

std::string SettingsFileToClean(std::string_view settingsFileName, std::string_view exePath)
{
    if (!TrimStr(settingsFileName).empty())
        return std::string(settingsFileName);
    std::size_t pointPos = 0;
    std::string name(exePath);
    if (HasExt(exePath, pointPos))
        name.resize(pointPos - 1);
    return name + ".ini";
}

bool CleanUpSettingsFile(const TSettingsFileState& file, std::string_view exePath)
{
    if (file.Keep)
        return false;
    const std::string name = SettingsFileToClean(file.FileName, exePath);
    // A missing file gives false without any deletion being attempted.
    return platform::FileExists(name) && platform::DeleteFileAt(name);
}

}  // namespace dovev
