/*
 * Small helpers the converters share. A source read has its failure mapped to the converter's own
 * code, and a target is written through the platform's replacing writer. Texts and file names are
 * turned into code page 866 for notes, and note items are wrapped into lines. An export's source
 * system is read with its reader code mapped to export codes. The parameters C1..C30 that the
 * parsed equations use are also collected here.
 */
#include "exchange/exchangeio.h"

#include "exchange/exchangemsgs.h"
#include "localisation/translate.h"
#include "platform/atomicfile.h"
#include "platform/codepage866.h"
#include "platform/files.h"
#include "sysdesc/exprcheck.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

bool WriteNewFile(const std::string& path, std::string_view bytes)
{
    return platform::WriteNewFileAt(path, bytes);
}

// Every ReadFailure case sets `code`, so it is never left stale. The caller passes its own
// cannot-open code, so each converter's message table finds it.
std::optional<std::string> ReadSourceBytes(const std::string& path, int cannotOpen, int& code)
{
    platform::ReadFailure why = platform::ReadFailure::None;
    std::optional<std::string> bytes = platform::ReadFileBytes(path, MaxSourceSize, &why);
    switch (why) {
    case platform::ReadFailure::NotAFile:
        code = xcSourceNotAFile;
        break;
    case platform::ReadFailure::TooLarge:
        code = xcSourceTooLarge;
        break;
    case platform::ReadFailure::CannotOpen:
    case platform::ReadFailure::CannotRead:
        code = cannotOpen;
        break;
    case platform::ReadFailure::None:
        code = 0;
        break;
    }
    return bytes;
}

std::string TooLongDetail(int equation, std::size_t length)
{
    return EquationField(equation) + " (" + std::to_string(length) + " > " +
           std::to_string(Str255::MaxLength) + ")";
}

std::string NoteLiteral(std::string_view utf8)
{
    // TranslateMsg looks the text up in code page 866 with the loaded table;
    // the way back to code page 866 is exact for the texts a table can hold.
    return platform::Utf8ToOem(TranslateMsg(utf8));
}

std::string FileNameIn866(std::string_view path)
{
    return platform::Utf8ToOem(NameOfPath(path));
}

// The first item that would push the line past 80 characters closes the line: a line of 70
// characters and an item of 12 gives 82 > 80, so the next line starts with `continuation`. Every
// item but the last gets a trailing comma, and each line is cut to 255 bytes.
std::vector<std::string> WrapNoteItems(std::string firstLine, const std::vector<std::string>& items,
                                       std::string_view continuation)
{
    constexpr std::size_t NoteWidth = 80;
    std::vector<std::string> lines;
    std::string line = std::move(firstLine);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string item = items[i] + (i + 1 < items.size() ? "," : "");
        if (line.size() + item.size() > NoteWidth) {
            lines.push_back(Cut255(std::move(line)));
            line = continuation;
        }
        line += item;
    }
    if (!line.empty())
        lines.push_back(Cut255(std::move(line)));
    return lines;
}

// The detail is filled in whenever the reader names a too-long equation (Equation > 0), whatever
// the code. Reader codes that have no export code of their own become exBadSource.
int ReadExportSource(const std::string& sourceName, TDynSys& sys, std::string* detail)
{
    std::uint8_t code = rcOk;
    TEqnReadDetail found;
    ReadEqnFile(sourceName, sys, code, &found);
    if (detail && found.Equation > 0)
        *detail = TooLongDetail(found.Equation, found.Length);
    switch (code) {
    case rcOk:
        return exOk;
    case rcCannotOpen:
    case rcCannotRead:
        return exCannotOpen;
    case rcNotAFile:
        return xcSourceNotAFile;
    case rcTooLarge:
        return xcSourceTooLarge;
    default:
        return exBadSource;
    }
}

// Equations and entries are 1-based, so entry 0 stays false. Results are ORed over all equations,
// and each parse tree is freed once it has been searched.
TUsedParams UsedParams(const TDynSys& sys, const TNameTable& vars)
{
    TUsedParams used{};
    for (std::size_t i = 1; i <= sys.EqCount; ++i) {
        TExprResult parsed = CheckExpr(sys.Eq[i], vars);
        if (parsed.Code != ExprOk)
            continue;
        for (int k = 1; k <= MaxParams; ++k)
            used[static_cast<std::size_t>(k)] =
                used[static_cast<std::size_t>(k)] ||
                ExprUsesName(parsed.Tree.get(), "C" + IntStr(k), vars);
        FreeExprTree(parsed.Tree);
    }
    return used;
}

}  // namespace dovev
