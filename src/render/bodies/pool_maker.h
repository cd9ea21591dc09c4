#pragma once
// The rendering layer's side of the pool's body (objects/water/poolbody.h):
// the state the pool keeps opaquely (PoolBody) and the maker that builds it
// with the pool shell builder (poolshell.h), keeps its water surface
// (water.h) and draws its terrain opening.
//
// The maker's shell, floor, model and materials-list operations are in
// poolbody.cpp; its water and drawing operations in pooldraw.cpp.
//
// The application registers the maker once at start-up with the other
// scene renderers (RegisterSceneRenderers) and takes it back at shut-down.

#include <memory>
#include <vector>

#include "core/makerregistry.h"
#include "objects/water/poolbody.h"
#include "render/modelbody.h"

class Effect;
class Mesh;
class MeshCsgMeshes;
class PoolShellSource;
class Water;
class WaterSheet;

// The walkthrough environment makes what stands for a pool's water among
// the effects (Pool::GetEffect answers it, and ripple emitters and fish
// food reach the water through its GetWater). It registers its maker at
// start-up; without one a pool answers no effect. A maker outlives every
// effect it made: a body gives its effect back to the maker that made it.
class PoolWaterEffectMaker {
 public:
  virtual ~PoolWaterEffectMaker();
  // A new effect standing for the water, owned by the caller until
  // Release. Null when none can be made.
  virtual Effect* Make(Water& water) = 0;
  virtual void Release(Effect* effect) = 0;
};

// What the render side keeps of one pool. Owns every mesh of its lists, the
// solid boolean record and the water.
class PoolBody {
 public:
  PoolBody();
  ~PoolBody();
  PoolBody(const PoolBody&) = delete;
  PoolBody& operator=(const PoolBody&) = delete;

  // The two mesh sets of the terrain opening: the hole-mark meshes mark the
  // opening in the stencil buffer, the hole meshes reset the depth inside.
  std::vector<Mesh*> holeMeshes;
  std::vector<Mesh*> holeMarkMeshes;
  // The floor as the shell builder made it (the model's "floor" part holds
  // copies, with the accent objects laid on the floor).
  std::vector<Mesh*> floorMeshes;
  // The plan's water area of the last measuring build.
  std::vector<Mesh*> waterAreaMeshes;
  // The solid boolean record of the last build given a later-pool list
  // (its cutting operand is the floor solid seats and stairs cut with).
  std::unique_ptr<MeshCsgMeshes> csg;
  // The water surface, or null.
  std::unique_ptr<Water> water;
  // What stands for the water among the effects: made on first request,
  // released with the water (by the maker that made it).
  Effect* waterEffect = nullptr;
  PoolWaterEffectMaker* waterEffectMaker = nullptr;
  // The falling sheets over the infinity edges (walkthrough only).
  std::vector<std::unique_ptr<WaterSheet>> sheets;

  // Releases the water's effect, then the water.
  void ReleaseWater();
};

// Deletes every mesh of the list and empties it.
void DeletePoolMeshes(std::vector<Mesh*>& meshes);

class RenderPoolBody final : public RenderModelBody<PoolBodyMaker> {
 public:
  PoolBody* CreateBody() override;
  void DeleteBody(PoolBody* body) override;

  // ---- poolbody.cpp
  void BuildShell(Pool& pool, PoolBody& body, Model& model, const PoolShellRequest& request,
                  PoolShellResult& result) override;
  void ClearShell(PoolBody& body) override;
  void ClearWaterAreaMeshes(PoolBody& body) override;
  void MoveWaterAreaMeshes(PoolBody& from, PoolBody& to) override;
  bool HasFloorPart(Model& model) override;
  void ResetFloorPart(PoolBody& body, Model& model) override;
  void GatherFloorAttachments(Pool& pool, PoolBody& body, Model& model,
                              const std::vector<const PlanOutline*>& solids,
                              std::vector<ControlRef>& contributors) override;
  void CollectResources(Pool& pool, Model& model, std::vector<Resource*>& list) override;
  void CollectSurfaceAreas(Model& model, int partId, int mode,
                           std::vector<PoolSurfaceArea>& out) override;

  // ---- pooldraw.cpp
  void BuildWater(Pool& pool, PoolBody& body, const PoolWaterSetup& setup) override;
  void SetWaterLevel(PoolBody& body, float level) override;
  void DeleteWater(PoolBody& body) override;
  bool HasWater(const PoolBody& body) const override;
  void UpdateWater(PoolBody& body) override;
  Effect* WaterEffect(const PoolBody& body) const override;
  void DisturbWater(PoolBody& body, const BoundingBox& bounds, const Point3& point,
                    float amount) override;
  int BuildEdgeSheets(Pool& pool, PoolBody& body, const PoolSheetRequest& request) override;
  void DeleteEdgeSheets(PoolBody& body) override;
  int EdgeSheetCount(const PoolBody& body) const override;
  void DrawEdgeSheets(PoolBody& body, RenderContext& context) override;
  void DrawHoleMask(Pool& pool, PoolBody& body, RenderContext& context, bool mark) override;
  void DrawWater(Pool& pool, PoolBody& body, RenderContext& context) override;
  void DrawWaterArea(PoolBody& body, RenderContext& context) override;
  void DrawHoleIds(PoolBody& body, IdBuffer& buffer) override;
  void CollectAllResources(Pool& pool, PoolBody& body, LWScene& record) override;
  PoolPassInfo DescribePass(RenderContext& context) override;
  bool SetDimmed(bool dimmed) override;
  void DrawPlanLine(RenderContext& context, const std::vector<Point3>& points, bool closed,
                    int32_t type, float width, int32_t corner, uint32_t colour,
                    float height) override;
  void NextPickId(IdBuffer& buffer) override;
};

// The shell builder's view of a pool (its cut and shell solids, bounds and
// outer outline); lives as long as the pool it was made for.
std::unique_ptr<PoolShellSource> MakePoolShellSource(Pool& pool);
