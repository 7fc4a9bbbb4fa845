#include "catalogue/settingsfile.h"

#include "platform/files.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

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

bool CleanUpSettingsFile(const TCatalogueState& state, std::string_view exePath)
{
    if (state.KeepSettingsFile)
        return false;
    const std::string name = SettingsFileToClean(state.SettingsFileName, exePath);
    return platform::FileExists(name) && platform::DeleteFileAt(name);
}

}  // namespace dovev
