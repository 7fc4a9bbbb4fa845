/*
 * Tests for the details view's text helpers and file reading, driven by system files built in
 * memory with CR LF line ends. GeneralStr, PadLabel, ExtractLinks, ListedParams, the note-line
 * reader and ModTimeText are each pinned by case tables. ReadForDetails fills a TDynSys and a
 * TDetailsFields and decides whether the window may open. BuildDetailsText then turns those two
 * into the shown lines and the list of links. It reads the note lines again from the file at that
 * point, so a file deleted between the two calls shows no notes.
 */
#include "viewers/details.h"

#include <QDateTime>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/files.h"
#include "viewers_testutil.h"

namespace {

using namespace dovev;
using viewers_test::Oem;
using viewers_test::WriteBytes;

// A system file: the lines joined with CR LF, as the program writes them.
std::string FileOf(std::initializer_list<std::string> lines)
{
    std::string bytes;
    // Every line gets its CR LF, the last one too, so each file ends with a line break.
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// Parses into a fresh TDynSys and ignores whatever ReadEqnBytes reports, so tests can build faulty
// systems too.
TDynSys SysOf(const std::string& bytes)
{
    TDynSys sys;
    ReadEqnBytes(bytes, sys);
    return sys;
}

// Ten significant digits, trailing zeros dropped, and -0.0 prints as "0". The exponent form has no
// plus sign and pads the exponent to four digits. It is chosen once the rounded value needs an
// eleventh integer digit or the value is below 0.0001. For example, 9999999999.7 rounds to
// 10000000000, so it prints as "1E0010".
TEST(GeneralStrTest, WritesTenDigitsFixedOrWithAFourDigitExponent)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {0.5, "0.5"},
        {-12.25, "-12.25"},
        {3.14159265358979, "3.141592654"},
        {123.456, "123.456"},
        {0.000123456789, "0.000123457"},
        {0.0001, "0.0001"},
        {0.000015, "1.5E-0005"},
        {-0.000015, "-1.5E-0005"},
        {9999999999, "9999999999"},
        {1234567890.12, "1234567890"},
        {1E10, "1E0010"},
        {9999999999.7, "1E0010"},  // rounds up to eleven digits: the exponent form
        {12345678901, "1.23456789E0010"},
        {2.5E-300, "2.5E-0300"},
        {1E100, "1E0100"},
        {1.9999999999, "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeneralStr(c.value), c.text) << c.value;
}

// The width is counted in characters: "Файл:" is five characters but ten UTF-8 bytes, and it still
// gets seven blanks to reach twelve. A label longer than the width is returned whole, not cut.
TEST(PadLabelTest, CountsCharactersNotBytes)
{
    EXPECT_EQ(PadLabel("Файл:", 12), "Файл:       ");
    EXPECT_EQ(PadLabel("File:", 12), "File:       ");
    EXPECT_EQ(PadLabel("Дата изменения:", 12), "Дата изменения:");  // longer: kept whole
}

TEST(ExtractLinksTest, FindsTheLinksOfOneCommentLine)
{
    struct Case {
        const char* note;
        std::vector<std::string> links;
    };
    const Case cases[] = {
        {"no address here", {}},
        {"see http://a.org/x", {"http://a.org/x"}},
        {"see https://a.org/x", {"https://a.org/x"}},
        {"HTTP://A.ORG/Case", {"HTTP://A.ORG/Case"}},  // found in any case, kept as written
        {"words http://a.org; www.b.ru", {"http://a.org", "www.b.ru"}},
        {"http://a.org,http://b.org http://c.org",
         {"http://a.org", "http://b.org", "http://c.org"}},
        {"https://a.org then http://b.org", {"https://a.org", "http://b.org"}},
        {"at www.b.ru, ok", {"www.b.ru"}},
        {"www.b.ru, http://a.org", {"http://a.org"}},     // the scheme is looked for first
        {"http://a.org more;", {"http://a.org more"}},    // ";" decides before the blank
        {"http://a.org, more;", {"http://a.org, more"}},  // and before the ","
        {"http://a.org more, x", {"http://a.org more"}},  // "," before the blank
        {"http://a.org/end", {"http://a.org/end"}},
        {"http://", {"http://"}},
        {";;;", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractLinks(c.note), c.links) << c.note;
}

// The sound file has one equation using C2 and two parameters, C1 = 5 and C2 = 0, so only 2 is
// listed even though its value is zero. The faulty file has a syntax error in its second equation.
// There the list falls back to the non-zero parameter, C1 = 5. With no parameters the list is
// empty.
TEST(ListedParamsTest, UsedParametersForASoundSystemNonZeroOnesOtherwise)
{
    const std::string sound = FileOf({"t", "1", "C2*Y1", "0", "1", "1", "2", "5", "0"});
    TDynSys sys = SysOf(sound);
    EXPECT_EQ(ListedParams(sys), std::vector<int>{2});

    const std::string faulty =
        FileOf({"t", "2", "C2*Y1", "Y1+(", "0", "1", "1", "1", "2", "5", "0"});
    sys = SysOf(faulty);
    EXPECT_EQ(ListedParams(sys), std::vector<int>{1});

    sys = SysOf(FileOf({"t", "1", "-Y1", "0", "1", "1", "0", "0"}));
    EXPECT_TRUE(ListedParams(sys).empty());
}

TEST(NoteLinesTest, SkipsThroughTheParametersAndPassesOverOtherLines)
{
    const std::string bytes =
        FileOf({"t", "1", "C1*Y1", "0", "1", "1", "1", "5", "#a", "$DFLT1 2", "#b"});
    const TDynSys sys = SysOf(bytes);
    EXPECT_EQ(NotesLineOffset(sys, bytes), 8);
    EXPECT_EQ(ReadNoteLines(sys, bytes), (std::vector<std::string>{"a", "b"}));
}

// The offset is 7 fixed lines plus the count of 3 parameters, giving 10. The two "#" lines right
// after the values line are skipped as if they held parameters.
TEST(NoteLinesTest, ParametersOnOneLineHideTheNotesInTheSkippedLines)
{
    // The reader takes the three values from one line; the offset still counts three lines.
    const std::string bytes =
        FileOf({"t", "1", "C1*Y1", "0", "1", "1", "3", "1 2 3", "#hidden", "#too", "#seen"});
    const TDynSys sys = SysOf(bytes);
    EXPECT_EQ(NotesLineOffset(sys, bytes), 10);
    EXPECT_EQ(ReadNoteLines(sys, bytes), std::vector<std::string>{"seen"});
}

// With one equation the notes start at 7 plus the parameter count. " 2 " and "+2" read as 2,
// giving 9. "2x" and an empty line read as 0, giving 7. 99 is capped at 30, giving 37.
TEST(NoteLinesTest, TheCountLineReadsAsAWholeIntegerAtMostThirty)
{
    struct Case {
        const char* countLine;
        int offset;
    };
    const Case cases[] = {
        {" 2 ", 9}, {"+2", 9}, {"2x", 7}, {"", 7}, {"99", 37},
    };
    for (const Case& c : cases) {
        TDynSys sys;
        sys.EqCount = 1;
        const std::string bytes = FileOf({"t", "1", "Y1", "0", "1", "1", c.countLine});
        EXPECT_EQ(NotesLineOffset(sys, bytes), c.offset) << c.countLine;
    }
    TDynSys sys;
    sys.EqCount = 1;
    // Without any bytes the offset still comes from EqCount alone.
    EXPECT_EQ(NotesLineOffset(sys, ""), 7);  // no count line at all
}

// A line read keeps 255 bytes, of which "#" is one, leaving 254 characters. The rest of the long
// line does not turn into a note of its own: the next note is "b".
TEST(NoteLinesTest, LongCommentLinesAreCutAsA255ByteLineRead)
{
    const std::string longNote = "#" + std::string(300, 'x');
    const std::string bytes = FileOf({"t", "1", "Y1", "0", "1", "1", "0", longNote, "#b"});
    const std::vector<std::string> notes = ReadNoteLines(SysOf(bytes), bytes);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], std::string(254, 'x'));
    EXPECT_EQ(notes[1], "b");
}

class ModTimeTextTest : public ::testing::Test {
protected:
    // Russian sets the short date as day.month.year; TearDown puts back the system locale so later
    // tests do not see it.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Builds the time point from local wall-clock fields, so the expected text holds in any time
    // zone.
    static std::chrono::system_clock::time_point Local(int y, int m, int d, int h, int min, int s)
    {
        const QDateTime t(QDate(y, m, d), QTime(h, min, s));
        return std::chrono::system_clock::time_point(
            std::chrono::milliseconds(t.toMSecsSinceEpoch()));
    }
};

TEST_F(ModTimeTextTest, ShortDateAndLongTimeTheTimeLeftOutAtMidnight)
{
    EXPECT_EQ(ModTimeText(Local(2026, 3, 7, 14, 5, 9)), "07.03.2026 14:05:09");
    // Exactly midnight prints the date alone; one second later prints the time as well.
    EXPECT_EQ(ModTimeText(Local(2026, 3, 7, 0, 0, 0)), "07.03.2026");
    EXPECT_EQ(ModTimeText(Local(2026, 3, 7, 0, 0, 1)), "07.03.2026 00:00:01");
    // No time at all still yields a fixed date text, not an empty string.
    EXPECT_EQ(ModTimeText(std::nullopt), "30.12.1899");
}

class DetailsFileTest : public ::testing::Test {
protected:
    // Files go into a temporary directory that is removed with the fixture.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        WriteBytes(path, bytes);
        return path;
    }
    QTemporaryDir dir;
};

