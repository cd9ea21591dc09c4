#pragma once
// Terrain: the site's height field. One per design, a regular grid of
// vertices over the lot, rebuilt from the terrain-shaping objects and never
// saved (the design file keeps only the ground texture).
//
// Units: heights are signed 16-bit in 1/16 world unit (16 = one inch);
// sideways vertex displacements are signed 16-bit in 1/64 of a cell. Grid
// column i and row j sit at world x = i * cell size x, z = j * cell size z.
// Every grid array is row-major with a stride of VerticesPerRow().

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "core/resource.h"
#include "geometry/box.h"
#include "geometry/plane.h"
#include "geometry/point.h"

struct PickContext;
class RenderContext;
class TerrainAccentList;
class TerrainGrid;
class Texture;
struct TerrainTileVertexLists;

// ---- Packed vertex normals.

// Byte 0 |x|, byte 1 |y|, byte 2 |z| (each * 255, truncated, at most 255);
// byte 3 the sign code of x and z: 0 (+,+), 1 (-,+), 2 (-,-), 3 (+,-). The y
// component keeps no sign: terrain normals point up.
uint32_t PackTerrainNormal(const Point3& normal);
// The normalised vector of a packed normal.
Point3 UnpackTerrainNormal(uint32_t packed);

// ---- World and grid space.

// The cell sizes of the current terrain (1 by 1 until a terrain is sized).
// Shared by every world-to-grid conversion; set by Terrain::SetLotSize.
float TerrainCellSizeX();
float TerrainCellSizeZ();
// x and z divided by the cell sizes; y kept.
Point3 WorldToGrid(const Point3& world);
// x and z multiplied by the cell sizes; y kept.
Point3 ApplyHorizontalScale(const Point3& grid);

// ---- Sizing.

// What sizes the grid: the lot and the settings it reads.
struct TerrainSizing {
  float lotX = 0.0f;
  float lotZ = 0.0f;
  float cellSize = 6.0f;       // the "TerrainRes" setting
  int maxRegionMaskSize = 256; // the "MaxRegionMaskSize" option
  bool softenRegionEdges = false;
};

// The grid that a sizing gives.
struct TerrainLayout {
  int cellsPerRow = 0;
  int cellsPerColumn = 0;
  float cellSizeX = 1.0f;
  float cellSizeZ = 1.0f;
  int tilesPerRow = 1;
  int tilesPerColumn = 1;
  int regionMaskSize = 256;
};

// The lot side limits and the cell-size limits sizing keeps to; values
// outside (including non-finite ones) are brought inside before anything
// is sized.
inline constexpr float kTerrainMinLot = 120.0f;
inline constexpr float kTerrainMaxLot = 18000.0f;
inline constexpr float kTerrainMinCellSize = 4.0f;
inline constexpr float kTerrainMaxCellSize = 48.0f;
inline constexpr float kTerrainDefaultCellSize = 6.0f;
// Cells per tile side; a side never has fewer cells than one tile.
inline constexpr int kTerrainTileCells = 32;

// The cell size after the large-lot rule: a lot side above 9000 (6000 when
// the setting is 6 or more) takes cells of at least 12; above 6000 (3000)
// at least 6. The setting is range-checked first.
float ChooseTerrainCellSize(float lotX, float lotZ, float setting);
// The whole layout of a sizing.
TerrainLayout ComputeTerrainLayout(const TerrainSizing& sizing);
// The region mask size: the option (256 when not positive), halved when
// edges are softened, rounded up to 64, 128, 256 or 512 (512 at most).
int ChooseRegionMaskSize(int option, bool soften);

// ---- The terrain.

