// The rendering layer's side of the pool decking's body
// (objects/water/pooldeckingbody.h): the decking's model taken by name from
// the model manager, its plan fill, the coping builder's meshes put into
// the model's parts ("coping", "top", "tile" and the further faces), the
// untrimmed deck surface kept for the accent trim, the measured area's
// highlight, and the model drawn with stencil 0 where it lies among pools.
//
// The application registers it once at start-up with the other scene
// renderers (RegisterSceneRenderers) and takes it back at shut-down.

#include "render/bodies/bodymakers.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "core/control.h"
#include "core/renderbatch.h"
#include "core/resource.h"
#include "geometry/matrix4.h"
#include "objects/water/pooldecking.h"
#include "objects/water/pooldeckingbody.h"
#include "render/coping.h"
#include "render/device.h"
#include "render/fillmesh.h"
#include "render/mesh.h"
#include "render/meshpick.h"
#include "render/model.h"
#include "render/modelbody.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/renderstates.h"
#include "render/texture.h"

namespace {

Texture* AsTexture(Resource* resource) { return dynamic_cast<Texture*>(resource); }

// Materials-list area kinds: faces turned up (normal y at least 0.5), and
// every face.
constexpr int32_t kAreaFacingUp = 1;
constexpr int32_t kAreaAllFaces = 3;

class RenderPoolDeckingBody final : public RenderModelBody<PoolDeckingBodyMaker> {
 public:
  void Build(PoolDecking& decking, const PoolDeckingBuild& build, Model& model,
             PoolDeckingBuildResult& out) override {
    CopingRequest request;
    request.paths = build.paths;
    request.keepFlags = build.copingFlags;
    request.cornerFlags = build.cornerMarks;
    // The meshes carry the textures on their own; the decking binds its
    // three materials to them when drawn (PoolDecking::BindPartMaterial).
    request.surfaceTexture = AsTexture(decking.MainMaterial().GetTexture());
    request.copingTexture = AsTexture(decking.GetCopingMaterial().GetMainMaterial().GetTexture());
    request.tileTexture = AsTexture(decking.GetTileMaterial().GetTexture());
    request.surfacePartId = PoolDecking::kSurfacePart;
    request.top = build.top;
    request.depth = build.height;
    request.copingType = build.copingType;
    request.copingLength = build.copingWidth;
    request.copingHeight = build.copingHeight;
    request.copingOverhang = build.copingOverhang;
    request.addTile = build.addTile;
    request.tileSize = build.tileSize;
    request.tileScaleRule = build.singleTile;
    request.cuttingSolids = build.solids;
    if (build.measure) request.holes = &build.poolHoles;

    std::vector<Mesh*> top;
    std::vector<Mesh*> faces;
    std::vector<Mesh*> coping;
    std::vector<Mesh*> tile;
    std::vector<Mesh*> flat;
    CopingOutput output;
    output.surfaces = &top;
    output.faces = &faces;
    output.coping = &coping;
    output.tile = &tile;
    output.edgeLines = &out.copingLines;
    if (build.measure) {
      output.area = &out.area;
      output.perimeter = &out.perimeter;
      output.outline = &out.perimeterLines;
      output.flatCopy = &flat;
    }
    BuildCoping(&decking, request, output);

    State& state = states_[&model];
    state.topCopies.clear();
    if (build.measure) {
      state.highlight.clear();
      for (Mesh* mesh : flat) state.highlight.emplace_back(mesh);
    }

    for (Mesh* mesh : top) state.topCopies.push_back(mesh->Clone());

    // One child part for each kind of mesh made.
    auto* root = new Part(QString(), &model);
    const std::pair<QString, const std::vector<Mesh*>*> parts[] = {
        {QStringLiteral("coping"), &coping},
        {QStringLiteral("top"), &top},
        {QStringLiteral("tile"), &tile},
        {QString(), &faces}};
    for (const auto& [name, meshes] : parts) {
      if (meshes->empty()) continue;
      auto* part = new Part(name, &model);
      part->AddMeshes(*meshes);
      root->AddChild(part);
    }
    model.SetRootPart(root);
    out.hasTop = !top.empty();
  }

  void ReleaseModel(Model* model) override {
    states_.erase(model);
    RenderModelBody<PoolDeckingBodyMaker>::ReleaseModel(model);
  }

