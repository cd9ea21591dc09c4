#pragma once
// The pool's body as it is drawn: its model (parts "coping", "wall" and
// "floor"), the two mesh sets of the terrain opening, the floor meshes as
// the shell builder made them, the water-area meshes of the last measuring
// build, the solid boolean record of the shell build and the water surface.
//
// Meshes, models and water surfaces belong to the rendering layer. The
// pool keeps them in an opaque PoolBody and reaches them only through
// PoolBodyMaker, which the rendering layer registers at start-up
// (SetMaker<PoolBodyMaker>); tests register a fake. Every operation has a body
// that does nothing, so that a fake overrides only what it needs. Without
// a registration a pool has no model, meshes or water: it keeps its levels,
// edges, bounds and keys and draws nothing.
//
// What to build is decided in the pool (levels, edge kinds, corner marks,
// orientation, the water grid); the maker runs the shell builder with it
// and hands back the outlines and measures the pool keeps.
//
// The program's options and settings that a pool reads (water factors,
// improved water, flow rate, low-end device) come through PoolEnvironment,
// which the application registers.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/control.h"
#include "core/makerregistry.h"
#include "geometry/box.h"
#include "geometry/point.h"

class Effect;
class FillMesh;
class IdBuffer;
class LMapMgr;
class LWScene;
class Model;
class Object;
class ObjectMaterial;
class PlanOutline;
class Pool;
class PoolBody;  // the render side's state of one pool
class RenderContext;
class RenderMaterial;
class Resource;
struct PickContext;
struct ScreenRect;

// What one shell build is given.
struct PoolShellRequest {
  // The flattened outline at the top level, turned to face up, with one
  // edge kind (0-4) and one corner mark per point.
  std::vector<Point3> points;
  std::vector<uint8_t> corners;
  std::vector<uint8_t> kinds;
  // The pools after this one (walkthrough, printing, materials list), or
  // null. Given (even empty), the seats and stairs of the pool cut its
  // shell and the build keeps its solid boolean record.
  const std::vector<Pool*>* later = nullptr;
  // The coping runs on into a containing decking of the same material.
  bool seamless = false;
  // Measure the water (perimeter, area, volume, perimeter lines and the
  // plan's water-area meshes).
  bool measure = false;
  bool updating = false;
  // Amount of water over infinity edges (0 outside the walkthrough).
  int32_t negEdgeWater = 0;
  // The infinity-edge walls: their material, part-material id (23, or 10
  // with the wall material) and whether they cover the entire surface.
  const ObjectMaterial* edgeMaterial = nullptr;
  int32_t edgeMaterialId = 23;
  bool edgeEntireSurface = true;
  float flowRateScale = 1.0f;
};

// What one shell build gives back to the pool.
struct PoolShellResult {
  std::vector<Point3> innerOutline;
  std::vector<Point3> cutOutline;
  std::vector<std::vector<Point3>> edgeLines;
  std::vector<std::vector<Point3>> edgeTopLines;
  std::vector<std::vector<Point3>> edgeBottomLines;
  // Filled when measuring.
  float perimeter = 0.0f;
  float area = 0.0f;
  float volume = 0.0f;
  std::vector<std::vector<Point3>> perimeterLines;
};

// The water surface the pool asks for.
struct PoolWaterSetup {
  int columns = 16;
  int rows = 16;
  // The grid's origin (min x, min z of the bounds) and cell sizes.
  float minX = 0.0f;
  float minZ = 0.0f;
  float cellWidth = 0.0f;
  float cellDepth = 0.0f;
  bool improved = false;
  // The pool's inner outline, then the cut outlines of the later pools.
  std::vector<std::vector<Point3>> polygons;
  std::vector<Point3> outline;
  float rippleStrength = 0.0f;
  float nightGlow = 1.0f;
  int32_t stencilId = 0;
  float deferredKey = 0.0f;
  // The water repeats its texture every 48 units.
  static constexpr float kTextureRepeat = 48.0f;
};

