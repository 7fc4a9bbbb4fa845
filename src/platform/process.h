#pragma once
// Starting another program without waiting for it: the solver KLV.EXE, and the desktop's
// handler for links, whose end is watched so that a link nothing could open is reported.

#include <functional>
#include <string>
#include <vector>

namespace dovev::platform {

// Starts `program` detached with `args` in `workDir` (the current directory when empty).
// Never through a shell: each argument reaches the program whole, blanks, quotes, "$()",
// backticks, semicolons and leading dashes included. True when the program was started.
bool StartDetached(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workDir = {});

// How a program started by RunWatched ended.
struct TProcessEnd {
    bool Started = true;   // false: it could not be started at all
    bool Crashed = false;  // killed by a signal, or crashed
    int ExitCode = 0;
    bool Failed() const { return !Started || Crashed || ExitCode != 0; }
};
using TProcessEnded = std::function<void(const TProcessEnd&)>;

// Starts `program` with `args` like StartDetached, and calls `ended` from the event loop of
// the calling thread when it has ended, or could not be started. It is not stopped when
// this program ends first: a link handler may have become the user's browser.
void RunWatched(const std::string& program, const std::vector<std::string>& args,
                TProcessEnded ended);

}  // namespace dovev::platform
