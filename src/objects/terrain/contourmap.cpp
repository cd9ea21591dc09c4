/*
 * Turns contour lines into a grid of height deltas and adds that grid to the terrain.
 * CollectContours gathers the lines and sets the bounds, GetDeltas turns the bounds into a grid
 * rectangle and hands out the cached deltas or calls BuildContourDeltas, and ApplyHeights adds the
 * result. The build triangulates twice: the first pass supplies heights for a ring outside the
 * terrain, the second spans lines and ring together. The cache is keyed by rectangle and layout
 * alone, so a change to a contour line needs ClearCache before the next rebuild, as
 * InvalidateTerrainContours does.
 */
#include "objects/terrain/contourmap.h"

#include <algorithm>
#include <cmath>

#include "core/controltable.h"
#include "core/objectiterator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/pointmap.h"
#include "geometry/triangulator.h"
#include "objects/terrain/contour.h"
#include "objects/terrain/heightgrid.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"

namespace {

// The boxes around the terrain's extent: points farther out than the
// collection margin are ignored, the boundary ring runs at the ring margin
// and the triangulation box holds it.
constexpr float kCollectMargin = 120.0f;
constexpr float kRingMargin = 240.0f;
constexpr float kTriangulationMargin = 241.0f;
constexpr float kUnbounded = 9999999.0f;
// The sample spacing in cells.
constexpr float kSpacingCells = 8.0f;
constexpr int kSmoothPasses = 4;
// Bounds corners moving less than this keep the filing.
constexpr float kBoundsTolerance = 0.00001f;

// Widens the box in plan by the margin on every side. With unboundedHeight the y range becomes so
// wide that x and z alone decide in practice; without it the y range is kept.
BoundingBox Grown(const BoundingBox& box, float margin, bool unboundedHeight) {
  BoundingBox out = box;
  out.min.x -= margin;
  out.min.z -= margin;
  out.max.x += margin;
  out.max.z += margin;
  if (unboundedHeight) {
    out.min.y = -kUnbounded;
    out.max.y = kUnbounded;
  }
  return out;
}

// lround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundHalfAway(float value) { return static_cast<int>(std::lround(value)); }

// Every distinct edge of the triangles as a pair of point indices.
std::vector<std::pair<int, int>> EdgesOf(const std::vector<int>& triangles) {
  std::vector<std::pair<int, int>> edges;
  // Three indices make a triangle and give three edges, so the index count is also the edge count
  // before duplicates go.
  edges.reserve(triangles.size());
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    for (int k = 0; k < 3; ++k) {
      int a = triangles[t + k];
      int b = triangles[t + (k + 1) % 3];
      // With the smaller index first, edge 7-3 of one triangle equals 3-7 of its neighbour, and
      // unique can drop one of them after the sort.
      if (a > b) std::swap(a, b);
      edges.emplace_back(a, b);
    }
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return edges;
}

// The closed ring of samples around the rectangle, each taking the height
// of the nearest known point, then smoothed along the loop.
std::vector<Point3> BuildRing(const BoundingBox& rect, float spacing, const PointIndex& known) {
  const Point3 corners[5] = {Point3(rect.min.x, 0, rect.min.z), Point3(rect.min.x, 0, rect.max.z),
                             Point3(rect.max.x, 0, rect.max.z), Point3(rect.max.x, 0, rect.min.z),
                             Point3(rect.min.x, 0, rect.min.z)};
  std::vector<Point3> ring;
  for (int side = 0; side < 4; ++side) {
    const Point3& a = corners[side];
    const Point3& b = corners[side + 1];
    const float length = Point3::Distance(a, b);
    const int n = std::max(1, RoundHalfAway(length / spacing));
    // The loop stops short of the side's far corner, which the next side adds as its first sample.
    // A side of 100 at spacing 20 gives n = 5 and samples at t = 0, 0.25, 0.5 and 0.75, so the
    // real step is 25. A side with n = 1 adds none.
    for (int i = 0; i + 1 < n; ++i) {
      const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
      Point3 p = a + (b - a) * t;
      p.y = known.HeightAt(Point2(p.x, p.z)).value_or(0.0f);
      ring.push_back(p);
    }
  }
  const int m = static_cast<int>(ring.size());
  // An empty ring has to leave here, since the wrap below divides by m.
  if (m == 0) return ring;
  std::vector<Point3> smoothed(ring.size());
  // Wraps the index at both ends of the loop: with m = 8, k = -2 gives 6.
  const auto at = [&](int k) { return ring[static_cast<size_t>(((k % m) + m) % m)]; };
  for (int k = 0; k < m; ++k) {
    // The weights 1, 2, 4, 2, 1 add up to 10, hence the factor 0.1. Whole points are averaged, not
    // just heights, so corners get cut: with equal steps s on both sides a corner moves 0.4 s
    // inward along each.
    smoothed[static_cast<size_t>(k)] =
        (at(k - 2) + at(k - 1) * 2.0f + at(k) * 4.0f + at(k + 1) * 2.0f + at(k + 2)) * 0.1f;
  }
  return smoothed;
}

}  // namespace

