/*
 * Panel for the phase-plane layers: checkboxes choose them, a background job runs
 * ComputePhaseLayers for the plane that Source supplies, and Draw and DrawMarkers paint the result
 * over the plot. Refresh builds a request from the view and the checkboxes and tags it with a new
 * generation. It starts the request, or, while a job runs, parks it in pending_ and stops that
 * job; only results whose generation matches are taken. shown_ keeps the request behind the held
 * layers, so unticking a box hides a layer without a new computation. The panel also shows the
 * equilibrium table, the trajectory list and the typed start of a new trajectory.
 */
#include "klv/phasepanel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "klv/klvpanel.h"
#include "localisation/qtranslate.h"
#include "localisation/translate.h"
#include "platform/qtext.h"
#include "sysdesc/exprprint.h"
#include "sysdesc/textutil.h"
#include "ui/controls.h"
#include "ui/guard.h"

namespace dovev {

namespace {

using platform::ToQString;
using platform::ToUtf8;

// RefreshLater restarts this single-shot timer, so wheel notches less than 150 ms apart lead to
// one Refresh.
constexpr int RefreshDelayMs = 150;  // a zoom by the wheel comes in several notches
// One arrow per 36 pixels: a 600-pixel-wide plot asks for about 17 arrows across.
constexpr double FieldCellPixels = 36;
// One nullcline cell per 3 pixels: 600 pixels give 200 cells.
constexpr double NullclineCellPixels = 3;
constexpr double MarkerRadius = 5;
// A click further than this from every marker hits none.
constexpr double MarkerHitPixels = 8;

const QColor FieldColour(150, 150, 150);
const QColor MarkerColour(255, 255, 0);

// Maps a 0-based variable index to its 1-based name: 0 gives "Y1".
std::string VariableName(int index)
{
    return "Y" + IntStr(index + 1);
}

// A closed polyline repeats its first point at the end, which is the extra slot reserved.
QPolygonF Pixels(const std::vector<TPlanePoint>& points, bool closed, const TPlotMap& map)
{
    QPolygonF polygon;
    polygon.reserve(qsizetype(points.size() + 1));
    for (const TPlanePoint& point : points)
        polygon << map.ToPixel(point.Yi, point.Yj);
    if (closed && !points.empty())
        polygon << polygon.front();
    return polygon;
}

// Draws a shaft of length 2 * half through centre along the unit direction, then two head strokes
// from its tip; half = 10 gives a head 5 long spread 2.5 to each side.
void DrawArrow(QPainter& p, QPointF centre, QPointF direction, double half)
{
    const QPointF from = centre - direction * half, to = centre + direction * half;
    p.drawLine(from, to);
    const double head = std::min(5.0, half * 0.6);
    const QPointF back = -direction * head,
                  side(-direction.y() * head * 0.5, direction.x() * head * 0.5);
    p.drawLine(to, to + back + side);
    p.drawLine(to, to + back - side);
}

// Leaves its pen and brush set on the painter; the cross sets no brush because lines do not use
// one.
void DrawMarker(QPainter& p, QPointF at, TMarkerKind kind)
{
    const double r = MarkerRadius;
    p.setPen(QPen(MarkerColour, 2));
    switch (kind) {
    case TMarkerKind::Filled:
        p.setBrush(MarkerColour);
        p.drawEllipse(at, r, r);
        break;
    case TMarkerKind::Open:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(at, r, r);
        break;
    case TMarkerKind::Cross:
        p.drawLine(at + QPointF(-r, -r), at + QPointF(r, r));
        p.drawLine(at + QPointF(-r, r), at + QPointF(r, -r));
        break;
    case TMarkerKind::Other:
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(QPolygonF(
            {at + QPointF(0, -r), at + QPointF(r, 0), at + QPointF(0, r), at + QPointF(-r, 0)}));
        break;
    }
}

}  // namespace

TPhasePanel::TPhasePanel(QWidget* parent)
    : QGroupBox(QString::fromUtf8("Фазовая плоскость"), parent)
{
    setObjectName("PhasePanel");
    auto* column = new QVBoxLayout(this);
    FieldCheck = MakeCaptioned<QCheckBox>("FieldCheck", "&Поле направлений");
    SpeedCheck = MakeCaptioned<QCheckBox>("SpeedCheck", "Длина по &скорости");
    NullclineCheck = MakeCaptioned<QCheckBox>("NullclineCheck", "&Нуль-изоклины");
    EquilibriumCheck = MakeCaptioned<QCheckBox>("EquilibriumCheck", "&Равновесия");
    SeparatrixCheck = MakeCaptioned<QCheckBox>("SeparatrixCheck", "Сепара&трисы");
    for (QCheckBox* check :
         {FieldCheck, SpeedCheck, NullclineCheck, EquilibriumCheck, SeparatrixCheck}) {
        column->addWidget(check);
        // The speed box changes only arrow lengths, so a redraw is enough; every other box needs a
        // new computation.
        connect(check, &QCheckBox::toggled, this, Guarded([this, check] {
                    if (check == SpeedCheck)
                        emit LayersChanged();  // the same vectors, drawn anew
                    else
                        Refresh();
                    // A layer asked for where none can be drawn: said where the eye is.
                    if (check->isChecked() && noPlane_)
                        emit Notice(PhaseStatus->text());
                }));
    }
    auto* xRow = new QFormLayout;
    FieldXEdit = MakeNamed<QLineEdit>("FieldXEdit", this);
    FieldXEdit->setToolTip(
        QString::fromUtf8("X поля и равновесий неавтономной системы (пусто: X0)"));
    xRow->addRow(MakeCaptioned<QLabel>("FieldXLabel", "X слоёв"), FieldXEdit);
    column->addLayout(xRow);
    // A new X takes effect only on Enter.
    connect(FieldXEdit, &QLineEdit::returnPressed, this, Guarded([this] { Refresh(); }));
    PhaseStatus = MakeNamed<QLabel>("PhaseStatus", this);
    PhaseStatus->setWordWrap(true);
    column->addWidget(PhaseStatus);

    EquilibriumTable = MakeNamed<QTableWidget>("EquilibriumTable", 0, 3, this);
    EquilibriumTable->verticalHeader()->hide();
    EquilibriumTable->horizontalHeader()->setStretchLastSection(true);
    EquilibriumTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    EquilibriumTable->setSelectionMode(QAbstractItemView::SingleSelection);
    EquilibriumTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EquilibriumTable->setMinimumHeight(90);
    // The coordinates as wide as their numbers, the kind in what is left.
    EquilibriumTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    EquilibriumTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    column->addWidget(EquilibriumTable);
    connect(EquilibriumTable, &QTableWidget::currentCellChanged, this,
            Guarded([this](int row, int, int, int) {
                if (row >= 0)
                    ShowEquilibrium(std::size_t(row));
            }));
    EquilibriumLabel = MakeNamed<QLabel>("EquilibriumLabel", this);
    EquilibriumLabel->setWordWrap(true);
    EquilibriumLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(EquilibriumLabel);

    column->addWidget(MakeCaptioned<QLabel>("TrajectoryLabel", "Траектории"));
    TrajectoryList = MakeNamed<QListWidget>("TrajectoryList", this);
    TrajectoryList->setMinimumHeight(80);
    column->addWidget(TrajectoryList);
    RemoveButton = MakeCaptioned<QPushButton>("RemoveButton", "&Удалить траекторию");
    column->addWidget(RemoveButton);
    connect(RemoveButton, &QPushButton::clicked, this, Guarded([this] {
                if (TrajectoryList->currentRow() >= 0)
                    emit RemoveRequested(TrajectoryList->currentRow());
            }));
    BackwardCheck = MakeCaptioned<QCheckBox>("BackwardCheck", "И на&зад по X");
    column->addWidget(BackwardCheck);
    // A start typed on the two variables of the plane, each field after its name.
    auto* startRow = new QHBoxLayout;
    StartILabel = MakeNamed<QLabel>("StartILabel", this);
    StartJLabel = MakeNamed<QLabel>("StartJLabel", this);
    StartIEdit = MakeNamed<QLineEdit>("StartIEdit", this);
    StartJEdit = MakeNamed<QLineEdit>("StartJEdit", this);
    StartILabel->setBuddy(StartIEdit);
    StartJLabel->setBuddy(StartJEdit);
    StartButton = MakeCaptioned<QPushButton>("StartButton", "Начат&ь");
    StartButton->setToolTip(Tr("Новая траектория из этой точки фазовой плоскости"));
    startRow->addWidget(StartILabel);
    startRow->addWidget(StartIEdit, 1);
    startRow->addWidget(StartJLabel);
    startRow->addWidget(StartJEdit, 1);
    startRow->addWidget(StartButton);
    NameStartFields(0, 1);
    column->addLayout(startRow);
    connect(StartButton, &QPushButton::clicked, this, Guarded([this] { StartClick(); }));
    // Enter in the second start field starts the trajectory; Enter in the first does not.
    connect(StartJEdit, &QLineEdit::returnPressed, this, Guarded([this] { StartClick(); }));

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(RefreshDelayMs);
    connect(refreshTimer_, &QTimer::timeout, this, Guarded([this] { Refresh(); }));

    // Results of an older generation arrive after a newer request and are dropped.
    job_.OnBatch = [this](std::vector<TPhaseLayers> batch) {
        for (TPhaseLayers& layers : batch)
            if (layers.Generation == generation_)
                TakeLayers(std::move(layers));
    };
    // A request parked while the previous job stopped starts now; std::exchange empties pending_
    // before Start.
    job_.OnFinished = [this](bool) {
        if (pending_)
            Start(*std::exchange(pending_, std::nullopt));
    };
    // A failure shows its message, then the parked request still starts.
    job_.OnFailed = [this](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            PhaseStatus->setText(Tr("Слои не построены") + ": " + QString::fromUtf8(e.what()));
        } catch (...) {
            PhaseStatus->setText(Tr("Слои не построены"));
        }
        if (pending_)
            Start(*std::exchange(pending_, std::nullopt));
    };
}

