/*
 * Builds the models of pool seats and pool stairs and gives access to what a build left behind.
 * SceneAdapter and PoolAdapter show the scene's pools and ground to the mesh builders, and Build
 * picks the stairs or the seat builder, then hands back the reference height, the plan lines, the
 * pool and the solid. The solid goes out as a PoolSeatSolid and has to come back through
 * DeleteSolid. GetPoolSeatAttachment reads that solid and the model's meshes, but only for a seat
 * whose maker is the single static one here.
 */
#include "render/bodies/poolseat_maker.h"

#include <memory>
#include <vector>

#include "core/renderbatch.h"
#include "core/resource.h"
#include "geometry/curve.h"
#include "objects/water/pool.h"
#include "objects/water/poollist.h"
#include "objects/water/poolseat.h"
#include "objects/water/poolseatbody.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/pool_maker.h"
#include "render/coping.h"
#include "render/mesh.h"
#include "render/meshpick.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/poolseatstairs.h"
#include "render/poolshell.h"
#include "render/rendermaterial.h"
#include "render/texture.h"

// The solid of one build: closed meshes owned here.
class PoolSeatSolid {
 public:
  PoolSeatSolid() = default;
  // Copying is barred because the destructor deletes the meshes: two holders of one list would
  // delete them twice.
  PoolSeatSolid(const PoolSeatSolid&) = delete;
  PoolSeatSolid& operator=(const PoolSeatSolid&) = delete;
  ~PoolSeatSolid() {
    for (Mesh* mesh : meshes) delete mesh;
  }
  std::vector<Mesh*> meshes;
};

namespace {

// The surface modes of the scene's height source: 2 the terrain and what
// is paved on it.
constexpr int kPavingSurface = 2;

// Gives null for a resource of another kind and for a null one, so a material without a picture
// simply yields no texture.
Texture* AsTexture(Resource* resource) { return dynamic_cast<Texture*>(resource); }

// A pool of the scene as the seat and stairs builders see it.
class PoolAdapter final : public SeatPool {
 public:
  explicit PoolAdapter(Pool& pool) : pool_(pool) {}
  Pool& GetPool() const { return pool_; }

  float TopLevel() const override { return pool_.TopLevel(); }
  float FloorLevel() const override { return pool_.LowestLevel(); }
  float OutlinePlanLength() const override { return pool_.OutlineLength(); }
  const PlanOutline* CutSolid() override { return pool_.GetCutSolid(); }
  const PlanOutline* ShellSolid() override { return pool_.GetShellSolid(); }
  void GetOverlappingCutSolids(std::vector<const PlanOutline*>& out) override {
    CollectLaterPoolCutSolids(pool_, out);
  }
  MeshCsgMeshes* FloorCsg() override {
    // Only a body that this layer made holds the floor solid.
    if (!dynamic_cast<RenderPoolBody*>(pool_.BodyMaker())) return nullptr;
    // The pointer is borrowed from the body; a pool that has no body gives null too.
    PoolBody* body = pool_.Body();
    return body ? body->csg.get() : nullptr;
  }

 private:
  Pool& pool_;
};

// The scene's pools (the pool list's order) and its ground.
class SceneAdapter final : public SeatScene {
 public:
  // The pools are wrapped once, here, and the wrappers hold plain references, so the adapter is
  // meant for the length of one build and must not outlive the pools.
  SceneAdapter() {
    for (Pool* pool : GetScenePools())
      if (pool) pools_.push_back(std::make_unique<PoolAdapter>(*pool));
  }
  // The pointers handed out belong to this adapter and end with it.
  void GetPools(std::vector<SeatPool*>& out) override {
    out.clear();
    for (const auto& pool : pools_) out.push_back(pool.get());
  }
  float GroundHeight(const Point3& p) const override {
    return CurveSurfaceHeight(p, kPavingSurface);
  }

 private:
  std::vector<std::unique_ptr<PoolAdapter>> pools_;
};

class RenderPoolSeatBody final : public PoolSeatBodyMaker {
 public:
  Model* TakeModel(const QString& name) override { return models_.Take(name); }
  void ReleaseModel(Model* model) override { models_.Release(model); }

  // A model without meshes has no bounds to report: the result is false and `out` keeps its former
  // value.
  bool GetModelBounds(Model& model, BoundingBox& out) override {
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    if (meshes.empty()) return false;
    out = model.GetBounds(false);
    return true;
  }
  bool GetScreenRect(Model& model, ScreenRect& out) override {
    return model.GetScreenRect(&out, nullptr);
  }
  void PickModel(Model& model, PickContext& context, Object& owner) override {
    model.Pick(context, nullptr, &owner);
  }
  int PartIdOf(const RenderMaterial& material) const override { return material.RenderClass(); }
  void AddToLightmap(Model& model, LMapMgr& builder) override { model.AddToLightmap(builder); }
  void ClearLightmaps(Model& model) override { model.ClearLightmaps(); }

