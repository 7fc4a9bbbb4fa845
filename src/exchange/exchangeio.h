#pragma once
// Small pieces shared by the converters: writing a target file, the texts put
// into notes and the parameters an export declares.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sysdesc/dynsys.h"
#include "sysdesc/nametable.h"

namespace dovev {

// Replaces the file at `path` by `bytes`. A file that cannot be created or
// completely written is removed again, so no half-written target stays; a
// symbolic link of that name is replaced, never written through.
bool WriteNewFile(const std::string& path, std::string_view bytes);

// The whole source file, when it is a regular file of at most MaxSourceSize bytes; otherwise
// nothing, and `code` is the converter's code for it: `cannotOpen`, xcSourceNotAFile or
// xcSourceTooLarge.
std::optional<std::string> ReadSourceBytes(const std::string& path, int cannotOpen, int& code);

// A UTF-8 literal in code page 866 through the language table.
std::string NoteLiteral(std::string_view utf8);

// Note lines of items joined by ",": an item that would take the line past 80
// characters starts a new line with `continuation`. A last line that is
// empty is left out.
std::vector<std::string> WrapNoteItems(std::string firstLine, const std::vector<std::string>& items,
                                       std::string_view continuation);

// The file-name part of a path (whose names are UTF-8) in code page 866.
std::string FileNameIn866(std::string_view path);

// Reads the system an export starts from; returns exOk, exCannotOpen, exBadSource,
// xcSourceNotAFile or xcSourceTooLarge. `detail`, when given, gets what the reader found wrong.
int ReadExportSource(const std::string& sourceName, TDynSys& sys, std::string* detail = nullptr);

// " Y3' (262 > 255)"-like detail of a right-hand side too long for its field.
std::string TooLongDetail(int equation, std::size_t length);

// Entry k (1..30) tells whether some right-hand side that parses with `vars`
// uses the parameter "C" + k; an equation that does not parse uses nothing.
using TUsedParams = std::array<bool, MaxParams + 1>;
TUsedParams UsedParams(const TDynSys& sys, const TNameTable& vars);

}  // namespace dovev
