#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <numbers>
#include <set>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "atlas/atlascompute.h"
#include "atlas/thumbnail.h"
#include "platform/atomicfile.h"
#include "testsys.h"
#include "workthreads_fake.h"

namespace dovev {
namespace {

namespace fs = std::filesystem;

void WriteSystem(const std::string& path, const TDynSys& sys)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << EqnFileBytes(sys);
}

TDynSys Titled(TDynSys sys, const char* title)
{
    sys.Title = test::Oem(title);
    return sys;
}

// A damped oscillator: one stable focus at 0 with eigenvalues -0.25 ± i sqrt(15)/4, so that
// the largest Lyapunov exponent is exactly -0.25.
TDynSys Focus()
{
    return Titled(test::MakeSystem({"Y2", "-Y1-0.5*Y2"}, 0, 200, {1, 0}), "Затухающий осциллятор");
}
// A saddle at 0 with eigenvalues 1 and -1: exponent 1.
TDynSys Saddle(double x1 = 30)
{
    return Titled(test::MakeSystem({"Y1", "-Y2"}, 0, x1, {1e-3, 1}), "Седло");
}
// Y' = Y^2 from 1 blows up at X = 1: the solver cannot reach X1.
TDynSys BlowUp()
{
    return Titled(test::MakeSystem({"Y1^2"}, 0, 2, {1}), "Взрыв");
}

class AtlasCompute : public testing::Test {
protected:
    void SetUp() override
    {
        root_ = dir_.path().toStdString();
        atlas_ = DefaultAtlasPath(root_);
        WriteSystem(root_ + "/FOCUS.EQN", Focus());
        WriteSystem(root_ + "/Седла/SADDLE.eqn", Saddle());
        WriteSystem(root_ + "/Седла/BLOWUP.EQN", BlowUp());
        std::ofstream(root_ + "/BROKEN.EQN") << "Сломанная\n99\n";  // a count out of range
        std::ofstream(root_ + "/notes.txt") << "not a system\n";
        WriteSystem(root_ + "/.hidden/HIDDEN.EQN", Focus());
    }

    // The real analysis, with the paths it was asked for counted.
    TAnalyseFn Counting()
    {
        return [this](const std::string& relPath, std::stop_token stop) {
            {
                const std::lock_guard lock(mutex_);
                asked_.insert(relPath);
            }
            return AnalyseSystem(root_, relPath, options_, ThumbnailDirOf(atlas_), WritePortraitPng,
                                 stop);
        };
    }

    TAtlasUpdate Update(int threads = 2, TAnalyseFn analyse = {})
    {
        asked_.clear();
        return UpdateAtlas(root_, atlas_, options_, threads, WritePortraitPng, {}, {},
                           analyse ? analyse : Counting());
    }

    static const TAtlasRow& RowOf(const TAtlasUpdate& update, const std::string& path)
    {
        const auto it = std::find_if(update.Rows.begin(), update.Rows.end(),
                                     [&](const TAtlasRow& row) { return row.Path == path; });
        EXPECT_NE(it, update.Rows.end()) << path;
        return *it;
    }

