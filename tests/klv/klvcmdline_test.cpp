#include <gtest/gtest.h>

#include "klv/klvcmdline.h"

using namespace dovev;

TEST(KlvCommandLine, SwitchesInAnyOrderAndCase)
{
    using Args = std::vector<std::string>;
    const struct {
        Args args;
        bool noWelcome;
        int mode;
        std::string cfg, system;
        Args unknown, extra;
    } cases[] = {
        // What the catalogue passes, each piece one argument.
        {{"/NW", "/IG800", "/C_default.cfg", "/data/my systems/LORENZ.EQN"},
         true,
         2,
         "_default.cfg",
         "/data/my systems/LORENZ.EQN",
         {},
         {}},
        {{"LORENZ.EQN"}, false, 0, "", "LORENZ.EQN", {}, {}},
        {{"/c_default.cfg", "/ig1280", "/nw", "sys.eqn"},
         true,
         4,
         "_default.cfg",
         "sys.eqn",
         {},
         {}},
        {{"/Ig640", "sys.eqn"}, false, 1, "", "sys.eqn", {}, {}},
        {{"/IG1024", "/cdir/My Cfg.bin", "sys.eqn"}, false, 3, "dir/My Cfg.bin", "sys.eqn", {}, {}},
        {{"sys.eqn", "/NW"}, true, 0, "", "sys.eqn", {}, {}},  // the file need not come last
        // A later mode switch wins; an unknown size is an unknown switch.
        {{"/IG640", "/IG1280", "/IG900", "a.eqn"}, false, 4, "", "a.eqn", {"/IG900"}, {}},
        {{"/X", "/C", "a.eqn", "b.eqn"}, false, 0, "", "a.eqn", {"/X", "/C"}, {"b.eqn"}},
        // The last place takes any path, also one that looks like a switch ...
        {{"/NW", "/cache/x.eqn"}, true, 0, "", "/cache/x.eqn", {}, {}},
        // ... but not one of the flags, and not once a file was named.
        {{"/NW"}, true, 0, "", "", {}, {}},
        {{"a.eqn", "/cfg"}, false, 0, "fg", "a.eqn", {}, {}},
        {{}, false, 0, "", "", {}, {}},
    };
    for (const auto& c : cases) {
        const TKlvCommandLine line = ParseKlvCommandLine(c.args);
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        EXPECT_EQ(line.NoWelcome, c.noWelcome) << shown;
        EXPECT_EQ(line.Mode, c.mode) << shown;
        EXPECT_EQ(line.CfgFile, c.cfg) << shown;
        EXPECT_EQ(line.SystemFile, c.system) << shown;
        EXPECT_EQ(line.UnknownSwitches, c.unknown) << shown;
        EXPECT_EQ(line.ExtraFiles, c.extra) << shown;
    }
}
