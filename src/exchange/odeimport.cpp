#include "odeimport.h"

#include <memory>
#include <optional>
#include <vector>

#include "exchangeio.h"
#include "exchangemsgs.h"
#include "platform/files.h"
#include "replaceword.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

constexpr std::size_t PieceLength = 255;
constexpr int MaxExtraParams = TNameTable::Capacity - MaxParams;
// A definition that calls itself would be expanded for ever; a right-hand
// side of 255 bytes cannot hold more honest calls of one definition.
constexpr int MaxExpansionsPerDefinition = 100;

// Working state of one conversion.
struct TOdeImport {
    TNameTable Vars;                                 // values are the initial values
    TNameTable Params;                               // values are the parameter values
    Array1<Str255, MaxExtraParams> ExtraParamTexts;  // values of parameters beyond the 30th
    TOdeFuncTable Funcs;
    TDynSys Sys;
    int Code = ioOk;
};

// The lines of a text; a line ends at CR LF, LF or CR.
class LineSplitter {
public:
    explicit LineSplitter(std::string_view text) : text_(text) {}

    std::optional<std::string_view> Next()
    {
        if (pos_ >= text_.size())
            return std::nullopt;
        const std::size_t end = std::min(text_.find_first_of("\r\n", pos_), text_.size());
        const std::string_view line = text_.substr(pos_, end - pos_);
        pos_ = end + (text_.substr(end, 2) == "\r\n" ? 2 : 1);
        return line;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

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
    st.Sys.Eq[st.Sys.EqCount] = rhs;
}

// Calls `take(name, valueText)` for each item "NAME<sep>VALUE" of a list
// whose items are separated by commas.
template <typename Take>
void ForEachListItem(std::string_view list, std::string_view separator, Take take)
{
    const std::string work = TrimStr(list);
    std::string_view rest = work;
    while (!rest.empty()) {
        const std::size_t sep = rest.find(separator);
        if (sep == std::string_view::npos)
            return;
        const std::string name = Cut20(TrimStr(Before(rest, sep)));
        const std::string_view valueAndRest = rest.substr(sep + separator.size());
        const std::size_t comma = valueAndRest.find(',');
        take(name, Before(valueAndRest, comma));
        rest = comma == std::string_view::npos ? std::string_view{} : After(valueAndRest, comma);
    }
}

void ReadInitialValues(TOdeImport& st, std::string_view list, std::string_view separator)
{
    ForEachListItem(list, separator, [&](const std::string& name, std::string_view valueText) {
        double value = 0;
        const int index = FindName(st.Vars, name);
        if (StrToReal(valueText, value) && index != 0)
            SetNameValue(st.Vars, index, value);
    });
}

void ReadParameters(TOdeImport& st, std::string_view list)
{
    ForEachListItem(list, "=", [&](const std::string& name, std::string_view valueText) {
        double value = 0;
        if (!StrToReal(valueText, value))
            return;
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
    if (total != 0 && st.Sys.X1 == 0)
        st.Sys.X1 = total;
    const double start = GetOptValue(line, "T0");
    if (start != 0 && st.Sys.X0 == 0)
        st.Sys.X0 = start;
}

// Sorts a statement by its left side, in the order the format's forms are tested.
void ReadStatement(TOdeImport& st, std::string_view left, std::string_view rhs)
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
    const std::string packed = DelBlanks(left);
    const std::size_t dt = packed.find("/DT");
    if (left.front() == 'D' && dt != std::string::npos && dt >= 2) {
        AddDerivative(st, packed.substr(1, dt - 1), rhs);
        return;
    }
    if (const std::size_t quote = left.find('\''); quote != std::string_view::npos) {
        AddDerivative(st, TrimStr(Before(left, quote)), rhs);
        return;
    }
    const std::size_t blank = left.find(' ');
    if (blank != std::string_view::npos && blank >= 2) {
        const std::string firstName = Cut20(TrimStr(After(left, blank)));
        switch (left.front()) {
        case 'A':
            return;  // auxiliary quantities are only plotted
        case 'I':
            ReadInitialValues(st, firstName + "=" + std::string(rhs), "=");
            return;
        case 'P':
            ReadParameters(st, firstName + "=" + std::string(rhs));
            return;
        default:
            break;
        }
    }
    AddDefinition(st, left, {}, false, rhs);
}

void ReadLine(TOdeImport& st, std::string_view line)
{
    const std::string first = UpStr(line.substr(0, PieceLength));
    const std::string second =
        line.size() > PieceLength ? UpStr(line.substr(PieceLength, PieceLength)) : "";
    if (!first.empty() && first.front() == '@') {
        ReadOptions(st, first);
        return;
    }
    const std::size_t eq = first.find('=');
    if (eq == std::string::npos)
        return;
    const std::string left = TrimStr(Before(first, eq));
    const std::string rhs = Cut255(DelBlanks(TrimStr(After(first, eq))) + DelBlanks(second));
    if (!left.empty())
        ReadStatement(st, left, rhs);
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

// The body with every formal parameter replaced by its argument, all at once,
// so that an argument that is itself a parameter's name is left alone.
std::string BindArguments(const TOdeFunc& func, const std::vector<std::string>& args)
{
    std::vector<TWordPair> pairs;
    for (int k = 1; k <= func.Params.Count; ++k) {
        const auto index = static_cast<std::size_t>(k);
        pairs.push_back(
            {func.Params.Items[index].Name.str(), index <= args.size() ? args[index - 1] : ""});
    }
    return ReplaceWords(func.Body, pairs);
}

std::string ExpandCalls(std::string rhs, const TOdeFunc& func)
{
    rhs = DelBlanks(rhs);
    std::size_t at = FindCall(rhs, func.Name);
    for (int count = 0; at != std::string::npos && count < MaxExpansionsPerDefinition; ++count) {
        const std::size_t open = at + func.Name.size();
        const std::size_t close = rhs.find(')', open + 1);
        const std::size_t end = close == std::string::npos ? open : close;
        const std::string_view argText =
            close == std::string::npos ? std::string_view{}
                                       : std::string_view(rhs).substr(open + 1, close - open - 1);
        const std::string body = BindArguments(func, SplitAtCommas(argText));
        const bool whole = at == 0 && end + 1 == rhs.size();
        const bool bracketed =
            at > 0 && rhs[at - 1] == '(' && end + 1 < rhs.size() && rhs[end + 1] == ')';
        const std::string inserted = whole || bracketed ? body : "(" + body + ")";
        rhs = Cut255(rhs.substr(0, at) + inserted + rhs.substr(end + 1));
        at = FindCall(rhs, func.Name);
    }
    return rhs;
}

bool HasOperator(std::string_view text)
{
    return text.find_first_of("+-*/^") != std::string_view::npos;
}

void ExpandDefinitions(TOdeImport& st)
{
    TDynSys& sys = st.Sys;
    for (int f = 1; f <= st.Funcs.Count; ++f)
        for (std::size_t k = 1; k <= sys.EqCount; ++k)
            sys.Eq[k] = ExpandCalls(sys.Eq[k].str(), st.Funcs.Items[static_cast<std::size_t>(f)]);
    for (int f = 1; f <= st.Funcs.Count; ++f) {
        const TOdeFunc& func = st.Funcs.Items[static_cast<std::size_t>(f)];
        if (func.Params.Count != 0)
            continue;
        const std::string value =
            HasOperator(func.Body) ? "(" + func.Body.str() + ")" : func.Body.str();
        for (std::size_t k = 1; k <= sys.EqCount; ++k)
            sys.Eq[k] = ReplaceWord(sys.Eq[k], func.Name, value);
    }
}

// --- naming and values ---------------------------------------------------------

// Variables become Y1..Yn, parameters c1..c30, and parameters beyond the 30th
// the number texts they were given.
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
    for (std::size_t k = 1; k <= sys.EqCount; ++k)
        sys.Eq[k] = ReplaceWords(sys.Eq[k], pairs);
}

void SetValues(TOdeImport& st)
{
    TDynSys& sys = st.Sys;
    if (sys.X1 == 0)
        sys.X1 = 20;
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
    func.Body = body;
    return true;
}

double GetOptValue(std::string_view line, std::string_view key)
{
    const std::string upperLine = UpStr(line);
    const std::size_t at = upperLine.find(UpStr(key) + "=");
    if (at == std::string::npos)
        return 0;
    const std::string_view text = std::string_view(upperLine).substr(at + key.size() + 1);
    std::size_t end = text.find(',');
    if (end == std::string_view::npos)
        end = text.find(' ');
    double value = 0;
    return StrToReal(text.substr(0, end), value) ? value : 0;
}

int ImportOdeFile(const std::string& sourceName, const std::string& targetName,
                  std::string_view title)
{
    const std::string source = DefaultExt(sourceName, "ODE");
    const std::optional<std::string> bytes = platform::ReadFileBytes(source);
    if (!bytes)
        return ioCannotOpen;
    // About 110 KB of tables: kept off the stack.
    const auto st = std::make_unique<TOdeImport>();
    LineSplitter lines(*bytes);
    for (auto line = lines.Next(); line && st->Code == ioOk; line = lines.Next())
        ReadLine(*st, *line);
    ExpandDefinitions(*st);
    NameEverything(*st);
    SetValues(*st);
    if (!WriteNewFile(DefaultExt(targetName, "EQN"), TargetBytes(*st, source, title)))
        return ioCannotCreate;
    return st->Code;
}

}  // namespace dovev