  void BuildFill(FillMesh& fill, const std::vector<Point3>& loop, bool closed) override {
    fill.BuildFromLoop(loop, closed, true, false);
  }

  void AddToRenderBatch(Model& model, RenderBatch& batch) override { batch.AddModel(model); }

  void CollectResources(PoolDecking& decking, Model& model,
                        std::vector<Resource*>& list) override {
    Model* copy = CollectWalkthroughCopy(model, list);
    if (!copy) return;
    decking.MainMaterial().ApplyToMesh(*copy, PoolDecking::kSurfacePart);
    decking.GetTileMaterial().ApplyToMesh(*copy, PoolDecking::kTilePart);
    ObjectMaterial& coping = decking.GetCopingMaterial().GetMainMaterial();
    coping.ApplyToMesh(*copy, PoolDecking::kCopingPart);
    coping.ApplyToMesh(*copy, PoolDecking::kRoughCopingPart);
  }

  void CollectSurfaceAreas(Model& model, const std::vector<int>& ids,
                           const std::vector<int>& upward,
                           std::vector<PoolDeckingSurfaceArea>& out) override {
    std::vector<MaterialsListEntry> entries;
    for (int id : ids) {
      const bool up = std::find(upward.begin(), upward.end(), id) != upward.end();
      entries.push_back(MaterialsListEntry{id, up ? kAreaFacingUp : kAreaAllFaces, {}});
    }
    model.AddToMaterialsList(entries);
    for (const MaterialsListEntry& entry : entries)
      for (const MaterialsListArea& area : entry.areas)
        out.push_back(
            PoolDeckingSurfaceArea{entry.materialId, area.area, area.owner, area.textureName});
  }

  // ---- Drawing.

  void DrawModel(RenderContext& context, Model& model, bool stencilZero) override {
    Device* device = GetDevice();
    const bool stencil = stencilZero && device && !device->IsLowEnd();
    // Where the deck is drawn the pools' openings are closed again.
    if (stencil) device->SetStencil(1, kCmpAlways, kStencilReplace, 0);
    model.Draw(context);
    if (stencil) device->SetStencil(0, -1, -1, -1);
  }

  void DrawAreaHighlight(RenderContext& context, Model& model) override {
    const auto found = states_.find(&model);
    if (found == states_.end()) return;
    const Matrix4 identity;
    for (const std::unique_ptr<Mesh>& mesh : found->second.highlight) mesh->Draw(context, identity);
  }

  void ClearAreaHighlight(Model& model) override {
    const auto found = states_.find(&model);
    if (found != states_.end()) found->second.highlight.clear();
  }

  void DrawLines(RenderContext& context, const std::vector<std::vector<Point3>>& lines,
                 uint32_t colour, float width) override {
    LineStyle style;
    style.type = 1;
    style.width = width;
    style.join = 0;
    style.colour = colour;
    for (const std::vector<Point3>& line : lines) {
      if (line.size() < 2) continue;
      const float height = line.front().y;
      context.DrawPolyline(style, line, true, true, height);
    }
  }

  // ---- Accents.

  bool HasTopPart(Model& model) override {
    return model.FindPart(QStringLiteral("top")) != nullptr;
  }

  void RestoreTop(Model& model) override {
    Part* part = model.FindPart(QStringLiteral("top"));
    if (!part) return;
    part->DeleteMeshes();
    const auto found = states_.find(&model);
    if (found == states_.end()) return;
    std::vector<Mesh*> copies;
    for (const std::unique_ptr<Mesh>& mesh : found->second.topCopies)
      copies.push_back(mesh->Clone().release());
    part->AddMeshes(copies);
  }

 private:
  // What one decking's model keeps beside its parts: untrimmed copies of
  // the deck surface and the measured area's highlight.
  struct State {
    std::vector<std::unique_ptr<Mesh>> topCopies;
    std::vector<std::unique_ptr<Mesh>> highlight;
  };

  std::map<const Model*, State> states_;
};

}  // namespace

template <>
PoolDeckingBodyMaker& RenderBodyMaker<PoolDeckingBodyMaker>() {
  static RenderPoolDeckingBody maker;
  return maker;
}