// The falling sheets over a pool's infinity edges, built at walkthrough
// start: per falling edge its fall profile (x outward, y up, z along the
// edge), the edge line and the outward directions along it (each at least
// two points), with the water's colour (ARGB, alpha the opacity) and the
// edge's flow level (1-3) and "WaterFlowRateScale". The sheets of one
// request share where they put spray, sound and ripples.
struct PoolSheetRequest {
  struct Edge {
    std::vector<Point3> profile;
    std::vector<Point3> line;
    std::vector<Point3> directions;
  };
  std::vector<Edge> edges;
  uint32_t colour = 0xFFFFFFFFu;
  int32_t flowLevel = 0;
  float flowRateScale = 1.0f;
};

// What the pool's drawing needs to know of the pass being drawn.
struct PoolPassInfo {
  // 0 the view, 1 a refraction render, 2 a reflection render, 3 shadows.
  int kind = 0;
  // 0 plan, 1 top, 2 perspective.
  int viewMode = 2;
  // An off-screen render (a picture, a print).
  bool offscreen = false;
  // The height of the camera's eye.
  float eyeHeight = 0.0f;
};

// One texture's share of the model's surfaces of one part-material id;
// `foreign` marks a surface whose material belongs to a scene object that
// is not itself in the materials list.
struct PoolSurfaceArea {
  float area = 0.0f;
  QString texture;
  bool foreign = false;
};

class PoolBodyMaker {
 public:
  virtual ~PoolBodyMaker();

  // ---- Life cycle.

  // An empty model registered under the name, held for the pool until
  // ReleaseModel; null when none can be had.
  virtual Model* TakeModel(const QString& name);
  virtual void ReleaseModel(Model* model);
  // A new empty body, owned by the pool until DeleteBody (which also
  // deletes its water and meshes).
  virtual PoolBody* CreateBody();
  virtual void DeleteBody(PoolBody* body);
  // A plan fill (the shared model body offers one; a pool draws none).
  virtual FillMesh* CreateFill();
  virtual void DeleteFill(FillMesh* fill);

  // ---- The shell (the pool's rebuild).

  // Deletes the hole, hole-mark and floor meshes and the solid boolean
  // record, runs the shell builder and replaces the model's part tree: a
  // root holding "coping", "wall" and "floor" (copies of the floor meshes,
  // part flag 0x400). The body keeps the floor meshes as the floor's base.
  virtual void BuildShell(Pool& pool, PoolBody& body, Model& model,
                          const PoolShellRequest& request, PoolShellResult& result);
  // Deletes the hole, hole-mark and floor meshes and the solid boolean.
  virtual void ClearShell(PoolBody& body);
  // The water-area meshes of the last measuring build: deleted, or moved
  // from one body to another (the materials list keeps them aside).
  virtual void ClearWaterAreaMeshes(PoolBody& body);
  virtual void MoveWaterAreaMeshes(PoolBody& from, PoolBody& to);

  // ---- The floor part and the accent objects laid on it.

  virtual bool HasFloorPart(Model& model);
  // The floor part's meshes replaced by copies of the body's floor meshes.
  virtual void ResetFloorPart(PoolBody& body, Model& model);
  // Adds the meshes of the accent objects overlapping the pool's bounds,
  // clipped by the solids, to the floor part; records the objects.
  virtual void GatherFloorAttachments(Pool& pool, PoolBody& body, Model& model,
                                      const std::vector<const PlanOutline*>& solids,
                                      std::vector<ControlRef>& contributors);

  // ---- The water surface.

  // Replaces the water by a new one set up as asked, its vertices on the
  // grid (normal up, texture every 48 units).
  virtual void BuildWater(Pool& pool, PoolBody& body, const PoolWaterSetup& setup);
  // Every vertex and the water's level at the level; bounds refreshed.
  virtual void SetWaterLevel(PoolBody& body, float level);
  virtual void DeleteWater(PoolBody& body);
  virtual bool HasWater(const PoolBody& body) const;
  // The animation step.
  virtual void UpdateWater(PoolBody& body);
  // The water as the pool's effect; null without one.
  virtual Effect* WaterEffect(const PoolBody& body) const;
  virtual void DisturbWater(PoolBody& body, const BoundingBox& bounds, const Point3& point,
                            float amount);

