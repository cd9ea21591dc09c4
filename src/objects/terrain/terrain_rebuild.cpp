// The terrain rebuild: invalidation rectangles, the rebuild of the dirty
// heights from the modifiers, and the outline helpers of the modifiers.

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_set>

#include "core/object.h"
#include "core/objectiterator.h"
#include "core/ordercmds.h"
#include "core/scene.h"
#include "geometry/pickcontext.h"
#include "geometry/plane.h"
#include "geometry/queries.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "objects/terrain/terraintiles.h"
#include "util/appservices.h"

// Turns changed boxes into dirty grid rectangles and rebuilds the heights there from the scene's
// modifiers. RebuildTerrain gathers the objects and points a TerrainHeights view at the terrain's
// own arrays; RebuildTerrainHeights then widens the dirty rectangle over chained modifiers, clears
// it and applies them in list order, after which tiles, normals and bounds follow. Grid rectangles
// are half-open: right and bottom lie one past the last vertex. Heights are stored in sixteenths
// of a world unit, offsets in 1/64 of a cell. A failed rebuild puts the old arrays back and leaves
// the rectangle dirty.
TerrainModifier::~TerrainModifier() = default;

namespace {

constexpr int kTileCells = kTerrainTileCells;
constexpr int kDirtyGrowth = 4;

// Truncation toward zero that stays defined for values no int holds (the
// empty box's markers over a tiny cell, infinities, NaN).
int TruncateToInt(double value) {
  constexpr double kLimit = 1.0e9;
  // std::clamp passes NaN through, and converting NaN to int is undefined, so it is caught first.
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

// When low exceeds high, low wins. BoxToGridRect counts on this for a grid of one column: both
// sides clamp to 1 and the rectangle is then rejected as too narrow.
int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

// A copy of the arrays inside a rectangle, to put back when a rebuild fails.
struct HeightSnapshot {
  ScreenRect rect;
  std::vector<int16_t> heights, xOffsets, zOffsets;

  // Packs the rows one after another, k counting on while Index finds the grid vertex; Restore
  // must walk in the same order. The rectangle must be non-empty and inside the grid, as nothing
  // is checked here.
  void Take(const TerrainHeights& field, const ScreenRect& r) {
    rect = r;
    const size_t count = static_cast<size_t>(r.Width()) * static_cast<size_t>(r.Height());
    heights.resize(count);
    xOffsets.resize(count);
    zOffsets.resize(count);
    size_t k = 0;
    for (int row = r.top; row < r.bottom; ++row) {
      for (int column = r.left; column < r.right; ++column, ++k) {
        const size_t i = field.Index(column, row);
        heights[k] = field.heights[i];
        xOffsets[k] = field.xOffsets[i];
        zOffsets[k] = field.zOffsets[i];
      }
    }
  }

  void Restore(TerrainHeights& field) const {
    size_t k = 0;
    for (int row = rect.top; row < rect.bottom; ++row) {
      for (int column = rect.left; column < rect.right; ++column, ++k) {
        const size_t i = field.Index(column, row);
        field.heights[i] = heights[k];
        field.xOffsets[i] = xOffsets[k];
        field.zOffsets[i] = zOffsets[k];
      }
    }
  }
};

}  // namespace

// ---- Rectangles.

ScreenRect UniteGridRects(const ScreenRect& a, const ScreenRect& b) {
  // An empty rectangle adds nothing; taking min and max with its corners would stretch the union
  // toward them.
  if (IsEmptyGridRect(a)) return b;
  if (IsEmptyGridRect(b)) return a;
  return ScreenRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom));
}

