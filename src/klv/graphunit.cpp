/*
 * The graph window: a side panel of editable values beside tab pages for the system text, the 2-D
 * plot, the 3-D view, the spectrum, the section and the orbit diagram. PanelSystem turns the
 * panel's texts into a system. Run, a click on the phase plane and a slider move each start a
 * background integration through StartRun; the rows go into data_ through TakeRows and are drawn
 * by ShowCurves, some points per timer tick when a delay is set. EndRun then starts the next
 * queued run or reports the outcome. ParametersChanged passes new values to the phase and chaos
 * panels, and pendingLive_ makes the end of a stale run start the newest values.
 */
#include "klv/graphunit.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <span>

#include "graphcfg/grfsettings.h"
#include "klv/chaospanel.h"
#include "klv/klvpanel.h"
#include "klv/orbitpage.h"
#include "klv/paramsliders.h"
#include "klv/phasepanel.h"
#include "klv/plotview.h"
#include "klv/sectionpage.h"
#include "klv/solverun.h"
#include "klv/view3d.h"
#include "localisation/qtranslate.h"
#include "localisation/translate.h"
#include "platform/atomicfile.h"
#include "platform/codepage866.h"
#include "platform/qtext.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"
#include "ui/controls.h"
#include "ui/dialogseam.h"
#include "ui/guard.h"
#include "ui/msgbox.h"

namespace dovev {

namespace {

// With GrfDelay at 100 ms, 10 points a tick reveal 100 points a second.
constexpr std::size_t BatchPoints = 10;  // points drawn per tick of the drawing delay
constexpr int PanelWidth = 270;

using platform::ToQString;
using platform::ToUtf8;

// Colour numbers below 0 or above MaxColor are clamped to the nearest end of the table.
QColor ColorOf(int number)
{
    const TGrfColor& c = GrfColors[std::size_t(std::clamp(number, 0, MaxColor))];
    return QColor(c.Red, c.Green, c.Blue);
}

// The plot takes the system's title unless the settings give one of their own.
TPlotStyle StyleOf(const TGraphCfg& cfg, const TDynSys& sys)
{
    const auto& c = cfg.Coords;
    TPlotStyle style;
    style.Background = ColorOf(cfg.Grf.GrfBkColor);
    style.Frame = ColorOf(cfg.Grf.GrfFrColor);
    style.Line = ColorOf(cfg.Grf.GrfColor);
    style.LineWidth = cfg.Grf.GrfLineWidth;
    style.Grid = cfg.Grf.GrfGrid;
    // A title still at its default is replaced by the system's own title, converted from the OEM
    // code page.
    style.Title = ToQString(IsDefaultGrfTitle(TGrfTitle::Main, cfg.Grf.GrfHdrMain)
                                ? platform::OemToUtf8(sys.Title)
                                : cfg.Grf.GrfHdrMain);
    // Each margin is the distance between the configured window rectangle and the plot rectangle
    // inside it; for example, PlotLeft 60 and WinX1 0 give a left margin of 60.
    style.MinMargins = QMargins(c[ccPlotLeft] - c[ccWinX1], c[ccPlotTop] - c[ccWinY1],
                                c[ccWinX2] - c[ccPlotRight], c[ccWinY2] - c[ccPlotBottom]);
    return style;
}

// Tab in a cell being edited ends the edit and goes on to the next control (Shift+Tab to the one
// before), as it does on the table itself; the view alone would open the next cell instead.
class TTabLeavingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Tab and Shift+Tab in an editor commit the edit and close it, then the same key is sent again
    // to the table. Since the table has Tab navigation off, the focus moves on. Returning true
    // keeps the editor from handling the key; every other event goes to the base filter.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        // The delegate's parent is the grid it was made for in MakeGrid.
        auto* view = qobject_cast<QWidget*>(parent());
        if (event->type() != QEvent::KeyPress || editor == nullptr || view == nullptr)
            return QStyledItemDelegate::eventFilter(object, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            return QStyledItemDelegate::eventFilter(object, event);
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        // A new event is built because the original belongs to the editor and is consumed here.
        QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers());
        QCoreApplication::sendEvent(view, &again);
        return true;
    }
};

QTableWidget* MakeGrid(QWidget* parent, const char* name)
{
    auto* grid = MakeNamed<QTableWidget>(name, 0, 2, parent);
    grid->setHorizontalHeaderLabels({Tr("Имя"), Tr("Значение")});
    grid->verticalHeader()->hide();
    // Tab goes on to the next control; the arrows walk the cells.
    grid->setTabKeyNavigation(false);
    grid->setItemDelegate(new TTabLeavingDelegate(grid));
    grid->horizontalHeader()->setStretchLastSection(true);
    // Column 0 holds the short names such as Y1 or C3; the last column stretches to the rest of
    // the width.
    grid->setColumnWidth(0, 60);
    // Rows as high as the text needs: more of them fit into a low panel.
    const int row = grid->fontMetrics().height() + 8;
    grid->verticalHeader()->setMinimumSectionSize(row);
    grid->verticalHeader()->setDefaultSectionSize(row);
    return grid;
}

// A table as high as its rows, but when the panel is low no lower than three of them (the
// panel scrolls instead).
void FitGridHeight(QTableWidget* grid)
{
    // An empty grid still keeps one row's height. With a 24-pixel header, 1-pixel frames, 22-pixel
    // rows and 5 rows: minimum 26 + 66 = 92, maximum 26 + 110 = 136.
    const int rows = std::max(1, grid->rowCount());
    const int rest = grid->horizontalHeader()->sizeHint().height() + 2 * grid->frameWidth();
    const int row = grid->verticalHeader()->defaultSectionSize();
    grid->setMinimumHeight(rest + row * std::min(rows, 3));
    grid->setMaximumHeight(rest + row * rows);
}