    QTemporaryDir dir_;
    std::string root_, atlas_;
    TAtlasOptions options_;
    std::mutex mutex_;
    std::set<std::string> asked_;
};

TEST_F(AtlasCompute, FindsTheSystemsOfTheTree)
{
    EXPECT_EQ(CatalogueSystems(root_),
              (std::vector<std::string>{"BROKEN.EQN", "FOCUS.EQN", "Седла/BLOWUP.EQN",
                                        "Седла/SADDLE.eqn"}));
}

TEST_F(AtlasCompute, AnalysesEverySystemAndAFailureStopsNoOther)
{
    const TAtlasUpdate update = Update();
    ASSERT_TRUE(update.Written) << update.Error;
    EXPECT_EQ(update.Computed, 4);
    EXPECT_EQ(update.Failed, 1);
    ASSERT_EQ(update.Rows.size(), 4u);

    const TAtlasRow& focus = RowOf(update, "FOCUS.EQN");
    EXPECT_EQ(focus.Title, "Затухающий осциллятор");
    EXPECT_EQ(focus.Order, 2);
    EXPECT_EQ(focus.Kind, TAttractorKind::akFixedPoint) << focus.KindMethod;
    ASSERT_TRUE(focus.Spectrum) << focus.SpectrumMethod;
    ASSERT_EQ(focus.Spectrum->size(), 2u);
    for (const double exponent : *focus.Spectrum)
        EXPECT_NEAR(exponent, -0.25, 0.01);  // both the real part of the eigenvalues
    ASSERT_TRUE(focus.Dimension);
    EXPECT_EQ(*focus.Dimension, 0.0);
    ASSERT_TRUE(focus.EquilibriumCount);
    EXPECT_EQ(*focus.EquilibriumCount, 1);
    EXPECT_EQ(focus.EquilibriumTypes, std::vector<std::string>{"stable focus"});
    ASSERT_TRUE(focus.Lambda1) << focus.Lambda1Method;
    EXPECT_NEAR(*focus.Lambda1, -0.25, 0.01);
    EXPECT_NE(focus.Lambda1Method.find("transient=20"), std::string::npos) << focus.Lambda1Method;
    EXPECT_EQ(focus.Version, AtlasProgramVersion());
    EXPECT_EQ(focus.Settings, AtlasSettingsText(options_));

    const TAtlasRow& saddle = RowOf(update, "Седла/SADDLE.eqn");
    EXPECT_EQ(saddle.EquilibriumTypes, std::vector<std::string>{"saddle"});
    ASSERT_TRUE(saddle.Lambda1);
    EXPECT_NEAR(*saddle.Lambda1, 1.0, 0.02);

    // It grows as e^X from 1e-3 to 1e10: it runs away.
    EXPECT_EQ(saddle.Kind, TAttractorKind::akUnbounded) << saddle.KindMethod;

    // A run that breaks down as the solution runs away is unbounded, not failed.
    const TAtlasRow& blowUp = RowOf(update, "Седла/BLOWUP.EQN");
    EXPECT_EQ(blowUp.Kind, TAttractorKind::akUnbounded);
    EXPECT_FALSE(blowUp.KindMethod.empty());
    EXPECT_FALSE(blowUp.Lambda1);
    const TAtlasRow& broken = RowOf(update, "BROKEN.EQN");
    EXPECT_EQ(broken.Kind, TAttractorKind::akFailed);
    // The note names the limit the count broke.
    EXPECT_EQ(broken.Note, std::string(ReadResultText(rcBadCount)) + ": " +
                               std::string(CountRangeText) + " (99)");
    EXPECT_EQ(broken.Order, 0);

    // The thumbnail: a picture of the asked size, with the orbit drawn on it.
    ASSERT_FALSE(focus.Thumbnail.empty());
    const QImage picture(QString::fromStdString(ThumbnailDirOf(atlas_) + "/" + focus.Thumbnail));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(options_.ThumbWidth, options_.ThumbHeight));
    int green = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            green += picture.pixel(x, y) == QColor(Qt::green).rgb();
    EXPECT_GT(green, 100);

    // The file holds what was returned.
    const TAtlasRead read = ReadAtlasFile(atlas_);
    ASSERT_TRUE(read.Ok) << read.Error;
    EXPECT_EQ(read.Rows, update.Rows);
}

TEST_F(AtlasCompute, TheExponentStartsFromTheFilesInitialValues)
{
    // Y' = Y - Y^3 from Y = 1 stays on the equilibrium where Y'' = 1 - 3Y^2 = -2: the exponent
    // is -2 exactly (from 0 it would be +1).
    WriteSystem(root_ + "/BISTABLE.EQN", test::MakeSystem({"Y1-Y1^3"}, 0, 10, {1}));
    const TAtlasRow row = AnalyseSystem(root_, "BISTABLE.EQN", options_, "", nullptr);
    ASSERT_TRUE(row.Lambda1) << row.Lambda1Method;
    EXPECT_NEAR(*row.Lambda1, -2.0, 0.01);
}