// A syntax error still opens the window, with a message. A bad count line or too few equation
// lines only give the message.
TEST_F(DetailsFileTest, ReadOpensTheWindowOnlyForSuccessSyntaxErrorsAndABadTail)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
        bool show;
    };
    const Case cases[] = {
        {"good.EQN", FileOf({"t", "1", "-Y1", "0", "1", "1", "0", "0"}), "", true},
        {"syntax.EQN", FileOf({"t", "1", "Y1+(", "0", "1", "1", "0", "0"}),
         "syntax.EQN: синтаксические ошибки в уравнениях", true},
        {"count.EQN", FileOf({"t", "x"}), "count.EQN: неверная структура файла", false},
        {"eqs.EQN", FileOf({"t", "3", "Y1"}), "eqs.EQN: неверные уравнения", false},
    };
    for (const Case& c : cases) {
        const std::string path = Write(c.name, c.bytes);
        // The caption is the name without its four-character extension, e.g. "syntax.EQN" gives
        // "syntax", while messages name the file with its extension.
        const std::string caption = std::string(c.name).substr(0, std::strlen(c.name) - 4);
        TDynSys sys;
        sys.Title = "stale";
        TDetailsFields fields;
        const TDetailsRead read = ReadForDetails(path, caption, sys, fields);
        EXPECT_EQ(read.Message, c.message) << c.name;
        EXPECT_EQ(read.ShowWindow, c.show) << c.name;
        // DetailsFile is set to the path only when the window will open; otherwise it stays empty.
        EXPECT_EQ(fields.DetailsFile, c.show ? path : "") << c.name;
        // The title is reset even when the read fails early.
        EXPECT_NE(sys.Title.str(), "stale") << c.name;  // cleared before the read
    }
    TDynSys sys;
    TDetailsFields fields;
    const TDetailsRead missing =
        ReadForDetails(dir.filePath("gone.EQN").toStdString(), "gone", sys, fields);
    EXPECT_EQ(missing.Message, "gone.EQN: файл не найден");
    EXPECT_FALSE(missing.ShowWindow);
}

