#include <optional>
#include <ostream>

#include "commands.h"
#include "exchange/batchconvert.h"
#include "exchange/convert.h"
#include "sysdesc/pathtext.h"

namespace dovev::cli {

namespace {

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

std::string Message(TExchangeMode mode, int code, const std::string& target)
{
    std::string text = Tr(ExchangeMessage(mode, code));
    if (mode == TExchangeMode::emExportDs && code == 0)
        text += target;  // "... создан файл " names the file
    return text;
}

int ConvertOne(TExchangeMode mode, const std::string& source, const std::string& target,
               const std::optional<std::string>& title)
{
    return ConvertFile(mode, source, target,
                       ExchangeTitle(title ? *title : NameWithoutExt(source)));
}

int RunInto(TExchangeMode mode, const ExchangeArgs& parsed, std::ostream& out)
{
    bool allDone = true;
    for (const std::string& source : parsed.Files) {
        const std::string target = BatchTargetName(mode, source, *parsed.Into);
        const int code = ConvertOne(mode, source, target, parsed.Title);
        allDone = allDone && code == 0;
        out << source << '\t' << code << '\t' << Message(mode, code, target) << '\n';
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
    if (!isImport && (parsed.Title || parsed.Into))
        return Usage(err, "an export takes neither --title nor --into");
    if (parsed.Into) {
        if (parsed.Files.empty())
            return Usage(err, "--into needs at least one source file");
        return RunInto(mode, parsed, out);
    }
    if (parsed.Files.size() != 2)
        return Usage(err, "give SRC and DST, or sources with --into DIR");
    const std::string target = DefaultExt(parsed.Files[1], TargetExt(mode));
    const int code = ConvertOne(mode, parsed.Files[0], target, parsed.Title);
    out << code << '\t' << Message(mode, code, target) << '\n';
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
