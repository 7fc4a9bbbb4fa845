/*
 * Exports a catalogue system to a .DS file by filling in a template. ExportDsFile reads the
 * source, records which parameters it uses, and lowers the names. It then writes the template's
 * bytes to a working copy beside the target and loads that copy into an IniFile. SetProblemKeys
 * overwrites the single-valued keys. DsBytes then writes the fixed head lines and every section,
 * and ChangedSection replaces the header-led blocks, whose old sizes come from the template's own
 * order and parameter count. TWorkingCopy deletes the copy on every return path.
 */
#include "exchange/dsexport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "exchange/exchangeio.h"
#include "exchange/exchangemsgs.h"
#include "exchange/odeexport.h"
#include "exchange/replaceword.h"
#include "platform/atomicfile.h"
#include "platform/files.h"
#include "platform/fspath.h"
#include "platform/inifile.h"
#include "sysdesc/exprcheck.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

using Lines = std::vector<std::string>;

// Written before the first section, ahead of everything the template holds.
const Lines HeadLines{"Version = 187", "Identifier = ZT", ";"};

// Upper-case names of the catalogue become the lower-case names of the other program.
void LowerNames(TDynSys& sys)
{
    std::vector<TWordPair> pairs;
    for (int j = 1; j <= sys.EqCount; ++j)
        pairs.push_back({"Y" + IntStr(j), "y" + IntStr(j)});
    for (int j = 1; j <= MaxParams; ++j)
        pairs.push_back({"C" + IntStr(j), "c" + IntStr(j)});
    for (std::size_t k = 1; k <= sys.EqCount; ++k)
        sys.Eq[k] = ReplaceWords(sys.Eq[k], pairs, TNameChars::ncBracket);
}

void SetProblemKeys(platform::IniFile& ini, const TDynSys& sys)
{
    // The other program's problem type is always written as a system of ODEs of the catalogue's
    // order. The title goes from OEM to ANSI.
    ini.WriteString("Type", "System of ODEs", "Yes");
    ini.WriteString("Type", "Single ODE", "No");
    ini.WriteString("Type", "Map", "No");
    ini.WriteInteger("Type", "Dimension/Order", sys.EqCount);
    ini.WriteString("Variables", "Independent variable", "x");
    ini.WriteString("Variables", "Dependent variable(s)", "y");
    ini.WriteString("Variables", "Independent variable(0)", "x0");
    ini.WriteString("Variables", "Dependent variable(0)", "y0");
    ini.WriteString("Range", "First value", LongRealStr(sys.X0));
    ini.WriteString("Range", "Last value", LongRealStr(sys.X1));
    ini.WriteString("Mathematica", "Title", OemToAnsiStr(sys.Title));
}

// Replaces the `removed` lines after line `at` (as many as there are) by `inserted`.
void ReplaceAfter(Lines& lines, std::size_t at, std::size_t removed, const Lines& inserted)
{
    // `removed` is clamped to the lines left after `at`. A template block shorter than expected is
    // erased only up to the end, and the new lines go where the old ones began.
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(at + 1);
    const auto last = first + static_cast<std::ptrdiff_t>(
                                  std::min<std::size_t>(removed, std::size_t(lines.end() - first)));
    lines.insert(lines.erase(first, last), inserted.begin(), inserted.end());
}

// The same after the header line `header`; a missing header leaves the list as it is.
void ReplaceBlock(Lines& lines, std::string_view header, std::size_t removed, const Lines& inserted)
{
    // The header must equal a whole line exactly; only its first occurrence is used.
    const auto at = std::find(lines.begin(), lines.end(), header);
    if (at != lines.end())
        ReplaceAfter(lines, std::size_t(at - lines.begin()), removed, inserted);
}

bool IsValueLineNamed(const std::string& line, std::string_view upperName)
{
    // The text before the first '=' is upper-cased and compared as it stands. `upperName` must
    // already be upper case, and a line without '=' never matches.
    const std::size_t eq = line.find('=');
    return eq != std::string::npos && UpStr(line.substr(0, eq)) == upperName;
}

