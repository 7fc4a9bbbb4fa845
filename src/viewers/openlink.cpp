#include "viewers/openlink.h"

#include "platform/desktop.h"
#include "ui/guard.h"
#include "ui/msgbox.h"
#include "viewers/links.h"

namespace dovev {

void OpenLink(const std::string& link, const platform::TRunProcess& run)
{
    if (!run) {
        ShowWarnMsg(OpenLinkFailedText(link, {false, false, 0}));
        return;
    }
    const platform::TCommand command = platform::DesktopOpenCommand(link);
    // The handler's end is heard later, from the event loop, when the window that opened the
    // link may be gone: the warning stands on its own.
    run(command.Program, command.Args,
        [link, tells = command.ExitStatusTells](const platform::TProcessEnd& end) {
            if (!end.Started || (tells && end.Failed()))
                GuardedCall([&] { ShowWarnMsg(OpenLinkFailedText(link, end)); });
        });
}

}  // namespace dovev
