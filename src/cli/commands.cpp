#include "commands.h"

#include <array>
#include <charconv>
#include <ostream>

namespace dovev::cli {

std::span<const Command> AllCommands()
{
    static const std::array commands{
        Command{"check", "check FILE...", RunCheck},
        Command{"expr", "expr [--equations N] TEXT", RunExpr},
        Command{"format", "format SRC DST", RunFormat},
        Command{"solve", "solve FILE [--to X1] [--step H] [--tol T] [--method 0|1|2]", RunSolve},
        Command{"list", "list DIR [SUBDIR]", RunList},
        Command{"search", "search ROOT [--where FIELD:OP:VALUE]...", RunSearch},
        Command{"translate", "translate [--lang FILE] TEXT...", RunTranslate},
        Command{"import-ode",
                "import-ode SRC DST [--title TITLE] | import-ode --into DIR [--title TITLE] SRC...",
                RunImportOde},
        Command{"import-ds",
                "import-ds SRC DST [--title TITLE] | import-ds --into DIR [--title TITLE] SRC...",
                RunImportDs},
        Command{"export-ode", "export-ode SRC DST", RunExportOde},
        Command{"export-ds", "export-ds SRC DST", RunExportDs},
        Command{"details", "details [--links] FILE", RunDetails},
        Command{"lyapunov", "lyapunov FILE [--skip X] [--time X] [--every X]", RunLyapunov},
    };
    return commands;
}

int Usage(std::ostream& err, std::string_view problem)
{
    if (!problem.empty())
        err << "dovev-cli: " << problem << "\n";
    err << "usage:\n";
    for (const Command& command : AllCommands())
        err << "  dovev-cli " << command.Synopsis << "\n";
    err << "  dovev-cli --help\n";
    return UsageError;
}

bool ParseIntArg(std::string_view text, int& value)
{
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

}  // namespace dovev::cli
