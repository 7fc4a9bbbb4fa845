/*
 * Imports a list of sources into one folder and reports the outcome as one translated summary.
 * RunBatchImport asks `goOn` before each source and hands it to ConvertFileToFreeName. It notes
 * whether the target's name had to change, and reads each converted target back to flag systems
 * with errors. BatchSummary walks the converted items and then the skipped sources, and joins each
 * source's file name to its result text from BatchItemText.
 */
#include "batchconvert.h"

#include "exchange/exchangemsgs.h"
#include "localisation/translate.h"
#include "platform/files.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/pathtext.h"

namespace dovev {

namespace {

// The file is read into a throwaway system; only the reader's code matters, and anything other
// than rcOk counts as not clean.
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
    // `point - 1` is where the stem ends, so ".../osc.ode" gives "osc"; a name without an
    // extension comes back whole.
    return HasExt(name, point) ? name.substr(0, point - 1) : name;
}

std::string BatchTargetName(TExchangeMode mode, std::string_view source, std::string_view folder)
{
    // For an import, `folder` "out" and source ".../osc.ode" give "out" plus a separator and
    // "osc.EQN"; the extension always comes from the mode, never from the source.
    return AddBackslash(folder) + NameWithoutExt(source) + "." + std::string(TargetExt(mode));
}

TBatchResult RunBatchImport(TExchangeMode mode, const std::vector<std::string>& sources,
                            std::string_view folder, const TBatchGoOn& goOn,
                            const std::optional<std::string>& titleUtf8)
{
    TBatchResult result;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // An empty `goOn` never stops the run. When it refuses index i, that source and every
        // later one go to Skipped unconverted.
        if (goOn && !goOn(i)) {
            result.Skipped.assign(sources.begin() + std::ptrdiff_t(i), sources.end());
            break;
        }
        TBatchItem item;
        item.Source = sources[i];
        // Kept aside because ConvertFileToFreeName may rewrite item.Target to a numbered name;
        // comparing the two afterwards sets Renamed.
        const std::string named = BatchTargetName(mode, sources[i], folder);
        item.Target = named;
        item.Code = ConvertFileToFreeName(
            mode, item.Source, item.Target,
            ExchangeTitle(titleUtf8 ? *titleUtf8 : NameWithoutExt(item.Source)), &item.Detail);
        item.Renamed = item.Target != named;
        // Only a successful conversion is read back; a failed one leaves no target to read.
        item.NeedsEditor = item.Code == 0 && !ReadsBackClean(item.Target);
        result.Done.push_back(std::move(item));
    }
    return result;
}

std::string BatchItemText(TExchangeMode mode, const TBatchItem& item,
                          const std::function<std::string(std::string_view)>& translate)
{
    std::string line = WithDetail(translate(ExchangeMessage(mode, item.Code)), item.Detail);
    if (item.NeedsEditor)
        line += "; " + translate(NeedsEditorMark);
    // NameOfPath drops the folder, so the line shows only the name the system went to, such as
    // "osc (2).EQN".
    if (item.Renamed && item.Code == 0)
        line += "; " + translate(RenamedText) + NameOfPath(item.Target);
    return line;
}

std::string BatchSummary(TExchangeMode mode, const TBatchResult& result)
{
    std::string text = TranslateMsg(BatchHeadText);
    // Adapts TranslateMsg to the std::function parameter of BatchItemText.
    const auto translate = [](std::string_view t) { return TranslateMsg(t); };
    for (const TBatchItem& item : result.Done)
        text += "\n" + SummaryLine(item.Source, BatchItemText(mode, item, translate));
    // Done keeps the order of the sources and Skipped holds the rest from the stop on, so the
    // summary lists every source in its original order.
    for (const std::string& source : result.Skipped)
        text += "\n" + SummaryLine(source, TranslateMsg(SkippedText));
    return text;
}

}  // namespace dovev
