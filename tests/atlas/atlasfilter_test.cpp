#include <gtest/gtest.h>

#include "atlas/atlasfilter.h"

namespace dovev {
namespace {

// Four rows that the filters tell apart.
std::vector<TAtlasRow> Rows()
{
    TAtlasRow lorenz;
    lorenz.Path = "Хаос/LORENZ.EQN";
    lorenz.Title = "Система Лоренца";
    lorenz.Order = 3;
    lorenz.Kind = TAttractorKind::akChaotic;
    lorenz.Lambda1 = 0.906;
    lorenz.Dimension = 2.06;
    lorenz.EquilibriumCount = 3;
    lorenz.EquilibriumTypes = {"saddle", "saddle-focus", "saddle-focus"};

    TAtlasRow rossler;
    rossler.Path = "Хаос/ROSSLER.EQN";
    rossler.Title = "Rössler";
    rossler.Order = 3;
    rossler.Kind = TAttractorKind::akChaotic;
    rossler.Lambda1 = 0.0714;
    rossler.Dimension = 2.01;
    rossler.EquilibriumCount = 2;
    rossler.EquilibriumTypes = {"saddle-focus", "saddle-focus"};

    TAtlasRow vdp;
    vdp.Path = "VANDERPOL.EQN";
    vdp.Title = "Осциллятор Ван дер Поля";
    vdp.Order = 2;
    vdp.Kind = TAttractorKind::akLimitCycle;
    vdp.Period = 6.66;
    vdp.EquilibriumCount = 1;
    vdp.EquilibriumTypes = {"unstable focus"};

    TAtlasRow broken;  // nothing computed
    broken.Path = "Механика/BROKEN.EQN";
    broken.Title = "Сломанная";
    broken.Kind = TAttractorKind::akFailed;
    return {lorenz, rossler, vdp, broken};
}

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
    for (const TCase& c : cases) {
        const TAtlasFilter filter = TAtlasFilter::Parse(c.Filter);
        EXPECT_TRUE(filter.Ok()) << c.Filter << ": " << filter.Error();
        EXPECT_EQ(Matching(filter), c.Rows) << c.Filter;
    }
}

TEST(AtlasFilter, BadFiltersSayWhere)
{
    struct TCase {
        const char* Filter;
        int Position;  // 1-based character
        const char* Error;
    } cases[] = {
        {"kind", 5, "an operator expected"},
        {"kind =", 7, "a kind expected"},
        {"kind = strange", 8, "a kind expected"},
        {"colour = red", 1, "unknown field \"colour\""},
        {"dim < abc", 7, "a number expected"},
        {"dim < 2.1.3", 7, "\"2.1.3\" is not a number"},
        {"dim < 1e999", 7, "\"1e999\" is not a number"},
        {"dim < 2 and", 12, "a field expected"},
        {"dim < 2 or or", 12, "a field expected"},
        {"dim < 2 dim > 1", 9, "\"and\" or \"or\" expected"},
        {"(dim < 2", 1, "this \"(\" is not closed"},
        {"(dim < 2 dim", 10, "\")\" expected"},
        {"dim < 2)", 8, "a \")\" without its \"(\""},
        {"kind < chaotic", 6, "\"kind\" takes only = and !="},
        {"title < a", 7, "\"title\" takes only = and !="},
        {"dim ~ 2", 5, "\"~\" is for texts only"},
        {"dim ! 2", 5, "\"!\" without \"=\""},
        {"dim < none", 7, "\"none\" takes only = and !="},
        {"title = \"open", 9, "the quotes are not closed"},
        {"title = none", 9, "\"title\" is always there"},
        {"dim = 2 & kind = chaotic", 9, "unexpected \"&\""},
        // Positions count characters, not bytes.
        {"title ~ \"ё\" ии", 13, "\"and\" or \"or\" expected"},
    };
    for (const TCase& c : cases) {
        const TAtlasFilter filter = TAtlasFilter::Parse(c.Filter);
        EXPECT_FALSE(filter.Ok()) << c.Filter;
        EXPECT_EQ(filter.ErrorPosition(), c.Position) << c.Filter << ": " << filter.Error();
        EXPECT_EQ(filter.Error().rfind(c.Error, 0), 0u) << c.Filter << ": " << filter.Error();
        EXPECT_EQ(Matching(filter), "") << c.Filter;
    }
}

}  // namespace
}  // namespace dovev
