/*
 * Supplies the graph settings' defaults and colour names, and loads and saves the settings through
 * the INI settings section. RestoreGrfSettings first calls SetDefaultGrf, so the largest mode for
 * the screen and the translated titles are in place before stored values are checked against them.
 * Integers are clamped to the ranges in graphcfg.h, and titles are stored in the ANSI code page
 * but held in UTF-8.
 */
#include "graphcfg/grfsettings.h"

#include <algorithm>

#include "localisation/translate.h"
#include "platform/codepage1251.h"
#include "platform/inifile.h"
#include "sysdesc/textutil.h"

namespace dovev {

// Entry i is colour i, covering the 0..MaxColor range that the clamps below enforce; each name
// starts with its index.
const std::array<TGrfColor, 16> GrfColors{{
    {"0-черный", 0, 0, 0},
    {"1-темно-синий", 0, 0, 168},
    {"2-зеленый", 0, 168, 0},
    {"3-бирюзовый", 0, 168, 168},
    {"4-темно-красный", 168, 0, 0},
    {"5-малиновый", 168, 0, 168},
    {"6-коричневый", 168, 84, 0},
    {"7-светло-серый", 168, 168, 168},
    {"8-темно-серый", 84, 84, 84},
    {"9-светло-синий", 84, 84, 252},
    {"10-салатный", 84, 252, 84},
    {"11-светло-голубой", 84, 252, 252},
    {"12-ярко-красный", 252, 84, 84},
    {"13-ярко-малиновый", 252, 84, 252},
    {"14-желтый", 252, 252, 84},
    {"15-белый", 252, 252, 252},
}};

namespace {

const std::string_view Section = SettingsSection;

std::string DefaultTitle(std::string_view russian)
{
    return CutUtf8(TranslateMsg(russian), MaxTitleBytes);
}

void RestoreTitle(const platform::IniFile& ini, std::string_view key, std::string& title)
{
    const std::string stored = ini.ReadString(Section, key);
    // A blank stored title keeps the title already held, which after SetDefaultGrf is the
    // translated default.
    if (!TrimStr(stored).empty())
        title = CutUtf8(platform::AnsiToUtf8(stored), MaxTitleBytes);
}

constexpr std::string_view DefaultMainTitle = "КЕЛВО версия 3.0";
constexpr std::string_view DefaultTitleX = "Ось X";
constexpr std::string_view DefaultTitleY = "Ось Y";

}  // namespace

bool IsDefaultGrfTitle(TGrfTitle which, std::string_view title)
{
    const std::string_view russian = which == TGrfTitle::Main ? DefaultMainTitle
                                     : which == TGrfTitle::X  ? DefaultTitleX
                                                              : DefaultTitleY;
    const std::string trimmed = TrimStr(std::string(title));
    // A title counts as default when, trimmed, it equals either the Russian text or its
    // translation.
    return trimmed == russian || trimmed == DefaultTitle(russian);
}

int DefaultGrfMode(int maxMode)
{
    // One below the largest mode that fits: a maximum of 4 gives 3, and maximums of 2 and 1 both
    // give 1.
    return maxMode < 2 ? 1 : maxMode - 1;
}

void SetDefaultGrf(TGrfSettings& grf, int screenWidth, int screenHeight)
{
    // UseGrfParm is not reset here; it keeps whatever the caller had.
    CalcMaxGrfMode(screenWidth, screenHeight, grf.GrfMaxMode);
    grf.GrfMode = DefaultGrfMode(grf.GrfMaxMode);
    grf.GrfColor = 10;
    grf.GrfLineWidth = 1;
    grf.GrfBkColor = 0;
    grf.GrfFrColor = 15;
    grf.GrfGrid = true;
    grf.GrfHdrMain = DefaultTitle(DefaultMainTitle);
    grf.GrfHdrX = DefaultTitle(DefaultTitleX);
    grf.GrfHdrY = DefaultTitle(DefaultTitleY);
    grf.GrfDelay = 0;
}

void RestoreGrfSettings(const platform::IniFile& ini, TGrfSettings& grf, int screenWidth,
                        int screenHeight)
{
    SetDefaultGrf(grf, screenWidth, screenHeight);
    // 0 is also the value for a missing key, so a missing, negative or too large value falls back:
    // a stored 4 on a screen whose largest mode is 2 gives mode 1.
    grf.GrfMode = ini.ReadInteger(Section, "GrfMode", 0);
    if (grf.GrfMode <= 0 || grf.GrfMode > grf.GrfMaxMode)
        grf.GrfMode = DefaultGrfMode(grf.GrfMaxMode);
    grf.GrfLineWidth =
        std::clamp(ini.ReadInteger(Section, "GrfLineWidth", 1), MinLineWidth, MaxLineWidth);
    // Out-of-range numbers are pulled to the nearest end: colour 20 becomes 15, and line width 0
    // becomes 1.
    grf.GrfColor = std::clamp(ini.ReadInteger(Section, "GrfColor", 10), 0, MaxColor);
    grf.GrfBkColor = std::clamp(ini.ReadInteger(Section, "GrfBkColor", 0), 0, MaxColor);
    grf.GrfFrColor = std::clamp(ini.ReadInteger(Section, "GrfFrColor", 15), 0, MaxColor);
    grf.GrfDelay = std::clamp(ini.ReadInteger(Section, "GrfDelay", 0), MinDelay, MaxDelay);
    grf.GrfGrid = ini.ReadBool(Section, "GrfGrid", true);
    grf.UseGrfParm = ini.ReadBool(Section, "UseGrfParm", true);
    RestoreTitle(ini, "GrfHdrMain", grf.GrfHdrMain);
    RestoreTitle(ini, "GrfHdrX", grf.GrfHdrX);
    RestoreTitle(ini, "GrfHdrY", grf.GrfHdrY);
}

void StoreGrfSettings(platform::IniFile& ini, const TGrfSettings& grf)
{
    // GrfMaxMode is not written, since each restore computes it again from the screen.
    ini.WriteInteger(Section, "GrfMode", grf.GrfMode);
    ini.WriteInteger(Section, "GrfLineWidth", grf.GrfLineWidth);
    ini.WriteInteger(Section, "GrfColor", grf.GrfColor);
    ini.WriteInteger(Section, "GrfBkColor", grf.GrfBkColor);
    ini.WriteInteger(Section, "GrfFrColor", grf.GrfFrColor);
    ini.WriteBool(Section, "GrfGrid", grf.GrfGrid);
    ini.WriteString(Section, "GrfHdrMain", platform::Utf8ToAnsi(grf.GrfHdrMain));
    ini.WriteString(Section, "GrfHdrX", platform::Utf8ToAnsi(grf.GrfHdrX));
    ini.WriteString(Section, "GrfHdrY", platform::Utf8ToAnsi(grf.GrfHdrY));
    ini.WriteInteger(Section, "GrfDelay", grf.GrfDelay);
    ini.WriteBool(Section, "UseGrfParm", grf.UseGrfParm);
}

}  // namespace dovev
