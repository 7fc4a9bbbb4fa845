#pragma once
// The desktop's default handler for web addresses and documents.

#include <string>
#include <string_view>
#include <vector>

namespace dovev::platform {

struct TCommand {
    std::string Program;
    std::vector<std::string> Args;
    // Whether the handler's exit status says that the link could not be opened (Windows'
    // shell ends with a status that means nothing).
    bool ExitStatusTells = true;
};

// The program that opens `link` with the desktop's default handler, and its arguments, the
// link being one of them whole (never a shell string). An address that begins with "www."
// gets "http://" in front where the handler would take a name without a scheme for a file
// (everywhere but Windows, whose shell knows such addresses); anything else goes unchanged.
TCommand DesktopOpenCommand(std::string_view link);

}  // namespace dovev::platform
