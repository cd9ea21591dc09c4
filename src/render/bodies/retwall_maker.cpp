// The rendering layer's side of the retaining wall's body
// (objects/terrain/retwallbody.h): the wall's model taken by name from the
// model manager, its plan fill, and the sweep of its runs (WallSweepMesh)
// into the model's parts.
//
// The application registers it once at start-up with the other scene
// renderers (RegisterSceneRenderers) and takes it back at shut-down. Until
// then walls have no model and no fill.

#include "render/bodies/bodymakers.h"

#include <vector>

#include "core/resource.h"
#include "objects/terrain/retwall.h"
#include "objects/terrain/retwallbody.h"
#include "render/fillmesh.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelbody.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/texture.h"
#include "render/wallsweepmesh.h"

namespace {

Texture* AsTexture(Resource* resource) { return dynamic_cast<Texture*>(resource); }

class RenderRetWallBody final : public RenderModelBody<RetWallBodyMaker> {
 public:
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
      if (run.points.size() < 2) continue;
      // The cap is laid on every segment.
      const std::vector<uint8_t> edges(run.points.size(), 1);
      std::vector<uint8_t> corners = run.cornerKinds;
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

  void CollectResources(RetWall& wall, Model& model, std::vector<Resource*>& list) override {
    Model* copy = CollectWalkthroughCopy(model, list);
    if (!copy) return;
    ObjectMaterial& cap = wall.GetCapMaterial().GetMainMaterial();
    cap.ApplyToMesh(*copy, kCapPart);
    cap.ApplyToMesh(*copy, kRoughCapPart);
    wall.GetWallMaterial().ApplyToMesh(*copy, kWallPart);
  }
};

RenderRetWallBody& TheRetWallBodyMaker() {
  static RenderRetWallBody maker;
  return maker;
}

}  // namespace

template <>
RetWallBodyMaker& RenderBodyMaker<RetWallBodyMaker>() {
  return TheRetWallBodyMaker();
}
