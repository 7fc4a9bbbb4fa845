/*
 * Builds the section page's form and two plots, runs the search for crossings as a background job
 * and keeps three lists in step. points_ holds each crossing in the order found; Take appends
 * every batch, and Project adds just the new ones to plane_ (the two chosen coordinates) and map_
 * (successive values of one coordinate), which ShowCurves hands to the plots as dots. Redraw
 * rebuilds both lists from all points when a chosen variable or the style changes. StartClick
 * checks the fields, clears the old points and starts job_, whose worker leaves its outcome in
 * run_; EndRun moves that into result_ and writes the status.
 */
#include "klv/sectionpage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "klv/chaosrun.h"
#include "klv/klvpanel.h"
#include "klv/plotview.h"
#include "klv/sectionrun.h"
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

// Each crossing a dot this many pixels wide, so that a point alone is seen.
constexpr double SectionDotSize = 3;

using platform::ToQString;
using platform::ToUtf8;

// The number of points a new page offers.
constexpr long DefaultCount = 10000;

// Lists Y1 to Yn; `chosen` is clamped, so an index below 0 picks Y1 and one past the end picks Yn.
QComboBox* VariableBox(const char* name, int eqCount, int chosen, QWidget* parent)
{
    auto* box = MakeNamed<QComboBox>(name, parent);
    for (int i = 1; i <= eqCount; ++i)
        box->addItem(ToQString("Y" + IntStr(i)));
    // eqCount is at least 1, so the clamp range is never empty.
    box->setCurrentIndex(std::clamp(chosen, 0, eqCount - 1));
    // As wide as the longest name (Y30) needs, whatever the window: the labels above take
    // the room.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(3);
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
    : QWidget(parent), eqCount_(std::max<int>(1, sys.EqCount))
{
    setObjectName("SectionPage");
    // No trajectory yet, so the rows are empty.
    const TSectionSetup setup = DefaultSectionSetup(sys, {});
    SectionBox = VariableBox("SectionBox", eqCount_, setup.Variable, this);
    // An expression typed in stays text for the section and never joins the list.
    SectionBox->setEditable(true);
    SectionBox->setInsertPolicy(QComboBox::NoInsert);
    SectionBox->setToolTip(QString::fromUtf8("Переменная или любое выражение"));
    ValueEdit = MakeNamed<QLineEdit>("ValueEdit", ToQString(setup.Value), this);
    ValueEdit->setToolTip(QString::fromUtf8("Значение, которое пересекает выражение"));
    DirectionBox = MakeNamed<QComboBox>("DirectionBox", this);
    DirectionBox->addItems({QString::fromUtf8("вверх"), QString::fromUtf8("вниз"),
                            QString::fromUtf8("в обе стороны")});
    SkipEdit = MakeNamed<QLineEdit>("SkipEdit", ToQString(PanelNumber(setup.Skip)), this);
    SpanEdit = MakeNamed<QLineEdit>("SpanEdit", ToQString(PanelNumber(setup.Span)), this);
    CountEdit = MakeNamed<QLineEdit>("CountEdit", QString::number(DefaultCount), this);
    AcrossBox = VariableBox("AcrossBox", eqCount_, setup.Across, this);
    UpBox = VariableBox("UpBox", eqCount_, setup.Up, this);
    ReturnBox = VariableBox("ReturnBox", eqCount_, setup.Mapped, this);
    StartButton = MakeCaptioned<QPushButton>("SectionStartButton", "Постро&ить");
    StopButton = MakeCaptioned<QPushButton>("SectionStopButton", "Стоп");
    StatusLabel = MakeNamed<QLabel>("SectionStatus", this);
    StatusLabel->setWordWrap(true);
    // A number of seven digits shows whole, however narrow the window.
    const int numberWidth = fontMetrics().horizontalAdvance(QString(8, QChar('0')));
    for (QLineEdit* edit : {ValueEdit, SkipEdit, SpanEdit, CountEdit})
        edit->setMinimumWidth(numberWidth);

    // Each label above its field, three fields a row: beside the side panel, the page must
    // fit into the narrowest window, 640 pixels wide, in either language.
    auto* fields = new QGridLayout;
    // The direction shares its column with the widest label, so that it never widens the page.
    const std::pair<const char*, QWidget*> labelled[] = {
        {"Направл&ение", DirectionBox},    {"Се&чение", SectionBox}, {"Значение", ValueEdit},
        {"Переходн&ый процесс", SkipEdit}, {"&Длина", SpanEdit},     {"Число точе&к", CountEdit},
        {"По горизонтали", AcrossBox},     {"По вертикали", UpBox},  {"Отобра&жение", ReturnBox},
    };
    // Label and field take two rows per group of three: for k = 4 (the length), the label goes to
    // row 2, the field to row 3, both in column 1.
    for (int k = 0; k < int(std::size(labelled)); ++k) {
        const auto& [text, field] = labelled[k];
        fields->addWidget(Buddy(text, field, this), k / 3 * 2, k % 3);
        fields->addWidget(field, k / 3 * 2 + 1, k % 3);
    }
    for (int column = 0; column < 3; ++column)
        fields->setColumnStretch(column, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(StartButton);
    buttons->addWidget(StopButton);
    buttons->addWidget(StatusLabel, 1);

    // The user may give either plot the most of a small window.
    Plots = MakeNamed<QSplitter>("SectionPlots", Qt::Horizontal, this);
    // With the minimum size below, neither plot can be dragged away to nothing.
    Plots->setChildrenCollapsible(false);
    SectionPlot = MakeNamed<TPlotView>("SectionPlot", Plots);
    ReturnPlot = MakeNamed<TPlotView>("ReturnPlot", Plots);
    for (TPlotView* plot : {SectionPlot, ReturnPlot}) {
        plot->setMinimumSize(120, 90);
        Plots->addWidget(plot);
    }

    auto* column = new QVBoxLayout(this);
    column->addLayout(fields);
    column->addLayout(buttons);
    column->addWidget(Plots, 1);

    connect(StartButton, &QPushButton::clicked, this, Guarded([this] { StartClick(); }));
    connect(ValueEdit, &QLineEdit::returnPressed, this, Guarded([this] { StartClick(); }));
    // A variable chosen from the list is the user's choice as much as one typed.
    connect(SectionBox, &QComboBox::activated, this,
            [this] { SectionBox->lineEdit()->setModified(true); });
    connect(StopButton, &QPushButton::clicked, this, Guarded([this] { StopClick(); }));
    // A new projection redraws from all points and refits both plots, since the new variables have
    // ranges of their own.
    for (QComboBox* box : {AcrossBox, UpBox, ReturnBox})
        connect(box, &QComboBox::currentIndexChanged, this, Guarded([this] {
                    Redraw();
                    SectionPlot->FitToData();
                    ReturnPlot->FitToData();
                }));

    // Points arrive in batches; each is appended and drawn at once.
    job_.OnBatch = [this](std::vector<TSectionPoint> batch) { Take(std::move(batch)); };
    job_.OnFinished = [this](bool) { EndRun(); };
    // An exception from the worker ends the run with no result; the status gives the translated
    // message.
    job_.OnFailed = [this](std::exception_ptr error) {
        run_.reset();
        StatusLabel->setText(ToQString(TranslatedSolveMessage(FailedSolveOutcome(error, 0))));
        UpdateButtons();
    };
    Redraw();
    UpdateButtons();
}

TSectionPage::~TSectionPage()
{
    // Stops the run so that its callbacks no longer reach a page that is gone.
    Abandon();
}

void TSectionPage::SetStyle(const TPlotStyle& style)
{
    style_ = style;
    Redraw();
}

void TSectionPage::OfferDefaults(const TDynSys& sys, std::span<const double> rows)
{
    const TSectionSetup setup = DefaultSectionSetup(sys, rows);
    // Fields the user has typed in or built with keep their text.
    if (!SectionBox->lineEdit()->isModified())
        SectionBox->setCurrentIndex(setup.Variable);
    const std::pair<QLineEdit*, std::string> offers[] = {
        {ValueEdit, setup.Value},
        {SkipEdit, PanelNumber(setup.Skip)},
        {SpanEdit, PanelNumber(setup.Span)},
    };
    for (const auto& [edit, text] : offers)
        if (!edit->isModified())
            edit->setText(ToQString(text));
}

void TSectionPage::FocusSection()
{
    SectionBox->setFocus();
    SectionBox->lineEdit()->selectAll();
}

void TSectionPage::StartClick()
{
    // One run at a time.
    if (job_.Running())
        return;
    // No source, or a system the panel has rejected, starts nothing; the panel has already said
    // why.
    const std::optional<TDynSys> sys = Source ? Source() : std::nullopt;
    if (!sys)
        return;
    const TCrossing directions[] = {TCrossing::Up, TCrossing::Down, TCrossing::Both};
    const QString section = SectionBox->currentText().trimmed() + "=" + ValueEdit->text().trimmed();
    TSectionText parsed =
        ParseSection(ToUtf8(section), *sys, directions[std::max(0, DirectionBox->currentIndex())]);
    // No root means either an error at a position, or text that parsed but is not "expression =
    // value".
    if (!parsed.Root) {
        StatusLabel->setText(
            parsed.Code != ExprOk
                ? platform::ToQString(ExprErrorMessage(parsed.Code, parsed.Position))
                : Tr("Это не сечение: нужно выражение = значение"));
        FocusSection();
        return;
    }
    TSectionOptions options;
    options.X0 = sys->X0;
    double count = 0;
    // Written as !(x >= 0) so that NaN fails too; the count must be whole and from 1 to
    // MaxSectionPoints, so 2.5 or 0 is refused.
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
    // What was built with stays as it is when the trajectory shown changes.
    for (QLineEdit* edit : {SectionBox->lineEdit(), ValueEdit, SkipEdit, SpanEdit})
        edit->setModified(true);
    // Old points and results go before the start, so the plots show empty and refit to the new
    // crossings.
    section_ = section;
    points_.clear();
    result_.reset();
    run_.reset();
    Redraw();
    SectionPlot->FitToData();
    ReturnPlot->FitToData();
    // Only the first EqCount starting values are passed on.
    std::vector<double> y0(sys->Y0.begin(), sys->Y0.begin() + sys->EqCount);
    StatusLabel->setText(Tr("Поиск..."));
    // The worker gets its own copies of everything it uses; run_ is written by it and read only in
    // EndRun, after the job has ended.
    job_.Start([this, compiled = std::move(*compiled), integrator = FileIntegratorOptions(*sys),
                root = std::move(*parsed.Root), options,
                y0 = std::move(y0)](std::stop_token stop, TProgress<TSectionPoint>& progress) {
        TIntegrator integ(compiled, integrator);
        run_ = PoincareSection(
            integ, y0, root, options,
            [&progress](const TSectionPoint& point) {
                // Each crossing is queued for OnBatch; returning true lets the search go on.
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
    // The first new index, so that Project handles only the new points.
    const std::size_t from = points_.size();
    points_.insert(points_.end(), std::make_move_iterator(batch.begin()),
                   std::make_move_iterator(batch.end()));
    Project(from);
    ShowCurves();
    StatusLabel->setText(Tr("Точек") + ": " + QString::number(points_.size()));
}

void TSectionPage::Project(std::size_t from)
{
    const std::size_t i = std::size_t(std::max(0, AcrossBox->currentIndex())),
                      j = std::size_t(std::max(0, UpBox->currentIndex()));
    for (std::size_t k = from; k < points_.size(); ++k)
        plane_.push_back({points_[k].Y[i], points_[k].Y[j]});
    // The pairs that end at the new points: the first of them starts at the point before.
    const std::span<const TSectionPoint> fresh =
        std::span(points_).subspan(from == 0 ? 0 : from - 1);
    for (const TReturnPair& pair : ReturnMap(fresh, ReturnBox->currentIndex()))
        map_.push_back({pair.Now, pair.Next});
}

void TSectionPage::ShowCurves()
{
    // The curves point into plane_ and map_, which may have moved when Project grew them, so this
    // must follow every Project.
    SectionPlot->SetCurves({{plane_, false, {}, SectionDotSize}});
    ReturnPlot->SetCurves({{map_, false, {}, SectionDotSize}});
}

void TSectionPage::Redraw()
{
    // Cleared first, since Project(0) appends from the first point.
    plane_.clear();
    map_.clear();
    Project(0);
    ShowCurves();

    const QString across = AcrossBox->currentText(), up = UpBox->currentText(),
                  mapped = ReturnBox->currentText();
    TPlotStyle style = style_;
    style.Title = section_.isEmpty() ? Tr("Сечение") : Tr("Сечение") + " " + section_;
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
    // Leaves run_ empty for the next run; after a failure run_ was already reset, so result_ is
    // empty and the failure message stays.
    result_ = std::exchange(run_, std::nullopt);
    UpdateButtons();
    if (!result_)
        return;
    QString status = Tr("Точек") + ": " + QString::number(points_.size());
    switch (result_->Kind) {
    case TSectionRun::Done:
        // A run that ended without a single crossing says so instead of giving zero points.
        if (points_.empty())
            status = Tr("Сечение не пересечено");
        break;
    case TSectionRun::Stopped:
        // The X reached, to 6 significant digits.
        status += ". " + Tr("Остановлено") + ", X = " + QString::number(result_->XReached, 'g', 6);
        break;
    case TSectionRun::Failed:
        status += ". " + ToQString(AnalysisFailureText(result_->Problem, result_->Outcome));
        break;
    }
    StatusLabel->setText(status);
}

void TSectionPage::UpdateButtons()
{
    StartButton->setEnabled(!job_.Running());
    StopButton->setEnabled(job_.Running());
}

QSize TSectionPage::PictureSize() const
{
    // Before the page is laid out, the splitter has no size and 800 by 400 is used.
    return Plots->size().isEmpty() ? QSize(800, 400) : Plots->size();
}

void TSectionPage::Render(QPainter& painter, const QRect& rect)
{
    // Each plot where it lies in the splitter, scaled to `rect`; the gap between them in the
    // plots' background.
    const QSize whole = PictureSize();
    // With plots 800 by 400 put into 1600 by 800, both factors are 2, so a plot at x 400 and 400
    // wide lands at x 800 and 800 wide.
    const double sx = double(rect.width()) / whole.width(),
                 sy = double(rect.height()) / whole.height();
    painter.fillRect(rect, SectionPlot->Style().Background);
    // Without a layout the two plots split the picture in halves.
    const bool laidOut = !Plots->size().isEmpty();
    const int half = whole.width() / 2;
    const QRect places[] = {
        laidOut ? SectionPlot->geometry() : QRect(0, 0, half, whole.height()),
        laidOut ? ReturnPlot->geometry() : QRect(half, 0, whole.width() - half, whole.height()),
    };
    TPlotView* plots[] = {SectionPlot, ReturnPlot};
    for (int k = 0; k < 2; ++k) {
        const QRect to(rect.x() + int(std::lround(places[k].x() * sx)),
                       rect.y() + int(std::lround(places[k].y() * sy)),
                       int(std::lround(places[k].width() * sx)),
                       int(std::lround(places[k].height() * sy)));
        // Each plot draws from its own origin, so the painter is moved to its place and restored
        // after.
        painter.save();
        painter.translate(to.topLeft());
        plots[k]->Render(painter, QRect(QPoint(0, 0), to.size()));
        painter.restore();
    }
}

std::string TSectionPage::Csv() const
{
    // A header line, then one row for each crossing in the order found.
    std::string csv = SectionCsvHeader(eqCount_) + "\n";
    for (const TSectionPoint& point : points_)
        csv += SectionCsvRow(point) + "\n";
    return csv;
}

}  // namespace dovev
