/*
 * Builds the details window's text for one dynamical system. ReadForDetails clears the record,
 * reads the equation file and decides from the read code whether the window opens and which
 * message comes first. BuildDetailsText then lays out the title, equations, initial values, listed
 * parameters and comment lines, and ends with a footer naming the file and its modification time.
 * The comment lines come from reading the file again and skipping NotesLineOffset lines, and
 * ExtractLinks cuts the links out of each one. Text from the record and the file is converted from
 * code page 866 to UTF-8.
 */
#include "viewers/details.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "localisation/translate.h"
#include "platform/codepage866.h"
#include "platform/files.h"
#include "sysdesc/numtext.h"
#include "sysdesc/textutil.h"
#include "viewers/textview.h"

namespace dovev {

namespace {

constexpr int GeneralDigits = 10;
constexpr int LabelWidth = 12;
constexpr int RuleWidth = 80;
constexpr std::size_t NoteLineBytes = 255;  // a comment line is read as a 255-byte text
constexpr std::string_view NoteMark = "#";

// A whole line read as a decimal integer, with an optional sign; 0 when it is not one.
int WholeInteger(std::string_view text)
{
    // std::from_chars accepts a leading "-" but not "+", so the plus is dropped here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflow, an empty text or anything left unparsed gives 0. For example, "+12" gives 12 and
    // "12 " gives 0 because the blank is not consumed.
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() ? value : 0;
}

// The position of the first of "http://" and "https://" in `lower`, else of "www.".
std::size_t LinkStart(std::string_view lower)
{
    const std::size_t scheme = std::min(lower.find("http://"), lower.find("https://"));
    return scheme != std::string_view::npos ? scheme : lower.find("www.");
}

// A ";" anywhere after the start decides before an earlier "," or blank.
std::size_t LinkLength(std::string_view rest)
{
    // For example, in "a.ru, b;c" the ";" at 7 wins over the "," at 4, so the link is "a.ru, b".
    for (const char delimiter : {';', ',', ' '})
        if (const std::size_t at = rest.find(delimiter); at != std::string_view::npos)
            return at;
    return rest.size();
}

void AddNumberLines(const TDynSys& sys, std::vector<std::string>& lines)
{
    // Equations and initial values are indexed from 1 to EqCount.
    const int n = sys.EqCount;
    lines.push_back(TranslateMsg("Уравнения системы:"));
    for (int i = 1; i <= n; ++i)
        lines.push_back(
            platform::OemToUtf8("Y" + IntStr(i) + "' = " + sys.Eq[std::size_t(i)].str()));
    lines.emplace_back();
    lines.push_back(TranslateMsg("Начальные условия:"));
    lines.push_back("X0 = " + GeneralStr(sys.X0) + ", X1 = " + GeneralStr(sys.X1));
    for (int i = 1; i <= n; ++i)
        lines.push_back("Y" + IntStr(i) + "(X0) = " + GeneralStr(sys.Y0[std::size_t(i)]));
}

void AddParamLines(TDynSys& sys, std::vector<std::string>& lines)
{
    // When no parameter is listed, the whole section, with its blank line and heading, is left
    // out.
    const std::vector<int> listed = ListedParams(sys);
    if (listed.empty())
        return;
    lines.emplace_back();
    lines.push_back(TranslateMsg("Параметры (константы) системы:"));
    for (const int i : listed)
        lines.push_back(PadStr("C" + IntStr(i), 3) + " = " + GeneralStr(sys.C[std::size_t(i)]));
}

void AddNoteLines(const TDynSys& sys, const TDetailsFields& fields, TDetailsText& text)
{
    // A file that cannot be read again has no comment section; the rest is still shown.
    const std::optional<std::string> bytes = platform::ReadFileBytes(fields.DetailsShortFile);
    if (!bytes)
        return;
    // The heading is added only when at least one comment line exists.
    const std::vector<std::string> notes = ReadNoteLines(sys, *bytes);
    if (notes.empty())
        return;
    text.Lines.emplace_back();
    text.Lines.push_back(TranslateMsg("Примечания:"));
    for (const std::string& note : notes) {
        text.Lines.push_back(platform::OemToUtf8(note));
        // Links are cut from the raw code-page-866 note and converted one by one.
        for (const std::string& link : ExtractLinks(note))
            text.Links.push_back(platform::OemToUtf8(link));
    }
}

}  // namespace

TDetailsRead ReadForDetails(const std::string& eqnPath, std::string_view rowCaption, TDynSys& sys,
                            TDetailsFields& fields)
{
    // Clearing first means a partial read cannot keep values from the system shown before.
    ClearDynSys(sys);
    // If ReadEqnFile leaves the code as preset, the read counts as a failure to open.
    std::uint8_t code = rcCannotOpen;
    ReadEqnFile(eqnPath, sys, code);
    TDetailsRead result;
    if (const std::string_view text = ReadResultText(code); !text.empty())
        result.Message = std::string(rowCaption) + ".EQN: " + TranslateMsg(text);
    // A bad tail or a failed check still opens the window, after its message has been shown.
    result.ShowWindow = code == rcOk || code == rcBadTail || code == rcCheckFailed;
    if (result.ShowWindow)
        fields = TDetailsFields{eqnPath, eqnPath};
    return result;
}

std::string GeneralStr(double value)
{
    // This also catches -0, which compares equal to 0.
    if (value == 0)
        return "0";
    if (!std::isfinite(value))
        return CharsOf(value, std::chars_format::general, GeneralDigits);
    // The decimal exponent after rounding to 10 significant digits decides the form, so that
    // 9999999999.7 becomes 1E0010 rather than an 11-digit number.
    const std::string sci = CharsOf(value, std::chars_format::scientific, GeneralDigits - 1);
    const std::size_t e = sci.find('e');
    // The exponent after "e" keeps its sign, so "e+12" gives 12 and "e-05" gives -5.
    const int exponent = std::atoi(sci.c_str() + e + 1);
    // For example, 1.5e12 gives the mantissa "1.500000000", trimmed, then "E" and "0012".
    // 0.00001234 has exponent -5 and takes the same branch with "E-0005".
    if (exponent >= GeneralDigits || exponent < -4) {
        const std::string digits = IntStr(std::abs(exponent));
        return TrimTrailingZeros(sci.substr(0, e)) + "E" + (exponent < 0 ? "-" : "") +
               std::string(4 - std::min<std::size_t>(digits.size(), 4), '0') + digits;
    }
    // For example, 123.456 has exponent 2 and so 7 decimals, giving "123.4560000" before trimming.
    // 0.001234 has exponent -3 and keeps 9 decimals.
    const int decimals = GeneralDigits - 1 - std::max(exponent, 0);
    return TrimTrailingZeros(CharsOf(value, std::chars_format::fixed, decimals));
}

std::string PadLabel(std::string_view utf8, int width)
{
    const auto characters = std::count_if(utf8.begin(), utf8.end(), [](char c) {
        // Only UTF-8 continuation bytes (10xxxxxx) are skipped, so each character counts once.
        // "Файл:" is 9 bytes but 5 characters and gets 7 blanks at width 12.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    std::string out(utf8);
    if (characters < width)
        out.append(static_cast<std::size_t>(width - characters), ' ');
    return out;
}

std::vector<int> ListedParams(TDynSys& sys)
{
    std::int16_t fault = 0, line = 0;
    CheckDynSys(sys, fault, line);
    std::vector<int> listed;
    // For a faulty system, parameters 1 to MaxParams whose value is nonzero are listed, without
    // parsing any equation.
    if (fault != dfNone) {
        for (int i = 1; i <= MaxParams; ++i)
            if (sys.C[std::size_t(i)] != 0)
                listed.push_back(i);
        return listed;
    }
    const TNameTable& wide = StandardVarTable(MaxEquations);
    std::vector<TExprTree> trees;
    // A right-hand side that fails to parse yields no tree and contributes no parameters.
    for (int j = 1; j <= sys.EqCount; ++j)
        if (TExprResult parsed = CheckExpr(sys.Eq[std::size_t(j)], wide); parsed.Tree)
            trees.push_back(std::move(parsed.Tree));
    // Looping over the indices keeps the list ascending and free of duplicates.
    for (int i = 1; i <= MaxParams; ++i) {
        const std::string name = "C" + IntStr(i);
        if (std::any_of(trees.begin(), trees.end(),
                        [&](const TExprTree& t) { return ExprUsesName(t.get(), name, wide); }))
            listed.push_back(i);
    }
    return listed;
}

int NotesLineOffset(const TDynSys& sys, std::string_view fileBytes)
{
    // Title, count, the right-hand sides, X0, X1 and the initial values.
    const int before = 2 * sys.EqCount + 4;
    const std::vector<std::string_view> lines = TextLines(fileBytes);
    const int count =
        std::size_t(before) < lines.size() ? WholeInteger(TrimStr(lines[std::size_t(before)])) : 0;
    // For example, with 3 equations the count line sits at index 10. A count of 2 gives 10 + 2 + 1
    // = 13: the count line plus two parameter lines.
    return before + std::min(count, MaxParams) + 1;
}

std::vector<std::string> ReadNoteLines(const TDynSys& sys, std::string_view fileBytes)
{
    const std::vector<std::string_view> lines = TextLines(fileBytes);
    // A negative count can push the offset below 0, so it is clamped to the start of the file.
    const std::size_t skip = std::size_t(std::max(NotesLineOffset(sys, fileBytes), 0));
    std::vector<std::string> notes;
    for (std::size_t i = skip; i < lines.size(); ++i) {
        // The cut comes before the "#" test, so a note keeps at most 254 bytes.
        const std::string_view line = lines[i].substr(0, NoteLineBytes);
        if (line.starts_with(NoteMark))
            notes.emplace_back(line.substr(NoteMark.size()));
    }
    return notes;
}

std::vector<std::string> ExtractLinks(std::string_view note)
{
    std::vector<std::string> links;
    while (!note.empty()) {
        const std::size_t start = LinkStart(LowStr(note));
        if (start == std::string_view::npos)
            break;
        const std::string_view rest = note.substr(start);
        const std::size_t length = LinkLength(rest);
        if (length > 0)
            links.emplace_back(rest.substr(0, length));
        // The search resumes at the delimiter that ended the link.
        note = rest.substr(length);
    }
    return links;
}

std::string ModTimeText(std::optional<std::chrono::system_clock::time_point> time)
{
    // The day the program's dates count from: what a time that cannot be read shows.
    QDateTime stamp(QDate(1899, 12, 30), QTime(0, 0));
    if (time) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(time->time_since_epoch());
        // The milliseconds since the Unix epoch become a local date and time.
        stamp = QDateTime::fromMSecsSinceEpoch(ms.count());
    }
    const QLocale locale;
    QString text = locale.toString(stamp.date(), QLocale::ShortFormat);
    // Exact midnight, which includes the fallback date, shows only the date.
    if (stamp.time() != QTime(0, 0)) {
        // A long time format may name the time zone ("t"); a file time never did.
        static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
        QString format = locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
        text += QLatin1Char(' ') + locale.toString(stamp.time(), format);
    }
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), std::size_t(utf8.size()));
}

TDetailsText BuildDetailsText(TDynSys& sys, const TDetailsFields& fields)
{
    TDetailsText text;
    std::vector<std::string>& lines = text.Lines;
    lines.push_back(platform::OemToUtf8(sys.Title));
    lines.emplace_back();
    AddNumberLines(sys, lines);
    // ListedParams may normalise sys here, before AddNoteLines uses EqCount to find the comment
    // lines.
    AddParamLines(sys, lines);
    AddNoteLines(sys, fields, text);
    lines.emplace_back();
    lines.push_back(std::string(RuleWidth, '-'));
    // Both footer labels are padded to 12 characters so the file name and the time start in the
    // same column.
    lines.push_back(PadLabel(TranslateMsg("Файл:"), LabelWidth) + fields.DetailsFile);
    lines.push_back(PadLabel(TranslateMsg("Изменен:"), LabelWidth) +
                    ModTimeText(platform::FileModTime(fields.DetailsFile)));
    return text;
}

}  // namespace dovev