bool GridRectsIntersect(const ScreenRect& a, const ScreenRect& b) {
  if (IsEmptyGridRect(a) || IsEmptyGridRect(b)) return false;
  // The comparison is strict, so rectangles that only share an edge do not intersect: columns 2 to
  // 5 and 5 to 8 give 5 < 5, which is false.
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

ScreenRect GrowAndClampGridRect(const TerrainGridLayout& layout, const ScreenRect& rect, int grow) {
  if (!layout.IsValid() || IsEmptyGridRect(rect)) return ScreenRect();
  // Right and bottom may reach the vertex count itself, being one past the last vertex. A
  // rectangle wholly off the grid collapses to zero width or height here.
  const ScreenRect out(Clamp(rect.left - grow, 0, layout.columns), Clamp(rect.top - grow, 0, layout.rows),
                       Clamp(rect.right + grow, 0, layout.columns),
                       Clamp(rect.bottom + grow, 0, layout.rows));
  return IsEmptyGridRect(out) ? ScreenRect() : out;
}

// Finds the vertices under a box's footprint, widened by margin on each side. On false, *out holds
// a default rectangle, not the clamped remains.
bool BoxToGridRect(const TerrainGridLayout& layout, const BoundingBox& box, ScreenRect* out,
                   int margin) {
  if (out) *out = ScreenRect();
  if (!layout.IsValid()) return false;
  const double minX = static_cast<double>(box.min.x) / layout.cellX;
  const double minZ = static_cast<double>(box.min.z) / layout.cellZ;
  const double maxX = static_cast<double>(box.max.x) / layout.cellX;
  const double maxZ = static_cast<double>(box.max.z) / layout.cellZ;
  const int left = TruncateToInt(minX);
  const int top = TruncateToInt(minZ);
  // The right edge comes from the truncated width, not from maxX. With cells of 1, x from 5.6 to
  // 8.4 gives left 5 and right 5 + 2 + 1 = 8, which leaves out vertex 8; a margin of 1 moves right
  // to 9 and takes it in. The sums are made in double because two limited values may not fit an
  // int.
  ScreenRect r(left, top, TruncateToInt(TruncateToInt(maxX - minX) + static_cast<double>(left) + 1.0),
               TruncateToInt(TruncateToInt(maxZ - minZ) + static_cast<double>(top) + 1.0));
  // The limits 1 and columns - 1 keep the grid's outermost vertices out of the result, so a
  // modifier's rectangle never includes the border ring.
  r.left = Clamp(r.left - margin, 1, layout.columns - 1);
  r.top = Clamp(r.top - margin, 1, layout.rows - 1);
  r.right = Clamp(TruncateToInt(static_cast<double>(r.right) + margin), 1, layout.columns - 1);
  r.bottom = Clamp(TruncateToInt(static_cast<double>(r.bottom) + margin), 1, layout.rows - 1);
  // Fewer than two vertices either way after clamping counts as no overlap, which also rejects
  // boxes beside the grid.
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return false;
  if (out) *out = r;
  return true;
}

BoundingBox GridRectToBox(const TerrainGridLayout& layout, const ScreenRect& rect) {
  if (IsEmptyGridRect(rect)) return BoundingBox();
  // Only x and z come from the rectangle. The height span is fixed, so the box does not follow the
  // actual heights.
  return BoundingBox(Point3(rect.left * layout.cellX, -1800.0f, rect.top * layout.cellZ),
                     Point3(rect.right * layout.cellX, 1800.0f, rect.bottom * layout.cellZ));
}

ScreenRect CellRectToTileRect(const ScreenRect& cells, int tilesPerRow, int tilesPerColumn) {
  if (tilesPerRow < 1 || tilesPerColumn < 1) return ScreenRect();
  // A vertex on a tile edge belongs to the tiles on both sides, hence the widening. With T cells
  // per tile, left = T gives (T - 1) / T = 0, so tile 0 is kept, and right = T - 1 gives 2T / T =
  // 2, so tile 1 is taken too.
  return ScreenRect(Clamp((cells.left - 1) / kTileCells, 0, tilesPerRow - 1),
                    Clamp((cells.top - 1) / kTileCells, 0, tilesPerColumn - 1),
                    Clamp((cells.right + kTileCells + 1) / kTileCells, 0, tilesPerRow),
                    Clamp((cells.bottom + kTileCells + 1) / kTileCells, 0, tilesPerColumn));
}

ScreenRect BoxToTileRect(const TerrainGridLayout& layout, const BoundingBox& box, int tilesPerRow,
                         int tilesPerColumn) {
  ScreenRect cells;
  if (!BoxToGridRect(layout, box, &cells, 1)) return ScreenRect();
  return CellRectToTileRect(cells, tilesPerRow, tilesPerColumn);
}

Rect2 TileRectToWorldRect(const TerrainGridLayout& layout, const ScreenRect& tiles) {
  const float tileX = kTileCells * layout.cellX;
  const float tileZ = kTileCells * layout.cellZ;
  return Rect2(Point2(tiles.left * tileX, tiles.top * tileZ),
               Point2(tiles.right * tileX, tiles.bottom * tileZ));
}

void ClearHeightsInRect(TerrainHeights& field, const ScreenRect& rect) {
  if (!field.IsValid()) return;
  const ScreenRect r = GrowAndClampGridRect(field.layout, rect, 0);
  for (int row = r.top; row < r.bottom; ++row) {
    // The vertices of a row lie side by side, so one fill from Index(left) up to Index(right)
    // clears it; right itself is not written.
    const size_t begin = field.Index(r.left, row);
    const size_t end = field.Index(r.right, row);
    std::fill(field.heights + begin, field.heights + end, int16_t{0});
    std::fill(field.xOffsets + begin, field.xOffsets + end, int16_t{0});
    std::fill(field.zOffsets + begin, field.zOffsets + end, int16_t{0});
  }
}

void MeasureHeightRange(const TerrainHeights& field, float* lowest, float* highest) {
  // Without vertices these starting values survive and the range comes out inverted, 2000 for
  // lowest and -2000 for highest. A stored height of 40 reads as 2.5.
  int low = 32000;
  int high = -32000;
  const size_t count = field.heights ? field.layout.VertexCount() : 0;
  for (size_t i = 0; i < count; ++i) {
    low = std::min<int>(low, field.heights[i]);
    high = std::max<int>(high, field.heights[i]);
  }
  if (lowest) *lowest = static_cast<float>(low) / 16.0f;
  if (highest) *highest = static_cast<float>(high) / 16.0f;
}

// ---- The rebuild of the heights.

TerrainRebuildResult RebuildTerrainHeights(TerrainHeights& field, const ScreenRect& dirty,
                                           const std::vector<Object*>& objects) {
  TerrainRebuildResult result;
  if (!field.IsValid()) {
    result.ok = false;
    result.error = QStringLiteral("the terrain has no grid");
    return result;
  }
  ScreenRect rect = GrowAndClampGridRect(field.layout, dirty, 0);
  // Nothing dirty is not a failure: the result goes back as it was constructed and the arrays stay
  // untouched.
  if (IsEmptyGridRect(rect)) return result;

  // The modifiers in list order, each with its grid rectangle.
  struct Candidate {
    Object* object;
    ScreenRect cells;
    bool taken = false;
  };
  std::vector<Candidate> candidates;
  for (Object* object : objects) {
    if (!object || object->IsTerrainModifier() == 0) continue;
    ScreenRect cells;
    if (!BoxToGridRect(field.layout, object->GetBounds(), &cells, 1)) continue;
    candidates.push_back({object, cells});
  }

  // Take every modifier chained to the dirty rectangle, widening it.
  for (bool tookOne = true; tookOne;) {
    tookOne = false;
    for (Candidate& candidate : candidates) {
      // Clearing a modifier's whole rectangle also wipes its neighbours' heights there, so they
      // must be applied again too. With dirty columns 10 to 20, a modifier on 18 to 30 widens the
      // rectangle to 10 to 30, which then reaches one on 28 to 40. The passes repeat because a
      // candidate passed over earlier may now intersect; each repeat takes at least one, so the
      // loop ends.
      if (candidate.taken || !GridRectsIntersect(candidate.cells, rect)) continue;
      candidate.taken = true;
      rect = UniteGridRects(rect, candidate.cells);
      tookOne = true;
    }
  }
  for (const Candidate& candidate : candidates) {
    // Collected in list order, not in the order taken, because ApplyHeights runs in this order and
    // later modifiers work on what earlier ones wrote.
    if (candidate.taken) result.modifiers.push_back(candidate.object);
  }
  result.rebuilt = rect;

  HeightSnapshot previous;
  // The copy must come before the clearing. The rectangle is still inside the grid, since both the
  // dirty part and the candidates were clamped to it.
  previous.Take(field, rect);
  ClearHeightsInRect(field, rect);
  try {
    std::unordered_set<int> preparedClasses;
    const std::vector<Object*>& list = result.modifiers;
    for (size_t i = 0; i < list.size(); ++i) {
      auto* modifier = dynamic_cast<TerrainModifier*>(list[i]);
      const int classId = list[i]->GetClassId();
      // The first modifier of a class prepares the whole group, before any of that class is
      // applied. Starting at i loses none, as no earlier entry has this class. Modifiers of other
      // classes may already have written heights by then.
      if (preparedClasses.insert(classId).second && modifier) {
        std::vector<Object*> group;
        for (size_t k = i; k < list.size(); ++k) {
          if (list[k]->GetClassId() == classId) group.push_back(list[k]);
        }
        modifier->PrepareGroup(group);
      }
      // An object that reports itself a modifier but is not a TerrainModifier is skipped here, yet
      // stays in the list the others receive.
      if (modifier) modifier->ApplyHeights(field, list);
    }
  } catch (const std::exception& error) {
    // Only the rectangle is put back. The result still carries the rectangle and the modifiers, so
    // callers must look at ok before using them.
    previous.Restore(field);
    result.ok = false;
    result.error = QString::fromUtf8(error.what());
  } catch (...) {
    previous.Restore(field);
    result.ok = false;
    result.error = QStringLiteral("a terrain modifier failed");
  }
  return result;
}

// ---- Cutting along an outline.

void BuildOutlineMask(const TerrainGridLayout& layout, const ScreenRect& cells,
                      const std::vector<Point2>& outline, bool outside, ScreenRect* outRect,
                      std::vector<uint8_t>& mask) {
  // One extra vertex on each side lets SnapVerticesToOutline read a full 3 x 3 neighbourhood at
  // the edges: cells of 4 x 3 give a mask of 6 x 5. The grown rectangle may leave the grid, as no
  // height is read here.
  const ScreenRect grown(cells.left - 1, cells.top - 1, cells.right + 1, cells.bottom + 1);
  if (outRect) *outRect = grown;
  const int width = std::max(0, grown.Width());
  const int height = std::max(0, grown.Height());
  mask.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  size_t k = 0;
  for (int row = grown.top; row < grown.bottom; ++row) {
    for (int column = grown.left; column < grown.right; ++column, ++k) {
      const Point2 world(column * layout.cellX, row * layout.cellZ);
      // Fewer than three points enclose nothing, so the mask becomes all 0, or all 1 when outside
      // is set.
      const bool inside = outline.size() >= 3 && IsPointInPolygon2(outline, world);
      mask[k] = inside != outside ? 1 : 0;
    }
  }
}

void SnapVerticesToOutline(TerrainHeights& field, const ScreenRect& cells,
                           const std::vector<uint8_t>& mask, const std::vector<Point2>& outline,
                           bool closed) {
  if (!field.IsValid() || outline.empty()) return;
  // cells is the rectangle given to BuildOutlineMask, not the grown one it hands out. With the
  // grown one the sizes would disagree and the mask would be read shifted or refused.
  const int maskWidth = cells.Width() + 2;
  const int maskHeight = cells.Height() + 2;
  if (maskWidth < 3 || maskHeight < 3 ||
      mask.size() < static_cast<size_t>(maskWidth) * static_cast<size_t>(maskHeight)) {
    return;
  }
  std::vector<Point2> gridOutline;
  gridOutline.reserve(outline.size());
  // In grid units the distances below count in cells and the offsets follow directly, even when
  // cells are not square.
  for (const Point2& p : outline) gridOutline.emplace_back(p.x / field.layout.cellX, p.y / field.layout.cellZ);

  constexpr float kOpenReach = 2.25f;
  for (int row = cells.top; row < cells.bottom; ++row) {
    if (row < 0 || row >= field.layout.rows) continue;
    for (int column = cells.left; column < cells.right; ++column) {
      if (column < 0 || column >= field.layout.columns) continue;
      // The mask row and column of this vertex (the mask starts one before).
      const int mx = column - cells.left + 1;
      const int my = row - cells.top + 1;
      int sum = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) sum += mask[static_cast<size_t>(my + dy) * maskWidth + (mx + dx)];
      }
      // The sum sorts the vertex: 0 means no marked vertex around it, so its offsets are left
      // alone; 9 means all are marked, so it returns to its grid place; 1 to 8 means the outline
      // passes near and the vertex moves onto it.
      if (sum == 0) continue;
      const size_t index = field.Index(column, row);
      if (sum == 9) {
        field.xOffsets[index] = 0;
        field.zOffsets[index] = 0;
        continue;
      }
      Point2 closest;
      float distance = 0.0f;
      NearestPointOnPolygon2(closest, Point2(static_cast<float>(column), static_cast<float>(row)),
                             gridOutline, closed, &distance);
      // An open outline does not run around the whole marked area, so vertices 2.25 cells or more
      // from it are not pulled over. The negated test also catches a NaN distance.
      if (!closed && !(distance < kOpenReach)) {
        field.xOffsets[index] = 0;
        field.zOffsets[index] = 0;
        continue;
      }
      // For column 10 and a closest x of 10.4 the offset is 0.4 x 64 = 25.6, stored as 25.
      int16_t dx = static_cast<int16_t>(TruncateToInt((closest.x - column) * 64.0));
      const int16_t dz = static_cast<int16_t>(TruncateToInt((closest.y - row) * 64.0));
      // A snapped vertex thus always has a non-zero x offset, unlike those put back on the grid
      // above.
      if (dx == 0) dx = 1;
      field.xOffsets[index] = dx;
      field.zOffsets[index] = dz;
    }
  }
}