// The kind against systems whose answer is known exactly or published.
TEST_F(AtlasCompute, TellsTheKindOfTheAttractingSet)
{
    struct TCase {
        const char* Name;
        TDynSys Sys;
        TAttractorKind Kind;
        double Period;   // > 0: the period expected, within 1e-6 of it; 0: none
        double Lambda1;  // the largest exponent expected, within Within (< 0: not checked)
        double Within;
        const char* Method = nullptr;  // in the kind's method when given
    };
    const TCase cases[] = {
        // Van der Pol with mu = 1: period 6.6632868593 (published to many digits).
        {"VDP", test::MakeSystem({"Y2", "(1-Y1^2)*Y2-Y1"}, 0, 100, {2, 0}),
         TAttractorKind::akLimitCycle, 6.663286859323, 0, 0.02},
        // The harmonic oscillator: every orbit closed, of period 2 pi, both exponents 0.
        {"HARMONIC", test::MakeSystem({"Y2", "-Y1"}, 0, 100, {1, 0}), TAttractorKind::akClosedOrbit,
         2 * std::numbers::pi, 0, 0.02},
        // Lorenz at the classic values: lambda1 = 0.9056 (published); bounded, however long.
        {"LORENZ",
         test::MakeSystem({"10*(Y2-Y1)", "28*Y1-Y2-Y1*Y3", "Y1*Y2-8/3*Y3"}, 0, 300, {1, 1, 1}),
         TAttractorKind::akChaotic, 0, 0.9056, 0.1},
        // A pendulum swinging to 3 rad: closed orbits on levels of its energy, of period
        // 4 K(sin^2 1.5) / sqrt(9.81) (K the complete elliptic integral); the period grows with
        // the amplitude, so nearby orbits shear apart and the exponents decay like ln T / T.
        {"PENDULUM", test::MakeSystem({"Y2", "-9.81*SIN(Y1)"}, 0, 30, {3, 0}),
         TAttractorKind::akClosedOrbit, 5.158066754267863, 0, 0.02},
        // Lotka's reaction keeps x - ln x + y - ln y: closed orbits about (1, 1), the period
        // not checked (< 0).
        {"LOTKA", test::MakeSystem({"Y1-Y1*Y2", "Y1*Y2-Y2"}, 0, 40, {1.5, 0.5}),
         TAttractorKind::akClosedOrbit, -1, 0, 0.02},
        // Hindmarsh and Rose's neuron in its chaotic bursting (r = 0.006, I = 3.25): lambda1 is
        // about 0.013, within its error of zero over the first 2000 units; the run measured
        // longer tells it from a torus's zero.
        {"HINDROSE",
         test::MakeSystem({"Y2-Y1^3+3*Y1^2-Y3+3.25", "1-5*Y1^2-Y2", "0.006*(4*(Y1+1.6)-Y3)"}, 0,
                          2000, {-1.6, -10, 2}),
         TAttractorKind::akChaotic, 0, 0.013, 0.01},
        // Two oscillators of frequencies 1 and sqrt(2): a torus, every exponent 0.
        {"TORUS", test::MakeSystem({"Y2", "-Y1", "Y4", "-2*Y3"}, 0, 100, {1, 0, 1, 0}),
         TAttractorKind::akQuasiPeriodic, 0, 0, 0.02},
        // Damping 0.0005: the spiral closes in as exp(-0.00025 X), below what the spectrum over
        // 2000 resolves, and not at rest after the file's interval or the sections' window.
        {"WEAKDAMP", test::MakeSystem({"Y2", "-Y1-0.0005*Y2"}, 0, 2000, {1, 0}),
         TAttractorKind::akFixedPoint, 0, -0.00025, 0.002, "closing in on a point"},
        // Bessel's J0: oscillations whose amplitude decays like X^-1/2, to 0; the exponents of
        // Y are below what the spectrum resolves, that of X is 0.
        {"BESSEL0",
         test::MakeSystem({"Y2", "-Y2/X-Y1"}, 1, 100, {0.7651976865579666, -0.4400505857449335}),
         TAttractorKind::akFixedPoint, 0, 0, 0.01, "closing in on a point"},
        // Lane-Emden of index 1, sin(X)/X, beyond its interval: the exponents of Y are negative
        // and the zero is the direction of X alone.
        {"LANEEMDEN",
         test::MakeSystem({"Y2", "-2*Y2/X-Y1"}, 0.01, 3.14,
                          {0.9999833334166665, -0.003333300000116224}),
         TAttractorKind::akFixedPoint, 0, 0, 1e-12, "every exponent of Y negative"},
        // Driven at frequency 1, damped: the response is periodic with the drive's period; the
        // spectrum is -0.25, -0.25 and the exponent 0 of the direction of X.
        {"DRIVEN", test::MakeSystem({"Y2", "-Y1-0.5*Y2+SIN(X)"}, 0, 100, {1, 0}),
         TAttractorKind::akLimitCycle, 2 * std::numbers::pi, 0, 1e-12},
        // Laguerre's polynomial L3 from X = 1: it grows like X^3 and its finite-time exponents
        // look positive, but it is no chaos.
        {"LAGUERRE", test::MakeSystem({"Y2", "(-(1-X)*Y2-3*Y1)/X"}, 1, 10, {-2.0 / 3, -0.5}),
         TAttractorKind::akUnbounded, 0, 0, -1, "grows=Y1,Y2"},
        // A body falling at its terminal velocity: the speed settles, the distance grows
        // linearly.
        {"FALL", test::MakeSystem({"Y2", "9.81-0.0039*Y2*ABS(Y2)"}, 0, 30, {0, 0}),
         TAttractorKind::akUnbounded, 0, 0, -1, "grows=Y1 "},
    };
    for (const TCase& c : cases) {
        const std::string name = std::string(c.Name) + ".EQN";
        WriteSystem(root_ + "/" + name, c.Sys);
        const TAtlasRow row = AnalyseSystem(root_, name, options_, "", nullptr);
        EXPECT_EQ(row.Kind, c.Kind) << c.Name << ": " << row.KindMethod << " / " << row.Note;
        if (c.Method) {
            EXPECT_NE((row.KindMethod + " ").find(c.Method), std::string::npos)
                << c.Name << ": " << row.KindMethod;
        }
        if (c.Period > 0) {
            ASSERT_TRUE(row.Period) << c.Name;
            EXPECT_NEAR(*row.Period, c.Period, 1e-6) << c.Name;
        } else if (c.Period == 0) {
            EXPECT_FALSE(row.Period) << c.Name;
        }
        ASSERT_TRUE(row.Lambda1) << c.Name << ": " << row.Lambda1Method;
        if (c.Within >= 0) {
            EXPECT_NEAR(*row.Lambda1, c.Lambda1, c.Within) << c.Name;
        }
        EXPECT_NE(row.SpectrumMethod.find("errors="), std::string::npos) << row.SpectrumMethod;
    }
}