void AddGridRow(QTableWidget* grid, const std::string& name, double value)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    auto* nameItem = new QTableWidgetItem(ToQString(name));
    // The name cell is only enabled, so it can be neither selected nor edited; only column 1 takes
    // input.
    nameItem->setFlags(Qt::ItemIsEnabled);
    grid->setItem(row, 0, nameItem);
    grid->setItem(row, 1, new QTableWidgetItem(ToQString(PanelNumber(value))));
}

std::string GridText(const QTableWidget* grid, int row)
{
    const QTableWidgetItem* item = grid->item(row, 1);
    // A row with no value cell reads as an empty string.
    return item != nullptr ? ToUtf8(item->text()) : std::string();
}

std::string SystemDescription(const TDynSys& sys, const std::string& fileName)
{
    // Equations and start values are numbered from 1 to EqCount, only the parameters
    // ShownParameters picks are listed, and empty notes are skipped.
    std::string text = platform::OemToUtf8(sys.Title) + "\n" + fileName + "\n\n";
    for (int i = 1; i <= sys.EqCount; ++i)
        text += "Y" + IntStr(i) + "' = " + std::string(sys.Eq[std::size_t(i)].view()) + "\n";
    text += "\nX: " + PanelNumber(sys.X0) + " ... " + PanelNumber(sys.X1) + "\n";
    for (int i = 1; i <= sys.EqCount; ++i)
        text += "Y" + IntStr(i) + "(X0) = " + PanelNumber(sys.Y0[std::size_t(i)]) + "\n";
    for (const int k : ShownParameters(sys))
        text += "C" + IntStr(k) + " = " + PanelNumber(sys.C[std::size_t(k)]) + "\n";
    text += "\n";
    for (const auto& note : sys.Notes)
        if (!note.empty())
            text += platform::OemToUtf8(note) + "\n";
    return text;
}

}  // namespace