// ---- The terrain's rebuild.

TerrainGridLayout GetTerrainLayout(const Terrain& terrain) {
  return TerrainGridLayout{terrain.VerticesPerRow(), terrain.VerticesPerColumn(),
                           terrain.CellSizeX(), terrain.CellSizeZ()};
}

TerrainHeights GetTerrainHeights(Terrain& terrain) {
  TerrainHeights field;
  field.layout = GetTerrainLayout(terrain);
  // These are pointers into the terrain, not copies, so writing through the field changes the
  // terrain. Without vertices they stay unset and the field has no heights to work on.
  if (terrain.VertexCount() > 0) {
    field.heights = terrain.Heights();
    field.xOffsets = terrain.OffsetsX();
    field.zOffsets = terrain.OffsetsZ();
  }
  return field;
}

void InvalidateTerrainBox(Terrain& terrain, const BoundingBox& box) {
  ScreenRect cells;
  // A box that misses the grid's inner vertices marks nothing dirty.
  if (BoxToGridRect(GetTerrainLayout(terrain), box, &cells, 1)) terrain.InvalidateHeights(cells, kDirtyGrowth);
}

void InvalidateTerrainRegionsInBox(Terrain& terrain, const BoundingBox& box) {
  ScreenRect cells;
  if (BoxToGridRect(GetTerrainLayout(terrain), box, &cells, 1)) terrain.InvalidateRegions(cells, 0);
}