Lines Numbered(std::string_view prefix, int count, std::string_view suffix)
{
    Lines out;
    // ("y", 3, "_0") gives "y1_0", "y2_0", "y3_0"; a count of 0 or less gives nothing.
    for (int k = 1; k <= count; ++k)
        out.push_back(std::string(prefix) + IntStr(k) + std::string(suffix));
    return out;
}

void ChangeVariables(Lines& lines, const TDynSys& sys, std::size_t oldOrder)
{
    ReplaceBlock(lines, "Individual names:", oldOrder, Numbered("y", sys.EqCount, ""));
    Lines initialNames = Numbered("y", sys.EqCount, "_0");
    // The initial names block gets two empty lines after the EqCount names, while only oldOrder
    // lines are removed.
    initialNames.insert(initialNames.end(), 2, "");
    ReplaceBlock(lines, "Individual names(0):", oldOrder, initialNames);
}

void ChangeEquations(Lines& lines, const TDynSys& sys, std::size_t oldOrder)
{
    Lines eqs;
    for (std::size_t k = 1; k <= sys.EqCount; ++k)
        eqs.push_back(sys.Eq[k].str());
    ReplaceBlock(lines, "Definitions:", oldOrder, eqs);
}

void ChangeParameters(Lines& lines, const TDynSys& sys, const TUsedParams& used, int oldCount)
{
    const auto named = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return IsValueLineNamed(line, "PARAMETERS");
    });
    // A template that declares no parameters, or has no "Parameters =" line, keeps its section
    // untouched.
    if (oldCount <= 0 || named == lines.end())
        return;
    const auto at = std::size_t(named - lines.begin());
    Lines declared;
    // Only the used parameters are declared, under their catalogue numbers. With c1 and c3 used,
    // the count line reads 2, followed by "c1 = …" and "c3 = …".
    for (std::size_t k = 1; k <= MaxParams; ++k)
        if (used[k])
            declared.push_back("c" + IntStr(int(k)) + " = " + LongRealStr(sys.C[k]));
    lines[at] = "Parameters = " + IntStr(int(declared.size()));
    // The count line itself is rewritten in place, and the template's old declarations after it
    // are replaced.
    ReplaceAfter(lines, at, std::size_t(oldCount), declared);
}

void ChangeInitialValues(Lines& lines, const TDynSys& sys, std::size_t oldOrder)
{
    Lines values;
    for (std::size_t k = 1; k <= sys.EqCount; ++k)
        values.push_back(LongRealStr(sys.Y0[k]));
    ReplaceBlock(lines, "Dependent variable(s):", oldOrder, values);
    // Removes nothing and inserts EqCount empty lines after each header, one per equation.
    const Lines empty(sys.EqCount, "");
    ReplaceBlock(lines, "Initial functions:", 0, empty);
    ReplaceBlock(lines, "Boundary functions:", 0, empty);
}

Lines NoteLines(const TDynSys& sys)
{
    // The title is always the first line, followed by the non-blank notes; all are converted to
    // ANSI.
    Lines out{OemToAnsiStr(sys.Title)};
    for (const Str255& note : sys.Notes)
        if (!TrimStr(note).empty())
            out.push_back(OemToAnsiStr(note));
    return out;
}

void ReplaceValueLine(Lines& lines, std::string_view name, const std::string& value)
{
    const std::string key = UpStr(name);
    // Only the first matching line changes. A key the template lacks is not added.
    for (std::string& line : lines)
        if (IsValueLineNamed(line, key)) {
            line = std::string(name) + " = " + value;
            return;
        }
}

// Holds a reference to the system, so it must not outlive `sys` in ExportDsFile.
struct TDsSources {
    const TDynSys& Sys;
    TUsedParams Used;
    std::size_t OldOrder;  // the template's order: its blocks hold this many lines
    // The template's declared parameter count, or 0 when it has none.
    int OldParamCount;
};