// A non-autonomous system is a flow in (X, Y): its spectrum has the exponent 0 of the direction
// of X as well, and its dimension counts it; an autonomous one has no such entry.
// A periodic orbit is a limit cycle only when nearby orbits wind onto it, its second exponent
// negative. An estimate of that exponent a little above zero (a conservative lattice's, within
// its noise) makes it one of a family: a closed orbit, never a limit cycle.
TEST(AtlasKind, APeriodicOrbitIsALimitCycleOnlyWhenItsSecondExponentIsNegative)
{
    const TDynSys sys = test::MakeSystem({"Y2", "-Y1"}, 0, 100, {1, 0});
    const std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(sys);
    ASSERT_TRUE(compiled);
    TOrbit orbit;
    orbit.Last = {std::cos(100.0), -std::sin(100.0)};
    orbit.Min = orbit.LateMin = {-1, -1};
    orbit.Max = orbit.LateMax = {1, 1};
    const struct {
        double Second;
        TAttractorKind Kind;
    } cases[] = {
        {-0.5, TAttractorKind::akLimitCycle},
        {0, TAttractorKind::akClosedOrbit},
        {0.008, TAttractorKind::akClosedOrbit},
    };
    for (const auto& c : cases) {
        TSpectrumFinding spectrum;
        spectrum.Exponents = {0.001, c.Second};
        spectrum.Errors = {0.001, 0.001};
        spectrum.Time = 1000;
        TAtlasRow row;
        ClassifyAttractingSet(sys, *compiled, orbit, spectrum, TAtlasOptions{}, row, {});
        EXPECT_EQ(row.Kind, c.Kind) << c.Second << " " << row.KindMethod;
        ASSERT_TRUE(row.Period.has_value()) << row.KindMethod;
        EXPECT_NEAR(*row.Period, 2 * std::numbers::pi, 1e-5);
    }
}

