#pragma once
// The pool wall's body as it is drawn: its model (coping, tile band and
// wall faces swept along the wall's path) and its footprint (the plan fill
// of the wall's top outline).
//
// Meshes, models and fills belong to the rendering layer. The wall keeps
// them as opaque pointers and reaches them only through PoolWallBodyMaker,
// which the rendering layer registers at start-up (SetMaker<PoolWallBodyMaker>);
// tests register a fake. Without a registration a wall has no model and no
// footprint: it keeps its path, values and keys and draws nothing.
//
// What to sweep is decided in the wall (PoolWall::MakeBuild): the outline
// points, the per-point coping and corner bytes, already turned round when
// the wall is built on the other side of its path.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/makerregistry.h"
#include "geometry/box.h"
#include "geometry/point.h"

class FillMesh;
class LMapMgr;
class Model;
class Object;
class PoolWall;
class RenderMaterial;
class Resource;
struct PickContext;
struct ScreenRect;

// What one build of the wall is asked to make.
struct PoolWallBuild {
  // The outline points (the wall's top line), one coping byte per point (1
  // where the segment that starts at the point carries coping) and one
  // corner byte per point (0 smooth, else 1 Miter, 2 Square Left, 3 Square
  // Right).
  std::vector<Point3> points;
  std::vector<uint8_t> copingBytes;
  std::vector<uint8_t> cornerBytes;
  float width = 0.0f;
  // The y of the wall's foot: the base level plus the elevation.
  float footHeight = 0.0f;
  bool closed = false;
  // 0 None, 1 Flat, 2 Bullnose, 3 Seamless, 4 Rough cut.
  uint32_t copingType = 2;
  float copingHeight = 2.0f;
  float copingOverhang = 0.0f;
  bool addTile = true;
  float tileSize = 6.0f;
  bool singleTile = true;
  bool updating = false;
};

// One texture's surface in the wall's model, for the materials list.
struct PoolWallArea {
  // The part id the surface carries (3 tile, 1 coping).
  int partId = 0;
  QString textureName;
  float area = 0.0f;
};

class PoolWallBodyMaker {
 public:
  // The part ids written into the wall's meshes.
  static constexpr int kCopingPart = 1;
  static constexpr int kRoughCopingPart = 42;
  static constexpr int kTilePart = 3;
  static constexpr int kWallPart = 10;

  virtual ~PoolWallBodyMaker();

  // An empty model registered under the name, held for the wall until
  // ReleaseModel; null when none can be had.
  virtual Model* TakeModel(const QString& name) = 0;
  virtual void ReleaseModel(Model* model) = 0;
  // A new empty fill, owned by the wall until DeleteFill.
  virtual FillMesh* CreateFill() = 0;
  virtual void DeleteFill(FillMesh* fill) = 0;

  // Sweeps the wall: the model gets a new unnamed root part holding "coping"
  // (when any coping was made), "tile" (when any band was made) and "wall"
  // (always); the footprint is rebuilt from the sweep's outline loops.
  // Fewer than two points leave an empty "wall" part and an empty footprint.
  virtual void Build(PoolWall& wall, const PoolWallBuild& build, Model& model,
                     FillMesh& footprint) = 0;

  virtual bool GetModelBounds(Model& model, BoundingBox& out) = 0;
  virtual bool GetScreenRect(Model& model, ScreenRect& out) = 0;
  virtual void PickModel(Model& model, PickContext& context, Object& owner) = 0;
  virtual int PartIdOf(const RenderMaterial& material) const = 0;
  virtual void AddToLightmap(Model& model, LMapMgr& builder) = 0;
  virtual void ClearLightmaps(Model& model) = 0;
  // The walkthrough's own copy of the model (one per listing pass) goes
  // into the resource list; a copy made now takes the wall's materials into
  // its meshes.
  virtual void CollectResources(PoolWall& wall, Model& model, std::vector<Resource*>& list) = 0;
  // The textured areas of the model: the tile (part 3) over every face, the
  // coping (part 1) over the faces turned up by at least 60 degrees from
  // the vertical (normal y at least 0.5).
  virtual void CollectAreas(Model& model, std::vector<PoolWallArea>& out) = 0;
};