TEST_F(DetailsFileTest, BuildsTheWholeTextAndCollectsTheLinks)
{
    const std::string path =
        Write("osc.EQN", FileOf({Oem("Осциллятор"), "2", "Y2", "-C1*Y1", "0", "12.5", "1", "-0.5",
                                 "1", "0.25", Oem("#Линейный http://a.org/x; www.b.ru"), "$DFLT1 2",
                                 Oem("#второй HTTPS://C.ORG")}));
    TDynSys sys;
    TDetailsFields fields;
    ASSERT_TRUE(ReadForDetails(path, "osc", sys, fields).ShowWindow);

    // The expected lines show "$DFLT1 2" left out of the notes and "#" stripped. Parameters print
    // as "C1  = " with two blanks. Links appear in the order of the note lines and keep their
    // case.
    const TDetailsText text = BuildDetailsText(sys, fields);
    const std::vector<std::string> expected = {
        "Осциллятор",
        "",
        "Уравнения системы:",
        "Y1' = Y2",
        "Y2' = -C1*Y1",
        "",
        "Начальные условия:",
        "X0 = 0, X1 = 12.5",
        "Y1(X0) = 1",
        "Y2(X0) = -0.5",
        "",
        "Параметры (константы) системы:",
        "C1  = 0.25",
        "",
        "Примечания:",
        "Линейный http://a.org/x; www.b.ru",
        "второй HTTPS://C.ORG",
        "",
        std::string(80, '-'),
        "Файл:       " + path,
        "Изменен:    " + ModTimeText(dovev::platform::FileModTime(path)),
    };
    EXPECT_EQ(text.Lines, expected);
    EXPECT_EQ(text.Links,
              (std::vector<std::string>{"http://a.org/x", "www.b.ru", "HTTPS://C.ORG"}));
}

