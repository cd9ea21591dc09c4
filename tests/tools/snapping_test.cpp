// The application's snapping services end to end: Scene::SnapPoint over
// the settings and the main view, with an outlined object offering its
// corners, midpoints and edges; the last query kept for the snap tip; and
// the registrations handed back on uninstall.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/snapping.h"
#include "geometry/shape.h"
#include "geometry/shapedraw.h"
#include "render/snapquery.h"
#include "tools/toolhooks.h"
#include "transformtest.h"

namespace {

using transformtest::TransformToolTest;

// A closed outline on the ground.
class Bed : public transformtest::OutlineObject<kClassFence> {
 public:
  using OutlineObject::OutlineObject;
};

// The corners of the bed lie off the 24-inch grid.
constexpr float kLeft = 605.0f, kTop = 607.0f, kRight = 705.0f, kBottom = 707.0f;

class SnappingTest : public TransformToolTest {
 public:
  SnappingTest() {
    registry.Register(&bedCreator);
    InstallSnapping();
    settings.snapEnabled = true;
    bed = static_cast<Bed*>(table.CreateControl(Bed::kClassId));
    const std::vector<Point3> corners = {Point3(kLeft, 0, kTop), Point3(kRight, 0, kTop),
                                         Point3(kRight, 0, kBottom), Point3(kLeft, 0, kBottom)};
    bed->shape.SetFromPoints(kIdentityMatrix, corners, {}, true);
    bed->shape.UpdateOutline(0, 0.0f, 1000.0f, false, 0.0f);
    scene->AddObject(bed, true);
  }
  ~SnappingTest() override { UninstallSnapping(); }

  Point3 Snap(const Point3& point, int kinds, bool* snapped = nullptr) {
    Point3 out;
    const bool result = scene->SnapPoint(out, point, kinds);
    if (snapped) *snapped = result;
    return out;
  }

