#pragma once
// The command line of KLV.EXE: [/NW] [/IG640|/IG800|/IG1024|/IG1280] [/CFILE] SYSTEM.EQN, the
// switches in any order and letter case.

#include <string>
#include <vector>

namespace dovev {

struct TKlvCommandLine {
    bool NoWelcome = false;  // /NW: straight on the graph
    int Mode = 0;            // 1..4 from /IG640 ... /IG1280; 0 without
    std::string CfgFile;     // /CFILE; empty without
    std::string SystemFile;
    std::vector<std::string> UnknownSwitches;  // reported, then left aside
    std::vector<std::string> ExtraFiles;       // names after the first system file
};

// `args` without the program's own name. A path may begin with "/" on Linux: an argument
// that is no switch of ours is taken as the system file when it is the last one and no
// file came before it; "/C" followed by a name is a switch everywhere but in that place.
TKlvCommandLine ParseKlvCommandLine(const std::vector<std::string>& args);

}  // namespace dovev
