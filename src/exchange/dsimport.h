#pragma once
// Import of a Dynamics Solver .DS file (a system of ODEs or a single ODE of
// higher order) into an .EQN file.

#include <string>
#include <string_view>

namespace dovev {

// `sourceName` is the path as the user chose it ("DS" is added when it has no
// extension), `targetName` gets "EQN" likewise; `title` is in code page 866.
// Returns an ImportDsCode; nothing is written unless the source was understood.
// An equation line longer than 255 bytes is code 108, and `detail`, when given,
// names it.
int ImportDsFile(const std::string& sourceName, const std::string& targetName,
                 std::string_view title, std::string* detail = nullptr);

}  // namespace dovev
