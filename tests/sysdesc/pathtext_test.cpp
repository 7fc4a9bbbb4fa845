#include <gtest/gtest.h>

#include "sysdesc/pathtext.h"

using namespace dovev;

// Paths are Linux paths here: "/" is the delimiter and ":" an ordinary byte.
TEST(PathTexts, ExtensionsNeverReplaced)
{
    EXPECT_FALSE(HasExt("/DIR.OLD/FILE"));
    EXPECT_EQ(DefaultExt("/DIR.OLD/FILE", "EQN"), "/DIR.OLD/FILE.EQN");
    EXPECT_EQ(DefaultExt("A.TXT", "EQN"), "A.TXT");
    EXPECT_EQ(DefaultExt("A.", "EQN"), "A.");
    EXPECT_EQ(ExtOfPath("A."), "");
    EXPECT_EQ(ExtOfPath("A.EQN"), "EQN");
    EXPECT_EQ(ExtOfPath("A.TEXT"), "TEX");
    std::size_t point = 99;
    EXPECT_FALSE(HasExt("NOPOINT", point));
    EXPECT_EQ(point, 0u);
    EXPECT_TRUE(HasExt("a/b.c", point));
    EXPECT_EQ(point, 4u);
    // A long directory name with a point is not an extension of the file in it.
    EXPECT_FALSE(HasExt("/cat.alogue" + std::string(100, 'x') + "/FILE"));
}

TEST(PathTexts, NamesAndDirectories)
{
    EXPECT_EQ(DirOfPath("KLV.LNG"), "");
    EXPECT_EQ(DirOfPath("/KLV.LNG"), "/");
    EXPECT_EQ(DirOfPath("/PROG/KLV.LNG"), "/PROG");
    EXPECT_EQ(DirOfPath("C:/KLV.LNG"), "C:");  // no drive letters here
    EXPECT_EQ(NameOfPath("/PROG/KLV.LNG"), "KLV.LNG");
    EXPECT_EQ(NameOfPath("C:KLV.LNG"), "C:KLV.LNG");
    const std::string longName(300, 'n');
    EXPECT_EQ(NameOfPath("/d/" + longName), longName);  // long names keep working
    EXPECT_EQ(AddBackslash(""), "");
    EXPECT_EQ(AddBackslash("/X"), "/X/");
    EXPECT_EQ(AddBackslash("/X/"), "/X/");
}
