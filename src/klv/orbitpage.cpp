/*
 * The orbit-diagram page of the graph window. A wrapping row of controls picks a parameter C_k and
 * its sweep range and count, maxima or a section crossing of one variable, the transient, the
 * points per value, branch following and the thread count. RunClick asks Source for the current
 * system, checks the texts through MakeOrbitSetup, clears what a previous sweep collected and
 * starts job_ with a task that runs OrbitDiagram. Finished columns arrive in batches through
 * OnBatch into Take, which appends dots, counts failed and empty columns and keeps columns_ sorted
 * by sweep index. OnFinished and OnFailed end the run and refresh the buttons and status;
 * SaveDataClick writes columns_ as CSV.
 */
#include "klv/orbitpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <thread>

#include "klv/klvpanel.h"
#include "klv/livevalues.h"
#include "klv/solverun.h"
#include "localisation/qtranslate.h"
#include "localisation/translate.h"
#include "platform/atomicfile.h"
#include "platform/qtext.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"
#include "ui/controls.h"
#include "ui/dialogseam.h"
#include "ui/flowlayout.h"
#include "ui/guard.h"
#include "ui/msgbox.h"

namespace dovev {

namespace {

using platform::ToQString;
using platform::ToUtf8;

// The starting values of the steps and points-per-value spin boxes; MaxThreads also caps the
// thread default taken from hardware_concurrency.
constexpr int DefaultSteps = 200;
constexpr int DefaultCount = 100;
constexpr int MaxThreads = 256;
// A dot of the diagram, in pixels: small enough that the columns of a dense sweep stay apart.
constexpr double DotSize = 2;

// Labels and fields kept together, so that the page wraps between groups, never inside one.
QWidget* Group(std::initializer_list<QWidget*> widgets)
{
    // The group has no parent yet; the flow layout reparents it when it is added.
    auto* group = new QWidget;
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    return group;
}

QLabel* Caption(const char* utf8)
{
    return new QLabel(QString::fromUtf8(utf8));
}

// A field as wide as `sample` and a little more.
QLineEdit* NumberEdit(const char* name, const QString& sample)
{
    auto* edit = MakeNamed<QLineEdit>(name);
    // The width comes from a sample text plus 16 pixels, e.g. "-0.000000" for the range fields, so
    // typical numbers fit without scrolling.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(sample) + 16);
    return edit;
}

QSpinBox* SpinBox(const char* name, int lo, int hi, int value)
{
    auto* box = MakeNamed<QSpinBox>(name);
    box->setRange(lo, hi);
    box->setValue(value);
    return box;
}

}  // namespace

TOrbitPage::TOrbitPage(const TDynSys& sys, const std::string& fileName, QWidget* parent)
    : QWidget(parent), fileName_(fileName), eqCount_(sys.EqCount), params_(ShownParameters(sys))
{
    setObjectName("OrbitPage");
    ParamBox = MakeNamed<QComboBox>("OrbitParamBox");
    for (const int k : params_)
        ParamBox->addItem("C" + QString::number(k));
    FromEdit = NumberEdit("OrbitFromEdit", "-0.000000");
    ToEdit = NumberEdit("OrbitToEdit", "-0.000000");
    StepsBox = SpinBox("OrbitStepsBox", 1, MaxSweepSteps, DefaultSteps);
    LogCheck = MakeCaptioned<QCheckBox>("OrbitLogCheck", "Лог. шкала");
    KindBox = MakeNamed<QComboBox>("OrbitKindBox");
    KindBox->addItems({QString::fromUtf8("Максимумы"), QString::fromUtf8("Сечение")});
    VariableBox = MakeNamed<QComboBox>("OrbitVariableBox");
    for (int i = 1; i <= eqCount_; ++i)
        VariableBox->addItem("Y" + QString::number(i));
    VariableBox->setToolTip(Tr("Переменная на вертикальной оси"));
    SectionEdit = MakeNamed<QLineEdit>("OrbitSectionEdit", "Y1=0");
    SectionEdit->setFixedWidth(SectionEdit->fontMetrics().horizontalAdvance("Y1+Y2=C1*Y3") + 16);
    SectionEdit->setToolTip(QString::fromUtf8("Сечение: ВЫРАЖЕНИЕ=ЗНАЧЕНИЕ, например Y3=27"));
    DirectionBox = MakeNamed<QComboBox>("OrbitDirectionBox");
    DirectionBox->addItems(
        {QString::fromUtf8("вверх"), QString::fromUtf8("вниз"), QString::fromUtf8("оба")});
    TransientEdit = NumberEdit("OrbitTransientEdit", "0.0000000");
    // Rounded to 15 digits, as the section page's: no tail of the subtraction's rounding.
    TransientEdit->setText(
        ToQString(PanelNumber(RoundToDigits((sys.X1 - sys.X0) * OrbitTransientShare, 15))));
    CountBox = SpinBox("OrbitCountBox", 1, 1'000'000, DefaultCount);
    FollowCheck = MakeCaptioned<QCheckBox>("OrbitFollowCheck", "Следовать ветви");
    // hardware_concurrency may report 0; the clamp makes the default at least 1 and at most
    // MaxThreads.
    ThreadsBox = SpinBox("OrbitThreadsBox", 1, MaxThreads,
                         std::clamp(int(std::thread::hardware_concurrency()), 1, MaxThreads));
    RunButton = MakeCaptioned<QPushButton>("OrbitRunButton", "Построить");
    StopButton = MakeCaptioned<QPushButton>("OrbitStopButton", "Стоп");
    // Kept as a member so ShowKind can hide the section expression and direction together.
    SectionGroup = Group({SectionEdit, DirectionBox});

    auto* controls = new QWidget(this);
    auto* flow = new TFlowLayout(controls, 10, 4);
    flow->setContentsMargins(4, 4, 4, 0);
    flow->addWidget(Group({Caption("Параметр"), ParamBox}));
    flow->addWidget(Group({Caption("от"), FromEdit, Caption("до"), ToEdit}));
    flow->addWidget(Group({Caption("Значений"), StepsBox, LogCheck}));
    flow->addWidget(Group({KindBox, VariableBox}));
    flow->addWidget(SectionGroup);
    flow->addWidget(Group({Caption("Переходный участок"), TransientEdit}));
    flow->addWidget(Group({Caption("Точек на значение"), CountBox}));
    flow->addWidget(FollowCheck);
    flow->addWidget(Group({Caption("Потоков"), ThreadsBox}));
    flow->addWidget(Group({RunButton, StopButton}));

    View_ = MakeNamed<TPlotView>("OrbitView", this);
    Progress = MakeNamed<QProgressBar>("OrbitProgress", this);
    Progress->setFormat("%v / %m");
    Progress->setMaximumWidth(160);
    Progress->hide();  // until a sweep starts
    StatusLabel = MakeNamed<QLabel>("OrbitStatus", this);
    // At most two lines, so that a long message never takes the plot's room in a small
    // window; the whole of it is the label's tool tip.
    StatusLabel->setWordWrap(true);
    StatusLabel->setMaximumHeight(2 * StatusLabel->fontMetrics().lineSpacing() + 2);
    StatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* status = new QHBoxLayout;
    status->setContentsMargins(4, 0, 4, 2);
    status->addWidget(Progress);
    status->addWidget(StatusLabel, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(controls);
    column->addWidget(View_, 1);
    column->addLayout(status);

    // sys is captured by copy, so the handler always offers ranges from the values the page was
    // built with.
    connect(ParamBox, &QComboBox::currentIndexChanged, this, Guarded([this, sys] {
                // The range the sliders offer for the parameter: half its value either side.
                const int index = ParamBox->currentIndex();
                if (index < 0)
                    return;
                const TSliderRange range =
                    DefaultRange(sys.C[std::size_t(params_[std::size_t(index)])]);
                FromEdit->setText(ToQString(PanelNumber(range.Lo)));
                ToEdit->setText(ToQString(PanelNumber(range.Hi)));
            }));
    // The items were added before the handler was connected, so index 0 is already current; going
    // through -1 makes the move to 0 emit currentIndexChanged and fill the range fields.
    ParamBox->setCurrentIndex(-1);
    ParamBox->setCurrentIndex(params_.empty() ? -1 : 0);
    connect(KindBox, &QComboBox::currentIndexChanged, this, Guarded([this] { ShowKind(); }));
    connect(RunButton, &QPushButton::clicked, this, Guarded([this] { RunClick(); }));
    connect(StopButton, &QPushButton::clicked, this, Guarded([this] { StopClick(); }));

    job_.OnBatch = [this](std::vector<TOrbitColumn> batch) { Take(std::move(batch)); };
    job_.OnFinished = [this](bool stopped) { Finish(stopped); };
    // A failure drops any result held and shows the translated solver message built from the
    // exception.
    job_.OnFailed = [this](std::exception_ptr error) {
        ended_.reset();
        StatusLabel->setText(ToQString(TranslatedSolveMessage(FailedSolveOutcome(error, 0))));
        UpdateButtons();
    };
    ShowKind();
    UpdateButtons();
    // With no parameters the page stays idle: Run is disabled and RunClick returns at once.
    if (params_.empty())
        StatusLabel->setText(Tr("В уравнениях нет параметров C1..C30"));
}

TOrbitPage::~TOrbitPage()
{
    // The job is abandoned first because its callbacks capture this page.
    Abandon();
}

void TOrbitPage::SetStyle(const TPlotStyle& style)
{
    View_->SetStyle(style);
}

void TOrbitPage::FocusFirst()
{
    ParamBox->setFocus();
}

void TOrbitPage::ShowKind()
{
    // Index 1 is the second kind in KindBox, the section; its fields show only then.
    SectionGroup->setVisible(KindBox->currentIndex() == 1);
}

void TOrbitPage::RunClick()
{
    // A click while a sweep runs is ignored, as is one when Source is unset or gives no system.
    if (job_.Running() || params_.empty())
        return;
    const std::optional<TDynSys> sys = Source ? Source() : std::nullopt;
    if (!sys)
        return;
    constexpr TCrossing directions[] = {TCrossing::Up, TCrossing::Down, TCrossing::Both};
    TOrbitTexts texts;
    // A current index of -1 is taken as the first parameter; params_ is known to be non-empty
    // here.
    texts.Parameter = params_[std::size_t(std::max(0, ParamBox->currentIndex()))];
    texts.From = ToUtf8(FromEdit->text());
    texts.To = ToUtf8(ToEdit->text());
    texts.Steps = StepsBox->value();
    texts.Log = LogCheck->isChecked();
    texts.Maxima = KindBox->currentIndex() == 0;
    texts.Variable = VariableBox->currentIndex() + 1;
    texts.Section = ToUtf8(SectionEdit->text());
    // The direction box's index is clamped into 0..2 and mapped to Up, Down and Both in the order
    // of its items.
    texts.Direction = directions[std::clamp(DirectionBox->currentIndex(), 0, 2)];
    texts.Transient = ToUtf8(TransientEdit->text());
    texts.Count = CountBox->value();
    texts.Follow = FollowCheck->isChecked();
    texts.Threads = ThreadsBox->value();
    TOrbitProblem problem;
    std::optional<TOrbitSetup> setup = MakeOrbitSetup(*sys, texts, problem);
    if (!setup) {
        ShowErrMsg(problem.Text);
        // Indexed by problem.Field's integer value, so this order must follow that enumeration;
        // entry 0 has no field to focus. Position is 1-based, so a Position of 3 puts the cursor
        // before the third character.
        QLineEdit* fields[] = {nullptr, FromEdit, ToEdit, SectionEdit, TransientEdit};
        if (QLineEdit* field = fields[static_cast<int>(problem.Field)]) {
            field->setFocus();
            if (problem.Position > 0)
                field->setCursorPosition(problem.Position - 1);
        }
        return;
    }

    // Everything a previous sweep collected is reset before the start, so Take builds from
    // nothing.
    sweep_ = setup->Options.Sweep;
    variable_ = texts.Variable;
    columns_.clear();
    dots_.clear();
    failed_ = 0;
    empty_ = 0;
    firstFailure_.clear();
    ended_.reset();
    TPlotStyle style = View_->Style();
    style.TitleX = ToQString(OrbitAxisName(sweep_));
    style.TitleY = "Y" + QString::number(variable_);
    View_->SetStyle(style);
    // The columns finish in no order and one by one: the axis is the whole sweep from the
    // start, so that each appears in its place and the picture never rescales sideways.
    View_->FixRangeX(OrbitAxisRange(sweep_));
    View_->SetCurves({});
    View_->FitToData();
    Progress->show();
    // The bar runs from 0 to the sweep's step count and is set to the number of columns received.
    Progress->setRange(0, sweep_.Steps);
    Progress->setValue(0);
    job_.Start(
        [this, setup = std::move(*setup)](std::stop_token stop, TProgress<TOrbitColumn>& progress) {
            ended_ = OrbitDiagram(
                setup.Compiled, setup.Section, setup.Options,
                [&progress](TOrbitColumn&& column) { progress.Add(std::move(column)); }, stop);
        });
    ShowStatus();
    UpdateButtons();
}

void TOrbitPage::StopClick()
{
    job_.Stop();
}

void TOrbitPage::WaitForRun()
{
    job_.Wait();
}

void TOrbitPage::Abandon() noexcept
{
    job_.Abandon();
}

void TOrbitPage::Take(std::vector<TOrbitColumn> batch)
{
    for (TOrbitColumn& column : batch) {
        // Every column adds its dots, whatever its outcome.
        AppendOrbitDots(column, sweep_, variable_, dots_);
        if (column.Run.Kind == TSectionRun::Failed) {
            ++failed_;
            // The first in sweep order is the one named.
            if (firstFailure_.isEmpty() || column.Index < firstFailureIndex_) {
                const std::string why = AnalysisFailureText(column.Run.Problem, column.Run.Outcome);
                firstFailureIndex_ = column.Index;
                firstFailure_ = "C" + QString::number(sweep_.Parameter) + " = " +
                                ToQString(PanelNumber(column.Value)) + ": " + ToQString(why);
            }
        } else if (column.Run.Points.empty()) {
            ++empty_;
        }
        // Inserting at lower_bound on Index keeps columns_ in sweep order for the CSV; e.g.
        // indices 3, 1, 2 arriving end as 1, 2, 3.
        const auto at = std::lower_bound(
            columns_.begin(), columns_.end(), column.Index,
            [](const TOrbitColumn& done, int index) { return done.Index < index; });
        columns_.insert(at, std::move(column));
    }
    // The whole dot set is passed again with each batch, drawn with DotSize.
    View_->SetCurves({{dots_, false, {}, DotSize}});
    Progress->setValue(int(columns_.size()));
    ShowStatus();
}

void TOrbitPage::Finish(bool stopped)
{
    // Stopped either by the Stop button or by a result the task marked as stopped; ended_ is
    // dropped once it has been read.
    const bool wasStopped = stopped || (ended_ && ended_->Stopped);
    ended_.reset();
    UpdateButtons();
    ShowStatus(wasStopped);
}

void TOrbitPage::ShowStatus(bool stopped)
{
    QString text;
    // While running, only the progress text and the empty and failed counts show. Afterwards the
    // totals follow, after the stopped note if any, e.g. the stopped note, then the values and
    // dots counts, then failures with the first one named.
    if (job_.Running())
        text = Tr("Построение...");
    else if (stopped)
        text = Tr("Остановлено");
    if (!job_.Running()) {
        if (!text.isEmpty())
            text += ". ";
        text += Tr("Значений") + ": " + QString::number(columns_.size()) + ". " + Tr("Точек") +
                ": " + QString::number(dots_.size()) + ".";
    }
    if (empty_ > 0)
        text += " " + Tr("Без точек") + ": " + QString::number(empty_) + ".";
    if (failed_ > 0)
        text +=
            " " + Tr("Не удалось") + ": " + QString::number(failed_) + " (" + firstFailure_ + ")";
    StatusLabel->setText(text);
    StatusLabel->setToolTip(text);
}

void TOrbitPage::UpdateButtons()
{
    RunButton->setEnabled(!job_.Running() && !params_.empty());
    StopButton->setEnabled(job_.Running());
    // Emitted after each change of the running state, so listeners can query the page again, e.g.
    // whether it can save.
    emit StateChanged();
}

void TOrbitPage::SaveDataClick()
{
    if (!CanSave())
        return;
    // The CSV name is the system file's name up to its first dot plus "-orbits.csv"; e.g.
    // LORENZ.EQN gives LORENZ-orbits.csv.
    SaveCsvFile(ToQString(NameOfPath(fileName_)).section('.', 0, 0) + "-orbits.csv",
                OrbitCsv(sweep_, eqCount_, columns_));
}

}  // namespace dovev
