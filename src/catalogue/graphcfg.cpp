/*
 * Turns the graph settings into what the external solver needs. The window-mode table picks the
 * geometry, BuildDefaultCfg lays the settings into a fixed 360-byte image of two records, and
 * WriteDefaultCfg stores that image. KlvArguments builds the command line, adding the mode switch
 * and the configuration file only when that file was written.
 */
#include "catalogue/graphcfg.h"

#include <algorithm>
#include <cstring>

#include "platform/atomicfile.h"
#include "platform/codepage1251.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

const std::array<TGrfModeEntry, GrfModeCount> GrfModes{{
    {640, 480, 0, 639, 449, 0, 29, 626, 419, 17},
    {800, 600, 0, 799, 563, 0, 41, 783, 527, 23},
    {1024, 768, 0, 1023, 723, 0, 51, 1004, 683, 27},
    {1280, 1024, 0, 1279, 909, 0, 77, 1251, 861, 35},
}};

namespace {

// The settings keep GrfMode within 1..4; guard the table all the same.
const TGrfModeEntry& ModeEntry(int mode)
{
    // Out-of-range modes fall back to the nearest end: 0 uses mode 1's entry and 7 uses mode 4's.
    return GrfModes[static_cast<std::size_t>(std::clamp(mode, 1, GrfModeCount) - 1)];
}

}  // namespace

std::string GrfModeSizeText(int mode)
{
    const TGrfModeEntry& e = ModeEntry(mode);
    return std::to_string(e.Width) + "x" + std::to_string(e.Height);
}

std::string_view GrfModeSwitch(int mode)
{
    static constexpr std::array<std::string_view, GrfModeCount> switches{" /IG640", " /IG800",
                                                                         " /IG1024", " /IG1280"};
    // Unlike ModeEntry this does not clamp, so mode 5 gives an empty switch.
    return mode >= 1 && mode <= GrfModeCount ? switches[static_cast<std::size_t>(mode - 1)]
                                             : std::string_view{};
}

void CalcMaxGrfMode(int screenWidth, int screenHeight, int& maxMode)
{
    maxMode = 1;
    // A wide but low screen gets at most the 800x600 window.
    if (screenWidth > 1280 && screenHeight < 800) {
        maxMode = 2;
        return;
    }
    // Stops at the first mode that does not fit. A 1366x768 screen gives 2 by the rule above, and
    // 1280x1024 gives 4. A 1024x700 screen stops at mode 3 (height 768) and gives 2.
    for (int m = 2; m <= GrfModeCount; ++m) {
        const TGrfModeEntry& e = GrfModes[static_cast<std::size_t>(m - 1)];
        if (e.Width > screenWidth || e.Height > screenHeight)
            return;
        maxMode = m;
    }
}

namespace {

// Writes into a string the caller has already sized, at base_ plus an offset, and never grows it;
// each value goes out least significant byte first whatever the host's byte order.
class RecordWriter {
public:
    explicit RecordWriter(std::string& out, std::size_t base) : out_(out), base_(base) {}

    void Int16(std::size_t offset, std::int32_t value)
    {
        // Example: 639 is 0x027F and is stored as 0x7F then 0x02; negative values keep their low
        // 16 bits.
        const auto v = static_cast<std::uint16_t>(value & 0xFFFF);
        Byte(offset, static_cast<std::uint8_t>(v & 0xFF));
        Byte(offset + 1, static_cast<std::uint8_t>(v >> 8));
    }
    void Double(std::size_t offset, double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i)
            Byte(offset + static_cast<std::size_t>(i), static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    // A length byte and up to 80 bytes of code page 866.
    void Title(std::size_t offset, const std::string& utf8)
    {
        // Truncated after conversion, so the 80-byte limit counts code page 866 bytes. Each title
        // takes 81 bytes, which is why they sit at 73, 154 and 235 and end at 316, inside the
        // 320-byte first record.
        const std::string oem = AnsiToOemStr(platform::Utf8ToAnsi(utf8)).substr(0, 80);
        Byte(offset, static_cast<std::uint8_t>(oem.size()));
        out_.replace(base_ + offset + 1, oem.size(), oem);
    }
    void Byte(std::size_t offset, std::uint8_t value)
    {
        out_[base_ + offset] = static_cast<char>(value);
    }

private:
    std::string& out_;
    std::size_t base_;
};

}  // namespace

std::string BuildDefaultCfg(const TGrfSettings& grf)
{
    // Zero-filled, so every byte not written below stays 0.
    std::string out(DefaultCfgSize, '\0');
    RecordWriter first(out, 0);
    const TGrfModeEntry& e = ModeEntry(grf.GrfMode);
    const std::int32_t coords[] = {e.WinX1,    e.WinX2,     e.WinY1,      e.WinY2,
                                   e.PlotLeft, e.PlotRight, e.PlotBottom, e.PlotTop};
    for (std::size_t i = 0; i < 8; ++i)
        first.Int16(2 * i, coords[i]);
    const double constants[] = {0.0, 100.0, 0.0, 100.0, 10.0, 10.0};
    for (std::size_t i = 0; i < 6; ++i)
        first.Double(16 + 8 * i, constants[i]);
    first.Int16(68, grf.GrfBkColor);
    first.Int16(70, grf.GrfFrColor);
    first.Byte(72, grf.GrfGrid ? 1 : 0);
    first.Title(73, grf.GrfHdrMain);
    first.Title(154, grf.GrfHdrX);
    first.Title(235, grf.GrfHdrY);

    RecordWriter second(out, 320);
    second.Int16(0, grf.GrfColor);
    second.Int16(2, 1);
    second.Int16(4, 4);
    second.Int16(8, grf.GrfLineWidth);
    second.Double(16, 0.0);
    second.Double(24, 100.0);
    second.Int16(34, grf.GrfDelay);
    return out;
}

bool WriteDefaultCfg(const std::string& dir, const TGrfSettings& grf)
{
    return platform::WriteFileAtomic(AddBackslash(dir) + std::string(DefaultCfgName),
                                     BuildDefaultCfg(grf));
}

std::vector<std::string> KlvArguments(const TGrfSettings& grf, bool cfgWritten,
                                      const std::string& systemFile)
{
    std::vector<std::string> args{"/NW"};
    if (cfgWritten) {
        const std::string_view modeSwitch = GrfModeSwitch(grf.GrfMode);
        // For mode 2 the list is "/NW", "/IG800", "/C_default.cfg", then the system file; an
        // out-of-range mode omits the switch but keeps the configuration file.
        if (!modeSwitch.empty())
            args.emplace_back(modeSwitch.substr(1));  // without its leading blank
        args.push_back("/C" + std::string(DefaultCfgName));
    }
    args.push_back(systemFile);
    return args;
}

std::string KlvPath(const std::string& exeDir)
{
    return AddBackslash(exeDir) + "KLV.EXE";
}

}  // namespace dovev