// Gives one delta per vertex of the rectangle. An empty vector means an empty rectangle or an
// invalid layout; lines without points still give a full grid, which starts out as zeros. The
// report, when given, is written on both ways out.
std::vector<int16_t> BuildContourDeltas(const std::vector<Object*>& contours,
                                        const TerrainGridLayout& layout, const ScreenRect& rect,
                                        const Point3& extent, ContourMapBuild* report) {
  ContourMapBuild build;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0 || !layout.IsValid()) {
    if (report) *report = build;
    return {};
  }
  std::vector<int16_t> deltas(static_cast<size_t>(width) * static_cast<size_t>(height), 0);

  const BoundingBox bounds(Point3(0.0f, 0.0f, 0.0f), Point3(extent.x, 0.0f, extent.z));
  const BoundingBox collectBox = Grown(bounds, kCollectMargin, true);
  const BoundingBox ringRect = Grown(bounds, kRingMargin, false);
  const BoundingBox triangulationBox = Grown(bounds, kTriangulationMargin, true);
  // The larger cell side decides: cells of 10 by 12 give a spacing of 96.
  const float spacing = kSpacingCells * std::max(layout.cellX, layout.cellZ);

  // The lines' points, each line (and each terrace ring) its own group.
  std::vector<Point3> points;
  std::vector<int> groups;
  int counter = 1;
  for (Object* object : contours) {
    if (auto* contour = dynamic_cast<Contour*>(object)) {
      contour->CollectPoints(collectBox, points, groups, counter);
    }
  }
  build.contourPoints = static_cast<int>(points.size());

  // The first triangulation, refined between the lines.
  std::vector<int> triangles;
  PointTriangulatorOptions options;
  // Passed by pointer, so groups has to outlive the triangulator that gets these options.
  options.contourNumbers = &groups;
  options.refineSpacing = spacing;
  // Taken before the triangulator sees the points, so that the edge loop below can skip edges with
  // an end beyond the collected ones.
  const size_t collected = points.size();
  if (!points.empty()) {
    PointTriangulator first(triangulationBox, points, triangles, options);
    build.refinedPoints = first.RefinedPoints();
  }

  // What the boundary ring takes its heights from: the points and samples
  // along every long edge of the first triangulation.
  PointIndex known;
  known.AddPoints(points, true);
  for (const auto& [a, b] : EdgesOf(triangles)) {
    if (a < 0 || b < 0 || static_cast<size_t>(a) >= collected ||
        static_cast<size_t>(b) >= collected) {
      continue;
    }
    const Point3& p = points[static_cast<size_t>(a)];
    const Point3& q = points[static_cast<size_t>(b)];
    const float planLength = std::hypot(q.x - p.x, q.z - p.z);
    if (planLength <= spacing) continue;
    // The two extra points are the edge's ends, which the index already holds, so the loop leaves
    // them out. A plan length of 50 at spacing 20 gives n = 3 + 2 = 5 and samples at 1/4, 2/4 and
    // 3/4 of the edge.
    const int n = RoundHalfAway(planLength / spacing) + 2;
    for (int i = 1; i + 1 < n; ++i) known.Add(p + (q - p) * (static_cast<float>(i) / (n - 1)));
  }

  if (known.Count() > 0) {
    const std::vector<Point3> ring = BuildRing(ringRect, spacing, known);
    build.ringPoints = static_cast<int>(ring.size());
    points.insert(points.end(), ring.begin(), ring.end());
  }

  // The final surface over every point.
  triangles.clear();
  // This pass gets neither the groups nor the spacing: lines and ring go in as plain points.
  if (!points.empty()) PointTriangulator second(triangulationBox, points, triangles);
  build.triangles = static_cast<int>(triangles.size() / 3);

  if (!triangles.empty()) {
    std::vector<Point3> grid;
    grid.reserve(points.size());
    for (const Point3& p : points) {
      // From world to rectangle coordinates: with cellX 10 and left 2, x = 50 lands at 5 - 2 = 3.
      // Heights pass unchanged.
      grid.emplace_back(p.x / layout.cellX - static_cast<float>(rect.left), p.y,
                        p.z / layout.cellZ - static_cast<float>(rect.top));
    }
    std::vector<uint32_t> indices(triangles.begin(), triangles.end());
    RasterizeTrianglesToGrid(deltas.data(), HeightGridSize{width, height}, grid, indices);
  }
  SmoothHeightDeltas(deltas.data(), HeightGridSize{width, height}, kSmoothPasses);
  if (report) *report = build;
  return deltas;
}

