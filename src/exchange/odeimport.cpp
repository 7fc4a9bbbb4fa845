#include "exchange/odeimport.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "exchange/exchangeio.h"
#include "exchange/exchangemsgs.h"
#include "exchange/odeexpr.h"
#include "exchange/replaceword.h"
#include "platform/files.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

constexpr int MaxExtraParams = TNameTable::Capacity - MaxParams;
// A definition that calls itself would be expanded for ever; a right-hand
// side of 255 bytes cannot hold more honest calls of one definition.
constexpr int MaxExpansionsPerDefinition = 100;
// Rounds of expansion; nesting in real files is a few levels deep.
constexpr int MaxExpansionRounds = 10;
// Right-hand sides grow while definitions are expanded and shrink again when
// long source names become Y1 and c1; the cut to 255 waits until the end.
constexpr std::size_t WorkingLength = TOdeFunc::BodyCapacity;
// Without a TOTAL option the format integrates over this long.
constexpr double DefaultTotal = 20;

struct TInitialValue {
    std::string Name;
    double Value = 0;
};

// Working state of one conversion.
struct TOdeImport {
    TNameTable Vars;                                 // values are the initial values
    TNameTable Params;                               // values are the parameter values
    Array1<Str255, MaxExtraParams> ExtraParamTexts;  // values of parameters beyond the 30th
    TOdeFuncTable Funcs;
    // Kept until the end: most files give initial values before the
    // derivatives that make the names variables.
    std::vector<TInitialValue> InitialValues;
    double Start = 0;  // T0: 0 until an options line gives a value
    double Total = 0;  // TOTAL, a duration: 0 until given
    TDynSys Sys;
    // The right-hand sides while they are expanded and named, 0-based, and whether each
    // reached the working length on the way (and so lost its tail).
    std::vector<std::string> Rhs;
    std::vector<bool> Overflow;
    int Code = ioOk;
    std::string Detail;  // for the message of Code
    int LineNumber = 0;  // of the statement being read, from 1
};

// The lines of a text; a line ends at CR LF, LF or CR.
class LineSplitter {
public:
    explicit LineSplitter(std::string_view text) : text_(text) {}

    // Lines returned so far: the number of the last one.
    int Count() const { return count_; }

    std::optional<std::string_view> Next()
    {
        if (pos_ >= text_.size())
            return std::nullopt;
        ++count_;
        const std::size_t end = std::min(text_.find_first_of("\r\n", pos_), text_.size());
        const std::string_view line = text_.substr(pos_, end - pos_);
        pos_ = end + (text_.substr(end, 2) == "\r\n" ? 2 : 1);
        return line;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int count_ = 0;
};

// The text routines of the catalogue cut at 255 bytes; a statement of the format is longer
// more often than not, and what a cut would drop is part of an equation. These keep it all.
std::string Trim(std::string_view text)
{
    return std::string(TrimView(text));
}
std::string NoBlanks(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != ' ')
            out += c;
    return out;
}
std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string Cut20(std::string_view text)
{
    return std::string(text.substr(0, 20));
}

std::string_view Before(std::string_view text, std::size_t pos)
{
    return text.substr(0, pos);
}
std::string_view After(std::string_view text, std::size_t pos)
{
    return pos >= text.size() ? std::string_view{} : text.substr(pos + 1);
}

std::vector<std::string> SplitAtCommas(std::string_view text)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    for (;;) {
        const std::size_t comma = text.find(',');
        pieces.push_back(Cut20(TrimStr(Before(text, comma))));
        if (comma == std::string_view::npos)
            return pieces;
        text = After(text, comma);
    }
}

// --- statements -------------------------------------------------------------

void AddDefinition(TOdeImport& st, std::string_view name, std::string_view paramText,
                   bool hasParams, std::string_view body)
{
    TNameTable params;
    if (hasParams)
        for (const std::string& param : SplitAtCommas(paramText))
            if (!AddName(params, param)) {
                st.Code = ioTooManyFuncParams;
                return;
            }
    if (!AddOdeFunc(st.Funcs, Cut20(name), params, body))
        st.Code = ioTooManyFuncs;
}

