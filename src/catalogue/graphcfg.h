#pragma once
// The solver's graph window: the four window modes, the largest mode that
// fits the screen, the graph settings, the 360-byte "_default.cfg" built from
// them, and the solver's argument list.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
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

constexpr std::string_view DefaultCfgName = "_default.cfg";
constexpr std::size_t DefaultCfgSize = 360;

// The two records of "_default.cfg" (320 + 40 bytes, little-endian).
std::string BuildDefaultCfg(const TGrfSettings& grf);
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
