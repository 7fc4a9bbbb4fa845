#pragma once
// Opening a link with the desktop's default handler: the details window's links, the About
// window's addresses and the exchange dialog's format descriptions all go through here.

#include <string>

#include "platform/programplaces.h"

namespace dovev {

// Hands `link` (UTF-8), as one argument, to the desktop's handler through `start` (the
// program's process starter; tests pass a recorder); when the
// handler cannot be started, a warning box names the link.
void OpenLink(const std::string& link, const platform::TStartProcess& start);

}  // namespace dovev