class Terrain : public Object {
 public:
  static constexpr int kClassId = kClassTerrain;
  static constexpr uint32_t kUpdatePriority = 0x1000000;
  static constexpr uint32_t kRenderPriority = 0x2000000;
  // Added to the object defaults: 0x2, 0x20 (unique) and 0x400 (ground
  // surface); 0x20000 and 0x40000 are cleared.
  static constexpr uint32_t kFlagsSet = 0x2 | 0x20 | 0x400;
  static constexpr uint32_t kFlagsCleared = 0x20000 | 0x40000;
  // The ground texture a design without one uses.
  static constexpr const char* kDefaultGroundTexture = "data\\terrain\\terrain5.jpg";

  // A tile of 32 x 32 cells.
  struct Tile {
    uint8_t maxLevel = 0;
    uint8_t drawLevel = 255;  // 255: not drawn this frame
    uint8_t minLevel = 0;
    uint8_t skip = 0;         // a region covers the tile completely
    int16_t lowest = 0;       // 1/16 units
    int16_t highest = 0;
    uint32_t vertices = 0;    // first vertex in the shared buffer
  };

  Terrain(int id, uint32_t serial);
  ~Terrain() override;

  // ---- Object.

  int GetClassId() const override { return kClassId; }
  // Object's base keys, then "Texture" (the ground texture path; empty
  // when there is none). Heights are never stored.
  void Save(PersistStream& stream) override;
  // Object's base keys, then "Texture" (default the ground texture above),
  // then Init with the sizing last given (SetDefaultSizing).
  void Load(PersistStream& stream) override;
  // The per-frame update: the rebuild hook runs over a non-empty dirty
  // heights rectangle unless the terrain is updating or rebuilding is
  // suspended.
  void Update() override;
  void HitTest(PickContext& context) override;
  // The registered terrain drawer (terraindrawer.h) draws the ground. The
  // plan grid is drawn later in the frame by the terrain's drawing object
  // (renderterrain2.h).
  void Draw(RenderContext* context) override;
  // The drawer gives up what it holds on the device for this terrain.
  void OnDeviceLost() override;
  // The second model pass: the ground's depth and stencil mark again, for
  // what draws after the models.
  void DrawExtra(RenderContext& context);
  // The registered lighter (terrainlighting.h) bakes the terrain's light
  // and shadow into its lightmap; nothing without one.
  void AddToLightmap(LMapMgr& builder) override;
  // Lets go of the lightmap and the border lightmap (through the registered
  // lighter when there is one).
  void ClearLightmaps() override;
  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  uint32_t GetRenderPriority() const override { return kRenderPriority; }
  BoundingBox GetBounds() const override { return bounds_; }
  // The terrain can never be selected: any selection deselects it.
  void Select(bool on) override;
  Matrix4 GetMatrix() const override;
  void SetMatrix(const Matrix4&) override {}

  // ---- Sizing.

  // Sizes the grid with the sizing's lot. Discards every height and offset
  // (the next update rebuilds them); the whole grid becomes dirty.
  void SetLotSize(const TerrainSizing& sizing);
  // Convenience: the lot with the sizing's settings last used.
  void SetLotSize(float lotX, float lotZ);
  // The sizing Init and Load use until told otherwise.
  static void SetDefaultSizing(const TerrainSizing& sizing);
  // The sizing source's answer when it gives one, else the default sizing.
  static TerrainSizing GetDefaultSizing();
  // Where the current sizing comes from (the program's settings: the
  // drawing extent, "TerrainRes", "MaxRegionMaskSize", "SoftenRegionEdges").
  // Asked afresh at every Init and every SetLotSize(x, z), with the default
  // sizing to fill in; false (or no source) keeps the default sizing.
  using SizingSource = bool (*)(TerrainSizing& sizing);
  static void SetSizingSource(SizingSource source);
  // Told after every sizing, with the lot's size; the program moves the
  // plan rulers' origin to the lot's far corner (0, 0, lot z) when it is
  // still at (0, 0, 0).
  using LotSizedHook = void (*)(Terrain& terrain);
  static void SetLotSizedHook(LotSizedHook hook);
  // Sizes the grid with the default sizing, marks everything dirty,
  // registers the terrain with draping and as a listener of the scene, and
  // queues its drawing object into the scene unless it holds one.
  void Init();
  // Draping (geometry/drape.h) reaches this terrain while registered; the
  // destructor unregisters it.
  void RegisterDrapeGrid();
  void UnregisterDrapeGrid();

