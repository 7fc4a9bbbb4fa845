#pragma once
// dovev-cli: each command is a function over its arguments (the command
// name removed) that prints to the given streams and returns the exit status.

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/numberoptions.h"

namespace dovev {
struct TDynSys;
}

namespace dovev::cli {

struct Command {
    std::string_view Name;
    std::string_view Synopsis;  // shown in the usage text
    int (*Run)(const Args& args, std::ostream& out, std::ostream& err);
    std::string_view Summary = {};  // what it does, in the help text and the manual page
};

// Every command the program knows, in the order the usage text lists them.
std::span<const Command> AllCommands();

// A name as the one-line outputs print it: a backslash, a tab, a line break or another
// control character in it would break the line or its columns, so each is written as an
// escape ("\\", "\t", "\n", "\r", "\x1b").
std::string OneLine(std::string_view text);

// Exit status for a command line that is not understood.
constexpr int UsageError = 2;
int Usage(std::ostream& err, std::string_view problem);
// The help text: what the program is, then the usage with what each command does.
void Help(std::ostream& out);

// The commands over system files.
int RunCheck(const Args& args, std::ostream& out, std::ostream& err);
int RunExpr(const Args& args, std::ostream& out, std::ostream& err);
int RunFormat(const Args& args, std::ostream& out, std::ostream& err);

// Integration of a system, printed as CSV.
int RunSolve(const Args& args, std::ostream& out, std::ostream& err);

// The catalogue search.
int RunSearch(const Args& args, std::ostream& out, std::ostream& err);

// The language file.
int RunTranslate(const Args& args, std::ostream& out, std::ostream& err);

// The exchange converters.
int RunImportOde(const Args& args, std::ostream& out, std::ostream& err);
int RunImportDs(const Args& args, std::ostream& out, std::ostream& err);
int RunExportOde(const Args& args, std::ostream& out, std::ostream& err);
int RunExportDs(const Args& args, std::ostream& out, std::ostream& err);

// The largest Lyapunov exponent of a system, by the solver.
int RunLyapunov(const Args& args, std::ostream& out, std::ostream& err);

// The catalogue atlas: every system analysed, only changed ones again.
int RunAtlas(const Args& args, std::ostream& out, std::ostream& err);

// Phase-plane analysis: equilibria, nullclines, direction field.
int RunEquilibria(const Args& args, std::ostream& out, std::ostream& err);
int RunNullclines(const Args& args, std::ostream& out, std::ostream& err);
int RunField(const Args& args, std::ostream& out, std::ostream& err);

// Poincaré sections, orbit diagrams, and the kind and period of the set a
// trajectory settles on.
int RunPoincare(const Args& args, std::ostream& out, std::ostream& err);
int RunOrbitDiagram(const Args& args, std::ostream& out, std::ostream& err);
int RunPeriod(const Args& args, std::ostream& out, std::ostream& err);

// The catalogue list.
int RunList(const Args& args, std::ostream& out, std::ostream& err);

// A system's details as the details window shows them, or only their links.
int RunDetails(const Args& args, std::ostream& out, std::ostream& err);

// --- what the commands share ------------------------------------------------

// Reads a system file as `check` accepts it (read codes 0 and 6); otherwise
// prints "dovev-cli: FILE: TEXT" to `err` and gives false.
bool ReadSystemArg(const std::string& file, TDynSys& sys, std::ostream& err);

// Loads KLV.LNG from beside the executable when it is there, as the windows
// do, so that the messages come in the user's language; a file that is there
// but cannot be used is reported on `err`. Without one, the built-in Russian.
// Dates follow the edition as well, as in the windows.
void StartCliLocalisation(std::ostream& err);

}  // namespace dovev::cli
