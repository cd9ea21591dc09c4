// The retaining wall: its defaults, its lines, its file keys and the way it
// cuts the ground on one side down to its base level.

#include "objects/terrain/retwall.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "core/datastream.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "support/fakeapp.h"
#include "terrainfield.h"

namespace {

// Raises every vertex of the lot to one height: the ground a wall cuts.
class RaisedGround : public Object, public TerrainModifier {
 public:
  // Heights are stored in sixteenths of an inch: 24 inches become 384, the value the tests expect
  // wherever the ground is left uncut.
  RaisedGround(float inches, float lot)
      : Object(90, 1), height16_(static_cast<int16_t>(std::lround(inches * 16.0f))), lot_(lot) {}
  int GetClassId() const override { return kClassBoxObj; }
  // Spans the lot, so the ground counts as touching whatever part of it is rebuilt.
  BoundingBox GetBounds() const override {
    return BoundingBox(Point3(0.0f, -10.0f, 0.0f), Point3(lot_, 10.0f, lot_));
  }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
  int IsTerrainModifier() const override { return 1; }
  // Overwrites the whole field without looking at what was there, so cuts left by an earlier
  // rebuild do not carry over into the next one.
  void ApplyHeights(TerrainHeights& field, const std::vector<Object*>&) override {
    for (size_t i = 0; i < field.layout.VertexCount(); ++i) field.heights[i] = height16_;
  }

 private:
  int16_t height16_;
  float lot_;
};

// Splits a stream of two-byte characters into lines. Text that ends in a line break leaves an
// empty last piece: "a", "b" and an empty one for two lines. That piece is dropped so the line
// count is true.
QStringList LinesOf(const DynMemStream& stream) {
  QString text(reinterpret_cast<const QChar*>(stream.Data()),
               static_cast<qsizetype>(stream.Content().size() / 2));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

constexpr float kLot = 600.0f;

// Gives each test its own terrain and makes walls on it. The walls are handed a plain pointer to
// the terrain; they are locals of the test body, so they are gone before the fixture lets go of
// the terrain.
class RetWallTest : public testing::Test {
 protected:
  void SetUp() override { terrain_ = MakeTestTerrain(kLot, kLot); }

  std::unique_ptr<RetWall> MakeWall(const std::vector<Point3>& points, bool closed,
                                    RetWallSettings settings = RetWallSettings()) {
    auto wall = std::make_unique<RetWall>(++nextId_, 1);
    // The terrain must be set before the points, because the wall's lines and ground level are
    // worked out during InitFromPoints and tests read them without another rebuild.
    wall->SetWallTerrain(terrain_.get());
    wall->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine), closed, settings);
    return wall;
  }

  static RetWallSettings Cutting(bool reverse = false, bool switchSides = false,
                                 float elevation = 0.0f) {
    RetWallSettings settings;
    settings.cutTerrain = true;
    settings.reverseCutDir = reverse;
    settings.switchSides = switchSides;
    settings.elevation = elevation;
    return settings;
  }

  // Rebuilds the whole lot from raised ground and the wall.
  void RebuildGround(RetWall& wall, float groundInches = 24.0f) {
    // The raised ground comes before the wall in the list, so there is something to cut. It is
    // used only during the call, so a local is enough.
    RaisedGround ground(groundInches, kLot);
    TerrainHeights field = GetTerrainHeights(*terrain_);
    const TerrainRebuildResult result =
        RebuildTerrainHeights(field, terrain_->GridBounds(), {&ground, &wall});
    // A failed assertion here leaves this helper but not the calling test, which goes on and
    // reports its own height checks as well.
    ASSERT_TRUE(result.ok) << result.error.toStdString();
  }

  // The stored height (1/16 inch) of the vertex nearest to (x, z).
  int HeightNear(float x, float z) const {
    // Rounds to the nearest vertex and does not check the range, so callers must pass a point on
    // the lot. A point between vertices gives the height of its neighbour, not a blend.
    const int column = static_cast<int>(std::lround(x / terrain_->CellSizeX()));
    const int row = static_cast<int>(std::lround(z / terrain_->CellSizeZ()));
    return terrain_->Heights()[terrain_->VertexIndex(column, row)];
  }

  QStringList Save(RetWall& wall) {
    DynMemStream memory;
    PersistStream writer(&memory, false, false);
    wall.Save(writer);
    return LinesOf(memory);
  }

