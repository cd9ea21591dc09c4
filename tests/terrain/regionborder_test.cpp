// The ground area's border band on the model side: the outline curves
// prepared for the sweep (segment flags, facing, inset), the lazy build in
// the late step, the tile pieces and their ownership, and the border's
// materials-list line. The mesh work is a fake maker's here; it hands out
// tokens for meshes and checks that every one comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/proprecord.h"
#include "geometry/curve.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/terrain/region.h"
#include "objects/terrain/regionborder.h"
#include "objects/terrain/terrain.h"
#include "support/scenecmdfixture.h"
#include "terrain/terrainscene.h"
#include "util/materialslist.h"
#include "util/units.h"

namespace {

// A lot of 576 x 576 inches in 6-inch cells: three tiles of 32 cells a side.
constexpr float kLot = 576.0f;

std::vector<Point3> Square(float low, float high) {
  return {Point3(low, 0, low), Point3(low, 0, high), Point3(high, 0, high), Point3(high, 0, low)};
}

// Mesh tokens: never dereferenced, only counted out and back in.
class FakeBorderMaker : public RegionBorderMaker {
 public:
  FakeBorderMaker() { previous_ = SetMaker<RegionBorderMaker>(this); }
  ~FakeBorderMaker() override { SetMaker<RegionBorderMaker>(previous_); }

  void BuildBand(Region&, const std::vector<RegionBorderPath>& paths, const PlanOutline&,
                 std::vector<Mesh*>& band, std::vector<Mesh*>& borderMeshes) override {
    ++builds;
    lastPaths = paths;
    band.push_back(Make());
    band.push_back(Make());
    borderMeshes.push_back(Make());
  }
  void DistributeToTiles(std::vector<Mesh*>& meshes, const ScreenRect& tileRect,
                         RegionTilePieces& lists) override {
    lastTileRect = tileRect;
    lists.Reset(static_cast<size_t>(tileRect.Width() * tileRect.Height()));
    // Everything lands in the rectangle's first tile.
    for (Mesh* mesh : meshes) lists[0].push_back(mesh);
    meshes.clear();
  }
  void DeleteMeshes(std::vector<Mesh*>& meshes) override {
    for (Mesh* mesh : meshes) EXPECT_EQ(live.erase(mesh), 1u) << "deleted twice or never made";
    meshes.clear();
  }
  void CollectBorderAreas(const std::vector<Mesh*>& meshes,
                          std::vector<RegionBorderArea>& out) override {
    if (!meshes.empty()) out.push_back(RegionBorderArea{QStringLiteral("paver.jpg"), borderArea});
  }
  void BindBorderMaterial(Region&, RenderContext&) override {}
  bool DrawTileMeshes(Region&, RenderContext&, const std::vector<Mesh*>&) override { return true; }
  void EndBorderInTile(RenderContext&) override {}

  int builds = 0;
  float borderArea = 0.0f;
  std::vector<RegionBorderPath> lastPaths;
  ScreenRect lastTileRect;
  std::set<Mesh*> live;

 private:
  Mesh* Make() {
    Mesh* token = reinterpret_cast<Mesh*>(static_cast<uintptr_t>(next_ += 16));
    live.insert(token);
    return token;
  }
  uintptr_t next_ = 0x1000;
  RegionBorderMaker* previous_ = nullptr;
};

class RegionBorderTest : public testing::Test {
 protected:
  RegionBorderTest() : scene(kLot, kLot) {}

  Region& MakeRegion(const std::vector<Point3>& outline) {
    regions.push_back(std::make_unique<Region>(2, 2));
    Region& region = *regions.back();
    scene.objects.push_back(&region);
    region.InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine));
    return region;
  }

  FakeBorderMaker maker;
  TerrainScene scene;
  std::vector<std::unique_ptr<Region>> regions;
};

// The plan midpoints of the segments a prepared path flags on.
std::set<std::pair<int, int>> FlaggedMidpoints(const RegionBorderPath& path) {
  std::set<std::pair<int, int>> out;
  const size_t n = path.points.size();
  for (size_t k = 0; k < n; ++k) {
    if (!path.on[k] || (!path.closed && k + 1 == n)) continue;
    const Point3& a = path.points[k];
    const Point3& b = path.points[(k + 1) % n];
    out.emplace(static_cast<int>(std::lround((a.x + b.x) / 2)),
                static_cast<int>(std::lround((a.z + b.z) / 2)));
  }
  return out;
}

// The distance in plan from p to the nearest side of the square.
float DistanceToSquare(const Point3& p, float low, float high) {
  return std::min({std::fabs(p.x - low), std::fabs(p.x - high), std::fabs(p.z - low),
                   std::fabs(p.z - high)});
}

}  // namespace

