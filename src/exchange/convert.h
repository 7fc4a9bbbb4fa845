#pragma once
// One exchange command's conversion as the menu commands run it: the
// converter writes a temporary file of its own ("__tmp__.___" and a random
// suffix) in the target's folder, which replaces the target only when the
// conversion succeeded.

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
// at most 255 bytes, a control character (a line break above all) as a blank:
// the title is one line of the file.
std::string ExchangeTitle(std::string_view utf8);

// False for a target that would be hidden from the list or has no name at all:
// its file name part is empty or begins with "." ("dir/", "", "..ode").
bool TargetNameUsable(std::string_view target);

// The extension a target of the mode gets when it has none ("EQN", "ODE", "DS").
std::string_view TargetExt(TExchangeMode mode);

// Runs the mode's converter from `source` into a new temporary file beside the
// target and moves that over `target` (see platform::ReplaceFileAtomic: a link
// is written through, the permission bits stay). `title866` is used by the
// imports only. Returns the converter's code; a hidden or empty target name
// gives xcBadTargetName, a write-protected target xcTargetReadOnly, a target
// that is not a regular file (a device, a FIFO) xcTargetNotAFile, and a
// failed move the code for a target that cannot be created. The temporary file
// never stays behind. `detail`, when given, gets the converter's detail for the
// message (WithDetail), or is emptied.
int ConvertFile(TExchangeMode mode, const std::string& source, const std::string& target,
                std::string_view title866, std::string* detail = nullptr);

// "osc (2).EQN" for "osc.EQN" and 2: the name with " (n)" before its extension.
std::string NumberedName(const std::string& target, int n);

// Like ConvertFile, but nothing is ever replaced: the result takes the name `target` when it
// is free, otherwise the first free one of NumberedName(target, 2), (3), ..., and `target`
// is set to the name taken. A name is taken in one step (PublishNewFile), so that two
// processes importing into one folder at the same moment never take one name.
int ConvertFileToFreeName(TExchangeMode mode, const std::string& source, std::string& target,
                          std::string_view title866, std::string* detail = nullptr);

// The message for a code of the mode's converter (UTF-8, untranslated).
std::string_view ExchangeMessage(TExchangeMode mode, int code);

}  // namespace dovev
