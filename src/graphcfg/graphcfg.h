#pragma once
// The solver's graph window: the four window modes, the largest mode that
// fits the screen, the graph settings, the 360-byte "_default.cfg" built from
// them, and the solver's argument list.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dovev {

// One window mode, its ten integers in storage order (window Y2 before Y1).
struct TGrfModeEntry {
    std::int32_t Width, Height;
    std::int32_t WinX1, WinX2, WinY2, WinY1;
    std::int32_t PlotLeft, PlotRight, PlotBottom, PlotTop;
};

constexpr int GrfModeCount = 4;
extern const std::array<TGrfModeEntry, GrfModeCount> GrfModes;  // modes 1..4 at 0..3

// The size a mode needs as the settings window lists it: "640x480" ... "1280x1024".
std::string GrfModeSizeText(int mode);
// " /IG640" ... " /IG1280" for modes 1..4, empty for any other value.
std::string_view GrfModeSwitch(int mode);
// The largest mode whose window fits a screen of this size, 1..4.
void CalcMaxGrfMode(int screenWidth, int screenHeight, int& maxMode);

// The graph settings of the main window; titles are UTF-8 of at most 80 bytes.
struct TGrfSettings {
    int GrfMode = 1;
    int GrfMaxMode = 1;  // not stored: the result of CalcMaxGrfMode
    int GrfLineWidth = 1;
    int GrfColor = 10;
    int GrfBkColor = 0;
    int GrfFrColor = 15;
    bool GrfGrid = true;
    std::string GrfHdrMain, GrfHdrX, GrfHdrY;
    int GrfDelay = 0;
    bool UseGrfParm = true;
};

// Ranges a setting may take in the settings window and in "_default.cfg".
constexpr int MinLineWidth = 1, MaxLineWidth = 3;
constexpr int MinDelay = 0, MaxDelay = 99;
constexpr int MaxColor = 15;
constexpr std::size_t MaxTitleBytes = 80;

constexpr std::string_view DefaultCfgName = "_default.cfg";
constexpr std::size_t DefaultCfgSize = 360;

// The eight pixel coordinates of "_default.cfg", in file order.
enum TCfgCoord : std::uint8_t {
    ccWinX1,
    ccWinX2,
    ccWinY1,
    ccWinY2,
    ccPlotLeft,
    ccPlotRight,
    ccPlotBottom,
    ccPlotTop,
};
constexpr int CfgCoordCount = 8;

// What "_default.cfg" carries: the coordinates of a window mode and the graph settings it
// holds (GrfMode, GrfMaxMode and UseGrfParm are not in the file).
struct TGraphCfg {
    std::array<std::int32_t, CfgCoordCount> Coords{};
    TGrfSettings Grf;
};

// One field of the file. The writer and the reader both walk the one table of fields, so
// the layout is written down once.
enum TCfgKind : std::uint8_t {
    ckInt16,   // signed 16 bits
    ckDouble,  // IEEE 64 bits
    ckFlag,    // one byte, 1 or 0
    ckTitle,   // a length byte and up to 80 bytes of code page 866
};
using TCfgSlot =
    std::variant<double,  // a fixed value, written as it stands and not read
                 TCfgCoord, int TGrfSettings::*, bool TGrfSettings::*, std::string TGrfSettings::*>;
struct TCfgField {
    std::size_t Offset;  // from the start of the file
    TCfgKind Kind;
    TCfgSlot Slot;
    std::string_view Name;  // how a message names the field (Russian); empty for fixed ones
    int Min = 0, Max = 0;   // the values a reader accepts (integers; a title's length)
};
constexpr std::size_t CfgFieldCount = 27;  // bytes no field names are 0
extern const std::array<TCfgField, CfgFieldCount> CfgLayout;

// The coordinates of the mode grf.GrfMode and the settings.
TGraphCfg GraphCfgOf(const TGrfSettings& grf);
// The 360 bytes of a configuration (integers stored in their low 16 bits).
std::string EncodeGraphCfg(const TGraphCfg& cfg);
// The two records of "_default.cfg" (320 + 40 bytes, little-endian).
std::string BuildDefaultCfg(const TGrfSettings& grf);

// What a reader found wrong with a configuration file.
struct TCfgProblem {
    enum TKind {
        cpWrongSize,    // Value: the size found; nothing is read
        cpOutOfRange,   // Field: the field; Value: what it holds
        cpBadGeometry,  // the coordinates do not make a window around its plot area
    };
    TKind Kind = cpOutOfRange;
    const TCfgField* Field = nullptr;
    long long Value = 0;
};
struct TCfgRead {
    TGraphCfg Cfg;
    std::vector<TCfgProblem> Problems;  // empty: every field was read
};
// Reads the bytes of a configuration file over `defaults`: every field that holds a value
// in its range replaces the default, every other one keeps it and is listed. A file of
// another size is not read at all. The titles come back in UTF-8.
TCfgRead DecodeGraphCfg(std::string_view bytes, const TGraphCfg& defaults);
// Replaces "_default.cfg" in `dir` through a temporary file; false when it
// cannot be written (for instance while a running solver holds it).
bool WriteDefaultCfg(const std::string& dir, const TGrfSettings& grf);

// The solver's arguments, each one argument: "/NW", then, when the
// configuration file was written, the mode switch and "/C_default.cfg", then
// the system file.
std::vector<std::string> KlvArguments(const TGrfSettings& grf, bool cfgWritten,
                                      const std::string& systemFile);
// The solver beside our own executable.
std::string KlvPath(const std::string& exeDir);

}  // namespace dovev
