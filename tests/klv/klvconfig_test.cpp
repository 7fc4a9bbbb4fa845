/*
 * Tests that LoadKlvConfig builds the graph window's settings from the command line. With no
 * configuration file, the screen size or the requested mode decides the defaults; a good file
 * written by BuildDefaultCfg is taken whole; a file that is short, oversized, holds a bad value or
 * cannot be read yields a warning naming it and the same defaults as no file. The fixture gives
 * each test an empty directory of its own, and Write puts raw bytes into it. CommandLineWarning
 * and MissingSystemMessage are checked for the names they must show.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>

#include "graphcfg/grfsettings.h"
#include "klv/klvconfig.h"

using namespace dovev;

namespace {

class KlvConfigFixture : public ::testing::Test {
protected:
    // The process id in the name keeps test runs in separate processes from sharing one directory.
    std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() /
        ("dovev-klv-config-" + std::to_string(QCoreApplication::applicationPid()));

    void SetUp() override
    {
        // Clearing first drops whatever an interrupted earlier run left under the same name.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const auto path = dir_ / name;
        // Binary mode writes the bytes unchanged, so a test can build files of an exact length.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    static TKlvCommandLine WithCfg(const std::string& path, int mode = 0)
    {
        TKlvCommandLine line;
        line.CfgFile = path;
        line.Mode = mode;
        line.SystemFile = "x.eqn";
        return line;
    }
};

}  // namespace

TEST_F(KlvConfigFixture, WithoutAFileTheDefaultsOfTheScreenOrTheMode)
{
    // With no file and mode 0, the 1280x1024 screen chooses the window.
    const TKlvConfig plain = LoadKlvConfig(TKlvCommandLine{}, 1280, 1024);
    EXPECT_TRUE(plain.Warning.empty());
    EXPECT_EQ(plain.Cfg.Coords[ccWinX2], 1023);  // mode 3, one below the largest that fits
    EXPECT_EQ(plain.Cfg.Grf.GrfColor, 10);
    EXPECT_EQ(plain.Cfg.Grf.GrfFrColor, 15);
    EXPECT_TRUE(plain.Cfg.Grf.GrfGrid);

    TKlvCommandLine line;
    line.Mode = 1;
    // A given mode fixes the layout whatever the screen size.
    EXPECT_EQ(LoadKlvConfig(line, 1280, 1024).Cfg.Coords[ccPlotBottom], 419);
}

TEST_F(KlvConfigFixture, AGoodFileIsTakenWhole)
{
    TGrfSettings grf;
    SetDefaultGrf(grf, 1280, 1024);
    grf.GrfMode = 4;
    grf.GrfColor = 14;
    grf.GrfLineWidth = 2;
    grf.GrfHdrMain = "Маятник";
    const TKlvConfig config =
        LoadKlvConfig(WithCfg(Write("_default.cfg", BuildDefaultCfg(grf))), 1024, 768);
    EXPECT_TRUE(config.Warning.empty()) << config.Warning;
    EXPECT_EQ(config.Cfg.Coords[ccWinX2], 1279);  // the file's window, not the screen's default
    EXPECT_EQ(config.Cfg.Grf.GrfColor, 14);
    EXPECT_EQ(config.Cfg.Grf.GrfLineWidth, 2);
    EXPECT_EQ(config.Cfg.Grf.GrfHdrMain, "Маятник");
}

TEST_F(KlvConfigFixture, BadFilesAreNamedAndFallBack)
{
    TGrfSettings grf;
    SetDefaultGrf(grf, 1280, 1024);
    std::string badColor = BuildDefaultCfg(grf);
    // The loader rejects the value 40 at this byte, and the message names it.
    badColor[320] = 40;  // the line colour

    const struct {
        std::string path;
        std::vector<std::string> inMessage;
    } cases[] = {
        {Write("short.cfg", "abc"), {"short.cfg", "3", "360"}},
        {Write("big.cfg", std::string(100000, 'x')), {"big.cfg", "100000", "360"}},
        {Write("color.cfg", badColor), {"color.cfg", "цвет графиков = 40"}},
        {(dir_ / "missing.cfg").string(), {"missing.cfg", "прочитать"}},
    };
    for (const auto& c : cases) {
        const TKlvConfig config = LoadKlvConfig(WithCfg(c.path), 1280, 1024);
        for (const std::string& piece : c.inMessage)
            EXPECT_NE(config.Warning.find(piece), std::string::npos) << config.Warning;
        // Every failure falls back to the same values as the no-file case at 1280x1024: colour 10
        // and right edge 1023.
        EXPECT_NE(config.Warning.find("по умолчанию"), std::string::npos) << config.Warning;
        EXPECT_EQ(config.Cfg.Grf.GrfColor, 10) << c.path;
        EXPECT_EQ(config.Cfg.Coords[ccWinX2], 1023) << c.path;
    }
}

TEST(KlvMessages, CommandLineProblemsAreNamed)
{
    TKlvCommandLine line;
    // A line with nothing unknown and no extra files gives an empty warning.
    EXPECT_EQ(CommandLineWarning(line), "");
    line.UnknownSwitches = {"/Q"};
    line.ExtraFiles = {"b.eqn"};
    // Unknown switches and extra files are both reported in the one text.
    const std::string text = CommandLineWarning(line);
    EXPECT_NE(text.find("/Q"), std::string::npos);
    EXPECT_NE(text.find("b.eqn"), std::string::npos);
    EXPECT_NE(MissingSystemMessage().find("SYSTEM.EQN"), std::string::npos);
}
