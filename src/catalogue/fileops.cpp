/*
 * Pure path and name logic behind the catalogue's file commands, with no dialogs. A rename takes
 * three calls in order: CheckNewName filters the typed text, PlanRename turns it into old, new and
 * temporary paths and notes whether another file would be replaced, and CarryOutRename performs it
 * through the replaceable TRenameSteps. The save helpers resolve a dialog's name against the shown
 * directory and derive the caption of the row the saved file would have.
 */
#include "catalogue/fileops.h"

#include <filesystem>
#include <optional>

#include "platform/atomicfile.h"
#include "platform/files.h"
#include "platform/fspath.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace fs = std::filesystem;

std::string SystemFilePath(const TCatalogueDir& dir, const std::string& caption)
{
    // EqnPathOf gives an empty string when no file matches; the caption "Lorenz" then yields the
    // shown directory, a separator and "Lorenz.EQN".
    const std::string found = EqnPathOf(dir, caption);
    return found.empty() ? AddBackslash(CatalogueDir(dir.RootDir, dir.SubDir)) + caption + ".EQN"
                         : found;
}

std::string SaveTargetPath(const std::string& dir, const std::string& fileName)
{
    fs::path path = platform::ToFsPath(fileName);
    // Example: "..\a.EQN" under directory D becomes D's parent plus "a.EQN" once lexically_normal
    // resolves the "..".
    if (!path.is_absolute())
        path = platform::ToFsPath(dir) / path;
    return platform::FromFsPath(path.lexically_normal());
}

TRenameCheck CheckNewName(std::string_view typed, std::string_view caption)
{
    // Checked on the raw text, before trimming, so "a.b" is refused even though it would otherwise
    // be a new name.
    if (typed.find_first_of(RenameForbiddenChars) != std::string_view::npos)
        return rnForbiddenChars;
    const std::string trimmed = TrimStr(typed);
    if (trimmed.empty() || trimmed == TrimStr(caption))
        return rnUnchanged;
    return rnGo;
}

TRenamePlan PlanRename(const std::string& dir, const std::string& oldPath, std::string_view typed)
{
    TRenamePlan plan;
    const std::string dirWithSep = AddBackslash(dir);
    plan.OldPath = oldPath;
    plan.NewPath = dirWithSep + std::string(typed) + "." + ExtOfPath("*.EQN");
    plan.TempPath = dirWithSep + platform::kTmpEdit;
    // "lorenz" -> "Lorenz" on a file system that ignores case finds the file itself.
    plan.AsksOverwrite =
        platform::FileExists(plan.NewPath) && UpStr(plan.NewPath) != UpStr(oldPath);
    return plan;
}

TRenameSteps FileSystemRenameSteps()
{
    return {platform::FileExists, platform::DeleteFileAt, platform::RenameFile,
            platform::ReplaceFileAtomic};
}

namespace {

// The two steps through the temporary name; the file goes back to its old name when the
// second fails, so that it is never left under the temporary one.
bool RenameThroughTemp(const TRenamePlan& plan, const TRenameSteps& steps)
{
    if (steps.Exists(plan.TempPath) && !steps.Delete(plan.TempPath))
        return false;
    if (!steps.Rename(plan.OldPath, plan.TempPath))
        return false;
    if (steps.Rename(plan.TempPath, plan.NewPath))
        return true;
    steps.Rename(plan.TempPath, plan.OldPath);
    return false;
}

}  // namespace

bool CarryOutRename(const TRenamePlan& plan, bool overwrite, const TRenameSteps& steps)
{
    if (plan.AsksOverwrite)
        return overwrite && steps.RenameOver(plan.OldPath, plan.NewPath);
    if (steps.Rename(plan.OldPath, plan.NewPath))
        return true;
    // Only a change of letter case is retried through the temporary name, such as "lorenz.EQN" to
    // "Lorenz.EQN"; any other refused rename just fails.
    const bool caseOnly = UpStr(plan.OldPath) == UpStr(plan.NewPath);
    return caseOnly && RenameThroughTemp(plan, steps);
}

TDirDeleteCheck CheckDirForDelete(const std::string& path)
{
    if (!platform::DirExists(path))
        return ddMissing;
    return platform::DirIsEmpty(path) ? ddEmpty : ddNotEmpty;
}

std::string RowCaptionOfFile(const std::string& path)
{
    return platform::FromFsPath(platform::ToFsPath(path).stem());
}

std::string SavedRowCaption(const std::string& dir, const std::string& path)
{
    const std::optional<std::string> shown = platform::CanonicalPath(dir);
    const std::optional<std::string> parent =
        platform::CanonicalPath(platform::FromFsPath(platform::ToFsPath(path).parent_path()));
    // Both directories go through CanonicalPath so that different spellings of the same folder
    // compare equal; if either cannot be resolved, no caption is given.
    return shown && parent && *shown == *parent ? RowCaptionOfFile(path) : std::string();
}

}  // namespace dovev
