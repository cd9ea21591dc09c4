/*
 * Lays a grid of water over a model part and keeps an accessory's surfaces in a list that updates,
 * draws, picks and stirs them. BuildFromPart gathers the part's triangles in world space, then
 * casts a ray down at each grid vertex to set its alpha; Pick later tests against the same
 * triangles and alpha. Ripples go through a placer function shared by all lists, and PlaceAt does
 * nothing until one is set.
 */
#include "render/environment/waterlist.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "render/device.h"
#include "render/environment/waterfeatureeffects.h"
#include "render/mesh.h"
#include "render/part.h"
#include "util/pixelblock.h"

namespace {

constexpr int kMinCells = 32;
constexpr int kMaxCells = 128;
// One cell per this many units of the box.
constexpr float kUnitsPerCell = 2.0f;
// The texture repeats every 48 units.
constexpr float kTextureRepeat = 48.0f;
// The test ray starts this far above the water and runs twice as far down.
constexpr float kRayLift = 10.0f;
constexpr float kRayLength = 20.0f;
// The shore's softening, and the alpha a vertex needs to count as water.
constexpr int kBlurPasses = 8;
constexpr int kWaterAlpha = 2;
// A pick meets the part's box widened to this height above and below.
constexpr float kPickHeight = 3600.0f;

WaterRipplePlacer gRipplePlacer = nullptr;

}  // namespace

// The limits are tested before rounding, so NaN takes the minimum and a huge extent never reaches
// the integer conversion. An extent of 100 gives 50, 40 gives 32 and 300 gives 128.
int PartWaterCells(float extent) {
  const float cells = extent / kUnitsPerCell;
  if (!(cells >= static_cast<float>(kMinCells))) return kMinCells;
  if (cells >= static_cast<float>(kMaxCells)) return kMaxCells;
  return std::clamp(static_cast<int>(std::lround(cells)), kMinCells, kMaxCells);
}

WaterRipplePlacer SetWaterRipplePlacer(WaterRipplePlacer placer) {
  WaterRipplePlacer previous = gRipplePlacer;
  gRipplePlacer = placer;
  return previous;
}

// ---- PartWater.

PartWater::PartWater() = default;

PartWater::~PartWater() = default;

// The triangles must be complete before the grid loop, because OverPart reads them for each
// vertex.
void PartWater::BuildFromPart(const Part* part, const Matrix4& parentWorld) {
  partBounds_.Clear();
  partVertices_.clear();
  partIndices_.clear();
  const Matrix4 world = part ? part->GetMatrix() * parentWorld : parentWorld;
  const Mesh* mesh = part && !part->Meshes().empty() ? part->Meshes().front() : nullptr;
  if (mesh && mesh->Vertices() && mesh->Indices()) {
    const std::vector<Vertex>& vertices = mesh->Vertices()->Items();
    partVertices_.reserve(vertices.size());
    for (const Vertex& v : vertices) {
      partVertices_.push_back(TransformCoord(Point3(v.x, v.y, v.z), world));
      partBounds_.Extend(partVertices_.back());
    }
    // Whole triangles whose indices lie within the vertices; a mirroring
    // matrix turns the winding round.
    const std::vector<uint16_t>& indices = mesh->Indices()->Items();
    const bool mirrored = world.IsMirrored();
    for (size_t k = 0; k + 2 < indices.size(); k += 3) {
      uint16_t a = indices[k], b = indices[k + 1], c = indices[k + 2];
      if (a >= partVertices_.size() || b >= partVertices_.size() || c >= partVertices_.size())
        continue;
      if (mirrored) std::swap(a, c);
      partIndices_.insert(partIndices_.end(), {a, b, c});
    }
  }
  // Without vertices the box shrinks to the matrix's translation. The grid still has 32 x 32
  // vertices, with alpha 0 for want of triangles.
  if (!partBounds_.IsValid()) partBounds_.Extend(world.GetTranslation());

  const float width = partBounds_.max.x - partBounds_.min.x;
  const float depth = partBounds_.max.z - partBounds_.min.z;
  const int columns = PartWaterCells(width);
  const int rows = PartWaterCells(depth);
  // One gap fewer than vertices puts the last column and row on the box's far edges: a width of
  // 100 gives 50 columns about 2.04 apart.
  const float dx = width / static_cast<float>(columns - 1);
  const float dz = depth / static_cast<float>(rows - 1);
  Setup(columns, rows, 0.0f, false, nullptr, nullptr);
  const float level = partBounds_.min.y;
  SetLevel(level);

  std::vector<Vertex>& vertices = Vertices()->Edit();
  std::vector<uint32_t>& colours = Colours()->Edit();
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const size_t k =
          static_cast<size_t>(j) * static_cast<size_t>(columns) + static_cast<size_t>(i);
      const float x = partBounds_.min.x + static_cast<float>(i) * dx;
      const float z = partBounds_.min.z + static_cast<float>(j) * dz;
      vertices[k] = {x, level, z, 0.0f, 1.0f, 0.0f, static_cast<float>(i) * dx / kTextureRepeat,
                     static_cast<float>(j) * dz / kTextureRepeat};
      colours[k] = OverPart(Point3(x, level, z)) ? 0xFFFFFFFFu : 0x00FFFFFFu;
    }
  }
  // Needs the alpha of the whole grid. Each 3 x 3 pass can carry alpha one vertex further, so the
  // fade may reach up to eight vertices past the triangles.
  BlurAlphaChannel(colours.data(), columns, rows, kBlurPasses, kWaterAlpha);
  UpdateBounds();
}

