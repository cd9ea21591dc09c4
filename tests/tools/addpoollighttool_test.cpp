// The pool light tool: the light stands a tenth of an inch off the wall
// under the cursor, faces out of it, and keeps its height above the floor
// below as its elevation; a floor gives a level fixture with heading 0; a
// snapped point is carried back onto the wall when the wall lies near
// enough; nothing under the cursor puts the preview at the origin.

#include <gtest/gtest.h>

#include <QStringList>

#include "geometry/matrix4.h"
#include "platform/stringtable.h"
#include "poollightfixture.h"
#include "tools/toolclasses.h"

namespace {

using poollighttest::ExpectNear;
using poollighttest::PoolLightToolTest;

class AddPoolLightToolTest : public PoolLightToolTest {};

// The direction the fixture faces (its up axis) for the tracked angles.
Point3 Facing(PoolLight& light, const PoolLightTrack& track) {
  light.Place(Point3(0, 0, 0), Point3(track.tilt, 0, track.heading));
  return TransformNormal(Point3(0, 1, 0), lightfakes::FileModels::Of(*light.GetModel()).root);
}

TEST_F(AddPoolLightToolTest, TheToolIsRegisteredWithItsCommandAndOptions) {
  int found = 0;
  for (const ControlCreator* creator : ToolCreators()) {
    if (creator->GetClassId() == kClassAddPoolLightTool) ++found;
  }
  EXPECT_EQ(found, 1);
  auto* tool = Use<AddPoolLightTool>(kClassAddPoolLightTool);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetClassName(), QStringLiteral("AddPoolLightTool"));
  EXPECT_EQ(tool->GetCommandId(), 1547);
  EXPECT_EQ(tool->GetObjectClassId(), kClassPoolLight);
  EXPECT_EQ(tool->GetDefaultProps(), &PoolLight::ClassPropList());
  const QStringList fields = platform::LoadString(tool->GetCommandId()).split(QLatin1Char('\n'));
  ASSERT_EQ(fields.size(), 3);
  EXPECT_EQ(fields[0], QStringLiteral("Pool Light"));
}

// Level rays at the four faces of a wall block standing in a pool whose
// floor is 60 inches down.
TEST_F(AddPoolLightToolTest, AWallGivesALightInFrontFacingOut) {
  AddWall(Point3(-20, -60, -20), Point3(20, 0, 20));
  AddFloor(Point3(-300, -70, -300), Point3(300, -60, 300));
  PoolLight* light = AddLight(Point3(500, 0, 500), Point3());
  const struct {
    Point3 start;
    Point3 end;
    Point3 hit;
    Point3 normal;
  } cases[] = {
      {{200, -30, 5}, {-200, -30, 5}, {20, -30, 5}, {1, 0, 0}},
      {{-200, -45, -3}, {200, -45, -3}, {-20, -45, -3}, {-1, 0, 0}},
      {{4, -10, 200}, {4, -10, -200}, {4, -10, 20}, {0, 0, 1}},
      {{-7, -50, -200}, {-7, -50, 200}, {-7, -50, -20}, {0, 0, -1}},
  };
  for (const auto& c : cases) {
    PoolLightTrack track;
    ASSERT_TRUE(AddPoolLightTool::TrackSurfaceAlong(*scene, c.start, c.end, false, track, light));
    const Point3 expected = c.hit + c.normal * 0.1f;
    ExpectNear(track.position, expected, 1e-3f, "0.1 in front of the wall");
    EXPECT_NEAR(track.elevation, expected.y + 60.0f, 1e-3f);
    ExpectNear(Facing(*light, track), c.normal, 1e-4f, "facing out");
    EXPECT_GE(track.tilt, -180.0f);
    EXPECT_LT(track.tilt, 180.0f);
    EXPECT_GE(track.heading, -180.0f);
    EXPECT_LT(track.heading, 180.0f);
  }
}

