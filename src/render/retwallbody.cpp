/*
 * Builds and serves the drawable body of a retaining wall: a model swept along the wall's runs and
 * a fill mesh made from the loops those sweeps leave behind. One shared maker object does the work
 * and is handed to the terrain side through SetRetWallBodyMaker, so callers reach it by the
 * RetWallBodyMaker interface. A caller obtains a model and a fill from the maker, passes both to
 * Build, and gives them back through the matching release calls. Bounds, picking, lightmaps and
 * resource listing then work on the built model.
 */
#include "render/retwallbody.h"

#include <vector>

#include "core/resource.h"
#include "objects/terrain/retwall.h"
#include "objects/terrain/retwallbody.h"
#include "render/fillmesh.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/texture.h"
#include "render/wallsweepmesh.h"

namespace {

// Gives null for a null resource and for one that is not a Texture, so Build may pass on null
// textures.
Texture* AsTexture(Resource* resource) { return dynamic_cast<Texture*>(resource); }

class RenderRetWallBody final : public RetWallBodyMaker {
 public:
  Model* TakeModel(const QString& name) override { return models_.Take(name); }
  void ReleaseModel(Model* model) override { models_.Release(model); }
  FillMesh* CreateFill() override { return new FillMesh; }
  void DeleteFill(FillMesh* fill) override { delete fill; }

  void Build(RetWall& wall, const RetWallSweep& sweep, Model& model, FillMesh& fill) override {
    std::vector<Mesh*> caps;
    std::vector<Mesh*> bands;
    std::vector<Mesh*> faces;
    std::vector<std::vector<Point3>> loops;
    // The meshes' materials are owned by the wall, which binds its two
    // materials to them (RetWall::BindPartMaterial); the textures given
    // here are what the meshes carry on their own.
    Texture* capTexture = AsTexture(wall.GetCapMaterial().GetMainMaterial().GetTexture());
    Texture* wallTexture = AsTexture(wall.GetWallMaterial().GetTexture());
    for (const RetWallPiece& run : sweep.runs) {
      // A run needs two points to have a segment to sweep; shorter ones add neither meshes nor a
      // loop.
      if (run.points.size() < 2) continue;
      // The cap is laid on every segment.
      const std::vector<uint8_t> edges(run.points.size(), 1);
      std::vector<uint8_t> corners = run.cornerKinds;
      // One corner kind per point: with 5 points and 3 kinds the last two become 0, and surplus
      // kinds are cut off.
      corners.resize(run.points.size(), 0);
      std::vector<std::vector<Point3>> runLoops;
      WallSweepMesh sweeper;
      sweeper.Build(&wall, capTexture, sweep.width, nullptr, 0.0f, wallTexture, caps, bands, faces,
                    false, static_cast<int>(sweep.capKind), run.points, edges, sweep.capHeight,
                    sweep.capOverhang, &runLoops, sweep.bottom, run.closed, false, corners,
                    false);
      for (std::vector<Point3>& loop : runLoops) loops.push_back(std::move(loop));
    }
    // A wall has no tile band.
    for (Mesh* mesh : bands) delete mesh;
    auto* root = new Part(QString(), &model);
    root->AddMeshes(faces);
    root->AddMeshes(caps);
    model.SetRootPart(root);
    fill.BuildFromLoops(loops, true, true, false);
  }

  // Returns false and leaves `out` untouched when the model has no meshes.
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

  void CollectResources(RetWall& wall, Model& model, std::vector<Resource*>& list) override {
    std::vector<Model*> listed;
    for (Resource* resource : list)
      if (auto* known = dynamic_cast<Model*>(resource)) listed.push_back(known);
    // Entries from this index on are the models CollectModelCopy adds; with 2 models already
    // listed, only index 2 onwards is appended to `list`, so none is listed twice.
    const size_t before = listed.size();
    // The copies of one listing pass share their number: the frame's time.
    Model* copy = CollectModelCopy(listed, model, ResMgr::CurrentFrameTime());
    for (size_t i = before; i < listed.size(); ++i) list.push_back(listed[i]);
    if (!copy) return;
    // The wall's materials go onto the copy, not onto the model it was taken from.
    ObjectMaterial& cap = wall.GetCapMaterial().GetMainMaterial();
    cap.ApplyToMesh(*copy, kCapPart);
    cap.ApplyToMesh(*copy, kRoughCapPart);
    wall.GetWallMaterial().ApplyToMesh(*copy, kWallPart);
  }

 private:
  NamedModels models_;
};

RenderRetWallBody& TheBodyMaker() {
  static RenderRetWallBody maker;
  return maker;
}

}  // namespace

void RegisterRetWallBody() { SetRetWallBodyMaker(&TheBodyMaker()); }

void UnregisterRetWallBody() {
  // Clears the registration only while this maker holds it, so another maker set later stays in
  // place.
  if (GetRetWallBodyMaker() == &TheBodyMaker()) SetRetWallBodyMaker(nullptr);
}