// The band is laid on the segments whose start point has the border on,
// whichever way round the outline is stored: a curve that faces the wrong
// way is turned, and the flags stay with their segments.
TEST_F(RegionBorderTest, TheBandKeepsToTheFlaggedSegmentsEitherWayRound) {
  // The square's sides by their midpoints: west, north, east, south.
  const std::pair<int, int> west{144, 288}, north{288, 432}, east{432, 288}, south{288, 144};
  const struct {
    bool reversed;
    std::set<std::pair<int, int>> flagged;
  } cases[] = {
      {false, {west}}, {false, {north, south}}, {false, {west, north, east, south}},
      {true, {west}},  {true, {north, south}},  {true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "reversed " << c.reversed << ", " << c.flagged.size());
    Region& region = MakeRegion(Square(144, 432));
    Curve& curve = *region.GetShape()->curves[0];
    if (c.reversed) curve.ReverseAndSwapHandles();
    ASSERT_EQ(curve.points.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      const Point3& a = curve.points[i].position;
      const Point3& b = curve.points[(i + 1) % 4].position;
      const std::pair<int, int> mid{static_cast<int>(std::lround((a.x + b.x) / 2)),
                                    static_cast<int>(std::lround((a.z + b.z) / 2))};
      curve.points[i].params[Region::kParamBorderOn] = c.flagged.count(mid) ? 1.0f : 0.0f;
    }
    region.Rebuild(Region::kRebuildEdit);
    const std::vector<RegionBorderPath> paths = region.BorderPaths();
    ASSERT_EQ(paths.size(), 1u);
    const RegionBorderPath& path = paths[0];
    ASSERT_EQ(path.on.size(), path.points.size());
    ASSERT_EQ(path.corners.size(), path.points.size());
    EXPECT_TRUE(IsPolygonFacingUp(path.points));
    EXPECT_EQ(FlaggedMidpoints(path), c.flagged);
    // Every corner of the square is a mitred curve point.
    for (const uint8_t corner : path.corners) EXPECT_EQ(corner, Region::kCornerMitre);
  }
}

// A region drawn with the add tool has the border on every side, so that
// turning AddBorder on lays it all round.
TEST_F(RegionBorderTest, ADrawnRegionHasItsBorderOnEverySide) {
  Region& region = MakeRegion(Square(144, 432));
  for (const CurvePoint& point : region.GetShape()->curves[0]->points) {
    EXPECT_EQ(point.params[Region::kParamBorderOn], 1.0f);
    EXPECT_EQ(point.params[Region::kParamCornerType], Region::kCornerMitre);
  }
  const std::vector<RegionBorderPath> paths = region.BorderPaths();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(FlaggedMidpoints(paths[0]).size(), 4u);
}

// An inset moves the band inwards: inside the outer curve and outside the
// holes, by the inset; without one it lies on the outline.
TEST_F(RegionBorderTest, AnInsetMovesTheBandInward) {
  for (const float inset : {0.0f, 6.0f}) {
    SCOPED_TRACE(inset);
    Region& region = MakeRegion(Square(144, 432));
    // A hole in the middle, stored facing up as the outer curve does.
    auto hole = std::make_unique<Curve>();
    hole->SetFromPositions(Square(240, 336), nullptr, true, kFacingUp);
    for (CurvePoint& point : hole->points) point.kind = kPointLine;
    hole->UpdateHandles();
    region.GetShape()->curves.push_back(std::move(hole));
    region.SetProp(Region::kPropBorderInset, QString::number(inset));
    const std::vector<RegionBorderPath> paths = region.BorderPaths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(IsPolygonFacingUp(paths[0].points));
    EXPECT_FALSE(IsPolygonFacingUp(paths[1].points));
    for (const Point3& p : paths[0].points) {
      EXPECT_NEAR(DistanceToSquare(p, 144, 432), inset, 0.01f);
      EXPECT_TRUE(p.x >= 144 - 0.01f && p.x <= 432 + 0.01f && p.z >= 144 - 0.01f && p.z <= 432 + 0.01f);
      EXPECT_EQ(p.y, 0.0f);
    }
    for (const Point3& p : paths[1].points) {
      EXPECT_NEAR(DistanceToSquare(p, 240, 336), inset, 0.01f);
      EXPECT_FALSE(p.x > 240 + 0.01f && p.x < 336 - 0.01f && p.z > 240 + 0.01f && p.z < 336 - 0.01f);
    }
  }
}