void AddDerivative(TOdeImport& st, std::string_view name, std::string_view rhs)
{
    // The record holds 25 equations; a further one is refused, not dropped silently.
    if (st.Sys.EqCount >= MaxEquations || !AddName(st.Vars, Cut20(name))) {
        st.Code = ioTooManyVars;
        return;
    }
    ++st.Sys.EqCount;
    st.Rhs.emplace_back(rhs.substr(0, WorkingLength));
    st.Overflow.push_back(rhs.size() >= WorkingLength);
}

// The text with the blanks around every "=" removed: "A = 1" is "A=1".
std::string JoinAroundEquals(std::string_view text)
{
    std::string joined;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') {
            const std::size_t next = text.find_first_not_of(' ', i);
            const bool beforeEquals = next != std::string_view::npos && text[next] == '=';
            const bool afterEquals = !joined.empty() && joined.back() == '=';
            if (beforeEquals || afterEquals)
                continue;
        }
        joined += text[i];
    }
    return joined;
}

// Calls `take(name, valueText)` for each item "NAME<sep>VALUE" of a list.
// Items are separated by commas, blanks or both, as real files write them;
// blanks around the separator belong to it.
template <typename Take>
void ForEachListItem(std::string_view list, std::string_view separator, Take take)
{
    const std::string work = JoinAroundEquals(list);
    std::size_t start = 0;
    while (start < work.size()) {
        std::size_t end = work.find_first_of(", ", start);
        if (end == std::string::npos)
            end = work.size();
        const std::string_view item = std::string_view(work).substr(start, end - start);
        if (const std::size_t sep = item.find(separator); sep != std::string_view::npos)
            take(Cut20(TrimStr(Before(item, sep))), Trim(item.substr(sep + separator.size())));
        start = end + 1;
    }
}

// A value that is not a number would otherwise become 0 without a word.
void BadNumber(TOdeImport& st, const std::string& name, std::string_view valueText)
{
    if (st.Code != ioOk)
        return;
    st.Code = ioBadNumber;
    st.Detail =
        std::to_string(st.LineNumber) + ": " + name + "=" + std::string(valueText.substr(0, 40));
}

void ReadInitialValues(TOdeImport& st, std::string_view list, std::string_view separator)
{
    ForEachListItem(list, separator, [&](const std::string& name, std::string_view valueText) {
        double value = 0;
        if (StrToReal(valueText, value))
            st.InitialValues.push_back({name, value});
        else
            BadNumber(st, name, valueText);
    });
}

// `NUMBER A=1, B=2` names constants, which the right-hand sides get as
// definitions.
void ReadNumbers(TOdeImport& st, std::string_view list)
{
    ForEachListItem(list, "=", [&](const std::string& name, std::string_view valueText) {
        if (st.Code == ioOk && !name.empty() && !valueText.empty())
            AddDefinition(st, name, {}, false, valueText);
    });
}

void ReadParameters(TOdeImport& st, std::string_view list)
{
    ForEachListItem(list, "=", [&](const std::string& name, std::string_view valueText) {
        double value = 0;
        if (!StrToReal(valueText, value)) {
            BadNumber(st, name, valueText);
            return;
        }
        if (!AddName(st.Params, name)) {
            st.Code = ioTooManyParams;
            return;
        }
        const int index = FindName(st.Params, name);
        SetNameValue(st.Params, index, value);
        if (index > MaxParams)
            st.ExtraParamTexts[static_cast<std::size_t>(index - MaxParams)] = TrimStr(valueText);
    });
}

void ReadOptions(TOdeImport& st, std::string_view line)
{
    const double total = GetOptValue(line, "TOTAL");
    if (total != 0 && st.Total == 0)
        st.Total = total;
    const double start = GetOptValue(line, "T0");
    if (start != 0 && st.Start == 0)
        st.Start = start;
}