// The job's callbacks capture this, so the job is abandoned here.
TPhasePanel::~TPhasePanel()
{
    job_.Abandon();
}

// Each menu action and its checkbox follow each other both ways; Qt emits toggled only on a real
// change, so the pair does not loop.
void TPhasePanel::FillMenu(QMenu* menu)
{
    const struct {
        const char* Name;
        const char* Text;
        QCheckBox* Check;
        Qt::Key Key;
    } items[] = {
        {"FieldAction", "&Поле направлений", FieldCheck, Qt::Key_1},
        {"NullclineAction", "&Нуль-изоклины", NullclineCheck, Qt::Key_2},
        {"EquilibriumAction", "&Равновесия", EquilibriumCheck, Qt::Key_3},
        {"SeparatrixAction", "Сепара&трисы", SeparatrixCheck, Qt::Key_4},
    };
    for (const auto& item : items) {
        QAction* action = AddNamedAction(menu, item.Name, item.Text);
        action->setCheckable(true);
        action->setShortcut(QKeySequence(Qt::CTRL | item.Key));
        QCheckBox* check = item.Check;
        connect(action, &QAction::toggled, check, &QCheckBox::setChecked);
        connect(check, &QCheckBox::toggled, action, &QAction::setChecked);
    }
    menu->addSeparator();
    QAction* refresh = AddNamedAction(menu, "RefreshLayersAction", "Пере&считать слои");
    refresh->setShortcut(QKeySequence(Qt::Key_F6));
    connect(refresh, &QAction::triggered, this, Guarded([this] { Refresh(); }));
}

