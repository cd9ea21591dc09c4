#pragma once
// The models of pool seats (a bench standing in a pool) and pool stairs (a
// stack of steps going down into it). The builders find the pool the
// outline stands in, take their levels from it, build each top with its
// edge, faces and tile band through the coping builder, cut away what
// lies inside the pool's floor solid, and hand back a solid of the seat or
// stairs with which the pool's shell build cuts its interior walls and
// floor. Outside any pool the seat or stairs stand on the ground.
//
// Scene units (inches), y up.

#include <vector>

#include "core/resource.h"
#include "geometry/point.h"
#include "render/texture.h"

class Control;
class Mesh;
class MeshCsgMeshes;
class Model;
class PlanOutline;
class Shape;

// The part id of the tops, faces and edges of seats and steps (the pool's
// interior).
inline constexpr int kPoolSeatPartId = 4;

// What the builders need of a pool (the pool object implements it).
class SeatPool {
 public:
  virtual ~SeatPool();
  // The pool's top level (its coping top) and floor level.
  virtual float TopLevel() const = 0;
  virtual float FloorLevel() const = 0;
  // The plan length of the pool's outline.
  virtual float OutlinePlanLength() const = 0;
  // The prism over the pool's outer outline, keeping what lies outside;
  // null when the pool has none.
  virtual const PlanOutline* CutSolid() = 0;
  // The prism over the pool's inner outline, keeping what lies inside;
  // null when none.
  virtual const PlanOutline* ShellSolid() = 0;
  // Appends the cut solids of the pools after this one in the scene whose
  // bounds overlap it.
  virtual void GetOverlappingCutSolids(std::vector<const PlanOutline*>& out) = 0;
  // The boolean that holds the floor solid kept from the pool's shell
  // build as its cutting operand; null when none was built.
  virtual MeshCsgMeshes* FloorCsg() = 0;
};

// What the builders need of the scene.
class SeatScene {
 public:
  virtual ~SeatScene();
  // The scene's pools, in scene order.
  virtual void GetPools(std::vector<SeatPool*>& out) = 0;
  // The height of the terrain and paving under the plan point.
  virtual float GroundHeight(const Point3& p) const = 0;
};

// The seat's or stairs' edge and tile settings for one build. The texture
// references are released with the record.
struct PoolEdgeSettings {
  ResRef<Texture> surfaceTexture;
  ResRef<Texture> tileTexture;
  ResRef<Texture> edgeTexture;
  // The edge's width when the own edge is used.
  float edgeLength = 2.0f;
  // An edge of its own (edge texture and width); otherwise an edge 2 wide
  // in the surface material.
  bool ownEdge = false;
  bool addTile = false;
  float tileSize = 6.0f;
};

// What a build reads.
struct PoolSeatRequest {
  // The control that owns the meshes' materials.
  const Control* owner = nullptr;
  // The outline: its curves through its transform, and its outline
  // polyline in scene coordinates.
  const Shape* shape = nullptr;
  SeatScene* scene = nullptr;
  PoolEdgeSettings settings;
};

// What a build gives back besides the model.
struct PoolSeatResult {
  // The pool the outline stands in, or null.
  SeatPool* pool = nullptr;
  // The outlines of the visible tops, for the plan.
  std::vector<std::vector<Point3>> contours;
  // The closed solid of the seat or stairs (owned by the caller; replaced
  // by every build, empty outside a pool).
  std::vector<Mesh*> solid;

  PoolSeatResult() = default;
  PoolSeatResult(const PoolSeatResult&) = delete;
  PoolSeatResult& operator=(const PoolSeatResult&) = delete;
  ~PoolSeatResult();
};

// The pool the points stand in: of the pools whose outer outline contains
// at least one of them, the one with the highest top; of pools whose tops
// lie within 0.1 of each other and that both contain all the points (or
// both only some), the one with the shorter outline.
SeatPool* FindPoolAt(SeatScene& scene, const std::vector<Point3>& points);

// Builds the seat into the model (replacing its root). depth: how far the
// seat's top lies below the pool's top. Returns the reference level (the
// pool's top, or the ground's highest point under the seat; one above the
// seat's top when a seat outside a pool is raised off the ground).
float BuildPoolSeatMesh(Model& model, const PoolSeatRequest& request, float depth,
                        PoolSeatResult& result);

// Builds the stairs into the model (replacing its root): up to `count`
// steps of the rise, each `run` wider than the one above, the first top
// `depth` below the reference level. Returns the reference level.
float BuildPoolStairsMesh(Model& model, const PoolSeatRequest& request, float rise, float run,
                          int count, float depth, PoolSeatResult& result);