// A declaration "KEYWORD ITEM=VALUE ..." by the keyword's first letter; other
// keywords (aux, global, set, special, ...) say nothing the catalogue keeps.
void ReadDeclaration(TOdeImport& st, std::string_view keyword, std::string_view list)
{
    switch (keyword.front()) {
    case 'I':
        ReadInitialValues(st, list, "=");
        return;
    case 'P':
        ReadParameters(st, list);
        return;
    case 'N':
        ReadNumbers(st, list);
        return;
    default:
        return;
    }
}

// Sorts a statement by its left side, in the order the format's forms are
// tested. `line` is the whole statement, blanks kept, for the lists.
void ReadStatement(TOdeImport& st, std::string_view line, std::string_view left,
                   std::string_view rhs)
{
    const std::size_t open = left.find('(');
    const std::size_t close = left.find(')');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
        if (close == open + 2 && left[open + 1] == '0') {
            const std::string name(Before(left, open));
            ReadInitialValues(st, name + "(0)=" + std::string(rhs), "(0)=");
        } else {
            AddDefinition(st, TrimStr(Before(left, open)), left.substr(open + 1, close - open - 1),
                          true, rhs);
        }
        return;
    }
    const std::string packed = NoBlanks(left);
    const std::size_t dt = packed.find("/DT");
    if (left.front() == 'D' && dt != std::string::npos && dt >= 2) {
        AddDerivative(st, packed.substr(1, dt - 1), rhs);
        return;
    }
    if (const std::size_t quote = left.find('\''); quote != std::string_view::npos) {
        AddDerivative(st, TrimStr(Before(left, quote)), rhs);
        return;
    }
    if (left.front() == '!') {  // a parameter derived from others: a definition to the catalogue
        AddDefinition(st, TrimStr(left.substr(1)), {}, false, rhs);
        return;
    }
    if (const std::size_t blank = left.find(' '); blank != std::string_view::npos) {
        const std::string statement = Trim(line);
        ReadDeclaration(st, Before(left, blank), After(statement, statement.find(' ')));
        return;
    }
    AddDefinition(st, left, {}, false, rhs);
}

// Lines that say nothing to the catalogue: comments ("#") and the format's
// tutorial lines ('"'), whatever "=" or "'" they hold.
bool IsCommentLine(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && (line[first] == '#' || line[first] == '"');
}

// The format's closing word: what follows it is free text, not statements.
bool IsDoneLine(std::string_view line)
{
    const std::string word = Upper(Trim(line));
    return word == "DONE" || word.starts_with("DONE ") || word.starts_with("DONE\t");
}

// The minus sign of typeset text (U+2212 in UTF-8) stands for "-".
std::string PlainMinus(std::string_view line)
{
    constexpr std::string_view UnicodeMinus = "\xE2\x88\x92";
    std::string text(line);
    for (std::size_t at = text.find(UnicodeMinus); at != std::string::npos;
         at = text.find(UnicodeMinus, at + 1))
        text.replace(at, UnicodeMinus.size(), "-");
    return text;
}

bool EndsWithBackslash(std::string_view line)
{
    const std::size_t last = line.find_last_not_of(" \t");
    return last != std::string_view::npos && line[last] == '\\';
}

// A statement that ends with "\" goes on in the next line.
std::string JoinContinuedLines(std::string_view line, LineSplitter& lines)
{
    std::string statement(line);
    while (EndsWithBackslash(statement)) {
        statement.erase(statement.find_last_of('\\'));
        const std::optional<std::string_view> next = lines.Next();
        if (!next)
            break;
        statement += *next;
    }
    return statement;
}

void ReadLine(TOdeImport& st, std::string_view line)
{
    if (IsCommentLine(line))
        return;
    std::string text = Upper(PlainMinus(line));
    std::replace(text.begin(), text.end(), '\t', ' ');  // a tab separates like a blank
    if (!text.empty() && text.front() == '@') {
        ReadOptions(st, text);
        return;
    }
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos)
        return;
    const std::string left = Trim(Before(text, eq));
    const std::string rhs = NoBlanks(Trim(After(text, eq)));
    if (!left.empty())
        ReadStatement(st, text, left, rhs);
}

// --- expansion of definitions -------------------------------------------------

