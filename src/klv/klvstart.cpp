/*
 * Runs KLV's start-up in order. It parses the arguments and warns about unknown switches and extra
 * names. It stops with an error box when no system file is given or it cannot be read. Otherwise
 * it loads the graph configuration and builds the translated window. noWelcome is set before any
 * early return.
 */
#include "klv/klvstart.h"

#include "klv/graphunit.h"
#include "klv/klvcmdline.h"
#include "klv/klvconfig.h"
#include "localisation/translate.h"
#include "localisation/translateform.h"
#include "sysdesc/pathtext.h"
#include "ui/msgbox.h"

namespace dovev {

std::unique_ptr<TGraphForm> OpenKlvWindow(const std::vector<std::string>& args, QSize screen,
                                          bool& noWelcome)
{
    const TKlvCommandLine line = ParseKlvCommandLine(args);
    noWelcome = line.NoWelcome;
    if (const std::string warning = CommandLineWarning(line); !warning.empty())
        ShowWarnMsg(warning);
    if (line.SystemFile.empty()) {
        ShowErrMsg(MissingSystemMessage());
        return nullptr;
    }
    TDynSys sys;
    std::uint8_t code = rcOk;
    ReadEqnFile(line.SystemFile, sys, code);
    // rcBadTail still opens the window with what was read; any other failure ends here.
    if (code != rcOk && code != rcBadTail) {
        ShowErrMsg(DefaultExt(NameOfPath(line.SystemFile), "EQN") + ": " +
                   TranslateMsg(ReadResultText(code)));
        return nullptr;
    }
    const TKlvConfig config = LoadKlvConfig(line, screen.width(), screen.height());
    if (!config.Warning.empty())
        ShowWarnMsg(config.Warning);
    auto form = std::make_unique<TGraphForm>(sys, line.SystemFile, config.Cfg);
    TranslateForm(form.get());
    return form;
}

}  // namespace dovev