// The speed box is not counted: it only changes how the field is drawn.
bool TPhasePanel::AnyLayer() const
{
    return FieldCheck->isChecked() || NullclineCheck->isChecked() ||
           EquilibriumCheck->isChecked() || SeparatrixCheck->isChecked();
}

void TPhasePanel::Refresh()
{
    refreshTimer_->stop();
    std::optional<TPlaneSource> source;
    // Source is asked only when some layer is wanted; an empty answer means the plot shows no
    // phase plane of two variables.
    if (AnyLayer() && Source)
        source = Source();
    noPlane_ = AnyLayer() && !source;
    if (!source) {
        ++generation_;  // whatever is on its way is for nothing now
        pending_.reset();
        job_.Stop();
        // LayersChanged goes out only when layers were on screen to clear.
        const bool had = layers_.has_value();
        layers_.reset();
        FillTable();
        PhaseStatus->setText(AnyLayer() ? Tr("Слои строятся на фазовой плоскости двух переменных")
                                        : QString());
        if (had)
            emit LayersChanged();
        return;
    }
    TPhaseRequest request;
    request.Sys = source->Sys;
    request.I = source->I;
    request.J = source->J;
    request.RangeI = {source->View.XMin, source->View.XMax};
    request.RangeJ = {source->View.YMin, source->View.YMax};
    request.X = source->Sys.X0;
    const std::string xText = TrimStr(ToUtf8(FieldXEdit->text()));
    // An empty X field means X0; text that does not parse shows an error and changes nothing else.
    if (!xText.empty() && !StrToReal(xText, request.X)) {
        PhaseStatus->setText(ToQString(TranslateMsg("Неверное число") + ": X = \"" + xText + "\""));
        return;
    }
    // A wrong X above leaves a computation in progress to end and show.
    ++generation_;
    request.Field = FieldCheck->isChecked();
    request.Nullclines = NullclineCheck->isChecked();
    request.Equilibria = EquilibriumCheck->isChecked();
    request.Separatrices = SeparatrixCheck->isChecked();
    // Turns pixels into a count: 900 pixels give 25 arrows, held to [4, 80], and 300 nullcline
    // cells, held to [20, 400].
    const auto count = [](double pixels, double cell, int lo, int hi) {
        return std::clamp(int(std::lround(pixels / cell)), lo, hi);
    };
    request.FieldCountI = count(source->Pixels.width(), FieldCellPixels, 4, 80);
    request.FieldCountJ = count(source->Pixels.height(), FieldCellPixels, 4, 80);
    request.NullclineCellsI = count(source->Pixels.width(), NullclineCellPixels, 20, 400);
    request.NullclineCellsJ = count(source->Pixels.height(), NullclineCellPixels, 20, 400);
    request.Generation = generation_;
    // TakeLayers copies latest_ into shown_; only results of generation_ are taken, and latest_
    // carries that generation.
    latest_ = request;
    if (layers_ && (shown_.I != request.I || shown_.J != request.J)) {
        // Layers of other variables mean nothing on these axes, not even for a moment.
        layers_.reset();
        FillTable();
        emit LayersChanged();
    }
    PhaseStatus->setText(Tr("Вычисление..."));
    // The running job is stopped and the request waits, replacing any earlier parked one;
    // OnFinished or OnFailed starts it.
    if (job_.Running()) {
        pending_ = std::move(request);
        job_.Stop();
    } else {
        Start(std::move(request));
    }
}