// A ring of 25, Yi' = Y(i+1) - Yi with Y26 = Y1, keeps the mean of its variables and closes in
// on the point of its line of equilibria Y1 = ... = Y25 with that mean, the slowest oscillation
// dying away like exp(-(1 - cos(2 pi / 25)) X) = exp(-0.0314 X): a fixed point, whose zero
// exponent is the direction along the line (over the file's interval of 20 the ranges do not
// yet shrink, and the exponents alone looked like a limit cycle's). The equilibria are points of
// that line, each "non-isolated" (as the command line calls them), none "degenerate".
TEST_F(AtlasCompute, ARingClosesInOnAPointOfItsLineOfEquilibria)
{
    TDynSys ring = test::MakeSystem({"Y2-Y1"}, 0, 20, {});
    ring.EqCount = 25;
    for (int i = 1; i <= 25; ++i) {
        ring.Eq[static_cast<std::size_t>(i)] =
            "Y" + std::to_string(i % 25 + 1) + "-Y" + std::to_string(i);
        ring.Y0[static_cast<std::size_t>(i)] = i == 1 ? 1 : 0;
    }
    WriteSystem(root_ + "/RING.EQN", ring);
    const TAtlasRow row = AnalyseSystem(root_, "RING.EQN", options_, "", nullptr);
    EXPECT_EQ(row.Kind, TAttractorKind::akFixedPoint) << row.KindMethod;
    ASSERT_TRUE(row.EquilibriumCount) << row.EquilibriaMethod;
    EXPECT_GE(*row.EquilibriumCount, 2);
    EXPECT_EQ(row.EquilibriumTypes,
              std::vector<std::string>(std::size_t(*row.EquilibriumCount), "non-isolated"));
}

TEST_F(AtlasCompute, TheSpectrumOfANonAutonomousSystemCountsTheDirectionOfX)
{
    WriteSystem(root_ + "/DRIVEN.EQN",
                test::MakeSystem({"Y2", "-Y1-0.5*Y2+SIN(X)"}, 0, 100, {1, 0}));
    WriteSystem(root_ + "/FOCUS.EQN", Focus());
    const TAtlasRow driven = AnalyseSystem(root_, "DRIVEN.EQN", options_, "", nullptr);
    ASSERT_TRUE(driven.Spectrum && driven.Dimension) << driven.SpectrumMethod;
    ASSERT_EQ(driven.Spectrum->size(), 3u);
    EXPECT_EQ((*driven.Spectrum)[0], 0.0);
    EXPECT_NEAR((*driven.Spectrum)[1], -0.25, 0.01);
    EXPECT_NEAR((*driven.Spectrum)[2], -0.25, 0.01);
    EXPECT_NEAR(*driven.Dimension, 1.0, 1e-12);  // a closed curve in (X, Y1, Y2)
    EXPECT_NE(driven.SpectrumMethod.find("time-direction=0"), std::string::npos);

    const TAtlasRow focus = AnalyseSystem(root_, "FOCUS.EQN", options_, "", nullptr);
    ASSERT_TRUE(focus.Spectrum);
    EXPECT_EQ(focus.Spectrum->size(), 2u);
    EXPECT_EQ(focus.SpectrumMethod.find("time-direction"), std::string::npos);
}

TEST_F(AtlasCompute, AnExceptionOfOneSystemIsItsFailure)
{
    const TAnalyseFn real = Counting();
    const TAtlasUpdate update = Update(2, [&](const std::string& path, std::stop_token stop) {
        if (path == "FOCUS.EQN")
            throw std::runtime_error("out of luck");
        return real(path, stop);
    });
    EXPECT_EQ(update.Computed, 4);
    const TAtlasRow& focus = RowOf(update, "FOCUS.EQN");
    EXPECT_EQ(focus.Kind, TAttractorKind::akFailed);
    EXPECT_EQ(focus.Note, "out of luck");
    EXPECT_TRUE(RowOf(update, "Седла/SADDLE.eqn").Lambda1);
}

