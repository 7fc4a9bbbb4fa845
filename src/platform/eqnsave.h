#pragma once
// Saving a system record over its file in one step, for every window that writes a system back
// (the editor's commands, the catalogue's saves, the solver's values): one writer, so that a
// file reads the same whoever wrote it.

#include <string>
#include <string_view>

#include "sysdesc/dynsys.h"

namespace dovev {

// Writes `sys` to `target` through the temporary file `tempName` beside it, which then
// replaces the target in one step. False when nothing was written: the record has no
// equation, or a step failed; the old target is then byte for byte as it was, and no
// temporary file is left.
bool ReplaceEqnFile(const std::string& target, const TDynSys& sys, std::string_view tempName);

}  // namespace dovev
