/*
 * Implements the list command: reads one catalogue folder through RefreshRows and prints each row
 * as a tab-separated kind, escaped caption and title.
 */
#include <ostream>

#include "catalogue/catlist.h"
#include "cli/commands.h"

namespace dovev::cli {

namespace {

// Any image index other than the up and subfolder icons is shown as an equation row.
std::string_view KindName(int imageIndex)
{
    switch (imageIndex) {
    case ikUpDir:
        return "up";
    case ikSubDir:
        return "dir";
    default:
        return "eqn";
    }
}

}  // namespace

int RunList(const Args& args, std::ostream& out, std::ostream& err)
{
    // A second argument is the subfolder; without it SubDir stays empty.
    if (args.empty() || args.size() > 2)
        return Usage(err, "list needs DIR and, optionally, SUBDIR");
    TCatalogueDir dir;
    dir.RootDir = args[0];
    dir.SubDir = args.size() == 2 ? args[1] : std::string();
    const TCatalogueListing listing = RefreshRows(dir);
    if (!listing.Ok) {
        err << "dovev-cli: cannot read the directory " << CatalogueDir(dir.RootDir, dir.SubDir)
            << "\n";
        return 1;
    }
    for (const TListRow& row : listing.Rows)
        out << KindName(row.ImageIndex) << '\t' << OneLine(row.Caption) << '\t' << row.Title
            << '\n';
    return 0;
}

}  // namespace dovev::cli
