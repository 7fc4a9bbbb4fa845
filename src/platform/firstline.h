#pragma once
// The first line of a file, read without reading the rest: the catalogue list shows the first
// line of every system file as its title, and a directory may hold thousands of them.

#include <cstddef>
#include <optional>
#include <string>

namespace dovev::platform {

// The bytes of the first line of `path` up to its end (CR or LF, not included) or up to
// `maxBytes` bytes, whichever comes first. Nothing when the file cannot be opened for reading
// or is not a regular file. An empty file gives an empty line.
std::optional<std::string> ReadFirstLine(const std::string& path, std::size_t maxBytes);

}  // namespace dovev::platform
