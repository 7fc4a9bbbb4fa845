#pragma once
// The addresses the viewing windows open, and what the user is told when one cannot be opened.

#include <string>
#include <string_view>

#include "platform/process.h"

namespace dovev {

// Where the user guide may lie, as the build knows it.
struct TGuidePlaces {
    std::string WebAddress;       // the guide's web address, when the build was given one
    std::string BuildProgramDir;  // the folder the build puts the programs in
    std::string SourceGuide;      // the README of the sources the program was built from
    std::string InstalledGuide;   // the installed README, relative to the installed programs
};
TGuidePlaces BuiltGuidePlaces();

// The program's user guide, shown and opened by the About window in every language: the web
// address when there is one; else, for a program run from its build folder, the README of
// its sources, and for an installed program the README installed with it, found from
// `exeDir` wherever the installation was put.
std::string UserGuideAddress(const std::string& exeDir,
                             const TGuidePlaces& places = BuiltGuidePlaces());

// The encyclopedia article "Dynamical system" in the interface's language (LangMode 1: the
// translated interface, English; otherwise Russian).
std::string_view EncyclopediaAddress(int langMode);

// The warning when the desktop's handler for `link` could not be started or failed; it
// names the link and, when the handler ran, how it ended.
std::string OpenLinkFailedText(std::string_view link, const platform::TProcessEnd& end = {false});

}  // namespace dovev
