/*
 * Checks the name table: adding a name already present keeps one entry, lookup finds the stored
 * "Y1" from "y1" but never finds the name stored as "ab", names are cut to twenty characters, and
 * a full table of 100 refuses another name and stays unchanged.
 */
#include <gtest/gtest.h>

#include "sysdesc/nametable.h"
#include "sysdesc/textutil.h"

using namespace dovev;

TEST(NameTable, AddFindAndCapacity)
{
    TNameTable table;
    EXPECT_TRUE(AddName(table, "Y1"));
    EXPECT_TRUE(AddName(table, "Y1"));
    EXPECT_EQ(table.Count, 1);
    // Indices start at 1, and 0 means not found.
    EXPECT_EQ(FindName(table, "y1"), 1);
    EXPECT_TRUE(AddName(table, "ab"));  // stored as given: never found again
    EXPECT_EQ(FindName(table, "ab"), 0);
    EXPECT_EQ(FindName(table, "AB"), 0);
    EXPECT_TRUE(AddName(table, "NAME_LONGER_THAN_TWENTY"));
    EXPECT_EQ(table.Items[3].Name.view(), "NAME_LONGER_THAN_TWE");
    // A longer query is cut the same way, so it matches the stored twenty characters.
    EXPECT_EQ(FindName(table, "NAME_LONGER_THAN_TWENTY_TOO"), 3);

    ClearNames(table);
    for (int i = 1; i <= 100; ++i)
        ASSERT_TRUE(AddName(table, "N" + IntStr(i)));
    // The copy lets the test check that the refused add left the last item as it was.
    const TNameTable before = table;
    EXPECT_FALSE(AddName(table, "N101"));
    EXPECT_EQ(table.Count, 100);
    EXPECT_EQ(table.Items[100].Name.view(), before.Items[100].Name.view());
    SetNameValue(table, 7, 2.5);
    EXPECT_EQ(table.Items[7].Value, 2.5);
}
