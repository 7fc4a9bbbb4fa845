// dovev-cli: a command-line face on the catalogue's logic, for scripts and
// batch work. Output is UTF-8, one line per item.

#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv)
{
    using namespace dovev::cli;
    if (argc < 2)
        return Usage(std::cerr, "no command given");
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        Help(std::cout);
        return 0;
    }
    const Args args(argv + 2, argv + argc);
    StartCliLocalisation(std::cerr);
    for (const Command& command : AllCommands())
        if (command.Name == name)
            return command.Run(args, std::cout, std::cerr);
    return Usage(std::cerr, "unknown command \"" + std::string(name) + "\"");
}