TEST_F(AddPoolLightToolTest, AFloorGivesAnUprightLightWithHeadingZero) {
  AddFloor(Point3(-100, -70, -100), Point3(100, -60, 100));
  PoolLight* light = AddLight(Point3(500, 0, 500), Point3());
  for (const Point3& start : {Point3(10, 100, 10), Point3(60, 100, -30)}) {
    PoolLightTrack track;
    const Point3 end(start.x * 0.5f, -200, start.z * 0.5f);
    ASSERT_TRUE(AddPoolLightTool::TrackSurfaceAlong(*scene, start, end, false, track, light));
    EXPECT_FLOAT_EQ(track.heading, 0.0f);
    EXPECT_NEAR(track.position.y, -59.9f, 1e-3f);
    EXPECT_NEAR(track.elevation, 0.1f, 1e-3f);
    ExpectNear(Facing(*light, track), Point3(0, 1, 0), 1e-4f, "facing up");
  }
  // Nothing along the ray: no placement.
  PoolLightTrack none;
  EXPECT_FALSE(AddPoolLightTool::TrackSurfaceAlong(*scene, Point3(500, 100, 500),
                                                   Point3(500, -200, 500), false, none, light));
}

// A 24-inch grid: the snapped point's line of sight meets the wall 4.9
// inches from the unsnapped point (taken) or 7 inches away (not taken).
TEST_F(AddPoolLightToolTest, SnappingMovesAlongTheWallOnlyNearby) {
  transformtest::GridSnapper grid;
  AddWall(Point3(80, -60, -200), Point3(100, 0, 200));
  PoolLight* light = AddLight(Point3(500, 0, 500), Point3());
  const struct {
    float z;
    float expectedZ;
  } cases[] = {{5.0f, 5.0f * (1.0f - 200.0f / 204.0f)}, {17.0f, 17.0f}};
  for (const auto& c : cases) {
    PoolLightTrack track;
    ASSERT_TRUE(AddPoolLightTool::TrackSurfaceAlong(*scene, Point3(300, -30, c.z),
                                                    Point3(-300, -30, c.z), true, track, light));
    ExpectNear(track.position, Point3(100.1f, -30, c.expectedZ), 2e-3f, "position");
    ExpectNear(Facing(*light, track), Point3(1, 0, 0), 1e-4f, "facing out");
  }
}

// Through the tool in the top-down view: the preview follows the floor
// under the cursor, jumps to the origin over nothing, and a click adds it
// as one undoable step.
TEST_F(AddPoolLightToolTest, ThePreviewFollowsTheSurfaceAndAClickAddsIt) {
  AddFloor(Point3(500, -70, 500), Point3(700, -60, 700));
  PoolLight::ClassPropList().SetValue(Accessory::kPropElevation, QStringLiteral("6"));
  auto* tool = Use<AddPoolLightTool>(kClassAddPoolLightTool);
  ASSERT_NE(tool, nullptr);

  // Nothing under the cursor (the floor is out of sight of this pixel).
  const QPoint off = Screen(Point3(450, 0, 600));
  scene->OnMouseMove(off);
  auto* preview = static_cast<PoolLight*>(tool->GetPreview());
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(preview->HasFlags(kObjectUser));
  ExpectNear(preview->GetPos(), Point3(0, 0, 0), 1e-4f, "origin");
  EXPECT_FLOAT_EQ(preview->GetElevation(), 6.0f);

  const QPoint over = Screen(Point3(620, -60, 580));
  scene->OnMouseMove(over);
  ASSERT_EQ(tool->GetPreview(), preview);
  const PoolLightTrack track = tool->GetTrack();
  EXPECT_NEAR(track.elevation, 0.1f, 1e-3f);
  EXPECT_NEAR(preview->GetElevation(), 0.1f, 1e-3f);
  EXPECT_FLOAT_EQ(preview->GetAngles().z, 0.0f);
  // The preview now stands (pickable) under the cursor: the next move at
  // the same pixel still finds the floor, not the preview.
  scene->OnMouseMove(over);
  ExpectNear(tool->GetTrack().position, track.position, 1e-4f, "the preview is not hit");
  EXPECT_FLOAT_EQ(tool->GetTrack().elevation, track.elevation);

  scene->OnLButtonDown(over);
  scene->OnLButtonUp(over);
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.GetUndoName(), QStringLiteral("Pool Light"));
  const std::vector<PoolLight*> lights = Lights();
  ASSERT_EQ(lights.size(), 1u);
  PoolLight* added = lights.front();
  EXPECT_FALSE(added->IsUpdating());
  ExpectNear(Point3(added->GetPos().x, 0, added->GetPos().z),
             Point3(track.position.x, 0, track.position.z), 1e-3f, "added where tracked");
  EXPECT_NEAR(added->GetElevation(), 0.1f, 1e-3f);
  EXPECT_EQ(added->GetModelName(), QString::fromLatin1(PoolLight::kDefaultModel));
}

}  // namespace