Lines ChangedSection(const std::string& section, Lines lines, const TDsSources& src)
{
    const TDynSys& sys = src.Sys;
    const std::string key = UpStr(section);
    // Section names match case-insensitively. Sections not named here are copied as the template
    // has them.
    if (key == "VARIABLES")
        ChangeVariables(lines, sys, src.OldOrder);
    else if (key == "EQUATIONS")
        ChangeEquations(lines, sys, src.OldOrder);
    else if (key == "PARAMETERS")
        ChangeParameters(lines, sys, src.Used, src.OldParamCount);
    else if (key == "INITIAL VALUES")
        ChangeInitialValues(lines, sys, src.OldOrder);
    else if (key == "NOTES")
        lines = NoteLines(sys);
    else if (key == "MATHEMATICA") {
        // Min. X starts 5% of the interval before X0: X0 = 0 and X1 = 20 give -1.
        ReplaceValueLine(lines, "Min. X", LongRealStr(sys.X0 - 0.05 * std::abs(sys.X1 - sys.X0)));
        ReplaceValueLine(lines, "Max. X", LongRealStr(sys.X1));
    }
    return lines;
}

std::string DsBytes(const platform::IniFile& ini, const TDsSources& src)
{
    std::string out;
    const auto put = [&](std::string_view line) {
        out += line;
        // Each line gets the template's own line ending, so the output keeps the template's style.
        out += ini.LineEnd();
    };
    for (const std::string& line : HeadLines)
        put(line);
    // Sections come out in the template's order, after SetProblemKeys has stored the new values in
    // `ini`.
    for (const std::string& section : ini.SectionNames()) {
        put("[" + section + "]");
        for (const std::string& line : ChangedSection(section, ini.SectionLines(section), src))
            put(line.starts_with(';') ? std::string_view(";") : std::string_view(line));
    }
    return out;
}

// Removes the working copy when the export ends, however it ends.
struct TWorkingCopy {
    std::string Path;
    // Runs on every return from ExportDsFile after the copy was made; an empty path (no copy
    // created) deletes nothing.
    ~TWorkingCopy()
    {
        if (!Path.empty())
            platform::DeleteFileAt(Path);
    }
};

}  // namespace

TDsExportPaths DefaultDsExportPaths()
{
    return {AddBackslash(platform::ExeDir()) + DsTemplateName};
}

int ExportDsFile(const std::string& sourceName, const std::string& targetName, std::string* detail)
{
    return ExportDsFile(sourceName, targetName, DefaultDsExportPaths(), detail);
}

int ExportDsFile(const std::string& sourceName, const std::string& targetName,
                 const TDsExportPaths& paths, std::string* detail)
{
    if (detail)
        detail->clear();
    TDynSys sys;
    if (const int code = ReadExportSource(sourceName, sys, detail); code != exOk)
        return code;
    // Judged before the names change, like the .ODE export.
    const TUsedParams used = UsedParams(sys, StandardVarTable(MaxEquations));
    LowerNames(sys);

    int templateCode = exOk;
    const std::optional<std::string> templateBytes =
        ReadSourceBytes(paths.Template, exNoTemplate, templateCode);
    if (!templateBytes)
        return exNoTemplate;
    const std::string target = DefaultExt(targetName, "DS");
    const TWorkingCopy copy{platform::CreateUniqueFile(
        platform::FromFsPath(platform::ToFsPath(target).parent_path()), DsWorkingCopyName)};
    if (copy.Path.empty() || !WriteNewFile(copy.Path, *templateBytes))
        return exCannotCreate;  // the target's folder takes no file
    platform::IniFile ini;
    // The template is parsed from the working copy on disk, not from the bytes just read.
    if (!ini.LoadFromFile(copy.Path))
        return exNoTemplate;

    const TDsSources src{sys, used,
                         std::size_t(std::max(ini.ReadInteger("Type", "Dimension/Order", 0), 1)),
                         ini.ReadInteger("Parameters", "Parameters", 0)};
    SetProblemKeys(ini, sys);
    // The target is written directly. The working copy is removed when `copy` goes out of scope,
    // whichever return is taken.
    if (!WriteNewFile(target, DsBytes(ini, src)))
        return exCannotCreate;
    return exOk;
}

}  // namespace dovev