// 0-based position of the first NAME( that is not part of a longer name.
std::size_t FindCall(std::string_view text, std::string_view name)
{
    if (name.empty())
        return std::string_view::npos;  // a nameless definition is never called
    const std::string call = std::string(name) + "(";
    std::size_t at = text.find(call);
    while (at != std::string_view::npos && at > 0 && IsNameChar(text[at - 1]))
        at = text.find(call, at + 1);
    return at;
}

// Comparisons and logic count too: without brackets "W*2" with W=X>0 would
// compare X with 0*2.
bool HasOperator(std::string_view text)
{
    return text.find_first_of("+-*/^<>=!&|") != std::string_view::npos;
}

// The index of the ")" that closes the "(" at `open`; npos when none does.
std::size_t MatchingBracket(std::string_view text, std::size_t open)
{
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

// The arguments of a call, split at the commas outside brackets, so that
// F(MOD(X,1),G(Y)) has two.
std::vector<std::string> SplitArguments(std::string_view text)
{
    std::vector<std::string> args;
    if (text.empty())
        return args;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || (text[i] == ',' && depth == 0)) {
            args.push_back(Trim(text.substr(start, i - start)));
            start = i + 1;
        } else if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')') {
            --depth;
        }
    }
    return args;
}

// The body with every formal parameter replaced by its argument, all at once,
// so that an argument that is itself a parameter's name is left alone. An
// argument with an operator goes in brackets: F(X+1) with F(U)=U*2 is (X+1)*2.
std::string BindArguments(const TOdeFunc& func, const std::vector<std::string>& args)
{
    std::vector<TWordPair> pairs;
    for (int k = 1; k <= func.Params.Count; ++k) {
        const auto index = static_cast<std::size_t>(k);
        std::string arg = index <= args.size() ? args[index - 1] : "";
        if (HasOperator(arg))
            arg = "(" + arg + ")";
        pairs.push_back({func.Params.Items[index].Name.str(), arg});
    }
    return ReplaceWords(func.Body, pairs, TNameChars::ncPlain, WorkingLength);
}

std::string ExpandCalls(std::string rhs, const TOdeFunc& func)
{
    rhs = NoBlanks(rhs);
    std::size_t at = FindCall(rhs, func.Name);
    for (int count = 0; at != std::string::npos && count < MaxExpansionsPerDefinition; ++count) {
        const std::size_t open = at + func.Name.size();
        const std::size_t close = MatchingBracket(rhs, open);
        const std::size_t end = close == std::string::npos ? open : close;
        const std::string_view argText =
            close == std::string::npos ? std::string_view{}
                                       : std::string_view(rhs).substr(open + 1, close - open - 1);
        const std::string body = BindArguments(func, SplitArguments(argText));
        const bool whole = at == 0 && end + 1 == rhs.size();
        const bool bracketed =
            at > 0 && rhs[at - 1] == '(' && end + 1 < rhs.size() && rhs[end + 1] == ')';
        const std::string inserted = whole || bracketed ? body : "(" + body + ")";
        rhs = (rhs.substr(0, at) + inserted + rhs.substr(end + 1)).substr(0, WorkingLength);
        at = FindCall(rhs, func.Name);
    }
    return rhs;
}

// Calls first, then the definitions without parameters. True when some
// right-hand side changed.
// A right-hand side that reached the working length lost its tail on the way.
void NoteOverflow(TOdeImport& st)
{
    for (std::size_t k = 0; k < st.Rhs.size(); ++k)
        if (st.Rhs[k].size() >= WorkingLength)
            st.Overflow[k] = true;
}

bool ExpandOnce(TOdeImport& st)
{
    const std::vector<std::string> before = st.Rhs;
    for (int f = 1; f <= st.Funcs.Count; ++f)
        for (std::string& rhs : st.Rhs)
            rhs = ExpandCalls(rhs, st.Funcs.Items[static_cast<std::size_t>(f)]);
    for (int f = 1; f <= st.Funcs.Count; ++f) {
        const TOdeFunc& func = st.Funcs.Items[static_cast<std::size_t>(f)];
        if (func.Params.Count != 0)
            continue;
        const std::string value = HasOperator(func.Body) ? "(" + func.Body + ")" : func.Body;
        for (std::string& rhs : st.Rhs)
            rhs = ReplaceWord(rhs, func.Name, value, TNameChars::ncPlain, WorkingLength);
    }
    NoteOverflow(st);
    return st.Rhs != before;
}

