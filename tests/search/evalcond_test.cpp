/*
 * Checks how a single search condition is judged against one system description. The tests cover
 * its read code, stored numbers, file name, title, notes, computed properties, parameters,
 * stiff-method flag and file date. Conditions are built either through SetCondFromText, as the
 * window builds them, or raw, to reach operations the window refuses. A date fixture moves the
 * process into a fixed time zone and sets the modification time of a real file so the day
 * comparison can be checked around midnight.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "processtemp.h"
#include "search/evalcond.h"
#include "testsys.h"

using namespace dovev;
using test::MakeSys;
using test::Oem;

namespace {

// Fails the current test if the text is refused, so every condition built here is one the window
// would accept.
TSearchCond Cond(int field, int op, const char* text)
{
    TSearchCond cond;
    EXPECT_EQ(SetCondFromText(cond, field, op, text), ccOk) << field << ":" << op << ":" << text;
    return cond;
}

// A condition with an operation that the window would refuse.
TSearchCond RawCond(int field, int op)
{
    TSearchCond cond;
    cond.Field = field;
    cond.Op = op;
    return cond;
}

struct Case {
    TSearchCond Cond;
    bool Result;
};

// Cases are numbered from 1 in failure messages so that a failing entry in the list can be found.
void ExpectCases(const TDynSys& sys, std::string_view fileName, int readCode,
                 std::initializer_list<Case> cases, const char* what)
{
    int row = 0;
    for (const Case& c : cases) {
        ++row;
        // The last argument is the path whose modification date file-date conditions read; these
        // cases need none.
        EXPECT_EQ(EvalCond(c.Cond, sys, fileName, readCode, ""), c.Result)
            << what << ", case " << row << " (field " << c.Cond.Field << ", op " << c.Cond.Op
            << ")";
    }
}

}  // namespace

TEST(EvalCond, ReadCodeAndStoredNumbers)
{
    const TDynSys sys = MakeSys({"Y2", "Y3", "-Y1"});
    // An operation the field does not allow gives false, while a condition with field 0 or with a
    // field past the known ones matches every system.
    ExpectCases(sys, "F", rcOk,
                {{Cond(sfValid, soEqual, "yes"), true},
                 {Cond(sfValid, soEqual, "no"), false},
                 {Cond(sfValid, soNotEqual, "no"), true},
                 {RawCond(sfValid, soGreater), false},
                 {Cond(sfOrder, soEqual, "3"), true},
                 {Cond(sfOrder, soNotEqual, "3"), false},
                 {Cond(sfOrder, soGreater, "2"), true},
                 {Cond(sfOrder, soLess, "2"), false},
                 {Cond(sfOrder, soGreaterEq, "3"), true},
                 {Cond(sfOrder, soLessEq, "2"), false},
                 {RawCond(sfOrder, soContains), false},
                 {RawCond(0, soContains), true},
                 {RawCond(14, soEqual), true}},
                "read without fault");
    // A system that could not be read matches "not valid" and order 0, whichever way the read
    // failed.
    for (int code : {rcCannotOpen, rcBadEquations, rcCheckFailed}) {
        EXPECT_TRUE(EvalCond(Cond(sfValid, soEqual, "no"), TDynSys{}, "F", code, "")) << code;
        EXPECT_TRUE(EvalCond(Cond(sfOrder, soEqual, "0"), TDynSys{}, "F", code, "")) << code;
    }
}

TEST(EvalCond, FileNameTextRules)
{
    const auto name = [](std::string_view fileName, const TSearchCond& cond) {
        return EvalCond(cond, TDynSys{}, fileName, rcOk, "");
    };
    const TSearchCond greaterM = Cond(sfFileName, soGreater, "M");
    // Names are compared upper-cased; equality means the name starts with the operand, and
    // greater-than is strict, so "M" is not greater than "M".
    EXPECT_TRUE(name("N1", greaterM));
    EXPECT_TRUE(name("MA", greaterM));
    EXPECT_FALSE(name("M", greaterM));
    EXPECT_TRUE(name("ma", greaterM));                                  // both sides upper-cased
    EXPECT_TRUE(name("Lorenz", Cond(sfFileName, soLess, "lorenz84")));  // a prefix is smaller
    EXPECT_TRUE(name("маятник", Cond(sfFileName, soEqual, "МАЯТ")));
    EXPECT_FALSE(name("маятник", Cond(sfFileName, soEqual, "ЯТ")));
    EXPECT_TRUE(name("маятник", Cond(sfFileName, soContains, "ЯТ")));
    EXPECT_TRUE(name(
        "Ёлка", Cond(sfFileName, soEqual, "ёл")));  // beyond the 72 letters of the 866 table too
    EXPECT_TRUE(name("Б", Cond(sfFileName, soLess, "я")));  // byte order of the UTF-8 texts

    // An empty operand is found nowhere.
    TSearchCond empty = RawCond(sfFileName, soEqual);
    EXPECT_FALSE(name("A", empty));
    empty.Op = soContains;
    EXPECT_FALSE(name("A", empty));
    // The negations, by contrast, match every name when the operand is empty.
    empty.Op = soNotEqual;
    EXPECT_TRUE(name("A", empty));
    empty.Op = soNotContains;
    EXPECT_TRUE(name("A", empty));
}

TEST(EvalCond, TitleIsTrimmedConvertedAndUpperCased)
{
    TDynSys pendulum, doublePendulum;
    pendulum.Title = Oem("  Маятник ");
    doublePendulum.Title = Oem("Двойной маятник");
    const TSearchCond starts = Cond(sfTitle, soEqual, "маят"),
                      has = Cond(sfTitle, soContains, "маят");
    // Equality on titles means starting with the operand, after the stored title is trimmed of
    // spaces and upper-cased: "  Маятник " starts with МАЯТ but "Двойной маятник" does not, and
    // the trimmed title equals маятник whole, so it is at most but not less than that.
    EXPECT_TRUE(EvalCond(starts, pendulum, "P", rcOk, ""));
    EXPECT_FALSE(EvalCond(starts, doublePendulum, "P", rcOk, ""));
    EXPECT_TRUE(EvalCond(has, pendulum, "P", rcOk, ""));
    EXPECT_TRUE(EvalCond(has, doublePendulum, "P", rcOk, ""));
    EXPECT_FALSE(EvalCond(Cond(sfTitle, soNotContains, "маят"), doublePendulum, "P", rcOk, ""));
    EXPECT_TRUE(EvalCond(Cond(sfTitle, soNotEqual, "маят"), doublePendulum, "P", rcOk, ""));
    EXPECT_TRUE(EvalCond(Cond(sfTitle, soLessEq, "маятник"), pendulum, "P", rcOk, ""));
    EXPECT_FALSE(EvalCond(Cond(sfTitle, soLess, "маятник"), pendulum, "P", rcOk, ""));
    EXPECT_TRUE(EvalCond(Cond(sfTitle, soGreater, "Б"), pendulum, "P", rcOk, ""));
}

TEST(EvalCond, NotesMatchAnyEntryOrTheFirstWhole)
{
    TDynSys sys;
    sys.Notes[1] = Oem("Первая строка");
    sys.Notes[10] = Oem("см. http://example.org");
    // Contains and its negation look at every note entry, while equality and ordering take the
    // first entry whole, so "первая" does not equal it but is less than it, being a prefix.
    ExpectCases(sys, "F", rcOk,
                {{Cond(sfNotes, soContains, "HTTP"), true},
                 {Cond(sfNotes, soNotContains, "http"), false},
                 {Cond(sfNotes, soNotContains, "ftp"), true},
                 {Cond(sfNotes, soEqual, "первая строка"), true},
                 {Cond(sfNotes, soEqual, "первая"), false},  // whole equality, not the beginning
                 {Cond(sfNotes, soNotEqual, "первая"), true},
                 {Cond(sfNotes, soGreater, "первая"), true},
                 {Cond(sfNotes, soLess, "см"), true}},
                "notes");
    const TSearchCond firstEmpty = Cond(sfNotes, soEqual, "см. http://example.org");
    // The text of entry 10 is not equal because only the first entry is compared whole.
    EXPECT_FALSE(EvalCond(firstEmpty, sys, "F", rcOk, ""));
}

// A note of 251 Cyrillic characters takes about 500 bytes in UTF-8; the word at its
// end, and a difference in its last letter, must still count.
TEST(EvalCond, LongCyrillicNotesAreComparedWhole)
{
    std::string filler = "Ж";
    for (int i = 0; i < 120; ++i)
        filler += "ды";
    // One Ж, 120 two-letter pairs and a space with nine letters give 1 + 240 + 10 = 251
    // characters, about twice as many bytes in UTF-8.
    const std::string note = filler + " аттрактор";  // 251 characters
    TDynSys sys;
    sys.Notes[1] = Oem(note);
    // The converted note holds one byte per character, hence 251.
    ASSERT_EQ(sys.Notes[1].size(), 251u);
    sys.Notes[4] = Oem(filler + " конец");
    // Dropping the two UTF-8 bytes of the last letter and adding Я gives an operand that sorts
    // after the stored note, since Р comes before Я once both are upper-cased.
    const std::string last = note.substr(0, note.size() - 2) + "Я";  // "р" -> "Я"
    ExpectCases(sys, "F", rcOk,
                {{Cond(sfNotes, soContains, "АТТРАКТОР"), true},
                 {Cond(sfNotes, soContains, "конец"), true},
                 {Cond(sfNotes, soNotContains, "аттрактор"), false},
                 {Cond(sfNotes, soEqual, note.c_str()), true},
                 {Cond(sfNotes, soNotEqual, note.c_str()), false},
                 {Cond(sfNotes, soLess, last.c_str()), true},
                 {Cond(sfNotes, soEqual, last.c_str()), false},
                 {Cond(sfNotes, soContains, (filler + " аттрактор!").c_str()), false}},
                "long notes");
}

TEST(EvalCond, ComputedFields)
{
    // C1*Y1+C3 uses two parameters and no X, and is linear.
    ExpectCases(MakeSys({"C1*Y1+C3"}), "F", rcOk,
                {{Cond(sfParamCount, soEqual, "2"), true},
                 {Cond(sfParamCount, soGreater, "1"), true},
                 {Cond(sfParamCount, soLess, "2"), false},
                 {Cond(sfAutonomous, soEqual, "yes"), true},
                 {Cond(sfPolynomial, soEqual, "yes"), true},
                 {Cond(sfPolyDegree, soEqual, "1"), true},
                 {Cond(sfHigherOrder, soEqual, "no"), true}},
                "C1*Y1+C3");
    ExpectCases(MakeSys({"Y2", "-Y1^3"}), "F", rcOk,
                {{Cond(sfPolyDegree, soEqual, "3"), true},
                 {Cond(sfPolyDegree, soGreaterEq, "4"), false},
                 {Cond(sfHigherOrder, soEqual, "yes"), true}},
                "Y2, -Y1^3");
    // A right-hand side that is not a polynomial has no degree, so every degree condition fails,
    // the not-equal one included.
    ExpectCases(MakeSys({"SIN(Y1)+X"}), "F", rcOk,
                {{Cond(sfPolynomial, soEqual, "no"), true},
                 {Cond(sfPolynomial, soNotEqual, "no"), false},
                 {Cond(sfAutonomous, soEqual, "no"), true},
                 {Cond(sfPolyDegree, soEqual, "0"), false},
                 {Cond(sfPolyDegree, soNotEqual, "0"), false},
                 {Cond(sfPolyDegree, soGreater, "-1"), false},
                 {Cond(sfPolyDegree, soLessEq, "100"), false}},
                "SIN(Y1)+X");
}

TEST(EvalCond, AnyStoredParameter)
{
    TDynSys few;
    few.C[1] = 2.5;
    TDynSys all;
    for (int k = 1; k <= MaxParams; ++k)
        all.C[std::size_t(k)] = k;
    // Unused parameters are stored as zeros and still count, so equality with 0 holds here; with
    // every parameter set from 1 up, as in the second system, it does not.
    ExpectCases(few, "F", rcOk,
                {{Cond(sfAnyParam, soEqual, "0"), true},  // the zeros of unused parameters count
                 {Cond(sfAnyParam, soEqual, "2.5"), true},
                 {Cond(sfAnyParam, soGreater, "2.5"), false},
                 {Cond(sfAnyParam, soGreaterEq, "2.5"), true},
                 {RawCond(sfAnyParam, soContains), false}},
                "C1 = 2.5");
    // The operation holds when any one parameter passes: 1 is not below 1 but is below 1.5, 30 is
    // above 29.9, and any value other than 1 satisfies not-equal.
    ExpectCases(all, "F", rcOk,
                {{Cond(sfAnyParam, soEqual, "0"), false},
                 {Cond(sfAnyParam, soLess, "1"), false},
                 {Cond(sfAnyParam, soLess, "1.5"), true},
                 {Cond(sfAnyParam, soGreater, "29.9"), true},
                 {Cond(sfAnyParam, soNotEqual, "1"), true}},
                "C1..C30 = 1..30");
}

TEST(EvalCond, StiffMethodFlag)
{
    for (int dflt6 : {-1, 0, 1, 2}) {
        TDynSys sys;
        sys.Dflt6 = static_cast<std::int16_t>(dflt6);
        // The flag counts as set only for a positive value; 0 and negative values read as no.
        EXPECT_EQ(EvalCond(Cond(sfStiffMethod, soEqual, "yes"), sys, "F", rcOk, ""), dflt6 > 0)
            << dflt6;
        EXPECT_EQ(EvalCond(Cond(sfStiffMethod, soNotEqual, "yes"), sys, "F", rcOk, ""), dflt6 <= 0)
            << dflt6;
    }
}

// The date rule compares local calendar days. The test runs ten hours east of
// Greenwich, so a day taken in UTC would be off for a file changed in the
// small hours of the local day.
class EvalDate : public ::testing::Test {
protected:
    std::filesystem::path dir = test::ProcessTempPath("dovev-search-date");
    std::string file = (dir / "F.EQN").string();
    std::string oldTz;
    bool hadTz = false;

    void SetUp() override
    {
        if (const char* tz = std::getenv("TZ")) {
            hadTz = true;
            oldTz = tz;
        }
        // In the POSIX form DOV-10 names a zone ten hours ahead of UTC; tzset makes the C library
        // read the new TZ before any local time is computed.
        setenv("TZ", "DOV-10", 1);
        tzset();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::ofstream(file) << "x";
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        // The earlier TZ is put back, or removed if there was none, so later tests see the zone
        // they started with.
        if (hadTz)
            setenv("TZ", oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    void Touch(int year, int month, int day, int hour, int minute)
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Given as local time, so 0:30 on 7 March here is 14:30 on 6 March in UTC, and 23:30 is
        // 13:30 on the same day; both must count as 7 March.
        const QDateTime when(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    TSearchCond DateCond(int op, int year, int month, int day)
    {
        TSearchCond cond = RawCond(sfFileDate, op);
        cond.Value.Date = DateValue(year, month, day);
        return cond;
    }
};

TEST_F(EvalDate, ComparesLocalCalendarDays)
{
    for (int hour : {0, 23}) {
        Touch(2015, 3, 7, hour, 30);
        const std::string when = "at " + std::to_string(hour) + ":30";
        EXPECT_TRUE(EvalDateCond(file, DateCond(soEqual, 2015, 3, 7))) << when;
        EXPECT_FALSE(EvalDateCond(file, DateCond(soNotEqual, 2015, 3, 7))) << when;
        EXPECT_TRUE(EvalDateCond(file, DateCond(soGreater, 2015, 3, 6))) << when;
        EXPECT_FALSE(EvalDateCond(file, DateCond(soGreater, 2015, 3, 7))) << when;
        EXPECT_TRUE(EvalDateCond(file, DateCond(soLess, 2015, 3, 8))) << when;
        EXPECT_FALSE(EvalDateCond(file, DateCond(soLess, 2015, 3, 7))) << when;
        EXPECT_TRUE(EvalDateCond(file, DateCond(soGreaterEq, 2015, 3, 7))) << when;
        EXPECT_TRUE(EvalDateCond(file, DateCond(soLessEq, 2015, 3, 7))) << when;
        EXPECT_FALSE(EvalDateCond(file, DateCond(soLessEq, 2015, 3, 6))) << when;
    }
    // The time of day of the operand plays no part.
    TSearchCond noon = DateCond(soEqual, 2015, 3, 7);
    // Dates count in days, so adding 0.5 moves the operand to noon of the same day.
    noon.Value.Date += 0.5;
    EXPECT_TRUE(EvalDateCond(file, noon));
}

TEST_F(EvalDate, NoDateMatchesEveryFileThatHasADate)
{
    Touch(2001, 1, 1, 12, 0);
    // A file-date condition with no date set holds for every operation as long as the file has a
    // date; a file that does not exist matches neither with nor without a date.
    for (int op = soEqual; op <= soLessEq; ++op)
        EXPECT_TRUE(EvalCond(RawCond(sfFileDate, op), TDynSys{}, "F", rcOk, file)) << op;
    EXPECT_FALSE(EvalDateCond((dir / "missing.EQN").string(), RawCond(sfFileDate, soEqual)));
    EXPECT_FALSE(EvalDateCond((dir / "missing.EQN").string(), DateCond(soLessEq, 2099, 1, 1)));
}
