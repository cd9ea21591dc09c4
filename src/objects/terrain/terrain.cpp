/*
 * Keeps the ground as a grid of height samples over the lot and tracks which parts of it are
 * stale. SetLotSize turns the requested lot and cell size into whole tiles, resets the per-vertex
 * arrays to flat ground and marks the entire grid. InvalidateHeights and InvalidateRegions then
 * gather changed rectangles, and Update hands them to registered hooks that rebuild or repaint.
 * Drawing and lighting are passed on to registered objects in the same way. The cell sizes are
 * shared globals, so WorldToGrid fits the lot only after SetLotSize has run.
 */
#include "objects/terrain/terrain.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/drape.h"
#include "geometry/clip.h"
#include "geometry/matrix4.h"
#include "objects/terrain/contourmap.h"
#include "objects/terrain/renderterrain2.h"
#include "objects/terrain/terraindrawer.h"
#include "objects/terrain/terrainlighting.h"
#include "objects/terrain/terraintexture.h"
#include "objects/terrain/terraintiles.h"
#include "util/appservices.h"

namespace {

// The cell sizes every world-to-grid conversion reads. One terrain exists at
// a time; only SetLotSize changes them.
float gCellSizeX = 1.0f;
float gCellSizeZ = 1.0f;
// The inverses of the two sizes above. All four must change together, or WorldToGrid and
// ApplyHorizontalScale stop undoing each other.
float gCellReciprocalX = 1.0f;
float gCellReciprocalZ = 1.0f;

TerrainSizing gDefaultSizing{2688.0f, 2688.0f, kTerrainDefaultCellSize, 256, false};
// While this or the repaint hook is null, Update skips that step and the dirty rectangle stays
// marked.
Terrain::RebuildHook gRebuildHook = nullptr;
Terrain::RebuildHook gRepaintHook = nullptr;
Terrain::SizingSource gSizingSource = nullptr;
Terrain::LotSizedHook gLotSizedHook = nullptr;

// x, z sign pairs of the packed normal's sign codes.
constexpr float kNormalSigns[4][2] = {{1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};

// Truncates the magnitude to a byte: 0.5 scales to 127.5 and packs as 127. The negated test also
// catches NaN, so neither NaN nor a huge value reaches the integer conversion, where the result
// would be undefined.
uint32_t PackComponent(float value) {
  const float scaled = std::fabs(value) * 255.0f;
  if (!(scaled < 255.0f)) return std::isnan(scaled) ? 0u : 255u;
  return static_cast<uint32_t>(scaled);
}

// NaN would pass through std::clamp, so it is caught first. Infinity takes the same branch and
// gives the smallest lot, not the largest.
float ClampLot(float side) {
  if (!std::isfinite(side)) return kTerrainMinLot;
  return std::clamp(side, kTerrainMinLot, kTerrainMaxLot);
}

// Cells per side: the lot over the cell size rounded to the nearest multiple
// of a tile (halves up), never fewer than one tile.
int CellsForSide(float lot, float cellSize) {
  const int cells = static_cast<int>(lot / cellSize);
  // Clearing the low bits rounds to a tile only while kTerrainTileCells is a power of two.
  const int rounded = (cells + kTerrainTileCells / 2) & ~(kTerrainTileCells - 1);
  return std::max(rounded, kTerrainTileCells);
}

// Grows only the added rectangle, clips it to the bounds and joins it to the current one as a
// single enclosing rectangle. With bounds 0 to 256, adding 10 to 20 on both axes with grow 4
// contributes 6 to 24. If nothing is left after clipping, the current rectangle comes back
// unchanged; it is not clipped itself.
ScreenRect UnionClamped(const ScreenRect& current, const ScreenRect& added, int grow,
                        const ScreenRect& bounds) {
  ScreenRect grown(added.left - grow, added.top - grow, added.right + grow, added.bottom + grow);
  grown.left = std::max(grown.left, bounds.left);
  grown.top = std::max(grown.top, bounds.top);
  grown.right = std::min(grown.right, bounds.right);
  grown.bottom = std::min(grown.bottom, bounds.bottom);
  if (grown.left >= grown.right || grown.top >= grown.bottom) return current;
  if (current.left >= current.right || current.top >= current.bottom) return grown;
  return ScreenRect(std::min(current.left, grown.left), std::min(current.top, grown.top),
                    std::max(current.right, grown.right), std::max(current.bottom, grown.bottom));
}

}  // namespace

// Stores magnitudes in the three low bytes and the signs of x and z as a code in the top byte,
// which must match the order of kNormalSigns. The sign of y is not kept, so normals are expected
// to point up. For example (-0.6, 0.8, 0) gives bytes 153, 204 and 0 with code 1, or 0x0100CC99.
uint32_t PackTerrainNormal(const Point3& normal) {
  uint32_t code = 0;
  if (normal.x < 0.0f) code = normal.z < 0.0f ? 2u : 1u;
  else if (normal.z < 0.0f) code = 3u;
  return PackComponent(normal.x) | (PackComponent(normal.y) << 8) |
         (PackComponent(normal.z) << 16) | (code << 24);
}

Point3 UnpackTerrainNormal(uint32_t packed) {
  constexpr float kScale = 1.0f / 255.0f;
  const float* signs = kNormalSigns[(packed >> 24) & 3u];
  Point3 n(static_cast<float>(packed & 0xFFu) * kScale * signs[0],
           static_cast<float>((packed >> 8) & 0xFFu) * kScale,
           static_cast<float>((packed >> 16) & 0xFFu) * kScale * signs[1]);
  // Truncation to bytes leaves the length slightly off 1, so it is restored here. A packed value
  // of 0 has no length and comes back as the zero vector.
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (length > 0.0f) {
    n.x /= length;
    n.y /= length;
    n.z /= length;
  }
  return n;
}

float TerrainCellSizeX() { return gCellSizeX; }
float TerrainCellSizeZ() { return gCellSizeZ; }

// Scales x and z only; y stays a height. With 12-inch cells, world (120, 30, 60) lands at about
// grid (10, 30, 5).
Point3 WorldToGrid(const Point3& world) {
  return Point3(world.x * gCellReciprocalX, world.y, world.z * gCellReciprocalZ);
}

Point3 ApplyHorizontalScale(const Point3& grid) {
  return Point3(grid.x * gCellSizeX, grid.y, grid.z * gCellSizeZ);
}

float ChooseTerrainCellSize(float lotX, float lotZ, float setting) {
  // The settings file may hold anything: a cell size of 0, a negative or a
  // tiny one would size a grid of no or billions of vertices.
  float c = std::isfinite(setting) && setting > 0.0f ? setting : kTerrainDefaultCellSize;
  c = std::clamp(c, kTerrainMinCellSize, kTerrainMaxCellSize);
  // The longer side decides, and the limits depend on the clamped cell size. For a side of 7000, a
  // cell size of 4 passes only the medium limit of 6000 and becomes 6, while a cell size of 8
  // passes the large limit of 6000 and becomes 12. The max keeps a setting that is already
  // coarser.
  const float large = c < 6.0f ? 9000.0f : 6000.0f;
  const float medium = c < 6.0f ? 6000.0f : 3000.0f;
  if (lotX > large || lotZ > large) return std::max(c, 12.0f);
  if (lotX > medium || lotZ > medium) return std::max(c, 6.0f);
  return c;
}

// Gives the first power of two from 64 to 512 that holds the requested size, or 512 if none does.
// An option of 300 gives 512; softened, it is halved to 150 and gives 256.
int ChooseRegionMaskSize(int option, bool soften) {
  int size = option > 0 ? option : 256;
  if (soften) size >>= 1;
  int result = 64;
  while (result < size && result < 512) result <<= 1;
  return result;
}

TerrainLayout ComputeTerrainLayout(const TerrainSizing& sizing) {
  TerrainLayout layout;
  const float lotX = ClampLot(sizing.lotX);
  const float lotZ = ClampLot(sizing.lotZ);
  const float c = ChooseTerrainCellSize(lotX, lotZ, sizing.cellSize);
  layout.cellsPerRow = CellsForSide(lotX, c);
  layout.cellsPerColumn = CellsForSide(lotZ, c);
  // The count was rounded to whole tiles, so the cell size is derived again to make the cells fill
  // the lot exactly. A 1000-inch side rounded to 80 cells gets 12.5-inch cells. The two axes can
  // therefore differ slightly.
  layout.cellSizeX = lotX / static_cast<float>(layout.cellsPerRow);
  layout.cellSizeZ = lotZ / static_cast<float>(layout.cellsPerColumn);
  layout.tilesPerRow = std::max(1, layout.cellsPerRow / kTerrainTileCells);
  layout.tilesPerColumn = std::max(1, layout.cellsPerColumn / kTerrainTileCells);
  layout.regionMaskSize = ChooseRegionMaskSize(sizing.maxRegionMaskSize, sizing.softenRegionEdges);
  return layout;
}

// ---- Terrain.

Terrain::Terrain(int id, uint32_t serial)
    : Object(id, serial), accents_(std::make_unique<TerrainAccentList>()) {
  // The constructor builds no grid; Init does, called by the creator or at the end of Load.
  SetFlags(kFlagsCleared, false);
  SetFlags(kFlagsSet, true);
  groundTexture_ = QString::fromLatin1(kDefaultGroundTexture);
}

Terrain::~Terrain() {
  UnregisterDrapeGrid();
  if (TerrainDrawer* drawer = GetTerrainDrawer()) drawer->Release(*this);
}

void Terrain::SetDefaultSizing(const TerrainSizing& sizing) { gDefaultSizing = sizing; }
TerrainSizing Terrain::GetDefaultSizing() {
  TerrainSizing sizing = gDefaultSizing;
  // The source fills a copy. If it reports failure, anything it half wrote is thrown away and the
  // stored defaults are used.
  if (gSizingSource && !gSizingSource(sizing)) sizing = gDefaultSizing;
  return sizing;
}
void Terrain::SetSizingSource(SizingSource source) { gSizingSource = source; }
void Terrain::SetLotSizedHook(LotSizedHook hook) { gLotSizedHook = hook; }
void Terrain::SetRebuildHook(RebuildHook hook) { gRebuildHook = hook; }
void Terrain::SetRepaintHook(RebuildHook hook) { gRepaintHook = hook; }

void Terrain::SetLotSize(float lotX, float lotZ) {
  TerrainSizing sizing = GetDefaultSizing();
  sizing.lotX = lotX;
  sizing.lotZ = lotZ;
  SetLotSize(sizing);
}

void Terrain::SetLotSize(const TerrainSizing& sizing) {
  const TerrainLayout layout = ComputeTerrainLayout(sizing);
  regionMaskSize_ = layout.regionMaskSize;
  cellSizeX_ = layout.cellSizeX;
  cellSizeZ_ = layout.cellSizeZ;
  gCellSizeX = cellSizeX_;
  gCellSizeZ = cellSizeZ_;
  gCellReciprocalX = 1.0f / cellSizeX_;
  gCellReciprocalZ = 1.0f / cellSizeZ_;

  // Vertices sit on cell corners, so each axis has one more vertex than cells.
  verticesPerRow_ = layout.cellsPerRow + 1;
  verticesPerColumn_ = layout.cellsPerColumn + 1;
  lotSize_ = Point3(static_cast<float>(layout.cellsPerRow) * cellSizeX_, 3600.0f,
                    static_cast<float>(layout.cellsPerColumn) * cellSizeZ_);
  bounds_ = BoundingBox(Point3(), Point3(lotSize_.x, 0.0f, lotSize_.z));
  tilesPerRow_ = layout.tilesPerRow;
  tilesPerColumn_ = layout.tilesPerColumn;

  tileSize_ = Point2(kTerrainTileCells * cellSizeX_, kTerrainTileCells * cellSizeZ_);
  // The mask size is at least 64, so this divisor never falls below 58. A 256 mask spreads 250
  // texels over a tile; the border is two of those texels.
  const float texels = static_cast<float>(regionMaskSize_ - 6);
  maskTexelSize_ = Point2(tileSize_.x / texels, tileSize_.y / texels);
  maskTexelReciprocal_ = Point2(1.0f / maskTexelSize_.x, 1.0f / maskTexelSize_.y);
  maskBorder_ = Point2(2.0f * maskTexelSize_.x, 2.0f * maskTexelSize_.y);

  const size_t count = static_cast<size_t>(VertexCount());
  heights_.assign(count, 0);
  offsetsX_.assign(count, 0);
  offsetsZ_.assign(count, 0);
  normals_.assign(count, PackTerrainNormal(Point3(0.0f, 1.0f, 0.0f)));
  tiles_.assign(static_cast<size_t>(tilesPerRow_) * static_cast<size_t>(tilesPerColumn_), Tile{});

  // A lightmap lit for the old lot does not fit the new one.
  DropLightmaps();
  MakePlanTextureMatrix(lightmapTransform_, Point3(), Point2(lotSize_.x, lotSize_.z), 0.0f);
  MakeRectClipPlanes(ScreenRect(0, 0, verticesPerRow_ - 1, verticesPerColumn_ - 1), -1.5f,
                     pickPlanes_);
  // MakeRectClipPlanes measures from the rectangle's own corner, which is
  // the grid origin here.

  dirtyHeights_ = ScreenRect();
  // Both must be emptied before marking: UnionClamped does not clip the current rectangle, so one
  // left from a larger lot could reach past the new arrays.
  dirtyRegions_ = ScreenRect();
  InvalidateHeights(GridBounds(), 4);
  InvalidateRegions(GridBounds());
  // The flat grid's tiles, drawn until the first rebuild replaces them.
  RefreshTileVertices();
  UpdateIndex();
  if (gLotSizedHook) gLotSizedHook(*this);
  if (RenderTerrain2* drawing = FindRenderTerrain2()) drawing->FollowLot(*this);
}

void Terrain::Init() {
  SetLotSize(GetDefaultSizing());
  RegisterDrapeGrid();
  // The terrain hears the scene's notifications (accent objects leaving).
  if (Scene* scene = GetScene()) scene->AddListener(this);
  // The drawing object that puts the plan grid over the ground.
  AddRenderTerrain2(*this);
  // The modifier that builds the ground between the contour lines.
  AddContourMap(*this);
}

void Terrain::AddToLightmap(LMapMgr& builder) {
  if (TerrainLighter* lighter = GetTerrainLighter()) lighter->AddToLightmap(*this, builder);
}

void Terrain::ClearLightmaps() {
  if (TerrainLighter* lighter = GetTerrainLighter())
    lighter->ClearLightmaps(*this);
  else
    DropLightmaps();
}

void Terrain::DropLightmaps() {
  HoldTexture(lightmap_, lightmapHold_, nullptr, nullptr);
  HoldTexture(borderLightmap_, borderLightmapHold_, nullptr, nullptr);
}

// The pointer and the reference that holds its resource change together. A null texture also
// clears the hold, whatever resource is passed.
void Terrain::HoldTexture(Texture*& slot, ResRef<Resource>& hold, Texture* texture,
                          Resource* resource) {
  slot = texture;
  hold = texture ? resource : nullptr;
}

void Terrain::RefreshTileVertices() {
  if (VertexCount() <= 0) return;
  tileVertices_ = std::make_unique<TerrainTileVertexLists>(BuildTerrainTileVertices(*this));
  ++tileVertexVersion_;
  if (TerrainDrawer* drawer = GetTerrainDrawer()) drawer->TilesChanged(*this, *tileVertices_);
}

void Terrain::Draw(RenderContext* context) {
  if (!context) return;
  if (TerrainDrawer* drawer = GetTerrainDrawer()) drawer->Draw(*this, *context);
}

void Terrain::AddAccentObject(Object* accent) { accents_->Add(accent); }

void Terrain::OnNotify(Control* sender, int code, void* data, int size) {
  Object::OnNotify(sender, code, data, size);
  // The payload must be the Object pointer itself, since a cast from void adjusts nothing. It
  // serves here only to find the accent to remove.
  if (code != MakeNotifyCode(Scene::kClassId, Scene::kEventGroundObjectChanged) ||
      data == nullptr)
    return;
  accents_->Remove(static_cast<const Object*>(data));
}

void Terrain::DrawExtra(RenderContext& context) {
  if (TerrainDrawer* drawer = GetTerrainDrawer()) drawer->DrawExtra(*this, context);
}

void Terrain::OnDeviceLost() {
  if (TerrainDrawer* drawer = GetTerrainDrawer()) drawer->Release(*this);
}

void Terrain::InvalidateHeights(const ScreenRect& rect, int grow) {
  dirtyHeights_ = UnionClamped(dirtyHeights_, rect, grow, GridBounds());
}

void Terrain::InvalidateRegions(const ScreenRect& rect, int grow) {
  dirtyRegions_ = UnionClamped(dirtyRegions_, rect, grow, GridBounds());
}

// Width alone is enough because UnionClamped adds only areas with both sides positive.
bool Terrain::IsClean() const {
  return dirtyHeights_.Width() <= 0 && dirtyRegions_.Width() <= 0;
}

void Terrain::Update() {
  // Never while the walkthrough runs: it reads the ground as it stands.
  if (GetAppServices()->IsWalkthroughRunning() || IsUpdating() || suspendCount_ > 0) return;
  // Update clears no rectangle itself, so whatever a hook leaves marked is tried again on the next
  // call. Marks made while updates are held back wait in the same way.
  if (dirtyHeights_.Width() > 0 && dirtyHeights_.Height() > 0 && gRebuildHook) {
    gRebuildHook(*this, dirtyHeights_);
    // A rebuild that went through leaves the heights clean: the tiles'
    // vertices follow the new shape. A failed one keeps the old tiles.
    if (dirtyHeights_.Width() <= 0 || dirtyHeights_.Height() <= 0) RefreshTileVertices();
  }
  if (dirtyRegions_.Width() > 0 && dirtyRegions_.Height() > 0 && gRepaintHook) {
    gRepaintHook(*this, dirtyRegions_);
  }
}

// The argument is ignored, so selecting the terrain always leaves it unselected.
void Terrain::Select(bool) { Object::Select(false); }

// The grid starts at the world origin and WorldToGrid applies no offset, so the ground has no
// placement of its own.
Matrix4 Terrain::GetMatrix() const { return kIdentityMatrix; }

void Terrain::Save(PersistStream& stream) {
  Object::Save(stream);
  stream.WritePath("Texture", groundTexture_);
}

// Heights are not in the stream. Init makes a flat grid from the default sizing and marks it for
// rebuilding, so the sizing source must already give the right lot.
void Terrain::Load(PersistStream& stream) {
  Object::Load(stream);
  QString path;
  stream.ReadPath("Texture", path, QString::fromLatin1(kDefaultGroundTexture));
  SetGroundTexture(path);
  Init();
}

Control* CreatorSizedTerrain::Create(int id, uint32_t serial) const {
  auto* terrain = new (std::nothrow) Terrain(id, serial);
  if (terrain) terrain->Init();
  return terrain;
}

ControlCreator* GetCreatorSizedTerrain() {
  static CreatorSizedTerrain creator;
  return &creator;
}
