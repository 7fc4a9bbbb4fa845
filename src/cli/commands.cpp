/*
 * Holds the table of commands and the helpers every command shares: the usage and help text, the
 * escaping of names for one-line output, reading a system file with its error printed, and loading
 * the language file. Usage and Help both walk AllCommands, so a command added to the table appears
 * in both, in the same order. OneLine and ReadSystemArg are used by the commands to keep output
 * lines and error messages in one form.
 */
#include "cli/commands.h"

#include <array>
#include <ostream>

#include "localisation/qtlanguage.h"
#include "localisation/translate.h"
#include "platform/files.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/pathtext.h"

namespace dovev::cli {

std::span<const Command> AllCommands()
{
    // Built once on the first call; the returned span stays valid for the whole run.
    static const std::array commands{
        Command{"check", "check FILE...", RunCheck,
                "Reads each system file and prints FILE, the read result's code and its text."},
        Command{"expr", "expr [--equations N] TEXT", RunExpr,
                "Checks a right-hand side; prints its tree fully bracketed, or the error."},
        Command{"format", "format SRC DST", RunFormat,
                "Reads a system file and writes it again in the program's own layout."},
        Command{"solve", "solve FILE [--to X1] [--step H] [--tol T] [--method 0|1|2]", RunSolve,
                "Integrates a system and prints X,Y1,...,Yn as CSV at its output step."},
        Command{"list", "list DIR [SUBDIR]", RunList,
                "Lists a catalogue directory as the main window does: KIND, CAPTION, TITLE."},
        Command{"search", "search ROOT [--where FIELD:OP:VALUE]...", RunSearch,
                "Searches the catalogue tree by up to four conditions; prints CAPTION, TITLE."},
        Command{"translate", "translate [--lang FILE] TEXT...", RunTranslate,
                "Translates each text through the language file."},
        Command{"import-ode",
                "import-ode SRC DST [--title TITLE] | import-ode --into DIR [--title TITLE] SRC...",
                RunImportOde, "Converts .ODE files into system files."},
        Command{"import-ds",
                "import-ds SRC DST [--title TITLE] | import-ds --into DIR [--title TITLE] SRC...",
                RunImportDs, "Converts .DS files into system files."},
        Command{"export-ode", "export-ode SRC DST", RunExportOde,
                "Writes a system file as an .ODE file."},
        Command{"export-ds", "export-ds SRC DST", RunExportDs,
                "Writes a system file as a .DS file, from the template _default.ds."},
        Command{"details", "details [--links] FILE", RunDetails,
                "Prints a system's details as the details window shows them, or only its links."},
        Command{"lyapunov", "lyapunov FILE [--spectrum] [--skip X] [--time X] [--every X]",
                RunLyapunov,
                "Estimates the largest Lyapunov exponent of a system (two nearby trajectories);"
                " with --spectrum all of them, their sum and the Kaplan-Yorke dimension."},
        Command{"atlas", "atlas DIR [--threads T] [--out FILE]", RunAtlas,
                "Brings the catalogue atlas up to date: for every system its equilibria, largest "
                "Lyapunov exponent and thumbnail (only changed systems are computed again)."},
        Command{"equilibria", "equilibria FILE [--box Yk:LOW:HIGH]... [--seeds N]", RunEquilibria,
                "Finds the equilibria in a box; prints each with its eigenvalues and type."},
        Command{"nullclines",
                "nullclines FILE [--x Yi] [--y Yj] [--box Yk:LOW:HIGH]... [--grid N|NxM]",
                RunNullclines, "Traces the nullclines Yi' = 0 and Yj' = 0 of a plane as CSV."},
        Command{"field", "field FILE [--x Yi] [--y Yj] [--box Yk:LOW:HIGH]... [--grid N|NxM]",
                RunField, "Prints the direction field (Yi', Yj') on a grid of a plane as CSV."},
        Command{"poincare",
                "poincare FILE --section EXPR=VALUE [--dir +|-|both] [--skip X] [--span X] "
                "[--count N] [--return-map Yk] [--tol T] [--method 0|1|2]",
                RunPoincare,
                "Prints the crossings of a section after a transient as CSV, or a return map."},
        Command{"orbit-diagram",
                "orbit-diagram FILE --param Ck --from A --to B --steps N [--log] "
                "(--section EXPR=VALUE [--dir +|-|both] | --maxima Yk) [--skip X] [--span X] "
                "[--count K] [--threads T] [--continue] [--tol T] [--method 0|1|2]",
                RunOrbitDiagram,
                "Sweeps a parameter; prints each value's section crossings or maxima as CSV."},
        Command{"period", "period FILE [--skip X] [--span X] [--tol T] [--method 0|1|2]", RunPeriod,
                "Tells whether a trajectory settles on a fixed point, a periodic orbit (with its "
                "period) or neither."},
    };
    return commands;
}

int Usage(std::ostream& err, std::string_view problem)
{
    // The problem line is printed only when there is one, so Usage("") prints the bare usage.
    if (!problem.empty())
        err << "dovev-cli: " << problem << "\n";
    err << "usage:\n";
    for (const Command& command : AllCommands())
        err << "  dovev-cli " << command.Synopsis << "\n";
    err << "  dovev-cli --help\n";
    // Returns the exit status so that a command can simply return Usage(err, ...).
    return UsageError;
}

void Help(std::ostream& out)
{
    out << "dovev-cli works on the catalogue of dynamical systems of DOVEV: systems of ordinary\n"
           "differential equations kept as .EQN files in a directory tree.\n";
    out << "usage:\n";
    for (const Command& command : AllCommands()) {
        out << "  dovev-cli " << command.Synopsis << "\n";
        // A command with an empty summary shows its synopsis alone.
        if (!command.Summary.empty())
            out << "      " << command.Summary << "\n";
    }
    out << "  dovev-cli --help\n"
        << "      Prints this text.\n";
}

std::string OneLine(std::string_view text)
{
    // Control bytes become "\x" and two hex digits: ESC (0x1b) gives "\x1b", as 0x1b >> 4 is 1 and
    // 0x1b & 15 is 11. Bytes from 0x80 up are kept, so UTF-8 names pass through unchanged.
    static constexpr char Hex[] = "0123456789abcdef";
    std::string line;
    // The result is at least as long as the input, since each byte gives one or more characters.
    line.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            // DEL (0x7f) is escaped as well, giving "\x7f".
            if (byte < 0x20 || byte == 0x7f) {
                line += "\\x";
                line += Hex[byte >> 4];
                line += Hex[byte & 15];
            } else {
                line += c;
            }
        }
    }
    return line;
}