  ClassCreator<Bed> bedCreator;
  Bed* bed = nullptr;
};

constexpr int kAllKinds = -1;

TEST_F(SnappingTest, SnapPointFindsCornersMidpointsAndTheGrid) {
  // The view shows about half a pixel per inch: the 25-pixel tolerance
  // reaches some 50 inches.
  const ScreenPoint a = view->ProjectToScreen(Point3(600, 0, 600));
  const ScreenPoint b = view->ProjectToScreen(Point3(700, 0, 600));
  ASSERT_NEAR(std::abs(b.x - a.x), 48, 4);

  struct Case {
    const char* name;
    Point3 cursor;
    int kinds;
    int32_t kind;
    Point3 expected;
  };
  const std::vector<Case> cases = {
      {"corner beats the nearer-by grid point", {606, 0, 609}, kAllKinds, SnapKind::Point,
       {kLeft, 0, kTop}},
      {"cursor height kept", {704, 30, 706}, kAllKinds, SnapKind::Point, {kRight, 30, kBottom}},
      {"midpoint of the top edge", {655, 0, 609}, kAllKinds, SnapKind::Midpoint,
       {655, 0, kTop}},
      {"grid away from the bed", {507, 0, 501}, kAllKinds, SnapKind::Grid, {504, 0, 504}},
      {"grid only", {606, 0, 609}, SnapKind::Grid, SnapKind::Grid, {600, 0, 600}},
      {"edge only", {640, 0, 609}, SnapKind::Edge, SnapKind::Edge, {640, 0, kTop}},
      {"point only", {640, 0, 609}, SnapKind::Point, SnapKind::Point, {kLeft, 0, kTop}},
      {"midpoint only, beside the right edge", {700, 0, 640}, SnapKind::Midpoint,
       SnapKind::Midpoint, {kRight, 0, 657}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool snapped = false;
    const Point3 out = Snap(c.cursor, c.kinds, &snapped);
    EXPECT_TRUE(snapped);
    EXPECT_NEAR(out.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(out.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(out.z, c.expected.z, 1e-3f);
    EXPECT_EQ(GetLastSnapQuery().kind, c.kind);
    EXPECT_EQ(GetLastSnapQuery().snapped, out);
  }
}

TEST_F(SnappingTest, SettingsSteerTheSearch) {
  // Points switched off in "SnapTypes": the corner is not offered.
  settings.snapTypes = static_cast<uint32_t>(SnapKind::DefaultTypes & ~SnapKind::Point);
  Snap(Point3(606, 0, 609), kAllKinds);
  EXPECT_NE(GetLastSnapQuery().kind, SnapKind::Point);

  // A one-pixel tolerance leaves the point where it is, with a record
  // that holds nothing.
  settings.snapTypes = static_cast<uint32_t>(SnapKind::DefaultTypes);
  settings.snapTolerance = 1;
  bool snapped = true;
  EXPECT_EQ(Snap(Point3(590, 0, 590), kAllKinds, &snapped), Point3(590, 0, 590));
  EXPECT_FALSE(snapped);
  EXPECT_EQ(GetLastSnapQuery().kind, 0);
  EXPECT_FALSE(SnapTipHasResult());
}

TEST_F(SnappingTest, SnappingOffOrNoKindLeavesPointAndLastRecord) {
  Snap(Point3(606, 0, 609), kAllKinds);
  ASSERT_EQ(GetLastSnapQuery().kind, SnapKind::Point);
  ASSERT_TRUE(SnapTipHasResult());

  struct Case {
    bool enabled;
    int kinds;
  };
  for (const Case& c : {Case{false, kAllKinds}, Case{true, 0}}) {
    settings.snapEnabled = c.enabled;
    bool snapped = true;
    EXPECT_EQ(Snap(Point3(507, 0, 501), c.kinds, &snapped), Point3(507, 0, 501));
    EXPECT_FALSE(snapped);
    EXPECT_EQ(GetLastSnapQuery().kind, SnapKind::Point) << "no record is stored";
  }
}

TEST_F(SnappingTest, HiddenObjectsAndTheExcludedOutlineOfferNothing) {
  bed->SetFlags(kObjectHidden, true);
  Snap(Point3(606, 0, 609), kAllKinds);
  EXPECT_EQ(GetLastSnapQuery().kind, SnapKind::Grid);
  bed->SetFlags(kObjectHidden, false);

  // An object's own search leaves out the outline it is editing.
  SnapQuery query;
  const float limit = 625.0f;
  const ScreenPoint screen = view->ProjectToScreen(Point3(606, 0, 609));
  query.Init(Point3(606, 0, 609), Point2(static_cast<float>(screen.x),
                                         static_cast<float>(screen.y)),
             limit, SnapKind::Point, &bed->shape);
  bed->CollectSnapPoints(query);
  EXPECT_EQ(query.kind, 0);
  query.excludedShape = nullptr;
  bed->CollectSnapPoints(query);
  EXPECT_EQ(query.kind, SnapKind::Point);

  // Kept by the snapper, it becomes the last query.
  GetSceneSnapper()->KeepAsLast(query);
  EXPECT_EQ(GetLastSnapQuery().snapped, query.snapped);
}

TEST_F(SnappingTest, OnlyNearbyObjectsAndThoseNotBeingEditedOffer) {
  // The bed offers candidates only while the cursor lies, in plan, within
  // its bounds grown by a quarter of their size on each side (25 here):
  // 30 inches above its top edge it offers nothing although the edge is
  // within the pixel tolerance.
  bool snapped = true;
  Snap(Point3(640, 0, kTop - 30), SnapKind::Edge, &snapped);
  EXPECT_FALSE(snapped);
  Snap(Point3(640, 0, kTop - 20), SnapKind::Edge, &snapped);
  EXPECT_TRUE(snapped);
  EXPECT_EQ(GetLastSnapQuery().kind, SnapKind::Edge);

  // An object being edited is asked only when the kinds include editing.
  bed->BeginUpdate(0);
  Snap(Point3(606, 0, 609), SnapKind::Point, &snapped);
  EXPECT_FALSE(snapped);
  Snap(Point3(606, 0, 609), SnapKind::Point | SnapKind::IncludeEditing, &snapped);
  EXPECT_TRUE(snapped);
  EXPECT_EQ(GetLastSnapQuery().kind, SnapKind::Point);
  bed->EndUpdate();
}

TEST(SnappingInstall, InstallIsIdempotentAndUninstallHandsBack) {
  SceneSnapper* sceneBefore = GetSceneSnapper();
  OutlineSnapper* outlineBefore = GetOutlineSnapper();
  SnapEnvironment* environmentBefore = &GetSnapEnvironment();
  InstallSnapping();
  SceneSnapper* installed = GetSceneSnapper();
  ASSERT_NE(installed, sceneBefore);
  EXPECT_NE(GetOutlineSnapper(), outlineBefore);
  EXPECT_NE(&GetSnapEnvironment(), environmentBefore);
  InstallSnapping();
  EXPECT_EQ(GetSceneSnapper(), installed);
  UninstallSnapping();
  EXPECT_EQ(GetSceneSnapper(), sceneBefore);
  EXPECT_EQ(GetOutlineSnapper(), outlineBefore);
  EXPECT_EQ(&GetSnapEnvironment(), environmentBefore);
  EXPECT_FALSE(SnapTipHasResult());
  EXPECT_EQ(GetLastSnapQuery().kind, 0);
  UninstallSnapping();  // a second time does nothing
}

}  // namespace