TGraphForm::TGraphForm(const TDynSys& sys, const std::string& fileName, const TGraphCfg& cfg,
                       QWidget* parent)
    : QMainWindow(parent), sys_(sys), current_(sys), fileName_(fileName), cfg_(cfg),
      data_(sys.EqCount)
{
    setObjectName("GraphForm");
    setWindowTitle(ToQString("KLV - " + platform::OemToUtf8(sys.Title)));
    // Every page is laid out to fit the smallest mode's window; below it controls would go.
    const TGrfModeEntry& smallest = GrfModes[0];
    // The window coordinates are inclusive, hence the + 1: X1 = 0 and X2 = 639 give a width of
    // 640.
    setMinimumSize(smallest.WinX2 - smallest.WinX1 + 1, smallest.WinY2 - smallest.WinY1 + 1);
    // Builds each run's solve call with the system's default options; StartRun calls it and hands
    // the result to the worker.
    solveFactory_ = [](const TDynSys& run) { return TSolveRun(run, DefaultSolveOptions(run)); };
    // While a restart for new slider values is pending, the stale run's rows are dropped.
    run_.OnBatch = [this](std::vector<double> rows) {
        if (!pendingLive_)
            TakeRows(rows);
    };
    // The bool is ignored. A pending restart starts the newest values; otherwise the run ends with
    // the outcome the worker stored, or a default outcome if it stored none.
    run_.OnFinished = [this](bool) {
        if (pendingLive_)
            StartLive();
        else
            EndRun(outcome_.value_or(TSolveOutcome{}));
    };
    run_.OnFailed = [this](std::exception_ptr error) {
        if (pendingLive_) {
            StartLive();
            return;
        }
        // The points already taken stay; the run ends at the last of them.
        const std::size_t width = std::size_t(data_.Width());
        // Rows is flat with Width values per row and X first, so the last full row's X sits Width
        // values from the end: Width 3 and 9 values give Rows[6]. With no such row the run is
        // reported at X = 0.
        const double lastX = running_ != nullptr && running_->Rows.size() >= width
                                 ? running_->Rows[running_->Rows.size() - width]
                                 : 0;
        EndRun(FailedSolveOutcome(error, lastX));
    };
    revealTimer_ = new QTimer(this);
    // A zero delay still gets a 1 ms interval, but the timer only runs when StartRun decides to
    // reveal.
    revealTimer_->setInterval(std::max(1, cfg.Grf.GrfDelay));
    connect(revealTimer_, &QTimer::timeout, this, Guarded([this] { RevealMore(); }));

    Pages = MakeNamed<QTabWidget>("Pages", this);
    PlotView = MakeNamed<TPlotView>("PlotView", Pages);
    // The page styles copied next all start from the plot's style as set here, so colours and
    // title are shared.
    PlotView->SetStyle(StyleOf(cfg, sys));
    Pages->addTab(MakeSystemPage(), "Система");
    Pages->addTab(PlotView, "График");
    View3D = MakeNamed<TPlot3DView>("View3D", Pages);
    View3D->SetStyle(PlotView->Style());
    Pages->addTab(View3D, "График 3D");
    SpectrumView = MakeNamed<TSpectrumPage>("SpectrumView", Pages);
    SpectrumView->SetStyle(PlotView->Style());
    Pages->addTab(SpectrumView, "Спектр Ляпунова");
    Sections = MakeNamed<TSectionPage>("SectionPage", sys_, Pages);
    Sections->SetStyle(PlotView->Style());
    Pages->addTab(Sections, "Сечение Пуанкаре");
    Orbits = MakeNamed<TOrbitPage>("OrbitPage", sys_, fileName_, Pages);
    Orbits->SetStyle(PlotView->Style());
    Pages->addTab(Orbits, "Диаграмма орбит");

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(MakePanel());
    row->addWidget(Pages, 1);
    setCentralWidget(central);

    CursorLabel = MakeNamed<QLabel>("CursorLabel", this);
    CursorLabel->setMinimumWidth(260);
    statusBar()->addPermanentWidget(CursorLabel);
    MakeMenus();

    connect(PlotView, &TPlotView::Clicked, this,
            Guarded([this](double x, double y) { PlotClicked(x, y); }));
    connect(PlotView, &TPlotView::CursorAt, this,
            Guarded([this](double x, double y) { ShowCursor(x, y); }));
    connect(PlotView, &TPlotView::CursorLeft, CursorLabel, &QLabel::clear);
    // The overlay is called twice per paint: with above false the phase layers are drawn beneath,
    // with above true the markers are drawn on top.
    PlotView->SetOverlay([this](QPainter& painter, const TPlotMap& map, bool above) {
        if (above)
            Phase->DrawMarkers(painter, map);
        else
            Phase->Draw(painter, map);
    });
    // Phase layers need both axes to be phase variables; PhaseY1 and PhaseY2 count from 1, so 1 is
    // subtracted. Invalid panel fields fall back to current_.
    Phase->Source = [this]() -> std::optional<TPhasePanel::TPlaneSource> {
        if (!axes_ || axes_->PhaseY1() == 0)
            return std::nullopt;
        std::string error;
        const std::optional<TDynSys> panel = PanelSystem(error);
        return TPhasePanel::TPlaneSource{panel.value_or(current_), axes_->PhaseY1() - 1,
                                         axes_->PhaseY2() - 1, PlotView->View(),
                                         PlotView->Area().size()};
    };
    connect(PlotView, &TPlotView::ViewChanged, Phase, Guarded([this] { Phase->RefreshLater(); }));
    // The plot's legend is replaced by the phase layers' legend each time the layers change.
    connect(Phase, &TPhasePanel::LayersChanged, PlotView, Guarded([this] {
                TPlotStyle style = PlotView->Style();
                style.Legend = Phase->Legend();
                PlotView->SetStyle(style);
                PlotView->update();
            }));
    connect(Phase, &TPhasePanel::RemoveRequested, this,
            Guarded([this](int index) { RemoveTrajectory(index); }));
    connect(Phase, &TPhasePanel::Notice, this,
            Guarded([this](const QString& text) { statusBar()->showMessage(text); }));
    connect(Phase, &TPhasePanel::StartRequested, this,
            Guarded([this](double x, double y) { StartTrajectory(x, y); }));

    connect(Axes3DPanel, &TAxes3DPanel::Changed, this, Guarded([this] { ShowCurves(); }));
    // The panel offers the axes of the page shown.
    connect(Pages, &QTabWidget::currentChanged, this, Guarded([this] {
                const bool view3D = Pages->currentWidget() == View3D;
                Axes3DPanel->setVisible(view3D);
                // AxisXEdit's parent is the 2-D axes group, which hides while the 3-D page shows
                // its own axis panel.
                AxisXEdit->parentWidget()->setVisible(!view3D);
                UpdateButtons();
            }));
    Axes3DPanel->setVisible(false);
    Chaos->Page = SpectrumView;
    Chaos->ShowPage = [this] { Pages->setCurrentWidget(SpectrumView); };
    connect(Chaos, &TChaosPanel::SpectrumChanged, this, Guarded([this] { UpdateButtons(); }));
    // The analyses take the panel's values as a run would.
    const auto panelSystem = [this]() -> std::optional<TDynSys> {
        std::string error;
        std::optional<TDynSys> sys = PanelSystem(error);
        if (!sys)
            ShowErrMsg(error);
        return sys;
    };
    Chaos->Source = panelSystem;
    Sections->Source = panelSystem;
    // The section page offers a plane through the middle of the trajectory shown.
    connect(Pages, &QTabWidget::currentChanged, Sections, Guarded([this] {
                // The plane is offered through the first trajectory not started by a click, or
                // through no points when there is none.
                if (Pages->currentWidget() != Sections)
                    return;
                std::string error;
                const auto& shown = data_.Trajectories();
                const auto own = std::find_if(shown.begin(), shown.end(),
                                              [](const TTrajectory& t) { return !t.FromClick; });
                Sections->OfferDefaults(PanelSystem(error).value_or(current_),
                                        own == shown.end() ? std::span<const double>()
                                                           : std::span<const double>(own->Rows));
            }));
    Orbits->Source = panelSystem;
    connect(Orbits, &TOrbitPage::StateChanged, this, Guarded([this] { UpdateButtons(); }));

    // The order matters: FillPanel fills the axis edits that ApplyAxesClick compiles, and the
    // window is sized to the configured rectangle before the first fit.
    FillPanel();
    const auto& c = cfg.Coords;
    resize(c[ccWinX2] - c[ccWinX1] + 1, c[ccWinY2] - c[ccWinY1] + 1);
    ApplyAxesClick();
    UpdateButtons();
}

TGraphForm::~TGraphForm() = default;

QWidget* TGraphForm::MakeSystemPage()
{
    SystemText = MakeNamed<QTextEdit>("SystemText", this);
    SystemText->setReadOnly(true);
    // The page shows sys_, the system as loaded, not the panel's current values.
    SystemText->setPlainText(ToQString(SystemDescription(sys_, fileName_)));
    return SystemText;
}

