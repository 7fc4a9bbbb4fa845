// dovev-tour: opens the program's windows one after another on a catalogue, the way a user
// would, and saves a picture of each; the user guide's screenshots are made with it
// (scripts/screenshots.sh runs it under a virtual display).
// usage: dovev-tour CATALOGUE OUTDIR SUBDIR SYSTEM [LANGFILE]
//   SUBDIR/SYSTEM is the system row the commands act on; LANGFILE gives the English edition.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/programwindows.h"
#include "klv/graphunit.h"
#include "klv/klvstart.h"
#include "localisation/qtlanguage.h"
#include "localisation/translate.h"
#include "localisation/translateform.h"
#include "platform/files.h"
#include "platform/qtext.h"
#include "sysdesc/pathtext.h"
#include "ui/application.h"
#include "ui/scripteddialogs.h"

namespace {

using namespace dovev;

// One window of the tour: how it is opened, and how it is left once pictured.
struct TStop {
    std::string Picture;                  // file name, without ".png"
    QString Window;                       // the window's object name
    std::function<void()> Open;           // nothing: it opens as the stop before is left
    std::function<void(QWidget*)> Leave;  // nothing: the window is cancelled
    int SettleMs = 700;                   // how long it is given to lay itself out and draw
};

QWidget* VisibleWindow(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

void Click(QWidget* window, const char* name)
{
    if (auto* button = window->findChild<QAbstractButton*>(name))
        button->click();
}

class TTour : public QObject {
public:
    TTour(std::vector<TStop> stops, QString outDir) : stops_(std::move(stops)), outDir_(outDir)
    {
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start(100);
        StartStop();
    }
    int Failures() const { return failures_; }

private:
    void StartStop()
    {
        if (next_ >= stops_.size()) {
            QApplication::exit(failures_ == 0 ? 0 : 1);
            return;
        }
        clock_.start();
        if (stops_[next_].Open)  // after this event: it may run a modal loop of its own
            QTimer::singleShot(0, this, stops_[next_].Open);
    }
    void Poll()
    {
        if (next_ >= stops_.size())
            return;
        const TStop& stop = stops_[next_];
        QWidget* window = VisibleWindow(stop.Window);
        if (window == nullptr || clock_.elapsed() < stop.SettleMs) {
            if (clock_.elapsed() > 10000 + stop.SettleMs) {
                std::fprintf(stderr, "dovev-tour: %s did not open\n", stop.Picture.c_str());
                ++failures_;
                ++next_;
                StartStop();
            }
            return;
        }
        const QString file = outDir_ + "/" + QString::fromStdString(stop.Picture) + ".png";
        if (!window->grab().save(file)) {
            std::fprintf(stderr, "dovev-tour: cannot write %s\n", qPrintable(file));
            ++failures_;
        }
        ++next_;
        if (stop.Leave)
            stop.Leave(window);
        else if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        StartStop();
    }

    std::vector<TStop> stops_;
    QString outDir_;
    std::size_t next_ = 0;
    int failures_ = 0;
    QTimer timer_;
    QElapsedTimer clock_;
};

// The main window on the chosen system's folder, with the system's row selected.
void SelectSystem(TForm1& main, const std::string& subDir, const std::string& system)
{
    main.State().Dir.SubDir = subDir;
    main.RefreshList();
    auto* list = main.findChild<QTreeWidget*>("ListView1");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (TForm1::RowCaption(list->topLevelItem(i)) == system)
            list->setCurrentItem(list->topLevelItem(i));
}

std::function<void()> Trigger(TForm1& main, const char* action)
{
    return [&main, action] {
        if (auto* item = main.findChild<QAction*>(action))
            item->trigger();
    };
}

// The file of a system of the catalogue by its file name, wherever it lies.
std::string FindSystemFile(const std::string& catalogue, const QString& fileName)
{
    QDirIterator files(platform::ToQString(catalogue), {fileName}, QDir::Files,
                       QDirIterator::Subdirectories);
    return files.hasNext() ? platform::ToUtf8(files.next()) : std::string();
}

void Check(QWidget* window, const char* name)
{
    if (auto* box = window->findChild<QCheckBox*>(name))
        box->setChecked(true);
}

}  // namespace

int main(int argc, char** argv)
{
    TDovevApplication app(argc, argv);
    if (argc < 5) {
        std::fputs("usage: dovev-tour CATALOGUE OUTDIR SUBDIR SYSTEM [LANGFILE]\n", stderr);
        return 2;
    }
    const std::string catalogue = argv[1], subDir = AddBackslash(argv[3]), system = argv[4];
    const QString outDir = QString::fromLocal8Bit(argv[2]);

    // Every question is answered Yes, and the file chooser of the text window picks the system.
    TScriptedDialogs dialogs;
    TUseDialogSeam seam(dialogs);
    for (int i = 0; i < 20; ++i)
        dialogs.AnswerNext(mrYes);
    const std::string systemFile = AddBackslash(catalogue) + subDir + system + ".EQN";
    dialogs.ChooseNext(platform::ToQString(systemFile));

    platform::TProgramPlaces places{catalogue, platform::ExeDir(), PrimaryScreenSize(),
                                    [](auto&&...) { return false; }, [](auto&&...) {}};
    TProgramWindows windows(places);
    StartLocalisationFrom(argc > 5 ? argv[5] : catalogue + "/no language file");
    UseEditionLanguage();
    for (QWidget* form : windows.All())
        TranslateForm(form);
    TForm1& main = windows.Main();
    main.show();
    SelectSystem(main, subDir, system);

    const auto button = [&main](const char* name) { return [&main, name] { Click(&main, name); }; };
    // The solver's window on the same system, as "Исследование" starts it with /NW.
    std::unique_ptr<TGraphForm> klv;
    const auto openKlv = [&klv, &systemFile] {
        bool noWelcome = false;
        klv = OpenKlvWindow({"/NW", systemFile}, PrimaryScreenSize(), noWelcome);
        if (klv) {
            klv->show();
            klv->RunClick();
        }
    };
    // The solver's window on another system of the catalogue, made ready by `prepare`.
    const auto openKlvOn = [&klv, &catalogue](QString fileName,
                                              std::function<void(TGraphForm&)> prepare) {
        return [&klv, &catalogue, fileName, prepare] {
            bool noWelcome = false;
            klv = OpenKlvWindow({"/NW", FindSystemFile(catalogue, fileName)}, PrimaryScreenSize(),
                                noWelcome);
            if (klv) {
                klv->show();
                prepare(*klv);
                klv->RunClick();
            }
        };
    };
    const auto phaseLayers = [](std::vector<const char*> checks) {
        return [checks](TGraphForm& form) {
            for (const char* name : checks)
                Check(&form, name);
        };
    };
    const auto closeWindow = [](QWidget* window) { window->close(); };
    // Rössler's orbit diagram over c = C3 from 2 to 6: the maxima of Y1 show the period
    // doublings and the chaotic band at 5.7. The interval is lengthened so that a transient of
    // 300 leaves 300 to look at, and a tolerance of 1e-6 draws the same picture in a few
    // seconds on two cores.
    const auto orbitDiagram = [](TGraphForm& form) {
        const auto text = [&form](const char* name, const QString& value) {
            if (auto* edit = form.findChild<QLineEdit*>(name))
                edit->setText(value);
        };
        text("X1Edit", "600");
        text("TolEdit", "1e-6");
        // The parameter first: choosing it sets the range to either side of its value.
        if (auto* param = form.findChild<QComboBox*>("OrbitParamBox"))
            param->setCurrentText("C3");
        text("OrbitFromEdit", "2");
        text("OrbitToEdit", "6");
        text("OrbitTransientEdit", "300");
        if (auto* steps = form.findChild<QSpinBox*>("OrbitStepsBox"))
            steps->setValue(300);
        if (auto* count = form.findChild<QSpinBox*>("OrbitCountBox"))
            count->setValue(40);
        // After the window's own run, which shows the graph.
        QTimer::singleShot(300, &form, [&form] {
            auto* pages = form.findChild<QTabWidget*>();
            auto* page = form.findChild<QWidget*>("OrbitPage");
            if (pages && page)
                pages->setCurrentWidget(page);
            Click(&form, "OrbitRunButton");
        });
    };
    // The atlas window, filtered to the chaotic systems and sorted by the largest exponent.
    const auto openAtlas = [&main] {
        QTimer::singleShot(300, [] {
            QWidget* atlas = VisibleWindow("FormAtlas");
            if (atlas == nullptr)
                return;
            if (auto* filter = atlas->findChild<QLineEdit*>("EditFilter"))
                filter->setText("kind = chaotic");
            if (auto* grid = atlas->findChild<QTableView*>("GridAtlas"))
                grid->sortByColumn(5, Qt::DescendingOrder);  // the largest exponent
        });
        Trigger(main, "MenuItem31")();
    };
    TTour tour(
        {{"main-window", "Form1", {}, [](QWidget*) {}},
         {"editor", "Form2", button("BitBtn1"), {}},
         {"details", "Form6", button("BitBtn6"), {}},
         {"settings", "Form4", Trigger(main, "MenuItem12"), {}},
         {"search-conditions", "Form8", Trigger(main, "MenuItem25"),
          [](QWidget* window) { Click(window, "BitBtn1"); }},
         {"search-results", "Form9", {}, {}},
         {"exchange", "Form5", Trigger(main, "MenuItem9"), {}},
         {"textview", "Form10", Trigger(main, "MenuItem30"), {}},
         {"about", "Form7", Trigger(main, "MenuItem14"), {}},
         {"klv", "GraphForm", openKlv, closeWindow},
         {"klv-phase-plane", "GraphForm",
          openKlvOn("VDPOL.EQN", phaseLayers({"FieldCheck", "NullclineCheck", "EquilibriumCheck"})),
          closeWindow, 2500},
         {"klv-separatrices", "GraphForm",
          openKlvOn("DBLWELL.EQN",
                    phaseLayers({"NullclineCheck", "EquilibriumCheck", "SeparatrixCheck"})),
          closeWindow, 2500},
         {"klv-equilibria", "GraphForm",
          openKlvOn("LORENZ.EQN",
                    [&phaseLayers](TGraphForm& form) {
                        phaseLayers({"EquilibriumCheck"})(form);
                        // The side panel scrolled down to the table of equilibria.
                        QTimer::singleShot(300, &form, [&form] {
                            auto* scroll = form.findChild<QScrollArea*>();
                            auto* table = form.findChild<QWidget*>("EquilibriumTable");
                            if (scroll && table)
                                scroll->ensureWidgetVisible(table);
                        });
                    }),
          closeWindow, 2500},
         {"klv-3d", "GraphForm",
          openKlvOn("LORENZ.EQN",
                    [](TGraphForm& form) {
                        auto* pages = form.findChild<QTabWidget*>();
                        auto* view = form.findChild<QWidget*>("View3D");
                        if (pages && view)
                            pages->setCurrentWidget(view);
                    }),
          closeWindow, 2500},
         {"klv-spectrum", "GraphForm",
          openKlvOn("LORENZ.EQN",
                    [](TGraphForm& form) {
                        QTimer::singleShot(1500, &form,
                                           [&form] { Click(&form, "SpectrumButton"); });
                    }),
          closeWindow, 5000},
         {"klv-section", "GraphForm",
          openKlvOn("LORENZ.EQN",
                    [](TGraphForm& form) {
                        // Once the run has shown the graph: the classic plane Y3 = 27 over a
                        // few hundred returns.
                        QTimer::singleShot(1000, &form, [&form] {
                            auto* pages = form.findChild<QTabWidget*>("Pages");
                            auto* page = form.findChild<QWidget*>("SectionPage");
                            if (pages == nullptr || page == nullptr)
                                return;
                            pages->setCurrentWidget(page);
                            const std::pair<const char*, const char*> fields[] = {
                                {"ValueEdit", "27"}, {"SkipEdit", "10"}, {"SpanEdit", "300"}};
                            for (const auto& [name, text] : fields)
                                if (auto* edit = form.findChild<QLineEdit*>(name))
                                    edit->setText(text);
                            Click(&form, "SectionStartButton");
                        });
                    }),
          closeWindow, 4000},
         {"klv-orbit-diagram", "GraphForm", openKlvOn("ROSSLER.EQN", orbitDiagram), closeWindow,
          10000},
         {"atlas", "FormAtlas", openAtlas, {}, 1500}},
        outDir);
    const int status = QApplication::exec();
    return status;
}