void TPhasePanel::RefreshLater()
{
    // Nothing is scheduled while every layer is off.
    if (AnyLayer())
        refreshTimer_->start();
}

void TPhasePanel::Start(TPhaseRequest request)
{
    // The request moves into the job; a stopped computation adds no batch, so its partial layers
    // are never shown.
    job_.Start(
        [request = std::move(request)](std::stop_token stop, TProgress<TPhaseLayers>& progress) {
            TPhaseLayers layers = ComputePhaseLayers(request, stop);
            if (!layers.Stopped)
                progress.Add(std::move(layers));
        });
}

void TPhasePanel::StopClick()
{
    refreshTimer_->stop();
    // With nothing running or parked, the status is left as it is.
    if (!job_.Running() && !pending_)
        return;
    ++generation_;  // whatever is on its way is for nothing now
    pending_.reset();
    job_.Stop();
    PhaseStatus->setText(Tr("Остановлено"));
}

// A refresh still waiting on the timer is run first, so the wait covers it; the loop continues
// while finishing one job starts the parked one.
void TPhasePanel::WaitForLayers()
{
    if (refreshTimer_->isActive())
        Refresh();
    while (job_.Running())
        job_.Wait();
}

void TPhasePanel::Abandon() noexcept
{
    // The parked request goes first so nothing starts again.
    pending_.reset();
    job_.Abandon();
}

