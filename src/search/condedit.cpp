/*
 * Holds the rules of the search conditions window as plain functions: which editor a field kind
 * gets, how the text box changes when the field changes, which keys it accepts, and how operands
 * and dates turn into text and back. Dates are day counts from 30 December 1899 (DateOf) and are
 * checked with ValidDate both when typed and when shown.
 */
#include "search/condedit.h"

#include <QDate>
#include <charconv>
#include <vector>

#include "platform/codepage866.h"
#include "search/evalcond.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::size_t DigitRun(std::string_view text, std::size_t from)
{
    std::size_t end = from;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    return end;
}

bool IsTextBoxKind(TFieldKind kind)
{
    return EditorFor(kind) == oeTextBox;
}

QDate DateOf(double date)
{
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(date));
}

}  // namespace

TOperandEditor EditorFor(TFieldKind kind)
{
    switch (kind) {
    case fkYesNo:
        return oeYesNoList;
    case fkDate:
        return oeDateEdit;
    default:
        return oeTextBox;
    }
}

std::string TextAfterFieldChange(std::string_view text, TFieldKind oldKind, TFieldKind newKind)
{
    const bool fromText = oldKind == fkNone || oldKind == fkText;
    const bool toNumber = newKind == fkInteger || newKind == fkReal;
    if (!IsTextBoxKind(oldKind) || !fromText || !toNumber)
        return std::string(text);
    const std::string trimmed(TrimView(text));
    std::size_t end = DigitRun(trimmed, 0);
    // The "." counts only after at least one digit: "12.5abc" becomes "12.5" for a real and "12"
    // for an integer, while ".5" becomes empty.
    if (newKind == fkReal && end > 0 && end < trimmed.size() && trimmed[end] == '.')
        end = DigitRun(trimmed, end + 1);
    return trimmed.substr(0, end);
}

std::string OperandText(const TSearchCond& cond)
{
    switch (FieldKind(cond.Field)) {
    case fkText:
        return platform::OemToUtf8(cond.Value.Text);
    case fkInteger:
        return IntStr(cond.Value.Int);
    case fkReal:
        return TrimStr(RealStr(cond.Value.Real, cond.Decimals + 1, cond.Decimals));
    default:
        return {};
    }
}

bool KeyAllowed(TFieldKind kind, char key)
{
    switch (kind) {
    case fkNone:
        return false;
    case fkInteger:
        // The key passes only when the filter leaves it non-zero.
        IntKeyFilter(key);
        return key != 0;
    case fkReal:
        RealKeyFilter(key);
        return key != 0;
    default:
        return true;
    }
}

double DateFromTyped(std::string_view text)
{
    std::vector<int> parts;
    for (std::size_t i = 0; i < text.size();) {
        if (!IsDigit(text[i])) {
            ++i;
            continue;
        }
        const std::size_t end = DigitRun(text, i);
        // A run of more than four digits rejects the text, which also keeps from_chars within int
        // range.
        if (end - i > 4)
            return 0;
        int value = 0;
        std::from_chars(text.data() + i, text.data() + end, value);
        parts.push_back(value);
        i = end;
    }
    if (parts.size() != 3)
        return 0;
    int year = parts[2];
    if (year <= 99)
        year += year <= 89 ? 2000 : 1900;
    const double date = DateValue(year, parts[1], parts[0]);
    return ValidDate(date) ? date : 0;
}

std::string DateText(double date)
{
    if (!ValidDate(date))
        return {};
    return DateOf(date).toString(QStringLiteral("dd.MM.yyyy")).toStdString();
}

TSelectTarget SelectTargetOf(std::string_view caption)
{
    // Only the last separator splits, so any earlier ones stay in SubDir.
    const std::size_t last = caption.rfind(PathSeparator);
    if (last == std::string_view::npos)
        return {std::string(), std::string(caption)};
    return {std::string(caption.substr(0, last)), std::string(caption.substr(last + 1))};
}

}  // namespace dovev
