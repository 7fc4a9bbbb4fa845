/*
 * Checks how the method records stored in an atlas row become readable text. A record names the
 * method in a word or two, then lists key=value settings, and may end in "not computed:" with a
 * reason. MethodDescription turns a record into lines in the current language. MethodField and
 * MethodNumber read one setting. RowContradictions lists where λ1 or the dimension disagree with
 * the attractor kind. Russian is the built-in language, so most expected texts are Russian;
 * InEnglish switches to the English language file only while its callback runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "atlas/atlastext.h"
#include "localisation/translate.h"

namespace dovev {
namespace {

// The records as the atlas writes them.
constexpr const char* QrRecord = "qr spectrum rtol=1e-10 method=0 transient=20 time=2000 every=1 "
                                 "integrator=extrapolation error=0.0014648854193519665";
// A failed record: the settings come first, then "not computed:" and the reason, which is read as
// text and not as settings.
constexpr const char* BenettinFailed =
    "benettin two-trajectory rtol=1e-10 method=1 transient=1.2 time=216.00000000000003 "
    "every=0.10800000000000001 d0=1e-06 not computed: the trajectories met or parted for good";

// Runs `check` with the English language file, then goes back to the built-in texts.
template <typename TCheck>
void InEnglish(TCheck check)
{
    StartLocalisationFrom(DOVEV_ENGLISH_LNG);
    check();
    // check() returns normally even after failed EXPECTs, so this line still runs and later tests
    // keep the Russian texts.
    StartLocalisationFrom(DOVEV_RUSSIAN_LNG);
}

bool HasCyrillic(const std::string& text)
{
    // UTF-8 writes the Cyrillic block U+0400–U+04FF with lead bytes D0 to D3. Latin letters, "±"
    // and "λ" never use those bytes, so a hit means Russian text leaked through.
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0xD0 && b <= 0xD3;
    });
}

TEST(MethodDescription, TellsTheRecordInWords)
{
    using TLines = std::vector<std::string>;
    // Each record maps to at most three lines: the method, the settings joined by "; ", and the
    // error or the reason. method=0 reads as explicit Runge-Kutta and method=1 as BDF. 0.0014648…
    // is shown as 0.0015, 216.00000000000003 as 216, and 0.10800000000000001 as 0.108. An unknown
    // key such as next=7 is kept as written, and an empty record gives no lines.
    struct TCase {
        const char* Method;
        TLines Lines;
    } cases[] = {
        {QrRecord,
         {"старший показатель спектра (QR по уравнениям в вариациях)",
          "допуск 1e-10; метод интегрирования явный Рунге-Кутты; переходный участок 20; время "
          "измерения 2000; перенормировка через 1; экстраполяционный интегратор",
          "погрешность ± 0.0015"}},
        {BenettinFailed,
         {"по двум близким траекториям (метод Бенеттина)",
          "допуск 1e-10; метод интегрирования BDF; переходный участок 1.2; время измерения 216; "
          "перенормировка через 0.108; начальное расстояние 1e-06",
          "Не вычислено: траектории слились или разошлись насовсем"}},
        {"not computed: the default orbit failed",
         {"Не вычислено: траектория по умолчанию не построена"}},
        // The solver's own message, and a setting of a newer program, as they are.
        {"benettin two-trajectory next=7 not computed: интегратор не может продолжить",
         {"по двум близким траекториям (метод Бенеттина)", "next=7",
          "Не вычислено: интегратор не может продолжить"}},
        {"qr variational time-direction=0 errors=0.5,inf dimension-error=0.25",
         {"спектр показателей (QR по уравнениям в вариациях)",
          "показатель 0 направления X добавлен",
          "погрешности ± 0.5, inf; погрешность размерности ± 0.25"}},
        {"", {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MethodDescription(c.Method), c.Lines) << c.Method;

    // The same QR record in English gives the same three lines translated, with numbers formatted
    // the same way.
    InEnglish([&] {
        EXPECT_EQ(
            MethodDescription(QrRecord),
            (TLines{"the largest exponent of the spectrum (QR over the variational equations)",
                    "tolerance 1e-10; integration method explicit Runge-Kutta; transient 20; "
                    "time measured 2000; renormalised every 1; extrapolation integrator",
                    "error ± 0.0015"}));
        // Every word the program adds is English; only the solver's message was Russian.
        for (const char* method : {QrRecord, BenettinFailed, cases[2].Method, cases[4].Method})
            for (const std::string& line : MethodDescription(method))
                EXPECT_FALSE(HasCyrillic(line)) << line;
    });
}

// Only the settings before "not computed:" count as keys.
TEST(MethodField, ReadsKeysBeforeTheReason)
{
    // MethodField returns the raw text after "key=".
    EXPECT_EQ(MethodField(QrRecord, "time"), "2000");
    // MethodNumber also parses the text as a number.
    EXPECT_DOUBLE_EQ(*MethodNumber(QrRecord, "error"), 0.0014648854193519665);
    EXPECT_EQ(MethodField(QrRecord, "d0"), std::nullopt);
    // "extrapolation" is no number, so MethodNumber gives nullopt even though the key exists.
    EXPECT_EQ(MethodNumber(QrRecord, "integrator"), std::nullopt);  // not a number
    // "inf" parses to infinity, not nullopt.
    EXPECT_TRUE(std::isinf(*MethodNumber("qr spectrum error=inf", "error")));
    // "X = 0.99" in a reason is no setting.
    EXPECT_EQ(MethodField("benettin two-trajectory not computed: X=0.99", "X"), std::nullopt);
}

TEST(RowContradictions, TellWhereTheNumbersDisagreeWithTheKind)
{
    using TTexts = std::vector<std::string>;
    // Each case gives the row fields RowContradictions reads and the messages expected from them.
    // λ1 passes when it lies within error + 1/T of zero: 0.01 + 1/2000 = 0.0105, so 0.0104 passes
    // and 0.05 does not. With no error key only 1/T = 0.0005 applies, so 0.0003 passes and 0.003
    // does not. The dimension is allowed its dimension-error: 0 + 1.004 is not below 1. Failed,
    // unbounded and not-computed kinds never give messages.
    struct TCase {
        TAttractorKind Kind;
        std::optional<double> Lambda1;
        const char* Lambda1Method;
        std::optional<double> Dimension;
        const char* SpectrumMethod;
        TTexts Texts;
    } cases[] = {
        // λ1 against its error 0.01 and 1/T = 0.0005.
        {TAttractorKind::akFixedPoint,
         0.05,
         "qr spectrum time=2000 error=0.01",
         0,
         "",
         {"неподвижная точка, но λ1 > 0"}},
        {TAttractorKind::akFixedPoint, 0.0104, "qr spectrum time=2000 error=0.01", 0, "", {}},
        {TAttractorKind::akFixedPoint, -0.5, "qr spectrum time=2000 error=0.01", 0, "", {}},
        // An error that is no bound decides nothing.
        {TAttractorKind::akFixedPoint, 5, "qr spectrum time=2000 error=inf", std::nullopt, "", {}},
        // Without an error estimate (two trajectories) 1/T alone.
        {TAttractorKind::akLimitCycle,
         0.0003,
         "benettin two-trajectory time=2000",
         std::nullopt,
         "",
         {}},
        {TAttractorKind::akLimitCycle,
         0.003,
         "benettin two-trajectory time=2000",
         std::nullopt,
         "",
         {"предельный цикл, но λ1 > 0"}},
        {TAttractorKind::akLimitCycle,
         -0.1,
         "qr spectrum time=2000 error=0.001",
         1,
         "dimension-error=0",
         {"предельный цикл, но λ1 < 0"}},
        // A cycle of dimension 0; of dimension 2 (a closed orbit called a limit cycle).
        {TAttractorKind::akClosedOrbit,
         0,
         "qr spectrum time=2000 error=1e-16",
         0,
         "dimension-error=0",
         {"замкнутая орбита, но размерность < 1"}},
        {TAttractorKind::akLimitCycle,
         0.0167,
         "qr spectrum time=2000 error=0.0147",
         2,
         "dimension-error=0",
         {"предельный цикл, но λ1 > 0", "предельный цикл, но размерность > 1"}},
        {TAttractorKind::akLimitCycle,
         -0.0004,
         "qr spectrum time=2000 error=0.0015",
         0,
         "dimension-error=1.004",
         {}},
        {TAttractorKind::akClosedOrbit,
         0,
         "qr spectrum time=2000 error=0.001",
         2,
         "dimension-error=0",
         {}},
        {TAttractorKind::akQuasiPeriodic,
         0,
         "qr spectrum time=2000 error=0.001",
         1.5,
         "dimension-error=0.1",
         {"квазипериодический, но размерность < 2"}},
        {TAttractorKind::akChaotic,
         0.9,
         "qr spectrum time=2000 error=0.01",
         2.06,
         "dimension-error=0.01",
         {}},
        {TAttractorKind::akChaotic,
         0.001,
         "qr spectrum time=2000 error=0.01",
         2.01,
         "dimension-error=0.01",
         {"хаотический, но λ1 ≈ 0"}},
        {TAttractorKind::akChaotic,
         0.9,
         "qr spectrum time=2000 error=0.01",
         1.5,
         "dimension-error=0.1",
         {"хаотический, но размерность < 2"}},
        // A point of a non-autonomous system not yet reached is a curve along X.
        {TAttractorKind::akFixedPoint,
         0,
         "qr spectrum time=2000 error=0 time-direction=0",
         1,
         "time-direction=0 dimension-error=0",
         {}},
        {TAttractorKind::akFixedPoint,
         0,
         "qr spectrum time=2000 error=0",
         1,
         "dimension-error=0",
         {"неподвижная точка, но размерность > 0"}},
        {TAttractorKind::akFailed, 5, "qr spectrum time=2000 error=0", 0, "", {}},
        {TAttractorKind::akUnbounded, 5, "qr spectrum time=2000 error=0", 0, "", {}},
        {TAttractorKind::akNotComputed, 5, "qr spectrum time=2000 error=0", 0, "", {}},
    };
    for (const TCase& c : cases) {
        TAtlasRow row;
        row.Kind = c.Kind;
        row.Lambda1 = c.Lambda1;
        row.Lambda1Method = c.Lambda1Method;
        row.Dimension = c.Dimension;
        row.SpectrumMethod = c.SpectrumMethod;
        // The failure message names the kind, the λ1 record and the dimension, with -1 standing
        // for none.
        EXPECT_EQ(RowContradictions(row), c.Texts)
            << AttractorKindWord(c.Kind) << " " << c.Lambda1Method << " D "
            << c.Dimension.value_or(-1);
    }
    // A point reached on a plane of equilibria (the SIR model's): two exponents decay to zero,
    // and they count in the dimension, 2; one that is negative does not.
    TAtlasRow sir;
    // Each "~0" in the errors list marks an exponent counted as zero. With two marks, dimension 2
    // is accepted for a fixed point. With one mark, the second call expects "> 1".
    sir.Kind = TAttractorKind::akFixedPoint;
    sir.Lambda1 = 0;
    sir.Lambda1Method = "qr spectrum time=2000 error=0.001";
    sir.Spectrum = std::vector<double>{0, 0, -0.0824};
    sir.SpectrumMethod = "errors=0.0009~0,0.0037~0,0.0017 dimension-error=0.058";
    sir.Dimension = 2;
    EXPECT_EQ(RowContradictions(sir), TTexts{});
    sir.Spectrum = std::vector<double>{0, -0.05, -0.0824};
    sir.SpectrumMethod = "errors=0.0009~0,0.0037,0.0017 dimension-error=0.058";
    EXPECT_EQ(RowContradictions(sir), TTexts{"неподвижная точка, но размерность > 1"});
    // Checks that a contradiction message is translated too, while "λ1" stays as written.
    InEnglish([&] {
        TAtlasRow row;
        row.Kind = TAttractorKind::akFixedPoint;
        row.Lambda1 = 0.05;
        row.Lambda1Method = "qr spectrum time=2000 error=0.01";
        EXPECT_EQ(RowContradictions(row), TTexts{"fixed point, but λ1 > 0"});
    });
}

}  // namespace
}  // namespace dovev
