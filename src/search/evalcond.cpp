#include "search/evalcond.h"

#include <QDateTime>
#include <QString>
#include <cmath>

#include "platform/codepage866.h"
#include "platform/files.h"
#include "platform/qtext.h"
#include "search/sysfields.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

// The system's value stands on the left, the operand on the right.
template <typename T>
bool CompareRule(int op, const T& value, const T& operand)
{
    switch (op) {
    case soEqual:
        return value == operand;
    case soNotEqual:
        return value != operand;
    case soGreater:
        return value > operand;
    case soLess:
        return value < operand;
    case soGreaterEq:
        return value >= operand;
    case soLessEq:
        return value <= operand;
    default:
        return false;
    }
}

bool YesNoRule(int op, bool value, bool operand)
{
    return (op == soEqual || op == soNotEqual) && CompareRule(op, value, operand);
}

// Byte-wise, unsigned; a prefix is smaller than the longer text.
int ByteOrder(std::string_view text, std::string_view operand)
{
    const int order = text.compare(operand);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// An empty operand is found nowhere.
bool Contains(std::string_view text, std::string_view operand)
{
    return !operand.empty() && text.find(operand) != std::string_view::npos;
}

bool TextRule(int op, std::string_view text, std::string_view operand)
{
    switch (op) {
    case soEqual:
        return !operand.empty() && text.starts_with(operand);
    case soNotEqual:
        return operand.empty() || !text.starts_with(operand);
    case soNotContains:
        return !Contains(text, operand);
    case soContains:
        return Contains(text, operand);
    default:
        return CompareRule(op, ByteOrder(text, operand), 0);
    }
}

// A code page 866 text as the rules compare it: UTF-8, upper case, whole.
std::string UpperOem(std::string_view oem)
{
    return platform::UpperUtf8(platform::OemToUtf8(oem));
}

// Notes are compared whole: a Cyrillic letter takes two bytes in UTF-8, so
// a cut at 255 bytes would hide the second half of a long note.
std::string UpperNote(const TDynSys& sys, std::size_t i)
{
    return UpperOem(sys.Notes[i]);
}

bool NotesRule(int op, const TDynSys& sys, std::string_view operand)
{
    if (op == soContains || op == soNotContains) {
        bool found = false;
        for (std::size_t i = 1; i <= MaxNotes && !found; ++i)
            found = Contains(UpperNote(sys, i), operand);
        return op == soContains ? found : !found;
    }
    const std::string first = UpperNote(sys, 1);
    return CompareRule(op, ByteOrder(first, operand), 0);
}

bool AnyParamRule(int op, const TDynSys& sys, double operand)
{
    for (double value : sys.C)
        if (CompareRule(op, value, operand))
            return true;
    return false;
}

// The computed fields straight from the record, parsed anew on each call.
struct TDirectFacts {
    const TDynSys& Sys;
    bool Autonomous() const { return IsAutonomous(Sys); }
    int UsedParams() const { return CountUsedParams(Sys); }
    TPolyScan Poly() const { return PolyScan(Sys); }
};

// The file name and the title are compared as texts of at most 255 bytes,
// the notes whole (UpperNote), with a whole operand.
std::string PreparedOperand(const TSearchCond& cond)
{
    if (FieldKind(cond.Field) != fkText)
        return {};
    const std::string operand = UpperOem(cond.Value.Text);
    return cond.Field == sfNotes ? operand : Cut255(operand);
}

template <typename Facts>
bool EvalPrepared(const TSearchCond& c, std::string_view operand, const TDynSys& sys,
                  std::string_view fileName, int readCode, const std::string& filePath,
                  Facts& facts)
{
    const TSearchValue& v = c.Value;
    switch (c.Field) {
    case sfValid:
        return YesNoRule(c.Op, readCode == rcOk, v.YesNo);
    case sfOrder:
        return CompareRule(c.Op, std::int32_t(sys.EqCount), v.Int);
    case sfAutonomous:
        return YesNoRule(c.Op, facts.Autonomous(), v.YesNo);
    case sfFileName:
        return TextRule(c.Op, Cut255(platform::UpperUtf8(fileName)), operand);
    case sfTitle:
        return TextRule(c.Op, Cut255(UpperOem(TrimStr(sys.Title))), operand);
    case sfNotes:
        return NotesRule(c.Op, sys, operand);
    case sfParamCount:
        return CompareRule(c.Op, std::int32_t(facts.UsedParams()), v.Int);
    case sfAnyParam:
        return AnyParamRule(c.Op, sys, v.Real);
    case sfPolynomial:
        return YesNoRule(c.Op, facts.Poly().IsPoly, v.YesNo);
    case sfPolyDegree: {
        const TPolyScan poly = facts.Poly();
        return poly.IsPoly && CompareRule(c.Op, std::int32_t(poly.MaxDegree), v.Int);
    }
    case sfFileDate:
        return EvalDateCond(filePath, c);
    case sfStiffMethod:
        return YesNoRule(c.Op, sys.Dflt6 > 0, v.YesNo);
    case sfHigherOrder:
        return YesNoRule(c.Op, IsSingleHigherOrder(sys), v.YesNo);
    default:
        return true;
    }
}

// Days since 1899-12-30 of the local calendar day. The file system's
// two-second stamp needs no rounding here: cutting a local time to an even
// second never crosses midnight.
std::int64_t LocalDay(std::chrono::system_clock::time_point time)
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const QDate day = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date();
    return QDate(1899, 12, 30).daysTo(day);
}

}  // namespace

bool EvalDateCond(const std::string& filePath, const TSearchCond& cond)
{
    const auto modified = platform::FileModTime(filePath);
    if (!modified)
        return false;
    if (cond.Value.Date == 0)
        return true;
    const std::int64_t fileDay = LocalDay(*modified);
    const auto operandDay = static_cast<std::int64_t>(std::floor(cond.Value.Date));
    const int order = fileDay < operandDay ? -1 : fileDay > operandDay ? 1 : 0;
    return CompareRule(cond.Op, order, 0);
}

bool EvalCond(const TSearchCond& cond, const TDynSys& sys, std::string_view fileName, int readCode,
              const std::string& filePath)
{
    TDirectFacts facts{sys};
    return EvalPrepared(cond, PreparedOperand(cond), sys, fileName, readCode, filePath, facts);
}

TCondEvaluator::TCondEvaluator(const TCondArr& conds)
{
    for (const TSearchCond& cond : conds)
        if (FieldKind(cond.Field) != fkNone)
            conds_[std::size_t(count_++)] = {cond, PreparedOperand(cond)};
}

bool TCondEvaluator::Matches(const TDynSys& sys, std::string_view fileName, int readCode,
                             const std::string& filePath, const TEqnTrees* trees) const
{
    TSysFacts facts(sys, trees);
    for (int i = 0; i < count_; ++i) {
        const TPrepared& p = conds_[std::size_t(i)];
        if (!EvalPrepared(p.Cond, p.Operand, sys, fileName, readCode, filePath, facts))
            return false;
    }
    return true;
}

}  // namespace dovev
