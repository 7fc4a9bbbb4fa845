#pragma once
// The details window's part of the catalogue state.

#include <string>

namespace dovev {

// The file the details command read, kept for the details window. Both hold the path in the
// operating system's encoding; the short form of a path is the path itself off Windows, so
// they only differ where a short form exists.
struct TDetailsFields {
    std::string DetailsFile;       // shown in the text and asked for its modification time
    std::string DetailsShortFile;  // read again for the comment lines
};

}  // namespace dovev
