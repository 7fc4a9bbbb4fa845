#include "exchangeio.h"

#include <cstdio>

#include "exchangemsgs.h"
#include "localisation/translate.h"
#include "platform/codepage1251.h"
#include "platform/files.h"
#include "sysdesc/exprcheck.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

bool WriteNewFile(const std::string& path, std::string_view bytes)
{
    if (platform::FileExists(path))
        platform::DeleteFileAt(path);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed)
        std::remove(path.c_str());
    return written && closed;
}

std::string Text866(std::string_view utf8)
{
    return AnsiToOemStr(platform::Utf8ToAnsi(utf8));
}

std::string Utf8Of866(std::string_view oem)
{
    return platform::AnsiToUtf8(OemToAnsiStr(oem));
}

std::string NoteLiteral(std::string_view utf8)
{
    // TranslateMsg looks the text up in code page 866 with the loaded table;
    // the way back to code page 866 is exact for the texts a table can hold.
    return Text866(TranslateMsg(utf8));
}

std::string FileNameIn866(std::string_view path)
{
    return Text866(NameOfPath(path));
}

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

int ReadExportSource(const std::string& sourceName, TDynSys& sys)
{
    std::uint8_t code = rcOk;
    ReadEqnFile(sourceName, sys, code);
    if (code == rcCannotOpen)
        return exCannotOpen;
    return code == rcOk ? exOk : exBadSource;
}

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