QWidget* TGraphForm::MakePanel()
{
    // What the panel edits scrolls when the window is too low for it; the buttons stay.
    auto* panel = new QWidget(this);
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = MakeNamed<QScrollArea>("PanelScroll", panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* fields = new QWidget(scroll);
    auto* column = new QVBoxLayout(fields);

    auto* axes = new QGroupBox("Оси", fields);
    auto* axesForm = new QFormLayout(axes);
    AxisXEdit = MakeNamed<QLineEdit>("AxisXEdit", axes);
    AxisYEdit = MakeNamed<QLineEdit>("AxisYEdit", axes);
    ApplyAxesButton = MakeNamed<QPushButton>("ApplyAxesButton", "Применить", axes);
    axesForm->addRow(new QLabel("по горизонтали", axes), AxisXEdit);
    axesForm->addRow(new QLabel("по вертикали", axes), AxisYEdit);
    axesForm->addRow(ApplyAxesButton);
    connect(ApplyAxesButton, &QPushButton::clicked, this, Guarded([this] { ApplyAxesClick(); }));
    connect(AxisXEdit, &QLineEdit::returnPressed, this, Guarded([this] { ApplyAxesClick(); }));
    connect(AxisYEdit, &QLineEdit::returnPressed, this, Guarded([this] { ApplyAxesClick(); }));

    auto* integration = new QGroupBox("Интегрирование", fields);
    auto* integrationForm = new QFormLayout(integration);
    X0Edit = MakeNamed<QLineEdit>("X0Edit", integration);
    X1Edit = MakeNamed<QLineEdit>("X1Edit", integration);
    MethodBox = MakeNamed<QComboBox>("MethodBox", integration);
    // The index of each method's name equals its enum value; FillPanel and PanelSystem both rely
    // on that.
    for (const char* name : MethodNames)
        MethodBox->addItem(QString::fromUtf8(name));
    TolEdit = MakeNamed<QLineEdit>("TolEdit", integration);
    integrationForm->addRow(new QLabel("X0", integration), X0Edit);
    integrationForm->addRow(new QLabel("X1", integration), X1Edit);
    // The names of the methods need the whole width of the panel.
    integrationForm->addRow(new QLabel("Метод", integration));
    integrationForm->addRow(MethodBox);
    integrationForm->addRow(new QLabel("Точность", integration), TolEdit);

    auto* values = new QGroupBox("Начальные значения", fields);
    auto* valuesBox = new QVBoxLayout(values);
    ValueGrid = MakeGrid(values, "ValueGrid");
    valuesBox->addWidget(ValueGrid);

    auto* params = new QGroupBox("Параметры", fields);
    auto* paramsBox = new QVBoxLayout(params);
    ParamGrid = MakeGrid(params, "ParamGrid");
    paramsBox->addWidget(ParamGrid);

    Sliders = new TParamSliders(sys_, fileName_, fields);
    connect(Sliders, &TParamSliders::ValuesChanged, this, Guarded([this] { LiveChange(); }));
    connect(Sliders, &TParamSliders::Notice, this,
            Guarded([this](const QString& text) { statusBar()->showMessage(text); }));

    auto* hint = MakeNamed<QLabel>(
        "HintLabel", "Щелчок на фазовой плоскости двух переменных начинает новую траекторию",
        fields);
    hint->setWordWrap(true);

    column->addWidget(axes);
    // The 3-D axes panel sits under the 2-D axes and stays hidden until the 3-D page is shown.
    column->addWidget(Axes3DPanel = MakeNamed<TAxes3DPanel>("Axes3DPanel", sys_.EqCount, fields));
    column->addWidget(integration);
    // The two grids take a stretch of 1, so any spare height goes to them.
    column->addWidget(values, 1);
    column->addWidget(params, 1);
    column->addWidget(Sliders);
    // Phase and Chaos are created here and are used later by the constructor and by MakeMenus.
    Phase = new TPhasePanel(fields);
    // The phase-plane layers follow every change of the parameters and initial values.
    connect(this, &TGraphForm::ParametersChanged, Phase, Guarded([this] { Phase->Refresh(); }));
    column->addWidget(Phase);
    Chaos = new TChaosPanel(fields);
    // Chaos gets each new set of values so it drops results found for earlier ones.
    connect(this, &TGraphForm::ParametersChanged, Chaos,
            Guarded([this](const TDynSys& sys) { Chaos->ValuesChanged(sys); }));
    column->addWidget(Chaos);
    column->addWidget(hint);
    column->addStretch(0);
    scroll->setWidget(fields);

    RunButton = MakeNamed<QPushButton>("RunButton", "Решить", panel);
    StopButton = MakeNamed<QPushButton>("StopButton", "Стоп", panel);
    ClearButton = MakeNamed<QPushButton>("ClearButton", "Очистить", panel);
    connect(RunButton, &QPushButton::clicked, this, Guarded([this] { RunClick(); }));
    connect(StopButton, &QPushButton::clicked, this, Guarded([this] { StopClick(); }));
    connect(ClearButton, &QPushButton::clicked, this, Guarded([this] { ClearClick(); }));
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(9, 0, 9, 9);
    buttons->addWidget(RunButton);
    buttons->addWidget(StopButton);
    buttons->addWidget(ClearButton);

    outer->addWidget(scroll, 1);
    outer->addLayout(buttons);
    panel->setFixedWidth(PanelWidth);
    return panel;
}

void TGraphForm::MakeMenus()
{
    // An item of a menu with its shortcut and command.
    const auto item = [this](QMenu* menu, const char* name, const char* text,
                             const QKeySequence& keys, auto command) {
        QAction* action = AddNamedAction(menu, name, text);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, Guarded(command));
        return action;
    };
    QMenu* file = AddNamedMenu(menuBar(), "FileMenu", "&Файл");
    SavePictureAction = item(file, "SavePictureAction", "Сохранить &рисунок...",
                             QKeySequence("Ctrl+S"), [this] { SavePictureClick(); });
    SaveDataAction = item(file, "SaveDataAction", "Сохранить &данные...", QKeySequence("Ctrl+D"),
                          [this] { SaveDataClick(); });
    file->addSeparator();
    item(file, "ExitAction", "&Выход", QKeySequence("Alt+X"), [this] { close(); });

    QMenu* graph = AddNamedMenu(menuBar(), "GraphMenu", "&График");
    item(graph, "RunAction", "&Решить", QKeySequence(Qt::Key_F5), [this] { RunClick(); });
    StopAction =
        item(graph, "StopAction", "&Стоп", QKeySequence(Qt::Key_Escape), [this] { StopClick(); });
    FitAction =
        item(graph, "FitAction", "&Вписать в окно", QKeySequence(Qt::CTRL | Qt::Key_Home), [this] {
            if (Pages->currentWidget() == View3D)
                View3D->ResetView();
            else
                PlotView->FitToData();
            ShowGraphPage();
        });
    item(graph, "ClearAction", "&Очистить", QKeySequence(), [this] { ClearClick(); });
    QMenu* analysis = AddNamedMenu(menuBar(), "AnalysisMenu", "&Анализ");
    Phase->FillMenu(analysis);
    Chaos->FillMenu(analysis);
    item(analysis, "SectionAction", "Се&чение Пуанкаре...", QKeySequence(Qt::Key_F9), [this] {
        Pages->setCurrentWidget(Sections);
        Sections->FocusSection();
    });
    item(analysis, "OrbitAction", "&Диаграмма орбит...", QKeySequence(Qt::CTRL | Qt::Key_F9),
         [this] {
             Pages->setCurrentWidget(Orbits);
             Orbits->FocusFirst();
         });
    // Stops only the four analyses; the integration run has its own Stop.
    item(analysis, "AnalysisStopAction", "Ост&ановить анализ",
         QKeySequence(Qt::SHIFT | Qt::Key_Escape), [this] {
             Phase->StopClick();
             Chaos->StopClick();
             Sections->StopClick();
             Orbits->StopClick();
         });
}

