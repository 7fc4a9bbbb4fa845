#pragma once
// Opening a link with the desktop's default handler: the details window's links, the About
// window's addresses and the exchange dialog's format descriptions all go through here.

#include <string>

#include "platform/programplaces.h"

namespace dovev {

// Hands `link` (UTF-8), as one argument, to the desktop's handler through `run` (the
// program's process runner; tests pass a recorder) and returns at once. When the handler
// cannot be started, or ends in failure (no browser, nothing that opens such an address), a
// warning box names the link.
void OpenLink(const std::string& link, const platform::TRunProcess& run);

}  // namespace dovev
