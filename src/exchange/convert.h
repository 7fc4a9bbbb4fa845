#pragma once
// One exchange command's conversion as the menu commands run it: the
// converter writes "__tmp__.___" in the target's folder, which replaces the
// target only when the conversion succeeded.

#include <string>
#include <string_view>

namespace dovev {

enum class TExchangeMode : unsigned char {
    emImportOde = 0,
    emExportOde = 1,
    emImportDs = 2,
    emExportDs = 3
};

// The title typed in UTF-8 as the exchange dialog keeps it: code page 866,
// at most 255 bytes.
std::string ExchangeTitle(std::string_view utf8);

// The extension a target of the mode gets when it has none ("EQN", "ODE", "DS").
std::string_view TargetExt(TExchangeMode mode);

// Runs the mode's converter from `source` into the temporary file and moves
// that over `target`. `title866` is used by the imports only. Returns the
// converter's code; a failed move gives the code for a target that cannot be
// created. The temporary file never stays behind.
int ConvertFile(TExchangeMode mode, const std::string& source, const std::string& target,
                std::string_view title866);

// The message for a code of the mode's converter (UTF-8, untranslated).
std::string_view ExchangeMessage(TExchangeMode mode, int code);

}  // namespace dovev
