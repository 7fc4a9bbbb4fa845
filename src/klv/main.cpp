// KLV.EXE: the solver and plotter that the catalogue starts on a system.

#include <QTimer>

#include "klv/graphunit.h"
#include "klv/klvstart.h"
#include "localisation/qtlanguage.h"
#include "localisation/translate.h"
#include "localisation/translateform.h"
#include "platform/files.h"
#include "sysdesc/pathtext.h"
#include "ui/application.h"
#include "ui/guard.h"
#include "ui/msgbox.h"

int main(int argc, char** argv)
{
    using namespace dovev;
    TDovevApplication app(argc, argv);
    QApplication::setApplicationName("KLV");
    SetMessageBoxProgramName("KLV");
    // Without a language file the solver simply speaks Russian: the catalogue has already
    // told the user so once, and a box at every start of the solver would only be in the way.
    if (platform::FileExists(AddBackslash(platform::ExeDir()) + "KLV.LNG")) {
        UseSysMessageBox();
        StartLocalisation();
    }
    UseEditionLanguage();

    // Paths as the operating system gives them; the application took its own switches out.
    const std::vector<std::string> args(argv + 1, argv + argc);
    bool noWelcome = false;
    const std::unique_ptr<TGraphForm> form = OpenKlvWindow(args, PrimaryScreenSize(), noWelcome);
    if (!form)
        return 1;
    form->show();
    if (noWelcome)
        QTimer::singleShot(0, form.get(), Guarded([&form] { form->RunClick(); }));
    return QApplication::exec();
}