  // ---- Grid.

  int VerticesPerRow() const { return verticesPerRow_; }
  int VerticesPerColumn() const { return verticesPerColumn_; }
  int VertexCount() const { return verticesPerRow_ * verticesPerColumn_; }
  int CellsPerRow() const { return verticesPerRow_ - 1; }
  int CellsPerColumn() const { return verticesPerColumn_ - 1; }
  float CellSizeX() const { return cellSizeX_; }
  float CellSizeZ() const { return cellSizeZ_; }
  // The grid origin in world space (the lot's corner).
  Point3 Origin() const { return Point3(); }
  // (cells per row * cell size x, 3600, cells per column * cell size z).
  const Point3& LotSize() const { return lotSize_; }
  // (0, 0, vertices per row, vertices per column), right and bottom
  // exclusive.
  ScreenRect GridBounds() const { return ScreenRect(0, 0, verticesPerRow_, verticesPerColumn_); }
  int TilesPerRow() const { return tilesPerRow_; }
  int TilesPerColumn() const { return tilesPerColumn_; }
  int RegionMaskSize() const { return regionMaskSize_; }
  const Point2& TileSize() const { return tileSize_; }
  const Point2& MaskTexelSize() const { return maskTexelSize_; }
  const Point2& MaskTexelReciprocal() const { return maskTexelReciprocal_; }
  const Point2& MaskBorder() const { return maskBorder_; }

  // The arrays, one entry per vertex.
  int16_t* Heights() { return heights_.data(); }
  const int16_t* Heights() const { return heights_.data(); }
  uint32_t* Normals() { return normals_.data(); }
  const uint32_t* Normals() const { return normals_.data(); }
  int16_t* OffsetsX() { return offsetsX_.data(); }
  const int16_t* OffsetsX() const { return offsetsX_.data(); }
  int16_t* OffsetsZ() { return offsetsZ_.data(); }
  const int16_t* OffsetsZ() const { return offsetsZ_.data(); }
  int VertexIndex(int column, int row) const { return row * verticesPerRow_ + column; }

  std::vector<Tile>& Tiles() { return tiles_; }
  const std::vector<Tile>& Tiles() const { return tiles_; }
  Tile& TileAt(int column, int row) { return tiles_[row * tilesPerRow_ + column]; }

  // Bounds: (0, lowest, 0) - (lot x, highest, lot z); the rebuild sets the
  // heights.
  void SetBounds(const BoundingBox& box) { bounds_ = box; }

  // ---- Dirty rectangles (vertex indices; empty when clean).

  const ScreenRect& DirtyHeights() const { return dirtyHeights_; }
  const ScreenRect& DirtyRegions() const { return dirtyRegions_; }
  // Union with the rectangle grown by `grow`, clamped to the grid bounds.
  void InvalidateHeights(const ScreenRect& rect, int grow = 0);
  void InvalidateRegions(const ScreenRect& rect, int grow = 0);
  void ClearDirtyHeights() { dirtyHeights_ = ScreenRect(); }
  void ClearDirtyRegions() { dirtyRegions_ = ScreenRect(); }
  bool IsClean() const;

  // While the count is above 0 the per-frame update rebuilds nothing.
  void SuspendRebuild() { ++suspendCount_; }
  void ResumeRebuild() { if (suspendCount_ > 0) --suspendCount_; }
  int GetSuspendCount() const { return suspendCount_; }

