#include "batchconvert.h"

#include "localisation/translate.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/pathtext.h"

namespace dovev {

namespace {

bool ReadsBackClean(const std::string& target)
{
    TDynSys sys;
    std::uint8_t code = rcOk;
    ReadEqnFile(target, sys, code);
    return code == rcOk;
}

std::string SummaryLine(std::string_view source, std::string_view text)
{
    return NameOfPath(source) + ": " + std::string(text);
}

}  // namespace

std::string NameWithoutExt(std::string_view path)
{
    const std::string name = NameOfPath(path);
    std::size_t point = 0;
    return HasExt(name, point) ? name.substr(0, point - 1) : name;
}

std::string BatchTargetName(TExchangeMode mode, std::string_view source, std::string_view folder)
{
    return AddBackslash(folder) + NameWithoutExt(source) + "." + std::string(TargetExt(mode));
}

TBatchResult RunBatchImport(TExchangeMode mode, const std::vector<std::string>& sources,
                            std::string_view folder, const TBatchGoOn& goOn)
{
    TBatchResult result;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (goOn && !goOn(i)) {
            result.Skipped.assign(sources.begin() + std::ptrdiff_t(i), sources.end());
            break;
        }
        TBatchItem item{sources[i], BatchTargetName(mode, sources[i], folder)};
        item.Code =
            ConvertFile(mode, item.Source, item.Target, ExchangeTitle(NameWithoutExt(item.Source)));
        item.NeedsEditor = item.Code == 0 && !ReadsBackClean(item.Target);
        result.Done.push_back(std::move(item));
    }
    return result;
}

std::string BatchSummary(TExchangeMode mode, const TBatchResult& result)
{
    std::string text = TranslateMsg(BatchHeadText);
    for (const TBatchItem& item : result.Done) {
        std::string line = TranslateMsg(ExchangeMessage(mode, item.Code));
        if (item.NeedsEditor)
            line += "; " + TranslateMsg(NeedsEditorMark);
        text += "\n" + SummaryLine(item.Source, line);
    }
    for (const std::string& source : result.Skipped)
        text += "\n" + SummaryLine(source, TranslateMsg(SkippedText));
    return text;
}

}  // namespace dovev
