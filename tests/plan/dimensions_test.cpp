// What both plan dimensions (linear and radial) do alike with their points:
// a new transform, or one baked into the points, moves the whole measure
// without changing it, and their points are moved only, never added,
// removed or reshaped by the outline tools.

#include <gtest/gtest.h>

#include <QString>
#include <utility>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "objects/plan/caddim.h"
#include "objects/plan/cadradialdim.h"
#include "plan/plansupport.h"

namespace {

// A linear dimension 120 long at z = 30 over a segment on z = 0.
struct Linear {
  static CadDim* Make(PlanScene& scene) {
    auto* dim = scene.Create<CadDim>(kClassCadDim);
    dim->InitFromPoints({{0, 0, 0}, {0, 0, 30}, {120, 0, 30}, {120, 0, 0}});
    return dim;
  }
};

// A radius of 120 about the origin, labelled at (200, 0, 60).
struct Radial {
  static CadRadialDim* Make(PlanScene& scene) {
    auto* dim = scene.Create<CadRadialDim>(kClassCadRadialDim);
    dim->InitFromPoints({0, 0, 0}, {120, 0, 0}, {200, 0, 60});
    return dim;
  }
};

template <class Kind>
class DimensionsTest : public testing::Test {
 protected:
  FakeApp app_;
  PlanMainView view_;
  PlanScene scene_;
};

using Kinds = testing::Types<Linear, Radial>;
TYPED_TEST_SUITE(DimensionsTest, Kinds);

std::vector<Point3> PointsOf(const Object& object) {
  std::vector<Point3> points;
  object.GetShape()->GetFirstCurvePoints(points);
  return points;
}

TYPED_TEST(DimensionsTest, ANewOrBakedTransformMovesTheWholeMeasure) {
  const Point3 offset(40, 0, -25);
  const Matrix4 move = Matrix4::Translation(offset.x, offset.y, offset.z);
  const struct {
    const char* name;
    bool baked;
  } cases[] = {{"set", false}, {"baked", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* dim = TypeParam::Make(this->scene_);
    const QString text = dim->GetDisplayText();
    const BoundingBox bounds = dim->GetBounds();
    const std::vector<Point3> points = PointsOf(*dim);
    ASSERT_FALSE(text.isEmpty());

    if (c.baked)
      dim->BakeTransform(move);
    else
      dim->SetMatrix(move);

    // A baked move goes into the points and leaves the transform as it was.
    ExpectNear(dim->GetMatrix().GetTranslation(), c.baked ? Point3() : offset);
    const std::vector<Point3> moved = PointsOf(*dim);
    ASSERT_EQ(moved.size(), points.size());
    for (size_t i = 0; i < moved.size(); ++i) ExpectNear(moved[i], points[i] + offset);
    // The measure is rebuilt where the points went, and reads the same.
    ExpectNear(dim->GetBounds().min, bounds.min + offset);
    ExpectNear(dim->GetBounds().max, bounds.max + offset);
    EXPECT_EQ(dim->GetDisplayText(), text);
  }
}

TYPED_TEST(DimensionsTest, PointsAreMovedButNeverAddedRemovedOrReshaped) {
  auto* dim = TypeParam::Make(this->scene_);
  const size_t count = PointsOf(*dim).size();
  EXPECT_EQ(dim->InsertSubObject(Point3(60, 0, 0), MakeSubObjectId(0, 0, 0), nullptr), -1);
  dim->DeleteSubObjects({MakeSubObjectId(0, 0, 1)}, nullptr);
  EXPECT_EQ(PointsOf(*dim).size(), count);

  const std::vector<std::pair<Object*, int32_t>> points = {{dim, MakeSubObjectId(0, 0, 1)}};
  EXPECT_FALSE(dim->CanDeleteSubObjects(points));
  EXPECT_FALSE(dim->CanEditShape());
  EXPECT_FALSE(dim->CanSplitAt(MakeSubObjectId(0, 0, 1)));
  EXPECT_FALSE(dim->CanJoin(0, *dim, 0));
  EXPECT_FALSE(dim->CanFillet());
  EXPECT_FALSE(dim->CanChamfer());
  EXPECT_FALSE(dim->CanOffset());
}

}  // namespace
