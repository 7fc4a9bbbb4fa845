/*
 * Checks the pure helpers behind the condition editor. They cover how a row's text is cut when its
 * field kind changes, which editor and keys each kind gets, how operands are shown again, how
 * typed dates are read and shown, and how a result caption splits into a folder and a system name.
 */
#include <gtest/gtest.h>

#include "search/condedit.h"
#include "sysdesc/pathtext.h"

using namespace dovev;

// Only a change from text or from no kind to a numeric kind cuts the text, to the numeric
// beginning after trimming: " 12.5kg " becomes "12.5" for a real and "12.5kg" becomes "12" for an
// integer, while a value starting with a sign or a point keeps nothing.
TEST(CondEdit, AFieldOfAnotherKindKeepsOnlyTheNumericBeginning)
{
    struct Case {
        const char* Text;
        TFieldKind From, To;
        const char* After;
    };
    const Case cases[] = {
        {"12abc", fkText, fkInteger, "12"},  {" 12.5kg ", fkText, fkReal, "12.5"},
        {"12.5kg", fkText, fkInteger, "12"}, {"12.", fkNone, fkReal, "12."},
        {".5", fkText, fkReal, ""},          {"-3", fkText, fkInteger, ""},
        {"12", fkInteger, fkText, "12"},     {"1e3", fkReal, fkInteger, "1e3"},
        {"12abc", fkText, fkText, "12abc"},  {"12abc", fkYesNo, fkInteger, "12abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextAfterFieldChange(c.Text, c.From, c.To), c.After)
            << c.Text << " " << c.From << "->" << c.To;
    EXPECT_EQ(EditorFor(fkYesNo), oeYesNoList);
    EXPECT_EQ(EditorFor(fkDate), oeDateEdit);
    EXPECT_EQ(EditorFor(fkNone), oeTextBox);
}

TEST(CondEdit, KeysPassByTheFieldsKind)
{
    struct Case {
        TFieldKind Kind;
        const char* Keys;
        const char* Passed;
    };
    // Integer boxes take signs, digits, backspace and return; real boxes also take the point and
    // both exponent letters; text takes every key, and a row with no kind takes none.
    const Case cases[] = {
        {fkNone, "1a.\b", ""},
        {fkInteger, "+-12a.eE\b\r", "+-12\b\r"},
        {fkReal, "+-12a.eE\b\r", "+-12.eE\b\r"},
        {fkText, "1a.-", "1a.-"},
    };
    for (const Case& c : cases) {
        std::string passed;
        for (const char* k = c.Keys; *k; ++k)
            if (KeyAllowed(c.Kind, *k))
                passed += *k;
        EXPECT_EQ(passed, c.Passed) << c.Kind;
    }
}

TEST(CondEdit, OperandsShowAsTheyWereTyped)
{
    TSearchCond cond;
    ASSERT_EQ(SetCondFromText(cond, sfAnyParam, soEqual, "2.50"), ccOk);
    EXPECT_EQ(OperandText(cond), "2.50");
    ASSERT_EQ(SetCondFromText(cond, sfAnyParam, soEqual, "1e3"), ccOk);
    EXPECT_EQ(OperandText(cond), "1000");
    ASSERT_EQ(SetCondFromText(cond, sfOrder, soEqual, "-7"), ccOk);
    EXPECT_EQ(OperandText(cond), "-7");
    ASSERT_EQ(SetCondFromText(cond, sfTitle, soEqual, "Маятник"), ccOk);
    EXPECT_EQ(OperandText(cond), "Маятник");
}

TEST(CondEdit, TypedDatesTakeTwoDigitYearsAndTheValidRange)
{
    struct Case {
        const char* Typed;
        double Date;
    };
    // Two-digit years 90 to 99 fall in the 1900s and 00 to 89 in the 2000s; a year outside 1990 to
    // 2099, an impossible day, or missing or extra parts reads as no date, and such a date is
    // shown as empty text.
    const Case cases[] = {
        {"07.03.15", DateValue(2015, 3, 7)},
        {"07.03.95", DateValue(1995, 3, 7)},
        {"7/3/0", DateValue(2000, 3, 7)},
        {"31.12.89", DateValue(2089, 12, 31)},
        {"01.01.90", DateValue(1990, 1, 1)},
        {"07.03.1985", 0},
        {"01.01.2100", 0},
        {"31.12.2099", DateValue(2099, 12, 31)},
        {"30.02.2015", 0},
        {"2015", 0},
        {"", 0},
        {"07.03.2015.1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateFromTyped(c.Typed), c.Date) << c.Typed;
    EXPECT_EQ(DateText(DateValue(2015, 3, 7)), "07.03.2015");
    EXPECT_EQ(DateText(0), "");
    EXPECT_EQ(DateText(DateValue(1985, 1, 1)), "");
}

TEST(CondEdit, AResultsCaptionNamesItsDirectoryAndSystem)
{
    const std::string sep(1, PathSeparator);
    // The caption is split at its last separator: the part before it is the folder, and a caption
    // without one names a system in the root with an empty folder.
    const TSelectTarget sub = SelectTargetOf(sep + "a" + sep + "b" + sep + "Pendulum");
    EXPECT_EQ(sub.SubDir, sep + "a" + sep + "b");
    EXPECT_EQ(sub.Name, "Pendulum");
    const TSelectTarget root = SelectTargetOf("Маятник");
    EXPECT_EQ(root.SubDir, "");
    EXPECT_EQ(root.Name, "Маятник");
}
