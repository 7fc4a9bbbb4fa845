/*
 * Unit tests for the search-condition layer. They cover which operations each field kind allows,
 * day-number dates and their valid range, and parsing one operand text into a TSearchCond. They
 * also cover StoreConds, which stores the four rows of the conditions window, and clearing the
 * whole condition table. Most tests are tables of inputs with the expected check result, then the
 * field and operation left behind. Rows of a TCondArr are used at indices 1 to 4.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "search/searchcond.h"

using namespace dovev;

// Text fields and fkNone allow the contains operations, while integer, real and date fields refuse
// them. Yes/no fields allow only equal and not-equal. Operation codes outside the range, such as
// -1 or 8, are refused for any kind.
TEST(SearchCond, OperationsAllowedByKind)
{
    struct Case {
        TFieldKind Kind;
        int Op;
        bool Allowed;
    };
    const Case cases[] = {
        {fkText, soEqual, true},
        {fkText, soContains, true},
        {fkNone, soNotContains, true},
        {fkInteger, soLessEq, true},
        {fkInteger, soNotContains, false},
        {fkReal, soGreater, true},
        {fkReal, soContains, false},
        {fkDate, soLessEq, true},
        {fkDate, soNotContains, false},
        {fkYesNo, soNotEqual, true},
        {fkYesNo, soGreater, false},
        {fkYesNo, soLess, false},
        {fkText, -1, false},
        {fkText, 8, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpAllowed(c.Kind, c.Op), c.Allowed) << c.Kind << " op " << c.Op;
    // Field codes 0 and 14 are outside the known fields and have no kind.
    EXPECT_EQ(FieldKind(0), fkNone);
    EXPECT_EQ(FieldKind(14), fkNone);
    EXPECT_EQ(FieldKind(sfFileDate), fkDate);
}

// Since 1900-01-01 is day 2, day 0 is 1899-12-30, and 2000-01-01 is 36526. An impossible calendar
// date such as 2015-02-29 gives 0, which ValidDate refuses.
TEST(SearchCond, DatesCountDaysFrom1899AndAreValidFrom1990To2099)
{
    EXPECT_EQ(DateValue(1900, 1, 1), 2);
    EXPECT_EQ(DateValue(2000, 1, 1), 36526);
    EXPECT_EQ(DateValue(2015, 2, 29), 0);
    EXPECT_TRUE(ValidDate(DateValue(1990, 1, 1)));
    EXPECT_FALSE(ValidDate(DateValue(1989, 12, 31)));
    EXPECT_TRUE(ValidDate(DateValue(2099, 12, 31)));
    // Half a day past 2099-12-31 is already out of range, so the upper bound is that day's exact
    // value.
    EXPECT_FALSE(ValidDate(DateValue(2099, 12, 31) + 0.5));
    EXPECT_FALSE(ValidDate(DateValue(2100, 1, 1)));
    EXPECT_FALSE(ValidDate(0));
}

// Each operand text as the search button (and the command line) stores it.
TEST(SearchCond, OperandTextsAreCheckedAndStoredByKind)
{
    struct Case {
        int Field, Op;
        const char* Text;
        TCondCheck Check;
        int FieldAfter;
    };
    // Integers must be plain decimal digits with one optional sign that fit in 32 bits, so "1e3",
    // "2147483648", "+-5" and "-" are refused and "+5" is accepted. Dates must be YYYY-MM-DD with
    // a four-digit year, be a real calendar day and fall within 1990 to 2099.
    const Case cases[] = {
        {sfAutonomous, soLess, "yes", ccBadOp, 0},
        {sfOrder, soContains, "3", ccBadOp, 0},
        {sfFileDate, soNotContains, "2015-03-07", ccBadOp, 0},
        {sfOrder, soEqual, "12abc", ccBadValue, sfOrder},
        {sfOrder, soEqual, "1e3", ccBadValue, sfOrder},
        {sfOrder, soEqual, "2147483648", ccBadValue, sfOrder},
        {sfOrder, soEqual, "+-5", ccBadValue, sfOrder},
        {sfOrder, soEqual, "-", ccBadValue, sfOrder},
        {sfAnyParam, soEqual, "1.2.3", ccBadValue, sfAnyParam},
        {sfValid, soEqual, "maybe", ccBadValue, sfValid},
        {sfFileDate, soEqual, "1985-06-01", ccBadValue, sfFileDate},
        {sfFileDate, soEqual, "2015-02-30", ccBadValue, sfFileDate},
        {sfFileDate, soEqual, "15-03-07", ccBadValue, sfFileDate},
        {sfOrder, soEqual, "   ", ccOk, 0},  // an empty operand leaves the row unused
        {sfTitle, soContains, "", ccOk, 0},
        {sfTitle, soContains, "маят", ccOk, sfTitle},
        {sfOrder, soGreater, "+5", ccOk, sfOrder},
    };
    for (const Case& c : cases) {
        TSearchCond cond;
        EXPECT_EQ(SetCondFromText(cond, c.Field, c.Op, c.Text), c.Check)
            << c.Field << ":" << c.Op << ":" << c.Text;
        EXPECT_EQ(cond.Field, c.FieldAfter) << c.Field << ":" << c.Op << ":" << c.Text;
    }
}

// Each kind stores its own value member. Surrounding spaces are trimmed, so " 2.50 " becomes Real
// 2.5 with Decimals 2, the digits typed after the point. Exponent form "1e3" is allowed for reals
// and gives Decimals 0.
TEST(SearchCond, OperandValuesTakeTheFieldsForm)
{
    TSearchCond cond;
    ASSERT_EQ(SetCondFromText(cond, sfOrder, soEqual, "-2147483648"), ccOk);
    EXPECT_EQ(cond.Value.Int, INT32_MIN);
    ASSERT_EQ(SetCondFromText(cond, sfAnyParam, soEqual, " 2.50 "), ccOk);
    EXPECT_EQ(cond.Value.Real, 2.5);
    EXPECT_EQ(cond.Decimals, 2);
    ASSERT_EQ(SetCondFromText(cond, sfAnyParam, soEqual, "1e3"), ccOk);
    EXPECT_EQ(cond.Value.Real, 1000);
    EXPECT_EQ(cond.Decimals, 0);
    ASSERT_EQ(SetCondFromText(cond, sfTitle, soEqual, "Маят"), ccOk);
    EXPECT_EQ(cond.Value.Text, "\x8C\xA0\xEF\xE2");  // code page 866
    // Cut at 255 bytes of code page 866, not of UTF-8.
    std::string longText;
    for (int i = 0; i < 300; ++i)
        longText += "я";
    ASSERT_EQ(SetCondFromText(cond, sfNotes, soContains, " " + longText), ccOk);
    EXPECT_EQ(cond.Value.Text, std::string(255, '\xEF'));
    // Yes/no words are matched without regard to case.
    ASSERT_EQ(SetCondFromText(cond, sfValid, soEqual, "No"), ccOk);
    EXPECT_FALSE(cond.Value.YesNo);
    ASSERT_EQ(SetCondFromText(cond, sfValid, soEqual, "YES"), ccOk);
    EXPECT_TRUE(cond.Value.YesNo);
    ASSERT_EQ(SetCondFromText(cond, sfFileDate, soEqual, "2015-03-07"), ccOk);
    EXPECT_EQ(cond.Value.Date, DateValue(2015, 3, 7));
    // A date that is refused leaves the stored one as it was.
    EXPECT_EQ(SetCondFromText(cond, sfFileDate, soEqual, "2100-01-01"), ccBadValue);
    EXPECT_EQ(cond.Value.Date, DateValue(2015, 3, 7));
}

// The rows of the conditions window as the search button stores them: the
// operation is checked before anything is stored, an empty operand leaves
// the row unused, an empty date keeps the row and its stored date.
TEST(SearchCond, WindowRowsAreStoredInOrderUpToTheFirstFault)
{
    struct Case {
        const char* What;
        std::array<int, 4> Fields, Ops;
        std::array<TOperandEntry, 4> Entries;
        TCondFault Fault;
        std::array<int, 4> FieldsAfter, OpsAfter;
    };
    const TOperandEntry none;
    const TOperandEntry yes{"", 0, 0}, no{"", 1, 0};
    const TOperandEntry date2015{"", -1, DateValue(2015, 3, 7)},
        date1985{"", -1, DateValue(1985, 1, 1)};
    // Operations are stored even for rows with no field, as {0, 6, 0, 0} shows.
    const Case cases[] = {
        {"no field anywhere",
         {0, 0, 0, 0},
         {0, 6, 0, 0},
         {},
         {0, ccOk},
         {0, 0, 0, 0},
         {0, 6, 0, 0}},
        {"empty operands leave rows unused",
         {sfTitle, sfOrder, sfValid, 0},
         {soContains, soEqual, soEqual, 0},
         {TOperandEntry{"   "}, none, none, none},
         {0, ccOk},
         {0, 0, 0, 0},
         {soContains, soEqual, soEqual, 0}},
        {"a date row stays in use without a valid date",
         {sfFileDate, sfFileDate, 0, 0},
         {soGreater, soLess, 0, 0},
         {none, date1985, none, none},
         {0, ccOk},
         {sfFileDate, sfFileDate, 0, 0},
         {soGreater, soLess, 0, 0}},
        {"yes/no with a choice",
         {sfAutonomous, sfPolynomial, 0, 0},
         {soEqual, soNotEqual, 0, 0},
         {yes, no, none, none},
         {0, ccOk},
         {sfAutonomous, sfPolynomial, 0, 0},
         {soEqual, soNotEqual, 0, 0}},
        {"bad operation in row 2 stops before it is stored",
         {sfTitle, sfAutonomous, sfOrder, 0},
         {soContains, soLess, soGreater, 0},
         {TOperandEntry{"маят"}, yes, TOperandEntry{"3"}, none},
         {2, ccBadOp},
         {sfTitle, sfAutonomous, sfOrder, 0},
         {soContains, 0, 0, 0}},
        {"bad value in row 3 keeps its operation",
         {sfTitle, sfAnyParam, sfOrder, sfAnyParam},
         {soEqual, soGreater, soLessEq, soLess},
         {TOperandEntry{"x"}, TOperandEntry{"1e3"}, TOperandEntry{"1e3"}, TOperandEntry{"zz"}},
         {3, ccBadValue},
         {sfTitle, sfAnyParam, sfOrder, sfAnyParam},
         {soEqual, soGreater, soLessEq, 0}},
        {"date operations are those of numbers",
         {sfFileDate, 0, 0, 0},
         {soContains, 0, 0, 0},
         {date2015, none, none, none},
         {1, ccBadOp},
         {sfFileDate, 0, 0, 0},
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TCondArr conds;
        // The window fills rows 1 to 4 in order.
        for (std::size_t i = 0; i < 4; ++i)
            conds[i + 1].Field = c.Fields[i];
        const TCondFault fault = StoreConds(conds, c.Ops, c.Entries);
        EXPECT_EQ(fault.Row, c.Fault.Row) << c.What;
        EXPECT_EQ(fault.Check, c.Fault.Check) << c.What;
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(conds[i + 1].Field, c.FieldsAfter[i]) << c.What << ", row " << i + 1;
            EXPECT_EQ(conds[i + 1].Op, c.OpsAfter[i]) << c.What << ", row " << i + 1;
        }
    }
}

// Row 4 starts with 2001-02-03 stored, and its 2100 entry is out of range. The call still reports
// no fault and keeps the old date. Row 2's choice 1 stores "no".
TEST(SearchCond, WindowRowsStoreTheirOperands)
{
    TCondArr conds;
    conds[1].Field = sfAnyParam;
    conds[2].Field = sfPolynomial;
    conds[3].Field = sfFileDate;
    conds[4].Field = sfFileDate;
    conds[4].Value.Date = DateValue(2001, 2, 3);
    const TCondFault fault = StoreConds(conds, {soEqual, soEqual, soEqual, soEqual},
                                        {TOperandEntry{" 2.50 "}, TOperandEntry{"", 1, 0},
                                         TOperandEntry{"", -1, DateValue(2015, 3, 7)},
                                         TOperandEntry{"", -1, DateValue(2100, 1, 1)}});
    ASSERT_EQ(fault.Row, 0);
    EXPECT_EQ(conds[1].Value.Real, 2.5);
    EXPECT_EQ(conds[1].Decimals, 2);
    EXPECT_FALSE(conds[2].Value.YesNo);
    EXPECT_EQ(conds[3].Value.Date, DateValue(2015, 3, 7));
    EXPECT_EQ(conds[4].Value.Date, DateValue(2001, 2, 3));  // a date out of range is not stored
}

// A default-built table is empty; giving one row a field and a text makes it non-empty, and
// InitCondArr empties it again, text included.
TEST(SearchCond, TheTableStartsAndClearsEmpty)
{
    TCondArr conds;
    EXPECT_TRUE(CondIsEmpty(conds));
    conds[3].Field = sfTitle;
    conds[3].Value.Text = "x";
    EXPECT_FALSE(CondIsEmpty(conds));
    InitCondArr(conds);
    EXPECT_TRUE(CondIsEmpty(conds));
    EXPECT_TRUE(conds[3].Value.Text.empty());
}