void TGraphForm::FillPanel()
{
    // The panel is filled from sys_ and the default solve options for it, as a fresh run would
    // take them.
    const TSolveOptions options = DefaultSolveOptions(sys_);
    const TAxisTexts axes = DefaultAxes(sys_);
    AxisXEdit->setText(ToQString(axes.X));
    AxisYEdit->setText(ToQString(axes.Y));
    X0Edit->setText(ToQString(PanelNumber(sys_.X0)));
    X1Edit->setText(ToQString(PanelNumber(sys_.X1)));
    MethodBox->setCurrentIndex(static_cast<int>(options.Method));
    TolEdit->setText(ToQString(PanelNumber(options.RelTol)));
    for (int i = 1; i <= sys_.EqCount; ++i)
        AddGridRow(ValueGrid, "Y" + IntStr(i), sys_.Y0[std::size_t(i)]);
    // params_ maps each ParamGrid row to a parameter number; PanelSystem and LiveChange both rely
    // on that order.
    params_ = ShownParameters(sys_);
    for (const int k : params_)
        AddGridRow(ParamGrid, "C" + IntStr(k), sys_.C[std::size_t(k)]);
    FitGridHeight(ValueGrid);
    FitGridHeight(ParamGrid);
}

void TGraphForm::ShowGraphPage()
{
    // From any other page, the 2-D plot comes to the front; the 3-D page stays where it is. Either
    // way the page then takes the focus.
    if (Pages->currentWidget() != View3D)
        Pages->setCurrentWidget(PlotView);
    Pages->currentWidget()->setFocus();
}

std::optional<TDynSys> TGraphForm::PanelSystem(std::string& error) const
{
    // The two empty lists are the start values and the parameters, filled from the grids below;
    // each parameter pairs its number with its text.
    TPanelTexts texts{ToUtf8(X0Edit->text()),    ToUtf8(X1Edit->text()), {}, {},
                      MethodBox->currentIndex(), ToUtf8(TolEdit->text())};
    for (int row = 0; row < ValueGrid->rowCount(); ++row)
        texts.Y0.push_back(GridText(ValueGrid, row));
    for (std::size_t i = 0; i < params_.size(); ++i)
        texts.C.emplace_back(params_[i], GridText(ParamGrid, int(i)));
    // Parsing always starts from sys_, the loaded system, so fields the panel does not show keep
    // their file values.
    return ApplyPanel(sys_, texts, error);
}

void TGraphForm::RunClick()
{
    std::string error;
    const std::optional<TDynSys> sys = PanelSystem(error);
    if (!sys) {
        ShowErrMsg(error);
        return;
    }
    current_ = *sys;
    Sliders->ShowValues(current_);
    // The phase layers follow the new values once, with the new axes.
    const bool applied = ApplyAxes();
    emit ParametersChanged(current_);
    if (!applied)
        return;
    // StopClick waits for a running integration, so the old run has ended before data_ is cleared.
    StopClick();
    data_.Clear();
    // A fresh run also drops any clicked curves waiting for a slider move.
    parked_.clear();
    // The fit follows ShowCurves, which hands the view the now-empty data, so the fit sees no
    // curve that is gone.
    ShowCurves();  // the view must let go of the curves just cleared before it fits anything
    PlotView->FitToData();
    StartRun(current_, false);
    ShowGraphPage();
}

void TGraphForm::StopClick()
{
    // Cleared first so the stopped run's end goes to EndRun instead of starting new live values.
    pendingLive_ = false;
    if (run_.Running()) {
        run_.Stop();
        WaitForRun();
    }
    StopDrawing();
}

void TGraphForm::StopDrawing()
{
    if (!revealTimer_->isActive())
        return;
    revealTimer_->stop();
    // The points not drawn yet were never seen: the curve ends where the drawing stopped,
    // in the data as on the screen, as if the integration had stopped there.
    if (running_ != nullptr && shown_ < running_->Plot.size()) {
        data_.Truncate(*running_, shown_);
        ShowCurves();
        if (shown_ > 0) {
            TSolveOutcome stopped;
            stopped.Kind = TSolveOutcome::soStopped;
            // The X of the last drawn point is the first column of row shown_ - 1: shown_ 20 and
            // Width 3 give Rows[57].
            stopped.XReached = running_->Rows[(shown_ - 1) * std::size_t(data_.Width())];
            stopped.Message = SolveMessage(SolveFaultText(stopped.Kind), 0, stopped.XReached, "");
            statusBar()->showMessage(ToQString(TranslatedSolveMessage(stopped)));
        }
    }
    UpdateButtons();
}

