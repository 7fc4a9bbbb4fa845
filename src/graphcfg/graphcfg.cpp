/*
 * Describes the solver's graph window and the binary configuration file it reads. GraphCfgOf takes
 * a mode's eight pixel coordinates from GrfModes. EncodeGraphCfg and DecodeGraphCfg both walk
 * CfgLayout, so every offset, kind and accepted range lives in that one table. Writing zeroes 360
 * bytes and lets each field put its little-endian value at its offset; reading starts from
 * defaults, range-checks each non-fixed field, then checks the window geometry as a whole.
 * KlvArguments and KlvPath build the command line that points the solver at the written file.
 */
#include "graphcfg/graphcfg.h"

#include <algorithm>
#include <cstring>

#include "platform/atomicfile.h"
#include "platform/codepage866.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

// Values follow TGrfModeEntry order, so the fifth number is WinY2 and the sixth WinY1. For mode 1
// the window spans x 0..639 and y 0..449, and the plot spans x 29..626 and y 17..419, which
// GeometryHolds accepts.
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
    // Out-of-range modes fall to the nearest end: 0 uses mode 1 and 7 uses mode 4. GrfModeSwitch,
    // by contrast, returns nothing for them.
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
    // Modes are tried in growing size, and the first that does not fit ends the search: a 1024x600
    // screen gets mode 2, since mode 3 needs 768 rows. Mode 1 is the result even for a screen
    // smaller than 640x480.
    for (int m = 2; m <= GrfModeCount; ++m) {
        const TGrfModeEntry& e = GrfModes[static_cast<std::size_t>(m - 1)];
        if (e.Width > screenWidth || e.Height > screenHeight)
            return;
        maxMode = m;
    }
}

namespace {

constexpr int MaxCoord = 4095;  // pixels; no screen is wider
constexpr int MaxTitle = static_cast<int>(MaxTitleBytes);
constexpr std::size_t Second = 320;  // where the second record starts

using G = TGrfSettings;

}  // namespace

// Each title takes a length byte and 80 bytes, so the titles at 73, 154 and 235 follow one another
// and the last ends at 315, before the second record at 320. Entries with a double slot are fixed:
// the ckDouble ones store IEEE bits, and the two ckInt16 ones store 1 and 4 as integers. Bytes
// that no entry covers, such as 64 to 67, stay zero.
const std::array<TCfgField, CfgFieldCount> CfgLayout{{
    {0, ckInt16, ccWinX1, "левая граница окна", 0, MaxCoord},
    {2, ckInt16, ccWinX2, "правая граница окна", 0, MaxCoord},
    {4, ckInt16, ccWinY1, "верхняя граница окна", 0, MaxCoord},
    {6, ckInt16, ccWinY2, "нижняя граница окна", 0, MaxCoord},
    {8, ckInt16, ccPlotLeft, "левая граница графика", 0, MaxCoord},
    {10, ckInt16, ccPlotRight, "правая граница графика", 0, MaxCoord},
    {12, ckInt16, ccPlotBottom, "нижняя граница графика", 0, MaxCoord},
    {14, ckInt16, ccPlotTop, "верхняя граница графика", 0, MaxCoord},
    {16, ckDouble, 0.0, {}},
    {24, ckDouble, 100.0, {}},
    {32, ckDouble, 0.0, {}},
    {40, ckDouble, 100.0, {}},
    {48, ckDouble, 10.0, {}},
    {56, ckDouble, 10.0, {}},
    {68, ckInt16, &G::GrfBkColor, "цвет фона", 0, MaxColor},
    {70, ckInt16, &G::GrfFrColor, "цвет разметки", 0, MaxColor},
    {72, ckFlag, &G::GrfGrid, "координатная сетка", 0, 1},
    {73, ckTitle, &G::GrfHdrMain, "главный заголовок", 0, MaxTitle},
    {154, ckTitle, &G::GrfHdrX, "заголовок по оси X", 0, MaxTitle},
    {235, ckTitle, &G::GrfHdrY, "заголовок по оси Y", 0, MaxTitle},
    {Second + 0, ckInt16, &G::GrfColor, "цвет графиков", 0, MaxColor},
    {Second + 2, ckInt16, 1.0, {}},
    {Second + 4, ckInt16, 4.0, {}},
    {Second + 8, ckInt16, &G::GrfLineWidth, "толщина линий графиков", MinLineWidth, MaxLineWidth},
    {Second + 16, ckDouble, 0.0, {}},
    {Second + 24, ckDouble, 100.0, {}},
    {Second + 34, ckInt16, &G::GrfDelay, "задержка при рисовании графиков", MinDelay, MaxDelay},
}};

namespace {

// Little-endian values at file offsets.
class TCfgBytes {
public:
    explicit TCfgBytes(std::string& bytes) : bytes_(bytes) {}

    void PutInt16(std::size_t at, long long value)
    {
        // Only the low 16 bits are kept: 639 becomes bytes 7F 02, and -1 becomes FF FF, which
        // Int16At reads back as -1.
        const auto v = static_cast<std::uint16_t>(value & 0xFFFF);
        bytes_[at] = static_cast<char>(v & 0xFF);
        bytes_[at + 1] = static_cast<char>(v >> 8);
    }
    void PutDouble(std::size_t at, double value)
    {
        // Copying the bits and writing them lowest byte first gives a little-endian double
        // whatever the host's byte order.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (std::size_t i = 0; i < 8; ++i)
            bytes_[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
    void PutTitle(std::size_t at, const std::string& utf8)
    {
        // The length byte counts the text after conversion and the cut, so it never exceeds 80 and
        // the text stays inside its 81-byte slot.
        const std::string oem = platform::Utf8ToOem(utf8).substr(0, MaxTitle);
        bytes_[at] = static_cast<char>(oem.size());
        bytes_.replace(at + 1, oem.size(), oem);
    }

private:
    std::string& bytes_;
};

int Int16At(std::string_view bytes, std::size_t at)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(
        static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8)));
}

