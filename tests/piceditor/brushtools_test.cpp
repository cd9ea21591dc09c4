// The painting tools: where a stroke stamps, and the clone tool's source.
#include <gtest/gtest.h>

#include "piceditor/tools/brushstroke.h"

namespace {

using dantrel::BrushStampRect;
using dantrel::BrushStampsAlong;
using dantrel::CloneSource;

TEST(DantrelBrushStroke, StampsEveryQuarterDiameterAlongTheMove) {
  // A 100-pixel drag with a 16-pixel brush: one stamp every 4 pixels, the
  // last one on the pointer.
  const auto stamps = BrushStampsAlong(QPoint(10, 20), QPoint(110, 20), 16);
  ASSERT_EQ(stamps.size(), 25u);
  for (size_t i = 0; i < stamps.size(); ++i)
    EXPECT_EQ(stamps[i], QPoint(10 + 4 * int(i + 1), 20)) << i;
}

TEST(DantrelBrushStroke, ShortMovesWaitAndDiagonalsRoundHalfAway) {
  struct Case {
    QPoint from, to;
    int diameter;
    std::vector<QPoint> stamps;
  };
  const Case cases[] = {
      // Less than a step: nothing yet.
      {{0, 0}, {3, 0}, 16, {}},
      {{0, 0}, {0, 0}, 1, {}},
      // Exactly one step.
      {{0, 0}, {0, -4}, 16, {{0, -4}}},
      // One and a half steps: one stamp, the rest waits.
      {{0, 0}, {-6, 0}, 16, {{-4, 0}}},
      // Diagonal with a 4-pixel brush (step 1): (0.707, 0.707) and (1.414,
      // 1.414) both round to (1, 1); the remaining 0.83 waits.
      {{0, 0}, {2, 2}, 4, {{1, 1}, {1, 1}}},
      // Negative half-way points round away from zero: step 0.5 from 0 to -1.
      {{0, 0}, {-1, 0}, 2, {{-1, 0}, {-1, 0}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BrushStampsAlong(c.from, c.to, c.diameter), c.stamps)
        << c.from.x() << "," << c.from.y() << " -> " << c.to.x() << "," << c.to.y();
  }
}

TEST(DantrelBrushStroke, StampRectIsCentredWithHalvesTruncated) {
  EXPECT_EQ(BrushStampRect(QPoint(10, 10), QSize(24, 24)), QRect(-2, -2, 24, 24));
  EXPECT_EQ(BrushStampRect(QPoint(10, 10), QSize(9, 9)), QRect(6, 6, 9, 9));
  EXPECT_EQ(BrushStampRect(QPoint(0, 5), QSize(9, 10)), QRect(-4, 0, 9, 10));
}

TEST(DantrelCloneSource, OffsetFixedAtFirstStrokeAfterAPick) {
  CloneSource clone;
  // A new tool clones from 50 pixels up and to the left.
  EXPECT_TRUE(clone.IsOffsetFixed());
  EXPECT_FALSE(clone.StartStroke(QPoint(200, 200)));
  EXPECT_EQ(clone.SourceFor(QPoint(200, 200)), QPoint(150, 150));

  clone.Pick(QPoint(100, 100));
  EXPECT_FALSE(clone.IsOffsetFixed());
  EXPECT_TRUE(clone.StartStroke(QPoint(300, 200)));
  EXPECT_EQ(clone.Offset(), QPoint(-200, -100));
  EXPECT_EQ(clone.SourceFor(QPoint(300, 200)), QPoint(100, 100));
  // Later strokes keep the offset until the next pick.
  EXPECT_FALSE(clone.StartStroke(QPoint(10, 10)));
  EXPECT_EQ(clone.SourceFor(QPoint(10, 10)), QPoint(-190, -90));
  clone.Pick(QPoint(5, 6));
  EXPECT_TRUE(clone.StartStroke(QPoint(10, 10)));
  EXPECT_EQ(clone.SourceFor(QPoint(10, 10)), QPoint(5, 6));
}

}  // namespace