bool TGraphForm::Busy() const
{
    return run_.Running() || revealTimer_->isActive();
}

bool TGraphForm::ApplyAxesClick()
{
    if (!ApplyAxes())
        return false;
    Phase->Refresh();
    return true;
}

bool TGraphForm::ApplyAxes()
{
    TAxes::TError error;
    std::optional<TAxes> axes =
        TAxes::Compile(ToUtf8(AxisXEdit->text()), ToUtf8(AxisYEdit->text()), current_, error);
    if (!axes) {
        ShowErrMsg(AxisErrorMessage(error));
        QLineEdit* edit = error.Axis == 1 ? AxisXEdit : AxisYEdit;
        edit->setFocus();
        // The error position counts from 1 and the cursor from 0, clamped at 0.
        edit->setCursorPosition(std::max(0, error.Position - 1));
        return false;
    }
    axes_ = std::move(axes);
    // Existing trajectories are projected again onto the new axes before the view is fitted to
    // them.
    data_.Reproject(*axes_);
    TPlotStyle style = PlotView->Style();
    // An axis is titled by its expression, after the settings' own title when they give one.
    const auto title = [](TGrfTitle which, const std::string& set, const std::string& text) {
        // A set title "Angle" with the expression "Y1" gives "Angle   Y1"; a default title gives
        // just "Y1".
        return ToQString(IsDefaultGrfTitle(which, set) ? text : set + "   " + text);
    };
    style.TitleX = title(TGrfTitle::X, cfg_.Grf.GrfHdrX, axes_->TextX());
    style.TitleY = title(TGrfTitle::Y, cfg_.Grf.GrfHdrY, axes_->TextY());
    PlotView->SetStyle(style);
    PlotView->FitToData();
    ShowCurves();
    return true;
}

void TGraphForm::RefreshAnalysis()
{
    Phase->Refresh();
}

void TGraphForm::PlotClicked(double x, double y)
{
    const TPlotMap map = PlotView->Map();
    // A click on an equilibrium marker shows that equilibrium instead of starting a trajectory.
    if (const auto marker = Phase->MarkerAt(map, map.ToPixel(x, y))) {
        Phase->ShowEquilibrium(*marker);
        return;
    }
    StartTrajectory(x, y);
}

void TGraphForm::StartTrajectory(double x, double y)
{
    // A start can be set only when both axes are phase variables; otherwise a hint shows for 5
    // seconds.
    if (!axes_ || axes_->PhaseY1() == 0) {
        statusBar()->showMessage(
            Tr("Новую траекторию начинает щелчок на фазовой плоскости двух переменных"), 5000);
        return;
    }
    TDynSys sys = current_;
    // The clicked coordinates replace the start values of the two plotted variables; PhaseY1 and
    // PhaseY2 index Y0 directly.
    sys.Y0[std::size_t(axes_->PhaseY1())] = x;
    sys.Y0[std::size_t(axes_->PhaseY2())] = y;
    // Any running integration ends before the clicked run starts.
    StopClick();
    StartRun(sys, true);
    if (Phase->Backward()) {
        // The same start, integrated over as long an interval the other way.
        sys.X1 = sys.X0 - (sys.X1 - sys.X0);
        // Queued as not live; EndRun starts it only once the forward half has run to its end.
        queued_.push_back({sys, true, false});
    }
}

void TGraphForm::RemoveTrajectory(int index)
{
    StopClick();
    queued_.clear();
    // running_ may point at the trajectory being removed, so it is dropped, along with any queued
    // runs.
    running_ = nullptr;
    data_.Remove(std::size_t(index));
    ShowCurves();
    UpdateButtons();
}

void TGraphForm::ClearClick()
{
    StopClick();
    queued_.clear();
    parked_.clear();
    data_.Clear();
    running_ = nullptr;
    ShowCurves();
    UpdateButtons();
}

void TGraphForm::LiveChange()
{
    // The table of the panel holds the values a run takes: the sliders' go there first.
    TDynSys moved = current_;
    Sliders->ApplyTo(moved);
    for (const TLiveValue& value : Sliders->Values()) {
        QTableWidget* grid = ValueGrid;
        // Value rows run from Y1 at row 0. A parameter's row is its place in params_; a number not
        // found gives a row past the end, where item() returns null and nothing is written.
        int row = value.Number - 1;
        if (value.Kind == TLiveValue::lvParameter) {
            grid = ParamGrid;
            row = int(std::find(params_.begin(), params_.end(), value.Number) - params_.begin());
        }
        if (QTableWidgetItem* item = grid->item(row, 1))
            item->setText(ToQString(PanelNumber(value.Of(moved))));
    }
    std::string error;
    const std::optional<TDynSys> sys = PanelSystem(error);
    if (!sys) {
        // No box while a slider is dragged: the status line names the field to mend.
        statusBar()->showMessage(ToQString(error));
        return;
    }
    current_ = *sys;
    // The panels get the new values before any run starts, and the plot page comes to the front.
    emit ParametersChanged(current_);
    Pages->setCurrentWidget(PlotView);
    // The OnFinished or OnFailed of the stopped run calls StartLive.
    if (run_.Running()) {
        // The stale run ends at its next point; its end starts the newest values.
        pendingLive_ = true;
        run_.Stop();
        return;
    }
    StartLive();
}

void TGraphForm::StartLive()
{
    pendingLive_ = false;
    revealTimer_->stop();
    // Axis expressions may name parameters: they take the new values too.
    TAxes::TError error;
    // When the axes no longer compile, the old compiled axes stay.
    if (axes_)
        if (std::optional<TAxes> axes =
                TAxes::Compile(axes_->TextX(), axes_->TextY(), current_, error))
            axes_ = std::move(axes);
    // The last curve is kept so ShowCurves can draw it in place of the new one until the new run's
    // first point.
    if (!data_.Empty() && !data_.Trajectories().back().Plot.empty())
        previous_ = data_.Trajectories().back().Plot;
    liveFailure_.clear();
    // Must come before data_.Clear, since it reads the trajectories.
    QueueClickedCurvesAgain();
    data_.Clear();
    running_ = nullptr;
    StartRun(current_, false, true);
    ShowCurves();  // the view lets go of the curves just cleared, and shows the last one
}

