/*
 * Tests how graph settings turn into inputs for the program found through KlvPath: the largest
 * display mode for a screen size, the 360-byte binary default configuration, the argument list,
 * and storing and restoring the settings in INI text. The binary layout is checked at fixed
 * offsets with helpers that read little-endian 16-bit integers and raw doubles, so any change to
 * field order or size in BuildDefaultCfg shows up here as a wrong offset.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "catalogue/graphcfg.h"
#include "catalogue/grfsettings.h"
#include "platform/inifile.h"

using namespace dovev;

namespace {

// Reads a signed little-endian 16-bit value, low byte first; the cast to int16_t makes bytes 0xFF
// 0xFF read as -1, and bytes 0x7F 0x02 read as 639.
int Int16At(const std::string& bytes, std::size_t offset)
{
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[offset]) |
                                     (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

// Copies the bytes into a double in host byte order; memcpy avoids reading a double at a position
// that may not be aligned for one.
double DoubleAt(const std::string& bytes, std::size_t offset)
{
    double value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The settings whose bytes ByteLayout spells out; the Cyrillic titles are UTF-8 in the source and
// must be converted when written.
TGrfSettings ExampleSettings()
{
    TGrfSettings grf;
    grf.GrfMode = 1;
    grf.GrfBkColor = 0;
    grf.GrfFrColor = 15;
    grf.GrfGrid = true;
    grf.GrfColor = 10;
    grf.GrfLineWidth = 1;
    grf.GrfDelay = 0;
    grf.GrfHdrMain = "КЕЛВО версия 3.0";
    grf.GrfHdrX = "Ось X";
    grf.GrfHdrY = "Ось Y";
    return grf;
}

}  // namespace

TEST(GraphModes, LargestModeThatFits)
{
    // Each case pins the mode CalcMaxGrfMode picks for one screen size. 1024x768 gets 3 but the
    // wider 1366x768 gets 2, so width does more than set a minimum, and a screen smaller than
    // every mode still gets 1.
    const struct {
        int w, h, mode;
    } cases[] = {{640, 480, 1}, {800, 600, 2}, {1024, 768, 3}, {1280, 1024, 4}, {1366, 768, 2},
                 {1920, 1080, 4}, {2560, 700, 2}, {1280, 800, 3}, {100, 100, 1}};
    for (const auto& c : cases) {
        int mode = 0;
        CalcMaxGrfMode(c.w, c.h, mode);
        EXPECT_EQ(mode, c.mode) << c.w << "x" << c.h;
    }
    // The switch comes with a leading space, ready to append to a command line, and mode 5 gives
    // an empty string.
    EXPECT_EQ(GrfModeSwitch(2), " /IG800");
    EXPECT_EQ(GrfModeSwitch(5), "");
}

// Checks the values that follow from ExampleSettings in mode 1. Titles sit in fixed 81-byte slots,
// each a length byte followed by up to 80 characters and zero-filled after the text, so the slot
// at 73 is followed by the one at 154.
TEST(DefaultCfg, ByteLayout)
{
    const std::string cfg = BuildDefaultCfg(ExampleSettings());
    ASSERT_EQ(cfg.size(), 360u);
    const int coords[] = {0, 639, 0, 449, 29, 626, 419, 17};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(Int16At(cfg, 2 * i), coords[i]) << i;
    EXPECT_EQ(DoubleAt(cfg, 16), 0.0);
    EXPECT_EQ(DoubleAt(cfg, 24), 100.0);
    EXPECT_EQ(DoubleAt(cfg, 48), 10.0);
    EXPECT_EQ(DoubleAt(cfg, 56), 10.0);
    EXPECT_EQ(Int16At(cfg, 68), 0);
    EXPECT_EQ(Int16At(cfg, 70), 15);
    EXPECT_EQ(cfg[72], 1);
    // "КЕЛВО версия 3.0" in code page 866, behind its length byte.
    EXPECT_EQ(cfg.substr(73, 17), std::string("\x10\x8A\x85\x8B\x82\x8E \xA2\xA5\xE0\xE1\xA8\xEF 3.0"));
    EXPECT_EQ(cfg.substr(154, 6), std::string("\x05\x8E\xE1\xEC X"));
    EXPECT_EQ(cfg[90], '\0');  // the rest of the 81 bytes stays zero
    EXPECT_EQ(Int16At(cfg, 320), 10);
    EXPECT_EQ(Int16At(cfg, 322), 1);
    EXPECT_EQ(Int16At(cfg, 324), 4);
    EXPECT_EQ(Int16At(cfg, 328), 1);
    EXPECT_EQ(DoubleAt(cfg, 344), 100.0);
    EXPECT_EQ(Int16At(cfg, 354), 0);
}

// In mode 2 the window's Y values read 0 and then 563, so Y1 comes first. A 100-character main
// title is cut to 80 with a length byte of 80, the next slot still starts 81 bytes later, and
// GrfDelay lands at offset 354.
TEST(DefaultCfg, ModeTwoStoresY1BeforeY2AndLongTitlesAreCut)
{
    TGrfSettings grf = ExampleSettings();
    grf.GrfMode = 2;
    grf.GrfDelay = 42;
    grf.GrfHdrMain = std::string(100, 'T');
    const std::string cfg = BuildDefaultCfg(grf);
    EXPECT_EQ(Int16At(cfg, 4), 0);    // window Y1
    EXPECT_EQ(Int16At(cfg, 6), 563);  // window Y2
    EXPECT_EQ(static_cast<unsigned char>(cfg[73]), 80);
    EXPECT_EQ(cfg.substr(74, 80), std::string(80, 'T'));
    EXPECT_EQ(cfg[154], 5);  // the next title starts in its own place
    EXPECT_EQ(Int16At(cfg, 354), 42);
}

// Each piece is a separate string rather than part of one command line, so a path with spaces
// stays a single argument without quoting. The mode switch and /C_default.cfg appear only when the
// second parameter is true, and the switch loses the leading space GrfModeSwitch gives it.
TEST(KlvArgs, EachPieceIsOneArgument)
{
    TGrfSettings grf = ExampleSettings();
    grf.GrfMode = 2;
    const std::string system = "/data/my systems/LORENZ.EQN";
    EXPECT_EQ(KlvArguments(grf, true, system),
              (std::vector<std::string>{"/NW", "/IG800", "/C_default.cfg", system}));
    EXPECT_EQ(KlvArguments(grf, false, system), (std::vector<std::string>{"/NW", system}));
    EXPECT_EQ(KlvPath("/opt/dovev"), "/opt/dovev/KLV.EXE");
}

// An empty INI gives the defaults; for 1280x1024 the largest mode is 4 and the chosen mode is one
// below it.
TEST(GrfSettingsFile, DefaultsOnAFreshStart)
{
    TGrfSettings grf;
    RestoreGrfSettings(platform::IniFile(""), grf, 1280, 1024);
    EXPECT_EQ(grf.GrfMaxMode, 4);
    EXPECT_EQ(grf.GrfMode, 3);
    EXPECT_EQ(grf.GrfColor, 10);
    EXPECT_TRUE(grf.GrfGrid);
    EXPECT_TRUE(grf.UseGrfParm);
    EXPECT_FALSE(grf.GrfHdrMain.empty());
}

TEST(GrfSettingsFile, StoredValuesAndBadValues)
{
    // The section and key names differ in case from those written (dovev, grfgrid) and must still
    // match. Numbers out of range are clamped (99 to 15, -3 to 0, 500 to 99), a value that is not
    // a number keeps the default, and GrfHdrY is given as raw non-UTF-8 bytes that must come back
    // as the UTF-8 title expected below.
    const platform::IniFile ini("[dovev]\r\nGrfMode=4\r\ngrfgrid=0\r\nUseGrfParm=abc\r\nGrfColor=99\r\n"
                                "GrfBkColor=-3\r\nGrfLineWidth=x\r\nGrfDelay=500\r\nGrfHdrX=   \r\n"
                                "GrfHdrY=\xCE\xF1\xFC Z\r\nGrfFrColor=False\r\n");
    TGrfSettings grf;
    RestoreGrfSettings(ini, grf, 1024, 768);
    EXPECT_EQ(grf.GrfMode, 2);  // 4 does not fit 1024x768: one below the largest
    EXPECT_FALSE(grf.GrfGrid);
    EXPECT_TRUE(grf.UseGrfParm);
    EXPECT_EQ(grf.GrfColor, 15);
    EXPECT_EQ(grf.GrfBkColor, 0);
    EXPECT_EQ(grf.GrfLineWidth, 1);
    EXPECT_EQ(grf.GrfDelay, 99);
    EXPECT_EQ(grf.GrfFrColor, 15);
    EXPECT_EQ(grf.GrfHdrX, "Ось X");  // a blank title keeps the default
    EXPECT_EQ(grf.GrfHdrY, "Ось Z");
}

// The written INI is parsed again from ToString, so the round trip covers the text format as well;
// flags are written as 0 and 1.
TEST(GrfSettingsFile, StoreThenRestoreKeepsEverything)
{
    TGrfSettings grf = ExampleSettings();
    grf.GrfMaxMode = 4;
    grf.GrfMode = 4;
    grf.GrfGrid = false;
    grf.UseGrfParm = false;
    grf.GrfDelay = 7;
    grf.GrfHdrMain = "Фазовый портрет";
    platform::IniFile ini;
    StoreGrfSettings(ini, grf);
    EXPECT_EQ(ini.ReadString("DOVEV", "GrfGrid"), "0");
    EXPECT_EQ(ini.ReadString("DOVEV", "UseGrfParm"), "0");
    TGrfSettings back;
    RestoreGrfSettings(platform::IniFile(ini.ToString()), back, 1280, 1024);
    EXPECT_EQ(back.GrfMode, 4);
    EXPECT_FALSE(back.GrfGrid);
    EXPECT_FALSE(back.UseGrfParm);
    EXPECT_EQ(back.GrfDelay, 7);
    EXPECT_EQ(back.GrfHdrMain, "Фазовый портрет");
}

// The limit counts bytes, and CutUtf8 never splits a character: each Cyrillic letter here is 2
// bytes, so 5 bytes keep two letters and 6 keep all three, while text within the limit comes back
// unchanged.
TEST(GrfSettingsFile, TitlesCutAtAWholeCharacter)
{
    const std::string cyr(50, 'x');
    EXPECT_EQ(CutUtf8("абв", 5), "аб");
    EXPECT_EQ(CutUtf8("абв", 6), "абв");
    EXPECT_EQ(CutUtf8(cyr, 80), cyr);
}

// The old _default.cfg is replaced by a 360-byte file and the directory ends with exactly one
// entry, so no temporary file is left behind.
TEST(DefaultCfg, WrittenThroughATemporaryFile)
{
    const auto dir = std::filesystem::temp_directory_path() / "dovev-cfg-test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "_default.cfg") << "old";
    ASSERT_TRUE(WriteDefaultCfg(dir.string(), ExampleSettings()));
    EXPECT_EQ(std::filesystem::file_size(dir / "_default.cfg"), 360u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    std::filesystem::remove_all(dir);
}
