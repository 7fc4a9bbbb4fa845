/*
 * Implements details: with an optional leading --links, it reads one system file for the details
 * viewer, passes any read message to `err`, and prints either the link lines or the text lines
 * that BuildDetailsText builds from the record, one per line.
 */
#include <ostream>

#include "cli/commands.h"
#include "sysdesc/pathtext.h"
#include "viewers/details.h"

namespace dovev::cli {

int RunDetails(const Args& args, std::ostream& out, std::ostream& err)
{
    const bool linksOnly = !args.empty() && args[0] == "--links";
    // "--links" must come first and be followed by exactly one file; without it, exactly one
    // argument is allowed.
    if (args.size() != (linksOnly ? 2u : 1u))
        return Usage(err, "details needs FILE");
    const std::string& path = args.back();
    // The caption the catalogue list would give the file: its name without the extension.
    std::string caption = NameOfPath(path);
    if (std::size_t point = 0; HasExt(caption, point))
        caption.resize(point - 1);

    TDynSys sys;
    TDetailsFields fields;
    const TDetailsRead read = ReadForDetails(path, caption, sys, fields);
    if (!read.Message.empty())
        err << "dovev-cli: " << read.Message << "\n";
    // A message can come with or without the window; only ShowWindow decides between printing the
    // text and returning 1.
    if (!read.ShowWindow)
        return 1;
    const TDetailsText text = BuildDetailsText(sys, fields);
    for (const std::string& line : linksOnly ? text.Links : text.Lines)
        out << line << '\n';
    return 0;
}

}  // namespace dovev::cli