// Real files use a definition before or after the one that uses it, so the
// passes repeat until nothing changes; definitions that call each other stop
// after a few rounds.
void ExpandDefinitions(TOdeImport& st)
{
    for (int round = 0; round < MaxExpansionRounds && ExpandOnce(st); ++round) {
    }
}

// --- naming and values ---------------------------------------------------------

bool DeclaresName(const TOdeImport& st, std::string_view name)
{
    return FindName(st.Vars, name) != 0 || FindName(st.Params, name) != 0 ||
           FindOdeFunc(st.Funcs, name) != 0;
}

// Variables become Y1..Yn, parameters c1..c30, parameters beyond the 30th
// the number texts they were given, and the format's independent variable T
// the catalogue's X, unless the file made T a name of its own.
void NameEverything(TOdeImport& st)
{
    std::vector<TWordPair> pairs;
    TDynSys& sys = st.Sys;
    for (int k = 1; k <= std::min<int>(sys.EqCount, st.Vars.Count); ++k)
        pairs.push_back({st.Vars.Items[static_cast<std::size_t>(k)].Name.str(), "Y" + IntStr(k)});
    for (int k = 1; k <= std::min(MaxParams, int(st.Params.Count)); ++k)
        pairs.push_back({st.Params.Items[static_cast<std::size_t>(k)].Name.str(), "c" + IntStr(k)});
    for (int k = MaxParams + 1; k <= st.Params.Count; ++k)
        pairs.push_back({st.Params.Items[static_cast<std::size_t>(k)].Name.str(),
                         st.ExtraParamTexts[static_cast<std::size_t>(k - MaxParams)].str()});
    if (!DeclaresName(st, "T"))
        pairs.push_back({"T", "X"});
    for (std::string& rhs : st.Rhs)
        rhs = ReplaceWords(rhs, pairs, TNameChars::ncPlain, WorkingLength);
    NoteOverflow(st);
}

// The format's functions and operators in the catalogue's spelling, in the
// record at last. A right-hand side that does not fit its 255 bytes is an
// error: cut, it would be another equation.
void SpellForCatalogue(TOdeImport& st)
{
    for (std::size_t k = 1; k <= st.Sys.EqCount; ++k) {
        const std::string eq = OdeExprToEqn(st.Rhs[k - 1]);
        if ((eq.size() > Str255::MaxLength || st.Overflow[k - 1]) && st.Code == ioOk) {
            st.Code = ioTextTooLong;
            st.Detail = TooLongDetail(int(k), std::max(eq.size(), st.Rhs[k - 1].size()));
        }
        st.Sys.Eq[k] = eq;
    }
}

void SetValues(TOdeImport& st)
{
    TDynSys& sys = st.Sys;
    sys.X0 = st.Start;
    sys.X1 = st.Start + (st.Total != 0 ? st.Total : DefaultTotal);
    for (const TInitialValue& initial : st.InitialValues)
        if (const int index = FindName(st.Vars, initial.Name); index != 0)
            SetNameValue(st.Vars, index, initial.Value);
    for (int k = 1; k <= std::min<int>(st.Vars.Count, MaxEquations); ++k)
        sys.Y0[static_cast<std::size_t>(k)] = st.Vars.Items[static_cast<std::size_t>(k)].Value;
    for (int k = 1; k <= std::min<int>(st.Params.Count, MaxParams); ++k)
        sys.C[static_cast<std::size_t>(k)] = st.Params.Items[static_cast<std::size_t>(k)].Value;
}

// --- the target ------------------------------------------------------------------