  // What the per-frame update runs over the dirty heights and the dirty
  // regions (the rebuild and the repaint install theirs).
  using RebuildHook = void (*)(Terrain& terrain, const ScreenRect& dirty);
  static void SetRebuildHook(RebuildHook hook);
  static void SetRepaintHook(RebuildHook hook);

  // ---- Tile vertices.

  // The vertex lists of every tile (BuildTerrainTileVertices), remade after
  // each sizing and after each rebuild of the heights that left them clean;
  // null before the first sizing. The version counts the remakes, so that a
  // drawer sees when to upload again.
  const TerrainTileVertexLists* TileVertexLists() const { return tileVertices_.get(); }
  uint32_t TileVertexVersion() const { return tileVertexVersion_; }
  // Remakes the lists now and hands them to the registered drawer.
  void RefreshTileVertices();

  // ---- Refraction renders.

  // 0 while a pool draws its water surface: the ground and the plan grid
  // stay out of the refraction render then.
  uint8_t GetRefractionDraw() const { return refractionDraw_; }
  void SetRefractionDraw(uint8_t on) { refractionDraw_ = on; }

  // ---- Ground texture (the path; the texture itself is the renderer's).

  const QString& GetGroundTexture() const { return groundTexture_; }
  void SetGroundTexture(const QString& path) { groundTexture_ = path; }

  // ---- Lightmap (the textures are the renderer's; the terrain holds them).

  // The lit map stretched over the lot and the small uniform map of the
  // flat ring around it; null until a lighting build made them, and again
  // after ClearLightmaps or a new lot size. Each is held by a counted
  // reference, so the texture cache keeps it while the terrain does. The
  // setters take the renderer's texture type (a Resource), so they are
  // called from the render layer.
  Texture* GetLightmap() const { return lightmap_; }
  template <class T>
  void SetLightmap(T* texture) { HoldTexture(lightmap_, lightmapHold_, texture, texture); }
  Texture* GetBorderLightmap() const { return borderLightmap_; }
  template <class T>
  void SetBorderLightmap(T* texture) {
    HoldTexture(borderLightmap_, borderLightmapHold_, texture, texture);
  }
  // The lit colour of the flat ring (0xAARRGGBB, every channel within
  // 0..1); 0xFFFFFFFF while no lightmap gave one.
  uint32_t GetBorderColour() const { return borderColour_; }
  void SetBorderColour(uint32_t argb) { borderColour_ = argb; }
  // Maps the lot rectangle (0, 0)-(lot x, lot z) onto the lightmap's 0..1;
  // remade at every sizing.
  const Matrix4& LightmapTransform() const { return lightmapTransform_; }
  // Lets go of both lightmap textures; the border colour stays.
  void DropLightmaps();

  // ---- Accent objects drawn onto the ground (terraintexture.h).

  // An accent object lists itself once it is ready to draw; the list keeps
  // ascending render priority.
  void AddAccentObject(Object* accent);
  TerrainAccentList& AccentObjects() { return *accents_; }
  // The scene's notification of a ground object filed anew, shown or
  // hidden: an accent object's entry goes (it lists itself again).
  void OnNotify(Control* sender, int code, void* data, int size) override;

  // ---- Queries.

