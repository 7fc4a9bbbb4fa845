/*
 * Imports a .DS file of the other program into a catalogue system. ImportDsFile reads the bytes,
 * parses them as an IniFile and runs ReadSource. ReadSource's steps fill a TDsImport in a fixed
 * order and stop at the first nonzero code. NameEverything then maps the file's names onto X, Y1…,
 * c1… and rejects right-hand sides that no longer fit. SetValues and SetNotes add the interval,
 * parameter values, title and notes, and the system is written to the .EQN target.
 */
#include "exchange/dsimport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "exchange/exchangeio.h"
#include "exchange/exchangemsgs.h"
#include "exchange/replaceword.h"
#include "platform/codepage866.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/nametable.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

using Lines = std::vector<std::string>;

// A last value beyond ±MaxIntervalEnd, or zero, is replaced by first + DefaultIntervalLength in
// SetValues.
constexpr double MaxIntervalEnd = 1000;
constexpr double DefaultIntervalLength = 20;

enum class TProblem { prSingleOde, prSystem };

// State shared by all steps. Order is set by ReadProblem, and every block read later is sized by
// it.
struct TDsImport {
    TProblem Problem = TProblem::prSystem;
    int Order = 0;
    std::string Independent;
    std::string Dependent;
    TNameTable Vars;
    TNameTable Params;
    TDynSys Sys;
    // The right-hand sides whole, 0-based, until they are named and known to fit.
    Lines Eqs;
};

// The `count` lines after the header line `header`: nothing when the header
// is missing, an error when fewer lines follow it.
struct TBlock {
    bool Found = false;
    bool Short = false;
    Lines Items;
};

TBlock BlockAfter(const Lines& lines, std::size_t headerIndex, std::size_t count)
{
    TBlock block;
    block.Found = true;
    // The count of lines after the header. Since the header is inside `lines`, it cannot
    // underflow; a `count` of 0 is never short.
    if (lines.size() - headerIndex - 1 < count) {
        block.Short = true;
        return block;
    }
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(headerIndex + 1);
    block.Items.assign(first, first + static_cast<std::ptrdiff_t>(count));
    return block;
}

TBlock BlockAfterHeader(const Lines& lines, std::string_view header, std::size_t count)
{
    const auto at = std::find(lines.begin(), lines.end(), header);
    if (at == lines.end())
        return {};
    return BlockAfter(lines, static_cast<std::size_t>(at - lines.begin()), count);
}

std::string_view NamePart(std::string_view line)
{
    // Without '=', the whole line is the name and ValuePart is empty.
    return line.substr(0, line.find('='));
}
std::string_view ValuePart(std::string_view line)
{
    const std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view{} : line.substr(eq + 1);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return UpStr(a) == UpStr(b);
}

// Steps that decide whether the file can be taken at all.
int ReadProblem(const platform::IniFile& ini, TDsImport& st)
{
    // The key's presence marks a .DS file, whatever its value.
    if (!ini.HasKey("Type", "System of ODEs"))
        return idNotDsFile;
    // "Single ODE" is checked first, so a file with both set to "Yes" is a single ODE; neither
    // "Yes" gives idBadType.
    if (ini.ReadString("Type", "Single ODE") == "Yes")
        st.Problem = TProblem::prSingleOde;
    else if (ini.ReadString("Type", "System of ODEs") == "Yes")
        st.Problem = TProblem::prSystem;
    else
        return idBadType;
    st.Order = ini.ReadInteger("Type", "Dimension/Order", 0);
    // A missing key reads as 0 and fails here; the order must be 1 to MaxEquations.
    if (st.Order < 1 || st.Order > MaxEquations)
        return idBadOrder;
    st.Sys.EqCount = static_cast<std::uint8_t>(st.Order);
    // Unfilled right-hand sides stay empty when the file has no Definitions block.
    st.Eqs.assign(std::size_t(st.Order), std::string());
    st.Independent = Cut255(ini.ReadString("Variables", "Independent variable"));
    st.Dependent = Cut255(ini.ReadString("Variables", "Dependent variable(s)"));
    if (st.Independent.empty())
        return idBadIndependent;
    return idOk;
}

int ReadIndividualNames(const platform::IniFile& ini, TDsImport& st)
{
    const TBlock block =
        BlockAfterHeader(ini.SectionLines("Variables"), "Individual names:", std::size_t(st.Order));
    if (block.Short)
        return idShortBlock;
    for (const std::string& line : block.Items) {
        // A blank line is accepted only when there is a dependent variable name to fall back on.
        // Otherwise the name is cut to 20 characters and must be accepted by AddName.
        if (TrimStr(line).empty() ? st.Dependent.empty() : !AddName(st.Vars, line.substr(0, 20)))
            return idBadVariableName;
    }
    return idOk;
}

