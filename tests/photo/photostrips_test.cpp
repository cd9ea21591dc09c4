// Edging and retaining walls drawn on the photograph: the ground their
// outline is read as, what each asks the rendering layer to sweep, their
// keys, the old files' outline fix, damaged values and picking.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/proprecord.h"
#include "geometry/pickcontext.h"
#include "objects/photo/photostrips.h"
#include "photo/photofakes.h"
#include "photo/photomodelfakes.h"
#include "support/fakeapp.h"

namespace {

// Single precision is enough here, as the angles are compared with a tolerance of 1e-5.
constexpr float kPi = 3.14159265f;

// The photo z at which a ground point of the swept path shows once the
// strip is tilted back.
float PhotoZ(const Point3& ground, float persp) {
  // Tilting by theta turns a point's z into z * cos(theta) + y * sin(theta), so both its depth and
  // its height show up as photo z.
  return TransformCoord(ground, Matrix4::RotationX(PhotoStripTheta(persp))).z;
}

// A line along x at photo z = 100. With one depth for both points, the expected ground depth is
// the same all along the path.
std::vector<Point3> TwoPoints() { return {Point3(10, 0, 100), Point3(60, 0, 100)}; }

// The app is declared first and so outlives the two fakes. A test creates this before its strips,
// so the strips are destroyed before the services they were built with.
struct StripWorld {
  FakeApp app;
  BoxModels models;
  FakePhotoModelServices services;
};

TEST(PhotoStripTest, OutlinePointsBecomeGroundPointsThatShowWhereTheyWereDrawn) {
  struct Case {
    float persp;
    float height;
    float groundDepth;  // of a photo point at z = 100
    float rise;         // of the height on the photo
  };
  // 70 % of 90 degrees is 63 degrees, 90 % is 81 degrees.
  const Case cases[] = {{70.0f, 6.0f, 220.27f, 5.346f}, {90.0f, 30.0f, 639.25f, 29.63f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.persp);
    const float theta = PhotoStripTheta(c.persp);
    // Only nine tenths of the percentage counts, so even 100 % stays at 90 degrees. For 70 that is
    // 63 degrees, about 1.0996 radians.
    EXPECT_NEAR(theta, c.persp * 0.9f * kPi / 180.0f, 1e-5f);
    const std::vector<Point3> ground = PhotoStripGround({Point3(5, c.height, 100)}, theta);
    ASSERT_EQ(ground.size(), 1u);
    // The depth is divided by the cosine: 100 / cos(63 degrees) = 220.27 and 100 / cos(81 degrees)
    // = 639.25.
    EXPECT_NEAR(ground[0].z, c.groundDepth, 0.05f);
    EXPECT_FLOAT_EQ(ground[0].x, 5.0f);
    // The foot of the strip, with y = 0, must come back to the drawn line: 220.27 * cos(63
    // degrees) = 100.
    EXPECT_NEAR(PhotoZ(Point3(5, 0, ground[0].z), c.persp), 100.0f, 0.01f);
    // The height adds y * sin(theta) on top of that: 6 * sin(63 degrees) = 5.346, and 30 * sin(81
    // degrees) = 29.63.
    EXPECT_NEAR(PhotoZ(ground[0], c.persp) - 100.0f, c.rise, 0.01f);
  }
}

TEST(PhotoStripTest, NewStripsSweepWithTheirKindsDefaults) {
  StripWorld world;
  PhotoEdging edging(1, 1);
  edging.InitFromPoints(TwoPoints(), {1, 1}, false);
  PhotoRetWall wall(2, 1);
  wall.InitFromPoints(TwoPoints(), {1, 1}, false);

  // Each InitFromPoints sweeps exactly once, so entry 0 is the edging and entry 1 the wall. The
  // assertion also guards the indexing below.
  ASSERT_EQ(world.services.builds.size(), 2u);
  const PhotoStripBuild& strip = world.services.builds[0];
  EXPECT_FLOAT_EQ(strip.width, 2.0f);
  EXPECT_EQ(strip.profileKind, 0);
  // The flags run parallel to the path, one for each point. The edging has 0 throughout and the
  // wall with its cap has 1.
  EXPECT_EQ(strip.profileFlags, std::vector<uint8_t>(strip.path.size(), 0));
  ASSERT_GE(strip.path.size(), 2u);
  EXPECT_NEAR(strip.path.front().y, 6.0f, 1e-4f);
  EXPECT_FALSE(world.services.withCap[0]);

  const PhotoStripBuild& capped = world.services.builds[1];
  EXPECT_FLOAT_EQ(capped.width, 6.0f);
  EXPECT_EQ(capped.profileKind, 2);
  EXPECT_FLOAT_EQ(capped.height, 2.0f);
  EXPECT_EQ(capped.profileFlags, std::vector<uint8_t>(capped.path.size(), 1));
  EXPECT_NEAR(capped.path.front().y, 30.0f, 1e-4f);
  // The path is already in ground units: 100 / cos(81 degrees) is about 639.25.
  EXPECT_NEAR(capped.path.front().z, 100.0f / std::cos(PhotoStripTheta(90.0f)), 0.1f);
  EXPECT_TRUE(world.services.withCap[1]);

  // Both lie on top of the photo objects and are tilted back by theta.
  EXPECT_EQ(edging.GetRenderPriority() >> 24, 0x13u);
  ASSERT_NE(wall.GetModel(), nullptr);
  EXPECT_TRUE(world.models.Of(*wall.GetModel())
                  .root.NearlyEquals(Matrix4::RotationX(PhotoStripTheta(90.0f)), 1e-6f));
  // Names are recorded in the order the models were made. Only the beginning is compared, so
  // whatever follows the class name is left open.
  EXPECT_TRUE(world.models.named.at(0).startsWith(QStringLiteral("PhotoEdging")));
  EXPECT_TRUE(world.models.named.at(1).startsWith(QStringLiteral("PhotoRetWall")));
}

TEST(PhotoStripTest, CopingOffSweepsTheBodyAloneAndMaterialsNeverResweep) {
  StripWorld world;
  PhotoRetWall wall(1, 1);
  wall.InitFromPoints(TwoPoints(), {1, 1}, false);
  // The first sweep is already counted here, so the checks look at the growth and not at a fixed
  // number.
  const size_t before = world.services.builds.size();
  wall.SetProp(PhotoRetWall::kPropWallMaterial, QStringLiteral("data\\retwall\\other.jpg"));
  wall.SetProp(PhotoRetWall::kPropCapMaterial, QStringLiteral("data\\retwall\\cap.jpg"));
  // A material changes only the look, so both names must arrive without a new sweep.
  EXPECT_EQ(world.services.builds.size(), before);
  EXPECT_EQ(wall.GetWallMaterial().GetTextureName(), QStringLiteral("data\\retwall\\other.jpg"));
  EXPECT_EQ(wall.GetCapMaterial().GetTextureName(), QStringLiteral("data\\retwall\\cap.jpg"));

  wall.SetProp(PhotoRetWall::kPropUseCap, QStringLiteral("0"));
  // The cap changes the geometry, so switching it off costs one sweep, now with profile kind 0 in
  // place of the capped wall's 2.
  ASSERT_EQ(world.services.builds.size(), before + 1);
  EXPECT_EQ(world.services.builds.back().profileKind, 0);
}

TEST(PhotoStripTest, KeysRoundTripInTheirOrder) {
  StripWorld world;
  PhotoRetWall wall(1, 1);
  wall.InitFromPoints(TwoPoints(), {1, 1}, false);
  wall.SetProp(PhotoStrip::kPropWidth, QStringLiteral("9"));
  wall.SetProp(PhotoStrip::kPropPersp, QStringLiteral("55"));
  wall.SetProp(PhotoRetWall::kPropUseCap, QStringLiteral("0"));
  const QStringList lines = SaveLines(wall);
  const QStringList keys = KeysOfLines(lines);
  // Finds the first Version line, which is the object's own. The materials write theirs later.
  const int version = keys.indexOf(QStringLiteral("Version"));
  ASSERT_GE(version, 0);
  EXPECT_EQ(ValueOf(lines, QStringLiteral("Version")), QStringLiteral("101"));
  const int useCap = keys.indexOf(QStringLiteral("UseCap"));
  const int width = keys.indexOf(QStringLiteral("Width"));
  const int persp = keys.indexOf(QStringLiteral("Persp"));
  const int xform = keys.indexOf(QStringLiteral("Xform"));
  const int priority = keys.indexOf(QStringLiteral("RenderPriority"));
  EXPECT_LT(version, useCap);
  EXPECT_LT(useCap, width);
  EXPECT_LT(width, persp);
  EXPECT_LT(persp, xform);
  EXPECT_LT(xform, priority);
  // Two materials, one after the other under the same names.
  EXPECT_EQ(keys.count(QStringLiteral("Material")), 2);

  PhotoRetWall copy(2, 1);
  LoadLines(copy, lines);
  EXPECT_FLOAT_EQ(copy.GetWidth(), 9.0f);
  EXPECT_FLOAT_EQ(copy.GetPersp(), 55.0f);
  EXPECT_FALSE(copy.UsesCap());
  EXPECT_EQ(copy.GetRenderPriority(), wall.GetRenderPriority());
  // Saving the copy again and comparing whole lines also covers the keys that are not checked one
  // by one above.
  EXPECT_EQ(SaveLines(copy), lines);

  PhotoEdging edging(3, 1);
  edging.InitFromPoints(TwoPoints(), {1, 1}, false);
  const QStringList edgingLines = SaveLines(edging);
  PhotoEdging edgingCopy(4, 1);
  LoadLines(edgingCopy, edgingLines);
  EXPECT_EQ(SaveLines(edgingCopy), edgingLines);
}

TEST(PhotoStripTest, OldFilesAndDamagedValuesLoadSafely) {
  StripWorld world;
  PhotoEdging edging(1, 1);
  edging.InitFromPoints(TwoPoints(), {0, 0}, false);
  QStringList lines = SaveLines(edging);
  // Written before the outline moved to the strip's edge, in another
  // priority group, with values no panel allows.
  // The object's version comes before the material's.
  lines[lines.indexOf(QStringLiteral("Version=101"))] = QStringLiteral("Version=100");
  // The lines are changed in place through the reference, so the order of the keys stays as it was
  // saved.
  for (QString& line : lines) {
    if (line.startsWith(QStringLiteral("Width="))) line = QStringLiteral("Width=8");
    if (line.startsWith(QStringLiteral("Persp="))) line = QStringLiteral("Persp=nan");
    if (line.startsWith(QStringLiteral("RenderPriority=")))
      line = QStringLiteral("RenderPriority=251658249");  // 0x0F000009
  }
  PhotoEdging old(2, 1);
  LoadLines(old, lines);
  EXPECT_FLOAT_EQ(old.GetWidth(), 8.0f);
  // A value that is not a number cannot be clamped, so the edging's default of 70 takes its place.
  EXPECT_FLOAT_EQ(old.GetPersp(), 70.0f);
  // 251658249 is 0x0F000009: the group byte becomes 0x13 and the number 9 within the group is
  // kept.
  EXPECT_EQ(old.GetRenderPriority(), 0x13000009u);
  // The outline runs along x: it moved sideways by half the width.
  std::vector<Point3> points;
  old.GetShape()->GetFirstCurvePoints(points);
  ASSERT_EQ(points.size(), 2u);
  // Half of the width 8 is 4. The absolute value leaves open to which side the outline moved.
  EXPECT_NEAR(std::fabs(points[0].z - 100.0f), 4.0f, 1e-3f);
  EXPECT_NEAR(points[0].x, 10.0f, 1e-3f);

  // Works on the lines already changed above, so the version is still 100. Matching by prefix
  // finds the keys whatever value they now hold.
  for (QString& line : lines) {
    if (line.startsWith(QStringLiteral("Width="))) line = QStringLiteral("Width=1e30");
    if (line.startsWith(QStringLiteral("Persp="))) line = QStringLiteral("Persp=-5");
  }
  PhotoEdging clamped(3, 1);
  LoadLines(clamped, lines);
  // Unlike the nan above, numbers that are merely too large or too small go to the nearest limit.
  EXPECT_FLOAT_EQ(clamped.GetWidth(), PhotoStrip::kMaxWidth);
  EXPECT_FLOAT_EQ(clamped.GetPersp(), PhotoStrip::kMinPersp);
}

TEST(PhotoStripTest, SinglePointOutlinesStayEditableAndOnlyObjectPicksHit) {
  StripWorld world;
  PhotoEdging edging(1, 1);
  edging.InitFromPoints({Point3(10, 0, 10)}, {0}, false);
  // One point gives nothing to sweep along, yet the build is still requested, with a path of at
  // most one point.
  EXPECT_LE(world.services.builds.back().path.size(), 1u);
  // The property must survive a round trip even though there is no body to show it.
  edging.SetProp(PhotoStrip::kPropHeight, QStringLiteral("12"));
  QString height;
  edging.GetProp(PhotoStrip::kPropHeight, height);
  EXPECT_FLOAT_EQ(ParsePropFloat(height), 12.0f);

  for (int kind : {1, 2, 5, 7}) {
    PickContext pick;
    pick.flags = PickContext::kFiltered;
    pick.viewKind = kind;
    // picks keeps counting across the loop, so each kind is judged by the difference.
    const int before = world.models.picks;
    edging.HitTest(pick);
    EXPECT_EQ(world.models.picks - before, kind == 1 ? 1 : 0) << kind;
  }
}

TEST(PhotoStripTest, PropertiesCarryTheirIdsAndRanges) {
  StripWorld world;
  PhotoRetWall wall(1, 1);
  wall.InitFromPoints(TwoPoints(), {1, 1}, false);
  PropRecordList list;
  wall.GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  // The order counts too, since the vectors are compared element by element.
  const std::vector<int> expected = {3,  20, 21, 22, 23, 24, 25, 26, 27, 28, 4,  5,  6, 7,
                                     8,  9,  10, 11, 12, 13, 14, 15, 16, 18, 19};
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(list.Get(16)->type, kUIToggle);
  EXPECT_EQ(list.Get(18)->type, kUICurveType);
  EXPECT_FLOAT_EQ(list.Get(19)->ParseFloatOptions().maximum, 200.0f);

  PhotoEdging edging(2, 1);
  PropRecordList edgingList;
  edging.GetProps(edgingList);
  EXPECT_EQ(edgingList.Records().front().id, 3);
  EXPECT_NE(edgingList.Get(5), nullptr);
  // The same property, id 19, has its own range in each class: up to 200 for the wall but 120 for
  // the edging.
  EXPECT_FLOAT_EQ(edgingList.Get(19)->ParseFloatOptions().maximum, 120.0f);
  // Id 21 is among the wall's records above, and an edging must not offer it.
  EXPECT_EQ(edgingList.Get(21), nullptr);
}

}  // namespace
