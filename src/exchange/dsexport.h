#pragma once
// Export of a system to a Dynamics Solver .DS file, built from the template
// "_default.ds" that holds everything else such a problem needs.

#include <string>

namespace dovev {

inline constexpr const char* DsTemplateName = "_default.ds";
// The working copy of the template is a new file of its own beside the target, named
// "_temp_.ds" and a random suffix, so that exports in parallel or from a read-only current
// folder neither share nor miss it.
inline constexpr const char* DsWorkingCopyName = "_temp_.ds";

// Where the template is read.
struct TDsExportPaths {
    std::string Template;  // "_default.ds" beside the executable
};
TDsExportPaths DefaultDsExportPaths();

// `sourceName` is an .EQN file, `targetName` gets "DS" when it has no
// extension. Returns an ExportCode (0 to 4) or a common code of the
// converters; a working copy that cannot be made beside the target is code 3,
// like the target itself. The working copy is removed again however the export
// ends. `detail`, when given, gets what the reader found wrong in the source.
int ExportDsFile(const std::string& sourceName, const std::string& targetName,
                 std::string* detail = nullptr);
int ExportDsFile(const std::string& sourceName, const std::string& targetName,
                 const TDsExportPaths& paths, std::string* detail = nullptr);

}  // namespace dovev