void InvalidateAllTerrainHeights(Terrain& terrain) {
  terrain.InvalidateHeights(terrain.GridBounds(), kDirtyGrowth);
}

TerrainRebuildResult RebuildTerrain(Terrain& terrain) {
  std::vector<Object*> objects;
  SceneObjectIterator it;
  while (Object* object = it.Next()) objects.push_back(object);

  TerrainHeights field = GetTerrainHeights(terrain);
  TerrainRebuildResult result = RebuildTerrainHeights(field, terrain.DirtyHeights(), objects);
  // The failed rectangle stays dirty and is tried again each frame: the
  // log takes each failure once, not once a frame.
  static QString lastError;
  // Returning here skips the bounds, the index and the clearing of the dirty rectangle, so the
  // terrain keeps its earlier state.
  if (!result.ok) {
    if (result.error != lastError) AppLog("Terrain rebuild failed: %s", qUtf8Printable(result.error));
    lastError = result.error;
    return result;
  }
  // After a success the same error counts as new and is logged again. The text is shared by all
  // terrains.
  lastError.clear();
  // Every tile is measured again (a tile's levels depend on its whole
  // shape); the normals only around what changed.
  if (!IsEmptyGridRect(result.rebuilt)) {
    MeasureTerrainTiles(terrain);
    UpdateTerrainNormals(terrain, &result.rebuilt);
  }
  float lowest = 0.0f;
  float highest = 0.0f;
  // Taken over the whole grid, since the old extreme may have been inside the rebuilt part and be
  // gone now.
  MeasureHeightRange(field, &lowest, &highest);
  BoundingBox bounds = terrain.GetBounds();
  bounds.min.y = lowest;
  bounds.max.y = highest;
  terrain.SetBounds(bounds);
  if (!terrain.IsUpdating()) terrain.UpdateIndex();
  // Last, once everything drawn from the new heights is up to date.
  terrain.ClearDirtyHeights();
  return result;
}

