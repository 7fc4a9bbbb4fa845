/*
 * Tests the graph settings code end to end: choosing a display mode from the screen size, and
 * building the 360-byte default cfg file byte for byte. It also covers reading that file back with
 * per-field fallbacks, storing and restoring the settings in an INI file, and the argument list
 * for the plotting program. The byte helpers handle little-endian 16-bit fields and host-order
 * doubles at fixed offsets. The example settings and the example bytes describe the same file, so
 * the writer and reader tests share one layout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "graphcfg/graphcfg.h"
#include "graphcfg/grfsettings.h"
#include "platform/inifile.h"
#include "processtemp.h"

using namespace dovev;

namespace {

// Reads a little-endian signed 16-bit value: bytes 0x7F, 0x02 give 639, and 0xFF, 0xFF give -1.
int Int16At(const std::string& bytes, std::size_t offset)
{
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[offset]) |
                                     (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

// Copies eight bytes in the host's byte order, the same way putDouble below writes them.
double DoubleAt(const std::string& bytes, std::size_t offset)
{
    double value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The file of the worked example, put together field by field from the published layout.
std::string ExampleFileBytes()
{
    // Offsets, traced from the puts below: eight 16-bit coordinates at 0..15, six doubles at
    // 16..63, and 16-bit values at 68 and 70. A flag byte sits at 72, then three titles of 81
    // bytes each (a length byte and 80 bytes of text) at 73, 154 and 235, then a block from 320
    // on. Every byte not written stays zero.
    std::string out(360, '\0');
    const auto put16 = [&out](std::size_t at, int v) {
        out[at] = char(v & 0xFF);
        out[at + 1] = char((v >> 8) & 0xFF);
    };
    const auto putDouble = [&out](std::size_t at, double v) {
        std::memcpy(out.data() + at, &v, 8);
    };
    const auto putTitle = [&out](std::size_t at, const std::string& oem) {
        out[at] = char(oem.size());
        out.replace(at + 1, oem.size(), oem);
    };
    // These are the coordinates for mode 1: the window runs from 0 to 639 in X and from 0 to 449
    // in Y. Entries 4 and 5 are the plot's left (29) and right (626) borders, which the geometry
    // test below relies on.
    const int first[] = {0, 639, 0, 449, 29, 626, 419, 17};
    for (std::size_t i = 0; i < 8; ++i)
        put16(2 * i, first[i]);
    const double reals[] = {0, 100, 0, 100, 10, 10};
    for (std::size_t i = 0; i < 6; ++i)
        putDouble(16 + 8 * i, reals[i]);
    put16(68, 0);
    put16(70, 15);
    out[72] = 1;
    putTitle(73, "\x8A\x85\x8B\x82\x8E \xA2\xA5\xE0\xE1\xA8\xEF 3.0");  // "КЕЛВО версия 3.0"
    putTitle(154, "\x8E\xE1\xEC X");                                    // "Ось X"
    putTitle(235, "\x8E\xE1\xEC Y");
    // This block matches what the settings test below reads: plot colour at 320, line width at 328
    // and drawing delay at 354.
    put16(320 + 0, 10);
    put16(320 + 2, 1);
    put16(320 + 4, 4);
    put16(320 + 8, 1);
    putDouble(320 + 16, 0);
    putDouble(320 + 24, 100);
    put16(320 + 34, 0);
    return out;
}

// These are the settings the bytes above encode. Mode 1 gives the coordinates, colours 0 and 15
// land at 68 and 70, the grid flag at 72, colour 10 at 320 and line width 1 at 328.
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
    const struct {
        int w, h, mode;
    } cases[] = {{640, 480, 1},   {800, 600, 2},  {1024, 768, 3}, {1280, 1024, 4}, {1366, 768, 2},
                 {1920, 1080, 4}, {2560, 700, 2}, {1280, 800, 3}, {100, 100, 1}};
    // A screen smaller than every mode still gets mode 1. A size with only one large side, such as
    // 2560x700, is held back by the other side.
    for (const auto& c : cases) {
        int mode = 0;
        CalcMaxGrfMode(c.w, c.h, mode);
        EXPECT_EQ(mode, c.mode) << c.w << "x" << c.h;
    }
    EXPECT_EQ(GrfModeSwitch(2), " /IG800");
    EXPECT_EQ(GrfModeSwitch(4), " /IG1280");
    EXPECT_EQ(GrfModeSwitch(0), "");
    EXPECT_EQ(GrfModeSwitch(5), "");
    EXPECT_EQ(GrfModeSizeText(1), "640x480");
    EXPECT_EQ(GrfModeSizeText(4), "1280x1024");
}

TEST(DefaultCfg, WorkedExampleByteForByte)
{
    const std::string cfg = BuildDefaultCfg(ExampleSettings());
    ASSERT_EQ(cfg.size(), 360u);
    const std::string expected = ExampleFileBytes();
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(int(static_cast<unsigned char>(cfg[i])),
                  int(static_cast<unsigned char>(expected[i])))
            << "byte " << i;
    EXPECT_EQ(Int16At(cfg, 4), 0);  // readable spot checks of the same layout
    EXPECT_EQ(DoubleAt(cfg, 24), 100.0);
}

TEST(DefaultCfg, SettingsLandInTheirFieldsInTheirLow16Bits)
{
    TGrfSettings grf = ExampleSettings();
    grf.GrfMode = 4;
    grf.GrfBkColor = 7;
    grf.GrfFrColor = 0x10001;  // only the low 16 bits are stored
    grf.GrfGrid = false;
    grf.GrfColor = 12;
    grf.GrfLineWidth = 3;
    grf.GrfHdrY = "";
    const std::string cfg = BuildDefaultCfg(grf);
    // Mode 4's coordinates; the window's X ends at 1279 for a mode 1280 pixels wide.
    const int coords[] = {0, 1279, 0, 909, 77, 1251, 861, 35};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(Int16At(cfg, 2 * i), coords[i]) << i;
    EXPECT_EQ(Int16At(cfg, 68), 7);
    EXPECT_EQ(Int16At(cfg, 70), 1);
    EXPECT_EQ(cfg[72], 0);
    // An empty title stores a zero length and no text, so its whole 81-byte slot stays zero.
    EXPECT_EQ(cfg.substr(235, 81), std::string(81, '\0'));
    EXPECT_EQ(Int16At(cfg, 320), 12);
    EXPECT_EQ(Int16At(cfg, 328), 3);
}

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

TEST(KlvArgs, EachPieceIsOneArgument)
{
    TGrfSettings grf = ExampleSettings();
    grf.GrfMode = 2;
    const std::string system = "/data/my systems/LORENZ.EQN";
    // Each switch and the path are separate items, so a path with a space stays one argument. The
    // mode switch here has no leading space, unlike GrfModeSwitch's text. With the second argument
    // false, only /NW and the path are passed.
    EXPECT_EQ(KlvArguments(grf, true, system),
              (std::vector<std::string>{"/NW", "/IG800", "/C_default.cfg", system}));
    EXPECT_EQ(KlvArguments(grf, false, system), (std::vector<std::string>{"/NW", system}));
    EXPECT_EQ(KlvPath("/opt/dovev"), "/opt/dovev/KLV.EXE");
}

TEST(GrfSettingsFile, DefaultsOnAFreshStart)
{
    TGrfSettings grf;
    // With an empty INI at 1280x1024, the largest mode is 4 and the starting mode is one below it.
    RestoreGrfSettings(dovev::platform::IniFile(""), grf, 1280, 1024);
    EXPECT_EQ(grf.GrfMaxMode, 4);
    EXPECT_EQ(grf.GrfMode, 3);
    EXPECT_EQ(grf.GrfColor, 10);
    EXPECT_TRUE(grf.GrfGrid);
    EXPECT_TRUE(grf.UseGrfParm);
    EXPECT_FALSE(grf.GrfHdrMain.empty());
}

TEST(GrfSettingsFile, StoredValuesAndBadValues)
{
    // Section and key names match regardless of case, since "[dovev]" and "grfgrid" are both
    // found.
    const dovev::platform::IniFile ini(
        "[dovev]\r\nGrfMode=4\r\ngrfgrid=0\r\nUseGrfParm=abc\r\nGrfColor=99\r\n"
        "GrfBkColor=-3\r\nGrfLineWidth=x\r\nGrfDelay=500\r\nGrfHdrX=   \r\n"
        "GrfHdrY=\xCE\xF1\xFC Z\r\nGrfFrColor=False\r\n");
    TGrfSettings grf;
    RestoreGrfSettings(ini, grf, 1024, 768);
    EXPECT_EQ(grf.GrfMode, 2);  // 4 does not fit 1024x768: one below the largest
    EXPECT_FALSE(grf.GrfGrid);
    EXPECT_TRUE(grf.UseGrfParm);
    // Numbers out of range are pulled to the nearest end (99 becomes 15, -3 becomes 0, 500 becomes
    // 99). Text that is not a number, such as "x", "abc" or "False", leaves the default in place.
    EXPECT_EQ(grf.GrfColor, 15);
    EXPECT_EQ(grf.GrfBkColor, 0);
    EXPECT_EQ(grf.GrfLineWidth, 1);
    EXPECT_EQ(grf.GrfDelay, 99);
    EXPECT_EQ(grf.GrfFrColor, 15);
    EXPECT_EQ(grf.GrfHdrX, "Ось X");  // a blank title keeps the default
    EXPECT_EQ(grf.GrfHdrY, "Ось Z");
}

TEST(GrfSettingsFile, StoreThenRestoreKeepsEverything)
{
    TGrfSettings grf = ExampleSettings();
    grf.GrfMaxMode = 4;
    grf.GrfMode = 4;
    grf.GrfGrid = false;
    grf.UseGrfParm = false;
    grf.GrfDelay = 7;
    grf.GrfHdrMain = "Фазовый портрет";
    dovev::platform::IniFile ini;
    StoreGrfSettings(ini, grf);
    EXPECT_EQ(ini.ReadString("DOVEV", "GrfGrid"), "0");
    EXPECT_EQ(ini.ReadString("DOVEV", "UseGrfParm"), "0");
    TGrfSettings back;
    // Restoring from the serialized text checks what a saved file would give, not just the object
    // in memory.
    RestoreGrfSettings(dovev::platform::IniFile(ini.ToString()), back, 1280, 1024);
    EXPECT_EQ(back.GrfMode, 4);
    EXPECT_FALSE(back.GrfGrid);
    EXPECT_FALSE(back.UseGrfParm);
    EXPECT_EQ(back.GrfDelay, 7);
    EXPECT_EQ(back.GrfHdrMain, "Фазовый портрет");
}

TEST(GrfSettingsFile, LongStoredTitleIsCutAtAWholeCharacter)
{
    // 45 Cyrillic letters are 90 bytes of UTF-8: 40 whole letters fit in 80 bytes.
    const dovev::platform::IniFile ini("[DOVEV]\r\nGrfHdrMain=" + std::string(45, '\xE6') + "\r\n");
    TGrfSettings grf;
    RestoreGrfSettings(ini, grf, 1024, 768);
    std::string expected;
    for (int i = 0; i < 40; ++i)
        expected += "ж";  // 0xE6 in code page 1251
    EXPECT_EQ(grf.GrfHdrMain, expected);
}

TEST(GrfSettingsFile, UnreadableContentGivesTheDefaults)
{
    TGrfSettings grf;
    // UseGrfParm is turned off first to show that restoring resets fields the INI does not hold.
    grf.UseGrfParm = false;
    // The explicit length of 12 keeps the embedded zero bytes, where the const char* constructor
    // would stop at the first one.
    RestoreGrfSettings(dovev::platform::IniFile(std::string("\x00\xFF\x01[DOVEV\n=\x00\n\xFE", 12)),
                       grf, 800, 600);
    // At 800x600 the largest mode is 2 and the starting mode is 1.
    EXPECT_EQ(grf.GrfMaxMode, 2);
    EXPECT_EQ(grf.GrfMode, 1);
    EXPECT_EQ(grf.GrfColor, 10);
    EXPECT_EQ(grf.GrfFrColor, 15);
    EXPECT_EQ(grf.GrfLineWidth, 1);
    EXPECT_TRUE(grf.GrfGrid);
    EXPECT_TRUE(grf.UseGrfParm);  // absent: on
    EXPECT_EQ(grf.GrfHdrY, "Ось Y");
}

TEST(DefaultCfg, WrittenThroughATemporaryFile)
{
    const auto dir = test::ProcessTempPath("dovev-cfg-test");
    // Clearing the directory first keeps leftovers of an earlier run out of the file count below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "_default.cfg") << "old";
    ASSERT_TRUE(WriteDefaultCfg(dir.string(), ExampleSettings()));
    EXPECT_EQ(std::filesystem::file_size(dir / "_default.cfg"), 360u);
    // There is exactly one entry: the old file was replaced, and no temporary file is left beside
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    std::filesystem::remove_all(dir);
}

namespace {

// Defaults a reader falls back to: mode 3 and settings unlike the example's.
TGraphCfg ReaderDefaults()
{
    TGrfSettings grf = ExampleSettings();
    grf.GrfMode = 3;
    grf.GrfColor = 14;
    grf.GrfBkColor = 1;
    grf.GrfFrColor = 7;
    grf.GrfLineWidth = 2;
    grf.GrfDelay = 5;
    grf.GrfGrid = false;
    grf.GrfHdrMain = "По умолчанию";
    // The settings here differ from the example's, so a field that falls back to them can be told
    // apart from one read from the example bytes.
    return GraphCfgOf(grf);
}

// Does the same little-endian write as put16 in ExampleFileBytes, here used to corrupt one field
// of a built file.
void Put16(std::string& bytes, std::size_t at, int value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

}  // namespace

TEST(DefaultCfgReader, ReadsBackWhatTheCatalogueWrites)
{
    TGrfSettings grf = ExampleSettings();
    grf.GrfMode = 2;
    grf.GrfColor = 12;
    grf.GrfBkColor = 15;
    grf.GrfFrColor = 0;
    grf.GrfLineWidth = 3;
    grf.GrfDelay = 99;
    grf.GrfGrid = false;
    grf.GrfHdrMain = "Аттрактор Лоренца";
    // Every value written differs from ReaderDefaults, so each expectation shows the field was
    // read rather than defaulted.
    const TCfgRead read = DecodeGraphCfg(BuildDefaultCfg(grf), ReaderDefaults());
    EXPECT_TRUE(read.Problems.empty());
    const std::array<std::int32_t, CfgCoordCount> mode2{0, 799, 0, 563, 41, 783, 527, 23};
    EXPECT_EQ(read.Cfg.Coords, mode2);
    EXPECT_EQ(read.Cfg.Grf.GrfColor, 12);
    EXPECT_EQ(read.Cfg.Grf.GrfBkColor, 15);
    EXPECT_EQ(read.Cfg.Grf.GrfFrColor, 0);
    EXPECT_EQ(read.Cfg.Grf.GrfLineWidth, 3);
    EXPECT_EQ(read.Cfg.Grf.GrfDelay, 99);
    EXPECT_FALSE(read.Cfg.Grf.GrfGrid);
    EXPECT_EQ(read.Cfg.Grf.GrfHdrMain, "Аттрактор Лоренца");
    EXPECT_EQ(read.Cfg.Grf.GrfHdrX, "Ось X");
    EXPECT_EQ(read.Cfg.Grf.GrfHdrY, "Ось Y");
}

TEST(DefaultCfgReader, AFileOfAnotherSizeIsNotRead)
{
    const std::string good = BuildDefaultCfg(ExampleSettings());
    // The inputs are empty, one byte short and one byte long. Any size but 360 is rejected whole,
    // and the problem reports the size it saw.
    for (const std::string& bytes : {std::string(), good.substr(0, 359), good + '\0'}) {
        const TCfgRead read = DecodeGraphCfg(bytes, ReaderDefaults());
        ASSERT_EQ(read.Problems.size(), 1u);
        EXPECT_EQ(read.Problems[0].Kind, TCfgProblem::cpWrongSize);
        EXPECT_EQ(read.Problems[0].Value, static_cast<long long>(bytes.size()));
        // 14 is the reader default, not the example's 10.
        EXPECT_EQ(read.Cfg.Grf.GrfColor, 14);
        EXPECT_EQ(read.Cfg.Grf.GrfHdrMain, "По умолчанию");
        EXPECT_EQ(read.Cfg.Coords, ReaderDefaults().Coords);
    }
}

TEST(DefaultCfgReader, AValueOutOfRangeFallsBackAloneAndIsNamed)
{
    // Each case puts one field just outside or far outside its range: colour 16, background -1,
    // frame 300, line width 0, delay 100, grid flag 2 and title length 81.
    const struct {
        std::size_t offset;
        int value;  // written as 16 bits, or one byte for the flag and the titles
        bool oneByte;
        int TGrfSettings::*member;  // the setting that keeps its default, if an integer
        std::string_view name;
    } cases[] = {
        {320, 16, false, &TGrfSettings::GrfColor, "цвет графиков"},
        {68, -1, false, &TGrfSettings::GrfBkColor, "цвет фона"},
        {70, 300, false, &TGrfSettings::GrfFrColor, "цвет разметки"},
        {328, 0, false, &TGrfSettings::GrfLineWidth, "толщина линий графиков"},
        {354, 100, false, &TGrfSettings::GrfDelay, "задержка при рисовании графиков"},
        {72, 2, true, nullptr, "координатная сетка"},
        {73, 81, true, nullptr, "главный заголовок"},
    };
    const TGraphCfg defaults = ReaderDefaults();
    for (const auto& c : cases) {
        std::string bytes = BuildDefaultCfg(ExampleSettings());
        if (c.oneByte)
            bytes[c.offset] = char(c.value);
        else
            Put16(bytes, c.offset, c.value);
        const TCfgRead read = DecodeGraphCfg(bytes, defaults);
        ASSERT_EQ(read.Problems.size(), 1u) << c.name;
        EXPECT_EQ(read.Problems[0].Kind, TCfgProblem::cpOutOfRange);
        // The problem names the field through its layout entry and reports the raw value that was
        // read.
        ASSERT_NE(read.Problems[0].Field, nullptr);
        EXPECT_EQ(read.Problems[0].Field->Name, c.name);
        EXPECT_EQ(read.Problems[0].Value, c.value);
        if (c.member != nullptr) {
            EXPECT_EQ(read.Cfg.Grf.*c.member, defaults.Grf.*c.member) << c.name;
        }
        // The fields around it are still read.
        EXPECT_EQ(read.Cfg.Grf.GrfHdrX, "Ось X") << c.name;
        EXPECT_EQ(read.Cfg.Coords[ccWinX2], 639) << c.name;
    }
    std::string badGrid = BuildDefaultCfg(ExampleSettings());
    badGrid[72] = 7;
    EXPECT_FALSE(DecodeGraphCfg(badGrid, defaults).Cfg.Grf.GrfGrid);  // the default's "off"
    std::string badTitle = BuildDefaultCfg(ExampleSettings());
    badTitle[73] = char(200);
    // A title length over 80 leaves the default title in place, not a partly read one.
    EXPECT_EQ(DecodeGraphCfg(badTitle, defaults).Cfg.Grf.GrfHdrMain, "По умолчанию");
}

TEST(DefaultCfgReader, CoordinatesThatMakeNoWindowFallBackTogether)
{
    std::string bytes = BuildDefaultCfg(ExampleSettings());
    Put16(bytes, 8, 700);  // plot left beyond plot right (626) and the window (639)
    const TCfgRead read = DecodeGraphCfg(bytes, ReaderDefaults());
    ASSERT_EQ(read.Problems.size(), 1u);
    EXPECT_EQ(read.Problems[0].Kind, TCfgProblem::cpBadGeometry);
    // All the coordinates are replaced by the defaults at once, not just the bad border.
    EXPECT_EQ(read.Cfg.Coords, ReaderDefaults().Coords);
    EXPECT_EQ(read.Cfg.Grf.GrfColor, 10);  // the settings are read all the same

    Put16(bytes, 8, -5);  // out of range on its own as well
    const TCfgRead both = DecodeGraphCfg(bytes, ReaderDefaults());
    ASSERT_EQ(both.Problems.size(), 1u);  // the default left border (51) fits mode 1's window
    EXPECT_EQ(both.Problems[0].Kind, TCfgProblem::cpOutOfRange);
}

TEST(DefaultCfgReader, EveryFieldOfTheLayoutIsInsideTheFileAndNoneOverlap)
{
    // owner[b] holds the index of the layout field that claimed byte b, or -1 while no field has.
    std::vector<int> owner(DefaultCfgSize, -1);
    const auto width = [](TCfgKind kind) -> std::size_t {
        switch (kind) {
        case ckInt16:
            return 2;
        case ckDouble:
            return 8;
        case ckFlag:
            return 1;
        case ckTitle:
            return 81;
        }
        // A kind not listed gives width 0, so such a field would claim no bytes here.
        return 0;
    };
    for (std::size_t i = 0; i < CfgLayout.size(); ++i) {
        const TCfgField& field = CfgLayout[i];
        // The ASSERT stops before the loop below could index past the end of owner.
        ASSERT_LE(field.Offset + width(field.Kind), DefaultCfgSize) << i;
        for (std::size_t b = field.Offset; b < field.Offset + width(field.Kind); ++b) {
            EXPECT_EQ(owner[b], -1) << "byte " << b << " of fields " << owner[b] << " and " << i;
            owner[b] = int(i);
        }
    }
}
