#include "klv/klvcmdline.h"

#include "graphcfg/graphcfg.h"
#include "platform/qtext.h"

namespace dovev {

namespace {

// 1..4 for "/IG640" ... "/IG1280" in any case, 0 for anything else.
int ModeOfSwitch(const std::string& upper)
{
    for (int mode = 1; mode <= GrfModeCount; ++mode)
        if (upper == GrfModeSwitch(mode).substr(1))  // without its blank
            return mode;
    return 0;
}

// "/NW" and "/IGnnn" are never file names; anything else may be the last argument's path.
bool IsFlag(const std::string& upper)
{
    return upper == "/NW" || ModeOfSwitch(upper) != 0;
}

}  // namespace

TKlvCommandLine ParseKlvCommandLine(const std::vector<std::string>& args)
{
    TKlvCommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::string upper = platform::UpperUtf8(arg);
        const bool lastFreePlace = i + 1 == args.size() && line.SystemFile.empty();
        if (upper == "/NW") {
            line.NoWelcome = true;
        } else if (const int mode = ModeOfSwitch(upper); mode != 0) {
            line.Mode = mode;
        } else if (!arg.empty() && arg[0] == '/' && !(lastFreePlace && !IsFlag(upper))) {
            if (upper.starts_with("/C") && arg.size() > 2)
                line.CfgFile = arg.substr(2);
            else
                line.UnknownSwitches.push_back(arg);
        } else if (line.SystemFile.empty()) {
            line.SystemFile = arg;
        } else {
            line.ExtraFiles.push_back(arg);
        }
    }
    return line;
}

}  // namespace dovev
