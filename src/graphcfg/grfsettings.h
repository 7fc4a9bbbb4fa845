#pragma once
// The graph settings' defaults, the 16 colours, and how the settings are kept
// in "dovev.ini" (section "DOVEV").

#include <array>
#include <string>
#include <string_view>

#include "graphcfg/graphcfg.h"

namespace dovev {

namespace platform {
class IniFile;
}

constexpr std::string_view SettingsSection = "DOVEV";

struct TGrfColor {
    std::string_view Text;  // "0-черный" ... "15-белый"
    unsigned char Red, Green, Blue;
};
extern const std::array<TGrfColor, 16> GrfColors;

// Every setting but UseGrfParm to its default, on a screen of this size.
void SetDefaultGrf(TGrfSettings& grf, int screenWidth, int screenHeight);
// The default restore rule for a mode outside 1..GrfMaxMode: one size below the largest.
int DefaultGrfMode(int maxMode);

// The three titles of a graph, and whether one is still its default (in Russian or as the
// language table gives it), that is, a title nobody set: the graph window then names the plot
// by its system and the axes by their expressions.
enum class TGrfTitle { Main, X, Y };
bool IsDefaultGrfTitle(TGrfTitle which, std::string_view title);

// Restores the settings stored in `ini`: defaults first, then every stored
// value that can be read. Values out of range are clamped, so neither the
// settings window nor "_default.cfg" ever sees them.
void RestoreGrfSettings(const platform::IniFile& ini, TGrfSettings& grf, int screenWidth,
                        int screenHeight);
// Writes all eleven values: integers in decimal, booleans as -1/0, titles in code page 1251.
void StoreGrfSettings(platform::IniFile& ini, const TGrfSettings& grf);

}  // namespace dovev
