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

}  // namespace

std::string ExchangeTitle(std::string_view utf8)
{
    std::string title = Cut255(platform::Utf8ToOem(utf8));
    std::replace_if(
        title.begin(), title.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }, ' ');
    return title;
}

bool TargetNameUsable(std::string_view target)
{
    const std::string name = NameOfPath(target);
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
    if (!TargetNameUsable(target))
        return xcBadTargetName;
    if (platform::ReplaceRefused(target))
        return xcTargetReadOnly;
    // Beside the file that gets replaced, so that the rename stays in one folder.
    const std::string real = platform::ReplaceTargetOf(target);
    const std::string temp = platform::CreateUniqueFile(
        platform::FromFsPath(platform::ToFsPath(real).parent_path()), platform::kTmpConvert);
    if (temp.empty())
        return CannotCreateCode(mode);
    const int code = RunConverter(mode, source, temp, title866, detail);
    if (code == 0 && platform::ReplaceFileAtomic(temp, real))
        return 0;
    platform::DeleteFileAt(temp);
    return code == 0 ? CannotCreateCode(mode) : code;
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
    return {};
}

}  // namespace dovev