// The band is built in the late step once per edit, never while the
// region is being edited, and goes when the border is turned off; every
// mesh the maker made is handed back, the last ones when the region goes.
TEST_F(RegionBorderTest, TheBandIsBuiltOncePerEditAndAfterIt) {
  Region& region = MakeRegion(Square(144, 432));
  EXPECT_TRUE(region.IsBorderPending());
  region.ClearTransientFlags();
  EXPECT_EQ(maker.builds, 0);  // no border asked for
  EXPECT_FALSE(region.IsBorderPending());

  region.SetProp(Region::kPropAddBorder, QStringLiteral("1"));
  EXPECT_TRUE(region.IsBorderPending());
  region.ClearTransientFlags();
  region.ClearTransientFlags();
  EXPECT_EQ(maker.builds, 1);
  EXPECT_FALSE(region.GetTileBorderPieces().Empty());
  EXPECT_EQ(region.GetTileBorderPieces().PieceCount(), 2u);
  EXPECT_EQ(region.GetBorderMeshes().size(), 1u);
  // The pieces are cut for the tiles the region covers.
  EXPECT_EQ(maker.lastTileRect, region.GetTileRect());
  EXPECT_FALSE(maker.lastTileRect.Width() <= 0 || maker.lastTileRect.Height() <= 0);

  // While the region is edited the band waits for the edit's end.
  region.BeginUpdate(1);
  region.SetProp(Region::kPropBorderWidth, QStringLiteral("14"));
  region.ClearTransientFlags();
  EXPECT_EQ(maker.builds, 1);
  region.EndUpdate();
  region.ClearTransientFlags();
  EXPECT_EQ(maker.builds, 2);
  EXPECT_EQ(maker.live.size(), 3u);  // the old band was handed back

  // The ground under it changed: the band is draped again.
  region.SetFlags(kObjectTerrainChanged, true);
  region.Update();
  region.ClearTransientFlags();
  EXPECT_EQ(maker.builds, 3);

  region.SetProp(Region::kPropAddBorder, QStringLiteral("0"));
  region.ClearTransientFlags();
  EXPECT_EQ(maker.builds, 3);
  EXPECT_TRUE(region.GetTileBorderPieces().Empty());
  EXPECT_TRUE(region.GetBorderMeshes().empty());
  EXPECT_TRUE(maker.live.empty());

  region.SetProp(Region::kPropAddBorder, QStringLiteral("1"));
  region.ClearTransientFlags();
  EXPECT_EQ(maker.live.size(), 3u);
  scene.objects.pop_back();
  regions.clear();
  EXPECT_TRUE(maker.live.empty());
}

// A tile's list is found by its place in the rectangle the lists were made
// for; tiles outside it, or lists made for another rectangle, give none.
TEST(RegionTilePiecesTest, ATileListIsFoundByItsPlaceInTheRectangle) {
  FakeBorderMaker maker;
  RegionTilePieces pieces;
  const ScreenRect rect(1, 2, 3, 4);  // 2 x 2 tiles
  EXPECT_EQ(pieces.TileList(rect, 1, 2), nullptr);
  pieces.Reset(4);
  const struct {
    int x, z;
    int index;  // -1: none
  } cases[] = {{1, 2, 0}, {2, 2, 1}, {1, 3, 2}, {2, 3, 3}, {0, 2, -1}, {3, 2, -1}, {1, 4, -1},
               {1, 1, -1}};
  for (const auto& c : cases) {
    const std::vector<Mesh*>* list = pieces.TileList(rect, c.x, c.z);
    if (c.index < 0) {
      EXPECT_EQ(list, nullptr) << c.x << "," << c.z;
    } else {
      EXPECT_EQ(list, &pieces[static_cast<size_t>(c.index)]) << c.x << "," << c.z;
    }
  }
  EXPECT_EQ(pieces.TileList(ScreenRect(0, 0, 3, 3), 1, 1), nullptr);
}

// ---- The materials list.

class RegionBorderListTest : public SceneCommandTest {
 protected:
  RegionBorderListTest() {
    StartScene({GetCreatorRegion()});
    registry.BuildAllPropLists();
  }

  // The list's items as (item, quantity).
  std::vector<std::pair<QString, float>> Listed(Region& region) {
    MaterialsList list;
    scene->Materials().BuildMaterialsList(list, false, true);
    std::vector<std::pair<QString, float>> items;
    for (const MaterialsCategory& category : list.Categories())
      for (const MaterialsItem& item : category.items)
        items.emplace_back(item.kindDescription, item.quantity);
    std::sort(items.begin(), items.end());
    return items;
  }

  FakeBorderMaker maker;
};

TEST_F(RegionBorderListTest, TheBorderIsListedApartFromTheGround) {
  auto* region = static_cast<Region*>(table.CreateControl(kClassRegion));
  region->InitFromPoints(Square(0, 120), std::vector<int32_t>(4, kPointLine));
  scene->AddObject(*region, true);
  maker.borderArea = 1000.0f;
  using Items = std::vector<std::pair<QString, float>>;
  // Without a border the whole outline is ground.
  region->ClearTransientFlags();
  EXPECT_EQ(Listed(*region), (Items{{QStringLiteral("Region"), 14400.0f}}));
  region->SetProp(Region::kPropAddBorder, QStringLiteral("1"));
  region->ClearTransientFlags();
  EXPECT_EQ(Listed(*region), (Items{{QStringLiteral("Region"), 13400.0f},
                                    {QStringLiteral("Region Border"), 1000.0f}}));
  // A border that covers it all leaves no ground line.
  maker.borderArea = 20000.0f;
  EXPECT_EQ(Listed(*region), (Items{{QStringLiteral("Region Border"), 20000.0f}}));
  table.DestroyAll();
}
