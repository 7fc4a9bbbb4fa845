#include "convert.h"

#include "dsexport.h"
#include "dsimport.h"
#include "exchangemsgs.h"
#include "odeexport.h"
#include "odeimport.h"
#include "platform/atomicfile.h"
#include "platform/codepage1251.h"
#include "platform/files.h"
#include "sysdesc/shortstr.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

int RunConverter(TExchangeMode mode, const std::string& source, const std::string& temp,
                 std::string_view title866)
{
    switch (mode) {
    case TExchangeMode::emImportOde:
        return ImportOdeFile(source, temp, title866);
    case TExchangeMode::emExportOde:
        return ExportOdeFile(source, temp);
    case TExchangeMode::emImportDs:
        return ImportDsFile(source, temp, title866);
    case TExchangeMode::emExportDs:
        return ExportDsFile(source, temp);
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
    return Cut255(AnsiToOemStr(platform::Utf8ToAnsi(utf8)));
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
                std::string_view title866)
{
    const std::string temp = platform::TempPathBeside(target, platform::kTmpConvert);
    const int code = RunConverter(mode, source, temp, title866);
    if (code == 0 && platform::ReplaceFileAtomic(temp, target))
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
