#include <gtest/gtest.h>

#include "catalogue_files.h"
#include "solver/integrate.h"
#include "sysdesc/dynsys.h"

using namespace dovev;
using test::ReadSystem;
using test::SystemFiles;

namespace {

const auto& kRussian = test::kRussianCatalogue;
const auto& kEnglish = test::kEnglishCatalogue;

}  // namespace

// Every bundled system runs over its interval with the solver settings its
// default lines ask for, without a stop. The two editions hold the same
// numbers (the system description tests compare them), so each system is
// integrated once, from the Russian edition, after both files have been read.
// The whole catalogue takes a few seconds, so no interval is cut here.
TEST(BundledCatalogueRuns, EverySystemIntegratesOverItsInterval)
{
    const auto english = SystemFiles(kEnglish);
    const auto russian = SystemFiles(kRussian);
    EXPECT_EQ(english.size(), russian.size());
    for (const auto& [name, path] : english)
        ReadSystem(path);
    for (const auto& [name, path] : russian) {
        const TDynSys sys = ReadSystem(path);
        const TSolveOptions options = DefaultSolveOptions(sys);
        long points = 0;
        const TSolveOutcome outcome = Integrate(sys, options, [&](double, std::span<const double>) {
            ++points;
            return true;
        });
        EXPECT_EQ(outcome.Kind, TSolveOutcome::soDone) << name << ": " << outcome.Message;
        EXPECT_EQ(outcome.XReached, options.X1) << name;
        EXPECT_GT(points, 10) << name;
    }
}