int ReadEquations(const platform::IniFile& ini, TDsImport& st)
{
    const bool single = st.Problem == TProblem::prSingleOde;
    const TBlock block = BlockAfterHeader(ini.SectionLines("Equations"),
                                          "Definitions:", single ? 1 : std::size_t(st.Order));
    if (block.Short)
        return idShortBlock;
    // A file without a Definitions block is not an error; every right-hand side stays empty.
    if (!block.Found)
        return idOk;
    Lines& eqs = st.Eqs;
    // A single ODE of order n becomes n equations, each Yk equal to Y(k+1) and the last one the
    // file's definition: order 3 gives "Y2", "Y3", then the definition.
    if (single) {
        for (int k = 1; k < st.Order; ++k)
            eqs[std::size_t(k - 1)] = "Y" + IntStr(k + 1);
        eqs[std::size_t(st.Order - 1)] = block.Items[0];
    } else {
        for (int k = 1; k <= st.Order; ++k)
            eqs[std::size_t(k - 1)] = block.Items[std::size_t(k - 1)];
    }
    // Every two-character sequence backslash-n is removed. The search resumes at the same place,
    // since the erase moved the rest up.
    for (std::string& text : eqs)
        for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at))
            text.erase(at, 2);
    return idOk;
}

int ReadParameters(const platform::IniFile& ini, TDsImport& st)
{
    const int count = ini.ReadInteger("Parameters", "Parameters", 0);
    if (count <= 0)
        return idOk;
    const Lines lines = ini.SectionLines("Parameters");
    const auto named = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find('=') != std::string::npos &&
               EqualsIgnoringCase(NamePart(line), "Parameters");
    });
    // A positive count without a "Parameters =" line is reported like a block that is too short.
    if (named == lines.end())
        return idShortBlock;
    const TBlock block =
        BlockAfter(lines, static_cast<std::size_t>(named - lines.begin()), std::size_t(count));
    if (block.Short)
        return idShortBlock;
    for (const std::string& line : block.Items) {
        const int before = st.Params.Count;
        const std::string name(NamePart(line).substr(0, 20));
        // A name AddName refuses is skipped, and its value with it.
        if (!AddName(st.Params, name))
            continue;
        // A name given again keeps its first entry; a value never lands on another name's entry.
        const int index = st.Params.Count > before ? st.Params.Count : FindName(st.Params, name);
        double value = 0;
        // A value that does not parse leaves the entry as AddName left it; index 0 means the name
        // was not found.
        if (index != 0 && StrToReal(ValuePart(line), value))
            SetNameValue(st.Params, index, value);
    }
    return idOk;
}

int ReadInitialValues(const platform::IniFile& ini, TDsImport& st)
{
    const TBlock block = BlockAfterHeader(ini.SectionLines("Initial values"),
                                          "Dependent variable(s):", std::size_t(st.Order));
    if (block.Short)
        return idShortBlock;
    // Bounded by the block's items, so a missing header leaves every Y0 as it was.
    for (std::size_t k = 1; k <= block.Items.size(); ++k) {
        double value = 0;
        if (StrToReal(block.Items[k - 1], value))
            st.Sys.Y0[k] = value;
    }
    return idOk;
}

// Every source name becomes a catalogue name in one pass (see ReplaceWords).
// A right-hand side that does not fit its 255 bytes then is an error: cut, it
// would be another equation.
int NameEverything(TDsImport& st, std::string* detail)
{
    // The independent variable goes to X first. A single ODE with dependent "y" and order 3 maps y
    // to Y1, y[1] to Y2 and y[2] to Y3. A system maps y[j] to Yj.
    std::vector<TWordPair> pairs{{st.Independent, "X"}};
    const std::string& dep = st.Dependent;
    if (!dep.empty()) {
        const bool single = st.Problem == TProblem::prSingleOde;
        if (single)
            pairs.push_back({dep, "Y1"});
        for (int j = single ? 2 : 1; j <= st.Order; ++j)
            pairs.push_back({dep + "[" + IntStr(single ? j - 1 : j) + "]", "Y" + IntStr(j)});
    }
    // Individual names then map by position, the j-th to Yj. Parameters map to c1…, only up to
    // MaxParams.
    for (int j = 1; j <= st.Vars.Count; ++j)
        pairs.push_back({st.Vars.Items[std::size_t(j)].Name.str(), "Y" + IntStr(j)});
    for (int j = 1; j <= std::min<int>(st.Params.Count, MaxParams); ++j)
        pairs.push_back({st.Params.Items[std::size_t(j)].Name.str(), "c" + IntStr(j)});
    for (std::size_t k = 1; k <= st.Sys.EqCount; ++k) {
        const std::string eq =
            ReplaceWords(st.Eqs[k - 1], pairs, TNameChars::ncBracket, std::string::npos);
        // Checked after renaming, because the catalogue names can lengthen the text beyond what
        // the file held.
        if (eq.size() > Str255::MaxLength) {
            if (detail)
                *detail = TooLongDetail(int(k), eq.size());
            return idTextTooLong;
        }
        st.Sys.Eq[k] = eq;
    }
    return idOk;
}