TEST_F(AtlasCompute, OnlyChangedSystemsAreComputedAgain)
{
    const TAtlasUpdate first = Update(1);
    EXPECT_EQ(asked_.size(), 4u);
    EXPECT_TRUE(AtlasStatus(root_, atlas_, options_).UpToDate());

    const TAtlasUpdate same = Update(2);
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(same.Reused, 4);
    EXPECT_EQ(same.Rows, first.Rows);

    // A changed file is stale by its hash, even with its size and title the same.
    WriteSystem(root_ + "/Седла/SADDLE.eqn", Saddle(9));
    TAtlasStatus status = AtlasStatus(root_, atlas_, options_);
    EXPECT_FALSE(status.UpToDate());
    EXPECT_EQ(status.Systems, 4);
    EXPECT_EQ(status.Current, 3);
    EXPECT_EQ(status.Absent, 0);  // stale, not absent
    const TAtlasUpdate changed = Update(2);
    EXPECT_EQ(asked_, std::set<std::string>{"Седла/SADDLE.eqn"});
    EXPECT_NE(RowOf(changed, "Седла/SADDLE.eqn").Hash, RowOf(first, "Седла/SADDLE.eqn").Hash);

    // A new file is computed, a removed one leaves the atlas with its picture.
    const std::string picture = ThumbnailDirOf(atlas_) + "/" + RowOf(first, "FOCUS.EQN").Thumbnail;
    ASSERT_TRUE(std::filesystem::exists(picture));
    std::filesystem::remove(root_ + "/FOCUS.EQN");
    WriteSystem(root_ + "/NEW.EQN", Saddle(7));
    const TAtlasUpdate moved = Update(2);
    EXPECT_EQ(asked_, std::set<std::string>{"NEW.EQN"});
    EXPECT_EQ(moved.Removed, 1);
    EXPECT_FALSE(std::filesystem::exists(picture));
    EXPECT_EQ(moved.Rows.size(), 4u);

    // A lost picture, or other settings, make rows stale too.
    std::filesystem::remove(ThumbnailDirOf(atlas_) + "/" + RowOf(moved, "NEW.EQN").Thumbnail);
    Update(2);
    EXPECT_EQ(asked_, std::set<std::string>{"NEW.EQN"});
    options_.LyapunovIntervals = 1000;
    EXPECT_EQ(AtlasStatus(root_, atlas_, options_).Current, 0);
    Update(2);
    EXPECT_EQ(asked_.size(), 4u);
}

TEST_F(AtlasCompute, AStopKeepsWhatWasDone)
{
    std::stop_source stop;
    int calls = 0;
    const TAtlasUpdate update = UpdateAtlas(
        root_, atlas_, options_, 1, WritePortraitPng,
        [&](const TAtlasProgressStep& step) {
            ++calls;
            EXPECT_EQ(step.Total, 4);
            stop.request_stop();
        },
        stop.get_token(), Counting());
    EXPECT_TRUE(update.Stopped);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(update.Computed, 1);
    ASSERT_TRUE(update.Written);
    EXPECT_EQ(ReadAtlasFile(atlas_).Rows.size(), 1u);
    const TAtlasStatus status = AtlasStatus(root_, atlas_, options_);
    EXPECT_EQ(status.Current, 1);
    EXPECT_EQ(status.Absent, 3);
    // The next run goes on from there.
    Update(2);
    EXPECT_EQ(asked_.size(), 3u);
}

// Threads the system will not start are done without: every system is computed on those that
// did, at least the calling one.
TEST_F(AtlasCompute, GoesOnWhenThreadsCannotBeStarted)
{
    const TAtlasUpdate update = UpdateAtlas(root_, atlas_, options_, 4, WritePortraitPng, {}, {},
                                            Counting(), test::StartsAtMost(0));
    EXPECT_EQ(update.Threads, 1);
    EXPECT_EQ(update.ThreadsAsked, 4);
    EXPECT_EQ(update.Computed, 4);
    EXPECT_EQ(asked_.size(), 4u);
    EXPECT_TRUE(update.Written);
}

