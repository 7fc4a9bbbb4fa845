#include "klv/sectionpage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "klv/chaosrun.h"
#include "klv/klvpanel.h"
#include "klv/plotview.h"
#include "klv/solverun.h"
#include "localisation/qtranslate.h"
#include "localisation/translate.h"
#include "platform/qtext.h"
#include "sysdesc/exprcheck.h"
#include "sysdesc/textutil.h"
#include "ui/controls.h"
#include "ui/guard.h"

namespace dovev {

namespace {

using platform::ToQString;
using platform::ToUtf8;

constexpr long DefaultCount = 10000;

QComboBox* VariableBox(const char* name, int eqCount, int chosen, QWidget* parent)
{
    auto* box = MakeNamed<QComboBox>(name, parent);
    for (int i = 1; i <= eqCount; ++i)
        box->addItem(ToQString("Y" + IntStr(i)));
    box->setCurrentIndex(std::min(chosen, eqCount - 1));
    return box;
}

// A label whose mnemonic moves the focus to its field.
QLabel* Buddy(const char* text, QWidget* field, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setBuddy(field);
    return label;
}

}  // namespace

TSectionPage::TSectionPage(const TDynSys& sys, QWidget* parent)
    : QWidget(parent), eqCount_(sys.EqCount)
{
    setObjectName("SectionPage");
    SectionEdit = MakeNamed<QLineEdit>("SectionEdit", ToQString("Y1=0"), this);
    DirectionBox = MakeNamed<QComboBox>("DirectionBox", this);
    DirectionBox->addItems({QString::fromUtf8("вверх"), QString::fromUtf8("вниз"),
                            QString::fromUtf8("в обе стороны")});
    SkipEdit = MakeNamed<QLineEdit>("SkipEdit", ToQString(PanelNumber(0)), this);
    SpanEdit = MakeNamed<QLineEdit>("SpanEdit", ToQString(PanelNumber(sys.X1 - sys.X0)), this);
    CountEdit = MakeNamed<QLineEdit>("CountEdit", QString::number(DefaultCount), this);
    AcrossBox = VariableBox("AcrossBox", sys.EqCount, 0, this);
    UpBox = VariableBox("UpBox", sys.EqCount, 1, this);
    ReturnBox = VariableBox("ReturnBox", sys.EqCount, 0, this);
    StartButton = MakeCaptioned<QPushButton>("SectionStartButton", "Постро&ить");
    StopButton = MakeCaptioned<QPushButton>("SectionStopButton", "Стоп");
    StatusLabel = MakeNamed<QLabel>("SectionStatus", this);
    StatusLabel->setWordWrap(true);
    SectionPlot = MakeNamed<TPlotView>("SectionPlot", this);
    ReturnPlot = MakeNamed<TPlotView>("ReturnPlot", this);

    // Two pairs of label and field a row: the page fits into the narrowest window.
    auto* controls = new QGridLayout;
    const std::pair<const char*, QWidget*> fields[] = {
        {"Се&чение", SectionEdit},         {"Направл&ение", DirectionBox},
        {"Переходн&ый процесс", SkipEdit}, {"&Длина", SpanEdit},
        {"Число точе&к", CountEdit},       {"По горизонтали", AcrossBox},
        {"По вертикали", UpBox},           {"Отобра&жение", ReturnBox},
    };
    for (int k = 0; k < int(std::size(fields)); ++k) {
        // Fields as narrow as a few characters at the least: the labels take the room.
        if (auto* box = qobject_cast<QComboBox*>(fields[k].second)) {
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            box->setMinimumContentsLength(4);
        } else {
            fields[k].second->setMinimumWidth(40);
        }
        controls->addWidget(Buddy(fields[k].first, fields[k].second, this), k / 2, k % 2 * 2);
        controls->addWidget(fields[k].second, k / 2, k % 2 * 2 + 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(StartButton);
    buttons->addWidget(StopButton);
    buttons->addWidget(StatusLabel, 1);
    auto* plots = new QHBoxLayout;
    plots->addWidget(SectionPlot, 1);
    plots->addWidget(ReturnPlot, 1);
    auto* column = new QVBoxLayout(this);
    // The page never widens the window: in the narrowest one the plots get narrow instead.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->addLayout(controls);
    column->addLayout(buttons);
    column->addLayout(plots, 1);

    connect(StartButton, &QPushButton::clicked, this, Guarded([this] { StartClick(); }));
    connect(SectionEdit, &QLineEdit::returnPressed, this, Guarded([this] { StartClick(); }));
    connect(StopButton, &QPushButton::clicked, this, Guarded([this] { StopClick(); }));
    for (QComboBox* box : {AcrossBox, UpBox, ReturnBox})
        connect(box, &QComboBox::currentIndexChanged, this, Guarded([this] {
                    Redraw();
                    SectionPlot->FitToData();
                    ReturnPlot->FitToData();
                }));

    job_.OnBatch = [this](std::vector<TSectionPoint> batch) { Take(std::move(batch)); };
    job_.OnFinished = [this](bool) { EndRun(); };
    job_.OnFailed = [this](std::exception_ptr error) {
        run_.reset();
        StatusLabel->setText(ToQString(TranslatedSolveMessage(FailedSolveOutcome(error, 0))));
        UpdateButtons();
    };
    UpdateButtons();
}

TSectionPage::~TSectionPage() = default;

void TSectionPage::FocusSection()
{
    SectionEdit->setFocus();
    SectionEdit->selectAll();
}

void TSectionPage::StartClick()
{
    if (job_.Running())
        return;
    const std::optional<TDynSys> sys = Source ? Source() : std::nullopt;
    if (!sys)
        return;
    const TCrossing directions[] = {TCrossing::Up, TCrossing::Down, TCrossing::Both};
    TSectionText parsed = ParseSection(ToUtf8(SectionEdit->text()), *sys,
                                       directions[std::max(0, DirectionBox->currentIndex())]);
    if (!parsed.Root) {
        StatusLabel->setText(parsed.Code != ExprOk
                                 ? Tr(ExprErrorText(parsed.Code)) + ", " + Tr("позиция") + " " +
                                       QString::number(parsed.Position)
                                 : Tr("Это не сечение: нужно выражение = значение"));
        FocusSection();
        return;
    }
    TSectionOptions options;
    options.X0 = sys->X0;
    double count = 0;
    if (!StrToReal(ToUtf8(SkipEdit->text()), options.Skip) || !(options.Skip >= 0) ||
        !StrToReal(ToUtf8(SpanEdit->text()), options.Span) || !(options.Span > 0) ||
        !StrToReal(ToUtf8(CountEdit->text()), count) || !(count >= 1) ||
        !(count <= double(MaxSectionPoints)) || count != std::floor(count)) {
        StatusLabel->setText(Tr("Переходный процесс не меньше 0, длина больше 0, число точек от 1 "
                                "до 1000000"));
        return;
    }
    options.Count = long(count);
    std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(*sys);
    if (!compiled) {
        StatusLabel->setText(Tr("Уравнения не компилируются"));
        return;
    }
    points_.clear();
    result_.reset();
    run_.reset();
    Redraw();
    SectionPlot->FitToData();
    ReturnPlot->FitToData();
    std::vector<double> y0(sys->Y0.begin(), sys->Y0.begin() + sys->EqCount);
    StatusLabel->setText(Tr("Поиск..."));
    job_.Start([this, compiled = std::move(*compiled), integrator = PanelIntegratorOptions(*sys),
                root = std::move(*parsed.Root), options,
                y0 = std::move(y0)](std::stop_token stop, TProgress<TSectionPoint>& progress) {
        TIntegrator integ(compiled, integrator);
        run_ = PoincareSection(
            integ, y0, root, options,
            [&progress](const TSectionPoint& point) {
                progress.Add(point);
                return true;
            },
            {}, stop);
    });
    UpdateButtons();
}

void TSectionPage::StopClick()
{
    job_.Stop();
}

void TSectionPage::WaitForRun()
{
    job_.Wait();
}

void TSectionPage::Abandon() noexcept
{
    job_.Abandon();
}

void TSectionPage::Take(std::vector<TSectionPoint> batch)
{
    const bool first = points_.empty();
    points_.insert(points_.end(), std::make_move_iterator(batch.begin()),
                   std::make_move_iterator(batch.end()));
    Redraw();
    if (first) {
        SectionPlot->FitToData();
        ReturnPlot->FitToData();
    }
    StatusLabel->setText(Tr("Точек") + ": " + QString::number(points_.size()));
}

void TSectionPage::Redraw()
{
    const std::size_t i = std::size_t(AcrossBox->currentIndex()),
                      j = std::size_t(UpBox->currentIndex());
    plane_.clear();
    for (const TSectionPoint& point : points_)
        plane_.push_back({point.Y[i], point.Y[j]});
    map_.clear();
    for (const TReturnPair& pair : ReturnMap(points_, ReturnBox->currentIndex()))
        map_.push_back({pair.Now, pair.Next});
    SectionPlot->SetCurves({{plane_, false, {}, true}});
    ReturnPlot->SetCurves({{map_, false, {}, true}});

    const QString across = AcrossBox->currentText(), up = UpBox->currentText(),
                  mapped = ReturnBox->currentText();
    TPlotStyle style = SectionPlot->Style();
    style.Title = Tr("Сечение") + " " + SectionEdit->text();
    style.TitleX = across;
    style.TitleY = up;
    SectionPlot->SetStyle(style);
    style.Title = Tr("Отображение последования");
    style.TitleX = mapped + "(k)";
    style.TitleY = mapped + "(k+1)";
    ReturnPlot->SetStyle(style);
}

void TSectionPage::EndRun()
{
    result_ = std::exchange(run_, std::nullopt);
    UpdateButtons();
    if (!result_)
        return;
    QString status = Tr("Точек") + ": " + QString::number(points_.size());
    switch (result_->Kind) {
    case TSectionRun::Done:
        if (points_.empty())
            status = Tr("Сечение не пересечено");
        break;
    case TSectionRun::Stopped:
        status += ". " + Tr("Остановлено") + ", X = " + QString::number(result_->XReached, 'g', 6);
        break;
    case TSectionRun::Failed:
        status +=
            ". " + (result_->Problem.empty() ? ToQString(TranslatedSolveMessage(result_->Outcome))
                                             : QString::fromStdString(result_->Problem));
        break;
    }
    StatusLabel->setText(status);
}

void TSectionPage::UpdateButtons()
{
    StartButton->setEnabled(!job_.Running());
    StopButton->setEnabled(job_.Running());
}

}  // namespace dovev
