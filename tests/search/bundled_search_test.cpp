#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "cli_fixture.h"

namespace fs = std::filesystem;

namespace {

// The file names (without folder) of the systems a search of the bundled
// catalogue finds.
std::set<std::string> Found(const fs::path& root, const dovev::cli::Args& where)
{
    dovev::cli::Args args{root.string()};
    args.insert(args.end(), where.begin(), where.end());
    const auto run = dovev::cli::test::RunCli("search", args);
    EXPECT_EQ(run.status, 0) << run.err;
    std::set<std::string> names;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        const std::string caption = line.substr(0, line.find('\t'));
        names.insert(fs::path(caption).filename().string());
    }
    return names;
}

const fs::path kEditions[] = {
    fs::path(DOVEV_SOURCE_DIR) / "resources" / "catalogue",
    fs::path(DOVEV_SOURCE_DIR) / "resources" / "catalogue-en",
};

}  // namespace

// Every system whose default lines ask for a stiff method, in both editions.
TEST(BundledCatalogueSearch, FindsAllStiffSystems)
{
    const std::set<std::string> stiff = {"HIRES",    "OREGON",   "OREGON2",
                                         "ROBERTSN", "STICKSLP", "VDPSTIFF"};
    for (const fs::path& root : kEditions)
        EXPECT_EQ(Found(root, {"--where", "12:0:yes"}), stiff) << root;
}

// Every autonomous system whose right-hand sides are polynomials of degree 2
// in the variables (parameters count as constants): the quadratic chaotic
// flows, the mass-action kinetics and the epidemic and competition models.
TEST(BundledCatalogueSearch, FindsAllAutonomousQuadraticSystems)
{
    const std::set<std::string> quadratic = {
        // Biology and medicine
        "COMPET", "LOGISTIC", "LOTKA", "LVLOGIST", "MAYLEON", "ROSSMAC", "SEIR", "SIR", "SIRS",
        "SIRVITAL", "VANO4",
        // Chaotic flows
        "BURKESHW", "CHEN", "DADRAS", "GENESIO", "HALVORSN", "LIU", "LORENZ", "LORENZTR", "LU",
        "NEWTONL", "NOSEHOOV", "ROSSHYP", "ROSSLER", "ROSSLER2", "RUCKLIDG", "SHIMIZU", "SPROTTA",
        "SPROTTB", "SPROTTC", "SPROTTD", "SPROTTE", "SPROTTF", "SPROTTG", "SPROTTH", "SPROTTI",
        "SPROTTJ", "SPROTTK", "SPROTTL", "SPROTTM", "SPROTTN", "SPROTTO", "SPROTTP", "SPROTTQ",
        "SPROTTR", "SPROTTS",
        // Chemistry
        "HIRES", "LOTKAREA", "MICHMENT", "OREGON", "ROBERTSN",
        // Climate and geophysics (STOMMEL's ABS(Y1-Y2) counts as degree 1)
        "LOR96_20", "LORENZ84", "LORENZ96", "LORSTENF", "RIKITAKE", "STOMMEL", "VALLIS",
        // Economics
        "BASS", "FINCHAOS", "GOODWINE",
        // Higher-order equations
        "BLASIUS", "HIEMENZ", "JERK",
        // Mechanics (FALLDRAG's drag Y2*ABS(Y2) is of degree 2 as well)
        "EULERTOP", "FALLDRAG", "FPUCHAIN", "HENHEIL"};
    for (const fs::path& root : kEditions)
        EXPECT_EQ(Found(root, {"--where", "3:0:yes", "--where", "10:0:2"}), quadratic) << root;
}