// The work of one system is bounded in evaluations: a stiff system given the explicit method
// over a long interval ends as a failed row that names the bound, a light one is unaffected.
TEST_F(AtlasCompute, BoundsTheWorkOfOneSystem)
{
    TDynSys stiff = test::MakeSystem({"-1e6*(Y1-COS(X))"}, 0, 1000, {0});
    stiff.Dflt6 = 0;  // the explicit method
    WriteSystem(root_ + "/STIFF.EQN", stiff);
    options_.WorkLimit = 1'000'000;
    const TAtlasRow heavy = AnalyseSystem(root_, "STIFF.EQN", options_, "", nullptr);
    EXPECT_EQ(heavy.Kind, TAttractorKind::akFailed);
    EXPECT_NE(heavy.Note.find("work bound"), std::string::npos) << heavy.Note;

    const TAtlasRow light = AnalyseSystem(root_, "FOCUS.EQN", options_, "", nullptr);
    EXPECT_NE(light.Kind, TAttractorKind::akFailed) << light.Note;
    EXPECT_TRUE(light.Lambda1);
}

#ifndef _WIN32
// The atlas's own files against what a hostile catalogue may hold. Only the files are at stake,
// so the analysis is a stand-in that counts its calls and gives each system a row with a
// picture.
class AtlasFiles : public testing::Test {
protected:
    void SetUp() override
    {
        base_ = dir_.path().toStdString();
        root_ = base_ + "/cat";
        atlas_ = DefaultAtlasPath(root_);
        fs::create_directories(base_ + "/outside");
        WriteSystem(root_ + "/A.EQN", Focus());
        WriteSystem(root_ + "/Sub/B.EQN", Saddle());
    }

    TAtlasUpdate Update()
    {
        analysed_ = 0;
        return UpdateAtlas(root_, atlas_, {}, 1, {}, {}, {},
                           [this](const std::string& relPath, std::stop_token) {
                               ++analysed_;
                               TAtlasRow row;
                               row.Path = relPath;
                               row.Kind = TAttractorKind::akFailed;
                               row.Note = "stand-in";
                               row.Thumbnail = ThumbnailNameOf(relPath);
                               platform::WriteOwnFileAtomic(
                                   SystemFilePath(ThumbnailDirOf(atlas_), row.Thumbnail), "png");
                               return row;
                           });
    }

    static std::string Slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Outside() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(base_ + "/outside"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    QTemporaryDir dir_;
    std::string base_, root_, atlas_;
    int analysed_ = 0;
};

// A row of a removed system deletes its picture: a crafted thumbnail cell pointing out of the
// picture folder used to delete that file.
TEST_F(AtlasFiles, AThumbnailCellNeverReachesOutOfThePictureFolder)
{
    std::ofstream(base_ + "/outside/victim.txt") << "victim";
    TAtlasRow gone;
    gone.Path = "GONE.EQN";
    gone.Kind = TAttractorKind::akFailed;
    gone.Thumbnail = "../../outside/victim.txt";
    std::ofstream(atlas_, std::ios::binary) << AtlasFileText({gone});
    const TAtlasUpdate update = Update();
    EXPECT_TRUE(update.Written) << update.Error;
    EXPECT_NE(update.Discarded.find("the thumbnail"), std::string::npos) << update.Discarded;
    EXPECT_EQ(Slurp(base_ + "/outside/victim.txt"), "victim");
}

// Links planted under the atlas's own names, out of the catalogue, used to be written through.
TEST_F(AtlasFiles, LinksOutOfTheCatalogueAreReplacedNeverFollowed)
{
    std::ofstream(base_ + "/outside/precious.tsv") << "precious";
    fs::create_directories(base_ + "/outside/pictures");
    fs::create_symlink(base_ + "/outside/precious.tsv", atlas_);
    fs::create_symlink(base_ + "/outside/pictures", ThumbnailDirOf(atlas_));
    const TAtlasUpdate update = Update();
    ASSERT_TRUE(update.Written) << update.Error;
    EXPECT_EQ(analysed_, 2);
    EXPECT_EQ(Slurp(base_ + "/outside/precious.tsv"), "precious");
    EXPECT_EQ(Outside(), (std::vector<std::string>{"pictures", "precious.tsv"}));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(atlas_)));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(ThumbnailDirOf(atlas_))));
    EXPECT_EQ(ReadAtlasFile(atlas_).Rows.size(), 2u);
}

