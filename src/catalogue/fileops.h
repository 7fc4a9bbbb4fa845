#pragma once
// The file operations on the systems of the catalogue, without windows: saving the working
// record over a file, renaming a system's file, checking a sub-directory before deleting it.
// The commands of the main window ask the questions and show the messages around these.

#include <functional>
#include <string>
#include <string_view>

#include "catalogue/catlist.h"
#include "platform/eqnsave.h"  // ReplaceEqnFile, the saves of the catalogue
#include "sysdesc/dynsys.h"

namespace dovev {

// The file of the system row `caption` in the directory shown: the one the list found (its
// extension in any letter case), else caption + ".EQN".
std::string SystemFilePath(const TCatalogueDir& dir, const std::string& caption);

// The name a save dialog returned, made absolute against the directory shown: an absolute
// name stays, any other is appended to `dir`; "." and ".." parts are resolved.
std::string SaveTargetPath(const std::string& dir, const std::string& fileName);

// The characters a new file name typed into the rename box may not hold.
inline constexpr std::string_view RenameForbiddenChars = "./\\:?*";

enum TRenameCheck {
    rnForbiddenChars,  // refused with the characters message
    rnUnchanged,       // nothing to do: the box closes with the old name
    rnGo,
};

// What the typed name means for the row's caption. A name that is blank after trimming counts
// as unchanged: it would make the file ".EQN", hidden from the list.
TRenameCheck CheckNewName(std::string_view typed, std::string_view caption);

struct TRenamePlan {
    std::string OldPath;         // the system's file as it is
    std::string NewPath;         // dir + typed + ".EQN"
    std::string TempPath;        // dir + "_tmp_.___", for a rename that takes two steps
    bool AsksOverwrite = false;  // NewPath is another existing file
};

// `oldPath` is the file of the row being renamed, `dir` the directory shown.
TRenamePlan PlanRename(const std::string& dir, const std::string& oldPath, std::string_view typed);

// The file system steps of a rename, replaceable in tests to make a step fail.
struct TRenameSteps {
    std::function<bool(const std::string&)> Exists;
    std::function<bool(const std::string&)> Delete;
    // Fails when `to` exists, unless it names `from` itself (a change of letter case on a file
    // system that ignores case).
    std::function<bool(const std::string& from, const std::string& to)> Rename;
    // Replaces an existing `to` by `from` in one step.
    std::function<bool(const std::string& from, const std::string& to)> RenameOver;
};
TRenameSteps FileSystemRenameSteps();

// Carries the rename out; `overwrite` when the user agreed to replace NewPath. One step where
// the file system renames in one step; a change of letter case that it refuses goes through
// TempPath, and when the second step fails the first is undone. False when the file did not
// get its new name: it then has its old one, and a replaced file is untouched.
bool CarryOutRename(const TRenamePlan& plan, bool overwrite,
                    const TRenameSteps& steps = FileSystemRenameSteps());

enum TDirDeleteCheck {
    ddMissing,   // not an existing directory
    ddNotEmpty,  // holds an entry, hidden ones included
    ddEmpty,
};
TDirDeleteCheck CheckDirForDelete(const std::string& path);

// The caption of the list row of a file saved as `path`: its name without directory and
// extension.
std::string RowCaptionOfFile(const std::string& path);
// The same, but only for a file in the directory `dir` shown; empty for a file elsewhere,
// which has no row.
std::string SavedRowCaption(const std::string& dir, const std::string& path);

}  // namespace dovev