std::string TargetBytes(const TOdeImport& st, std::string_view sourceName, std::string_view title)
{
    const TDynSys& sys = st.Sys;
    std::string out;
    AppendEqnLine(out, title.substr(0, 255));
    AppendEqnBody(out, sys, MaxParams);  // always all thirty parameters

    AppendEqnLine(out,
                  Cut255(NoteLiteral("# Импортировано из: ") + UpStr(FileNameIn866(sourceName))));
    std::vector<std::string> items;
    for (int k = 1; k <= st.Vars.Count; ++k)
        items.push_back("Y" + IntStr(k) + "=" +
                        st.Vars.Items[static_cast<std::size_t>(k)].Name.str());
    for (const std::string& line : WrapNoteItems(NoteLiteral("# Переменные: "), items, "#"))
        AppendEqnLine(out, line);
    items.clear();
    for (int k = 1; k <= st.Params.Count; ++k) {
        const std::string name = st.Params.Items[static_cast<std::size_t>(k)].Name.str();
        const std::string shown =
            k <= MaxParams ? "c" + IntStr(k)
                           : st.ExtraParamTexts[static_cast<std::size_t>(k - MaxParams)].str();
        items.push_back(shown + "=" + name);
    }
    for (const std::string& line : WrapNoteItems(NoteLiteral("# Параметры: "), items, "#"))
        AppendEqnLine(out, line);
    return out;
}

}  // namespace

int FindOdeFunc(const TOdeFuncTable& table, std::string_view name)
{
    const std::string key = UpStr(name.substr(0, 20));
    for (int i = 1; i <= table.Count; ++i)
        if (table.Items[static_cast<std::size_t>(i)].Name == key)
            return i;
    return 0;
}

bool AddOdeFunc(TOdeFuncTable& table, std::string_view name, const TNameTable& params,
                std::string_view body)
{
    if (FindOdeFunc(table, name) != 0)
        return true;
    if (table.Count >= TOdeFuncTable::Capacity)
        return false;
    TOdeFunc& func = table.Items[static_cast<std::size_t>(++table.Count)];
    func.Name = name;
    func.Params = params;
    func.Body = body.substr(0, TOdeFunc::BodyCapacity);
    return true;
}

double GetOptValue(std::string_view line, std::string_view key)
{
    const std::string upperLine = JoinAroundEquals(Upper(line));
    const std::size_t at = upperLine.find(UpStr(key) + "=");
    if (at == std::string::npos)
        return 0;
    // Options are separated by commas, blanks or both.
    const std::string_view text = std::string_view(upperLine).substr(at + key.size() + 1);
    const std::size_t end = text.find_first_of(", ");
    double value = 0;
    return StrToReal(text.substr(0, end), value) ? value : 0;
}

int ImportOdeFile(const std::string& sourceName, const std::string& targetName,
                  std::string_view title, std::string* detail)
{
    if (detail)
        detail->clear();
    const std::string source = DefaultExt(sourceName, "ODE");
    int readCode = ioOk;
    const std::optional<std::string> bytes = ReadSourceBytes(source, ioCannotOpen, readCode);
    if (!bytes)
        return readCode;
    // About 110 KB of tables: kept off the stack.
    const auto st = std::make_unique<TOdeImport>();
    LineSplitter lines(*bytes);
    for (auto line = lines.Next(); line && st->Code == ioOk; line = lines.Next()) {
        if (IsDoneLine(*line))
            break;
        st->LineNumber = lines.Count();
        ReadLine(*st, JoinContinuedLines(*line, lines));
    }
    ExpandDefinitions(*st);
    NameEverything(*st);
    SpellForCatalogue(*st);
    SetValues(*st);
    if (detail)
        *detail = st->Detail;
    // Nothing to write: an empty or binary file, or one of maps only.
    if (st->Code == ioOk && st->Sys.EqCount == 0)
        return ioNoEquations;
    // A binary file can hold "'=" by chance: its bytes are no equations to write, and a
    // text never holds a zero byte.
    if (bytes->find('\0') != std::string::npos)
        return ioNotText;
    // A value that is not a number or a cut right-hand side: no file says otherwise.
    if (st->Code == ioBadNumber || st->Code == ioTextTooLong)
        return st->Code;
    if (!WriteNewFile(DefaultExt(targetName, "EQN"), TargetBytes(*st, source, title)))
        return ioCannotCreate;
    return st->Code;
}

}  // namespace dovev