void SetValues(const platform::IniFile& ini, TDsImport& st, std::string_view title)
{
    TDynSys& sys = st.Sys;
    // Only the first MaxParams parameters get values; any beyond stay in the notes only.
    for (int j = 1; j <= std::min<int>(st.Params.Count, MaxParams); ++j)
        sys.C[std::size_t(j)] = st.Params.Items[std::size_t(j)].Value;
    double first = 0, last = 0;
    if (!StrToReal(ini.ReadString("Range", "First value"), first))
        first = 0;
    if (!StrToReal(ini.ReadString("Range", "Last value"), last))
        last = 0;
    sys.X0 = first;
    // First 0 and last 0 give X1 = 20. First 5 and last 2000 give 25. First 0 and last 50 keep 50.
    sys.X1 = last != 0 && std::abs(last) <= MaxIntervalEnd ? last : first + DefaultIntervalLength;
    sys.Title = title;
}

// Notes: where the file came from, the parameter names, then the file's own
// notes, at most 10 in all.
void SetNotes(const platform::IniFile& ini, TDsImport& st, std::string_view source)
{
    // The first note always names the source file, in code page 866.
    Lines notes{NoteLiteral("Импортировано из: ") + FileNameIn866(source)};
    Lines items;
    for (int k = 1; k <= st.Params.Count; ++k) {
        const std::string name = st.Params.Items[std::size_t(k)].Name.str();
        // A parameter within MaxParams is listed as its catalogue name and source name, such as
        // "c1=a". One beyond keeps its own name on both sides.
        items.push_back((k <= MaxParams ? "c" + IntStr(k) : name) + "=" + name);
    }
    for (std::string& line : WrapNoteItems(platform::Utf8ToOem("Параметры: "), items, ""))
        notes.push_back(std::move(line));
    for (const std::string& line : ini.SectionLines("Notes"))
        if (!TrimStr(line).empty())
            notes.push_back(AnsiToOemStr(line));
    // Notes beyond MaxNotes are dropped, so the file's own notes are the first to go.
    for (std::size_t k = 1; k <= std::min<std::size_t>(notes.size(), MaxNotes); ++k)
        st.Sys.Notes[k] = notes[k - 1];
}

int ReadSource(const platform::IniFile& ini, TDsImport& st)
{
    int code = ReadProblem(ini, st);
    // Each step runs only while the code is still idOk, so the first failure is the one returned.
    for (auto step : {ReadIndividualNames, ReadEquations, ReadParameters, ReadInitialValues})
        if (code == idOk)
            code = step(ini, st);
    return code;
}

}  // namespace

int ImportDsFile(const std::string& sourceName, const std::string& targetName,
                 std::string_view title, std::string* detail)
{
    if (detail)
        detail->clear();
    const std::string source = DefaultExt(sourceName, "DS");
    int readCode = idOk;
    const std::optional<std::string> bytes = ReadSourceBytes(source, idCannotOpen, readCode);
    if (!bytes)
        return readCode;
    const platform::IniFile ini(*bytes);
    const auto st = std::make_unique<TDsImport>();
    int code = ReadSource(ini, *st);
    if (code == idOk)
        code = NameEverything(*st, detail);
    if (code != idOk)
        return code;
    SetValues(ini, *st, title);
    SetNotes(ini, *st, source);
    const std::string target = DefaultExt(targetName, "EQN");
    platform::DeleteFileAt(target);  // a link of that name goes, not the file it names
    std::uint8_t written = wcOk;
    // The writer's code is returned as it is, so the caller gets either a read code from above or
    // this write code.
    WriteEqnFile(target, st->Sys, written);
    return written;
}

}  // namespace dovev
