#pragma once
// Export of a system to a Dynamics Solver .DS file, built from the template
// "_default.ds" that holds everything else such a problem needs.

#include <string>

namespace dovev {

inline constexpr const char* DsTemplateName = "_default.ds";
inline constexpr const char* DsWorkingCopyName = "_temp_.ds";

// Where the template is read and where its working copy is made.
struct TDsExportPaths {
    std::string Template;     // "_default.ds" beside the executable
    std::string WorkingCopy;  // "_temp_.ds" in the current directory
};
TDsExportPaths DefaultDsExportPaths();

// `sourceName` is an .EQN file, `targetName` gets "DS" when it has no
// extension. Returns an ExportCode (0 to 4). The working copy is removed
// again however the export ends.
int ExportDsFile(const std::string& sourceName, const std::string& targetName);
int ExportDsFile(const std::string& sourceName, const std::string& targetName,
                 const TDsExportPaths& paths);

}  // namespace dovev
