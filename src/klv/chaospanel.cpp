/*
 * Runs two background analyses of the trajectory from the panel's current values: what kind of set
 * it settles on, and its Lyapunov spectrum. The panel shows each result in a label, and the
 * spectrum also on TSpectrumPage. Each Find method takes a system from Source, builds options with
 * chaosrun and compiles the equations, then starts a TBackgroundJob whose worker writes into
 * found_ or measured_. The job's OnFinished and OnFailed callbacks move that result into
 * attractor_ or spectrum_ and show it. ValuesChanged marks a running job stale so its end shows
 * nothing, and an attractor search asked for meanwhile starts once the stale one ends.
 */
#include "klv/chaospanel.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "klv/chaosrun.h"
#include "klv/solverun.h"
#include "localisation/qtranslate.h"
#include "platform/qtext.h"
#include "solver/compiledsys.h"
#include "solver/jacobian.h"
#include "sysdesc/exprprint.h"
#include "ui/controls.h"
#include "ui/guard.h"

namespace dovev {

namespace {

using platform::ToQString;

// Formats with 'g' and `digits` significant digits, so with the default 6, 0.0123456789 becomes
// "0.0123457".
QString Number(double value, int digits = 6)
{
    return QString::number(value, 'g', digits);
}

// k counts from zero and the name from one: k = 0 gives "λ1".
QString ExponentName(std::size_t k)
{
    return QString::fromUtf8("λ") + QString::number(k + 1);
}

// "λk = value ± error", as the panel and the legend of the page write an exponent.
QString ExponentText(std::size_t k, double value, double error)
{
    // For example, k = 0, value 0.9056, error 0.0012 gives "λ1 = 0.9056 ± 0.0012", with the error
    // cut to two significant digits.
    return ExponentName(k) + " = " + Number(value) + " ± " + Number(error, 2);
}

// A fraction of the work done as the label shows it while the job runs.
QString Percent(const char* what, double fraction)
{
    // The fraction is clamped to 0..1 and then truncated, not rounded: 0.456 shows 45%, and
    // anything past the ends shows 0% or 100%.
    return Tr(what) + " " + QString::number(int(std::clamp(fraction, 0.0, 1.0) * 100)) + "%";
}

}  // namespace

TSpectrumPage::TSpectrumPage(QWidget* parent) : TPlotView(parent)
{
    setObjectName("SpectrumPage");
}

// Takes the window's style by value and overrides only the two axis titles; Show later rebuilds
// the legend on top of whatever style is set here.
void TSpectrumPage::SetStyle(TPlotStyle style)
{
    style.TitleX = "X";
    style.TitleY = Tr("Оценки показателей Ляпунова");
    TPlotView::SetStyle(style);
}

// The first branch gives up to six fixed colours. Above six, the hue is 360*k/count in integer
// arithmetic: for 8 curves, k = 3 gives hue 135.
QColor TSpectrumPage::CurveColour(std::size_t k, std::size_t count)
{
    // Up to six: the plainest colours; more: hues spread evenly round the circle.
    static const QColor palette[] = {QColor(255, 80, 80),   QColor(80, 220, 80),
                                     QColor(90, 160, 255),  QColor(255, 220, 60),
                                     QColor(230, 120, 255), QColor(80, 230, 230)};
    // The modulo keeps the index inside the palette even if k is not below count.
    if (count <= std::size(palette))
        return palette[k % std::size(palette)];
    return QColor::fromHsv(int(360 * k / count), 170, 255);
}

void TSpectrumPage::Show(const TLyapunovSpectrum& spectrum)
{
    // The history is kept as given so that Csv and Empty can read it after Show returns.
    history_ = spectrum.History;
    points_.clear();
    for (const TSpectrumSample& sample : history_) {
        // points_ grows to the widest sample seen, so a sample with more exponents adds curves; a
        // shorter sample adds no point to the curves past its length.
        points_.resize(std::max(points_.size(), sample.Exponents.size()));
        for (std::size_t k = 0; k < sample.Exponents.size(); ++k)
            points_[k].push_back({sample.X, sample.Exponents[k]});
    }
    // The legend carries values only when the run finished and gives a value and an error for
    // every curve; otherwise it shows names alone, so Exponents and Errors are never indexed past
    // their size.
    const bool done = spectrum.Kind == TLyapunovSpectrum::Done &&
                      spectrum.Exponents.size() == points_.size() &&
                      spectrum.Errors.size() == points_.size();
    std::vector<TPlotCurve> curves;
    // Starts from the page's current style, titles included, and empties only the legend, which
    // the loop refills one entry per curve in the curve's colour.
    TPlotStyle style = Style();
    style.Legend.clear();
    for (std::size_t k = 0; k < points_.size(); ++k) {
        const QColor colour = CurveColour(k, points_.size());
        curves.push_back({points_[k], false, colour});
        style.Legend.push_back(
            {done ? ExponentText(k, spectrum.Exponents[k], spectrum.Errors[k]) : ExponentName(k),
             colour});
    }
    // Calls the base class directly: the titles are already in Style(), and only the legend
    // changed.
    TPlotView::SetStyle(style);
    SetCurves(std::move(curves));
    // The view is refitted after the curves are replaced, so an empty spectrum or a new one is
    // framed from its own data.
    FitToData();
}

void TSpectrumPage::Clear()
{
    // An empty spectrum has no history, so history_ and points_ end empty, the page draws no
    // curves and no legend, and Empty() turns true.
    Show({});
}

// The header has one column per curve, but each row holds only as many values as that sample has.
// For two exponents the first line is "X,λ1,λ2".
std::string TSpectrumPage::Csv() const
{
    std::string out = "X";
    for (std::size_t k = 0; k < points_.size(); ++k)
        out += "," + ExponentName(k).toStdString();
    out += "\n";
    for (const TSpectrumSample& sample : history_) {
        out += ShortestRealText(sample.X);
        for (const double value : sample.Exponents)
            out += "," + ShortestRealText(value);
        out += "\n";
    }
    return out;
}

// Builds the column of buttons and labels, wires each button through Guarded, and sets the
// callbacks of both jobs. The callbacks capture this, which holds because the jobs are members of
// the panel.
TChaosPanel::TChaosPanel(QWidget* parent) : QGroupBox(QString::fromUtf8("Аттрактор"), parent)
{
    setObjectName("ChaosPanel");
    auto* column = new QVBoxLayout(this);
    AttractorButton = MakeCaptioned<QPushButton>("AttractorButton", "&Вид множества");
    AttractorLabel = MakeNamed<QLabel>("AttractorLabel", this);
    SpectrumButton = MakeCaptioned<QPushButton>("SpectrumButton", "Спектр &Ляпунова");
    SpectrumLabel = MakeNamed<QLabel>("SpectrumLabel", this);
    StopButton = MakeCaptioned<QPushButton>("ChaosStopButton", "Остан&овить анализ");
    // Both labels wrap and can be selected with the mouse, so a result can be copied out.
    for (QLabel* label : {AttractorLabel, SpectrumLabel}) {
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    column->addWidget(AttractorButton);
    column->addWidget(AttractorLabel);
    column->addWidget(SpectrumButton);
    column->addWidget(SpectrumLabel);
    column->addWidget(StopButton);
    connect(AttractorButton, &QPushButton::clicked, this, Guarded([this] { FindAttractor(); }));
    connect(SpectrumButton, &QPushButton::clicked, this, Guarded([this] { FindSpectrum(); }));
    connect(StopButton, &QPushButton::clicked, this, Guarded([this] { StopClick(); }));

    // Each batch holds the fractions the worker reported since the last one; the last is the
    // newest and is shown as a percentage. The spectrum job gets no OnBatch, because its worker
    // reports no progress.
    attractorJob_.OnBatch = [this](std::vector<double> batch) {
        AttractorLabel->setText(Percent("Поиск...", batch.back()));
    };
    // The bool is ignored. A stale job's result is dropped, and a waiting search may start in its
    // place; otherwise the result is shown.
    attractorJob_.OnFinished = [this](bool) {
        if (!DroppedStaleAttractor())
            ShowAttractor();
    };
    // A failure that is not stale clears found_ so no partial result survives. The exception
    // becomes a solve outcome at X = 0 and is shown translated in the label.
    attractorJob_.OnFailed = [this](std::exception_ptr error) {
        if (DroppedStaleAttractor())
            return;
        found_.reset();
        AttractorLabel->setText(ToQString(TranslatedSolveMessage(FailedSolveOutcome(error, 0))));
        UpdateButtons();
    };
    // Same handling as the attractor job's end, but a stale spectrum never starts again on its
    // own.
    spectrumJob_.OnFinished = [this](bool) {
        if (!DroppedStaleSpectrum())
            ShowSpectrum();
    };
    // Same as the attractor's failure: the partial result is cleared and the message is shown in
    // the spectrum label.
    spectrumJob_.OnFailed = [this](std::exception_ptr error) {
        if (DroppedStaleSpectrum())
            return;
        measured_.reset();
        SpectrumLabel->setText(ToQString(TranslatedSolveMessage(FailedSolveOutcome(error, 0))));
        UpdateButtons();
    };
    // No job runs yet, so both Find buttons start enabled and Stop starts disabled.
    UpdateButtons();
}

TChaosPanel::~TChaosPanel()
{
    // Both jobs are abandoned before any member goes, since their workers write into found_ and
    // measured_ of this panel.
    Abandon();
}

void TChaosPanel::FillMenu(QMenu* menu)
{
    menu->addSeparator();
    // A local table for the two menu items, each running the same member the matching button runs,
    // with F7 and F8 as shortcuts.
    const struct {
        const char* Name;
        const char* Text;
        QKeySequence Keys;
        void (TChaosPanel::*Command)();
    } items[] = {
        {"AttractorAction", "&Вид множества", QKeySequence(Qt::Key_F7),
         &TChaosPanel::FindAttractor},
        {"SpectrumAction", "Спектр &Ляпунова", QKeySequence(Qt::Key_F8),
         &TChaosPanel::FindSpectrum},
    };
    for (const auto& item : items) {
        QAction* action = AddNamedAction(menu, item.Name, item.Text);
        action->setShortcut(item.Keys);
        // The member pointer is captured by value for each item, so each action calls its own
        // command.
        connect(action, &QAction::triggered, this,
                Guarded([this, command = item.Command] { (this->*command)(); }));
    }
}

void TChaosPanel::FindAttractor()
{
    // If the running search is for values that have since changed, the new search is remembered
    // and started when the stale one ends. If the running search is still current, attractorAgain_
    // becomes false and the press does nothing.
    if (attractorJob_.Running()) {
        // A search for values that are gone ends first; then the new values are searched.
        attractorAgain_ = attractorStale_;
        return;
    }
    // With no Source, or a Source that returns nothing, nothing happens; the window's Source shows
    // its own message box for invalid values.
    const std::optional<TDynSys> sys = Source ? Source() : std::nullopt;
    if (!sys)
        return;
    std::string error;
    // Both the options and the compile are tried before either is checked; `error` is filled only
    // when the options fail.
    std::optional<TPeriodOptions> options = WindowPeriodOptions(*sys, error);
    std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(*sys);
    if (!options || !compiled) {
        // Missing options take precedence and show their Russian message translated; otherwise the
        // compile failed and that message is shown.
        AttractorLabel->setText(Tr(options ? "Уравнения не компилируются" : error));
        return;
    }
    // The first EqCount entries of Y0 are copied into the start state, which the worker gets by
    // value.
    std::vector<double> y0(sys->Y0.begin(), sys->Y0.begin() + sys->EqCount);
    // Records which values this search is for; ValuesChanged compares later values against it.
    attractorFor_ = sys;
    // Cleared before the start so that no earlier result can be taken as this search's.
    found_.reset();
    AttractorLabel->setText(Tr("Поиск..."));
    // The worker owns copies of the options, the compiled system and the start, so it touches no
    // panel field except found_. Each progress fraction it reports reaches OnBatch.
    attractorJob_.Start([this, options = *options, compiled = std::move(*compiled),
                         y0 = std::move(y0)](std::stop_token stop, TProgress<double>& progress) {
        found_ = AttractingSet(
            compiled, y0, options, [&progress](double fraction) { progress.Add(fraction); }, stop);
    });
    // With the job running, the Attractor button turns off and Stop turns on.
    UpdateButtons();
}

// Unlike FindAttractor, a press while the spectrum job runs is ignored even when that job is
// stale; no second run is queued.
void TChaosPanel::FindSpectrum()
{
    if (spectrumJob_.Running())
        return;
    const std::optional<TDynSys> sys = Source ? Source() : std::nullopt;
    if (!sys)
        return;
    std::string error;
    std::optional<TSpectrumOptions> options = WindowSpectrumOptions(*sys, error);
    std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(*sys);
    // The Jacobian is compiled as well, because the spectrum integrates tangent vectors along with
    // the trajectory.
    std::optional<TCompiledJacobian> jacobian = CompileJacobian(*sys);
    if (!options) {
        SpectrumLabel->setText(Tr(error));
        return;
    }
    // Either compile failing gives the same message, that the equations have no exact derivatives.
    if (!compiled || !jacobian) {
        SpectrumLabel->setText(Tr("У уравнений нет точных производных"));
        return;
    }
    std::vector<double> y0(sys->Y0.begin(), sys->Y0.begin() + sys->EqCount);
    spectrumFor_ = sys;
    measured_.reset();
    SpectrumLabel->setText(Tr("Вычисление спектра..."));
    // The worker reports no progress; it passes only the stop token on to LyapunovSpectrum, and
    // its result lands in measured_.
    spectrumJob_.Start([this, options = *options, compiled = std::move(*compiled),
                        jacobian = std::move(*jacobian),
                        y0 = std::move(y0)](std::stop_token stop, TProgress<double>&) {
        measured_ = LyapunovSpectrum(compiled, jacobian, y0, options, stop);
    });
    UpdateButtons();
}

namespace {

// The values a search depends on: the start, the parameters, the interval, the method and the
// tolerance.
bool SameValues(const std::optional<TDynSys>& a, const TDynSys& b)
{
    // An empty `a`, meaning no search yet or one reset by ValuesChanged, never matches, so any
    // values count as changed. The equations and EqCount are not compared.
    return a && a->Y0 == b.Y0 && a->C == b.C && a->X0 == b.X0 && a->X1 == b.X1 &&
           a->Dflt2 == b.Dflt2 && a->Dflt6 == b.Dflt6;
}

}  // namespace

// Each kind is checked on its own. On a change, the old result and label go at once, and a running
// job is marked stale and asked to stop, so its end shows nothing. The spectrum side also clears
// the page and emits SpectrumChanged so the window can update its Save data action.
void TChaosPanel::ValuesChanged(const TDynSys& sys)
{
    if (!SameValues(attractorFor_, sys)) {
        // Until a new search records its values, every later call counts as a change as well.
        attractorFor_.reset();
        if (attractorJob_.Running()) {
            attractorStale_ = true;
            // A restart asked for against older values is dropped; a press after this line asks
            // again.
            attractorAgain_ = false;
            attractorJob_.Stop();
        }
        attractor_.reset();
        AttractorLabel->clear();
    }
    if (!SameValues(spectrumFor_, sys)) {
        spectrumFor_.reset();
        if (spectrumJob_.Running()) {
            spectrumStale_ = true;
            spectrumJob_.Stop();
        }
        spectrum_.reset();
        SpectrumLabel->clear();
        if (Page != nullptr)
            Page->Clear();
        emit SpectrumChanged();
    }
}

// std::exchange reads and clears the flag in one step, so each stale end is dropped exactly once.
// The partial result is discarded and, if a search was asked for meanwhile, it starts here;
// attractorAgain_ is cleared before that call. Returns true so the caller shows nothing.
bool TChaosPanel::DroppedStaleAttractor()
{
    if (!std::exchange(attractorStale_, false))
        return false;
    found_.reset();
    UpdateButtons();
    if (std::exchange(attractorAgain_, false))
        FindAttractor();
    return true;
}

// Same as the attractor's case, without any restart.
bool TChaosPanel::DroppedStaleSpectrum()
{
    if (!std::exchange(spectrumStale_, false))
        return false;
    measured_.reset();
    UpdateButtons();
    return true;
}

// Only asks both jobs to stop; their ends arrive through the callbacks set in the constructor.
void TChaosPanel::StopClick()
{
    attractorJob_.Stop();
    spectrumJob_.Stop();
}

// A Wait can return while the end of a stale attractor search starts a new one, so Busy is checked
// again until both jobs are idle.
void TChaosPanel::WaitForJobs()
{
    // The end of a stale search may start the search for the new values: wait for that too.
    while (Busy()) {
        attractorJob_.Wait();
        spectrumJob_.Wait();
    }
}

void TChaosPanel::Abandon() noexcept
{
    attractorJob_.Abandon();
    spectrumJob_.Abandon();
}

void TChaosPanel::ShowAttractor()
{
    // exchange moves the worker's result into attractor_ and leaves found_ empty. When the worker
    // left nothing, the label keeps its last text.
    attractor_ = std::exchange(found_, std::nullopt);
    UpdateButtons();
    if (!attractor_)
        return;
    const TAttractor& a = *attractor_;
    QString text;
    switch (a.Kind) {
    case TAttractor::FixedPoint: {
        QStringList point;
        for (const double y : a.Point)
            point << Number(y, 7);
        text = Tr("Неподвижная точка") + ": (" + point.join("; ") + ")";
        break;
    }
    case TAttractor::Periodic: {
        // As many digits as the error leaves good, and one more.
        const int digits =
            std::clamp(int(std::ceil(std::log10(a.Period / a.PeriodError))) + 1, 3, 17);
        text = Tr("Периодическое") + ", " + Tr("период") + " " + Number(a.Period, digits) + " ± " +
               Number(a.PeriodError, 2) + ", " + Tr("витков") + ": " + QString::number(a.Loops);
        break;
    }
    case TAttractor::Neither:
        text = Tr("Ни неподвижная точка, ни периодическое");
        break;
    case TAttractor::Stopped:
        text = Tr("Остановлено");
        break;
    case TAttractor::Failed:
        text = ToQString(AnalysisFailureText(a.Problem, a.Outcome));
        break;
    }
    AttractorLabel->setText(text);
}

void TChaosPanel::ShowSpectrum()
{
    // The same handover as for the attractor. The page is fed before the label, and
    // SpectrumChanged tells the window the page's data changed.
    spectrum_ = std::exchange(measured_, std::nullopt);
    UpdateButtons();
    if (!spectrum_)
        return;
    const TLyapunovSpectrum& s = *spectrum_;
    if (Page != nullptr)
        Page->Show(s);
    emit SpectrumChanged();
    QString text;
    switch (s.Kind) {
    case TLyapunovSpectrum::Done:
        // Exponents and Errors are indexed together here, one line per exponent.
        for (std::size_t k = 0; k < s.Exponents.size(); ++k)
            text += ExponentText(k, s.Exponents[k], s.Errors[k]) + "\n";
        text += Tr("Сумма") + " = " + Number(s.Sum) + " ± " + Number(s.SumError, 2) + "\n";
        text += Tr("Размерность Каплана-Йорке") + " = " + Number(s.Dimension) + " ± " +
                Number(s.DimensionError, 2);
        // Only a finished spectrum brings its page to the front; stopped or failed runs report
        // only in the label.
        if (ShowPage)
            ShowPage();
        break;
    case TLyapunovSpectrum::Stopped:
        text = Tr("Остановлено") + ", X = " + Number(s.X);
        break;
    case TLyapunovSpectrum::Failed:
        text = ToQString(TranslatedSolveMessage(s.Outcome));
        break;
    case TLyapunovSpectrum::BelowRounding:
        text = Tr("X так велик, что шаг перенормировки теряется в округлении") +
               ", X = " + Number(s.X);
        break;
    case TLyapunovSpectrum::Degenerate:
        text = Tr("Касательные векторы вышли за пределы чисел") + ", X = " + Number(s.X);
        break;
    }
    SpectrumLabel->setText(text);
}

// Each Find button is enabled while its own job is idle, and Stop while either job runs.
void TChaosPanel::UpdateButtons()
{
    AttractorButton->setEnabled(!attractorJob_.Running());
    SpectrumButton->setEnabled(!spectrumJob_.Running());
    StopButton->setEnabled(Busy());
}

}  // namespace dovev
