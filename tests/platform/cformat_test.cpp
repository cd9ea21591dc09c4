#include <gtest/gtest.h>

#include "platform/cformat.h"

TEST(CFormat, FormatsInCLocale) {
  EXPECT_EQ(platform::CFormat("%.2f|%d|%s", 1.5, 42, "x"), QStringLiteral("1.50|42|x"));
}
