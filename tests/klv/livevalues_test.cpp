// The values the sliders of the graph window move: which they are, the slider scales, and
// writing them back into the system file.

#include "klv/livevalues.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "sysdesc/textutil.h"

using namespace dovev;

namespace {

// Builds a system from plain lists: the equations go to Eq[1], Eq[2], ... as EqCount counts up
// from the value ClearDynSys leaves, and the constants fill C[1], C[2], ... in order, so {9.81,
// 0.1} sets C1 and C2 and every other entry keeps its cleared value.
TDynSys System(std::initializer_list<const char*> equations, std::initializer_list<double> c)
{
    TDynSys sys;
    ClearDynSys(sys);
    for (const char* eq : equations)
        sys.Eq[++sys.EqCount] = eq;
    int k = 0;
    for (const double value : c)
        sys.C[std::size_t(++k)] = value;
    return sys;
}

}  // namespace

TEST(LiveValues, TheInitialValuesAndOnlyTheParametersTheEquationsUse)
{
    // C2 is not 0 but no equation names it; C12 is 0 but used; "C1" inside "C10" is not C1.
    const TDynSys sys = System({"C10*Y2", "-C3*SIN(Y1)+C12"}, {0, 5, 1, 0, 0, 0, 0, 0, 0, 2});
    // The parameters come back by ascending index, and C10 and C12 are found as whole names.
    EXPECT_EQ(UsedParameters(sys), (std::vector<int>{3, 10, 12}));
    const std::vector<TLiveValue> values = LiveValues(sys);
    std::vector<std::string> names;
    for (const TLiveValue& value : values)
        names.push_back(value.Name());
    // The initial values Y1..Yn come first, then the parameters the equations use.
    EXPECT_EQ(names, (std::vector<std::string>{"Y1", "Y2", "C3", "C10", "C12"}));

    // Of returns a place inside the system passed to it, so one list of values can write into any
    // copy: values[1] is Y2, so it sets Y0[2], and values[3] is C10, so it sets C[10].
    TDynSys copy = sys;
    values[1].Of(copy) = 7;
    values[3].Of(copy) = 8;
    EXPECT_EQ(copy.Y0[2], 7);
    EXPECT_EQ(copy.C[10], 8);
}

// A default range reaches half the value's size to either side: 9.81 gives 4.905 .. 14.715, -2
// gives -3 .. -1, and 0, which has no size, gives -1 .. 1.
TEST(LiveValues, DefaultRangesAreHalfTheValueEitherSide)
{
    struct {
        double value, lo, hi;
        bool log;
    } const cases[] = {
        {9.81, 4.905, 14.715, false}, {-2, -3, -1, false}, {0, -1, 1, false},
        {8.0 / 3, 1.33333, 4, false},  // rounded ends: short to show, exact in the file
        {1e-7, 5e-8, 1.5e-7, false},
    };
    for (const auto& c : cases) {
        const TSliderRange range = DefaultRange(c.value);
        EXPECT_DOUBLE_EQ(range.Lo, c.lo) << c.value;
        EXPECT_DOUBLE_EQ(range.Hi, c.hi) << c.value;
        EXPECT_EQ(range.Log(), c.log) << c.value;
        // The ends are rounded to what the file reads back, so a saved end is the end shown.
        EXPECT_TRUE(StoredExactly(range.Lo) && StoredExactly(range.Hi)) << c.value;
    }
    // MakeRange gives nothing for an empty or reversed range, an infinite end, or a width too
    // large for a double.
    EXPECT_FALSE(MakeRange(2, 1));
    EXPECT_FALSE(MakeRange(1, 1));
    EXPECT_FALSE(MakeRange(0, INFINITY));
    EXPECT_FALSE(MakeRange(-1.7e308, 1.7e308));  // the width itself overflows
    // 0.01 .. 100 is logarithmic, while ranges that reach 0 or below stay linear.
    EXPECT_TRUE(MakeRange(0.01, 100)->Log());
    EXPECT_FALSE(MakeRange(0, 100)->Log());
    EXPECT_FALSE(MakeRange(-1, 100)->Log());
    // RangeHolding moves only the end the value lies beyond: 5 raises Hi, -5 lowers Lo.
    EXPECT_EQ(RangeHolding(*MakeRange(1, 2), 5).Hi, 5);
    EXPECT_EQ(RangeHolding(*MakeRange(1, 2), -5).Lo, -5);
}

