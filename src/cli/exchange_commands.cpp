/*
 * Implements the four exchange commands, import and export of .ODE and .DS files, through one
 * parser and one driver that differ only in the mode. With --into, an import goes through the
 * batch import into a folder. Otherwise exactly one source and one target are converted by
 * ConvertFile. Both paths print the result code with its translated message, and exit 1 unless
 * every conversion gave code 0.
 */
#include <optional>
#include <ostream>

#include "cli/commands.h"
#include "exchange/batchconvert.h"
#include "exchange/convert.h"
#include "exchange/exchangemsgs.h"
#include "localisation/translate.h"
#include "sysdesc/pathtext.h"

namespace dovev::cli {

namespace {

// Title and Into stay empty when not given; a repeated option keeps its last value.
struct ExchangeArgs {
    std::vector<std::string> Files;
    std::optional<std::string> Title;
    std::optional<std::string> Into;
};

// Options may stand anywhere among the file names.
bool ParseExchangeArgs(const Args& args, ExchangeArgs& parsed, std::string& problem)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--title" || arg == "--into") {
            if (i + 1 >= args.size()) {
                problem = arg + " needs a value";
                return false;
            }
            (arg == "--title" ? parsed.Title : parsed.Into) = args[++i];
        } else {
            parsed.Files.push_back(arg);
        }
    }
    return true;
}

std::string Message(TExchangeMode mode, int code, const std::string& target,
                    const std::string& detail)
{
    std::string text = WithDetail(TranslateMsg(ExchangeMessage(mode, code)), detail);
    // Only a successful .DS export has its target file name appended to the message.
    if (mode == TExchangeMode::emExportDs && code == 0)
        text += target;  // "... создан файл " names the file
    return text;
}

// Several sources into one folder: the batch import of the exchange command, so that two
// sources of one name get two systems here too.
int RunInto(TExchangeMode mode, const ExchangeArgs& parsed, std::ostream& out)
{
    const TBatchResult result = RunBatchImport(mode, parsed.Files, *parsed.Into, {}, parsed.Title);
    bool allDone = true;
    for (const TBatchItem& item : result.Done) {
        // The loop does not stop at a failure, so every item is still printed.
        allDone = allDone && item.Code == 0;
        out << OneLine(item.Source) << '\t' << item.Code << '\t'
            << OneLine(
                   BatchItemText(mode, item, [](std::string_view t) { return TranslateMsg(t); }))
            << '\n';
    }
    return allDone ? 0 : 1;
}

int RunExchange(TExchangeMode mode, const Args& args, std::ostream& out, std::ostream& err)
{
    ExchangeArgs parsed;
    std::string problem;
    if (!ParseExchangeArgs(args, parsed, problem))
        return Usage(err, problem);
    const bool isImport = mode == TExchangeMode::emImportOde || mode == TExchangeMode::emImportDs;
    // Both options are refused for an export, even when a file count would otherwise fit.
    if (!isImport && (parsed.Title || parsed.Into))
        return Usage(err, "an export takes neither --title nor --into");
    if (parsed.Into) {
        if (parsed.Files.empty())
            return Usage(err, "--into needs at least one source file");
        return RunInto(mode, parsed, out);
    }
    // Without --into, exactly a source and a target are required.
    if (parsed.Files.size() != 2)
        return Usage(err, "give SRC and DST, or sources with --into DIR");
    // The target name goes through DefaultExt with the extension for this mode.
    const std::string target = DefaultExt(parsed.Files[1], TargetExt(mode));
    const std::string& source = parsed.Files[0];
    std::string detail;
    const int code =
        ConvertFile(mode, source, target,
                    ExchangeTitle(parsed.Title ? *parsed.Title : NameWithoutExt(source)), &detail);
    out << code << '\t' << Message(mode, code, target, detail) << '\n';
    // The printed code is the converter's own; the exit status only tells success from failure.
    return code == 0 ? 0 : 1;
}

}  // namespace

int RunImportOde(const Args& args, std::ostream& out, std::ostream& err)
{
    return RunExchange(TExchangeMode::emImportOde, args, out, err);
}

int RunImportDs(const Args& args, std::ostream& out, std::ostream& err)
{
    return RunExchange(TExchangeMode::emImportDs, args, out, err);
}

int RunExportOde(const Args& args, std::ostream& out, std::ostream& err)
{
    return RunExchange(TExchangeMode::emExportOde, args, out, err);
}

int RunExportDs(const Args& args, std::ostream& out, std::ostream& err)
{
    return RunExchange(TExchangeMode::emExportDs, args, out, err);
}

}  // namespace dovev::cli
