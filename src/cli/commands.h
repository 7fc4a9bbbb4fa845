#pragma once
// dovev-cli: each command is a function over its arguments (the command
// name removed) that prints to the given streams and returns the exit status.

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dovev::cli {

using Args = std::vector<std::string>;

struct Command {
    std::string_view Name;
    std::string_view Synopsis;  // shown in the usage text
    int (*Run)(const Args& args, std::ostream& out, std::ostream& err);
    std::string_view Summary = {};  // what it does, in the help text and the manual page
};

// Every command the program knows, in the order the usage text lists them.
std::span<const Command> AllCommands();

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

// Phase-plane analysis: equilibria, nullclines, direction field.
int RunEquilibria(const Args& args, std::ostream& out, std::ostream& err);
int RunNullclines(const Args& args, std::ostream& out, std::ostream& err);
int RunField(const Args& args, std::ostream& out, std::ostream& err);

// The catalogue list.
int RunList(const Args& args, std::ostream& out, std::ostream& err);

// A system's details as the details window shows them, or only their links.
int RunDetails(const Args& args, std::ostream& out, std::ostream& err);

// Parses a decimal integer argument; false when it is not one.
bool ParseIntArg(std::string_view text, int& value);

}  // namespace dovev::cli
