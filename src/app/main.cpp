// DOVEV: the start-up order, the event loop and the clean-up at exit.

#include <QDir>

#include "app/programwindows.h"
#include "catalogue/settingsfile.h"
#include "localisation/qtlanguage.h"
#include "localisation/translate.h"
#include "localisation/translateform.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/qtext.h"
#include "ui/application.h"
#include "ui/msgbox.h"

namespace {

// Where this run of the program stands: the directory it started in is the catalogue.
dovev::platform::TProgramPlaces ProgramPlaces()
{
    namespace platform = dovev::platform;
    return {platform::CurrentDir(), platform::ExeDir(), dovev::PrimaryScreenSize(),
            &platform::StartDetached, &platform::RunWatched};
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace dovev;
    TDovevApplication app(argc, argv);
    QApplication::setApplicationName(platform::ToQString(AppTitle));
    SetMessageBoxProgramName(AppTitle);

    TProgramWindows windows(ProgramPlaces());
    UseSysMessageBox();
    StartLocalisation();
    UseEditionLanguage();
    for (QWidget* form : windows.All())
        TranslateForm(form);

    windows.Main().show();
    const int status = QApplication::exec();

    CleanUpSettingsFile(
        windows.Main().State().SettingsFile,
        platform::ToUtf8(QDir::toNativeSeparators(QApplication::applicationFilePath())));
    return status;
}
