// DOVEV: the start-up order, the event loop and the clean-up at exit.

#include <QDir>
#include <QWidget>
#include <initializer_list>

#include "catalogue/dbunit.h"
#include "catalogue/settingsfile.h"
#include "catalogue/setunit.h"
#include "editor/editunit.h"
#include "exchange/impdlg.h"
#include "localisation/translate.h"
#include "localisation/translateform.h"
#include "search/condunit.h"
#include "search/fndunit.h"
#include "ui/application.h"
#include "ui/msgbox.h"
#include "viewers/detunit.h"
#include "viewers/impedit.h"
#include "viewers/klvabout.h"

int main(int argc, char** argv)
{
    using namespace dovev;
    TDovevApplication app(argc, argv);
    QApplication::setApplicationName(
        QString::fromUtf8(AppTitle.data(), qsizetype(AppTitle.size())));

    // Each window once, the main window first: its creation builds the catalogue list, so the
    // list exists before anything is translated. The other windows are top-level of their
    // own, so that translating the main window does not reach into them.
    TForm1 form1;
    TForm2 form2(form1.State());
    TForm4 form4(form1.State());
    TForm5 form5(form1.State());
    TForm6 form6(form1.State());
    TForm7 form7;
    TForm8 form8;
    TForm9 form9(form1.State());
    TForm10 form10;
    form1.Form4 = &form4;

    UseSysMessageBox();
    StartLocalisation();
    for (QWidget* form : std::initializer_list<QWidget*>{&form1, &form2, &form4, &form5, &form6,
                                                         &form7, &form8, &form9, &form10})
        TranslateForm(form);

    form1.show();
    const int status = QApplication::exec();

    CleanUpSettingsFile(
        form1.State(), QDir::toNativeSeparators(QApplication::applicationFilePath()).toStdString());
    return status;
}
