/*
 * Converts between the catalogue's .EQN files and the .ODE and .DS formats, and places the result
 * in one of two ways. Both ways have RunConverter write into a fresh temporary file in the
 * target's folder. ConvertFile first checks the target with TargetProblem and then moves the file
 * over it. ConvertFileToFreeName instead publishes it under the first free name among `target`,
 * "name (2)", and so on. On every failure the temporary file is deleted, and a result that cannot
 * be placed turns into the mode's cannot-create code. ExchangeTitle, TargetExt and ExchangeMessage
 * supply the title, extension and message text for each mode.
 */
#include "exchange/convert.h"

#include <algorithm>

#include "exchange/dsexport.h"
#include "exchange/dsimport.h"
#include "exchange/exchangemsgs.h"
#include "exchange/odeexport.h"
#include "exchange/odeimport.h"
#include "platform/atomicfile.h"
#include "platform/codepage866.h"
#include "platform/files.h"
#include "platform/fspath.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/shortstr.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

// Picks the converter by mode; only the imports take the title. The -1 is reached only for a value
// outside the four enumerators.
int RunConverter(TExchangeMode mode, const std::string& source, const std::string& temp,
                 std::string_view title866, std::string* detail)
{
    switch (mode) {
    case TExchangeMode::emImportOde:
        return ImportOdeFile(source, temp, title866, detail);
    case TExchangeMode::emExportOde:
        return ExportOdeFile(source, temp, detail);
    case TExchangeMode::emImportDs:
        return ImportDsFile(source, temp, title866, detail);
    case TExchangeMode::emExportDs:
        return ExportDsFile(source, temp, detail);
    }
    return -1;
}

// The two imports have their own cannot-create codes; both exports share exCannotCreate.
int CannotCreateCode(TExchangeMode mode)
{
    switch (mode) {
    case TExchangeMode::emImportOde:
        return ioCannotCreate;
    case TExchangeMode::emImportDs:
        return idCannotCreate;
    default:
        return exCannotCreate;
    }
}

// The checks every conversion makes of its target before it begins; 0 when it may go on.
int TargetProblem(const std::string& target)
{
    if (!TargetNameUsable(target))
        return xcBadTargetName;
    if (platform::ReplaceNotAFile(target))
        return xcTargetNotAFile;
    if (platform::ReplaceRefused(target))
        return xcTargetReadOnly;
    return 0;
}

// Numbered names are tried up to this count; a folder holding them all is as good as full.
constexpr int MaxNumberedName = 10000;

}  // namespace

std::string ExchangeTitle(std::string_view utf8)
{
    // Cut255 runs after the conversion, so the limit counts code page 866 bytes. Every byte below
    // 32 then becomes a blank.
    std::string title = Cut255(platform::Utf8ToOem(utf8));
    std::replace_if(
        title.begin(), title.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }, ' ');
    return title;
}

bool TargetNameUsable(std::string_view target)
{
    const std::string name = NameOfPath(target);
    // Rejects an empty file name part ("dir/") and any name starting with a dot ("..ode"),
    // whatever follows it.
    return !name.empty() && name.front() != '.';
}

std::string_view TargetExt(TExchangeMode mode)
{
    switch (mode) {
    case TExchangeMode::emExportOde:
        return "ODE";
    case TExchangeMode::emExportDs:
        return "DS";
    default:
        return "EQN";
    }
}

int ConvertFile(TExchangeMode mode, const std::string& source, const std::string& target,
                std::string_view title866, std::string* detail)
{
    if (detail)
        detail->clear();
    if (const int problem = TargetProblem(target); problem != 0)
        return problem;
    // Beside the file that gets replaced, so that the rename stays in one folder.
    const std::string real = platform::ReplaceTargetOf(target);
    const std::string temp = platform::CreateUniqueFile(
        platform::FromFsPath(platform::ToFsPath(real).parent_path()), platform::kTmpConvert);
    if (temp.empty())
        return CannotCreateCode(mode);
    const int code = RunConverter(mode, source, temp, title866, detail);
    // The move is tried only after a successful conversion. If the move fails, the code 0 becomes
    // the cannot-create code below, after the temporary file is gone.
    if (code == 0 && platform::ReplaceFileAtomic(temp, real))
        return 0;
    platform::DeleteFileAt(temp);
    return code == 0 ? CannotCreateCode(mode) : code;
}

std::string NumberedName(const std::string& target, int n)
{
    std::size_t point = 0;
    const bool hasExt = HasExt(target, point);
    // For "osc.EQN" and n = 3, the stem is "osc" and the extension is ".EQN", giving "osc
    // (3).EQN"; "osc" alone gives "osc (3)".
    const std::string stem = hasExt ? target.substr(0, point - 1) : target;
    const std::string ext = hasExt ? target.substr(point - 1) : std::string();
    return stem + " (" + std::to_string(n) + ")" + ext;
}

int ConvertFileToFreeName(TExchangeMode mode, const std::string& source, std::string& target,
                          std::string_view title866, std::string* detail)
{
    if (detail)
        detail->clear();
    // Only the name is checked here, since this path never overwrites anything and the replace
    // checks of TargetProblem do not apply.
    if (!TargetNameUsable(target))
        return xcBadTargetName;
    const std::string temp = platform::CreateUniqueFile(
        platform::FromFsPath(platform::ToFsPath(target).parent_path()), platform::kTmpConvert);
    if (temp.empty())
        return CannotCreateCode(mode);
    // The converter runs once, before any name is tried; the same temporary file is then offered
    // under each candidate name in turn.
    const int code = RunConverter(mode, source, temp, title866, detail);
    if (code != 0) {
        platform::DeleteFileAt(temp);
        return code;
    }
    for (int n = 1; n <= MaxNumberedName; ++n) {
        // The first try is the plain name, so numbering starts at 2: "osc.EQN", then "osc
        // (2).EQN", "osc (3).EQN".
        const std::string candidate = n == 1 ? target : NumberedName(target, n);
        switch (platform::PublishNewFile(temp, candidate)) {
        case platform::TPublish::Done:
            target = candidate;
            return 0;
        case platform::TPublish::Taken:
            continue;
        case platform::TPublish::Failed:
            // The `break` only leaves the switch; setting n to the limit makes the loop's ++n end
            // it. A failure and an all-taken range both end in the cannot-create code.
            n = MaxNumberedName;
            break;
        }
    }
    platform::DeleteFileAt(temp);
    return CannotCreateCode(mode);
}

std::string_view ExchangeMessage(TExchangeMode mode, int code)
{
    switch (mode) {
    case TExchangeMode::emImportOde:
        return ImportOdeMessage(code);
    case TExchangeMode::emExportOde:
        return ExportOdeMessage(code);
    case TExchangeMode::emImportDs:
        return ImportDsMessage(code);
    case TExchangeMode::emExportDs:
        return ExportDsMessage(code);
    }
    // An empty message, reached only for a mode outside the enumerators.
    return {};
}

}  // namespace dovev