  // The height of the nearest vertex (halves away from zero) in the usable
  // area (vertices 1 .. n - 2 per side): its normal and outside = 0. Else
  // 0, normal (0, 1, 0) and outside = 1.
  float GetHeight(const Point3& world, Point3* normal = nullptr, uint8_t* outside = nullptr) const;
  // The height where a vertical ray meets the grid's triangles (each cell
  // split along its (i, j)-(i+1, j+1) diagonal), honouring displaced
  // vertices when asked. 0 and normal (0, 1, 0) outside cells 2 .. n - 3.
  float GetInterpolatedHeight(const Point3& world, bool honourOffsets = true,
                              Point3* normal = nullptr) const;
  // The lowest and highest nearest-vertex heights of the points (0 for a
  // point outside the usable area); both 0 for no points.
  void GetHeightRange(const std::vector<Point3>& points, float* lowest, float* highest) const;
  // The vertex in grid space: (column + x offset / 64, height / 16,
  // row + z offset / 64).
  void GetGridVertex(Point3& out, int column, int row, int index) const;
  // GetGridVertex with x and z times the cell sizes.
  void GetWorldVertex(Point3& out, int column, int row, int index) const;
  Point3 GetVertexNormal(int index) const;
  // Tests the cell (and 3 cells around it near displaced vertices) against
  // the ray in grid space; reports every hit to the context.
  bool PickCell(PickContext& context, int column, int row, const Point3& gridStart,
                const Point3& gridDirection, float length);
  // The ground plane y = 0 against the pick segment (the ground beyond
  // the lot).
  bool PickGroundPlane(PickContext& context);

 private:
  // The ray against the cell's two triangles (widened by 0.01 on every side
  // when asked); the hit and the blended corner normal.
  bool TriangleHit(const Point3& origin, const Point3& direction, float length, int column,
                   int row, bool honourOffsets, bool widen, Point3& hit, Point3* normal) const;
  bool CellHasSideOffset(int column, int row) const;
  // Whether grid point (gx, gz) may lie under the cell's (displaced) corners.
  bool CellMayCover(int column, int row, float gx, float gz) const;
  // The height at grid (gx, gz) in the undisplaced cell.
  float PlanarHeight(float gx, float gz, int column, int row, Point3* normal) const;
  static void HoldTexture(Texture*& slot, ResRef<Resource>& hold, Texture* texture,
                          Resource* resource);

  std::vector<int16_t> heights_;
  std::vector<uint32_t> normals_;
  std::vector<int16_t> offsetsX_;
  std::vector<int16_t> offsetsZ_;
  int verticesPerRow_ = 0;
  int verticesPerColumn_ = 0;
  std::vector<Tile> tiles_;
  int tilesPerRow_ = 1;
  int tilesPerColumn_ = 1;
  int regionMaskSize_ = 256;
  float cellSizeX_ = 1.0f;
  float cellSizeZ_ = 1.0f;
  BoundingBox bounds_;
  Point3 lotSize_;
  ScreenRect dirtyHeights_;
  ScreenRect dirtyRegions_;
  int suspendCount_ = 0;
  Point2 tileSize_{1.0f, 1.0f};
  Point2 maskTexelSize_{1.0f, 1.0f};
  Point2 maskTexelReciprocal_{1.0f, 1.0f};
  Point2 maskBorder_{1.0f, 1.0f};
  Plane pickPlanes_[4];
  QString groundTexture_;
  uint8_t refractionDraw_ = 1;
  uint32_t borderColour_ = 0xFFFFFFFFu;
  Texture* lightmap_ = nullptr;
  ResRef<Resource> lightmapHold_;
  Texture* borderLightmap_ = nullptr;
  ResRef<Resource> borderLightmapHold_;
  Matrix4 lightmapTransform_;
  std::unique_ptr<TerrainAccentList> accents_;
  std::unique_ptr<TerrainGrid> drapeGrid_;
  std::unique_ptr<TerrainTileVertexLists> tileVertices_;
  uint32_t tileVertexVersion_ = 0;
};

// Makes a bare terrain (sized by Init or Load).
class CreatorTerrain final : public ClassCreator<Terrain> {};

// The scene's terrain: made and sized at once (Init), so that a new
// design's ground has its lot from its first frame. A terrain read from a
// design sizes itself again at the end of its Load.
class CreatorSizedTerrain final : public ControlCreator {
 public:
  Control* Create(int id, uint32_t serial) const override;
  int GetClassId() const override { return Terrain::kClassId; }
  QString GetClassName() const override { return ClassNameOf(Terrain::kClassId); }
};
ControlCreator* GetCreatorSizedTerrain();
