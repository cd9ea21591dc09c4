/*
 * Checks lookups by id in the built-in string table, and which lines platform::AddStrings accepts,
 * how it resolves escapes and what it counts.
 */
#include <gtest/gtest.h>

#include "platform/stringtable.h"

TEST(StringTable, ShipsTheProgramsTexts) {
  EXPECT_EQ(platform::LoadString(6056), "Error");
  EXPECT_EQ(platform::LoadString(7195), "Time Remaining: %d Minutes");
  EXPECT_EQ(platform::LoadString(6205),
            "The landscape has been modified.\nDo you want to save your changes?");
  EXPECT_TRUE(platform::LoadString(-5).isEmpty());
  EXPECT_FALSE(platform::HasString(999999));
}

TEST(StringTable, SourceFormatEscapesAndBadLines) {
  int added = platform::AddStrings(
      "# comment\r\n"
      "900001\tArchive\\nSave the active landscape\r\n"
      "\n"
      "900002\ta\\\\b\\tc\n"
      "not a number\tx\n"
      "900003 no tab\n"
      "900004\t\n");
  EXPECT_EQ(added, 3);
  EXPECT_EQ(platform::LoadString(900001), "Archive\nSave the active landscape");
  EXPECT_EQ(platform::LoadString(900002), "a\\b\tc");
  EXPECT_FALSE(platform::HasString(900003));
  EXPECT_TRUE(platform::HasString(900004));
  EXPECT_EQ(platform::LoadString(900004), "");
}
