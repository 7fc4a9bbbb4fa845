#include "viewers/openlink.h"

#include "platform/desktop.h"
#include "ui/msgbox.h"
#include "viewers/links.h"

namespace dovev {

void OpenLink(const std::string& link, const platform::TStartProcess& start)
{
    const platform::TCommand command = platform::DesktopOpenCommand(link);
    if (!start || !start(command.Program, command.Args, {}))
        ShowWarnMsg(OpenLinkFailedText(link));
}

}  // namespace dovev