// What stops the writing is found before any system is computed: a target that is not a
// regular file (atlas --out /dev/null replaced the device), a write-protected atlas (it was
// found only after everything was computed), an atlas of a newer version (silently
// overwritten). Each is left as it was, and no picture folder is made beside it.
TEST_F(AtlasFiles, WhatCannotBeWrittenIsRefusedBeforeAnyWork)
{
    ASSERT_EQ(::mkfifo((base_ + "/pipe").c_str(), 0600), 0);
    const std::string newer = "# DOVEV atlas 2\nfuture\n";
    const struct {
        std::string Atlas;
        std::function<void(const std::string&)> Prepare;
        std::string Error;
    } cases[] = {
        {base_ + "/pipe", [](const std::string&) {}, "not a regular file"},
        {base_ + "/locked.tsv",
         [](const std::string& path) {
             std::ofstream(path) << "locked";
             fs::permissions(path, fs::perms::owner_read);
         },
         "cannot write"},
        {base_ + "/newer.tsv", [&](const std::string& path) { std::ofstream(path) << newer; },
         "written by a newer version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Atlas);
        atlas_ = c.Atlas;
        c.Prepare(atlas_);
        const auto before = fs::symlink_status(atlas_).type();
        const std::string content = before == fs::file_type::regular ? Slurp(atlas_) : "";
        const TAtlasUpdate update = Update();
        EXPECT_NE(update.Error.find(c.Error), std::string::npos) << update.Error;
        EXPECT_EQ(analysed_, 0);
        EXPECT_FALSE(update.Written);
        EXPECT_EQ(fs::symlink_status(atlas_).type(), before);
        if (before == fs::file_type::regular) {
            EXPECT_EQ(Slurp(atlas_), content);
        }
        EXPECT_FALSE(fs::exists(ThumbnailDirOf(atlas_)));
    }
}

// A damaged atlas is computed afresh, and says so.
TEST_F(AtlasFiles, ADamagedAtlasIsComputedAfreshWithAWord)
{
    std::ofstream(atlas_) << AtlasMagic << "\nnot the columns\n";
    const TAtlasUpdate update = Update();
    EXPECT_TRUE(update.Written) << update.Error;
    EXPECT_NE(update.Discarded.find("line 2"), std::string::npos) << update.Discarded;
    EXPECT_EQ(analysed_, 2);
    EXPECT_TRUE(ReadAtlasFile(atlas_).Ok);
}

// A folder that cannot be listed used to be as good as empty: its rows and pictures were
// deleted and the run said nothing. It is named, and what the atlas knew of it stays.
TEST_F(AtlasFiles, AFolderThatCannotBeReadKeepsItsRows)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to this user";
    ASSERT_TRUE(Update().Written);
    const TAtlasRow kept = ReadAtlasFile(atlas_).Rows.back();
    ASSERT_EQ(kept.Path, "Sub/B.EQN");
    fs::permissions(root_ + "/Sub", fs::perms::none);
    const TAtlasUpdate update = Update();
    fs::permissions(root_ + "/Sub", fs::perms::owner_all);
    EXPECT_EQ(update.Unreadable, std::vector<std::string>{"Sub"});
    EXPECT_EQ(update.Removed, 0);
    ASSERT_EQ(update.Rows.size(), 2u);
    EXPECT_EQ(update.Rows.back(), kept);
    EXPECT_TRUE(fs::exists(SystemFilePath(ThumbnailDirOf(atlas_), kept.Thumbnail)));
}

// A system file that cannot be read is said to be so, not "not found".
TEST_F(AtlasFiles, AFileThatCannotBeReadIsSaidToBeSo)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to this user";
    fs::permissions(root_ + "/A.EQN", fs::perms::none);
    const TAtlasRow row = AnalyseSystem(root_, "A.EQN", {}, "", {});
    fs::permissions(root_ + "/A.EQN", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(row.Kind, TAttractorKind::akFailed);
    EXPECT_EQ(row.Note, ReadResultText(rcCannotRead));
}
#endif

}  // namespace
}  // namespace dovev
