/*
 * Tests height grids and height maps through their effect on the ground. Each test places objects
 * on a small terrain, changes them through properties, drags or edits, rebuilds, and reads heights
 * back at single vertices. The fixture installs its own scene array, picture reader and pick
 * services and puts the former ones back afterwards. Heights read before a Rebuild are those of
 * the last one, so a change has to be followed by it. Further tests cover dirty marking, undo
 * blocks and the stored keys.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "core/objectiterator.h"
#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/pickcontext.h"
#include "objects/terrain/heightgridobj.h"
#include "objects/terrain/heightmap.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "support/savedlines.h"
#include "support/stubobjectscene.h"

namespace {

// A lot of 576 x 576 inches in 6-inch cells: vertex (i, j) at x = 6i, z = 6j.
constexpr float kLot = 576.0f;
constexpr float kCell = 6.0f;

class ObjectPickServices : public PickServices {
 public:
  // Passes on the object's own flags, so whatever a test sets on an object is what picking sees.
  uint32_t ObjectFlags(const Object& object) const override { return object.GetFlags(); }
};

// The pictures the maps read: a name picks one of a few made here.
HeightMapPixels gPicture;
// The name plays no part: the result is whatever gPicture holds at the time of the call, so a test
// sets it before creating its map. A picture of width 0 counts as unreadable.
bool ReadTestPicture(const QString&, HeightMapPixels& out) {
  out = gPicture;
  return gPicture.width > 0;
}

HeightMapPixels Uniform(uint32_t argb, int side = 8) {
  HeightMapPixels pixels;
  pixels.width = pixels.height = side;
  pixels.argb.assign(side * side, argb);
  return pixels;
}

// The top half of the picture white, the bottom half black.
HeightMapPixels TopHalfWhite() {
  HeightMapPixels pixels = Uniform(0xFF000000u, 16);
  // Pixels run row by row from the top, so the first 16 * 8 = 128 of 256 are the upper half.
  for (int i = 0; i < 16 * 8; ++i) pixels.argb[i] = 0xFFFFFFFFu;
  return pixels;
}

// Owns one terrain and the objects placed on it. The members are ordered so that scene exists
// before terrain and outlives it.
class TerrainRectTest : public testing::Test {
 protected:
  TerrainRectTest() : terrain(1, 1) {
    previousServices = SetPickServices(&services);
    previousReader = SetHeightMapPictureReader(&ReadTestPicture);
    TerrainSizing sizing;
    sizing.lotX = kLot;
    sizing.lotZ = kLot;
    sizing.cellSize = kCell;
    terrain.SetLotSize(sizing);
    objects = {&terrain};
    // The scene gets the address of the vector, not its contents, so objects that Add pushes later
    // take part without installing it again.
    previous = SetSceneObjectArray(&objects);
    gPicture = Uniform(0xFFFFFFFFu);
  }
  ~TerrainRectTest() override {
    // The destructor body runs before the members are destroyed, so the scene lets go of objects
    // while the vector still exists.
    SetSceneObjectArray(previous);
    SetHeightMapPictureReader(previousReader);
    SetPickServices(previousServices);
  }

  // Creates an object, keeps it in its typed list and enters it in the scene. Holding it by
  // pointer keeps its address fixed, so earlier references and the scene's raw pointers stay valid
  // as the list grows.
  template <class T>
  T& Add(std::vector<std::unique_ptr<T>>& list) {
    list.push_back(std::make_unique<T>(2, 2));
    objects.push_back(list.back().get());
    return *list.back();
  }
  // A 5 x 5 grid over (120, 120) .. (360, 360): its centre point at
  // (240, 240), vertex (40, 40).
  HeightGrid& Grid() {
    HeightGrid& grid = Add(grids);
    // Five points over 240 inches stand 60 apart, or 10 vertices, so lattice point 12 falls on
    // vertex (40, 40).
    grid.InitFromCorners(Point3(120, 0, 120), Point3(360, 0, 360));
    return grid;
  }
  HeightMap& Map(const Point3& a, const Point3& b) {
    HeightMap& map = Add(maps);
    map.InitFromCorners(a, b);
    return map;
  }

  void Rebuild() {
    // Marking the whole terrain makes the result independent of which parts a change has marked
    // itself; tests of the marking look at IsClean instead.
    InvalidateAllTerrainHeights(terrain);
    ASSERT_TRUE(RebuildTerrain(terrain).ok);
  }
  // Heights are stored as whole sixteenths of an inch, so 768 reads as 48 inches.
  float Height(int column, int row) const {
    return terrain.Heights()[terrain.VertexIndex(column, row)] / 16.0f;
  }
  // Compares the stored integers, so a single sixteenth anywhere makes the ground uneven.
  bool AllFlat() const {
    for (int i = 0; i < terrain.VertexCount(); ++i) {
      if (terrain.Heights()[i] != 0) return false;
    }
    return true;
  }

  StubObjectScene scene;
  Terrain terrain;
  std::vector<std::unique_ptr<HeightGrid>> grids;
  std::vector<std::unique_ptr<HeightMap>> maps;
  std::vector<Object*> objects;
  const std::vector<Object*>* previous = nullptr;
  ObjectPickServices services;
  PickServices* previousServices = nullptr;
  HeightMapPictureReader previousReader = nullptr;
};

// ---- Height grids.

TEST_F(TerrainRectTest, ADraggedGridIsKeptToItsSizesAroundTheDrag) {
  HeightGrid& grid = Add(grids);
  // The drag is 30 wide and 8000 long. Width is raised to 60 and length cut to 6000, both around
  // the drag's centre (115, 3000), which gives x from 85 to 145 and z from 0 to 6000.
  grid.InitFromCorners(Point3(100, 0, -1000), Point3(130, 0, 7000));
  EXPECT_FLOAT_EQ(grid.GetWidth(), 60.0f);
  EXPECT_FLOAT_EQ(grid.GetLength(), 6000.0f);
  EXPECT_FLOAT_EQ(grid.GetPos().x, 115.0f);
  EXPECT_FLOAT_EQ(grid.GetPos().z, 3000.0f);
  // The top byte of the priority holds the group; the lower bits are left out of the comparison.
  EXPECT_EQ(grid.GetUpdatePriority() & 0xFF000000u, TerrainRect::kPriorityGroup);
  // The outline's corners in their order.
  ASSERT_EQ(grid.Corners().size(), 4u);
  // Corner 0 has the smallest x and z, and corner 2 lies diagonally opposite.
  EXPECT_FLOAT_EQ(grid.Corners()[0].x, 85.0f);
  EXPECT_FLOAT_EQ(grid.Corners()[0].z, 0.0f);
  EXPECT_FLOAT_EQ(grid.Corners()[2].x, 145.0f);
  EXPECT_FLOAT_EQ(grid.Corners()[2].z, 6000.0f);
}

TEST_F(TerrainRectTest, ARaisedPointLiftsTheGroundAroundItAndFadesToTheBorder) {
  HeightGrid& grid = Grid();
  grid.SetSubObjectInfo(GridSurfaceSubObjectInfo(12, 48.0f));
  Rebuild();
  struct Case {
    const char* what;
    int column, row;
    float low, high;
  };
  // Vertex 20 is at x = 120, the grid's edge. Vertex 30 is at x = 180, on lattice point 11, whose
  // own height is 0, so the lift expected there comes from smoothing that spreads the hill. Ranges
  // are used because smoothing also lowers the peak.
  const Case cases[] = {
      {"the raised point", 40, 40, 30.0f, 48.0f},
      {"half way to the border", 30, 40, 1.0f, 24.0f},
      {"on the border", 20, 40, 0.0f, 0.0f},
      {"outside", 10, 40, 0.0f, 0.0f},
      {"beyond the other side", 70, 40, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_GE(Height(c.column, c.row), c.low) << c.what;
    EXPECT_LE(Height(c.column, c.row), c.high) << c.what;
  }
  // The ground rises steadily towards the point.
  for (int column = 21; column < 40; ++column) {
    // Stored heights differ by at least 0.0625, so a slack of 0.01 still catches a drop of one
    // step.
    EXPECT_LE(Height(column, 40), Height(column + 1, 40) + 0.01f) << column;
  }
}

TEST_F(TerrainRectTest, TheCommonHeightRaisesEveryInteriorPoint) {
  HeightGrid& grid = Grid();
  grid.SetProp(HeightGrid::kPropHeight, QStringLiteral("-24"));
  Rebuild();
  EXPECT_NEAR(Height(40, 40), -24.0f, 1.0f);
  // Vertex (30, 30) lies on the plateau's corner at (180, 180), where the fall to the border and
  // the smoothing take away part of the 24 inches.
  EXPECT_LT(Height(30, 30), -12.0f);
  EXPECT_FLOAT_EQ(Height(0, 40), 0.0f);

  // A typed height out of range changes nothing.
  grid.SetProp(HeightGrid::kPropHeight, QStringLiteral("2000"));
  QString text;
  grid.GetProp(HeightGrid::kPropHeight, text);
  EXPECT_FLOAT_EQ(ParsePropFloat(text), -24.0f);
}

TEST_F(TerrainRectTest, AFlatGridAddsNothingAndKeepsNoDeltas) {
  HeightGrid& grid = Grid();
  // Not zero, but 0.005 * 16 = 0.08 of a stored step, too little to show in the ground.
  grid.SetProp(HeightGrid::kPropHeight, QStringLiteral("0.005"));
  EXPECT_TRUE(grid.IsFlat());
  // Both kinds of marks are cleared first, so IsClean then tells whether the move itself marked
  // anything.
  terrain.ClearDirtyHeights();
  terrain.ClearDirtyRegions();
  grid.Move(Matrix4(), grid.GetPos(), Point3(60, 0, 0), false, false);
  EXPECT_TRUE(terrain.IsClean());
  Rebuild();
  EXPECT_TRUE(AllFlat());
  EXPECT_FALSE(grid.HasCachedDeltas());
}

TEST_F(TerrainRectTest, SmoothingEightTimesSoftensThePeak) {
  HeightGrid& grid = Grid();
  grid.SetSubObjectInfo(GridSurfaceSubObjectInfo(12, 60.0f));
  Rebuild();
  const float smooth = Height(40, 40);
  // Smoothing is on unless switched off, so the first rebuild was smoothed and this one is not.
  grid.SetProp(HeightGrid::kPropSmooth, QStringLiteral("0"));
  Rebuild();
  const float sharp = Height(40, 40);
  EXPECT_GT(sharp, smooth);
  EXPECT_GT(sharp, 50.0f);
}

TEST_F(TerrainRectTest, AMoveByWholeCellsKeepsTheDeltasAndMovesTheHill) {
  HeightGrid& grid = Grid();
  grid.SetSubObjectInfo(GridSurfaceSubObjectInfo(12, 48.0f));
  Rebuild();
  const float peak = Height(40, 40);
  // 60 inches are 10 cells of 6, so the same deltas fit the vertices again, 10 columns further on.
  grid.Move(Matrix4(), grid.GetPos(), Point3(60, 0, 0), false, false);
  Rebuild();
  EXPECT_TRUE(grid.HasCachedDeltas());
  EXPECT_FLOAT_EQ(Height(50, 40), peak);
  // The grid now covers x from 180 to 420, so vertex 30 has become its edge.
  EXPECT_FLOAT_EQ(Height(30, 40), 0.0f);
}

TEST_F(TerrainRectTest, WidthPointsKeepTheHeightsByIndexAndUndo) {
  HeightGrid& grid = Grid();
  grid.SetSubObjectInfo(GridSurfaceSubObjectInfo(7, 20.0f));
  QString before;
  BlobList blocks;
  // The text holds the count alone; the blocks take the lattice state, which the last SetProp
  // needs to restore the heights as well.
  grid.GetProp(HeightGrid::kPropNumU, before, &blocks);
  EXPECT_EQ(before, QStringLiteral("5"));
  grid.SetProp(HeightGrid::kPropNumU, QStringLiteral("9"));
  EXPECT_EQ(grid.Surface().NumU(), 9);
  // Point (row 1, column 2) keeps its height at its new index.
  EXPECT_FLOAT_EQ(grid.Surface().GetPointHeight(9 + 2), 20.0f);
  grid.SetProp(HeightGrid::kPropNumU, before, &blocks);
  EXPECT_EQ(grid.Surface().NumU(), 5);
  EXPECT_FLOAT_EQ(grid.Surface().GetPointHeight(7), 20.0f);
}

TEST_F(TerrainRectTest, GridPropertiesArePublishedInOrder) {
  HeightGrid& grid = Grid();
  PropRecordList list;
  grid.GetProps(list);
  std::vector<int> ids;
  for (int i = 0; i < list.Count(); ++i) ids.push_back(list.At(i).id);
  // Ids are compared as a sequence, so a changed order fails as well as a changed id.
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 5, 6, 7, 9, 10, 11}));
  std::vector<int> defaults;
  const PropRecordList& classList = HeightGrid::ClassPropList();
  for (int i = 0; i < classList.Count(); ++i) defaults.push_back(classList.At(i).id);
  // The class list has its own order, with 6 and 7 last, and leaves out 4 and 5.
  EXPECT_EQ(defaults, (std::vector<int>{2, 3, 9, 10, 11, 6, 7}));
}

TEST_F(TerrainRectTest, GridKeysRoundTrip) {
  HeightGrid& grid = Grid();
  grid.SetProp(HeightGrid::kPropNumV, QStringLiteral("7"));
  grid.SetSubObjectInfo(GridSurfaceSubObjectInfo(12, 33.25f));
  grid.SetProp(HeightGrid::kPropSmooth, QStringLiteral("0"));
  const QStringList lines = SavedLines(grid);
  // Other keys may come first, so the position line is searched for and the rest are counted from
  // it.
  const int pos = lines.indexOf(QStringLiteral("Pos=240.000000,0.000000,240.000000"));
  ASSERT_GE(pos, 0);
  const QStringList keys = {"Pos", "Width", "Length", "Angle", "UpdatePriority", "LineStyle",
                            "Smooth", "NumU", "NumV", "NumPoints", "P0"};
  for (int i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(lines[pos + i].startsWith(keys[i] + QLatin1Char('='))) << lines[pos + i].toStdString();
  }
  HeightGrid& copy = Add(grids);
  LoadLines(copy, lines);
  // Saving the copy again compares every stored key at once, including those not checked by name.
  EXPECT_EQ(SavedLines(copy), lines);
  EXPECT_FALSE(copy.IsSmooth());
  EXPECT_FLOAT_EQ(copy.Surface().GetPointHeight(12), 33.25f);
}

TEST_F(TerrainRectTest, AGridStoredWithoutItsSmoothKeyIsSmooth) {
  HeightGrid& grid = Grid();
  grid.SetProp(HeightGrid::kPropSmooth, QStringLiteral("0"));
  QStringList lines = SavedLines(grid);
  // Asserts that the key was there to remove; otherwise the load below would prove nothing.
  ASSERT_TRUE(lines.removeOne(QStringLiteral("Smooth=0")));
  HeightGrid& copy = Add(grids);
  LoadLines(copy, lines);
  EXPECT_TRUE(copy.IsSmooth());
}

TEST_F(TerrainRectTest, LeavingTheSceneMarksTheGroundUnlessFlat) {
  HeightGrid& grid = Grid();
  terrain.ClearDirtyHeights();
  terrain.ClearDirtyRegions();
  grid.RemoveFromIndex();
  // A flat grid has raised nothing, so taking it away leaves nothing to rebuild.
  EXPECT_TRUE(terrain.IsClean());
  grid.SetProp(HeightGrid::kPropHeight, QStringLiteral("12"));
  terrain.ClearDirtyHeights();
  grid.RemoveFromIndex();
  EXPECT_FALSE(terrain.IsClean());
}

TEST_F(TerrainRectTest, AnEditHoldsTheTerrainOpenUntilItEnds) {
  HeightGrid& grid = Grid();
  grid.SetProp(HeightGrid::kPropHeight, QStringLiteral("12"));
  grid.BeginUpdate(1);
  // The terrain stays in its updating state from BeginUpdate to EndUpdate, so the two calls must
  // be paired.
  EXPECT_TRUE(terrain.IsUpdating());
  grid.EndUpdate();
  EXPECT_FALSE(terrain.IsUpdating());
  // Only selecting a flat grid leaves the terrain alone.
  grid.SetProp(HeightGrid::kPropHeight, QStringLiteral("0"));
  grid.BeginUpdate(2);
  EXPECT_FALSE(terrain.IsUpdating());
  // The call is paired here too, so EndUpdate has to cope with a terrain that BeginUpdate did not
  // open.
  grid.EndUpdate();
}

// ---- Height maps.

TEST_F(TerrainRectTest, ADraggedMapSpansTheDragInAnyOrder) {
  // The first corner has the larger x and the smaller z, so each axis must be put in order by
  // itself.
  HeightMap& map = Map(Point3(500, 0, 300), Point3(100, 0, 900));
  EXPECT_FLOAT_EQ(map.GetWidth(), 400.0f);
  EXPECT_FLOAT_EQ(map.GetLength(), 600.0f);
  EXPECT_FLOAT_EQ(map.GetPos().x, 300.0f);
  EXPECT_FLOAT_EQ(map.GetPos().z, 600.0f);
  EXPECT_FLOAT_EQ(map.GetTopologyHeight(), HeightMap::kDefaultHeight);
  EXPECT_EQ(map.GetPicture(), QString::fromLatin1(HeightMap::kDefaultPicture));
}

TEST_F(TerrainRectTest, BrightnessTimesHeightRaisesTheGround) {
  struct Case {
    const char* what;
    uint32_t pixel;
    float height;
    float expected;  // inches in the middle of the map
  };
  // A height is brightness / 255 times the map height in sixteenths, truncated: grey gives 128 /
  // 255 * 768 = 385.5, stored as 385. For the last case 5000 * 16 = 80000 does not fit 16 bits and
  // is held at 32767, about 2048 inches.
  const Case cases[] = {
      {"white", 0xFFFFFFFFu, 48.0f, 48.0f},
      {"mid grey", 0xFF808080u, 48.0f, 385.0f / 16.0f},
      {"black", 0xFF000000u, 48.0f, 0.0f},
      {"white dug down", 0xFFFFFFFFu, -30.0f, -30.0f},
      {"beyond the range holds at its end", 0xFFFFFFFFu, 5000.0f, 32767.0f / 16.0f},
  };
  for (const Case& c : cases) {
    gPicture = Uniform(c.pixel);
    HeightMap& map = Map(Point3(120, 0, 120), Point3(360, 0, 360));
    map.SetProp(HeightMap::kPropHeight, QString::number(c.height));
    Rebuild();
    // The tolerance is slightly more than one stored step of 0.0625.
    EXPECT_NEAR(Height(40, 40), c.expected, 0.07f) << c.what;
    EXPECT_FLOAT_EQ(Height(10, 40), 0.0f) << c.what;
    map.RemoveFromIndex();
    // The map just added is the last entry, so this removes it from the scene; left in, it would
    // add to the next case's ground. The object itself stays in maps.
    objects.pop_back();
  }
}

TEST_F(TerrainRectTest, ThePicturesTopRowLiesOnThePlusZSideAndAMirrorFlipsIt) {
  gPicture = TopHalfWhite();
  HeightMap& map = Map(Point3(120, 0, 120), Point3(360, 0, 360));
  Rebuild();
  // Rows 52 and 28 lie at z = 312 and z = 168, 72 inches either side of the map's middle, well
  // inside the white and black halves.
  EXPECT_NEAR(Height(40, 52), 48.0f, 0.1f);
  EXPECT_NEAR(Height(40, 28), 0.0f, 0.1f);
  EXPECT_NEAR(map.PictureCoords(Point3(120, 0, 360)).x, 0.0f, 1e-4f);
  EXPECT_NEAR(map.PictureCoords(Point3(120, 0, 360)).y, 0.0f, 1e-4f);

  // Scaling comes first, so z becomes 480 - z. That maps 120 .. 360 onto itself: the map stays in
  // place and just its picture is flipped.
  map.BakeTransform(Matrix4::Scaling(1.0f, 1.0f, -1.0f) * Matrix4::Translation(0, 0, 480));
  EXPECT_TRUE(map.GetMirror());
  Rebuild();
  EXPECT_NEAR(Height(40, 28), 48.0f, 0.1f);
  EXPECT_NEAR(Height(40, 52), 0.0f, 0.1f);
}

TEST_F(TerrainRectTest, AZeroHeightMakesTheMapInert) {
  HeightMap& map = Map(Point3(120, 0, 120), Point3(360, 0, 360));
  Rebuild();
  EXPECT_FALSE(AllFlat());
  terrain.ClearDirtyHeights();
  map.SetProp(HeightMap::kPropHeight, QStringLiteral("0"));
  // A height of 0 adds nothing, but the change must still mark the ground so that the hill raised
  // before is taken down.
  EXPECT_FALSE(terrain.IsClean());
  Rebuild();
  EXPECT_TRUE(AllFlat());
  EXPECT_FALSE(map.HasCachedDeltas());
}

TEST_F(TerrainRectTest, AMapOffTheLotOrWithoutAPictureAddsNothing) {
  Map(Point3(-900, 0, -900), Point3(-600, 0, -600));
  Rebuild();
  EXPECT_TRUE(AllFlat());
  // The empty picture makes the reader report failure, so this map covers the lot but has nothing
  // to raise it with.
  gPicture = HeightMapPixels();
  Map(Point3(120, 0, 120), Point3(360, 0, 360));
  Rebuild();
  EXPECT_TRUE(AllFlat());
}

TEST_F(TerrainRectTest, RotatingAMapKeepsTheUnwrappedAngle) {
  HeightMap& map = Map(Point3(120, 0, 120), Point3(360, 0, 360));
  const float turn = 200.0f * 3.14159265f / 180.0f;
  map.Rotate(Matrix4(), map.GetPos(), map.GetPos(), map.GetAngle(), turn);
  // Starts from the angle the first turn left, so the two add up to 400 degrees instead of
  // wrapping to 40.
  map.Rotate(Matrix4(), map.GetPos(), map.GetPos(), map.GetAngle(), turn);
  EXPECT_NEAR(map.GetAngle(), 2.0f * turn, 1e-4f);

  HeightGrid& grid = Grid();
  grid.Rotate(Matrix4(), grid.GetPos(), grid.GetPos(), grid.GetAngle(), turn);
  grid.Rotate(Matrix4(), grid.GetPos(), grid.GetPos(), grid.GetAngle(), turn);
  // The same 400 degrees on a grid are folded into half a turn either way, about 0.7 radians.
  EXPECT_LT(std::fabs(grid.GetAngle()), 3.1416f);
}

TEST_F(TerrainRectTest, MapKeysRoundTrip) {
  HeightMap& map = Map(Point3(120, 0, 120), Point3(360, 0, 360));
  map.SetProp(HeightMap::kPropTexture, QStringLiteral("data\\heightmap\\ridge.bmp"));
  map.SetProp(HeightMap::kPropHeight, QStringLiteral("-36"));
  const QStringList lines = SavedLines(map);
  // Matched by its start because the stored path differs from the one set.
  const int texture = lines.indexOf(QRegularExpression(QStringLiteral("^Texture=.*")));
  ASSERT_GE(texture, 0);
  const QStringList keys = {"Texture", "Pos", "Width", "Length", "Angle", "TopologyHeight",
                            "UpdatePriority", "LineStyle", "Mirror"};
  // The size check also fixes that Mirror is the last line and that nothing follows it.
  ASSERT_EQ(lines.size(), texture + keys.size());
  for (int i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(lines[texture + i].startsWith(keys[i] + QLatin1Char('=')));
  }
  // The path is stored relative to the program's folder, which tests have
  // not; the key reads as a design holds it.
  QStringList stored = lines;
  stored[texture] = QStringLiteral("Texture=data\\heightmap\\ridge.bmp");
  HeightMap& copy = Add(maps);
  LoadLines(copy, stored);
  // Compared with the first save, not with the edited lines: the short path must load to the same
  // picture and be stored the same way again.
  EXPECT_EQ(SavedLines(copy), lines);
  EXPECT_EQ(copy.GetPicture(), QStringLiteral("data\\heightmap\\ridge.bmp"));
  EXPECT_FLOAT_EQ(copy.GetTopologyHeight(), -36.0f);
}

TEST_F(TerrainRectTest, AMissingOrDamagedMapHeightReadsAsNoHeight) {
  HeightMap& map = Map(Point3(120, 0, 120), Point3(360, 0, 360));
  map.SetProp(HeightMap::kPropHeight, QStringLiteral("-36"));
  const QStringList lines = SavedLines(map);
  const int height = lines.indexOf(QStringLiteral("TopologyHeight=-36.000000"));
  const int mirror = lines.indexOf(QStringLiteral("Mirror=0"));
  ASSERT_GE(height, 0);
  ASSERT_GE(mirror, 0);
  struct Case {
    const char* name;
    int at;
    const char* line;  // null: the key is left out
    float height;
    bool mirrored;
  };
  const Case cases[] = {
      {"height left out", height, nullptr, 0.0f, false},
      {"height not a number", height, "TopologyHeight=nan", 0.0f, false},
      {"height infinite", height, "TopologyHeight=-inf", 0.0f, false},
      {"mirrored", mirror, "Mirror=1", -36.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case edits a fresh copy, so removing a line in one does not shift the positions used by
    // the next.
    QStringList stored = lines;
    if (c.line) {
      stored[c.at] = QString::fromLatin1(c.line);
    } else {
      stored.removeAt(c.at);
    }
    HeightMap& copy = Add(maps);
    LoadLines(copy, stored);
    // A height that is missing or not finite becomes 0, which makes the map inert, and not the 48
    // inches a newly dragged map starts with.
    EXPECT_EQ(copy.GetTopologyHeight(), c.height);
    EXPECT_EQ(copy.GetMirror(), c.mirrored);
  }
}

}  // namespace
