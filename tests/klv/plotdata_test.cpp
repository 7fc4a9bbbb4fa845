/*
 * Tests the plotting support: axis texts compile into evaluators and phase-plane indices,
 * trajectories are stored up to a cap and reprojected or written as CSV, panel texts become a
 * changed system, a solve run streams rows and obeys a stop, and solve messages are translated
 * piece by piece. Each test builds a three-equation system from equation-file bytes through
 * ThreeEquations and compiles axis pairs through Compile.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "klv/klvpanel.h"
#include "klv/plotdata.h"
#include "klv/solverun.h"
#include "localisation/translate.h"
#include "platform/codepage1251.h"
#include "sysdesc/textutil.h"

using namespace dovev;

namespace {

// Parses the bytes as an equation file with Y1' = C2*Y2, Y2' = -Y1 and Y3' = C5, and flags a parse
// that does not return rcOk.
TDynSys ThreeEquations()
{
    TDynSys sys;
    EXPECT_EQ(ReadEqnBytes("Three\r\n3\r\nC2*Y2\r\n-Y1\r\nC5\r\n0\r\n10\r\n1\r\n0\r\n0\r\n"
                           "7\r\n7\r\n2\r\n0\r\n0\r\n3\r\n0\r\n0\r\n",
                           sys),
              rcOk);
    return sys;
}

// The error code is streamed into the failure message so that a case which fails to compile shows
// which texts caused it.
TAxes Compile(const std::string& x, const std::string& y, const TDynSys& sys)
{
    TAxes::TError error;
    std::optional<TAxes> axes = TAxes::Compile(x, y, sys, error);
    EXPECT_TRUE(axes.has_value()) << x << " " << y << ": " << error.Code;
    return std::move(*axes);
}

}  // namespace

TEST(KlvAxes, APhasePlaneIsTwoDifferentPlainVariables)
{
    const TDynSys sys = ThreeEquations();
    const struct {
        const char *x, *y;
        int i, j;
    } cases[] = {{"Y1", "Y2", 1, 2}, {"y3", " Y1 ", 3, 1}, {"X", "Y1", 0, 0},
                 {"Y1", "Y1", 0, 0}, {"Y1", "-Y2", 0, 0},  {"(Y1)", "C2", 0, 0}};
    for (const auto& c : cases) {
        const TAxes axes = Compile(c.x, c.y, sys);
        EXPECT_EQ(axes.PhaseY1(), c.i) << c.x << " " << c.y;
        EXPECT_EQ(axes.PhaseY2(), c.j) << c.x << " " << c.y;
    }
    TAxes::TError error;
    EXPECT_FALSE(TAxes::Compile("Y1", "Y4", sys, error).has_value());
    // Axis counts from 1, so 2 names the Y text "Y4".
    EXPECT_EQ(error.Axis, 2);
    EXPECT_EQ(error.Code, ExprUnknownVariable);
    EXPECT_NE(AxisErrorMessage(error).find("переменная не существует"), std::string::npos);
}

TEST(KlvAxes, DefaultsAreTheSystemsAxesOrTheFirstVariables)
{
    TDynSys sys = ThreeEquations();
    TAxisTexts axes = DefaultAxes(sys);
    EXPECT_EQ(axes.X, "Y1");
    EXPECT_EQ(axes.Y, "Y2");
    sys.Dflt4 = "X";
    sys.Dflt5 = "Y3*2";
    axes = DefaultAxes(sys);
    EXPECT_EQ(axes.X, "X");
    EXPECT_EQ(axes.Y, "Y3*2");
    sys.Dflt5 = " ";  // one axis alone is not taken
    EXPECT_EQ(DefaultAxes(sys).X, "Y1");

    TDynSys one = ThreeEquations();
    one.EqCount = 1;
    axes = DefaultAxes(one);
    EXPECT_EQ(axes.X, "X");
    EXPECT_EQ(axes.Y, "Y1");
}

TEST(KlvAxes, ValuesUseTheParametersAndAGapStandsForAValueOutOfTheReals)
{
    const TDynSys sys = ThreeEquations();
    TAxes axes = Compile("X+C2", "LN(Y1)", sys);
    // At X = 1 with C2 = 2, X+C2 gives 3 and LN(e²) gives 2; LN of -1 gives NaN, which the plot
    // draws as a gap.
    const double y[3] = {std::exp(2.0), 0, 0};
    const TPointD p = axes.At(1, y);
    EXPECT_DOUBLE_EQ(p.X, 3);
    EXPECT_DOUBLE_EQ(p.Y, 2);
    const double negative[3] = {-1, 0, 0};
    EXPECT_TRUE(std::isnan(axes.At(1, negative).Y));
}

TEST(KlvPlotData, TrajectoriesUpToTheLimitAndTheirData)
{
    const TDynSys sys = ThreeEquations();
    TAxes axes = Compile("Y1", "Y3", sys);
    TPlotData data(3);
    // MaxTrajectories + 2 trajectories are added, each with two rows of four values (X, Y1, Y2,
    // Y3), so the first two are dropped and the oldest kept is i = 2, whose first Y1 is 2.
    for (std::size_t i = 0; i < TPlotData::MaxTrajectories + 2; ++i) {
        TTrajectory& t = data.Add(i > 0);
        const double rows[] = {0, double(i), 0, -0.5, 0.25, double(i), 1, 2};
        data.Append(t, rows, axes);
    }
    ASSERT_EQ(data.Trajectories().size(), TPlotData::MaxTrajectories);
    EXPECT_EQ(data.Trajectories()[0].Plot[0].X, 2);  // the two oldest went
    EXPECT_EQ(data.Trajectories()[0].Plot.size(), 2u);
    EXPECT_EQ(data.Trajectories()[0].Plot[1].Y, 2);

    TAxes other = Compile("X", "Y2*2", sys);
    // Reprojection recomputes the points from the stored rows: in the second row X = 0.25 and Y2*2
    // = 2.
    data.Reproject(other);
    EXPECT_EQ(data.Trajectories()[0].Plot[1].X, 0.25);
    EXPECT_EQ(data.Trajectories()[0].Plot[1].Y, 2);

    TPlotData small(2);
    TTrajectory& t = small.Add(false);
    TAxes plane = Compile("Y1", "Y2", ThreeEquations());
    // The CSV numbers trajectories from 1 and keeps values such as -3e-300 and 1e22 at full
    // precision.
    const double rows[] = {0, 0.1, -3e-300, 0.5, 1e22, 2};
    small.Append(t, rows, plane);
    EXPECT_EQ(small.Csv(), "trajectory,X,Y1,Y2\n1,0,0.1,-3e-300\n1,0.5,1e+22,2\n");
}

TEST(KlvPanel, ParametersShownAndValuesTaken)
{
    const TDynSys sys = ThreeEquations();
    EXPECT_EQ(ShownParameters(sys),
              (std::vector<int>{1, 2, 5}));  // C1 is unused but not 0, C5 is used
    std::string error;
    const std::optional<TDynSys> changed =
        ApplyPanel(sys, {" 1 ", "5", {"2", "3E-1", "-4"}, {{2, "0.5"}}}, error);
    ASSERT_TRUE(changed.has_value()) << error;
    EXPECT_EQ(changed->X0, 1);
    EXPECT_EQ(changed->X1, 5);
    EXPECT_EQ(changed->Y0[2], 0.3);
    EXPECT_EQ(changed->Y0[3], -4);
    EXPECT_EQ(changed->C[2], 0.5);
    EXPECT_EQ(changed->C[5], 3);
    EXPECT_FALSE(ApplyPanel(sys, {"0", "1", {"1", "x"}, {}}, error).has_value());
    EXPECT_NE(error.find("Y2 = \"x\""), std::string::npos) << error;
    EXPECT_EQ(PanelNumber(0.1), "0.1");
}

TEST(KlvPanel, MethodAndToleranceBecomeTheDefaultLines)
{
    const TDynSys sys = ThreeEquations();
    std::string error;
    // The method index and the tolerance text are stored as the defaults Dflt6 and Dflt2, and
    // DefaultSolveOptions reads them back, so index 2 gives Dirk.
    std::optional<TDynSys> changed = ApplyPanel(sys, {"0", "1", {}, {}, 2, " 1E-4 "}, error);
    ASSERT_TRUE(changed.has_value()) << error;
    EXPECT_EQ(changed->Dflt6, 2);
    EXPECT_EQ(changed->Dflt2, 1e-4);
    const TSolveOptions options = DefaultSolveOptions(*changed);
    EXPECT_EQ(options.Method, TMethod::Dirk);
    EXPECT_EQ(options.RelTol, 1e-4);
    // Unset, the system's own stay.
    changed = ApplyPanel(sys, {"0", "1", {}, {}}, error);
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->Dflt6, sys.Dflt6);
    EXPECT_EQ(changed->Dflt2, sys.Dflt2);
    // Each of these tolerances is refused: zero, a negative value, an overflow, a non-number and
    // an empty text.
    for (const char* wrong : {"0", "-1E-6", "1E999", "x", ""}) {
        error.clear();
        EXPECT_FALSE(ApplyPanel(sys, {"0", "1", {}, {}, 0, wrong}, error).has_value()) << wrong;
        EXPECT_NE(error.find("Точность"), std::string::npos) << error;
    }
}

TEST(KlvSolveRun, PointsArriveAndAStopEndsTheRun)
{
    TDynSys sys = ThreeEquations();
    TSolveOptions options = DefaultSolveOptions(sys);
    const auto append = [](std::vector<double>& rows) {
        return [&rows](std::span<const double> row) {
            rows.insert(rows.end(), row.begin(), row.end());
        };
    };
    {
        const TSolveRun run(sys, options);
        std::vector<double> rows;
        EXPECT_EQ(run({}, append(rows)).Kind, TSolveOutcome::soDone);
        EXPECT_EQ(rows.size() % 4, 0u);
        // Each row holds four values, so 2001 rows means 2000 steps of (10 - 0)/2000 with both
        // ends included.
        EXPECT_EQ(rows.size() / 4, 2001u);  // (X1 - X0)/2000 apart, both ends included
        EXPECT_DOUBLE_EQ(rows[rows.size() - 4], 10);
    }
    options.X1 = 1e9;
    options.OutputStep = 1e-3;
    const TSolveRun endless(sys, options);
    std::stop_source stop;
    // The stop is requested before the run starts, so a run to 1e9 in steps of 1e-3 ends at once
    // as soStopped.
    stop.request_stop();
    std::vector<double> rows;
    EXPECT_EQ(endless(stop.get_token(), append(rows)).Kind, TSolveOutcome::soStopped);
}

TEST(KlvSolveRun, MessagesAreTranslatedPieceByPiece)
{
    // The process id keeps the folder apart from those of other test processes running at the same
    // time.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("dovev-klv-lng-" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::create_directories(dir);
    const auto oem = [](const std::string& utf8) {
        return AnsiToOemStr(dovev::platform::Utf8ToAnsi(utf8));
    };
    {
        std::ofstream out(dir / "KLV.LNG", std::ios::binary);
        // Each line is the Russian text in the OEM code page, char 253 as the separator, then the
        // English text, ending in CRLF.
        out << oem("значение вышло за пределы действительных чисел") << char(253)
            << "the value left the reals\r\n"
            << oem("слишком много шагов") << char(253) << "too many steps\r\n";
    }
    StartLocalisationFrom((dir / "KLV.LNG").string());
    TSolveOutcome domain;
    domain.Kind = TSolveOutcome::soDomainError;
    domain.Equation = 2;
    // The message is built from separate pieces, so the fault text is translated on its own and
    // the equation and X are kept.
    domain.Message = SolveMessage(SolveFaultText(domain.Kind), 2, 1.5, "");
    EXPECT_EQ(TranslatedSolveMessage(domain), "Y2': the value left the reals, X = 1.5");
    TSolveOutcome failure;
    failure.Kind = TSolveOutcome::soIntegratorFailure;
    failure.Message = SolveMessage("значение вышло за пределы действительных чисел", 0, -2,
                                   "слишком много шагов");
    EXPECT_EQ(TranslatedSolveMessage(failure), "The value left the reals: too many steps, X = -2");
    // Loading a file that does not exist returns later tests to untranslated text.
    StartLocalisationFrom((dir / "missing.LNG").string());
    std::filesystem::remove_all(dir);
}
