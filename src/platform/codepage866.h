#pragma once
// UTF-8 <-> code page 866, the code page of the system files (.EQN titles and notes, the
// language table, the titles in "_default.cfg"). Code page 866 goes through 1251 letter by
// letter, so that a text reads the same whichever of the two it was stored in; a byte that is
// not a letter keeps its value and is read as code page 1251.

#include <string>
#include <string_view>

namespace dovev::platform {

// Code page 866 to UTF-8. Not cut: a Cyrillic letter takes two bytes in UTF-8.
std::string OemToUtf8(std::string_view oem);

// UTF-8 to code page 866. A character that 1251 cannot hold becomes "?" (see Utf8ToAnsi).
std::string Utf8ToOem(std::string_view utf8);

}  // namespace dovev::platform
