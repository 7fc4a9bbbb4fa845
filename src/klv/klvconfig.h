#pragma once
// What the graph window draws with: the graph settings' defaults for the screen, the window
// mode of the command line, and the configuration file named by /C over them.

#include <string>

#include "graphcfg/graphcfg.h"
#include "klv/klvcmdline.h"

namespace dovev {

struct TKlvConfig {
    TGraphCfg Cfg;
    std::string Warning;  // UTF-8, translated; empty when the file (if any) was read whole
};

// Without /C: the defaults, the mode from /IG (or the default mode of the screen). With
// /C: the file's fields over those defaults; the coordinates of the file, when sound,
// decide the window's size.
TKlvConfig LoadKlvConfig(const TKlvCommandLine& line, int screenWidth, int screenHeight);

// The message for what a reader found wrong with the file `fileName` (UTF-8, translated).
std::string CfgProblemsMessage(const std::string& fileName, const TCfgRead& read);

// The messages for the command line: unknown switches and extra names (empty when none),
// and the one for a missing system file.
std::string CommandLineWarning(const TKlvCommandLine& line);
std::string MissingSystemMessage();

}  // namespace dovev
