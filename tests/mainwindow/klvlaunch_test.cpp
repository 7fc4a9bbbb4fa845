/*
 * Checks the two-step launch of the solver. PlanKlvLaunch looks at the graph settings, the chosen
 * system and the program places, and either returns a warning or a plan that may ask for the
 * configuration file to be written. CarryOutKlvPlan then writes that file and calls the start
 * function it is given. The fixture passes a recorder instead of a real start, so each test reads
 * back the program, arguments and working directory, and checks the disk to see whether the
 * configuration was written.
 */
#include "mainwindow/klvlaunch.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;
using namespace dovev;

// A program folder with or without the solver, a catalogue root, and a start function that
// records what it was asked to start instead of starting it.
class KlvLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        // The space in the folder name puts a space into every expected path, so the tests see
        // such paths kept whole in Program and Args.
        places_.ExeDir = tmp_.path().toStdString() + "/program dir";
        places_.CatalogueRoot = tmp_.path().toStdString() + "/catalogue";
        fs::create_directories(places_.ExeDir);
        fs::create_directories(places_.CatalogueRoot);
        // Graph settings are in use, so a plan with both a system and a solver writes the
        // configuration. Tests that need the other branch clear UseGrfParm.
        grf_.GrfMode = 3;
        grf_.UseGrfParm = true;
    }
    void PutSolver() const { std::ofstream(Solver()) << "solver"; }
    std::string Solver() const { return places_.ExeDir + "/KLV.EXE"; }
    std::string Cfg() const { return places_.CatalogueRoot + "/_default.cfg"; }
    // Each call appends the request to started_ and returns startable, so a test can make the
    // start fail without any real process.
    dovev::platform::TStartProcess Recorder(bool startable = true)
    {
        return [this, startable](const std::string& program, const std::vector<std::string>& args,
                                 const std::string& workDir) {
            started_.push_back({program, args, workDir});
            return startable;
        };
    }

    struct TStart {
        std::string Program;
        std::vector<std::string> Args;
        std::string WorkDir;
    };
    QTemporaryDir tmp_;
    dovev::platform::TProgramPlaces places_;
    TGrfSettings grf_;
    std::vector<TStart> started_;
    const std::string system_ = "/cat/long name/lorenz.EQN";
};

TEST_F(KlvLaunchTest, NothingIsWrittenOrStartedWithoutTheSystemOrTheSolver)
{
    PutSolver();
    // An empty system name gives a warning even though the solver is present.
    const TKlvOutcome gone = CarryOutKlvPlan(PlanKlvLaunch(grf_, "", places_), grf_, Recorder());
    EXPECT_EQ(gone.Warning, "Не удалось обнаружить выбранную систему.");

    // With the solver removed, a valid system gives the missing-application warning, which names
    // the solver's full path.
    fs::remove(Solver());
    const TKlvOutcome missing =
        CarryOutKlvPlan(PlanKlvLaunch(grf_, system_, places_), grf_, Recorder());
    EXPECT_EQ(missing.Warning, "Не найдено приложение для исследования систем " + Solver());
    // A warning is not an error: neither outcome started anything or collected errors.
    for (const TKlvOutcome& outcome : {gone, missing}) {
        EXPECT_FALSE(outcome.Started);
        EXPECT_TRUE(outcome.Errors.empty());
    }
    EXPECT_TRUE(started_.empty());
    // No configuration file is left behind by either refused plan.
    EXPECT_FALSE(fs::exists(Cfg()));
}

TEST_F(KlvLaunchTest, WithGraphSettingsTheConfigurationIsWrittenAndNamed)
{
    PutSolver();
    const TKlvPlan plan = PlanKlvLaunch(grf_, system_, places_);
    EXPECT_TRUE(plan.Warning.empty());
    EXPECT_TRUE(plan.WriteCfg);
    const TKlvOutcome outcome = CarryOutKlvPlan(plan, grf_, Recorder());
    EXPECT_TRUE(outcome.Started);
    EXPECT_TRUE(outcome.Errors.empty());
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].Program, Solver());
    // The configuration switch names the file without a folder, because the working directory
    // checked below is the catalogue root. The system path comes last.
    EXPECT_EQ(started_[0].Args,
              (std::vector<std::string>{"/NW", "/IG1024", "/C_default.cfg", system_}));
    EXPECT_EQ(started_[0].WorkDir, places_.CatalogueRoot);
    // The written file must match BuildDefaultCfg for the same settings byte for byte.
    EXPECT_EQ(dovev::platform::ReadFileBytes(Cfg()), BuildDefaultCfg(grf_));
}

TEST_F(KlvLaunchTest, WithoutGraphSettingsTheSolverRunsOnItsDefaults)
{
    PutSolver();
    grf_.UseGrfParm = false;
    // A file already on disk must survive, since without graph settings the plan neither writes
    // the configuration nor names it in the switches.
    std::ofstream(Cfg()) << "old";
    const TKlvOutcome outcome =
        CarryOutKlvPlan(PlanKlvLaunch(grf_, system_, places_), grf_, Recorder());
    EXPECT_TRUE(outcome.Started);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].Args, (std::vector<std::string>{"/NW", system_}));
    EXPECT_EQ(dovev::platform::ReadFileBytes(Cfg()), "old");
}

TEST_F(KlvLaunchTest, FailuresAreReportedInOrderAndTheSolverStillTried)
{
    PutSolver();
    // A directory at the file's path makes the write fail while everything else is valid.
    fs::create_directory(Cfg());  // stands where the file has to go
    const TKlvOutcome outcome =
        CarryOutKlvPlan(PlanKlvLaunch(grf_, system_, places_), grf_, Recorder(false));
    EXPECT_FALSE(outcome.Started);
    EXPECT_EQ(outcome.Errors,
              (std::vector<std::string>{"Не удалось создать временный файл _default.cfg",
                                        "Не удалось запустить приложение для исследования систем " +
                                            Solver()}));
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].Args, (std::vector<std::string>{"/NW", system_}))
        << "without its file, no switch names the configuration";
}

}  // namespace
