// The word wrap of the tooltips' lines, with a measure of one pixel for a
// plain character and two for a bold one.
#include <gtest/gtest.h>

#include <vector>

#include "platform/tooltipmarkup.h"

namespace {

int TooltipMarkupTestMeasure(const QString& text, bool bold) {
  return int(text.size()) * (bold ? 2 : 1);
}

TEST(ToolTipWrap, BreaksBeforeWordsWhoseInkDoesNotFit) {
  auto word = [](int x, const char* text, bool bold) {
    return ToolTipWord{x, QString::fromUtf8(text), bold};
  };
  using Rows = std::vector<ToolTipWrappedRow>;
  struct Case {
    const char* text;
    int width;
    Rows expected;
  };
  const std::vector<Case> cases = {
      {"", 10, {{}}},
      {"aa bb", 5, {{word(0, "aa ", false), word(3, "bb", false)}}},
      // The trailing space does not count against the width.
      {"aa bb ", 5, {{word(0, "aa ", false), word(3, "bb ", false)}}},
      {"aa bb", 4, {{word(0, "aa ", false)}, {word(0, "bb", false)}}},
      // A word wider than a row gets a row of its own.
      {"toolongword x", 4, {{word(0, "toolongword ", false)}, {word(0, "x", false)}}},
      // A run's leading space stays with the row before the break.
      {"a <b>bb</b> c",
       6,
       {{word(0, "a ", false), word(2, "bb", true), word(6, " ", false)}, {word(0, "c", false)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<ToolTipLine> lines = ParseToolTipMarkup(QString::fromUtf8(c.text));
    const ToolTipLine line = lines.empty() ? ToolTipLine() : lines.front();
    EXPECT_EQ(WrapToolTipLine(line, c.width, TooltipMarkupTestMeasure), c.expected);
  }
}

}  // namespace
