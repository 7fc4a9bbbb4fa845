#include "klv/chaospanel.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "klv/chaosrun.h"
#include "klv/solverun.h"
#include "localisation/qtranslate.h"
#include "platform/qtext.h"
#include "solver/compiledsys.h"
#include "solver/jacobian.h"
#include "ui/controls.h"
#include "ui/guard.h"

namespace dovev {

namespace {

using platform::ToQString;

QString Number(double value, int digits = 6)
{
    return QString::number(value, 'g', digits);
}

// A fraction of the work done as the label shows it while the job runs.
QString Percent(const char* what, double fraction)
{
    return Tr(what) + " " + QString::number(int(std::clamp(fraction, 0.0, 1.0) * 100)) + "%";
}

}  // namespace

TSpectrumPage::TSpectrumPage(QWidget* parent) : TPlotView(parent)
{
    setObjectName("SpectrumPage");
}

QColor TSpectrumPage::CurveColour(std::size_t k)
{
    static const QColor palette[] = {QColor(255, 80, 80),   QColor(80, 220, 80),
                                     QColor(90, 160, 255),  QColor(255, 220, 60),
                                     QColor(230, 120, 255), QColor(80, 230, 230)};
    return palette[k % std::size(palette)];
}

void TSpectrumPage::SetHistory(const std::vector<TSpectrumSample>& history)
{
    points_.clear();
    for (const TSpectrumSample& sample : history) {
        points_.resize(std::max(points_.size(), sample.Exponents.size()));
        for (std::size_t k = 0; k < sample.Exponents.size(); ++k)
            points_[k].push_back({sample.X, sample.Exponents[k]});
    }
    std::vector<TPlotCurve> curves;
    for (std::size_t k = 0; k < points_.size(); ++k)
        curves.push_back({points_[k], false, CurveColour(k)});
    SetCurves(std::move(curves));
    FitToData();
}

TChaosPanel::TChaosPanel(QWidget* parent) : QGroupBox(QString::fromUtf8("Аттрактор"), parent)
{
    setObjectName("ChaosPanel");
    auto* column = new QVBoxLayout(this);
    AttractorButton = MakeCaptioned<QPushButton>("AttractorButton", "&Вид множества");
    AttractorLabel = MakeNamed<QLabel>("AttractorLabel", this);
    SpectrumButton = MakeCaptioned<QPushButton>("SpectrumButton", "Спектр &Ляпунова");
    SpectrumLabel = MakeNamed<QLabel>("SpectrumLabel", this);
    StopButton = MakeCaptioned<QPushButton>("ChaosStopButton", "Остан&овить");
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

    attractorJob_.OnBatch = [this](std::vector<double> batch) {
        AttractorLabel->setText(Percent("Поиск...", batch.back()));
    };
    attractorJob_.OnFinished = [this](bool) { ShowAttractor(); };
    attractorJob_.OnFailed = [this](std::exception_ptr error) {
        found_.reset();
        AttractorLabel->setText(ToQString(TranslatedSolveMessage(FailedSolveOutcome(error, 0))));
        UpdateButtons();
    };
    spectrumJob_.OnFinished = [this](bool) { ShowSpectrum(); };
    spectrumJob_.OnFailed = [this](std::exception_ptr error) {
        measured_.reset();
        SpectrumLabel->setText(ToQString(TranslatedSolveMessage(FailedSolveOutcome(error, 0))));
        UpdateButtons();
    };
    UpdateButtons();
}

TChaosPanel::~TChaosPanel()
{
    Abandon();
}

void TChaosPanel::FillMenu(QMenu* menu)
{
    menu->addSeparator();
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
        connect(action, &QAction::triggered, this,
                Guarded([this, command = item.Command] { (this->*command)(); }));
    }
}

void TChaosPanel::FindAttractor()
{
    if (attractorJob_.Running())
        return;
    const std::optional<TDynSys> sys = Source ? Source() : std::nullopt;
    if (!sys)
        return;
    std::string error;
    std::optional<TPeriodOptions> options = WindowPeriodOptions(*sys, error);
    std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(*sys);
    if (!options || !compiled) {
        AttractorLabel->setText(Tr(options ? "Уравнения не компилируются" : error));
        return;
    }
    std::vector<double> y0(sys->Y0.begin(), sys->Y0.begin() + sys->EqCount);
    found_.reset();
    AttractorLabel->setText(Tr("Поиск..."));
    attractorJob_.Start([this, options = *options, compiled = std::move(*compiled),
                         y0 = std::move(y0)](std::stop_token stop, TProgress<double>& progress) {
        found_ = AttractingSet(
            compiled, y0, options, [&progress](double fraction) { progress.Add(fraction); }, stop);
    });
    UpdateButtons();
}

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
    std::optional<TCompiledJacobian> jacobian = CompileJacobian(*sys);
    if (!options) {
        SpectrumLabel->setText(Tr(error));
        return;
    }
    if (!compiled || !jacobian) {
        SpectrumLabel->setText(Tr("У уравнений нет точных производных"));
        return;
    }
    std::vector<double> y0(sys->Y0.begin(), sys->Y0.begin() + sys->EqCount);
    measured_.reset();
    SpectrumLabel->setText(Tr("Вычисление спектра..."));
    spectrumJob_.Start([this, options = *options, compiled = std::move(*compiled),
                        jacobian = std::move(*jacobian),
                        y0 = std::move(y0)](std::stop_token stop, TProgress<double>&) {
        measured_ = LyapunovSpectrum(compiled, jacobian, y0, options, stop);
    });
    UpdateButtons();
}

void TChaosPanel::StopClick()
{
    attractorJob_.Stop();
    spectrumJob_.Stop();
}

void TChaosPanel::WaitForJobs()
{
    attractorJob_.Wait();
    spectrumJob_.Wait();
}

void TChaosPanel::Abandon() noexcept
{
    attractorJob_.Abandon();
    spectrumJob_.Abandon();
}

void TChaosPanel::ShowAttractor()
{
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
    spectrum_ = std::exchange(measured_, std::nullopt);
    UpdateButtons();
    if (!spectrum_)
        return;
    const TLyapunovSpectrum& s = *spectrum_;
    if (Page != nullptr)
        Page->SetHistory(s.History);
    QString text;
    switch (s.Kind) {
    case TLyapunovSpectrum::Done:
        for (std::size_t k = 0; k < s.Exponents.size(); ++k)
            text += QString::fromUtf8("λ") + QString::number(k + 1) + " = " +
                    Number(s.Exponents[k]) + " ± " + Number(s.Errors[k], 2) + "\n";
        text += Tr("Сумма") + " = " + Number(s.Sum) + " ± " + Number(s.SumError, 2) + "\n";
        text += Tr("Размерность Каплана-Йорке") + " = " + Number(s.Dimension) + " ± " +
                Number(s.DimensionError, 2);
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

void TChaosPanel::UpdateButtons()
{
    AttractorButton->setEnabled(!attractorJob_.Running());
    SpectrumButton->setEnabled(!spectrumJob_.Running());
    StopButton->setEnabled(Busy());
}

}  // namespace dovev
