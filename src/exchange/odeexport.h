#pragma once
// Export of a system to the .ODE text format of a public ODE tool.

#include <string>

namespace dovev {

// "0.00000000000000E+00": one digit, 14 decimals, at least two exponent
// digits; "." whatever the locale.
std::string LongRealStr(double value);
// "#.#####": at most five decimals, no trailing zeros, no point without
// decimals; zero is "0".
std::string ShortRealStr(double value);

// `sourceName` is an .EQN file, `targetName` gets "ODE" when it has no
// extension. Returns an ExportCode (0 to 3) or a common code of the
// converters. `detail`, when given, gets what the reader found wrong in the source.
int ExportOdeFile(const std::string& sourceName, const std::string& targetName,
                  std::string* detail = nullptr);

}  // namespace dovev