// Status: the problem text if any, else the equilibrium count when equilibria or separatrices were
// asked; a note on non-isolated equilibria is appended either way.
void TPhasePanel::TakeLayers(TPhaseLayers layers)
{
    layers_ = std::move(layers);
    shown_ = latest_;
    QString status;
    if (!layers_->Problem.empty())
        status = ToQString(layers_->Problem);
    else if (shown_.Equilibria || shown_.Separatrices)
        status = Tr("Равновесий") + ": " + QString::number(layers_->Equilibria.size());
    if (layers_->NonIsolated)
        status += ". " + Tr("Есть неизолированные равновесия: показаны некоторые из них");
    PhaseStatus->setText(status);
    FillTable();
    emit LayersChanged();
}

// Headers name the variables of shown_; rows appear only when the held layers include equilibria.
void TPhasePanel::FillTable()
{
    EquilibriumTable->setRowCount(0);
    EquilibriumLabel->clear();
    EquilibriumTable->setHorizontalHeaderLabels(
        {ToQString(VariableName(shown_.I)), ToQString(VariableName(shown_.J)), Tr("Тип")});
    if (!layers_ || !shown_.Equilibria)
        return;
    for (const TEquilibrium& point : layers_->Equilibria) {
        const int row = EquilibriumTable->rowCount();
        EquilibriumTable->insertRow(row);
        EquilibriumTable->setItem(
            row, 0, new QTableWidgetItem(QString::number(point.Y[std::size_t(shown_.I)], 'g', 6)));
        EquilibriumTable->setItem(
            row, 1, new QTableWidgetItem(QString::number(point.Y[std::size_t(shown_.J)], 'g', 6)));
        EquilibriumTable->setItem(row, 2,
                                  new QTableWidgetItem(ToQString(EquilibriumKindText(point.Type))));
    }
}

void TPhasePanel::ShowEquilibrium(std::size_t index)
{
    if (!layers_ || index >= layers_->Equilibria.size())
        return;
    const TEquilibrium& point = layers_->Equilibria[index];
    // setCurrentCell fires currentCellChanged, which calls back here; the row then matches index,
    // so the second call does not set it again.
    if (EquilibriumTable->currentRow() != int(index))
        EquilibriumTable->setCurrentCell(int(index), 0);
    QString text;
    // Lists every variable's value to ten digits, then the eigenvalues and the kind.
    for (std::size_t k = 0; k < point.Y.size(); ++k)
        text +=
            ToQString(VariableName(int(k))) + " = " + QString::number(point.Y[k], 'g', 10) + "\n";
    text += "λ: " + ToQString(EigenvaluesText(point)) + "\n";
    text += ToQString(EquilibriumKindText(point.Type));
    EquilibriumLabel->setText(text);
}

QString TPhasePanel::EquilibriumDetails() const
{
    return EquilibriumLabel->text();
}

bool TPhasePanel::Backward() const
{
    return BackwardCheck->isChecked();
}

// A trajectory not started by a click keeps the line colour; one started by a click takes a
// palette colour picked by its Serial.
QColor TPhasePanel::TrajectoryColour(const TTrajectory& trajectory, QColor line)
{
    static const std::array<QColor, 8> palette{
        QColor(0, 255, 255),   QColor(255, 160, 200), QColor(255, 255, 255), QColor(160, 255, 120),
        QColor(200, 160, 255), QColor(255, 200, 100), QColor(120, 200, 255), QColor(255, 120, 120),
    };
    if (!trajectory.FromClick)
        return line;
    // Apart from the line colour by this much in red, green and blue together.
    constexpr int Apart = 180;
    std::vector<QColor> usable;
    for (const QColor& colour : palette)
        if (std::abs(colour.red() - line.red()) + std::abs(colour.green() - line.green()) +
                std::abs(colour.blue() - line.blue()) >=
            Apart)
            usable.push_back(colour);
    // With fewer than two colours far enough from the line, the whole palette is used.
    if (usable.size() < 2)
        usable.assign(palette.begin(), palette.end());
    return usable[std::size_t(trajectory.Serial) % usable.size()];
}

