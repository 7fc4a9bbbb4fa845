#include "mainwindow/settingscmd.h"

#include "mainwindow/setunit.h"

namespace dovev {

void RunSettingsCommand(TForm4& settings)
{
    // The window stores what it changes itself; nothing else follows from its result.
    settings.exec();
}

}  // namespace dovev
