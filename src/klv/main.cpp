// KLV.EXE: the solver and plotter that the catalogue starts on a system.

#include <QFileInfo>
#include <QScreen>
#include <QTimer>

#include "klv/graphunit.h"
#include "klv/klvstart.h"
#include "localisation/translate.h"
#include "localisation/translateform.h"
#include "ui/application.h"

int main(int argc, char** argv)
{
    using namespace dovev;
    TDovevApplication app(argc, argv);
    QApplication::setApplicationName("KLV");
    // Without a language file the solver simply speaks Russian: the catalogue has already
    // told the user so once, and a box at every start of the solver would only be in the way.
    if (QFileInfo::exists(QCoreApplication::applicationDirPath() + "/KLV.LNG")) {
        UseSysMessageBox();
        StartLocalisation();
    }

    // Paths as the operating system gives them; the application took its own switches out.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const QScreen* screen = QGuiApplication::primaryScreen();
    bool noWelcome = false;
    const std::unique_ptr<TGraphForm> form =
        OpenKlvWindow(args, screen != nullptr ? screen->size() : QSize(1024, 768), noWelcome);
    if (!form)
        return 1;
    form->show();
    if (noWelcome)
        QTimer::singleShot(0, form.get(), [&form] { form->RunClick(); });
    return QApplication::exec();
}