// An entry appears only for a layer both computed for shown_ and still checked; a separatrix entry
// appears only when a branch of that stability exists.
std::vector<TLegendEntry> TPhasePanel::Legend() const
{
    std::vector<TLegendEntry> legend;
    if (!layers_)
        return legend;
    if (shown_.Nullclines && NullclineCheck->isChecked() && layers_->HasNullclines)
        for (int k = 0; k < 2; ++k)
            legend.push_back({ToQString(VariableName(k == 0 ? shown_.I : shown_.J)) + "' = 0",
                              NullclineColour(k)});
    if (shown_.Separatrices && SeparatrixCheck->isChecked())
        for (const bool stable : {true, false})
            if (std::any_of(layers_->Separatrices.begin(), layers_->Separatrices.end(),
                            [stable](const auto& branch) { return branch.Stable == stable; }))
                legend.push_back(
                    {Tr(stable ? "Устойчивые сепаратрисы" : "Неустойчивые сепаратрисы"),
                     SeparatrixColour(stable)});
    return legend;
}

void TPhasePanel::NameStartFields(int i, int j)
{
    const std::pair<QLabel*, QLineEdit*> fields[] = {{StartILabel, StartIEdit},
                                                     {StartJLabel, StartJEdit}};
    for (const auto& [label, edit] : fields) {
        const QString name = ToQString(VariableName(label == StartILabel ? i : j));
        label->setText(name + " =");
        edit->setToolTip(Tr("Начальное значение") + " " + name);
    }
}

QColor TPhasePanel::NullclineColour(int which)
{
    return which == 0 ? QColor(255, 128, 0) : QColor(0, 150, 255);
}

QColor TPhasePanel::SeparatrixColour(bool stable)
{
    return stable ? QColor(255, 0, 255) : QColor(255, 60, 60);
}

// Rows holds variable k at index k + 1; the size check keeps index max(i, j) + 1 in range, and a
// negative index falls back to the plain caption.
void TPhasePanel::SetTrajectories(const std::vector<TTrajectory>& trajectories, int i, int j,
                                  QColor line)
{
    if (i >= 0 && j >= 0)
        NameStartFields(i, j);
    const int current = TrajectoryList->currentRow();
    TrajectoryList->clear();
    for (const TTrajectory& trajectory : trajectories) {
        QString text;
        if (trajectory.Rows.size() > std::size_t(std::max(i, j) + 1) && i >= 0 && j >= 0)
            text = ToQString(VariableName(i)) + " = " +
                   QString::number(trajectory.Rows[std::size_t(i + 1)], 'g', 6) + ", " +
                   ToQString(VariableName(j)) + " = " +
                   QString::number(trajectory.Rows[std::size_t(j + 1)], 'g', 6);
        else
            text = Tr("Траектория");
        if (trajectory.Backward)
            text += " (" + Tr("назад") + ")";
        QPixmap swatch(12, 12);
        swatch.fill(TrajectoryColour(trajectory, line));
        {
            // A rim, so that a white or pale curve shows on the list's light background too.
            QPainter rim(&swatch);
            rim.setPen(Qt::darkGray);
            rim.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
        }
        TrajectoryList->addItem(new QListWidgetItem(QIcon(swatch), text));
    }
    // Keeps the previous selection where it still exists, else the last row; an empty list gives
    // -1.
    TrajectoryList->setCurrentRow(std::min(current, TrajectoryList->count() - 1));
    RemoveButton->setEnabled(TrajectoryList->count() > 0);
}

void TPhasePanel::StartClick()
{
    double yi = 0, yj = 0;
    const std::string ti = TrimStr(ToUtf8(StartIEdit->text())),
                      tj = TrimStr(ToUtf8(StartJEdit->text()));
    // Reports the first field that does not parse: ti is parsed again to choose which text to
    // show.
    if (!StrToReal(ti, yi) || !StrToReal(tj, yj)) {
        PhaseStatus->setText(ToQString(TranslateMsg("Неверное число") + ": \"" +
                                       (StrToReal(ti, yi) ? tj : ti) + "\""));
        return;
    }
    emit StartRequested(yi, yj);
}