  std::unique_ptr<RetWall> Load(const QStringList& lines) {
    DynMemStream memory;
    for (const QString& line : lines) memory.WriteLine(line);
    // Writing leaves the stream at its end, so it has to go back to the start before the wall can
    // read it.
    memory.Rewind();
    PersistStream reader(&memory, true, false);
    auto wall = std::make_unique<RetWall>(++nextId_, 1);
    // Set before loading, since the loaded wall's lines are compared without a further rebuild.
    wall->SetWallTerrain(terrain_.get());
    wall->Load(reader);
    return wall;
  }

  FakeApp app_;
  std::unique_ptr<Terrain> terrain_;
  int nextId_ = 0;
};

// The straight wall is 200 inches long, running along x at z = 300, halfway across the lot. The
// square is 240 inches a side around the middle of the lot at (300, 300).
const std::vector<Point3> kStraight = {Point3(200, 0, 300), Point3(400, 0, 300)};
const std::vector<Point3> kSquare = {Point3(180, 0, 180), Point3(420, 0, 180), Point3(420, 0, 420),
                                     Point3(180, 0, 420)};

// ---- The terrain cut.

TEST_F(RetWallTest, ClosedWallsCutTheirInsideOrWithReverseTheOutside) {
  // The first point is the centre of the square and the second lies 60 inches outside its edge at
  // z = 180. The second is still within reach of the cut, as the reversed case lowers it all the
  // way to 0.
  struct Case {
    bool reverse;
    float x, z;
    int expected;
  };
  const Case cases[] = {
      {false, 300, 300, 0},    // inside
      {false, 300, 120, 384},  // outside, near
      {true, 300, 300, 384},
      {true, 300, 120, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reverse " << c.reverse << " at " << c.x << "," << c.z);
    auto wall = MakeWall(kSquare, true, Cutting(c.reverse));
    RebuildGround(*wall);
    EXPECT_EQ(HeightNear(c.x, c.z), c.expected);
  }
}

TEST_F(RetWallTest, OpenWallsCutOneSideThatSwitchingOrReversingTurnsOver) {
  struct Case {
    bool switchSides;
    bool reverse;
    bool cutsHighZ;
  };
  // The two switches cancel out: the side with the higher z is cut when both are off or both are
  // on, and the other side when just one is on.
  const Case cases[] = {
      {false, false, true},
      {false, true, false},
      {true, false, false},
      {true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "switch " << c.switchSides << " reverse " << c.reverse);
    auto wall = MakeWall(kStraight, false, Cutting(c.reverse, c.switchSides));
    // An open wall has no inside of its own, so the cut works on a closed outline made from its
    // path.
    ASSERT_EQ(wall->GetCutPathCount(), 2);
    EXPECT_TRUE(wall->GetCutOutline().closed);
    RebuildGround(*wall);
    // Both points lie 60 inches from the wall at z = 300, one on each side, so a cut that spilled
    // over to the wrong side would show up.
    EXPECT_EQ(HeightNear(300, 360), c.cutsHighZ ? 0 : 384);
    EXPECT_EQ(HeightNear(300, 240), c.cutsHighZ ? 384 : 0);
  }
}

TEST_F(RetWallTest, TheCutLowersToTheBaseLevelAndNeverRaises) {
  struct Case {
    float ground;
    float elevation;
    int expected;
  };
  // The base level becomes sixteenths too: 10.05 inches are 160.8 and end up as 160. Ground at 5
  // inches is 80, already below a base of 160, so it stays. Huge elevations are held to the range
  // of a 16-bit height: a high one leaves the ground at 384, a low one takes it down to -32768.
  const Case cases[] = {
      {24.0f, 0.0f, 0},        {24.0f, 10.05f, 160},  // truncated to whole sixteenths
      {24.0f, -6.0f, -96},     {5.0f, 10.0f, 80},     // ground below the base stays
      {24.0f, 1e30f, 384},                            // far beyond what the heights hold
      {24.0f, -1e30f, -32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ground " << c.ground << " elevation " << c.elevation);
    auto wall = MakeWall(kSquare, true, Cutting(false, false, c.elevation));
    RebuildGround(*wall, c.ground);
    EXPECT_EQ(HeightNear(300, 300), c.expected);
  }
}

TEST_F(RetWallTest, TheCutFadesOutTowardsTheCutRadius) {
  // A 200-inch wall: full cut within 180 of the centre of its bounds,
  // a partial one up to 200, none beyond.
  auto wall = MakeWall(kStraight, false, Cutting());
  ASSERT_NEAR(wall->GetCutRadius(), 200.0f, 0.01f);
  // Distances count from the centre of the bounds, not from the nearest point of the wall, so the
  // test reads the centre from the wall itself.
  const Point3 centre = wall->GetBounds().Center();
  RebuildGround(*wall);
  EXPECT_EQ(HeightNear(centre.x, centre.z + 150.0f), 0);
  // 192 lies in the fading band between 180 and 200. The vertex read may be a little off that
  // distance, so the test asks for a height between full cut and none rather than an exact one.
  const int partial = HeightNear(centre.x, centre.z + 192.0f);
  EXPECT_GT(partial, 0);
  EXPECT_LT(partial, 384);
  EXPECT_EQ(HeightNear(centre.x, centre.z + 234.0f), 384);
}

TEST_F(RetWallTest, WallsThatCannotCutLeaveTheGroundAlone) {
  struct Case {
    const char* name;
    std::vector<Point3> points;
    bool cut;
  };
  const Case cases[] = {
      {"cut off", kSquare, false},
      {"no path", {}, true},
      {"off the lot", {Point3(5000, 0, 5000), Point3(5200, 0, 5000)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RetWallSettings settings;
    settings.cutTerrain = c.cut;
    auto wall = MakeWall(c.points, false, settings);
    // The answer follows the cut setting alone. A wall with no path, or one far off the lot, still
    // says 2 and is asked to cut, so the cut itself must cope with having nothing to do.
    EXPECT_EQ(wall->IsTerrainModifier(), c.cut ? 2 : 0);
    RebuildGround(*wall);
    EXPECT_EQ(HeightNear(300, 300), 384);
    EXPECT_EQ(HeightNear(300, 120), 384);
  }
}

TEST_F(RetWallTest, TurningTheCutOffBringsTheGroundBack) {
  auto wall = MakeWall(kSquare, true, Cutting());
  RebuildGround(*wall);
  ASSERT_EQ(HeightNear(300, 300), 0);
  // Clears what the first build marked, so whatever is dirty below must come from turning the cut
  // off.
  terrain_->ClearDirtyHeights();

  wall->SetCutTerrain(false);
  // The old cut area is marked at once, while the wall still knows it. Once the cut is off the
  // wall no longer counts as a modifier, and without the mark the hole would stay in the ground.
  EXPECT_FALSE(IsEmptyGridRect(terrain_->DirtyHeights()));
  wall->Rebuild(true);
  RaisedGround ground(24.0f, kLot);
  TerrainHeights field = GetTerrainHeights(*terrain_);
  // Rebuilds the marked area alone, so the height coming back also shows that the mark covers the
  // middle of the wall.
  ASSERT_TRUE(RebuildTerrainHeights(field, terrain_->DirtyHeights(), {&ground, wall.get()}).ok);
  EXPECT_EQ(HeightNear(300, 300), 384);

  // Turning it on marks nothing until the wall is rebuilt.
  terrain_->ClearDirtyHeights();
  wall->SetCutTerrain(true);
  EXPECT_TRUE(IsEmptyGridRect(terrain_->DirtyHeights()));
  wall->Rebuild(true);
  EXPECT_FALSE(IsEmptyGridRect(terrain_->DirtyHeights()));
}

// ---- Lines.

TEST_F(RetWallTest, TheLinesFollowThePathAtTheWallHeights) {
  RetWallSettings settings;
  settings.elevation = 10.0f;
  settings.width = 12.0f;
  auto wall =
      MakeWall({Point3(60, 0, 60), Point3(180, 0, 60), Point3(180, 0, 180)}, false, settings);
  // These values are written straight into the shape's points, which the wall does not notice
  // until Rebuild is called.
  wall->GetShape()->curves[0]->points[1].params[RetWall::kParamCorner] = RetWall::kCornerSquareLeft;
  wall->GetShape()->curves[0]->points[2].params[RetWall::kParamHeight] = 30.0f;
  wall->Rebuild(true);

  const std::vector<Point3> top = wall->GetTopLine();
  const std::vector<Point3> offset = wall->GetOffsetLine();
  ASSERT_EQ(top.size(), 3u);
  ASSERT_EQ(offset.size(), 3u);
  // The top is elevation plus the height of the point: 10 + 60 = 70 at the start and 10 + 30 = 40
  // at the last point.
  EXPECT_FLOAT_EQ(top[0].y, 70.0f);
  EXPECT_FLOAT_EQ(top[2].y, 40.0f);
  // Half the width sideways at the open ends, each at its own top.
  EXPECT_NEAR(std::hypot(offset[0].x - top[0].x, offset[0].z - top[0].z), 6.0f, 0.01f);
  EXPECT_NEAR(std::hypot(offset[2].x - top[2].x, offset[2].z - top[2].z), 6.0f, 0.01f);
  EXPECT_FLOAT_EQ(offset[2].y, 40.0f);
  EXPECT_EQ(wall->GetCornerKinds(), (std::vector<uint8_t>{1, 2, 1}));

  // Switching sides reverses the lines and moves the face to the other side.
  wall->SetSwitchSides(true);
  wall->Rebuild(true);
  ASSERT_EQ(wall->GetTopLine().size(), 3u);
  // The path now starts at its old end, (180, 180). The corner kinds read the same both ways
  // because the square corner is in the middle.
  EXPECT_NEAR(wall->GetTopLine()[0].x, 180.0f, 0.01f);
  EXPECT_EQ(wall->GetCornerKinds(), (std::vector<uint8_t>{1, 2, 1}));
  // After the reversal the last entry belongs to the old start at z = 60. Its offset is mirrored
  // about the path: one at 66 would now be at 54, and the other way round.
  const Point3 first = wall->GetOffsetLine()[2];
  EXPECT_NEAR(first.z, 60.0f - (offset[0].z - 60.0f), 0.01f);
}

TEST_F(RetWallTest, TheWallStandsOnTheLowestGroundUnlessItCuts) {
  // The ground rises along x from 12 inches at x = 120 to 24 at x = 240. The wall takes the lower
  // end, so its top is 12 + 5 + 60 = 77.
  SetTestHeights(*terrain_, [](float x, float) { return x / 10.0f; });
  RetWallSettings settings;
  settings.elevation = 5.0f;
  auto wall = MakeWall({Point3(120, 0, 300), Point3(240, 0, 300)}, false, settings);
  EXPECT_NEAR(wall->GetGroundLevel(), 12.0f, 0.01f);
  ASSERT_FALSE(wall->GetTopLine().empty());
  EXPECT_NEAR(wall->GetTopLine()[0].y, 12.0f + 5.0f + 60.0f, 0.01f);

  wall->SetCutTerrain(true);
  wall->Rebuild(true);
  // A cutting wall measures from zero instead of from the ground, which it is about to lower
  // itself, so the top comes to 5 + 60 = 65.
  EXPECT_FLOAT_EQ(wall->GetGroundLevel(), 0.0f);
  EXPECT_NEAR(wall->GetTopLine()[0].y, 65.0f, 0.01f);
}

TEST_F(RetWallTest, AutomaticHeightsFollowTheGroundExceptInAPartialRebuildOfACut) {
  SetTestHeights(*terrain_, [](float, float) { return 10.0f; });
  RetWallSettings settings;
  settings.autoWallHeight = true;
  settings.stepped = true;  // not with automatic heights
  settings.cutTerrain = true;
  auto wall = MakeWall(kStraight, false, settings);
  EXPECT_FALSE(wall->GetStepped());
  ASSERT_FALSE(wall->GetTopLine().empty());
  // With automatic heights the top stays 2 inches above the ground: 12 over ground at 10, and 22
  // over ground at 20 after a full rebuild.
  for (const Point3& p : wall->GetTopLine()) EXPECT_NEAR(p.y, 12.0f, 0.01f);

  // The cut changed the ground: a partial rebuild keeps the lines.
  SetTestHeights(*terrain_, [](float, float) { return 20.0f; });
  // A partial rebuild that followed the ground could make the wall sink after its own cut, so the
  // lines stay at 12 until a full rebuild is asked for.
  wall->Rebuild(false);
  for (const Point3& p : wall->GetTopLine()) EXPECT_NEAR(p.y, 12.0f, 0.01f);
  wall->Rebuild(true);
  for (const Point3& p : wall->GetTopLine()) EXPECT_NEAR(p.y, 22.0f, 0.01f);
}

// ---- Object operations.

TEST_F(RetWallTest, ConstructedAndDrawnWallsTakeTheirDefaults) {
  RetWall wall(1, 1);
  EXPECT_EQ(wall.GetClassName(), QStringLiteral("RetWall"));
  EXPECT_TRUE(wall.IsKindOf(kClassObject));
  EXPECT_FLOAT_EQ(wall.GetWidth(), 12.0f);
  EXPECT_EQ(wall.GetCopingType(), RetWall::kCopingBullnose);
  EXPECT_FLOAT_EQ(wall.GetCopingHeight(), 2.0f);
  EXPECT_FLOAT_EQ(wall.GetCopingOverhang(), 0.0f);
  EXPECT_EQ(wall.GetUpdatePriority(), 0x047FFFFFu);
  // Without a path the bounds are empty, shown by a minimum greater than the maximum.
  EXPECT_GT(wall.GetBounds().min.x, wall.GetBounds().max.x);
  EXPECT_EQ(wall.GetWallMaterial().GetTextureName(), QString::fromLatin1(RetWall::kWallTexture));
  EXPECT_EQ(wall.GetCapMaterial().GetMainMaterial().GetTextureName(),
            QString::fromLatin1(RetWall::kCapTexture));

  // A drawn wall differs from a bare one in its coping: rough cut from the settings instead of the
  // bullnose set by the constructor.
  auto drawn = MakeWall(kStraight, false);
  EXPECT_EQ(drawn->GetCopingType(), RetWall::kCopingRoughCut);
  for (const CurvePoint& p : drawn->GetShape()->curves[0]->points) {
    EXPECT_FLOAT_EQ(p.params[RetWall::kParamHeight], 60.0f);
    EXPECT_FLOAT_EQ(p.params[RetWall::kParamCorner], 1.0f);
  }
}

TEST_F(RetWallTest, VerticalMovesSetTheElevationAndSnapToZero) {
  struct Case {
    float delta;
    bool snap;
    float expected;
  };
  const Case cases[] = {
      {5.0f, true, 0.0f}, {-5.9f, true, 0.0f}, {5.0f, false, 5.0f}, {8.0f, true, 8.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delta << " snap " << c.snap);
    auto wall = MakeWall(kStraight, false);
    // The wall starts at elevation 0, so the vertical distance between the two points is the new
    // elevation. With snapping, 5 and -5.9 fall back to 0 while 8 is kept.
    wall->Move(wall->GetMatrix(), Point3(0, 0, 0), Point3(0, c.delta, 0), true, c.snap);
    EXPECT_FLOAT_EQ(wall->GetElevation(), c.expected);
  }
}

TEST_F(RetWallTest, MirroringSwapsTheSidesOfOpenWallsOnly) {
  // Scaling x by -1 turns left into right. An open wall's side depends on the direction of its
  // path, so the switch has to flip to keep the face in place. A closed wall has an inside to go
  // by and needs no flip.
  const Matrix4 mirror = Matrix4::Scaling(-1.0f, 1.0f, 1.0f);
  auto open = MakeWall(kStraight, false);
  open->BakeTransform(mirror);
  EXPECT_TRUE(open->GetSwitchSides());
  auto closed = MakeWall(kSquare, true);
  closed->BakeTransform(mirror);
  EXPECT_FALSE(closed->GetSwitchSides());
}

TEST_F(RetWallTest, OutlinesOfOtherObjectsBecomeWallsOfTheDefaultHeight) {
  Shape outline(0);
  outline.SetFromPoints(Matrix4(), kSquare, std::vector<int32_t>(4, kPointLine), true);
  // Gives the outline a height of 5 so the two cases differ: another wall's points carry real
  // heights and keep the 5, while for a box the slot means nothing to a wall and is replaced by
  // 60.
  for (auto& curve : outline.curves)
    for (CurvePoint& p : curve->points) p.params[RetWall::kParamHeight] = 5.0f;
  struct Case {
    int classId;
    float height;
  };
  for (const Case& c : {Case{kClassBoxObj, 60.0f}, Case{kClassRetWall, 5.0f}}) {
    SCOPED_TRACE(c.classId);
    RetWall wall(++nextId_, 1);
    wall.SetWallTerrain(terrain_.get());
    PropRecordList options = RetWall::ClassPropList();
    wall.InitFromShape(outline, c.classId, &options);
    EXPECT_TRUE(wall.IsClosed());
    EXPECT_EQ(wall.GetCopingType(), RetWall::kCopingRoughCut);
    ASSERT_EQ(wall.GetTopLine().size(), 4u);
    EXPECT_FLOAT_EQ(wall.GetTopLine()[0].y, c.height);
  }
}

// ---- Properties.

TEST_F(RetWallTest, DrawnWallsTakeTheAddToolsOptions) {
  // Left unchanged, the option list must lead to the same wall as the default settings.
  PropRecordList options = RetWall::ClassPropList();
  auto wall = std::make_unique<RetWall>(++nextId_, 1);
  wall->SetWallTerrain(terrain_.get());
  wall->InitFromPoints(kStraight, {kPointLine, kPointLine}, false, options);
  EXPECT_EQ(wall->GetCopingType(), RetWall::kCopingRoughCut);
  EXPECT_FLOAT_EQ(wall->GetWidth(), 12.0f);
  EXPECT_FLOAT_EQ(wall->GetCopingHeight(), 2.0f);
  EXPECT_FALSE(wall->GetCutTerrain());
  EXPECT_FALSE(wall->GetSwitchSides());
  ASSERT_EQ(wall->GetTopLine().size(), 2u);
  EXPECT_FLOAT_EQ(wall->GetTopLine()[0].y, 60.0f);

  // Options hold text, so the numbers and the switch are parsed when the wall is initialised. The
  // height option goes to the points of the path, which is why it is checked through the top line.
  options.SetValue(RetWall::kPropWidth, QStringLiteral("24"));
  options.SetValue(RetWall::kPropHeight, QStringLiteral("30"));
  options.SetValue(RetWall::kPropCutTerrain, QStringLiteral("1"));
  auto changed = std::make_unique<RetWall>(++nextId_, 1);
  changed->SetWallTerrain(terrain_.get());
  changed->InitFromPoints(kStraight, {kPointLine, kPointLine}, false, options);
  EXPECT_FLOAT_EQ(changed->GetWidth(), 24.0f);
  EXPECT_FLOAT_EQ(changed->GetTopLine()[0].y, 30.0f);
  EXPECT_TRUE(changed->GetCutTerrain());
}

TEST_F(RetWallTest, PropertyEditsReadBackAndRebuild) {
  struct Case {
    int id;
    const char* text;
    const char* readBack;
  };
  // Lengths read back with six decimals, while switches and the coping kind read back as whole
  // numbers. Text that is no number, such as "wide", is stored as 0 and does not keep the old
  // width.
  const Case cases[] = {
      {RetWall::kPropElevation, "12.5", "12.500000"},
      {RetWall::kPropWidth, "18", "18.000000"},
      {RetWall::kPropWidth, "wide", "0.000000"},
      {RetWall::kPropCopingType, "3", "3"},
      {RetWall::kPropCopingHeight, "4.5", "4.500000"},
      {RetWall::kPropSwitchSides, "1", "1"},
      {RetWall::kPropStepped, "1", "1"},
      {RetWall::kPropCutTerrain, "1", "1"},
      {RetWall::kPropReverseCutDir, "0", "0"},
      {RetWall::kPropClosed, "1", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Starts from a fresh open wall for each case, so edits do not add up and the edit that closes
    // the wall has something to change.
    auto wall = MakeWall(kSquare, false);
    wall->SetProp(c.id, QString::fromLatin1(c.text));
    QString out;
    wall->GetProp(c.id, out);
    EXPECT_EQ(out, QString::fromLatin1(c.readBack));
  }

  // An elevation edit moves the lines at once.
  auto wall = MakeWall(kStraight, false);
  // SetProp rebuilds the wall itself, unlike the plain setters above, so the top is already at 10
  // + 60 = 70.
  wall->SetProp(RetWall::kPropElevation, QStringLiteral("10"));
  EXPECT_FLOAT_EQ(wall->GetTopLine()[0].y, 70.0f);
  // The wall material takes its own records.
  wall->SetProp(RetWall::kPropWallMaterial, QStringLiteral("data\\retwall\\other.jpg"));
  EXPECT_EQ(wall->GetWallMaterial().GetTextureName(), QStringLiteral("data\\retwall\\other.jpg"));
}

TEST_F(RetWallTest, ThePanelShowsCommonPointValuesOrNone) {
  auto wall = MakeWall(kStraight, false);
  PropRecordList records;
  wall->GetProps(records);
  ASSERT_NE(records.Get(RetWall::kPropHeight), nullptr);
  EXPECT_EQ(records.Get(RetWall::kPropHeight)->value, QStringLiteral("60.000000"));
  ASSERT_NE(records.Get(RetWall::kPropCornerType), nullptr);
  EXPECT_EQ(records.Get(RetWall::kPropCornerType)->value, QStringLiteral("1"));
  EXPECT_EQ(records.Get(RetWall::kPropTitle)->type, kUITitle);

  // With 60 and 80 on the two points there is no common height, so the panel gets an empty value
  // instead of one of them. The same goes for the corners.
  wall->GetShape()->curves[0]->points[1].params[RetWall::kParamHeight] = 80.0f;
  wall->GetShape()->curves[0]->points[1].params[RetWall::kParamCorner] = 3.0f;
  // A new list, so that records from the first call cannot be mistaken for the new ones.
  PropRecordList mixed;
  wall->GetProps(mixed);
  EXPECT_EQ(mixed.Get(RetWall::kPropHeight)->value, QString());
  EXPECT_EQ(mixed.Get(RetWall::kPropCornerType)->value, QString());
}

// ---- File keys.

TEST_F(RetWallTest, SavedWallsLoadBackWithEveryValue) {
  RetWallSettings settings;
  // Width and coping values differ from those of a new wall, so a key that is not written or not
  // read back shows up as a default.
  settings.elevation = 7.5f;
  settings.width = 18.0f;
  settings.copingType = RetWall::kCopingSeamless;
  settings.copingHeight = 3.5f;
  settings.copingOverhang = 1.5f;
  settings.reverseCutDir = true;
  settings.stepped = true;
  settings.switchSides = true;
  auto wall = MakeWall(kSquare, true, settings);
  wall->AccentRow(5).enabled = true;
  wall->AccentRow(5).height = 14.0f;
  wall->AccentRow(5).offset = -2.0f;
  const QStringList lines = Save(*wall);
  // The test of older versions replaces this very line, so it relies on the number staying as it
  // is.
  ASSERT_TRUE(lines.contains(QStringLiteral("Version=303")));

  auto loaded = Load(lines);
  EXPECT_FLOAT_EQ(loaded->GetElevation(), 7.5f);
  EXPECT_FLOAT_EQ(loaded->GetWidth(), 18.0f);
  EXPECT_EQ(loaded->GetCopingType(), RetWall::kCopingSeamless);
  EXPECT_FLOAT_EQ(loaded->GetCopingHeight(), 3.5f);
  EXPECT_FLOAT_EQ(loaded->GetCopingOverhang(), 1.5f);
  EXPECT_TRUE(loaded->GetReverseCutDir());
  EXPECT_TRUE(loaded->GetStepped());
  EXPECT_TRUE(loaded->GetSwitchSides());
  EXPECT_TRUE(loaded->IsClosed());
  EXPECT_TRUE(loaded->AccentRow(5).enabled);
  EXPECT_FLOAT_EQ(loaded->AccentRow(5).height, 14.0f);
  EXPECT_FLOAT_EQ(loaded->AccentRow(5).offset, -2.0f);
  EXPECT_EQ(loaded->GetTopLine().size(), wall->GetTopLine().size());
  // Saving the loaded wall again compares keys that have no check of their own above. The line
  // counts must match first, because the loop uses the same index for both lists.
  const QStringList again = Save(*loaded);
  ASSERT_EQ(again.size(), lines.size());
  // An untextured material (the accent rows') stores size 0 and reads it
  // back as its default size; everything else comes back as it was.
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (!lines[i].startsWith(QLatin1String("MatSize="))) EXPECT_EQ(again[i], lines[i]);
}

TEST_F(RetWallTest, OlderVersionsReadTheCapKeysTheyHad) {
  RetWallSettings settings;
  settings.copingType = RetWall::kCopingFlat;
  settings.copingHeight = 4.0f;
  settings.copingOverhang = 1.0f;
  auto wall = MakeWall(kStraight, false, settings);
  const QStringList saved = Save(*wall);
  // Makes an older file from a current one by changing its version line and, for 301, adding a
  // UseCap line just before ReverseCutDir. The newer keys stay in the text, so the reader must
  // pass over them.
  auto withVersion = [&](int version, bool useCapLine) {
    QStringList lines;
    for (const QString& line : saved) {
      if (line.startsWith(QLatin1String("Version=303"))) {
        lines.append(QStringLiteral("Version=%1").arg(version));
        continue;
      }
      if (useCapLine && line.startsWith(QLatin1String("ReverseCutDir=")))
        lines.append(QStringLiteral("UseCap=0"));
      lines.append(line);
    }
    return lines;
  };

  auto v301 = Load(withVersion(301, true));
  // UseCap=0 decides here, although the file also names the flat coping.
  EXPECT_EQ(v301->GetCopingType(), RetWall::kCopingNone);  // from UseCap
  EXPECT_FLOAT_EQ(v301->GetCopingHeight(), 2.0f);

  auto v302 = Load(withVersion(302, false));
  EXPECT_EQ(v302->GetCopingType(), RetWall::kCopingFlat);
  // Version 302 reads the coping kind but not its measures: the file says 4 and 1, yet the wall
  // keeps its own 2 and 0.
  EXPECT_FLOAT_EQ(v302->GetCopingHeight(), 2.0f);
  EXPECT_FLOAT_EQ(v302->GetCopingOverhang(), 0.0f);
}

TEST_F(RetWallTest, NumbersThatAreNotFiniteLoadAsTheirDefaults) {
  auto wall = MakeWall(kStraight, false);
  QStringList lines = Save(*wall);
  for (QString& line : lines) {
    if (line.startsWith(QLatin1String("Elevation="))) line = QStringLiteral("Elevation=inf");
    if (line.startsWith(QLatin1String("Width="))) line = QStringLiteral("Width=nan");
    if (line.startsWith(QLatin1String("CopingHeight="))) line = QStringLiteral("CopingHeight=-inf");
  }
  auto loaded = Load(lines);
  EXPECT_FLOAT_EQ(loaded->GetElevation(), 0.0f);
  EXPECT_FLOAT_EQ(loaded->GetWidth(), 12.0f);
  // This value falls back to 0, whereas a file too old to have the key leaves the wall at 2.
  EXPECT_FLOAT_EQ(loaded->GetCopingHeight(), 0.0f);
  ASSERT_EQ(loaded->GetTopLine().size(), 2u);
  // An infinite elevation would have spread into each point of the lines. The top is back at 0 +
  // 60, so the lines were built from the replaced values.
  EXPECT_FLOAT_EQ(loaded->GetTopLine()[0].y, 60.0f);
}

TEST_F(RetWallTest, LoadingKeepsTheAccentRowCopingAndCornerKindsInRange) {
  auto wall = MakeWall(kStraight, false);
  wall->GetShape()->curves[0]->points[0].params[RetWall::kParamCorner] = 3.5f;
  wall->GetShape()->curves[0]->points[1].params[RetWall::kParamCorner] = 0.0f;
  const QStringList saved = Save(*wall);
  // Row 8 is already out of range, as are 9 and -1, and each goes back to row 0. The same numbers
  // are used as coping kinds, where -1 kept as an unsigned value would be far above the last kind.
  for (const char* row : {"9", "-1", "8"}) {
    SCOPED_TRACE(row);
    QStringList lines = saved;
    const qsizetype at = lines.indexOf(QStringLiteral("CurAccentRow=0"));
    ASSERT_GE(at, 0);
    lines[at] = QStringLiteral("CurAccentRow=%1").arg(QLatin1String(row));
    // A cap kind past the five would leave the wall without any body.
    const qsizetype coping = lines.indexOf(QStringLiteral("CopingType=%1").arg(wall->GetCopingType()));
    ASSERT_GE(coping, 0);
    lines[coping] = QStringLiteral("CopingType=%1").arg(QLatin1String(row));
    auto loaded = Load(lines);
    EXPECT_EQ(loaded->GetCurAccentRow(), 0);
    EXPECT_LE(loaded->GetCopingType(), uint32_t{RetWall::kCopingRoughCut});
    const auto& points = loaded->GetShape()->curves[0]->points;
    // Corner values are brought into the range 1 to 3 as whole kinds: 3.5 becomes 3 and 0 becomes
    // 1.
    EXPECT_FLOAT_EQ(points[0].params[RetWall::kParamCorner], 3.0f);
    EXPECT_FLOAT_EQ(points[1].params[RetWall::kParamCorner], 1.0f);
  }
}

TEST(RetWallPlanTest, TangentHandlesShowOnlyWhileAPointIsDraggedInPointEditing) {
  struct Case {
    bool autoDim, selected, editing, pointEdit;
    int toolClass;
    bool shown;
  };
  // The first row meets all the conditions. Each of the others changes just one of them, so a
  // condition that is ignored fails on its own row.
  const Case cases[] = {
      {true, true, true, true, kClassSubMoveTool, true},
      {false, true, true, true, kClassSubMoveTool, false},
      {true, false, true, true, kClassSubMoveTool, false},
      {true, true, false, true, kClassSubMoveTool, false},
      {true, true, true, false, kClassSubMoveTool, false},
      {true, true, true, true, kClassSubRotateTool, false},
      {true, true, true, true, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RetWall::TangentHandlesShown(c.autoDim, c.selected, c.editing, c.pointEdit,
                                           c.toolClass),
              c.shown)
        << c.autoDim << c.selected << c.editing << c.pointEdit << " tool " << c.toolClass;
  }
}

TEST(RetWallCornerKindTest, StoredValuesBecomeOneOfTheThreeKinds) {
  // The fraction is cut off and the result held between 1 and 3: 2.9 gives 2, 5 gives 3 and -4
  // gives 1. A value that is not a number must be caught before it is turned into an integer,
  // since C++ leaves that conversion undefined; it gives 1.
  const std::pair<float, int> cases[] = {{0.0f, 1}, {1.7f, 1}, {2.0f, 2},  {2.9f, 2},
                                         {3.5f, 3}, {5.0f, 3}, {-4.0f, 1}, {NAN, 1}};
  for (const auto& [stored, kind] : cases) EXPECT_EQ(CornerKindOfParam(stored), kind) << stored;
}

}  // namespace
