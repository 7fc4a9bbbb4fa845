/*
 * Checks that DesktopOpenCommand hands the link to its program as exactly one argument, never
 * split at blanks or semicolons and never expanded by a shell, using each platform's own set of
 * cases.
 */
#include "platform/desktop.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopOpenCommandTest, TheLinkIsOneArgument)
{
    struct Case {
        const char* link;
        const char* argument;
    };
#ifdef _WIN32
    const Case cases[] = {{"www.a.org", "www.a.org"}, {"http://a.org/a b;c", "http://a.org/a b;c"}};
#else
    const Case cases[] = {
        {"http://a.org/a b;c $(x)", "http://a.org/a b;c $(x)"},
        {"https://a.org", "https://a.org"},
        {"www.a.org/x", "http://www.a.org/x"},  // the handler would take it for a file
        {"WWW.A.ORG", "http://WWW.A.ORG"},
        {"/home/u/guide.pdf", "/home/u/guide.pdf"},
    };
#endif
    for (const Case& c : cases) {
        const dovev::platform::TCommand command = dovev::platform::DesktopOpenCommand(c.link);
        EXPECT_FALSE(command.Program.empty());
        EXPECT_EQ(command.Args, std::vector<std::string>{c.argument}) << c.link;
    }
}

}  // namespace