// ---- ContourMap.

ContourMap::ContourMap(int id, uint32_t serial) : Object(id, serial) {
  SetFlags(kFlagsCleared, false);
  SetFlags(kFlagsSet, true);
  SetAdvFlags(GetAdvFlags() & ~kAdvFlagsCleared);
  bounds_ = BoundingBox();
  // The contour list is still empty here, so the box aimed for is the point outside the lot.
  UpdateBounds();
}

ContourMap::~ContourMap() = default;

namespace {

// The scene's contour maps in the list, then those waiting to be added.
template <typename Visit>
void ForEachContourMap(Visit visit) {
  // A visitor that returns false ends the walk through both lists. Listed maps come before pending
  // ones, so FindContourMap prefers them.
  Scene* scene = GetScene();
  if (!scene) return;
  for (const std::vector<Object*>* list :
       {&scene->GetObjectList().UpdateOrder(), &scene->PendingAdditions()}) {
    for (Object* object : *list) {
      if (object && object->GetClassId() == kClassContourMap) {
        if (!visit(static_cast<ContourMap*>(object))) return;
      }
    }
  }
}

}  // namespace

// The walk goes on past this map itself and stops at the first other one. The result is therefore
// true when no other map turns up, which includes having no scene.
bool ContourMap::IsValid() const {
  bool alone = true;
  ForEachContourMap([&](ContourMap* other) {
    alone = other == this;
    return alone;
  });
  return alone;
}

Matrix4 ContourMap::GetMatrix() const { return kIdentityMatrix; }

// The list holds plain pointers, so it must be gathered again when a contour leaves the scene.
// UpdateBounds comes last because the box depends on whether the list is empty.
void ContourMap::CollectContours() {
  contours_.clear();
  SceneObjectIterator it;
  while (Object* object = it.Next()) {
    if (object->IsKindOf(kClassContour)) contours_.push_back(object);
  }
  UpdateBounds();
}

void ContourMap::ClearCache() {
  // An empty vector is the mark of a missing cache for GetDeltas and HasCachedDeltas.
  deltas_.clear();
  deltas_.shrink_to_fit();
  deltaRect_ = ScreenRect();
  deltaLayout_ = TerrainGridLayout();
}

void ContourMap::UpdateBounds() {
  BoundingBox box(Point3(-1.0f, 0.0f, -1.0f), Point3(-1.0f, 0.0f, -1.0f));
  if (!contours_.empty()) {
    if (const Terrain* terrain = FindSceneTerrain()) {
      const Point3& lot = terrain->LotSize();
      box = BoundingBox(Point3(0.0f, 0.0f, 0.0f), Point3(lot.x, 0.0f, lot.z));
    }
  }
  const auto moved = [](const Point3& a, const Point3& b) {
    return std::fabs(a.x - b.x) >= kBoundsTolerance || std::fabs(a.y - b.y) >= kBoundsTolerance ||
           std::fabs(a.z - b.z) >= kBoundsTolerance;
  };
  // Rebuilds gather the lines again even when the lot is the same, so the index is touched just
  // when a corner has moved.
  if (moved(box.min, bounds_.min) || moved(box.max, bounds_.max)) {
    bounds_ = box;
    UpdateIndex();
  }
}