TEST(LiveValues, EveryPositionGivesAShortStorableValueThatFindsItsPositionAgain)
{
    const TSliderRange ranges[] = {
        *MakeRange(4.905, 14.715), *MakeRange(-1, 1),      *MakeRange(0.01, 100),
        *MakeRange(1e-9, 1e3),     *MakeRange(-3e5, -1e5), DefaultRange(8.0 / 3),
    };
    for (const TSliderRange& range : ranges) {
        // Starting below every value lets the first position pass the strictly-increasing check.
        double previous = -INFINITY;
        for (int position = 0; position <= SliderSteps; ++position) {
            const double value = SliderValue(range, position);
            ASSERT_TRUE(StoredExactly(value)) << range.Lo << " " << position;
            ASSERT_GT(value, previous) << range.Lo << " " << position;  // never two the same
            ASSERT_EQ(SliderPosition(range, value), position) << range.Lo << " " << value;
            previous = value;
        }
        // The end positions give the range's own ends exactly.
        EXPECT_EQ(SliderValue(range, 0), range.Lo);
        EXPECT_EQ(SliderValue(range, SliderSteps), range.Hi);
    }
    // Equal steps on a linear range, equal ratios on a logarithmic one.
    EXPECT_EQ(SliderValue(*MakeRange(-1, 1), 500), 0);
    // The tests take 500 as the middle position and 750 as three quarters of the way.
    EXPECT_EQ(SliderValue(*MakeRange(-1, 1), 750), 0.5);
    // 0.01 .. 100 spans four decades, so the middle position is 1 and a quarter of the way is 0.1,
    // one decade up.
    EXPECT_EQ(SliderValue(*MakeRange(0.01, 100), 500), 1);
    EXPECT_EQ(SliderValue(*MakeRange(0.01, 100), 250), 0.1);
    // Beyond the ends: the ends.
    EXPECT_EQ(SliderPosition(*MakeRange(1, 2), 7), SliderSteps);
    EXPECT_EQ(SliderPosition(*MakeRange(1, 2), -7), 0);
}

TEST(LiveValues, StoredExactlyIsWhatTheFileReadsBack)
{
    struct {
        double value;
        bool stored;
    } const cases[] = {
        {0, true},
        {0.1, true},
        {-2.66666666666667, true},
        {1e300, true},
        {1.0 / 3, false},
        {8.0 / 3, false},
        {0.1 + 0.2, false},
        {INFINITY, false},
        {NAN, false},
        {1.7976931348623157e308, false},
    };
    for (const auto& c : cases) {
        // The file writes 15 significant digits, so -2.66666666666667 survives while 1/3 and 8/3
        // do not, and the largest double rounds up past the largest finite value at that length.
        EXPECT_EQ(StoredExactly(c.value), c.stored) << c.value;
        // Each value said to be stored is written and read back through the file's own writer and
        // reader, and must compare equal.
        if (c.stored) {  // what the check promises, through the file's own writer and reader
            TDynSys sys = System({"C1*Y1"}, {c.value});
            TDynSys back;
            ASSERT_EQ(ReadEqnBytes(EqnFileBytes(sys), back), rcOk);
            EXPECT_EQ(back.C[1], c.value);
        }
    }
}

class SaveLiveValuesTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::string path = tmp.path().toStdString() + "/PEND.EQN";

    // Binary mode keeps the CRLF line ends exactly as given.
    void Put(const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }
    std::string Get() const
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Splits at CRLF; a final CRLF adds no empty line, since the scan jumps to the end.
    // "a\r\nb\r\n" and "a\r\nb" both give {"a", "b"}.
    static std::vector<std::string> Lines(const std::string& bytes)
    {
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < bytes.size()) {
            const std::size_t end = bytes.find("\r\n", at);
            lines.push_back(bytes.substr(at, end - at));
            at = end == std::string::npos ? bytes.size() : end + 2;
        }
        return lines;
    }
    // A pendulum with C1 = 9.81 and C2 = 0.1 in its equations and C5 = 7 in no equation, plus a
    // defaults section, so the files hold every part a save must leave alone.
    static TDynSys Pendulum()
    {
        TDynSys sys = System({"Y2", "-C1*SIN(Y1)-C2*Y2"}, {9.81, 0.1, 0, 0, 7});  // C5 unused
        sys.Title = "Pendulum";
        sys.X1 = 100;
        sys.Y0[1] = 1;
        sys.Notes[1] = "a note";
        sys.HasDflt = true;
        sys.Dflt1 = 1e-3;
        sys.Dflt2 = 1e-8;
        sys.Dflt3 = 0.01;
        sys.Dflt4 = "Y1";
        sys.Dflt5 = "Y2";
        return sys;
    }
};