// Every curve started by a click, from the same start with the new values, after the file's
// own curve: those drawn (however few of their points came), those still waiting for their
// turn, and those a stop left waiting.
void TGraphForm::QueueClickedCurvesAgain()
{
    std::deque<TQueuedRun> again;
    const auto queue = [this, &again](std::span<const double> start, bool backward) {
        TDynSys sys = current_;
        // Copies the start into Y0 from index 0, the same span StartRun stored in Start.
        std::copy(start.begin(), start.end(), sys.Y0.begin());
        if (backward)  // as long an interval the other way
            sys.X1 = sys.X0 - (sys.X1 - sys.X0);
        again.push_back({sys, backward, true});
    };
    const auto startOf = [this](const TDynSys& sys) {
        // The first Width - 1 entries of Y0, matching what StartRun stores in Start.
        return std::span<const double>(sys.Y0.begin(), std::size_t(data_.Width() - 1));
    };
    for (const TTrajectory& trajectory : data_.Trajectories())
        if (trajectory.FromClick)
            queue(trajectory.Start, trajectory.Backward);
    for (const auto* waiting : {&queued_, &parked_})
        for (const TQueuedRun& run : *waiting)
            queue(startOf(run.Sys), run.Backward);
    parked_.clear();
    // The rebuilt queue replaces queued_, and parked_ is emptied because its runs moved into it.
    queued_ = std::move(again);
}

void TGraphForm::StartRun(const TDynSys& sys, bool fromClick, bool live)
{
    // running_ points into data_, so any code that clears or removes trajectories must reset it.
    running_ = &data_.Add(fromClick);
    running_->Start.assign(sys.Y0.begin(), sys.Y0.begin() + (data_.Width() - 1));
    shown_ = 0;
    live_ = live;
    // A curve that follows a slider is drawn as it comes: the delay would lag behind the hand.
    reveal_ = cfg_.Grf.GrfDelay > 0 && !live;
    if (!live)
        previous_.clear();
    outcome_.reset();
    // The solve call is built here from solveFactory_. The worker stores the outcome in outcome_
    // and copies each row into the progress, which OnBatch receives as one flat vector.
    run_.Start([this, solve = solveFactory_(sys)](std::stop_token stop, TProgress<double>& rows) {
        outcome_ =
            solve(stop, [&rows](std::span<const double> row) { rows.Add(row.begin(), row.end()); });
    });
    if (reveal_)
        revealTimer_->start();
    statusBar()->showMessage(Tr("Интегрирование..."));
    UpdateButtons();
}

void TGraphForm::TakeRows(const std::vector<double>& rows)
{
    // Needs running_ and axes_ to be set, which StartRun and ApplyAxes ensure before rows arrive.
    data_.Append(*running_, rows, *axes_);
    ShowCurves();
}

void TGraphForm::RevealMore()
{
    // Once every arrived point is shown and the run has ended, the timer stops; while the run goes
    // on, an idle tick just waits for more rows.
    if (running_ == nullptr || shown_ >= running_->Plot.size()) {
        if (!run_.Running()) {
            revealTimer_->stop();
            UpdateButtons();
        }
        return;
    }
    shown_ = std::min(running_->Plot.size(), shown_ + BatchPoints);
    ShowCurves();
}

void TGraphForm::ShowCurves()
{
    std::vector<TPlotCurve> curves;
    std::vector<TCurve3D> curves3D;
    for (const TTrajectory& trajectory : data_.Trajectories()) {
        std::span<const TPointD> points(trajectory.Plot);
        // Only the curve being integrated is cut to the revealed points, and only when revealing.
        if (&trajectory == running_ && reveal_)
            points = points.first(std::min(shown_, points.size()));
        curves.push_back({points, trajectory.FromClick,
                          TPhasePanel::TrajectoryColour(trajectory, PlotView->Style().Line)});
        // The 3-D curve takes as many rows as the 2-D curve has points: points × Width values.
        curves3D.push_back({std::span(trajectory.Rows).first(points.size() * data_.Width()),
                            data_.Width(), Axes3DPanel->Columns(), trajectory.FromClick});
    }
    // The previous curve stands in only while the running one has no point; after that it is
    // dropped.
    if (running_ != nullptr && running_->Plot.empty() && !previous_.empty())
        curves.push_back({previous_, false, {}});
    else
        previous_.clear();
    PlotView->SetCurves(std::move(curves));
    const int across = axes_ ? axes_->PhaseY1() - 1 : -1, up = axes_ ? axes_->PhaseY2() - 1 : -1;
    Phase->SetTrajectories(data_.Trajectories(), across, up, PlotView->Style().Line);
    View3D->SetCurves(std::move(curves3D));
    View3D->SetAxisTitles(Axes3DPanel->Titles());
}