bool ReadSystemArg(const std::string& file, TDynSys& sys, std::ostream& err)
{
    std::uint8_t code = 0;
    TEqnReadDetail detail;
    ReadEqnFile(file, sys, code, &detail);
    // A file that reads with rcBadTail still counts as read, matching what check accepts.
    if (code == rcOk || code == rcBadTail)
        return true;
    // The file name is escaped so the message stays on one line; the text goes through the
    // translation.
    err << "dovev-cli: " << OneLine(file) << ": " << ReadResultMessage(code, detail, &TranslateMsg)
        << "\n";
    return false;
}

void StartCliLocalisation(std::ostream& err)
{
    // The language file is looked for only beside the executable.
    const std::string langFile = AddBackslash(platform::ExeDir()) + "KLV.LNG";
    if (platform::FileExists(langFile)) {
        // The handler is installed only for the load, so problems with the file are reported on
        // err; it is cleared afterwards.
        SetSysMessageHandler([&err](std::string_view text, std::string_view) {
            err << "dovev-cli: " << text << '\n';
        });
        StartLocalisationFrom(langFile);
        SetSysMessageHandler({});
    }
    // Dates (the details' file time) as the windows of this edition write them.
    QLocale::setDefault(EditionLocale(LangMode()));
}

}  // namespace dovev::cli
