#pragma once
// What the program learns about its surroundings once, at start-up, and hands to the windows:
// where the catalogue and the program lie, how large the screen is, and how another program
// is started. Tests give their own, so that no window changes the working directory, looks
// beside the test executable or starts a real process.

#include <QSize>
#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"

namespace dovev::platform {

// Starts `program` with `args` (each one argument, never through a shell) in `workDir`, without
// waiting for it; true when it was started.
using TStartProcess = std::function<bool(
    const std::string& program, const std::vector<std::string>& args, const std::string& workDir)>;

// Starts `program` with `args` like TStartProcess and tells `ended` how it ended, later, from
// the event loop (or at once when it could not be started): the desktop's link handler.
using TRunProcess = std::function<void(const std::string& program,
                                       const std::vector<std::string>& args, TProcessEnded ended)>;

struct TProgramPlaces {
    std::string CatalogueRoot;  // the directory the program started in
    std::string ExeDir;         // where the program's executable and its companions lie
    QSize ScreenSize;           // the primary screen's
    TStartProcess StartProcess;
    TRunProcess RunProcess;
};

}  // namespace dovev::platform
