/*
 * Tests how the ground and the regions painted on it are textured, and how flat shapes are draped
 * over it, without drawing anything. The first tests feed plain values to functions that pick
 * texture names, mappings, slots and effect ids. The mask tests then rebuild a RegionMaskSet from
 * a list of objects and read back which tiles it repainted and whether a visibility check marks
 * ground as dirty. The drape tests cut the terrain with plan outlines and compare areas and
 * heights. The last ones keep accents in draw order through references that must cope with objects
 * destroyed in the meantime.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/object.h"
#include "geometry/queries.h"
#include "objects/terrain/regionmask.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terraintexture.h"
#include "geometry/planoutline.h"
#include "terrain/fakeregion.h"
#include "terrain/terrainfield.h"

namespace {

// The point comes in by value, so transforming it in place leaves the caller's copy as it was.
Point3 Apply(const Matrix4& m, Point3 p) {
  m.TransformPoints(&p, 1);
  return p;
}

// The tolerance is absolute and suits texture coordinates of a few units; world positions in the
// hundreds would need a wider one.
void ExpectNear(const Point3& got, const Point3& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

}  // namespace

TEST(GroundTextureTest, DetailPictureLiesInADetailFolderBesideTheGround) {
  struct Case {
    const char* ground;
    const char* detail;
  };
  // The detail folder goes in after the last separator, and ~d before the last dot of the file
  // name. The new separator is of the path's own kind, or a slash where the path has none. A dot
  // in a folder name is no extension: maps.v2/grass gets its mark at the very end. An empty name
  // stays empty instead of turning into a bare folder.
  const Case cases[] = {
      {"c:\\tex\\grass.jpg", "c:\\tex\\detail\\grass~d.jpg"},
      {"/data/terrain/terrain5.jpg", "/data/terrain/detail/terrain5~d.jpg"},
      {"grass.jpg", "detail/grass~d.jpg"},
      {"maps.v2/grass", "maps.v2/detail/grass~d"},
      {"/a/grass.big.png", "/a/detail/grass.big~d.png"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetailTextureName(QString::fromUtf8(c.ground)), QString::fromUtf8(c.detail)) << c.ground;
  }
  EXPECT_TRUE(GroundTextureTakesDetail(2));
  EXPECT_FALSE(GroundTextureTakesDetail(0));
  EXPECT_FALSE(GroundTextureTakesDetail(1));
}

TEST(GroundTextureTest, MappingsRepeatPerMaterialSizeAndTurnWithTheAngle) {
  const GroundTextureTransforms plain = MakeGroundTextureTransforms(72.0f, 0.0f);
  // One repeat spans 72 units, so x = 72 gives 1 and z = 144 gives -2: the second texture
  // coordinate runs against z.
  ExpectNear(Apply(plain.fine, Point3(72.0f, 0.0f, 144.0f)), Point3(1.0f, -2.0f, 0.0f), "fine");
  // The coarse mapping repeats 33.33 times more slowly, once in 72 * 33.333332 = 2400 units.
  ExpectNear(Apply(plain.coarse, Point3(72.0f * 33.333332f, 0.0f, 0.0f)), Point3(1.0f, 0.0f, 0.0f),
             "coarse");
  // Without the turn this point would land on (1, 0); a quarter turn takes it to (0, -1).
  const GroundTextureTransforms turned = MakeGroundTextureTransforms(72.0f, 90.0f);
  ExpectNear(Apply(turned.fine, Point3(72.0f, 0.0f, 0.0f)), Point3(0.0f, -1.0f, 0.0f), "turned");

  // A size that would map the ground to nothing takes the default.
  for (float size : {0.0f, -10.0f, std::nanf(""), INFINITY}) {
    const GroundTextureTransforms t = MakeGroundTextureTransforms(size, 0.0f);
    // Exact equality holds because a rejected size is replaced before the matrices are made, and
    // the default is the same 72 that plain was built with.
    EXPECT_TRUE(t.fine == plain.fine) << size;
    EXPECT_TRUE(t.coarse == plain.coarse) << size;
  }
}

TEST(GroundTextureTest, GroundPassBindsTexturesByPrintingDetailAndLightmap) {
  using Slot = GroundSlot;
  struct Case {
    const char* what;
    GroundPassInputs inputs;
    Slot bound[4];
    int effect;
  };
  // The inputs read in order: printing, printing the terrain, detail, lightmap, packed colour. The
  // second flag counts only together with the first: the screen case has it off and still binds
  // the ground. A print without the terrain binds the plain texture and drops both detail slots
  // although detail is on, yet it keeps its lightmap. The effect is 39 with a lightmap and 38
  // without.
  const Case cases[] = {
      {"screen", {false, false, true, false, 0}, {Slot::kGround, Slot::kNone, Slot::kDetail, Slot::kFarDetail}, 38},
      {"detail off", {false, true, false, false, 0}, {Slot::kGround, Slot::kNone, Slot::kDefault, Slot::kDefault}, 38},
      {"lit", {false, true, true, true, 0}, {Slot::kGround, Slot::kLightmap, Slot::kDetail, Slot::kFarDetail}, 39},
      {"printing the terrain", {true, true, true, false, 0},
       {Slot::kGround, Slot::kNone, Slot::kDetail, Slot::kFarDetail}, 38},
      {"printing without it", {true, false, true, true, 0x80FF4000u},
       {Slot::kPlain, Slot::kLightmap, Slot::kDefault, Slot::kDefault}, 39},
  };
  for (const Case& c : cases) {
    const GroundPassState state = ChooseGroundPassState(c.inputs);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(state.textures[i], c.bound[i]) << c.what << " slot " << i;
    EXPECT_EQ(state.effect, c.effect) << c.what;
    EXPECT_EQ(state.lightmapTransform, c.inputs.hasLightmap) << c.what;
  }
  // Only the plain print takes the plan background colour.
  const GroundPassState print = ChooseGroundPassState(cases[4].inputs);
  // The packed colour 0x80FF4000 holds alpha 128, red 255, green 64 and blue 0 from its top byte
  // down. The state keeps them divided by 255 in the order red, green, blue, alpha.
  EXPECT_FLOAT_EQ(print.colour[0], 1.0f);
  EXPECT_NEAR(print.colour[1], 64.0f / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(print.colour[2], 0.0f);
  EXPECT_NEAR(print.colour[3], 128.0f / 255.0f, 1e-6f);
  // This case passes 0 as its colour, which would come out as four zeros if it were read; all ones
  // show that it is ignored.
  const GroundPassState screen = ChooseGroundPassState(cases[0].inputs);
  for (float c : screen.colour) EXPECT_FLOAT_EQ(c, 1.0f);
}

TEST(RegionTextureTest, EffectFollowsPassBumpSpecularLightmapAndRenderer) {
  struct Case {
    int pass;
    bool bump, phong, lightmap, software;
    int effect;
  };
  // The first eight rows go once through the mixes of bump, specular and lightmap, spread over
  // passes 1 and 6, which share these ids. With the software flag on the lighting no longer
  // counts: pass 1 gives 50 with all three set, and pass 5, which has no id of its own there,
  // gives 38 even with a lightmap.
  const Case cases[] = {
      {1, false, false, false, false, 38}, {1, true, false, false, false, 44},
      {1, false, true, false, false, 45},  {6, true, true, false, false, 46},
      {1, false, false, true, false, 39},  {6, true, false, true, false, 47},
      {1, false, true, true, false, 48},   {1, true, true, true, false, 49},
      // Other passes take the plain effects whatever the lighting asks.
      {3, true, true, false, false, 38},   {3, true, true, true, false, 39},
      // The software renderer's own effects.
      {1, true, true, true, true, 50},     {2, false, false, false, true, 59},
      {3, false, false, false, true, 122}, {4, false, false, false, true, 125},
      {6, false, false, false, true, 51},  {7, false, false, false, true, 123},
      {8, false, false, false, true, 52},  {9, false, false, false, true, 124},
      {5, false, false, true, true, 38},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RegionEffectId(c.pass, c.bump, c.phong, c.lightmap, c.software), c.effect)
        << "pass " << c.pass << " bump " << c.bump << " phong " << c.phong << " lightmap "
        << c.lightmap << " software " << c.software;
  }
}

TEST(RegionTextureTest, MaskTransformMapsTheMaskAreaOntoTheUnitSquare) {
  RegionMaskRecord record;
  record.originX = 100.0f;
  record.originZ = 200.0f;
  record.reciprocalExtentX = 1.0f / 64.0f;
  record.reciprocalExtentZ = 1.0f / 32.0f;
  // A point maps to ((x - originX) * reciprocalExtentX, (z - originZ) * reciprocalExtentZ, 0), so
  // (132, 216) gives 32 / 64 and 16 / 32. The three heights differ to show that y drops out.
  // Unlike in the ground mappings, z keeps its sign here.
  const Matrix4 m = RegionMaskTransform(record);
  ExpectNear(Apply(m, Point3(100.0f, 9.0f, 200.0f)), Point3(0.0f, 0.0f, 0.0f), "origin");
  ExpectNear(Apply(m, Point3(132.0f, -4.0f, 216.0f)), Point3(0.5f, 0.5f, 0.0f), "middle");
  ExpectNear(Apply(m, Point3(164.0f, 0.0f, 232.0f)), Point3(1.0f, 1.0f, 0.0f), "far corner");
}

// Tiles of 58 x 58 units, 6 x 6 of them, masks of at most 64 pixels of one
// unit: every painter call is one tile's mask.
class RegionRepaintTest : public testing::Test {
 protected:
  RegionRepaintTest() {
    RegionMaskLayout layout;
    // 58 / 32 = 1.8125 units per cell, so a tile is 32 cells wide. The rectangles handed to
    // Rebuild count in these cells, not in world units.
    layout.cellX = layout.cellZ = 58.0f / 32.0f;
    layout.tilesPerRow = layout.tilesPerColumn = 6;
    layout.maskSize = 64;
    masks.Reset(layout);
    // The polygon is tested against pixel centres, hence the 0.5, and must come in the mask's
    // pixel units. Pixels outside it are left as they were handed in. The lambda holds a pointer
    // to the fixture so that it can count its calls.
    painter = [this](const std::vector<Point2>& points, int width, int height,
                     std::vector<uint8_t>& pixels) {
      ++paints;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          if (IsPointInPolygon2(points, Point2(x + 0.5f, y + 0.5f))) pixels[y * width + x] = 255;
    };
  }

  RegionMaskSet masks;
  RegionMaskPainter painter;
  int paints = 0;
};

TEST_F(RegionRepaintTest, OneRegionEditRepaintsOnlyTheTilesItCovers) {
  SquareRegion near(1, 10, 10, 40, 40);     // inside tile (0, 0)
  SquareRegion far(2, 300, 300, 340, 340);  // inside tile (5, 5)
  const std::vector<Object*> scene{&near, &far};
  // Six tiles of 32 cells have 193 vertices along a side, so this rectangle takes in the whole
  // grid. All 36 tiles count as repainted, including those without a region.
  masks.Rebuild(ScreenRect(0, 0, 193, 193), scene, painter);
  EXPECT_EQ(masks.LastRepaintedTileCount(), 36);
  ASSERT_EQ(masks.TileAt(5, 5).records.size(), 1u);

  // The near region grows within its tile; the dirty cells are its old and
  // new area.
  near.Place(10, 10, 45, 45);
  paints = 0;
  // In cells, 10 / 1.8125 = 5.5 starts at 5 and 45 / 1.8125 = 24.8 ends before 26. The rectangle
  // stays below 32 and so within the first tile.
  masks.Rebuild(ScreenRect(5, 5, 26, 26), scene, painter);
  // This rectangle counts in tiles, with its right and bottom edges left out: (0, 0, 1, 1) is one
  // tile.
  EXPECT_EQ(masks.LastRepaintedTiles(), ScreenRect(0, 0, 1, 1));
  EXPECT_EQ(masks.LastRepaintedTileCount(), 1);
  EXPECT_EQ(paints, 1);
  // The far region's tile kept its mask untouched.
  EXPECT_EQ(masks.TileAt(5, 5).records.size(), 1u);
  ASSERT_EQ(masks.TileAt(0, 0).records.size(), 1u);
  EXPECT_EQ(masks.TileAt(0, 0).records[0].region.GetIndex(), 1);

  // Moving it across a tile border repaints the tiles around both places.
  near.Place(40, 10, 80, 40);
  // The right edge at 45 lies past cell 32, so tile column 1 joins in, while 23 stays in row 0.
  // The region now spans x from 40 to 80 across the border at 58 and must leave one record in
  // either tile.
  masks.Rebuild(ScreenRect(5, 5, 45, 23), scene, painter);
  EXPECT_EQ(masks.LastRepaintedTiles(), ScreenRect(0, 0, 2, 1));
  EXPECT_EQ(masks.TileAt(0, 0).records.size(), 1u);
  EXPECT_EQ(masks.TileAt(1, 0).records.size(), 1u);
}

TEST(RegionVisibilityTest, PaintedRegionsThatChangedVisibilityAreMarkedForRepaint) {
  auto terrain = MakeTestTerrain(600.0f, 600.0f);
  RegionMaskSet masks;
  SquareRegion shown(1, 100, 100, 200, 200);
  SquareRegion hidden(2, 300, 300, 400, 400);
  // It must be hidden before the rebuild, so that the masks take it as not painted; the check
  // later compares with that state.
  hidden.SetFlags(kObjectHidden, true);
  const std::vector<Object*> scene{&shown, &hidden};
  // Pixels play no part here: the test depends only on which regions the rebuild took in, and that
  // is recorded even when nothing is painted.
  const RegionMaskPainter nothing = [](const std::vector<Point2>&, int, int,
                                       std::vector<uint8_t>&) {};
  masks.Reset(GetRegionMaskLayout(*terrain));
  masks.Rebuild(terrain->GridBounds(), scene, nothing);
  ASSERT_EQ(masks.ShownRegions().size(), 1u);

  struct Case {
    const char* what;
    bool hideShown, showHidden, pending;
    bool marked;
    float x;  // a world x inside the marked area
  };
  const Case cases[] = {
      {"nothing changed", false, false, true, false, 0.0f},
      {"changed but no check asked", true, false, false, false, 0.0f},
      {"a painted region hidden", true, false, true, true, 150.0f},
      {"an unpainted region shown", false, true, true, true, 350.0f},
  };
  // There is no rebuild between the cases, so each one compares the flags with the same painted
  // state: shown in, hidden out. The flags and the dirty area are set afresh every time, which
  // keeps the cases independent of their order.
  for (const Case& c : cases) {
    shown.SetFlags(kObjectHidden, c.hideShown);
    hidden.SetFlags(kObjectHidden, !c.showHidden);
    terrain->ClearDirtyRegions();
    if (c.pending) masks.RequestVisibilityCheck();
    // The check acts only on a request, so a changed flag alone returns false and marks nothing.
    // It also uses the request up, whether or not it found a change.
    EXPECT_EQ(CheckTerrainRegionVisibility(*terrain, masks, scene), c.marked) << c.what;
    EXPECT_FALSE(masks.VisibilityCheckPending()) << c.what;
    const ScreenRect dirty = terrain->DirtyRegions();
    if (!c.marked) {
      EXPECT_EQ(dirty, ScreenRect()) << c.what;
      continue;
    }
    // Both regions lie on the diagonal of a square lot, so the same number serves as column and as
    // row.
    const int column = static_cast<int>(c.x / terrain->CellSizeX());
    EXPECT_TRUE(dirty.left <= column && column < dirty.right && dirty.top <= column &&
                column < dirty.bottom)
        << c.what;
    // Only the changed region's area, not the other one's.
    const int other = static_cast<int>((c.x < 250.0f ? 350.0f : 150.0f) / terrain->CellSizeX());
    EXPECT_FALSE(dirty.left <= other && other < dirty.right) << c.what;
  }
  // A repaint answers a pending check.
  masks.RequestVisibilityCheck();
  masks.Rebuild(terrain->GridBounds(), scene, nothing);
  EXPECT_FALSE(masks.VisibilityCheckPending());
}

namespace {

// Sums the shoelace area of each polygon seen from above. The absolute value is taken per polygon,
// so winding does not matter, and polygons that overlap are counted twice instead of cancelling
// out.
double PlanArea(const VertexPolygonList& polygons) {
  double area = 0.0;
  for (const VertexPolygon& p : polygons) {
    double twice = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
      const Vertex& a = p[i];
      const Vertex& b = p[(i + 1) % p.size()];
      twice += static_cast<double>(a.x) * b.z - static_cast<double>(b.x) * a.z;
    }
    area += std::fabs(twice) * 0.5;
  }
  return area;
}

// A solid whose inside is the plan polygon (x, z pairs).
PlanOutline SolidOf(std::vector<Point3> points) {
  PlanOutline solid;
  solid.Build(points, -1800.0f, 1800.0f, PlanOutline::kKeepInside);
  // Which side Build keeps depends on the winding of the points. The mean of the corners lies
  // inside any convex outline, so if the solid does not contain it the points are reversed and
  // built again. A concave outline could have its mean outside and would come out wrong here.
  Point3 centre;
  for (const Point3& p : points) centre = centre + p * (1.0f / points.size());
  if (!solid.Contains(centre.x, centre.z)) {
    std::reverse(points.begin(), points.end());
    solid.Build(points, -1800.0f, 1800.0f, PlanOutline::kKeepInside);
  }
  return solid;
}

}  // namespace

TEST(DrapedSurfaceTest, GroundUnderAnOutlineFollowsTheTerrainWithinIt) {
  auto terrain = MakeTestTerrain(600.0f, 600.0f);
  struct Case {
    const char* what;
    std::function<float(float, float)> height;
  };
  const Case grounds[] = {
      {"flat", [](float, float) { return 0.0f; }},
      {"sloped", [](float x, float) { return x * 0.25f; }},
      {"rolling", [](float x, float z) { return 20.0f * std::sin(x * 0.05f) * std::cos(z * 0.03f); }},
  };
  const PlanOutline square = SolidOf({{100, 0, 100}, {220, 0, 100}, {220, 0, 190}, {100, 0, 190}});
  const PlanOutline triangle = SolidOf({{300, 0, 300}, {420, 0, 300}, {300, 0, 420}});
  for (const Case& ground : grounds) {
    SetTestHeights(*terrain, ground.height);
    struct Shape {
      const PlanOutline* solid;
      double area;
    };
    // The triangle fills only half of its bounding box, 7200 of 14400 square units, so its case
    // fails if the ground is cut by the box alone and not by the solid.
    for (const Shape& shape : {Shape{&square, 120.0 * 90.0}, Shape{&triangle, 0.5 * 120.0 * 120.0}}) {
      VertexPolygonList polygons;
      CollectDrapedPolygons(*terrain, shape.solid->Bounds(), {shape.solid}, polygons);
      ASSERT_FALSE(polygons.empty()) << ground.what;
      // The pieces must cover the outline exactly once, since a gap or an overlap changes the sum.
      // The area is measured in plan and so is the same on all three grounds. The tolerance is
      // relative: 1.08 for the square's 10800.
      EXPECT_NEAR(PlanArea(polygons), shape.area, shape.area * 1e-4) << ground.what;
      for (const VertexPolygon& p : polygons) {
        for (const Vertex& v : p) {
          EXPECT_TRUE(shape.solid->Bounds().min.x - 0.01f <= v.x && v.x <= shape.solid->Bounds().max.x + 0.01f &&
                      shape.solid->Bounds().min.z - 0.01f <= v.z && v.z <= shape.solid->Bounds().max.z + 0.01f)
              << ground.what;
          // The normal points straight up on the sloped and rolling grounds as well; the drape
          // takes its height from the terrain but not its tilt.
          EXPECT_EQ(v.ny, 1.0f);
          // On the terrain: the grid's triangles pass through the same
          // corners, so heights agree closely where the ground is planar.
          if (std::string(ground.what) != "rolling") {
            EXPECT_NEAR(v.y, ground.height(v.x, v.z), 0.1f) << ground.what;
          }
        }
      }
    }
  }
}

TEST(DrapedSurfaceTest, OutlinesOffTheGroundOrSolidsThatCutEverythingGiveNothing) {
  auto terrain = MakeTestTerrain(600.0f, 600.0f);
  const PlanOutline square = SolidOf({{100, 0, 100}, {200, 0, 100}, {200, 0, 200}, {100, 0, 200}});
  const PlanOutline apart = SolidOf({{400, 0, 400}, {500, 0, 400}, {500, 0, 500}, {400, 0, 500}});
  const PlanOutline none;
  struct Case {
    const char* what;
    BoundingBox box;
    std::vector<const PlanOutline*> solids;
    bool any;
  };
  // What is kept must lie inside all the solids at once: square and apart share no ground and
  // leave nothing, while an empty list cuts nothing away. The outline named none was never built
  // and has no inside, so it removes everything.
  const Case cases[] = {
      {"no solid: the whole grid rectangle", square.Bounds(), {}, true},
      {"box off the grid", BoundingBox(Point3(5000, 0, 5000), Point3(5100, 0, 5100)), {&square}, false},
      {"the empty box", BoundingBox(), {&square}, false},
      {"two solids that do not meet", square.Bounds(), {&square, &apart}, false},
      {"a solid without a tree", square.Bounds(), {&none}, false},
  };
  for (const Case& c : cases) {
    VertexPolygonList polygons;
    CollectDrapedPolygons(*terrain, c.box, c.solids, polygons);
    EXPECT_EQ(!polygons.empty(), c.any) << c.what;
  }
}

namespace {

// The smallest object that passes for an accent: it reports the accent class id, and its priority
// can be set by a test. The bounds and the matrix are placeholders that the list tests do not look
// at.
class FakeAccent : public Object {
 public:
  static constexpr int kClassId = kClassAccentShape;
  FakeAccent(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return kClassId; }
  uint32_t GetRenderPriority() const override { return priority; }
  BoundingBox GetBounds() const override { return BoundingBox(); }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
  uint32_t priority = 0;
};

class AccentListTest : public testing::Test {
 protected:
  AccentListTest() {
    registry_.Register(&creator_);
    previous_ = ControlTable::SetCurrent(&table_);
  }
  // The former table is put back in the destructor's body, which runs before the members are
  // destroyed, so table_ is no longer current when it goes.
  ~AccentListTest() override { ControlTable::SetCurrent(previous_); }

  FakeAccent* Make(uint32_t priority) {
    // The cast holds because the one creator registered for this table makes FakeAccent objects.
    // The priority is set before the accent reaches the list, whose order depends on it.
    auto* accent = static_cast<FakeAccent*>(table_.CreateControl(kClassAccentShape));
    accent->priority = priority;
    return accent;
  }
  void Destroy(FakeAccent* accent) { table_.DestroyControl(accent); }
  // Shows the entries as they stand, hidden ones included. It does not clear out destroyed
  // objects, so the tests call it after an Add or a CollectForDrawing that has done so.
  std::vector<Object*> Listed() const {
    std::vector<Object*> out;
    for (const ControlRef& ref : list.Entries()) out.push_back(ref.GetObject());
    return out;
  }

  TerrainAccentList list;

 private:
  // The table refers to the registry, so the registry must be declared first: members are built in
  // this order and destroyed in reverse.
  CreatorRegistry registry_;
  ClassCreator<FakeAccent> creator_;
  ControlTable table_{registry_};
  ControlTable* previous_ = nullptr;
};

}  // namespace

TEST_F(AccentListTest, AccentsDrawInRenderPriorityTheLaterAddedFirstAmongEquals) {
  FakeAccent* high = Make(30);
  FakeAccent* low = Make(10);
  FakeAccent* firstEqual = Make(20);
  FakeAccent* laterEqual = Make(20);
  // The accent low goes in twice and must still give one entry. An accent goes ahead of those with
  // an equal priority, so laterEqual lands before firstEqual.
  for (FakeAccent* a : {high, low, firstEqual, laterEqual, low}) list.Add(a);
  EXPECT_EQ(Listed(), (std::vector<Object*>{low, laterEqual, firstEqual, high}));

  // Objects that are no accent are never listed.
  SquareRegion region(50, 0, 0, 10, 10);
  list.Add(&region);
  list.Add(nullptr);
  EXPECT_EQ(list.Entries().size(), 4u);

  // Re-filing takes an entry out; adding it again puts it back in order.
  list.Remove(firstEqual);
  EXPECT_EQ(Listed(), (std::vector<Object*>{low, laterEqual, high}));
  list.Add(firstEqual);
  // After being taken out, firstEqual is the later arrival of the two with priority 20, so the
  // pair has changed places.
  EXPECT_EQ(Listed(), (std::vector<Object*>{low, firstEqual, laterEqual, high}));
}

TEST_F(AccentListTest, HiddenAccentsStayListedAndDeletedOnesGoWhenMet) {
  FakeAccent* a = Make(10);
  FakeAccent* b = Make(20);
  FakeAccent* c = Make(30);
  for (FakeAccent* x : {a, b, c}) list.Add(x);
  b->SetFlags(kObjectHidden, true);
  // A hidden accent is skipped for drawing but keeps its entry, so it needs no new Add when it is
  // shown again.
  EXPECT_EQ(list.CollectForDrawing(), (std::vector<Object*>{a, c}));
  EXPECT_EQ(list.Entries().size(), 3u);

  Destroy(a);
  // Destroying the object leaves a dead entry behind; collecting meets it and drops it, while the
  // hidden b stays listed.
  EXPECT_EQ(list.CollectForDrawing(), (std::vector<Object*>{c}));
  EXPECT_EQ(Listed(), (std::vector<Object*>{b, c}));

  // Adding walks past dead entries and drops them too.
  Destroy(c);
  // The dead entry of c had priority 30, so the walk to the place for 40 passes over it.
  FakeAccent* d = Make(40);
  list.Add(d);
  EXPECT_EQ(Listed(), (std::vector<Object*>{b, d}));
}