// The ray spans 10 units either side of the point, from 15 down to -5 for a height of 5. Triangles
// further above the water level do not count.
bool PartWater::OverPart(const Point3& point) const {
  if (partIndices_.empty()) return false;
  const Point3 origin(point.x, point.y + kRayLift, point.z);
  return IntersectRayMesh(origin, Point3(0.0f, -1.0f, 0.0f), kRayLength,
                          std::span<const Point3>(partVertices_), partIndices_);
}

// The alpha is the top byte, so 0xFFFFFFFF gives 255. The sign is checked before the cast, which
// would turn -1 into a huge index.
int PartWater::CellAlpha(int cell) const {
  const StreamBuffer* colours = Colours();
  if (!colours || cell < 0 || static_cast<size_t>(cell) >= colours->Count()) return 0;
  return static_cast<int>(colours->Data()[cell] >> 24);
}

// ---- WaterList.

WaterList::WaterList() = default;

WaterList::~WaterList() = default;

void WaterList::Add(std::unique_ptr<Water> water) {
  if (!water) return;
  standIns_.push_back(std::make_unique<PoolWaterEffect>(*water));
  waters_.push_back(std::move(water));
}

void WaterList::Clear() {
  standIns_.clear();
  waters_.clear();
}

Water* WaterList::WaterAt(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return waters_[static_cast<size_t>(index)].get();
}

Effect* WaterList::Get(int index) const {
  if (index < 0 || index >= static_cast<int>(standIns_.size())) return nullptr;
  return standIns_[static_cast<size_t>(index)].get();
}

void WaterList::Update() {
  for (const auto& water : waters_) water->Update();
}

// A transparency of 25 gives alpha 0.75, which stays in the surface's colour after the draw.
void WaterList::Draw(RenderContext& context, int transparency) {
  const float alpha = 1.0f - static_cast<float>(transparency) * 0.01f;
  for (const auto& water : waters_) {
    Color4 colour = water->Colour();
    colour.a = alpha;
    water->SetColour(colour);
    water->Draw(context);
  }
}

void WaterList::Pick(PickContext& context, Object& owner) {
  if ((context.flags & PickContext::kWater) == 0) return;
  for (const auto& water : waters_) {
    const auto* part = dynamic_cast<const PartWater*>(water.get());
    if (!part) continue;
    BoundingBox tall = part->PartBounds();
    // Opening up the height makes this a coarse test of the part's footprint, even where its own
    // box is flat.
    tall.min.y = -kPickHeight;
    tall.max.y = kPickHeight;
    if (!IntersectRayBox(tall, context.origin, context.direction, context.range)) continue;
    if (std::fabs(context.direction.y) < kSmallLength) continue;
    // From height 100 to level 20 with a direction y of -0.8 the distance is 100. A plane behind
    // the origin gives a negative distance and is skipped.
    const float distance = (part->Level() - context.origin.y) / context.direction.y;
    if (!(distance >= 0.0f)) continue;
    const Point3 point = context.origin + context.direction * distance;
    const int cell = part->CellAt(part->PartBounds(), point);
    // Blurred alpha can reach past the shore, so the triangles decide last, after the cheaper cell
    // and alpha tests.
    if (cell < 0 || part->CellAlpha(cell) < kWaterAlpha || !part->OverPart(point)) continue;
    context.ReportHit(&owner, point, Point3(0.0f, 1.0f, 0.0f), distance, -1,
                      PickContext::kWaterKind);
  }
}


// Surfaces are tried in the order they were added, so the first wins where grids overlap. Alpha is
// not consulted here, unlike in Pick.
int WaterList::FindCell(const Point3& point, int* cell) const {
  for (int index = 0; index < Count(); ++index) {
    const Water* water = waters_[static_cast<size_t>(index)].get();
    const auto* part = dynamic_cast<const PartWater*>(water);
    const int found = water->CellAt(part ? part->PartBounds() : water->Bounds(), point);
    if (found >= 0) {
      if (cell) *cell = found;
      return index;
    }
  }
  if (cell) *cell = -1;
  return -1;
}

void WaterList::PlaceAt(const Point3& point, float strength, float rate, Object* tool,
                        Accessory& owner) {
  int cell = -1;
  const int index = FindCell(point, &cell);
  if (index < 0 || !gRipplePlacer) return;
  gRipplePlacer(cell, owner, index, strength, rate, kRippleLifetime, tool);
}

void WaterList::DisturbAt(const Point3& point, float amount) {
  int cell = -1;
  const int index = FindCell(point, &cell);
  if (index >= 0) waters_[static_cast<size_t>(index)]->Disturb(cell, amount);
}

// The list owns the surface, so the returned pointer is valid only until Clear or the list's end.
PartWater* AddWaterForPart(WaterList& list, const Part* part, const Matrix4& parentWorld) {
  auto water = std::make_unique<PartWater>();
  PartWater* made = water.get();
  list.Add(std::move(water));
  made->BuildFromPart(part, parentWorld);
  return made;
}