void TPhasePanel::Draw(QPainter& p, const TPlotMap& map) const
{
    if (!layers_)
        return;
    const QRectF& a = map.Area();
    const TView& v = map.View();
    // sx and sy are pixels per unit of plane along each axis.
    const double sx = a.width() / (v.XMax - v.XMin), sy = a.height() / (v.YMax - v.YMin);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (shown_.Field && FieldCheck->isChecked() && !layers_->Field.empty()) {
        // Arrow spacing in pixels for the grid the held layers were computed on, taking the
        // tighter of the two directions.
        const double cell = std::min(shown_.RangeI.Width() * sx / shown_.FieldCountI,
                                     shown_.RangeJ.Width() * sy / shown_.FieldCountJ);
        p.setPen(QPen(FieldColour, 1));
        for (const TFieldVector& f : layers_->Field) {
            if (!f.Defined || !(f.Magnitude > 0) || !std::isfinite(f.Magnitude))
                continue;
            // Pixel y grows downwards, so the vertical component is negated before the direction
            // is normalised.
            QPointF d(f.Di * sx, -f.Dj * sy);
            const double length = std::hypot(d.x(), d.y());
            if (!(length > 0) || !std::isfinite(length))
                continue;
            d /= length;
            // Each arrow spans 0.8 of a cell so neighbours do not touch; with speed scaling, a
            // cell of 36 gives half 14.4, a vector at half the top speed gets 7.2, and one below a
            // tenth of it stays at 1.44.
            double half = 0.4 * cell;
            if (SpeedCheck->isChecked() && layers_->MaxSpeed > 0)
                half *= std::max(0.1, f.Magnitude / layers_->MaxSpeed);
            DrawArrow(p, map.ToPixel(f.At.Yi, f.At.Yj), d, half);
        }
    }
    if (shown_.Nullclines && NullclineCheck->isChecked() && layers_->HasNullclines)
        for (int k = 0; k < 2; ++k) {
            p.setPen(QPen(NullclineColour(k), 1.5));
            for (const TPolyline& branch : layers_->Nullclines[std::size_t(k)].Branches)
                p.drawPolyline(Pixels(branch.Points, branch.Closed, map));
        }
    if (shown_.Separatrices && SeparatrixCheck->isChecked())
        for (const TPhaseLayers::TBranch& branch : layers_->Separatrices) {
            // Dashed lines set the separatrices apart from the solid nullclines.
            p.setPen(QPen(SeparatrixColour(branch.Stable), 1.5, Qt::DashLine));
            p.drawPolyline(Pixels(branch.Points, false, map));
        }
}

void TPhasePanel::DrawMarkers(QPainter& p, const TPlotMap& map) const
{
    if (!layers_)
        return;
    p.setRenderHint(QPainter::Antialiasing, true);
    // Saddle crosses show with the separatrix layer alone, so each branch keeps the point it
    // leaves from.
    const bool markers = shown_.Equilibria && EquilibriumCheck->isChecked();
    const bool saddles = shown_.Separatrices && SeparatrixCheck->isChecked();
    if (markers || saddles)
        for (const TEquilibrium& point : layers_->Equilibria) {
            if (!markers && MarkerKindOf(point.Type) != TMarkerKind::Cross)
                continue;
            DrawMarker(p,
                       map.ToPixel(point.Y[std::size_t(shown_.I)], point.Y[std::size_t(shown_.J)]),
                       MarkerKindOf(point.Type));
        }
}

// Returns the nearest equilibrium within MarkerHitPixels of the click; the <= lets a later marker
// at an equal distance win.
std::optional<std::size_t> TPhasePanel::MarkerAt(const TPlotMap& map, QPointF pixel) const
{
    if (!layers_ || !shown_.Equilibria || !EquilibriumCheck->isChecked())
        return std::nullopt;
    std::optional<std::size_t> best;
    double nearest = MarkerHitPixels;
    for (std::size_t k = 0; k < layers_->Equilibria.size(); ++k) {
        const TEquilibrium& point = layers_->Equilibria[k];
        const QPointF at =
            map.ToPixel(point.Y[std::size_t(shown_.I)], point.Y[std::size_t(shown_.J)]);
        const double distance = std::hypot(at.x() - pixel.x(), at.y() - pixel.y());
        if (distance <= nearest) {
            nearest = distance;
            best = k;
        }
    }
    return best;
}

}  // namespace dovev
