/*
 * Tests the editor's window-free rules on a default TDynSys: fixed-width row labels and real
 * formatting, the marker of a right-hand side, how typed titles, equations, reals and notes are
 * stored and when Modified is set, which rows and parameters the pages count, and the ordered
 * steps SaveSteps returns before writing. Store functions compare the typed text with the record
 * before replacing it, so several tests check both the stored bytes and the flag.
 */
#include "editor/editlogic.h"

#include <gtest/gtest.h>

#include "platform/codepage866.h"

namespace {

using namespace dovev;

TEST(EditorTexts, RowLabelsAndReals)
{
    // Labels keep one width: a one-digit index leaves a blank before the equals sign and a
    // two-digit index takes its place, so "Y1' =" and "Y12'=" are both five characters.
    EXPECT_EQ(EqRowLabel(1), "Y1' =");
    EXPECT_EQ(EqRowLabel(12), "Y12'=");
    EXPECT_EQ(InitialRowLabel(1), "Y1(X0) =");
    EXPECT_EQ(InitialRowLabel(12), "Y12(X0)=");
    EXPECT_EQ(ParamRowLabel(1), " C1 =");
    EXPECT_EQ(ParamRowLabel(12), " C12=");
    // Reals are right-aligned in eighteen characters with ten decimals: six blanks, then
    // "0.1500000000".
    EXPECT_EQ(EditorRealText(0), "      0.0000000000");
    EXPECT_EQ(EditorRealText(0.15), "      0.1500000000");
}

TEST(EditorTexts, MarkerOfARightHandSide)
{
    // A "?" marks a right-hand side that fails the check; empty and blank ones get the same blank
    // marker as sound ones.
    const struct {
        const char* eq;
        const char* marker;
    } cases[] = {
        {"Y1*Q", "?"},  // Q is no variable
        {"Y7", " "},    // every Y up to Y25 passes, whatever the number of equations
        {"Y26", "?"},  {"SIN(X", "?"}, {"-C1*SIN(Y1)-C30*Y2", " "}, {"", " "}, {"   ", " "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EqMarker(c.eq), c.marker) << c.eq;
}

TEST(EditorTexts, TitleGoesTo866CutTo80AndMarksAChange)
{
    TDynSys sys;
    sys.Title = "Lorenz";
    // The comparison ignores the surrounding blanks, yet the typed text with its blanks is what
    // gets stored.
    StoreTitle(sys, "  Lorenz ");
    EXPECT_FALSE(sys.Modified);  // only blanks around it changed
    EXPECT_EQ(sys.Title.str(), "  Lorenz ");
    // Cyrillic text is stored in code page 866; converting it back must give the typed text.
    StoreTitle(sys, "Ёлка");
    EXPECT_TRUE(sys.Modified);
    EXPECT_EQ(sys.Title.str(), "\xF0\xAB\xAA\xA0");
    EXPECT_EQ(dovev::platform::OemToUtf8(sys.Title), "Ёлка");
    StoreTitle(sys, std::string(100, 'x'));
    EXPECT_EQ(sys.Title.size(), 80u);
}

TEST(EditorTexts, RightHandSideStoredAsTyped)
{
    TDynSys sys;
    sys.Eq[2] = "Y1";
    StoreEq(sys, 2, " Y1 ");
    EXPECT_FALSE(sys.Modified);
    EXPECT_EQ(sys.Eq[2].str(), " Y1 ");
    // 300 bytes are cut to the 255 the field holds, and the change sets Modified.
    StoreEq(sys, 2, std::string(300, 'Y'));
    EXPECT_TRUE(sys.Modified);
    EXPECT_EQ(sys.Eq[2].size(), 255u);
}

TEST(TypedReals, ReadLikeStrToRealButATrailingBlankIsBad)
{
    // Empty or blank text reads as zero and shows "0" rather than the formatted value; any invalid
    // text gives Value 0 and an empty Shown, including an exponent too large for a double.
    const struct {
        const char* text;
        bool valid;
        double value;
        const char* shown;
    } cases[] = {
        {"", true, 0, "0"},
        {"   ", true, 0, "0"},
        {"1.5", true, 1.5, "      1.5000000000"},
        {"      0.5000000000", true, 0.5, "      0.5000000000"},  // what the field showed
        {"-2e1", true, -20, "    -20.0000000000"},
        {"1.5 ", false, 0, ""},
        {"1,5", false, 0, ""},
        {"abc", false, 0, ""},
        {"1e999", false, 0, ""},
    };
    for (const auto& c : cases) {
        const TTypedReal typed = ReadTypedReal(c.text);
        EXPECT_EQ(typed.Valid, c.valid) << c.text;
        EXPECT_EQ(typed.Value, c.value) << c.text;
        EXPECT_EQ(typed.Shown, c.shown) << c.text;
    }
}

TEST(TypedReals, StoringMarksOnlyAChangedValue)
{
    TDynSys sys;
    sys.X0 = 0.5;
    // "0.50" reads as the 0.5 already held, so nothing counts as changed.
    StoreReal(sys, sys.X0, ReadTypedReal("0.50"));
    EXPECT_FALSE(sys.Modified);
    StoreReal(sys, sys.C[3], ReadTypedReal("2"));
    EXPECT_TRUE(sys.Modified);
    EXPECT_EQ(sys.C[3], 2);
}

TEST(PageRules, LastFilledRightHandSide)
{
    // The result is the 1-based index of the last non-blank entry, or 0 if there is none: in the
    // second list "Y1" is the third.
    EXPECT_EQ(LastFilledEq({"", " ", ""}), 0);
    EXPECT_EQ(LastFilledEq({"Y2", "", "Y1", "", " "}), 3);
    EXPECT_EQ(LastFilledEq({}), 0);
}

TEST(PageRules, ParametersUsedByTheCheckedRightHandSides)
{
    TDynSys sys;
    sys.Eq[1] = "C2*Y1";
    sys.Eq[2] = "C5+(C3";  // a syntax error marks nothing
    sys.Eq[3] = "C30-C1";
    sys.Eq[4] = "C7";  // beyond n
    // Only rows 1 to n count and the array is 0-based, used[i - 1] standing for Ci, so C5 and C3
    // in the faulty row stay unmarked.
    std::array<bool, MaxParams> used = ParamsInUse(sys, 3);
    for (int i = 1; i <= MaxParams; ++i)
        EXPECT_EQ(used[std::size_t(i - 1)], i == 1 || i == 2 || i == 30) << "C" << i;
    used = ParamsInUse(sys, 0);  // no right-hand side counted: the first is looked at
    EXPECT_TRUE(used[1]);
    EXPECT_FALSE(used[29]);
}

TEST(CommentLines, CloseUpAndKeepTheFirstTen)
{
    TDynSys sys;
    for (int k = 1; k <= MaxNotes; ++k)
        sys.Notes[std::size_t(k)] = "old";
    StoreNotes(sys, {"a", "", "  ", "Примечание"});
    EXPECT_TRUE(sys.Modified);
    EXPECT_EQ(sys.Notes[1].str(), "a");
    EXPECT_EQ(dovev::platform::OemToUtf8(sys.Notes[2]), "Примечание");
    for (int k = 3; k <= MaxNotes; ++k)
        EXPECT_TRUE(sys.Notes[std::size_t(k)].empty()) << k;

    std::vector<std::string> twelve;
    for (int k = 1; k <= 12; ++k)
        twelve.push_back("n" + std::to_string(k));
    // All twelve lines count as filled, though only the first ten are kept.
    EXPECT_EQ(FilledNoteLines(twelve), 12);
    StoreNotes(sys, twelve);
    EXPECT_EQ(sys.Notes[10].str(), "n10");

    sys.Modified = false;
    // Storing the same twelve lines again changes nothing, so Modified stays false.
    StoreNotes(sys, twelve);
    EXPECT_FALSE(sys.Modified);
}

std::vector<std::string> Texts(const std::vector<TSaveStep>& steps)
{
    std::vector<std::string> out;
    for (const TSaveStep& s : steps)
        out.push_back(std::to_string(int(s.Kind)) + ":" + s.Piece + s.Tail);
    return out;
}

TEST(SaveChecks, MessagesAndQuestionsInTheirOrder)
{
    const std::string errors = "2:Система содержит ошибки! Все равно записать?";
    const std::string noTitle = "2:Не задано название! Все равно записать?";
    const std::string noInterval = "2:Не задан непустой интервал для решения! Все равно записать?";
    // Row messages come first, then the errors question, then the title and interval questions;
    // with no equation only that single step appears, though title and interval are missing too. A
    // blank title counts as none, and an X1 of 0 leaves no interval.
    const struct {
        const char* what;
        std::vector<std::string> eqs;
        const char* title;
        double x1;
        std::vector<std::string> steps;
    } cases[] = {
        {"sound", {"Y2", "-Y1"}, "T", 1, {}},
        {"no equation", {"", " "}, "", 0, {"1:Уравнения системы не заданы"}},
        {"gap", {"Y1", "", "Y3"}, "T", 1, {"0:Пустая правая часть в выражении для Y2'", errors}},
        {"Y beyond the count",
         {"Y1", "Y7"},
         "T",
         1,
         {"0:Неверная переменная в выражении для Y2'", errors}},
        {"syntax error", {"Y1*Q"}, "T", 1, {errors}},
        {"no title, no interval", {"Y1"}, " ", 0, {noTitle, noInterval}},
        {"everything",
         {"Y9"},
         "",
         0,
         {"0:Неверная переменная в выражении для Y1'", errors, noTitle, noInterval}},
    };
    for (const auto& c : cases) {
        TDynSys sys;
        for (std::size_t i = 0; i < c.eqs.size(); ++i)
            sys.Eq[i + 1] = c.eqs[i];
        sys.Title = c.title;
        sys.X1 = c.x1;
        EXPECT_EQ(Texts(SaveSteps(sys)), c.steps) << c.what;
    }
}

// A right-hand side typed longer than the record's 255 bytes used to be saved cut, as another
// equation; the save stops with a message that names the row and the length, and the marker
// shows it while typing.
TEST(SaveChecks, ARightHandSideLongerThanItsFieldStopsTheSave)
{
    // Two bytes, 253 blanks and seven more make 262.
    const std::string typed = "Y1" + std::string(253, ' ') + "+Y1*100";  // 262 bytes
    EXPECT_EQ(EqMarker(typed), "?");
    TDynSys sys;
    sys.Title = "T";
    sys.X1 = 1;
    StoreEq(sys, 1, "Y2");
    // StoreEq cuts the record's copy to 255 bytes, so the typed texts are passed to SaveSteps
    // separately to report the real length; at exactly 255 bytes nothing is reported.
    StoreEq(sys, 2, typed);
    EXPECT_EQ(Texts(SaveSteps(sys, {"Y2", typed})),
              (std::vector<std::string>{"1:текст длиннее допустимого (262 > 255): Y2'"}));
    EXPECT_TRUE(SaveSteps(sys, {"Y2", typed.substr(0, 255)}).empty());
}

TEST(SaveChecks, SetsTheEquationCountAndKeepsTheDefaults)
{
    TDynSys sys;
    sys.Eq[1] = "Y2";
    sys.Eq[2] = "-Y1";
    sys.X1 = 1;
    sys.Title = "T";
    sys.HasDflt = true;
    sys.Dflt1 = 0.01;
    sys.Dflt4 = "Y1";
    sys.Dflt5 = "Y2";
    sys.Dflt6 = 2;
    // A sound system gives no steps, EqCount becomes the last filled row, and the solver defaults
    // are left as they were.
    EXPECT_TRUE(SaveSteps(sys).empty());
    EXPECT_EQ(sys.EqCount, 2);
    EXPECT_EQ(sys.Dflt4.str(), "Y1");
    EXPECT_EQ(sys.Dflt5.str(), "Y2");
    EXPECT_EQ(sys.Dflt1, 0.01);
    EXPECT_EQ(sys.Dflt6, 2);
}

}  // namespace
