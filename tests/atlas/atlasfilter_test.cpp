/*
 * Tests the atlas filter language: each filter string goes through TAtlasFilter::Parse, and the
 * result is checked against four fixed rows by listing the names of the rows it matches. Good
 * filters must parse and select exactly the expected rows. Bad filters must fail, give a 1-based
 * character position and a message prefix, and match nothing. Two tests switch localisation with
 * StartLocalisationFrom and end with Russian active, so the tests after them run in the default
 * language.
 */
#include <gtest/gtest.h>

#include <span>

#include "atlas/atlasfilter.h"
#include "localisation/translate.h"

namespace dovev {
namespace {

// Four rows that the filters tell apart.
std::vector<TAtlasRow> Rows()
{
    // Lorenz has three equilibria with a repeated type, and λ1 and dimension are both set, so most
    // numeric filters and the count filter "eq = 3" can single it out.
    TAtlasRow lorenz;
    lorenz.Path = "Хаос/LORENZ.EQN";
    lorenz.Title = "Система Лоренца";
    lorenz.Order = 3;
    lorenz.Kind = TAttractorKind::akChaotic;
    lorenz.Lambda1 = 0.906;
    lorenz.Dimension = 2.06;
    lorenz.EquilibriumCount = 3;
    // Only this row has a plain "saddle", so "types = saddle" picks Lorenz alone: "=" compares
    // whole type words, while "~" finds a part, as "types ~ focus" shows.
    lorenz.EquilibriumTypes = {"saddle", "saddle-focus", "saddle-focus"};

    TAtlasRow rossler;
    rossler.Path = "Хаос/ROSSLER.EQN";
    rossler.Title = "Rössler";
    rossler.Order = 3;
    rossler.Kind = TAttractorKind::akChaotic;
    // This λ1 equals 7.14e-2 exactly, so "l1 < 7.14E-2" matches nothing and "l1 <= +7.14e-2"
    // matches Rössler alone; the pair checks exponent, sign and case in numbers.
    rossler.Lambda1 = 0.0714;
    rossler.Dimension = 2.01;
    rossler.EquilibriumCount = 2;
    rossler.EquilibriumTypes = {"saddle-focus", "saddle-focus"};

    TAtlasRow vdp;
    // No folder in the path, so "folder = \"\"" finds this row alone; the other three lie in
    // "Хаос" or "Механика".
    vdp.Path = "VANDERPOL.EQN";
    vdp.Title = "Осциллятор Ван дер Поля";
    vdp.Order = 2;
    vdp.Kind = TAttractorKind::akLimitCycle;
    // Only the period is set, so λ1 and dimension stay not computed and "dim = none" finds this
    // row along with the broken one.
    vdp.Period = 6.66;
    vdp.EquilibriumCount = 1;
    vdp.EquilibriumTypes = {"unstable focus"};

    // Equilibrium count stays unset here while the Van der Pol row sets 1, so "equilibria = none"
    // finds only this row.
    TAtlasRow broken;  // nothing computed
    broken.Path = "Механика/BROKEN.EQN";
    broken.Title = "Сломанная";
    broken.Kind = TAttractorKind::akFailed;
    return {lorenz, rossler, vdp, broken};
}

// Builds the rows afresh for each call and joins the matching names in Rows() order, so an
// expected string lists names in that order and is empty when nothing matches.
std::string Matching(const TAtlasFilter& filter)
{
    std::string names;
    for (const TAtlasRow& row : Rows())
        if (filter.Matches(row))
            names += (names.empty() ? "" : " ") + row.Name();
    return names;
}

TEST(AtlasFilter, GoodFilters)
{
    struct TCase {
        const char* Filter;
        const char* Rows;
    } cases[] = {
        {"", "LORENZ ROSSLER VANDERPOL BROKEN"},
        {"   ", "LORENZ ROSSLER VANDERPOL BROKEN"},
        {"kind = chaotic and dim < 2.1", "LORENZ ROSSLER"},
        {"kind = chaotic and dim < 2.05", "ROSSLER"},
        {"KIND = Chaotic AND Dim <= 2.06", "LORENZ ROSSLER"},
        {"kind != chaotic", "VANDERPOL BROKEN"},
        {"kind = limit-cycle or kind = failed", "VANDERPOL BROKEN"},
        // "and" binds first, brackets change it.
        {"kind = failed or kind = chaotic and l1 > 0.5", "LORENZ BROKEN"},
        {"(kind = failed or kind = chaotic) and l1 > 0.5", "LORENZ"},
        // Not computed: no comparison holds there, "none" finds it.
        {"dim > 0", "LORENZ ROSSLER"},
        {"dim < 100", "LORENZ ROSSLER"},
        {"dim = none", "VANDERPOL BROKEN"},
        {"lambda1 != none", "LORENZ ROSSLER"},
        {"period >= 6.66", "VANDERPOL"},
        {"period > 6.66", ""},
        {"order = 2", "VANDERPOL"},
        {"order >= 3 and eq = 3", "LORENZ"},
        {"equilibria = none", "BROKEN"},
        {"l1 > -1e-3", "LORENZ ROSSLER"},
        {"l1 < 7.14E-2", ""},
        {"l1 <= +7.14e-2", "ROSSLER"},
        {"types = saddle", "LORENZ"},
        {"types = \"unstable focus\"", "VANDERPOL"},
        {"types != saddle-focus", "VANDERPOL"},
        {"types ~ focus", "LORENZ ROSSLER VANDERPOL"},
        {"folder = хаос", "LORENZ ROSSLER"},
        {"folder = \"\"", "VANDERPOL"},
        {"title ~ лоренца", "LORENZ"},
        {"title ~ \"дер поля\"", "VANDERPOL"},
        {"name = vanderpol", "VANDERPOL"},
        {"kind = none", ""},
    };
    // Both checks run even when parsing fails, so a bad good-filter shows its error and its wrong
    // matches at once.
    for (const TCase& c : cases) {
        const TAtlasFilter filter = TAtlasFilter::Parse(c.Filter);
        EXPECT_TRUE(filter.Ok()) << c.Filter << ": " << filter.Error();
        EXPECT_EQ(Matching(filter), c.Rows) << c.Filter;
    }
}

TEST(AtlasFilter, BadFiltersSayWhere)
{
    // Positions point at the offending token or one past the end: "kind =" has six characters, so
    // the missing kind is reported at 7, and "dim < 2 and" at 12.
    struct TCase {
        const char* Filter;
        int Position;  // 1-based character
        const char* Error;
    } cases[] = {
        {"kind", 5, "ожидается операция"},
        {"kind =", 7, "ожидается вид аттрактора"},
        {"kind = strange", 8, "ожидается вид аттрактора"},
        {"kind = предельный", 8, "ожидается вид аттрактора"},
        {"kind = предельный точка", 8, "ожидается вид аттрактора"},
        {"colour = red", 1, "неизвестное поле \"colour\""},
        {"dim < abc", 7, "ожидается число"},
        {"dim < 2.1.3", 7, "\"2.1.3\" не число"},
        {"dim < 1e999", 7, "\"1e999\" не число"},
        {"dim < 2 and", 12, "ожидается поле"},
        {"dim < 2 or or", 12, "ожидается поле перед \"or\""},
        {"dim < 2 dim > 1", 9, "ожидается \"and\" или \"or\""},
        {"(dim < 2", 1, "эта скобка не закрыта"},
        {"(dim < 2 dim", 10, "ожидается \")\""},
        {"dim < 2)", 8, "закрывающая скобка без открывающей"},
        {"kind < chaotic", 6, "\"kind\" допускает только = и !="},
        {"title < a", 7, "\"title\" допускает только = и !="},
        {"dim ~ 2", 5, "\"~\" только для текстов"},
        {"dim ! 2", 5, "\"!\" без \"=\""},
        {"dim < none", 7, "\"none\" допускает только = и !="},
        {"title = \"open", 9, "кавычки не закрыты"},
        {"title = none", 9, "\"title\" есть всегда"},
        {"dim = 2 & kind = chaotic", 9, "непонятный знак \"&\""},
        // Positions count characters, not bytes.
        {"title ~ \"ё\" ии", 13, "ожидается \"and\" или \"or\""},
        {"kind = хаотический dim", 20, "ожидается \"and\" или \"or\""},
    };
    for (const TCase& c : cases) {
        const TAtlasFilter filter = TAtlasFilter::Parse(c.Filter);
        EXPECT_FALSE(filter.Ok()) << c.Filter;
        EXPECT_EQ(filter.ErrorPosition(), c.Position) << c.Filter << ": " << filter.Error();
        // rfind with start 0 succeeds only at 0, so this checks that the message begins with the
        // expected text; any tail, such as the list of kinds, is left free.
        EXPECT_EQ(filter.Error().rfind(c.Error, 0), 0u) << c.Filter << ": " << filter.Error();
        // A filter that failed to parse must select no row.
        EXPECT_EQ(Matching(filter), "") << c.Filter;
    }
}

// The messages are the program's texts: Russian, and English with the English language file.
TEST(AtlasFilter, ErrorsSpeakTheLanguageOfTheProgram)
{
    // Parses anew on each call, so the message is built in whatever language is active at that
    // moment.
    const auto error = [](const char* text) { return TAtlasFilter::Parse(text).Error(); };
    EXPECT_EQ(error("dim <"), "ожидается число, а условие кончилось");
    EXPECT_EQ(error("kind = x"), "ожидается вид аттрактора: неподвижная точка, предельный цикл, "
                                 "замкнутая орбита, квазипериодический, хаотический, "
                                 "неограниченный, сбой, none");
    // The English messages are only gathered here; Russian is restored before any assertion.
    StartLocalisationFrom(DOVEV_ENGLISH_LNG);
    const std::string english[] = {error("dim <"), error("colour = red"), error("kind = x"),
                                   error("dim < 2.1.3"), error("(dim < 2")};
    StartLocalisationFrom(DOVEV_RUSSIAN_LNG);
    EXPECT_EQ(english[0], "a number expected, but the filter ends here");
    EXPECT_EQ(english[1], "unknown field \"colour\"");
    EXPECT_EQ(english[2], "a kind expected: fixed point, limit cycle, closed orbit, "
                          "quasi-periodic, chaotic, unbounded, failed, none");
    EXPECT_EQ(english[3], "\"2.1.3\" is not a number");
    EXPECT_EQ(english[4], "this bracket is not closed");
}

// The table shows the kinds and the equilibrium types in the language of the program: a filter
// takes those names as well as the file's words. The kinds' Russian names hold in either.
TEST(AtlasFilter, TakesTheNamesTheTableShows)
{
    struct TCase {
        const char* Filter;
        const char* Rows;
    };
    // These filters must work in both languages, because the kinds' Russian names and the file's
    // words hold in either.
    const TCase everywhere[] = {
        {"kind = хаотический", "LORENZ ROSSLER"},
        {"kind != ХАОТИЧЕСКИЙ", "VANDERPOL BROKEN"},
        {"kind = предельный цикл or kind = сбой", "VANDERPOL BROKEN"},
        {"kind = \"предельный цикл\" and eq = 1", "VANDERPOL"},
        {"kind = limit cycle", "VANDERPOL"},
        {"kind = Limit-Cycle", "VANDERPOL"},
        {"types ~ focus", "LORENZ ROSSLER VANDERPOL"},
    };
    // The Russian equilibrium type names are checked only while Russian is active.
    const TCase russian[] = {
        {"types = седло", "LORENZ"},
        {"types = \"неустойчивый фокус\"", "VANDERPOL"},
        {"types ~ фокус", "LORENZ ROSSLER VANDERPOL"},
    };
    // Switches the language before parsing, because the accepted names depend on the active
    // language.
    const auto check = [](const char* language, std::span<const TCase> cases) {
        StartLocalisationFrom(language);
        for (const TCase& c : cases) {
            const TAtlasFilter filter = TAtlasFilter::Parse(c.Filter);
            EXPECT_TRUE(filter.Ok()) << language << " " << c.Filter << ": " << filter.Error();
            EXPECT_EQ(Matching(filter), c.Rows) << language << " " << c.Filter;
        }
    };
    check(DOVEV_ENGLISH_LNG, everywhere);
    check(DOVEV_RUSSIAN_LNG, everywhere);
    // Running Russian last leaves it active for the tests that follow.
    check(DOVEV_RUSSIAN_LNG, russian);
}

}  // namespace
}  // namespace dovev
