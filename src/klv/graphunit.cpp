#include "klv/graphunit.h"

#include <QAction>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "catalogue/grfsettings.h"
#include "klv/klvpanel.h"
#include "klv/plotview.h"
#include "klv/solverun.h"
#include "localisation/translate.h"
#include "platform/atomicfile.h"
#include "platform/codepage1251.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"
#include "ui/dialogseam.h"
#include "ui/msgbox.h"

namespace dovev {

namespace {

constexpr int PollMs = 25;               // how often the window takes the points computed
constexpr std::size_t BatchPoints = 10;  // points drawn per tick of the drawing delay
constexpr int PanelWidth = 270;

QString Q(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QString Tr(std::string_view russian)
{
    return Q(TranslateMsg(russian));
}

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

QColor ColorOf(int number)
{
    const TGrfColor& c = GrfColors[std::size_t(std::clamp(number, 0, MaxColor))];
    return QColor(c.Red, c.Green, c.Blue);
}

// The texts of a system record (code page 866) as the window shows them.
std::string Shown(std::string_view oem)
{
    return platform::AnsiToUtf8(OemToAnsiStr(oem));
}

TPlotStyle StyleOf(const TGraphCfg& cfg)
{
    const auto& c = cfg.Coords;
    TPlotStyle style;
    style.Background = ColorOf(cfg.Grf.GrfBkColor);
    style.Frame = ColorOf(cfg.Grf.GrfFrColor);
    style.Line = ColorOf(cfg.Grf.GrfColor);
    style.LineWidth = cfg.Grf.GrfLineWidth;
    style.Grid = cfg.Grf.GrfGrid;
    style.Title = Q(cfg.Grf.GrfHdrMain);
    style.MinMargins = QMargins(c[ccPlotLeft] - c[ccWinX1], c[ccPlotTop] - c[ccWinY1],
                                c[ccWinX2] - c[ccPlotRight], c[ccWinY2] - c[ccPlotBottom]);
    return style;
}

QTableWidget* MakeGrid(QWidget* parent, const char* name)
{
    auto* grid = new QTableWidget(0, 2, parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels({Tr("Имя"), Tr("Значение")});
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(0, 60);
    grid->setMinimumHeight(90);
    return grid;
}

void AddGridRow(QTableWidget* grid, const std::string& name, double value)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    auto* nameItem = new QTableWidgetItem(Q(name));
    nameItem->setFlags(Qt::ItemIsEnabled);
    grid->setItem(row, 0, nameItem);
    grid->setItem(row, 1, new QTableWidgetItem(Q(PanelNumber(value))));
}

std::string GridText(const QTableWidget* grid, int row)
{
    const QTableWidgetItem* item = grid->item(row, 1);
    return item != nullptr ? Utf8(item->text()) : std::string();
}

std::string SystemDescription(const TDynSys& sys, const std::string& fileName)
{
    std::string text = Shown(sys.Title) + "\n" + fileName + "\n\n";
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
            text += Shown(note) + "\n";
    return text;
}

}  // namespace

TGraphForm::TGraphForm(const TDynSys& sys, const std::string& fileName, const TGraphCfg& cfg,
                       QWidget* parent)
    : QMainWindow(parent), sys_(sys), current_(sys), fileName_(fileName), cfg_(cfg),
      data_(sys.EqCount)
{
    setObjectName("GraphForm");
    setWindowTitle(Q("KLV - " + Shown(sys.Title)));
    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(PollMs);
    connect(pollTimer_, &QTimer::timeout, this, [this] { PollRun(); });
    revealTimer_ = new QTimer(this);
    revealTimer_->setInterval(std::max(1, cfg.Grf.GrfDelay));
    connect(revealTimer_, &QTimer::timeout, this, [this] { RevealMore(); });

    Pages = new QTabWidget(this);
    Pages->setObjectName("Pages");
    PlotView = new TPlotView(Pages);
    PlotView->setObjectName("PlotView");
    PlotView->SetStyle(StyleOf(cfg));
    Pages->addTab(MakeSystemPage(), "Система");
    Pages->addTab(PlotView, "График");

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(MakePanel());
    row->addWidget(Pages, 1);
    setCentralWidget(central);

    CursorLabel = new QLabel(this);
    CursorLabel->setObjectName("CursorLabel");
    CursorLabel->setMinimumWidth(260);
    statusBar()->addPermanentWidget(CursorLabel);
    MakeMenus();

    connect(PlotView, &TPlotView::Clicked, this, [this](double x, double y) { PlotClicked(x, y); });
    connect(PlotView, &TPlotView::CursorAt, this, [this](double x, double y) { ShowCursor(x, y); });
    connect(PlotView, &TPlotView::CursorLeft, CursorLabel, &QLabel::clear);

    const auto& c = cfg.Coords;
    resize(c[ccWinX2] - c[ccWinX1] + 1, c[ccWinY2] - c[ccWinY1] + 1);
    FillPanel();
    ApplyAxesClick();
    UpdateButtons();
}

TGraphForm::~TGraphForm() = default;

QWidget* TGraphForm::MakeSystemPage()
{
    SystemText = new QTextEdit(this);
    SystemText->setObjectName("SystemText");
    SystemText->setReadOnly(true);
    SystemText->setPlainText(Q(SystemDescription(sys_, fileName_)));
    return SystemText;
}

QWidget* TGraphForm::MakePanel()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);