// The whole value a field holds as an integer (a title: its length byte).
long long RawValue(std::string_view bytes, const TCfgField& field)
{
    // The reader skips double slots before calling this, so only the integer kinds matter here.
    switch (field.Kind) {
    case ckInt16:
        return Int16At(bytes, field.Offset);
    case ckFlag:
    case ckTitle:
        return static_cast<unsigned char>(bytes[field.Offset]);
    case ckDouble:
        break;
    }
    return 0;
}

long long SettingValue(const TGraphCfg& cfg, const TCfgSlot& slot)
{
    if (const auto* coord = std::get_if<TCfgCoord>(&slot))
        return cfg.Coords[*coord];
    if (const auto* member = std::get_if<int G::*>(&slot))
        return cfg.Grf.*(*member);
    if (const auto* member = std::get_if<bool G::*>(&slot))
        return cfg.Grf.*(*member) ? 1 : 0;
    // Only fixed slots reach this point; WriteField sends titles elsewhere, since std::get<double>
    // would throw for them.
    return static_cast<long long>(std::get<double>(slot));
}

void WriteField(TCfgBytes& out, const TGraphCfg& cfg, const TCfgField& field)
{
    if (field.Kind == ckDouble)
        out.PutDouble(field.Offset, std::get<double>(field.Slot));
    else if (field.Kind == ckTitle)
        out.PutTitle(field.Offset, cfg.Grf.*std::get<std::string G::*>(field.Slot));
    else
        out.PutInt16(field.Offset, SettingValue(cfg, field.Slot));
}

void StoreSetting(TGraphCfg& cfg, const TCfgField& field, std::string_view bytes, long long value)
{
    // Called only after the range check, so a title's length is at most 80 and its substr stays
    // inside the file; coordinates, limited to 0..4095, fit in 32 bits.
    if (const auto* coord = std::get_if<TCfgCoord>(&field.Slot))
        cfg.Coords[*coord] = static_cast<std::int32_t>(value);
    else if (const auto* member = std::get_if<int G::*>(&field.Slot))
        cfg.Grf.*(*member) = static_cast<int>(value);
    else if (const auto* member = std::get_if<bool G::*>(&field.Slot))
        cfg.Grf.*(*member) = value != 0;
    else if (const auto* member = std::get_if<std::string G::*>(&field.Slot))
        cfg.Grf.*(*member) =
            platform::OemToUtf8(bytes.substr(field.Offset + 1, static_cast<std::size_t>(value)));
}

// A window that holds its plot area: left < right, top < bottom, all inside.
bool GeometryHolds(const std::array<std::int32_t, CfgCoordCount>& c)
{
    return c[ccWinX1] < c[ccWinX2] && c[ccWinY1] < c[ccWinY2] && c[ccWinX1] <= c[ccPlotLeft] &&
           c[ccPlotLeft] < c[ccPlotRight] && c[ccPlotRight] <= c[ccWinX2] &&
           c[ccWinY1] <= c[ccPlotTop] && c[ccPlotTop] < c[ccPlotBottom] &&
           c[ccPlotBottom] <= c[ccWinY2];
}

}  // namespace

TGraphCfg GraphCfgOf(const TGrfSettings& grf)
{
    const TGrfModeEntry& e = ModeEntry(grf.GrfMode);
    TGraphCfg cfg;
    cfg.Coords = {e.WinX1,    e.WinX2,     e.WinY1,      e.WinY2,
                  e.PlotLeft, e.PlotRight, e.PlotBottom, e.PlotTop};
    cfg.Grf = grf;
    return cfg;
}

std::string EncodeGraphCfg(const TGraphCfg& cfg)
{
    std::string bytes(DefaultCfgSize, '\0');
    TCfgBytes out(bytes);
    for (const TCfgField& field : CfgLayout)
        WriteField(out, cfg, field);
    return bytes;
}

std::string BuildDefaultCfg(const TGrfSettings& grf)
{
    return EncodeGraphCfg(GraphCfgOf(grf));
}

TCfgRead DecodeGraphCfg(std::string_view bytes, const TGraphCfg& defaults)
{
    TCfgRead read{defaults, {}};
    // A file of another size is not walked at all: every default is kept and only the size is
    // reported.
    if (bytes.size() != DefaultCfgSize) {
        read.Problems.push_back(
            {TCfgProblem::cpWrongSize, nullptr, static_cast<long long>(bytes.size())});
        return read;
    }
    for (const TCfgField& field : CfgLayout) {
        if (std::holds_alternative<double>(field.Slot))
            continue;  // fixed values mean nothing to a reader
        const long long value = RawValue(bytes, field);
        if (value < field.Min || value > field.Max)
            read.Problems.push_back({TCfgProblem::cpOutOfRange, &field, value});
        else
            StoreSetting(read.Cfg, field, bytes, value);
    }
    // The eight coordinates are replaced together, so a file whose fields each pass their range
    // but do not nest still yields the default window rather than a mix.
    if (!GeometryHolds(read.Cfg.Coords)) {
        read.Cfg.Coords = defaults.Coords;
        read.Problems.push_back({TCfgProblem::cpBadGeometry, nullptr, 0});
    }
    return read;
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
    // When the file was not written, neither the mode switch nor the /C argument is passed; an
    // out-of-range mode drops only the switch.
    if (cfgWritten) {
        const std::string_view modeSwitch = GrfModeSwitch(grf.GrfMode);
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