  // ---- The falling sheets over infinity edges (walkthrough only).

  // Replaces the body's sheets by one per edge of the request; answers how
  // many were made (none at flow 0).
  virtual int BuildEdgeSheets(Pool& pool, PoolBody& body, const PoolSheetRequest& request);
  virtual void DeleteEdgeSheets(PoolBody& body);
  virtual int EdgeSheetCount(const PoolBody& body) const;
  // Queues every sheet on the context's deferred list.
  virtual void DrawEdgeSheets(PoolBody& body, RenderContext& context);

  // ---- Drawing.

  // The opening marking (mark) or test pass of the pool.
  virtual void DrawHoleMask(Pool& pool, PoolBody& body, RenderContext& context, bool mark);
  // The water (its own tests of view, pass and camera are the pool's).
  virtual void DrawWater(Pool& pool, PoolBody& body, RenderContext& context);
  // The plan's water-area meshes of a selected, measured pool.
  virtual void DrawWaterArea(PoolBody& body, RenderContext& context);
  // The ids of the hole meshes (the pick-id pass).
  virtual void DrawHoleIds(PoolBody& body, IdBuffer& buffer);
  // Water (and spill sheets, once they exist) into the walkthrough
  // snapshot.
  virtual void CollectAllResources(Pool& pool, PoolBody& body, LWScene& record);
  // The pass being drawn (pool_draw.cpp holds the defaults: a view pass
  // of the perspective view, on screen).
  virtual PoolPassInfo DescribePass(RenderContext& context);
  // Sets whether draws are dimmed as on a disabled layer; returns the
  // previous setting.
  virtual bool SetDimmed(bool dimmed);
  // A styled plan line through the points at the height (line style:
  // type, width, corner, ARGB colour).
  virtual void DrawPlanLine(RenderContext& context, const std::vector<Point3>& points,
                            bool closed, int32_t type, float width, int32_t corner,
                            uint32_t colour, float height);
  // Moves the pick-id pass on to the next id.
  virtual void NextPickId(IdBuffer& buffer);

  // ---- The model's services.

  // The box of the model's meshes; false when the model holds none.
  virtual bool GetModelBounds(Model& model, BoundingBox& out);
  virtual bool GetScreenRect(Model& model, ScreenRect& out);
  virtual void PickModel(Model& model, PickContext& context, Object& owner);
  // The part-material id of one of the model's materials.
  virtual int PartIdOf(const RenderMaterial& material) const;
  virtual void AddToLightmap(Model& model, LMapMgr& builder);
  virtual void ClearLightmaps(Model& model);
  // The walkthrough's copy of the model with the pool's materials.
  virtual void CollectResources(Pool& pool, Model& model, std::vector<Resource*>& list);

  // ---- The materials list.

  // The areas of the model's surfaces of the part-material id, by texture:
  // mode 3 every triangle, mode 1 only those facing up (normal y >= 0.5).
  virtual void CollectSurfaceAreas(Model& model, int partId, int mode,
                                   std::vector<PoolSurfaceArea>& out);
};

// The program's options and settings a pool reads; defaults without a
// registration.
class PoolEnvironment {
 public:
  virtual ~PoolEnvironment();
  // A number of the options file (default when absent).
  virtual float ReadOptionFloat(const QString& key, float defaultValue);
  // The "improved water" setting.
  virtual bool UseImprovedWater();
  // "WaterFlowRateScale", 0.5 to 2.
  virtual float FlowRateScale();
  // The device is a low-end one (water grids are halved).
  virtual bool IsLowEndDevice();
};

// The registered environment; never null (a default one answers without
// a registration).
PoolEnvironment& GetPoolEnvironment();
PoolEnvironment* SetPoolEnvironment(PoolEnvironment* environment);