    auto* axes = new QGroupBox("Оси", panel);
    auto* axesForm = new QFormLayout(axes);
    AxisXEdit = new QLineEdit(axes);
    AxisXEdit->setObjectName("AxisXEdit");
    AxisYEdit = new QLineEdit(axes);
    AxisYEdit->setObjectName("AxisYEdit");
    ApplyAxesButton = new QPushButton("Применить", axes);
    ApplyAxesButton->setObjectName("ApplyAxesButton");
    axesForm->addRow(new QLabel("по горизонтали", axes), AxisXEdit);
    axesForm->addRow(new QLabel("по вертикали", axes), AxisYEdit);
    axesForm->addRow(ApplyAxesButton);
    connect(ApplyAxesButton, &QPushButton::clicked, this, [this] { ApplyAxesClick(); });
    connect(AxisXEdit, &QLineEdit::returnPressed, this, [this] { ApplyAxesClick(); });
    connect(AxisYEdit, &QLineEdit::returnPressed, this, [this] { ApplyAxesClick(); });

    auto* interval = new QGroupBox("Интервал", panel);
    auto* intervalForm = new QFormLayout(interval);
    X0Edit = new QLineEdit(interval);
    X0Edit->setObjectName("X0Edit");
    X1Edit = new QLineEdit(interval);
    X1Edit->setObjectName("X1Edit");
    intervalForm->addRow(new QLabel("X0", interval), X0Edit);
    intervalForm->addRow(new QLabel("X1", interval), X1Edit);

    auto* values = new QGroupBox("Начальные значения", panel);
    auto* valuesBox = new QVBoxLayout(values);
    ValueGrid = MakeGrid(values, "ValueGrid");
    valuesBox->addWidget(ValueGrid);

    auto* params = new QGroupBox("Параметры", panel);
    auto* paramsBox = new QVBoxLayout(params);
    ParamGrid = MakeGrid(params, "ParamGrid");
    paramsBox->addWidget(ParamGrid);

