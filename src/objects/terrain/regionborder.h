#pragma once
// The ground area's border band as the model layer sees it.
//
// A region (and a garden path, for its direction band) lays flat bands of
// paving on its ground: the band is swept along the outline, draped on the
// terrain and cut into the terrain's tiles, so that the terrain draws only
// the pieces of the tiles it shows, right after it painted the region's
// ground there. Meshes, materials and the device belong to the rendering
// layer: the model keeps the pieces as opaque pointers and reaches them
// only through RegionBorderMaker, which the rendering layer registers at
// start-up (SetMaker<RegionBorderMaker>); tests register a fake. Without a
// registration a region keeps its border settings and draws no band.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class Mesh;
class Model;
class PlanOutline;
class Region;
class RenderContext;
class RenderMaterial;
class ShaderState;

// One outline curve prepared for the sweep: flattened in plan (height 0),
// turned so that the outer curve faces up and holes face down, and moved
// inwards by the border's inset. `on` holds 1 where the segment that
// starts at the point carries the band; `corners` the corner type of
// points that are curve points (1 mitre, 2 square left, 3 square right),
// 0 for the points the flattening put between them.
struct RegionBorderPath {
  std::vector<Point3> points;
  std::vector<uint8_t> on;
  std::vector<uint8_t> corners;
  bool closed = true;
};

// A band cut into terrain tiles: one list of meshes per tile of a tile
// rectangle, row by row. The lists own their meshes, which are deleted
// through the registered maker.
class RegionTilePieces {
 public:
  RegionTilePieces() = default;
  ~RegionTilePieces();
  RegionTilePieces(const RegionTilePieces&) = delete;
  RegionTilePieces& operator=(const RegionTilePieces&) = delete;
  RegionTilePieces(RegionTilePieces&& other) noexcept;
  RegionTilePieces& operator=(RegionTilePieces&& other) noexcept;

  // Deletes every piece and drops the lists.
  void Clear();
  // Deletes every piece, then holds `tiles` empty lists.
  void Reset(size_t tiles);
  bool Empty() const { return lists_.empty(); }
  size_t TileCount() const { return lists_.size(); }
  // The pieces of all the tiles together.
  size_t PieceCount() const;
  std::vector<Mesh*>& operator[](size_t tile) { return lists_[tile]; }
  const std::vector<Mesh*>& operator[](size_t tile) const { return lists_[tile]; }
  // The list of tile (tileX, tileZ) of the rectangle the lists were made
  // for; null when the tile lies outside it or the lists do not match it.
  const std::vector<Mesh*>* TileList(const ScreenRect& tileRect, int tileX, int tileZ) const;

 private:
  std::vector<std::vector<Mesh*>> lists_;
};

// One texture's share of the border's area, for the materials list.
struct RegionBorderArea {
  QString texture;
  float area = 0.0f;
};

class RegionBorderMaker {
 public:
  virtual ~RegionBorderMaker();

  // Sweeps the flat band (the region's border width, in its border
  // material) along every path's flagged segments. `band` receives the
  // meshes to drape and cut into tiles; `borderMeshes` the band merged and
  // kept to `clip` (the region's plan outline), which the materials list
  // measures.
  virtual void BuildBand(Region& region, const std::vector<RegionBorderPath>& paths,
                         const PlanOutline& clip, std::vector<Mesh*>& band,
                         std::vector<Mesh*>& borderMeshes) = 0;
  // Drapes the meshes on the terrain and cuts them into the tiles of
  // `tileRect`; `lists` becomes one list per tile. The meshes are deleted.
  virtual void DistributeToTiles(std::vector<Mesh*>& meshes, const ScreenRect& tileRect,
                                 RegionTilePieces& lists) = 0;
  // Deletes the meshes and empties the list.
  virtual void DeleteMeshes(std::vector<Mesh*>& meshes) = 0;
  // The areas of the border material's surfaces among the meshes.
  virtual void CollectBorderAreas(const std::vector<Mesh*>& meshes,
                                  std::vector<RegionBorderArea>& out) = 0;

  // Drawing, inside the terrain's region pass of a tile.
  // Binds the region's border material and chooses the band's pass.
  virtual void BindBorderMaterial(Region& region, RenderContext& context) = 0;
  // Draws the pieces in the pass in force; false for an empty list.
  virtual bool DrawTileMeshes(Region& region, RenderContext& context,
                              const std::vector<Mesh*>& list) = 0;
  // Puts the device's band state back after a tile's band.
  virtual void EndBorderInTile(RenderContext& context) = 0;
  // Draws the band kept to the outline (the region's border meshes) over
  // the region's fill in the plan view.
  virtual void DrawPlanBand(Region& region, RenderContext& context,
                            const std::vector<Mesh*>& meshes) {}
  // Over a photograph: draws the region's border meshes in the plan view
  // under the identity world matrix, each part bound through the region
  // (Region::BindPartMaterial).
  virtual void DrawPlanBorder(Region& region, RenderContext& context,
                              const std::vector<Mesh*>& meshes) {}
  // Over a photograph, in the plan view: binds the border's view material
  // to a part of the border band's material kind and the region's view
  // material to any other part (ViewMaterial::Apply with the region's
  // bounds), then turns the part's render kind into the plan's shape kind
  // (the gradient one for a texture fitted over the bounds).
  virtual void BindPlanPart(Region& region, ShaderState& state, const RenderMaterial& material) {}

  // The region's ground as a model of its own.
  // Appends meshes of the terrain's surface inside `clip`: the triangles of
  // the terrain grid's cells under the clip, at the terrain's heights and
  // normals, cut to the inside of the clip, with texture coordinates from
  // their positions through `textureMatrix`, in a white material with the
  // texture, detail and shininess of the region's ground material. Nothing
  // without a terrain or where the clip misses its grid.
  virtual void BuildSurfaceMeshes(Region& region, const PlanOutline& clip,
                                  const Matrix4& textureMatrix, std::vector<Mesh*>& meshes) {}
  // The model of the name, emptied (made when missing), with the meshes
  // added to its root part (which takes them), holding one reference for
  // the caller that ReleaseSurfaceModel gives back. Null, with the meshes
  // deleted, when no model can be had.
  virtual Model* TakeSurfaceModel(const QString& name, std::vector<Mesh*>& meshes) {
    DeleteMeshes(meshes);
    return nullptr;
  }
  virtual void ReleaseSurfaceModel(Model* model) {}
};

// The material kind of the border band's material: the materials list
// tells the border's area from the ground's by it.
inline constexpr int kRegionBorderMaterialKind = 40;
