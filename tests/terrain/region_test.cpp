/*
 * Checks how a region shapes the ground inside its outline, paints itself onto ground tiles,
 * answers picks and goes through saving and loading. A region has a height and a taper; a terrain
 * rebuild turns them into a cut or a rise that starts at the outline and grows toward the middle,
 * and the region keeps a mask for it between rebuilds. The fixture borrows the terrain and the
 * object list of a scene, and a helper appends each new region to that list so that the rebuild
 * finds it. Heights are compared as raw integers in sixteenths of an inch. The loading tests edit
 * saved lines to make older and damaged forms.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "core/datastream.h"
#include "core/objectiterator.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "objects/terrain/region.h"
#include "objects/terrain/regionmask.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "support/savedlines.h"
#include "terrain/terrainfield.h"
#include "terrain/terrainscene.h"

namespace {

// A lot of 576 x 576 inches in 6-inch cells: vertex (i, j) at x = 6i, z = 6j.
constexpr float kLot = 576.0f;
constexpr int kCentre = 48;  // the vertex at (288, 288)

// The corners start at (low, low) and run along z first, so index 1 is (low, high) and index 2 the
// far corner (high, high).
std::vector<Point3> Square(float low, float high) {
  return {Point3(low, 0, low), Point3(low, 0, high), Point3(high, 0, high), Point3(high, 0, low)};
}

class RegionTest : public testing::Test {
 protected:
  RegionTest() : scene(kLot, kLot), terrain(scene.terrain), objects(scene.objects) {}

  // A region drawn with the add tool's set-up, then given its height and
  // taper as the panel sets them.
  Region& MakeRegion(const std::vector<Point3>& outline, float height = 0.0f, float taper = 0.0f) {
    // Held through a unique_ptr, so the pointer in objects and the returned reference stay valid
    // when a second region makes the vector grow.
    regions.push_back(std::make_unique<Region>(2, 2));
    Region& region = *regions.back();
    objects.push_back(&region);
    region.InitFromPoints(outline, std::vector<int32_t>(outline.size(), 0));
    region.SetProp(Region::kPropHeight, QString::number(height));
    region.SetProp(Region::kPropTaper, QString::number(taper));
    return region;
  }
  // Marks the whole terrain, so each vertex is worked out anew. Tests that ask whether an edit
  // marked its own ground call RebuildTerrain directly instead.
  void Rebuild() {
    InvalidateAllTerrainHeights(terrain);
    ASSERT_TRUE(RebuildTerrain(terrain).ok);
  }
  // Raw units without conversion: a cut of 24 inches reads -384.
  int Units(int column, int row) const { return terrain.Heights()[terrain.VertexIndex(column, row)]; }

  // Declared first, because the two references below are bound to its members and members are
  // initialised in declaration order.
  TerrainScene scene;
  Terrain& terrain;
  std::vector<Object*>& objects;
  std::vector<std::unique_ptr<Region>> regions;
};

// Cuts at the first equals sign, so a prefix stays part of the key: "#200#EdgeEffect=2" gives
// "#200#EdgeEffect".
QString KeyOf(const QString& line) { return line.section(QLatin1Char('='), 0, 0); }

}  // namespace

// ---- The terrain cut.

TEST_F(RegionTest, AFlatRegionLeavesTheGroundAlone) {
  // A height as small as 0.000001 has to count as none, so it must not lead to a mask either.
  for (const float height : {0.0f, 0.000001f}) {
    Region& region = MakeRegion(Square(144, 432), height);
    Rebuild();
    EXPECT_FALSE(region.HasHeightMask()) << height;
    // The lot has 97 vertices each way; a step of 8 samples 13 by 13 of them, from edge to edge.
    for (int row = 0; row < 97; row += 8)
      for (int column = 0; column < 97; column += 8) ASSERT_EQ(Units(column, row), 0) << height;
  }
}

TEST_F(RegionTest, ACutDeepensTowardTheMiddleAndKeepsTheEdgeAndOutside) {
  // The outline spans columns 24 to 72, so the vertex in the middle is 144 inches from all four
  // sides.
  MakeRegion(Square(144, 432), -24.0f);
  Rebuild();
  // The farthest point from the outline reaches nearly the full cut (the
  // smoothing rounds the peak off a little).
  EXPECT_LT(Units(kCentre, kCentre), -300);
  // -384 is the full 24 inches, which the cut may reach but not pass. The -300 above, 18.75
  // inches, leaves room for the smoothing.
  EXPECT_GE(Units(kCentre, kCentre), -384);
  // Within two cells of the outline and outside it the ground stays put
  // (apart from what the smoothing carries over from the inside).
  EXPECT_EQ(Units(20, kCentre), 0);
  EXPECT_EQ(Units(kCentre, 10), 0);
  // Column 24 lies on the outline and column 30 is 36 inches inside it; from there to the middle
  // the ground has to keep falling.
  EXPECT_GT(Units(24, kCentre), Units(30, kCentre));
  EXPECT_GT(Units(30, kCentre), Units(kCentre, kCentre));
}

TEST_F(RegionTest, AStepperTaperCutsMoreHalfwayIn) {
  // Halfway between the outline and the middle: 1 - 0.5^2.4 of the height
  // at taper 0, 1 - 0.5^10 at taper 100.
  const int quarter = 36;  // x = 216, halfway from 144 to 288
  // For a height of 48 inches these shares are about 0.81 and 0.999, or 38.9 and 47.95 inches
  // before smoothing. The second must therefore be the higher one, and neither may pass 48 * 16 =
  // 768 units.
  std::vector<int> halfway;
  for (const float taper : {0.0f, 100.0f}) {
    Region& region = MakeRegion(Square(144, 432), 48.0f, taper);
    Rebuild();
    halfway.push_back(Units(quarter, kCentre));
    // Takes the region out of the scene before the next one is made; otherwise both would raise
    // the same vertex and the two results could not be compared.
    objects.pop_back();
    region.SetProp(Region::kPropHeight, "0");
  }
  EXPECT_GT(halfway[0], 0);
  EXPECT_GT(halfway[1], halfway[0]);
  EXPECT_LE(halfway[1], 48 * 16);
}

TEST_F(RegionTest, ADeepCutOnLowGroundStopsAtTheBottomOfTheRange) {
  // -2000 inches are -32000 units. A further 1800 inches down would make -60800, which 16 bits
  // cannot hold, so the result has to stop at -32768 (-2048 inches) and must not wrap round to a
  // high value.
  SetTestHeights(terrain, [](float, float) { return -2000.0f; });
  Region& region = MakeRegion(Square(144, 432), -1800.0f);
  // The field is a view of the terrain's own heights, so what ApplyHeights writes through it is
  // what Units reads. Calling it directly puts the cut on top of the heights just set.
  TerrainHeights field = GetTerrainHeights(terrain);
  region.ApplyHeights(field, {});
  EXPECT_EQ(Units(kCentre, kCentre), -32768);
}

TEST_F(RegionTest, ARegionNarrowerThanTwoCellsLeavesTheGroundAlone) {
  // 10 inches wide, less than the 12 inches of two cells. The loops look at three vertices on each
  // side of (288, 288), enough to take in the whole outline.
  MakeRegion(Square(288, 298), -24.0f);
  Rebuild();
  for (int row = kCentre - 3; row <= kCentre + 3; ++row)
    for (int column = kCentre - 3; column <= kCentre + 3; ++column)
      EXPECT_EQ(Units(column, row), 0) << column << "," << row;
}

TEST_F(RegionTest, TheMaskIsMadeAgainForAResizedTerrain) {
  Region& region = MakeRegion(Square(144, 432), -24.0f);
  Rebuild();
  ASSERT_TRUE(region.HasHeightMask());
  const int width = region.GetMaskWidth();
  TerrainSizing sizing;
  sizing.lotX = kLot;
  sizing.lotZ = kLot;
  sizing.cellSize = 12.0f;
  // Doubling the cell size halves the number of cells under the outline, so the mask made for the
  // 6-inch grid no longer fits and has to be replaced by a narrower one.
  terrain.SetLotSize(sizing);
  Rebuild();
  EXPECT_TRUE(region.HasHeightMask());
  EXPECT_LT(region.GetMaskWidth(), width);
  EXPECT_LT(Units(24, 24), -200);  // (288, 288) on the coarser grid
}

TEST_F(RegionTest, TranslatingKeepsTheMaskAndTurningDropsIt) {
  Region& region = MakeRegion(Square(144, 432), -24.0f);
  Rebuild();
  ASSERT_TRUE(region.HasHeightMask());
  Matrix4 moved = region.GetMatrix();
  // Two whole cells along x. The mask is laid out along the grid, so a shift can carry it with the
  // region.
  moved.AddTranslation(Point3(12, 0, 0));
  region.SetMatrix(moved);
  EXPECT_TRUE(region.HasHeightMask());
  // A turned outline covers other cells, so its mask has to go at once and not wait for the next
  // rebuild.
  region.SetMatrix(Matrix4::RotationY(0.5f));
  EXPECT_FALSE(region.HasHeightMask());
}

TEST_F(RegionTest, RemovingTheHeightMarksTheGroundUnderIt) {
  Region& region = MakeRegion(Square(144, 432), 24.0f);
  Rebuild();
  // Drops the marks of the set-up, so that the two checks below see only what the height edits
  // mark.
  terrain.ClearDirtyHeights();
  region.SetProp(Region::kPropHeight, "24.000001");  // the same value
  EXPECT_TRUE(IsEmptyGridRect(terrain.DirtyHeights()));
  // A region without a height has nothing to apply at the next rebuild. Unless this edit marked
  // the ground itself, the old rise would stay.
  region.SetProp(Region::kPropHeight, "0");
  EXPECT_FALSE(IsEmptyGridRect(terrain.DirtyHeights()));
  ASSERT_TRUE(RebuildTerrain(terrain).ok);
  EXPECT_EQ(Units(kCentre, kCentre), 0);
}

TEST_F(RegionTest, AnEditWaitsForItsEndAndKeepsThePreEditArea) {
  Region& region = MakeRegion(Square(144, 432), -24.0f);
  Rebuild();
  const BoundingBox before = region.GetBounds();
  region.BeginUpdate(0);
  EXPECT_TRUE(terrain.IsUpdating());
  Matrix4 moved = region.GetMatrix();
  moved.AddTranslation(Point3(48, 0, 0));
  region.SetMatrix(moved);
  // Until EndUpdate the bounds still report the place before the edit, although the matrix has
  // changed. That way the ground the region leaves is known as well as the ground it reaches.
  EXPECT_FLOAT_EQ(region.GetBounds().max.x, before.max.x);
  region.EndUpdate();
  EXPECT_FALSE(terrain.IsUpdating());
  EXPECT_FLOAT_EQ(region.GetBounds().max.x, before.max.x + 48.0f);
  ASSERT_TRUE(RebuildTerrain(terrain).ok);
  // The middle moved 48 inches, or 8 cells, along x, and the cut has to be found there without the
  // whole lot being marked.
  EXPECT_LT(Units(kCentre + 8, kCentre), -300);
}

TEST_F(RegionTest, APointEditMovesTheCutOnceTheEditEnds) {
  Region& region = MakeRegion(Square(144, 432), -24.0f);
  Rebuild();
  std::vector<int32_t> ids;
  region.ListSubObjects(ids);
  ASSERT_EQ(ids.size(), 4u);
  // The corner at (432, 432) is pulled out to (528, 528), then put back,
  // as the point edit and its undo write the point's records.
  int32_t corner = -1;
  // The corner is found by its position, as the test does not count on the ids coming in the order
  // of the points.
  for (const int32_t id : ids) {
    Point3 p;
    region.GetSubObjectPosition(p, id);
    if (p.x > 400 && p.z > 400) corner = id;
  }
  ASSERT_GE(corner, 0);
  const std::unique_ptr<SubObjectInfo> before = region.GetSubObjectInfo(corner);
  // GetSubObjectInfo returns the base type, hence the cast. Working on a copy keeps the other
  // fields of the record as they were read and leaves the original for the undo.
  auto moved = std::make_unique<ShapeSubObjectInfo>(
      *dynamic_cast<const ShapeSubObjectInfo*>(before.get()));
  moved->point.position = Point3(528, 0, 528);
  // Both handles are put on the point itself, so that they do not stay behind and bend the sides
  // next to the moved corner.
  moved->point.inHandle = moved->point.outHandle = moved->point.position;
  // The vertex at (474, 474): outside the square, inside the moved corner.
  constexpr int kOut = 79;
  // The edit comes first and its undo second. Both go through the same steps, so the undo has to
  // mark and rebuild the ground just as the edit did.
  const SubObjectInfo* const records[] = {moved.get(), before.get()};
  for (const SubObjectInfo* record : records) {
    region.BeginUpdate(0);
    region.SetSubObjectInfo(*record);
    region.EndUpdate();
    ASSERT_TRUE(RebuildTerrain(terrain).ok);
    if (record == moved.get()) {
      EXPECT_GT(region.GetBounds().max.x, 500.0f);
      EXPECT_LT(Units(kOut, kOut), 0) << "no cut under the moved corner";
    } else {
      EXPECT_FLOAT_EQ(region.GetBounds().max.x, 432.0f);
      EXPECT_EQ(Units(kOut, kOut), 0) << "the cut stayed after the undo";
    }
  }
}

// ---- Painting onto the tiles.

TEST_F(RegionTest, TheTilesUnderTheOutlineListTheRegion) {
  Region& region = MakeRegion(Square(20, 150));
  RegionMaskSet masks;
  masks.Reset(GetRegionMaskLayout(terrain));
  // A simple fill: each pixel whose centre, at x + 0.5 and y + 0.5, lies inside the polygon
  // becomes 255, and the others are left as they are. Pixels are stored row by row, hence y *
  // width + x.
  const auto paint = [](const std::vector<Point2>& points, int width, int height,
                        std::vector<uint8_t>& pixels) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (IsPointInPolygon2(points, Point2(x + 0.5f, y + 0.5f))) pixels[y * width + x] = 255;
  };
  masks.Rebuild(ScreenRect(0, 0, 97, 97), objects, paint);
  ASSERT_EQ(masks.ShownRegions().size(), 1u);
  // Hiding has no effect on masks already painted; it counts from the next Rebuild, so the checks
  // up to there still see the region.
  region.SetFlags(kObjectHidden, true);
  // Used only until the next Rebuild, after which the tile is asked for again through TileAt.
  const RegionMaskTile& covered = masks.TileAt(0, 0);
  ASSERT_EQ(covered.records.size(), 1u);
  int painted = 0;
  for (const uint8_t c : covered.records[0].coverage) painted += c != 0;
  EXPECT_GT(painted, 0);
  EXPECT_TRUE(masks.TileAt(2, 2).records.empty());
  // A hidden region is not painted.
  masks.Rebuild(ScreenRect(0, 0, 97, 97), objects, paint);
  EXPECT_TRUE(masks.ShownRegions().empty());
  EXPECT_TRUE(masks.TileAt(0, 0).records.empty());
}

// The sunken and the raised pass each ask a region for a colour. It answers opaque black in the
// pass of its own kind and white in the other, and a region without an edge effect is white in
// both.
TEST(RegionEdgeTest, EdgePassesColourTheRegionOnlyInItsOwnKind) {
  struct Case {
    int effect;
    uint32_t sunken, raised;
  } const cases[] = {
      {Region::kEdgeNone, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {Region::kEdgeSunken, 0xFF000000u, 0xFFFFFFFFu},
      {Region::kEdgeRaised, 0xFFFFFFFFu, 0xFF000000u},
  };
  for (const Case& c : cases) {
    Region region(1, 1);
    region.SetProp(Region::kPropEdgeEffect, QString::number(c.effect));
    EXPECT_EQ(region.EdgePassColour(Region::kEdgeSunken), c.sunken) << c.effect;
    EXPECT_EQ(region.EdgePassColour(Region::kEdgeRaised), c.raised) << c.effect;
  }
}

// ---- Set-up, priorities and picking.

TEST_F(RegionTest, NewRegionsSortAfterTheOnesThatExist) {
  Region& first = MakeRegion(Square(144, 432));
  Region& second = MakeRegion(Square(144, 432));
  // The top byte is the group, 4 for updates and 3 for rendering, and the lower 24 bits give the
  // place within it. Both regions have the same outline, so only the order of their making sets
  // them one apart.
  EXPECT_EQ(first.GetUpdatePriority() >> 24, 0x04u);
  EXPECT_EQ(first.GetRenderPriority() >> 24, 0x03u);
  EXPECT_EQ(second.GetUpdatePriority(), first.GetUpdatePriority() + 1);
  EXPECT_EQ(second.GetRenderPriority(), first.GetRenderPriority() + 1);
}

TEST_F(RegionTest, AnOutlineOfAnotherObjectGetsItsBorderOnEverySegment) {
  Shape open;
  open.SetFromPoints(kIdentityMatrix, Square(144, 432), std::vector<int32_t>(4, 0), false);
  open.curves[0]->points[1].params[Region::kParamCornerType] = 3.0f;
  // The parameters of another object's points are not taken as a region's: the border is switched
  // on and the corner type 3 goes back to 1. A region's own outline keeps its 0 and 3. Both come
  // out closed, although the shape was open.
  struct Case {
    const char* what;
    int sourceClass;
    float borderOn, corner1;
  } const cases[] = {
      {"another object's", kClassCadShape, 1.0f, 1.0f},
      {"a region's own", kClassRegion, 0.0f, 3.0f},
  };
  for (const Case& c : cases) {
    Region region(3, 3);
    region.InitFromShape(open, c.sourceClass, nullptr);
    const Curve& curve = *region.GetShape()->curves[0];
    EXPECT_TRUE(curve.closed) << c.what;
    EXPECT_FLOAT_EQ(curve.points[0].params[Region::kParamBorderOn], c.borderOn) << c.what;
    EXPECT_FLOAT_EQ(curve.points[1].params[Region::kParamCornerType], c.corner1) << c.what;
  }
}

TEST_F(RegionTest, APickInsideHitsTheGroundAndOnlyObjectPicksSeeIt) {
  Region& region = MakeRegion(Square(144, 432));
  Rebuild();
  struct Case {
    const char* what;
    float x, z;
    int viewKind;
    bool hit;
    int part;  // -1: the ground inside (outline picks need a view to measure pixels)
  } const cases[] = {
      {"inside", 288, 300, 1, true, -1},
      {"far outside", 520, 520, 1, false, 0},
      {"another kind of pick", 288, 300, 2, false, 0},
  };
  for (const Case& c : cases) {
    PickContext context;
    // The ray runs straight down through (x, z), so the height of the ground plays no part in
    // whether it hits.
    context.Init(Point3(c.x, 1000, c.z), Point3(c.x, -1000, c.z), PickContext::kFiltered, nullptr,
                 nullptr, nullptr, c.viewKind);
    region.HitTest(context);
    EXPECT_EQ(context.hasHit, c.hit) << c.what;
    // After a miss there is no object or part to compare, and a wrong miss has already been
    // reported.
    if (!context.hasHit) continue;
    EXPECT_EQ(context.hitObject, &region) << c.what;
    EXPECT_EQ(context.hitSubObject, c.part) << c.what;
  }
}

// ---- Keys.

TEST_F(RegionTest, SavedKeysComeInOrderAndReadBackTheSame) {
  Region& region = MakeRegion(Square(144, 432), -12.0f, 40.0f);
  region.SetProp(Region::kPropEdgeEffect, "2");
  region.SetProp(Region::kPropAddBorder, "1");
  region.SetProp(Region::kPropBorderWidth, "14");
  region.SetProp(Region::kPropBorderInset, "6");
  const QStringList lines = SavedLines(region);
  QStringList keys;
  for (const QString& line : lines) keys << KeyOf(line);
  // Only the relative order is fixed here, and other keys may stand between these.
  const QStringList order = {"Version", "TopologyHeight", "TopologyTaper", "RenderPriority",
                             "UpdatePriority", "#200#EdgeEffect", "Xform", "AddBorder",
                             "BorderWidth", "BorderInset"};
  int last = -1;
  for (const QString& key : order) {
    // The search starts behind the key found last, so a key that stands only earlier gives -1 and
    // fails.
    const int at = keys.indexOf(key, last + 1);
    EXPECT_GT(at, last) << key.toStdString();
    // A missing key gives -1; keeping the larger value lets the remaining keys still be checked
    // from the last good place.
    last = std::max(last, at);
  }
  EXPECT_TRUE(lines.contains(QStringLiteral("#200#EdgeEffect=2")));
  EXPECT_EQ(keys.last(), QStringLiteral("BorderInset"));

  Region copy(4, 4);
  LoadLines(copy, lines);
  const QStringList again = SavedLines(copy);
  // Both lists are walked with one index below, so they must have the same length.
  ASSERT_EQ(again.size(), lines.size());
  for (int i = 0; i < lines.size(); ++i) EXPECT_EQ(again[i].toStdString(), lines[i].toStdString());
  EXPECT_EQ(copy.GetEdgeEffect(), 2);
  EXPECT_TRUE(copy.GetAddBorder());
  EXPECT_FLOAT_EQ(copy.GetBorderWidth(), 14.0f);
}

TEST_F(RegionTest, OlderFormsAndDamagedValuesReadAsMeant) {
  Region source(5, 5);
  source.InitFromPoints(Square(144, 432), std::vector<int32_t>(4, 0));
  {
    Curve& curve = *source.GetShape()->curves[0];
    // Corner types are read as whole numbers from 1 to 3. After loading, 0 has been raised to 1,
    // 2.7 has lost its fraction and become 2, and 7 has been held at 3.
    curve.points[0].params[Region::kParamCornerType] = 0.0f;
    curve.points[1].params[Region::kParamCornerType] = 2.7f;
    curve.points[2].params[Region::kParamCornerType] = 7.0f;
  }
  const QStringList saved = SavedLines(source);
  const int version = saved.indexOf(QStringLiteral("Version=300"));
  int shapeStart = -1;
  int borderStart = -1;
  for (int i = 0; i < saved.size(); ++i) {
    // Only the first Xform counts as the start of the outline; without the test for shapeStart < 0
    // a later one would move the cut.
    if (shapeStart < 0 && KeyOf(saved[i]) == QLatin1String("Xform")) shapeStart = i;
    if (KeyOf(saved[i]) == QLatin1String("AddBorder")) borderStart = i;
  }
  ASSERT_GE(version, 0);
  ASSERT_GT(shapeStart, version);
  ASSERT_GT(borderStart, shapeStart);
  // Ends just before the Version line, so the oldest form built from it goes without that line.
  const QStringList base = saved.mid(0, version);
  // The outline ends where the border material's keys begin: after the
  // last curve line, which the v200 form has as its last lines.
  QStringList shapeAndBorder = saved.mid(shapeStart);

  // The oldest form: a texture name and a size, no border.
  const QStringList oldest =
      base + QStringList{"GroundTexture=data\\region\\mulch02.jpg", "GrassTexture=x",
                         "TopologyHeight=-6.000000", "TopologyTaper=10.000000",
                         "RenderPriority=83886085", "UpdatePriority=5", "MaterialSize=48.000000"} +
      shapeAndBorder;
  Region old(6, 6);
  LoadLines(old, oldest);
  EXPECT_EQ(old.GetMaterial().GetMainMaterial().GetTextureName(),
            QStringLiteral("data\\region\\mulch02.jpg"));
  EXPECT_FLOAT_EQ(old.GetMaterial().GetMainMaterial().GetSize(), 48.0f);
  // The one texture and size serve the plan view as well.
  const ObjectMaterial& plan = old.GetMaterial().GetPlanMaterial();
  EXPECT_EQ(plan.GetTextureName(), QStringLiteral("data\\region\\mulch02.jpg"));
  EXPECT_FLOAT_EQ(plan.GetSize(), 48.0f);
  EXPECT_TRUE(plan.GetTextureMatrix() == old.GetMaterial().GetMainMaterial().GetTextureMatrix());
  EXPECT_FLOAT_EQ(old.GetTopologyHeight(), -6.0f);
  // The priority groups are forced whatever was read.
  EXPECT_EQ(old.GetRenderPriority(), 0x03000005u);
  // The file gave 83886085, which is 0x05000005, for rendering and 5 for updating. The low 24 bits
  // stay, and the top byte becomes 3 and 4.
  EXPECT_EQ(old.GetUpdatePriority(), 0x04000005u);
  EXPECT_FALSE(old.GetAddBorder());
  EXPECT_FLOAT_EQ(old.GetBorderWidth(), 10.0f);
  const Curve& curve = *old.GetShape()->curves[0];
  EXPECT_FLOAT_EQ(curve.points[0].params[Region::kParamCornerType], 1.0f);
  EXPECT_FLOAT_EQ(curve.points[1].params[Region::kParamCornerType], 2.0f);
  EXPECT_FLOAT_EQ(curve.points[2].params[Region::kParamCornerType], 3.0f);

  // Version 200: everything up to the outline, the border keys not read.
  QStringList v200 = saved;
  v200[version] = QStringLiteral("Version=200");
  for (int i = 0; i < v200.size(); ++i) {
    // With 1 in the file the border would come on if this key were read, so the false below shows
    // that it was passed over.
    if (KeyOf(v200[i]) == QLatin1String("AddBorder")) v200[i] = QStringLiteral("AddBorder=1");
  }
  Region middle(7, 7);
  LoadLines(middle, v200);
  EXPECT_FALSE(middle.GetAddBorder());
  EXPECT_FLOAT_EQ(middle.GetBorderWidth(), 10.0f);

  // A number that is not finite keeps the value the field had (a new
  // region's); a key missing from a current file reads as 0.
  struct DamagedCase {
    const char* key;
    const char* stored;  // null: the line left out
    // A pointer to the getter, called as (broken.*c.get)(), which lets one loop read whichever
    // field the case is about.
    float (Region::*get)() const;
    float read;
  };
  // The two BorderWidth cases tell the rules apart: nan leaves the default width, while a missing
  // line gives 0. For the other fields a new region already holds 0, so both rules would give the
  // same answer.
  const DamagedCase damagedCases[] = {
      {"TopologyHeight", "nan", &Region::GetTopologyHeight, 0.0f},
      {"TopologyTaper", "inf", &Region::GetTopologyTaper, 0.0f},
      {"BorderInset", "nan", &Region::GetBorderInset, 0.0f},
      {"BorderWidth", "nan", &Region::GetBorderWidth, Region::kDefaultBorderWidth},
      {"BorderWidth", nullptr, &Region::GetBorderWidth, 0.0f},
  };
  for (const DamagedCase& c : damagedCases) {
    QStringList damaged;
    for (const QString& line : saved) {
      // Lines with other keys pass unchanged. The line with this key gets the damaged value, or is
      // dropped when stored is null.
      if (KeyOf(line) != QLatin1String(c.key))
        damaged << line;
      else if (c.stored)
        damaged << QStringLiteral("%1=%2").arg(QLatin1String(c.key), QLatin1String(c.stored));
    }
    Region broken(8, 8);
    LoadLines(broken, damaged);
    EXPECT_FLOAT_EQ((broken.*c.get)(), c.read)
        << c.key << " " << (c.stored ? c.stored : "left out");
  }
}

TEST_F(RegionTest, PropertiesReadBackAsTheyWereSet) {
  Region& region = MakeRegion(Square(144, 432));
  // Lengths and the taper come back with six decimals, the edge effect and the border switch as
  // plain integers. So 12.5 returns as 12.500000, and a text comparison has to expect that form.
  struct Case {
    int id;
    const char* text;
    const char* expected;
  } const cases[] = {
      {Region::kPropHeight, "-30", "-30.000000"},
      {Region::kPropTaper, "55", "55.000000"},
      {Region::kPropEdgeEffect, "1", "1"},
      {Region::kPropAddBorder, "1", "1"},
      {Region::kPropBorderInset, "6", "6.000000"},
      {Region::kPropBorderWidth, "12.5", "12.500000"},
  };
  for (const Case& c : cases) {
    region.SetProp(c.id, QString::fromLatin1(c.text));
    QString out;
    region.GetProp(c.id, out);
    EXPECT_EQ(out, QString::fromLatin1(c.expected)) << c.id << " " << c.text;
  }
  // The ground material takes a texture through its own records.
  region.SetProp(Region::kPropMaterial, QStringLiteral("data\\region\\gravel01.jpg"));
  QString asset;
  // A region's asset name is the texture of its ground material, which makes it a way to read the
  // texture back.
  region.GetAssetName(asset);
  EXPECT_EQ(asset, QStringLiteral("data\\region\\gravel01.jpg"));
  PropRecordList list;
  region.GetProps(list);
  for (const int id : {Region::kPropTitle, Region::kPropHeight, Region::kPropCornerType,
                       Region::kPropBorderWidth, Region::kPropArea, Region::kPropPerimeter}) {
    // Find returns an index, so 0 is a hit as well and only a negative value means that the panel
    // lacks the id.
    EXPECT_GE(list.Find(id), 0) << id;
  }
}
