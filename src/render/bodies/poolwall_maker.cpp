// The rendering layer's side of the pool wall's body
// (objects/water/poolwallbody.h): the wall's model taken by name from the
// model manager, its footprint, and the sweep of its path (WallSweepMesh)
// into the model's "coping", "tile" and "wall" parts.
//
// The application registers it once at start-up with the other scene
// renderers (RegisterSceneRenderers) and takes it back at shut-down. Until
// then walls have no model and no footprint.

#include "render/bodies/bodymakers.h"

#include <vector>

#include "core/resource.h"
#include "objects/water/poolwall.h"
#include "objects/water/poolwallbody.h"
#include "render/fillmesh.h"
#include "render/mesh.h"
#include "render/meshpick.h"
#include "render/model.h"
#include "render/modelbody.h"
#include "render/part.h"
#include "render/texture.h"
#include "render/wallsweepmesh.h"

namespace {

Texture* PoolWallAsTexture(Resource* resource) { return dynamic_cast<Texture*>(resource); }

// A named child of the root holding the meshes.
void AddNamedPart(Part& root, Model& model, const char* name, const std::vector<Mesh*>& meshes) {
  auto* part = new Part(QString::fromLatin1(name), &model);
  part->AddMeshes(meshes);
  root.AddChild(part);
}

class RenderPoolWallBody final : public RenderModelBody<PoolWallBodyMaker> {
 public:
  void Build(PoolWall& wall, const PoolWallBuild& build, Model& model,
             FillMesh& footprint) override {
    std::vector<Mesh*> coping;
    std::vector<Mesh*> tile;
    std::vector<Mesh*> faces;
    std::vector<std::vector<Point3>> loops;
    if (build.points.size() >= 2) {
      // The meshes' materials are owned by the wall, which binds its three
      // materials to them (PoolWall::BindPartMaterial); the textures given
      // here are what the meshes carry on their own.
      Texture* copingTexture =
          PoolWallAsTexture(wall.GetCopingMaterial().GetMainMaterial().GetTexture());
      Texture* tileTexture = PoolWallAsTexture(wall.GetTileMaterial().GetTexture());
      Texture* wallTexture = PoolWallAsTexture(wall.GetWallMaterial().GetTexture());
      WallSweepMesh sweeper;
      sweeper.Build(&wall, copingTexture, build.width, tileTexture, build.tileSize, wallTexture,
                    coping, tile, faces, build.addTile, static_cast<int>(build.copingType),
                    build.points, build.copingBytes, build.copingHeight, build.copingOverhang,
                    &loops, build.footHeight, build.closed, build.updating, build.cornerBytes,
                    build.singleTile);
    }
    auto* root = new Part(QString(), &model);
    if (!coping.empty()) AddNamedPart(*root, model, "coping", coping);
    if (!tile.empty()) AddNamedPart(*root, model, "tile", tile);
    AddNamedPart(*root, model, "wall", faces);
    model.SetRootPart(root);
    footprint.BuildFromLoops(loops, true, true, false);
  }

  void CollectResources(PoolWall& wall, Model& model, std::vector<Resource*>& list) override {
    Model* copy = CollectWalkthroughCopy(model, list);
    if (!copy) return;
    ObjectMaterial& wallMaterial = wall.GetWallMaterial();
    wallMaterial.ApplyToMesh(*copy, kWallPart);
    wall.GetTileMaterial().ApplyToMesh(*copy, kTilePart);
    if (wall.GetCopingType() == PoolWall::kCopingSeamless) {
      wallMaterial.ApplyToMesh(*copy, kCopingPart);
    } else {
      ObjectMaterial& coping = wall.GetCopingMaterial().GetMainMaterial();
      coping.ApplyToMesh(*copy, kCopingPart);
      coping.ApplyToMesh(*copy, kRoughCopingPart);
    }
  }

  void CollectAreas(Model& model, std::vector<PoolWallArea>& out) override {
    // Every face of the tile band; only the coping's faces turned up.
    constexpr int kEveryFace = 3;
    constexpr int kUpwardFaces = 1;
    std::vector<MaterialsListEntry> entries{MaterialsListEntry{kTilePart, kEveryFace, {}},
                                            MaterialsListEntry{kCopingPart, kUpwardFaces, {}}};
    model.AddToMaterialsList(entries);
    for (const MaterialsListEntry& entry : entries)
      for (const MaterialsListArea& area : entry.areas)
        out.push_back(PoolWallArea{entry.materialId, area.textureName, area.area});
  }
};

RenderPoolWallBody& ThePoolWallBodyMaker() {
  static RenderPoolWallBody maker;
  return maker;
}

}  // namespace

template <>
PoolWallBodyMaker& RenderBodyMaker<PoolWallBodyMaker>() {
  return ThePoolWallBodyMaker();
}