  void Build(PoolSeatBase& seat, const PoolSeatBuild& build, Model& model,
             PoolSeatBuilt& out) override {
    // Has to live to the end of the method, because the result's pool points to one of its
    // adapters.
    SceneAdapter scene;
    PoolSeatRequest request;
    request.owner = &seat;
    request.shape = seat.GetShape();
    request.scene = &scene;
    PoolEdgeSettings& settings = request.settings;
    settings.surfaceTexture = AsTexture(seat.GetFinishMaterial().GetTexture());
    settings.tileTexture = AsTexture(seat.GetTileMaterial().GetTexture());
    // The builders know the nosing as the edge: its texture, size and switch go into the edge
    // settings.
    settings.edgeTexture = AsTexture(seat.GetNosingMaterial().GetTexture());
    settings.edgeLength = build.nosingSize;
    settings.ownEdge = build.addNosing;
    settings.addTile = build.addTile;
    settings.tileSize = build.tileSize;

    PoolSeatResult result;
    out.referenceHeight =
        build.stairs ? BuildPoolStairsMesh(model, request, build.rise, build.run, build.numSteps,
                                           build.depth, result)
                     : BuildPoolSeatMesh(model, request, build.depth, result);
    // The builder answers with an adapter, so the real pool is taken out of it before the scene
    // goes. With no pool in the result `out.pool` is left as it was.
    if (auto* pool = dynamic_cast<PoolAdapter*>(result.pool)) out.pool.Set(&pool->GetPool());
    out.planLines = std::move(result.contours);
    // Only a solid with meshes gets a holder; the caller owns it from here on and returns it to
    // DeleteSolid.
    if (!result.solid.empty()) {
      auto* solid = new PoolSeatSolid;
      solid->meshes = std::move(result.solid);
      // A moved-from vector has no guaranteed content, so it is emptied to leave the meshes with
      // one owner.
      result.solid.clear();
      out.solid = solid;
    }
    // Comes after the builder has run, since it rewrites the render classes of the meshes now in
    // the model.
    MarkEdges(model, build.addNosing);
  }

  void DeleteSolid(PoolSeatSolid* solid) override { delete solid; }

  void AddToRenderBatch(Model& model, RenderBatch& batch) override { batch.AddModel(model); }

  void CollectResources(PoolSeatBase& seat, Model& model, std::vector<Resource*>& list) override {
    // The walkthrough's own copy for this listing pass, listed once: a copy
    // already listed took its materials then.
    std::vector<Model*> listed;
    for (Resource* resource : list)
      if (auto* known = dynamic_cast<Model*>(resource)) listed.push_back(known);
    // CollectModelCopy works on a list of models, so what it appends is carried over to the
    // caller's list. With 2 models known before and 3 after, only index 2 is added.
    const size_t before = listed.size();
    Model* copy = CollectModelCopy(listed, model, ResMgr::CurrentFrameTime());
    for (size_t i = before; i < listed.size(); ++i) list.push_back(listed[i]);
    if (!copy) return;
    // The finish of a seat in a pool is the pool's, whatever the seat's
    // own choice.
    auto* pool = dynamic_cast<Pool*>(seat.GetLivePool());
    if (pool) {
      pool->FinishMaterial().GetMainMaterial().ApplyToMesh(*copy, PoolSeatBase::kFinishPart);
    } else {
      seat.GetFinishMaterial().ApplyToMesh(*copy, PoolSeatBase::kFinishPart);
    }
    // Tile and nosing stay the seat's own choice even where the finish comes from the pool.
    seat.GetTileMaterial().ApplyToMesh(*copy, PoolSeatBase::kTilePart);
    seat.GetNosingMaterial().ApplyToMesh(*copy, PoolSeatBase::kNosingPart);
  }

  void CollectAreas(Model& model, std::vector<PoolSeatArea>& out) override {
    constexpr int kEveryTriangle = 3;
    std::vector<MaterialsListEntry> entries{
        MaterialsListEntry{PoolSeatBase::kFinishPart, kEveryTriangle, {}},
        MaterialsListEntry{PoolSeatBase::kNosingPart, kEveryTriangle, {}},
        MaterialsListEntry{PoolSeatBase::kTilePart, kEveryTriangle, {}}};
    // Fills the areas of each entry in place; one part can yield several areas, and each becomes a
    // record of its own below.
    model.AddToMaterialsList(entries);
    for (const MaterialsListEntry& entry : entries)
      for (const MaterialsListArea& area : entry.areas)
        out.push_back(PoolSeatArea{entry.materialId, area.textureName, area.area});
  }

 private:
  // The builders mark the edge of each top as coping; for the seat and
  // stairs it is the nosing band when they add one, else part of the
  // finish.
  static void MarkEdges(Model& model, bool nosing) {
    // CollectResources and CollectAreas ask only for the finish, tile and nosing parts, so an edge
    // left with a coping class would get no material and be missing from the areas. Both the plain
    // and the rough-cut class are therefore changed.
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    const int edgePart = nosing ? PoolSeatBase::kNosingPart : PoolSeatBase::kFinishPart;
    for (Mesh* mesh : meshes) {
      const int part = mesh->Material().RenderClass();
      if (part == kCopingPartId || part == kRenderClassRoughCut)
        mesh->Material().SetRenderClass(edgePart);
    }
  }

  NamedModels models_;
};

// One maker serves every seat, and its address is also the mark by which GetPoolSeatAttachment
// knows its own seats.
RenderPoolSeatBody& ThePoolSeatBodyMaker() {
  static RenderPoolSeatBody maker;
  return maker;
}

}  // namespace

template <>
PoolSeatBodyMaker& RenderBodyMaker<PoolSeatBodyMaker>() {
  return ThePoolSeatBodyMaker();
}

bool GetPoolSeatAttachment(Object& seatOrStairs, PoolShellAttachment& out) {
  // Cleared before any check, so that each false return leaves `out` empty.
  out.solid.clear();
  out.meshes.clear();
  auto* seat = dynamic_cast<PoolSeatBase*>(&seatOrStairs);
  if (!seat) return false;
  // The solid and model are this layer's only when they came from this
  // maker.
  if (seat->BodyMaker() != &ThePoolSeatBodyMaker()) return false;
  // Only the pointers are copied; they hold until the seat's solid is deleted.
  if (const PoolSeatSolid* solid = seat->GetSolid()) out.solid = solid->meshes;
  if (Model* model = seat->GetModel()) model->CollectMeshes(out.meshes);
  return !out.solid.empty() || !out.meshes.empty();
}
