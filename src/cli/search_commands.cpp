/*
 * Runs the search command. RunSearch splits the arguments into --where conditions and exactly one
 * catalogue root. BuildConditions turns each FIELD:OP:VALUE into a slot of a TCondArr through
 * SetCondFromText. DoSeekNamingUnreadable collects the matching rows, which are sorted and printed
 * one per line as caption and title. Folders that could not be read are named on standard error
 * after the results.
 */
#include <ostream>

#include "cli/commands.h"
#include "platform/files.h"
#include "search/seek.h"

namespace dovev::cli {

namespace {

constexpr std::size_t MaxConditions = 4;

struct TWhere {
    int Field = 0;
    int Op = 0;
    std::string Value;
};

// "FIELD:OP:VALUE"; the value may itself hold ":".
bool ParseWhere(std::string_view text, TWhere& where)
{
    const std::size_t first = text.find(':');
    // When there is no first colon, second stays npos and the text is refused.
    const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos)
        return false;
    where.Value = std::string(text.substr(second + 1));
    // The field must lie in 1..SearchFieldCount and the op in 0..SearchOpCount-1.
    return ParseIntArg(text.substr(0, first), where.Field) && where.Field >= 1 &&
           where.Field <= SearchFieldCount &&
           ParseIntArg(text.substr(first + 1, second - first - 1), where.Op) && where.Op >= 0 &&
           where.Op < SearchOpCount;
}

std::string_view KindValueHint(TFieldKind kind)
{
    switch (kind) {
    case fkInteger:
        return "a whole number";
    case fkReal:
        return "a number";
    case fkYesNo:
        return "yes or no";
    case fkDate:
        return "a date YYYY-MM-DD from 1990-01-01 to 2099-12-31";
    default:
        return "a text";
    }
}

// Fills `conds` from the --where arguments; on a fault prints it and gives false.
bool BuildConditions(const std::vector<std::string>& wheres, TCondArr& conds, std::ostream& err)
{
    for (std::size_t i = 0; i < wheres.size(); ++i) {
        const std::string label = "condition " + std::to_string(i + 1) + " (" + wheres[i] + ")";
        TWhere where;
        if (!ParseWhere(wheres[i], where)) {
            Usage(err, label + ": expected FIELD:OP:VALUE with FIELD 1-13 and OP 0-7");
            return false;
        }
        const TFieldKind kind = FieldKind(where.Field);
        // Conditions fill the slots from 1 upward, so the i-th --where goes to conds[i + 1] and
        // slot 0 is not set here.
        switch (SetCondFromText(conds[i + 1], where.Field, where.Op, where.Value)) {
        case ccBadOp:
            err << "dovev-cli: " << label << ": operation " << where.Op
                << " is not allowed for field " << where.Field << "\n";
            return false;
        case ccBadValue:
            err << "dovev-cli: " << label << ": the value is not " << KindValueHint(kind) << "\n";
            return false;
        default:
            break;
        }
    }
    return true;
}

}  // namespace

int RunSearch(const Args& args, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> wheres;
    std::vector<std::string> roots;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--where") {
            roots.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size())
            return Usage(err, "--where needs FIELD:OP:VALUE");
        // The word after --where is taken as its condition even if it begins with "--".
        wheres.push_back(args[++i]);
    }
    if (roots.size() != 1)
        return Usage(err, "search needs exactly one catalogue root");
    if (wheres.size() > MaxConditions)
        return Usage(err, "search takes at most four conditions");
    // This is checked before the conditions, so a bad root is reported ahead of a bad --where.
    if (!platform::DirExists(roots[0]))
        return Usage(err, "\"" + roots[0] + "\" is not a directory");
    TCondArr conds;
    if (!BuildConditions(wheres, conds, err))
        return UsageError;
    std::vector<TResultRow> rows;
    std::vector<std::string> unreadable;
    DoSeekNamingUnreadable(
        roots[0], conds, [&rows](const TResultRow& row) { rows.push_back(row); }, unreadable);
    SortResults(rows);
    for (const TResultRow& row : rows)
        out << OneLine(row.Caption) << '\t' << row.Title << '\n';
    for (const std::string& folder : unreadable)
        err << "dovev-cli: search: " << OneLine(folder)
            << ": the folder cannot be read; its systems are not searched\n";
    // The exit status is 1 when nothing matched or when any folder was unreadable, even though the
    // rows that were found are still printed.
    return rows.empty() || !unreadable.empty() ? 1 : 0;
}

}  // namespace dovev::cli