// The pointer leads into deltas_ and holds until the next ClearCache or rebuild of the deltas, so
// callers should use it at once. The rectangle is written even when the build then yields nothing.
const int16_t* ContourMap::GetDeltas(const TerrainGridLayout& layout, ScreenRect* rect) {
  ScreenRect wanted;
  if (!BoxToGridRect(layout, bounds_, &wanted, 1)) {
    if (rect) *rect = ScreenRect();
    return nullptr;
  }
  if (rect) *rect = wanted;
  const bool fits = !deltas_.empty() && wanted.left == deltaRect_.left &&
                    wanted.top == deltaRect_.top && wanted.right == deltaRect_.right &&
                    wanted.bottom == deltaRect_.bottom && layout.columns == deltaLayout_.columns &&
                    layout.rows == deltaLayout_.rows && layout.cellX == deltaLayout_.cellX &&
                    layout.cellZ == deltaLayout_.cellZ;
  if (fits) return deltas_.data();
  ClearCache();
  // The lot's box starts at the origin, so its max corner is the extent the build expects.
  deltas_ = BuildContourDeltas(contours_, layout, wanted, bounds_.max, &lastBuild_);
  if (deltas_.empty()) return nullptr;
  deltaRect_ = wanted;
  deltaLayout_ = layout;
  return deltas_.data();
}

void ContourMap::PrepareGroup(const std::vector<Object*>&) { CollectContours(); }

// Adds to the heights already in the field, so a second call on the same field would apply the
// contours twice.
void ContourMap::ApplyHeights(TerrainHeights& field, const std::vector<Object*>&) {
  if (!field.IsValid() || contours_.empty()) return;
  ScreenRect rect;
  const int16_t* deltas = GetDeltas(field.layout, &rect);
  if (!deltas) return;
  AddHeightDeltasInRect(field.heights, HeightGridSize{field.layout.columns, field.layout.rows},
                        rect, deltas);
}

void ContourMap::ApplyToTerrain(Terrain& terrain, const ScreenRect&) {
  TerrainHeights field = GetTerrainHeights(terrain);
  // This entry does not pass through PrepareGroup, so the lines are gathered here. The dirty
  // rectangle is ignored and the deltas of the whole bounds are added.
  CollectContours();
  ApplyHeights(field, {});
}

ControlCreator* GetCreatorContourMap() {
  static CreatorContourMap creator;
  return &creator;
}

ContourMap* FindContourMap() {
  ContourMap* found = nullptr;
  ForEachContourMap([&](ContourMap* object) {
    found = object;
    return false;
  });
  return found;
}

void AddContourMap(Terrain&) {
  Scene* scene = GetScene();
  if (!scene) return;
  if (ContourMap* existing = FindContourMap()) {
    existing->ClearCache();
    existing->CollectContours();
    return;
  }
  ControlTable* table = ControlTable::Current();
  Control* control = table ? table->CreateControl(kClassContourMap) : nullptr;
  if (!control) return;
  // The cast below needs this check, and a control of another class goes back to the table that
  // made it.
  if (control->GetClassId() != kClassContourMap) {
    table->DestroyControl(control);
    return;
  }
  auto* map = static_cast<ContourMap*>(control);
  map->CollectContours();
  scene->QueueReorder(*map);
}

void InvalidateTerrainContours() {
  // The map is refreshed before the terrain is marked, so the rebuild meets the new lines and no
  // old deltas. Either step runs without the other when its object is missing.
  if (ContourMap* map = FindContourMap()) {
    map->ClearCache();
    map->CollectContours();
  }
  if (Terrain* terrain = FindSceneTerrain()) InvalidateAllTerrainHeights(*terrain);
}
