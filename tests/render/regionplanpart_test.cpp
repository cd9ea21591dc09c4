// The render kind of a region's parts in the plan view: the gradient kind
// for a texture fitted once over the bounds, the plan's shape kind for
// every other kind the view material bound.

#include <gtest/gtest.h>

#include <vector>

#include "render/bodies/accent_maker.h"
#include "render/bodies/regionborder_maker.h"

namespace {

TEST(RegionPlanPartKindTest, FittedTexturesTakeTheGradientKindOthersTheShapeKind) {
  struct Case {
    int bound;
    int expected;
  };
  const std::vector<Case> cases = {
      {81, kAccentPlanGradientKind}, {16, kAccentPlanKind}, {0, kAccentPlanKind},
      {kAccentPlanKind, kAccentPlanKind}, {-1, kAccentPlanKind},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bound);
    EXPECT_EQ(RegionPlanPartKind(c.bound), c.expected);
  }
  EXPECT_EQ(kAccentPlanKind, 26);
  EXPECT_EQ(kAccentPlanGradientKind, 35);
}

}  // namespace