// Title, blank, heading, one equation, blank, heading, the X0 line and the Y1 line make eight
// lines. Index 8 is then the blank before the dashes, and the file and date lines follow: twelve
// in all.
TEST_F(DetailsFileTest, NoParametersAndNoNotesLeaveTheirSectionsOut)
{
    const std::string path = Write("plain.EQN", FileOf({"t", "1", "-Y1", "0", "1", "1", "0"}));
    TDynSys sys;
    TDetailsFields fields;
    ASSERT_TRUE(ReadForDetails(path, "plain", sys, fields).ShowWindow);
    const TDetailsText text = BuildDetailsText(sys, fields);
    ASSERT_EQ(text.Lines.size(), 12u);
    EXPECT_EQ(text.Lines[8], "");
    EXPECT_EQ(text.Lines[9], std::string(80, '-'));
    EXPECT_TRUE(text.Links.empty());
}

// The notes are read again from the file when the text is built, so after the deletion there is no
// notes section and no links. The date line uses the text for no time.
TEST_F(DetailsFileTest, AFileGoneSinceTheReadShowsNoNotesAndTheZeroDate)
{
    const std::string path =
        Write("gone.EQN", FileOf({"t", "1", "-Y1", "0", "1", "1", "0", "#note http://a.org"}));
    TDynSys sys;
    TDetailsFields fields;
    ASSERT_TRUE(ReadForDetails(path, "gone", sys, fields).ShowWindow);
    ASSERT_TRUE(dovev::platform::DeleteFileAt(path));
    const TDetailsText text = BuildDetailsText(sys, fields);
    EXPECT_EQ(std::count(text.Lines.begin(), text.Lines.end(), "Примечания:"), 0);
    EXPECT_TRUE(text.Links.empty());
    EXPECT_EQ(text.Lines.back(), "Изменен:    " + ModTimeText(std::nullopt));
}

}  // namespace