TEST_F(SaveLiveValuesTest, TheValuesReadBackAndTheRestOfTheFileStays)
{
    const TDynSys file = Pendulum();
    const std::string before = EqnFileBytes(file);
    Put(before);
    TDynSys shown = file;
    shown.Y0[2] = -0.25;
    shown.C[1] = 3.7;
    shown.C[5] = 99;  // no slider moves it: it is not written
    shown.X1 = 5;     // nor is the interval
    std::string error;
    ASSERT_TRUE(SaveLiveValues(path, shown, LiveValues(shown), error)) << error;

    TDynSys back;
    std::uint8_t code = 0;
    // ReadEqnFile reports its result through the code argument.
    ReadEqnFile(path, back, code);
    ASSERT_EQ(code, rcOk);
    EXPECT_EQ(back.Y0[1], 1);
    EXPECT_EQ(back.Y0[2], -0.25);
    EXPECT_EQ(back.C[1], 3.7);
    // Values no slider reaches keep what the file had.
    EXPECT_EQ(back.C[2], 0.1);
    EXPECT_EQ(back.C[5], 7);
    EXPECT_EQ(back.X1, 100);

    // Line by line: only Y2(X0) (line 8) and C1 (line 10, after the count) differ.
    const std::vector<std::string> a = Lines(before), b = Lines(Get());
    // The same number of lines means the save inserted and dropped nothing.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        if (i != 7 && i != 9) {
            EXPECT_EQ(a[i], b[i]) << "line " << i + 1;
        }
    // The writer's form: a sign or a space, one digit, 14 decimals, and a signed three-digit
    // exponent.
    EXPECT_EQ(b[7], "-2.50000000000000E-001");
    EXPECT_EQ(b[9], " 3.70000000000000E+000");
    // The name without its extension reaches the same file, as the window read it.
    shown.C[2] = 0.5;
    // This save, like the first, passes no callback; it succeeds only because the file is already
    // in the writer's own form (compare the last check of the next test).
    ASSERT_TRUE(SaveLiveValues(path.substr(0, path.size() - 4), shown, LiveValues(shown), error));
    ReadEqnFile(path, back, code);
    EXPECT_EQ(back.C[2], 0.5);
}

// A file the writer would not write so (here: axes the check drops, by hand written numbers)
// changes beyond its values only when the user agrees.
TEST_F(SaveLiveValuesTest, AFileInAnotherFormIsRewrittenOnlyWhenAgreed)
{
    const TDynSys file = Pendulum();
    std::string bytes = EqnFileBytes(file);
    // Two departures from the writer's form: an axis entry the check drops, and X1 written by hand
    // as "100".
    bytes.replace(bytes.find("$DFLT4 Y1"), 9, "$DFLT4 Y1+");
    bytes.replace(bytes.find(" 1.00000000000000E+002"), 22, "100");
    TDynSys shown = file;
    shown.C[1] = 2;
    // The same file is offered twice, refused then agreed, starting from the same bytes each time.
    for (const bool agreed : {false, true}) {
        Put(bytes);
        int asked = 0;
        // The error is filled beforehand to show that a refusal clears it rather than reporting an
        // error.
        std::string error = "old";
        const bool saved = SaveLiveValues(path, shown, LiveValues(shown), error, [&] {
            ++asked;
            return agreed;
        });
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(saved, agreed);
        EXPECT_EQ(error, "");
        if (!agreed) {
            // A refusal leaves every byte of the file as it was.
            EXPECT_EQ(Get(), bytes);
            continue;
        }
        TDynSys back;
        ASSERT_EQ(ReadEqnBytes(Get(), back), rcOk);
        EXPECT_EQ(back.C[1], 2);
        // The rewrite keeps the hand-written interval's value while changing its form.
        EXPECT_EQ(back.X1, 100);
    }
    Put(bytes);
    std::string error;
    // With no callback, the save counts as refused and the file stays unchanged.
    EXPECT_FALSE(SaveLiveValues(path, shown, LiveValues(shown), error));  // nobody to ask
    EXPECT_EQ(Get(), bytes);
}

TEST_F(SaveLiveValuesTest, ARefusedSaveLeavesTheFileAsItWas)
{
    // Replaces the first occurrence; every text the cases look for is in the file.
    const auto replace = [](std::string& bytes, const std::string& from, const std::string& to) {
        bytes.replace(bytes.find(from), from.size(), to);
    };
    struct {
        const char* what;
        std::function<void(TDynSys& shown, std::string& onDisk)> change;
        const char* message;
        bool protect = false;
    } const cases[] = {
        {"a value the file cannot hold", [](TDynSys& shown, std::string&) { shown.C[1] = 1.0 / 3; },
         "C1 = 0.3333333333333333"},
        {"the equations changed on disk",
         [&](TDynSys&, std::string& onDisk) { replace(onDisk, "-C1*SIN(Y1)", "-C1*COS(Y1)"); },
         "PEND.EQN"},
        {"a file that reads only in part",
         [&](TDynSys&, std::string& onDisk) { replace(onDisk, "\r\n9\r\n", "\r\n9\r\nx\r\n"); },
         "PEND.EQN"},
        {"a write-protected file", [](TDynSys&, std::string&) {}, "PEND.EQN", true},
    };
    // Each case starts from the pendulum's own bytes, with Y1(X0) moved so that the save has a
    // value to write.
    for (const auto& c : cases) {
        TDynSys shown = Pendulum();
        std::string onDisk = EqnFileBytes(shown);
        shown.Y0[1] = 2;
        // A case changes either what the window shows or what is on disk before the save.
        c.change(shown, onDisk);
        Put(onDisk);
        // Taking away the owner's write permission makes the write itself fail.
        if (c.protect)
            std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::remove);
        std::string error;
        EXPECT_FALSE(SaveLiveValues(path, shown, LiveValues(shown), error)) << c.what;
        // The unstorable value is named with enough digits to show why it cannot be stored; the
        // other failures name the file.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(Get(), onDisk) << c.what;
        // Write permission is given back after each case so that the next case's Put can overwrite
        // the file.
        std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
}