void TGraphForm::EndRun(const TSolveOutcome& outcome)
{
    const bool done = outcome.Kind == TSolveOutcome::soDone;
    const bool stopped = outcome.Kind == TSolveOutcome::soStopped;
    // What the trajectory settles on, for the panel's values (a click starts from elsewhere).
    if (done && running_ != nullptr && !running_->FromClick)
        Chaos->FindAttractor();
    // A curve that fails after a slider move keeps the points it reached and the others go on;
    // the first failure is told in the status line once they are done, as a box would stop the
    // hand that drags.
    if (live_ && !done && !stopped && liveFailure_.isEmpty())
        liveFailure_ = ToQString(TranslatedSolveMessage(outcome));
    // The backward half of a click follows a forward half that ran to its end; after a stop
    // or a failure the message about it is what the user needs.
    if (!queued_.empty() && (done || (live_ && !stopped))) {
        const TQueuedRun next = queued_.front();
        queued_.pop_front();
        StartRun(next.Sys, true, next.Live);
        // Set after StartRun, because StartRun creates the trajectory this flag belongs to.
        running_->Backward = next.Backward;
        return;
    }
    // Clicked curves a stop left before their turn come back with the next change of values.
    for (const TQueuedRun& waiting : queued_)
        if (waiting.Live)
            parked_.push_back(waiting);
    queued_.clear();
    UpdateButtons();
    const std::size_t points = running_ != nullptr ? running_->Plot.size() : 0;
    QString status = Tr("Точек") + ": " + QString::number(points);
    if (outcome.OutputStepEnlarged)
        status += ". " + ToQString(OutputStepNotice(outcome, TranslateMsg));
    statusBar()->showMessage(status);
    // A full success, or a slider run with no failure, shows just the point count.
    if (done && (!live_ || liveFailure_.isEmpty()))
        return;
    if (stopped) {
        statusBar()->showMessage(ToQString(TranslatedSolveMessage(outcome)));
        return;
    }
    if (live_) {
        statusBar()->showMessage(liveFailure_);
        return;
    }
    // A run that is neither live nor stopped and did not succeed gets a message box.
    ShowErrMsg(TranslatedSolveMessage(outcome));
}

void TGraphForm::WaitForRun()
{
    // The end of a stale run starts the newest values: wait for those too.
    while (run_.Running())
        run_.Wait();
}

void TGraphForm::ShowCursor(double x, double y)
{
    if (!axes_)
        return;
    CursorLabel->setText(ToQString(axes_->TextX()) + " = " + QString::number(x, 'g', 6) + "    " +
                         ToQString(axes_->TextY()) + " = " + QString::number(y, 'g', 6));
}

void TGraphForm::UpdateButtons()
{
    RunButton->setEnabled(!Busy());
    StopButton->setEnabled(Busy());
    StopAction->setEnabled(Busy());
    // Clear is enabled only while there are trajectories.
    ClearButton->setEnabled(!data_.Empty());
    // The data of the page shown: the orbit diagram's points, or else the trajectories.
    SaveDataAction->setEnabled(Pages->currentWidget() == Orbits         ? Orbits->CanSave()
                               : Pages->currentWidget() == SpectrumView ? !SpectrumView->Empty()
                                                                        : !data_.Empty());
}

void TGraphForm::SavePictureClick()
{
    TFileChoice choice;
    choice.Mode = TFileChoice::fmSave;
    choice.Title = Tr("Сохранить рисунок");
    choice.Filter = Tr("Рисунок PNG") + "|*.png|" + Tr("Рисунок SVG") + "|*.svg";
    choice.DefaultExt = "png";
    // The name is the data file's name up to its first dot: "model.cfg" gives "model.png", and
    // "a.b.cfg" gives "a.png".
    choice.FileName = ToQString(NameOfPath(fileName_)).section('.', 0, 0) + ".png";
    if (!DialogSeam().ChooseFile(choice))
        return;
    const QString path = choice.FileName;
    // The picture shown: the 3-D view, a plot of an analysis, or else the 2-D plot.
    const bool view3D = Pages->currentWidget() == View3D;
    const bool sections = Pages->currentWidget() == Sections;
    // Pages that are not a TPlotView give null here and fall back to the 2-D plot below.
    auto* plot = qobject_cast<TPlotView*>(Pages->currentWidget());
    if (Pages->currentWidget() == Orbits)
        plot = Orbits->View();
    if (plot == nullptr)
        plot = PlotView;
    // The picture has the size of the widget it copies; the section page gives its own size.
    const QSize size = view3D ? View3D->size() : sections ? Sections->PictureSize() : plot->size();
    const auto render = [this, view3D, sections, plot](QPainter& painter, const QRect& rect) {
        if (view3D)
            View3D->Render(painter, rect);
        else if (sections)
            Sections->Render(painter, rect);
        else
            plot->Render(painter, rect);
    };
    bool written = false;
    // An .svg ending, in any case, writes SVG; any other name is written as PNG.
    if (path.endsWith(".svg", Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(windowTitle());
        QPainter painter;
        // written stays false when the painter cannot open the SVG file.
        written = painter.begin(&svg);
        if (written) {
            render(painter, QRect(QPoint(0, 0), size));
            written = painter.end();
        }
    } else {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        render(painter, image.rect());
        painter.end();
        written = image.save(path, "PNG");
    }
    if (!written)
        ShowErrMsg(TranslateMsg("Не удалось записать файл") + " " + ToUtf8(path));
}

void TGraphForm::SaveDataClick()
{
    if (Pages->currentWidget() == Orbits) {
        Orbits->SaveDataClick();
        return;
    }
    // On the section page, its crossings; on the spectrum page, the running estimates;
    // elsewhere the trajectories.
    const QString name = ToQString(NameOfPath(fileName_)).section('.', 0, 0);
    // The spectrum's data goes to a file named with a "-spectrum" suffix; the section and
    // trajectory data share the plain ".csv" name.
    if (Pages->currentWidget() == Sections)
        SaveCsvFile(name + ".csv", Sections->Csv());
    else if (Pages->currentWidget() == SpectrumView)
        SaveCsvFile(name + "-spectrum.csv", SpectrumView->Csv());
    else
        SaveCsvFile(name + ".csv", data_.Csv());
}

void TGraphForm::closeEvent(QCloseEvent* event)
{
    // Every job is abandoned and the reveal timer stopped before the window closes, so no run or
    // analysis outlives it.
    run_.Abandon();
    Phase->Abandon();
    Chaos->Abandon();
    Sections->Abandon();
    Orbits->Abandon();
    revealTimer_->stop();
    QMainWindow::closeEvent(event);
}

}  // namespace dovev