    RunButton = new QPushButton("Решить", panel);
    RunButton->setObjectName("RunButton");
    StopButton = new QPushButton("Стоп", panel);
    StopButton->setObjectName("StopButton");
    ClearButton = new QPushButton("Очистить", panel);
    ClearButton->setObjectName("ClearButton");
    connect(RunButton, &QPushButton::clicked, this, [this] { RunClick(); });
    connect(StopButton, &QPushButton::clicked, this, [this] { StopClick(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { ClearClick(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RunButton);
    buttons->addWidget(StopButton);
    buttons->addWidget(ClearButton);

    auto* hint = new QLabel("Щелчок на фазовой плоскости двух переменных начинает новую "
                            "траекторию",
                            panel);
    hint->setObjectName("HintLabel");
    hint->setWordWrap(true);

    column->addWidget(axes);
    column->addWidget(interval);
    column->addWidget(values, 1);
    column->addWidget(params, 1);
    column->addLayout(buttons);
    column->addWidget(hint);
    panel->setFixedWidth(PanelWidth);
    return panel;
}

void TGraphForm::MakeMenus()
{
    QMenu* file = menuBar()->addMenu("&Файл");
    SavePictureAction =
        file->addAction("Сохранить &рисунок...", this, [this] { SavePictureClick(); });
    SavePictureAction->setObjectName("SavePictureAction");
    SavePictureAction->setShortcut(QKeySequence("Ctrl+S"));
    SaveDataAction = file->addAction("Сохранить &данные...", this, [this] { SaveDataClick(); });
    SaveDataAction->setObjectName("SaveDataAction");
    SaveDataAction->setShortcut(QKeySequence("Ctrl+D"));
    file->addSeparator();
    QAction* exit = file->addAction("&Выход", this, &QWidget::close);
    exit->setShortcut(QKeySequence("Alt+X"));

    QMenu* graph = menuBar()->addMenu("&График");
    QAction* run = graph->addAction("&Решить", this, [this] { RunClick(); });
    run->setShortcut(QKeySequence(Qt::Key_F5));
    QAction* stop = graph->addAction("&Стоп", this, [this] { StopClick(); });
    stop->setShortcut(QKeySequence(Qt::Key_Escape));
    FitAction = graph->addAction("&Вписать в окно", this, [this] {
        PlotView->FitToData();
        ShowGraphPage();
    });
    FitAction->setObjectName("FitAction");
    FitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    graph->addAction("&Очистить", this, [this] { ClearClick(); });
}

void TGraphForm::FillPanel()
{
    const TSolveOptions options = DefaultSolveOptions(sys_);
    AxisXEdit->setText(Q(options.AxisX));
    AxisYEdit->setText(Q(options.AxisY));
    X0Edit->setText(Q(PanelNumber(sys_.X0)));
    X1Edit->setText(Q(PanelNumber(sys_.X1)));
    for (int i = 1; i <= sys_.EqCount; ++i)
        AddGridRow(ValueGrid, "Y" + IntStr(i), sys_.Y0[std::size_t(i)]);
    params_ = ShownParameters(sys_);
    for (const int k : params_)
        AddGridRow(ParamGrid, "C" + IntStr(k), sys_.C[std::size_t(k)]);
}

void TGraphForm::ShowGraphPage()
{
    Pages->setCurrentWidget(PlotView);
    PlotView->setFocus();
}

void TGraphForm::RunClick()
{
    TPanelTexts texts{Utf8(X0Edit->text()), Utf8(X1Edit->text()), {}, {}};
    for (int row = 0; row < ValueGrid->rowCount(); ++row)
        texts.Y0.push_back(GridText(ValueGrid, row));
    for (std::size_t i = 0; i < params_.size(); ++i)
        texts.C.emplace_back(params_[i], GridText(ParamGrid, int(i)));
    std::string error;
    const std::optional<TDynSys> sys = ApplyPanel(sys_, texts, error);
    if (!sys) {
        ShowErrMsg(error);
        return;
    }
    current_ = *sys;
    if (!ApplyAxesClick())
        return;
    StopClick();
    data_.Clear();
    PlotView->FitToData();
    StartRun(current_, false);
    ShowGraphPage();
}

void TGraphForm::StopClick()
{
    if (run_ != nullptr) {
        run_->Stop();
        WaitForRun();
    }
}

bool TGraphForm::ApplyAxesClick()
{
    TAxes::TError error;
    std::optional<TAxes> axes =
        TAxes::Compile(Utf8(AxisXEdit->text()), Utf8(AxisYEdit->text()), current_, error);
    if (!axes) {
        ShowErrMsg(AxisErrorMessage(error));
        QLineEdit* edit = error.Axis == 1 ? AxisXEdit : AxisYEdit;
        edit->setFocus();
        edit->setCursorPosition(std::max(0, error.Position - 1));
        return false;
    }
    axes_ = std::move(axes);
    data_.Reproject(*axes_);
    TPlotStyle style = PlotView->Style();
    style.TitleX = Q(cfg_.Grf.GrfHdrX + "   " + axes_->TextX());
    style.TitleY = Q(cfg_.Grf.GrfHdrY + "   " + axes_->TextY());
    PlotView->SetStyle(style);
    PlotView->FitToData();
    ShowCurves();
    return true;
}

void TGraphForm::PlotClicked(double x, double y)
{
    if (!axes_ || axes_->PhaseY1() == 0) {
        statusBar()->showMessage(
            Tr("Новую траекторию начинает щелчок на фазовой плоскости двух переменных"), 5000);
        return;
    }
    TDynSys sys = current_;
    sys.Y0[std::size_t(axes_->PhaseY1())] = x;
    sys.Y0[std::size_t(axes_->PhaseY2())] = y;
    StopClick();
    StartRun(sys, true);
}

void TGraphForm::ClearClick()
{
    StopClick();
    data_.Clear();
    running_ = nullptr;
    ShowCurves();
    UpdateButtons();
}

void TGraphForm::StartRun(const TDynSys& sys, bool fromClick)
{
    running_ = &data_.Add(fromClick);
    shown_ = 0;
    run_ = std::make_unique<TSolveRun>(sys, DefaultSolveOptions(sys));
    pollTimer_->start();
    if (cfg_.Grf.GrfDelay > 0)
        revealTimer_->start();
    statusBar()->showMessage(Tr("Интегрирование..."));
    UpdateButtons();
}

void TGraphForm::PollRun()
{
    if (run_ == nullptr)
        return;
    std::vector<double> rows;
    const bool ended = run_->Take(rows);
    if (!rows.empty()) {
        data_.Append(*running_, rows, *axes_);
        ShowCurves();
    }
    if (ended)
        EndRun();
}

void TGraphForm::RevealMore()
{
    if (running_ == nullptr || shown_ >= running_->Plot.size()) {
        if (run_ == nullptr)
            revealTimer_->stop();
        return;
    }
    shown_ = std::min(running_->Plot.size(), shown_ + BatchPoints);
    ShowCurves();
}

void TGraphForm::ShowCurves()
{
    std::vector<TPlotCurve> curves;
    for (const TTrajectory& trajectory : data_.Trajectories()) {
        std::span<const TPointD> points(trajectory.Plot);
        if (&trajectory == running_ && cfg_.Grf.GrfDelay > 0)
            points = points.first(std::min(shown_, points.size()));
        curves.push_back({points, trajectory.FromClick});
    }
    PlotView->SetCurves(std::move(curves));
}

void TGraphForm::EndRun()
{
    pollTimer_->stop();
    const std::optional<TSolveOutcome> outcome = run_->Outcome();
    run_.reset();
    UpdateButtons();
    const std::size_t points = running_ != nullptr ? running_->Plot.size() : 0;
    statusBar()->showMessage(Tr("Точек") + ": " + QString::number(points));
    if (!outcome || outcome->Kind == TSolveOutcome::soDone)
        return;
    if (outcome->Kind == TSolveOutcome::soStopped) {
        statusBar()->showMessage(Q(TranslatedSolveMessage(*outcome)));
        return;
    }
    ShowErrMsg(TranslatedSolveMessage(*outcome));
}

void TGraphForm::WaitForRun()
{
    while (run_ != nullptr) {
        PollRun();
        if (run_ != nullptr)
            QThread::msleep(1);
    }
}

void TGraphForm::ShowCursor(double x, double y)
{
    if (!axes_)
        return;
    CursorLabel->setText(Q(axes_->TextX()) + " = " + QString::number(x, 'g', 6) + "    " +
                         Q(axes_->TextY()) + " = " + QString::number(y, 'g', 6));
}

void TGraphForm::UpdateButtons()
{
    RunButton->setEnabled(run_ == nullptr);
    StopButton->setEnabled(run_ != nullptr);
    ClearButton->setEnabled(!data_.Empty());
    SaveDataAction->setEnabled(!data_.Empty());
}

void TGraphForm::SavePictureClick()
{
    TFileChoice choice;
    choice.Mode = TFileChoice::fmSave;
    choice.Title = Tr("Сохранить рисунок");
    choice.Filter = Tr("Рисунок PNG") + "|*.png|" + Tr("Рисунок SVG") + "|*.svg";
    choice.DefaultExt = "png";
    choice.FileName = Q(NameOfPath(fileName_)).section('.', 0, 0) + ".png";
    if (!DialogSeam().ChooseFile(choice))
        return;
    const QString path = choice.FileName;
    const QSize size = PlotView->size();
    bool written = false;
    if (path.endsWith(".svg", Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(windowTitle());
        QPainter painter;
        written = painter.begin(&svg);
        if (written) {
            PlotView->Render(painter, QRect(QPoint(0, 0), size));
            written = painter.end();
        }
    } else {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        PlotView->Render(painter, image.rect());
        painter.end();
        written = image.save(path, "PNG");
    }
    if (!written)
        ShowErrMsg(TranslateMsg("Не удалось записать файл") + " " + Utf8(path));
}

void TGraphForm::SaveDataClick()
{
    TFileChoice choice;
    choice.Mode = TFileChoice::fmSave;
    choice.Title = Tr("Сохранить данные");
    choice.Filter = Tr("Данные CSV") + "|*.csv";
    choice.DefaultExt = "csv";
    choice.FileName = Q(NameOfPath(fileName_)).section('.', 0, 0) + ".csv";
    if (!DialogSeam().ChooseFile(choice))
        return;
    if (!platform::WriteFileAtomic(Utf8(choice.FileName), data_.Csv()))
        ShowErrMsg(TranslateMsg("Не удалось записать файл") + " " + Utf8(choice.FileName));
}

void TGraphForm::closeEvent(QCloseEvent* event)
{
    if (run_ != nullptr)
        run_->Stop();
    run_.reset();
    QMainWindow::closeEvent(event);
}

}  // namespace dovev
