// The rendering layer's side of the edging's strip
// (objects/paving/edgingbody.h): the model taken by name from the model
// manager, its plan fill, and the strip swept along the path
// (WallSweepMesh) into the model.
//
// Registered once at start-up with the other scene renderers
// (RegisterSceneRenderers) and taken back at shut-down.

#include "render/bodies/bodymakers.h"

#include <vector>

#include "core/resource.h"
#include "objects/paving/edging.h"
#include "objects/paving/edgingbody.h"
#include "render/fillmesh.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelbody.h"
#include "render/part.h"
#include "render/texture.h"
#include "render/wallsweepmesh.h"

namespace {

class RenderEdgingBody final : public RenderModelBody<EdgingBodyMaker> {
 public:
  void Build(Edging& edging, const EdgingBuild& build, Model& model, FillMesh& fill) override {
    Texture* texture =
        dynamic_cast<Texture*>(edging.GetMaterial().GetMainMaterial().GetTexture());
    std::vector<Mesh*> tops;
    std::vector<Mesh*> walls;
    std::vector<std::vector<Point3>> loops;
    // A flat top without a swept profile and without a band: only the
    // strip's faces are kept.
    const std::vector<uint8_t> edges(build.points.size(), 0);
    WallSweepMesh sweeper;
    sweeper.Build(&edging, texture, build.width, nullptr, 0.0f, texture, tops, tops, walls, false,
                  0, build.points, edges, 0.0f, 0.0f, &loops, build.bottom, build.closed, false,
                  build.curvePoints, false);
    for (Mesh* mesh : tops) delete mesh;
    auto* root = new Part(QString(), &model);
    root->AddMeshes(walls);
    model.SetRootPart(root);
    fill.BuildFromLoops(loops, true, true, false);
  }

  void CollectResources(Edging& edging, Model& model, std::vector<Resource*>& list) override {
    Model* copy = CollectWalkthroughCopy(model, list);
    if (!copy) return;
    ObjectMaterial& material = edging.GetMaterial().GetMainMaterial();
    for (int part : {WallSweepMesh::kCapPart, WallSweepMesh::kBandPart, WallSweepMesh::kWallPart})
      material.ApplyToMesh(*copy, part);
  }
};

RenderEdgingBody& TheEdgingBodyMaker() {
  static RenderEdgingBody maker;
  return maker;
}

}  // namespace

template <>
EdgingBodyMaker& RenderBodyMaker<EdgingBodyMaker>() {
  return TheEdgingBodyMaker();
}