void InstallTerrainRebuild() {
  // The ground never changes under a running walkthrough.
  Terrain::SetRebuildHook([](Terrain& terrain, const ScreenRect&) {
    Scene* scene = GetScene();
    // Without a scene the rebuild still runs. During a walkthrough it is skipped and the rectangle
    // stays dirty. The hook's rectangle is ignored because RebuildTerrain reads the dirty one
    // itself.
    if (!scene || !scene->IsWalkthroughRunning()) RebuildTerrain(terrain);
  });
  // A new sculpting order re-applies every modifier.
  SetInvalidateHeightsHook([] {
    Scene* scene = GetScene();
    Object* object = scene ? scene->GetTerrain() : nullptr;
    // The class id check is what makes the static_cast below valid.
    if (object && object->GetClassId() == kClassTerrain) {
      InvalidateAllTerrainHeights(*static_cast<Terrain*>(object));
    }
  });
}

Terrain* FindSceneTerrain() {
  SceneObjectIterator it;
  while (Object* object = it.Next()) {
    if (object->GetClassId() != kClassTerrain) continue;
    if (auto* terrain = dynamic_cast<Terrain*>(object)) return terrain;
  }
  return nullptr;
}

bool PickGroundUnderRay(const PickContext& context, Point3* point, Point3* normal) {
  if (Terrain* terrain = FindSceneTerrain()) {
    // A separate context limits the test to the ground and leaves the caller's own hit untouched.
    PickContext ground;
    ground.Init(context.origin, context.end, PickContext::kGround | PickContext::kWantNormal,
                nullptr, nullptr, nullptr, context.viewKind);
    terrain->HitTest(ground);
    if (ground.hasHit) {
      *point = ground.hitPoint;
      *normal = ground.hitNormal;
      return true;
    }
  }
  *normal = Point3(0.0f, 1.0f, 0.0f);
  // Without a terrain hit the ground is the flat plane at height 0. The upright normal is already
  // written, even when this returns false.
  return IntersectSegmentPlane(context.origin, context.end, Plane(0.0f, 1.0f, 0.0f, 0.0f), point);
}
