#pragma once
// Starting another program (the solver KLV.EXE) without waiting for it.

#include <string>
#include <vector>

namespace platform {

// Starts `program` detached with `args` in `workDir` (the current directory when empty).
// Never through a shell: each argument reaches the program whole, blanks, quotes, "$()",
// backticks, semicolons and leading dashes included. True when the program was started.
bool StartDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workDir = {});

}  // namespace platform
