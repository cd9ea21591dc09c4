// The rendering layer's ObjectRenderer and SceneRenderer, and the model
// maker of the primitives (GeomModelMaker): each operation forwards to the
// render context, the model or the device; the plan grid is drawn from the
// settings' description of it (RenderContextSettings::planGrid). What has no
// drawing of its own in this layer yet (the outlines and ids of plan fills,
// the terrain's overlay, running effects, screen polylines, the id pass and
// overlay check of the device) does nothing.

#include "render/scenerenderers.h"

#include <QString>
#include <algorithm>
#include <vector>

#include "core/geomobj.h"
#include "core/object.h"
#include "core/resource.h"
#include "core/scenehooks.h"
#include "core/viewmaterial.h"
#include "geometry/drawsink.h"
#include "geometry/vertex.h"
#include "objects/plan/logooverlay.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainlod.h"
#include "render/actorhooks.h"
#include "render/attachedmeshes.h"
#include "render/bodies/bodymakers.h"
#include "render/device.h"
#include "render/fencegateparts.h"
#include "render/fillmesh.h"
#include "render/heightmappicture.h"
#include "render/lightcones.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/photomodels_render.h"
#include "render/photorender.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/slopeoverlay.h"
#include "render/terrainground.h"
#include "render/terrainlightbake.h"
#include "render/terrainoutlines.h"
#include "render/terrainrender.h"
#include "render/walltrimcolour.h"

namespace {

WalkthroughEffectDrawer gEffectDrawer = nullptr;

// The grid follows the ground this many samples to a ground cell: close
// enough that the few inches its straight pieces cut across a bend of the
// drawn ground stay under the grid's lift.
constexpr float kGridSamplesPerCell = 4.0f;

// The height of the ground as the terrain drew it this frame: each tile at
// its draw level, a vertex every TerrainLevelStep cells and each quad cut
// along its (i, j)-(i + 1, j + 1) diagonal, so that a line on it meets the
// very triangles on the screen (a coarse tile lies above the true ground
// where it bends upwards). Where no tile was drawn, the finest ground.
float DrawnGroundHeight(const Terrain& ground, float x, float z) {
  const float cellX = ground.CellSizeX();
  const float cellZ = ground.CellSizeZ();
  const int perRow = ground.TilesPerRow();
  const int perColumn = ground.TilesPerColumn();
  const float gx = cellX > 0.0f ? x / cellX : -1.0f;
  const float gz = cellZ > 0.0f ? z / cellZ : -1.0f;
  // Compared as floats first, so that a far point cannot overflow a cast.
  if (!(gx >= 0.0f && gz >= 0.0f &&
        gx < static_cast<float>(perRow) * static_cast<float>(kTerrainTileCells) &&
        gz < static_cast<float>(perColumn) * static_cast<float>(kTerrainTileCells)) ||
      ground.Tiles().size() < static_cast<size_t>(perRow) * static_cast<size_t>(perColumn)) {
    return ground.GetInterpolatedHeight(Point3(x, 0.0f, z));
  }
  const int cellColumn = static_cast<int>(gx);
  const int cellRow = static_cast<int>(gz);
  const int tileColumn = cellColumn / kTerrainTileCells;
  const int tileRow = cellRow / kTerrainTileCells;
  const int level = ground.Tiles()[static_cast<size_t>(tileRow * perRow + tileColumn)].drawLevel;
  if (level > kTerrainFinestLevel) return ground.GetInterpolatedHeight(Point3(x, 0.0f, z));
  const int step = TerrainLevelStep(level);
  const int column = cellColumn - (cellColumn - tileColumn * kTerrainTileCells) % step;
  const int row = cellRow - (cellRow - tileRow * kTerrainTileCells) % step;
  if (column + step >= ground.VerticesPerRow() || row + step >= ground.VerticesPerColumn()) {
    return ground.GetInterpolatedHeight(Point3(x, 0.0f, z));
  }
  auto height = [&ground](int c, int r) {
    return static_cast<float>(ground.Heights()[ground.VertexIndex(c, r)]) / 16.0f;
  };
  const float fx = (gx - static_cast<float>(column)) / static_cast<float>(step);
  const float fz = (gz - static_cast<float>(row)) / static_cast<float>(step);
  const float h00 = height(column, row);
  const float h11 = height(column + step, row + step);
  if (fx >= fz) {
    const float h10 = height(column + step, row);
    return h00 + fx * (h10 - h00) + fz * (h11 - h10);
  }
  const float h01 = height(column, row + step);
  return h00 + fz * (h01 - h00) + fx * (h11 - h01);
}

// Line lists in their own vertex colours.
constexpr int kLineKind = 64;
// The colour of diagnostic screen text.
constexpr uint32_t kScreenTextColour = 0xFFFFFFFFu;
// The interface picture that fills selected faces.
constexpr char kSelectedFacePicture[] = "data\\ui\\SelTri.tga";

// Draws in world space for the life of the guard, then puts the world
// matrix back: the scene's overlays are world lines and boxes, not drawn
// under the matrix of whatever drew last.
class WorldSpace {
 public:
  explicit WorldSpace(RenderContext& context) : context_(context), saved_(context.WorldMatrix()) {
    context_.SetWorldMatrix(Matrix4());
  }
  ~WorldSpace() { context_.SetWorldMatrix(saved_); }
  WorldSpace(const WorldSpace&) = delete;
  WorldSpace& operator=(const WorldSpace&) = delete;

 private:
  RenderContext& context_;
  Matrix4 saved_;
};

// The view being drawn, as the device's settings record it (the view that
// the context of the pass reads too); the perspective view without a device.
int CurrentViewMode() {
  if (const Device* device = GetDevice()) return device->Settings().cameraMode;
  return kViewModePerspective;
}

class RenderObjectRenderer final : public ObjectRenderer {
 public:
  // Object bounds are world boxes, whatever the world matrix of the moment.
  bool IsBoxVisible(RenderContext& context, const BoundingBox& box) override {
    return context.IsBoxVisible(box, false);
  }
  // The view kinds of objects and the context's view modes share their
  // numbers (plan 0, perspective 2).
  int GetViewKind(RenderContext& context) const override { return context.ViewMode(); }
  // An id pass draws the view on the screen: the device's view.
  int GetViewKind(IdBuffer&) const override { return CurrentViewMode(); }
  float GetCameraHeight(RenderContext& context) const override {
    return context.EyePosition().y;
  }
  void QueueDeferred(RenderContext& context, float depthKey, Object& object, bool fill,
                     bool outline) override {
    auto* entry = new DeferredRenderObject(object, fill, outline);
    entry->depthKey = depthKey;
    const Device* device = GetDevice();
    entry->greyFlag = device != nullptr && device->GetGreyFlag();
    context.AddDeferred(entry);
  }
  // The fill is on while the material shows a plan appearance of its own
  // (its custom view); its transparency is the plan transparency, kept
  // within 0 to 100; the outline is drawn when the plan line style has a
  // line type.
  PlanAppearance DescribeAppearance(const ViewMaterial& appearance) const override {
    PlanAppearance plan;
    plan.fillOn = appearance.IsCustomView();
    plan.transparency = std::clamp(appearance.GetPlanTransparency(), 0.0f, 100.0f);
    plan.hasOutline = appearance.GetPlanLineStyle().type != 0;
    return plan;
  }
  void DrawRectOutline(RenderContext& context, const ScreenRect& rect, bool highlight) override {
    context.DrawRectOutline(rect, highlight);
  }
  // The corners are world positions: drawn under the identity world matrix.
  void DrawSelectedFace(RenderContext& context, const Point3 (&corners)[3], int kind) override {
    std::vector<Vertex> vertices(3);
    for (int k = 0; k < 3; ++k) {
      vertices[k] = Vertex{corners[k].x, corners[k].y, corners[k].z, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    }
    RenderServices* services = GetRenderServices();
    Texture* picture =
        services ? services->GetTexture(QString::fromLatin1(kSelectedFacePicture), true) : nullptr;
    WorldSpace world(context);
    context.DrawTexturedFan32(vertices, picture, kind);
  }

  void DrawModel(RenderContext& context, Model& model) override { model.Draw(context); }
  void DrawModelIds(IdBuffer& buffer, Model& model) override { model.DrawIds(buffer); }
  void DrawModelShadow(RenderContext& context, Model& model) override {
    model.DrawShadow(context);
  }

  // The plan fill in the object's plan appearance (a gradient laid once
  // over the object's bounds).
  void DrawFill(RenderContext& context, FillMesh& fill, const ViewMaterial& appearance,
                const BoundingBox& bounds, float height, bool atOnce) override {
    fill.DrawObjectMaterial(context, appearance, bounds, height, atOnce);
  }
  void DrawFillOutlines(RenderContext&, FillMesh&, const ViewMaterial&, float) override {}
  void DrawFillIds(IdBuffer&, FillMesh&, const ViewMaterial&, float) override {}
  // The id buffer refuses nothing: what it draws is clipped by the pass.
  bool IdBufferAccepts(IdBuffer&, const BoundingBox&) override { return true; }
  // Drawn in the appearance's line style, which no object type carries yet.
  void DrawShapeOutline(RenderContext&, const Shape&, const ViewMaterial&) override {}
};

class RenderSceneRenderer final : public SceneRenderer {
 public:
  // The device knows no id pass and no overlay check yet.
  bool IsIdPass(RenderContext&) const override { return false; }
  bool IsOverlayCheck(RenderContext&) const override { return false; }
  bool IsOffscreen(RenderContext&) const override {
    const Device* device = GetDevice();
    return device != nullptr && device->IsOffscreen();
  }
  // The view pass of a device that draws to its window (not off-screen).
  bool DrawsToScreen(RenderContext& context) const override {
    const Device* device = GetDevice();
    return device != nullptr && !device->IsOffscreen() &&
           context.PassKind() == RenderContext::kPassView;
  }

  int GetPassKind(RenderContext& context) const override { return context.PassKind(); }
  void FlushDeferred(RenderContext& context) override { context.FlushDeferred(); }
  bool SetDisabledLayerColouring(bool on) override {
    Device* device = GetDevice();
    if (device == nullptr) return false;
    const bool previous = device->GetGreyFlag();
    device->SetGreyFlag(on);
    return previous;
  }
  bool LeavesTerrainOut(RenderContext& context, Object& terrain) const override {
    if (context.PassKind() != RenderContext::kPassRefraction) return false;
    const auto* ground = dynamic_cast<const Terrain*>(&terrain);
    return ground != nullptr && ground->GetRefractionDraw() == 0;
  }
  // The grid of the settings over the terrain outside the walkthrough and
  // the picture renderer's masking pass: the screen grid on the screen, the
  // printed grid in pictures and prints (what the device renders off-screen
  // or as a picture). Never into a shadow map, and not into a refraction
  // render while the terrain stays out of it.
  void DrawPlanGrid(RenderContext& context, Object& terrain) override {
    const Device* device = GetDevice();
    if (device == nullptr || context.PassKind() == RenderContext::kPassShadow) return;
    if (context.PassKind() == RenderContext::kPassRefraction) {
      const auto* ground = dynamic_cast<const Terrain*>(&terrain);
      if (ground != nullptr && ground->GetRefractionDraw() == 0) return;
    }
    const ObjectScene* scene = GetObjectScene();
    if (scene != nullptr && scene->IsWalkthroughRunning()) return;
    // The picture renderer's masking pass draws depth only.
    if (CurrentTerrainDrawSettings().maskingPass) return;
    const auto& source = GetRenderContextSettings().planGrid;
    PlanGrid grid;
    const bool printing = device->IsOffscreen() || device->GetPictureOutput();
    if (!source || !source(printing, grid)) return;
    grid.lot = terrain.GetBounds();
    // The lines follow the ground as it is drawn, so that raised ground
    // does not hide them.
    if (const auto* ground = dynamic_cast<const Terrain*>(&terrain)) {
      grid.groundHeight = [ground](float x, float z) { return DrawnGroundHeight(*ground, x, z); };
      grid.groundStep =
          std::min(ground->CellSizeX(), ground->CellSizeZ()) / kGridSamplesPerCell;
    }
    context.DrawPlanGrid(grid);
  }
  // The application's logo, where its settings show it: over the view
  // itself, never into a reflection, refraction or shadow render.
  void DrawLogo(RenderContext& context) override {
    if (context.PassKind() != RenderContext::kPassView) return;
    if (LogoOverlay* logo = GetLogoOverlay()) logo->Draw(context);
  }
  // No terrain and no effect list in this layer yet.
  void DrawTerrainOverlay(RenderContext&, Object&) override {}
  void DrawEffects(RenderContext& context) override {
    if (gEffectDrawer) gEffectDrawer(context);
  }
  // The context has no screen line strip yet.
  void DrawScreenPolyline(RenderContext&, const Point2*, int) override {}
  void DrawMarkerLines(RenderContext& context, const MarkerVertex* vertices, int count) override {
    static_assert(sizeof(MarkerVertex) == sizeof(LineVertex));
    if (vertices == nullptr || count < 2) return;
    std::vector<LineVertex> lines;
    lines.reserve(static_cast<size_t>(count));
    for (int i = 0; i + 1 < count; i += 2) {
      for (const MarkerVertex& v : {vertices[i], vertices[i + 1]}) {
        lines.push_back(LineVertex{v.point.x, v.point.y, v.point.z, v.colour});
      }
    }
    WorldSpace world(context);
    context.DrawLineList(lines.data(), static_cast<int>(lines.size()), kLineKind);
  }
  void DrawBoxEdges(RenderContext& context, const BoundingBox& box, uint32_t colour) override {
    WorldSpace world(context);
    context.DrawBoxEdges(box, colour);
  }
  void DrawScreenText(RenderContext& context, int x, int y, const QString& text) override {
    context.DrawScreenTextAt(x, y, text, kScreenTextColour);
  }
};

// The primitives' models: taken from the application's model manager by
// name (one of that name is emptied and used again), or made and owned
// here when there is no manager.
class RenderGeomModelMaker final : public GeomModelMaker {
 public:
  Model* TakeModel(const QString& name) override { return models_.Take(name); }
  void ReleaseModel(Model* model) override { models_.Release(model); }

  void BuildModel(Model& model, const GeomMesh& mesh, Control& owner) override {
    auto* root = new Part(QString(), &model);
    model.SetRootPart(root);
    auto* part = new Part(mesh.partName, &model);
    root->AddChild(part);
    const int vertexCount = static_cast<int>(mesh.vertices.size());
    const int indexCount = static_cast<int>(mesh.indices.size());
    if (vertexCount == 0 || indexCount < 3) return;
    // White and opaque; the owner binds its texture and texture matrix.
    RenderMaterial material(Color4(1.0f, 1.0f, 1.0f, 1.0f), static_cast<Texture*>(nullptr), 0, 0,
                            0, false);
    material.SetOwner(ControlRef(&owner));
    part->AddMesh(new Mesh(mesh.vertices.data(), mesh.indices.data(), 0, vertexCount, indexCount,
                           material, nullptr));
  }

  void PlaceModel(Model& model, const Matrix4& root) override { model.SetRootMatrix(root); }

  bool GetScreenRect(Model& model, ScreenRect& out) override {
    return model.GetScreenRect(&out, nullptr);
  }

  // The walkthrough's copy, once per listing pass (the pass's copies share
  // the frame's time in their names).
  Model* CollectCopy(Model& model, std::vector<Resource*>& list) override {
    std::vector<Model*> listed;
    for (Resource* resource : list)
      if (auto* known = dynamic_cast<Model*>(resource)) listed.push_back(known);
    const size_t before = listed.size();
    Model* copy = CollectModelCopy(listed, model, ResMgr::CurrentFrameTime());
    for (size_t i = before; i < listed.size(); ++i) list.push_back(listed[i]);
    return copy;
  }
  void AddToLightmap(Model& model, LMapMgr& builder) override { model.AddToLightmap(builder); }
  void ClearLightmaps(Model& model) override { model.ClearLightmaps(); }

 private:
  NamedModels models_;
};

RenderGeomModelMaker& TheGeomModelMaker() {
  static RenderGeomModelMaker maker;
  return maker;
}

RenderObjectRenderer& TheObjectRenderer() {
  static RenderObjectRenderer renderer;
  return renderer;
}

RenderSceneRenderer& TheSceneRenderer() {
  static RenderSceneRenderer renderer;
  return renderer;
}

}  // namespace

void DeferredRenderObject::Draw(RenderContext& context) {
  if (fill_) object_.DrawOnTerrain(context, true);
  if (outline_) object_.DrawFootprint(context);
}

template <>
GeomModelMaker& RenderBodyMaker<GeomModelMaker>() {
  return TheGeomModelMaker();
}

void RegisterSceneRenderers() {
  SetObjectRenderer(&TheObjectRenderer());
  SetSceneRenderer(&TheSceneRenderer());
  RegisterBodyMakers();
  RegisterTerrainRender();
  RegisterAttachedMeshes();
  RegisterFenceGateParts();
  RegisterLightCones();
  RegisterActorHooks();
  RegisterPhotoRender();
  RegisterPhotoModelServices();
  RegisterWallTrim();
  RegisterTerrainLighting();
  InstallSlopeOverlay();
  InstallHeightMapPictureReader();
  RegisterTerrainOutlines();
}

WalkthroughEffectDrawer SetWalkthroughEffectDrawer(WalkthroughEffectDrawer drawer) {
  const WalkthroughEffectDrawer previous = gEffectDrawer;
  gEffectDrawer = drawer;
  return previous;
}

void UnregisterSceneRenderers() {
  if (GetObjectRenderer() == &TheObjectRenderer()) SetObjectRenderer(nullptr);
  if (&GetSceneRenderer() == &TheSceneRenderer()) SetSceneRenderer(nullptr);
  UnregisterBodyMakers();
  UnregisterTerrainRender();
  UnregisterAttachedMeshes();
  UnregisterFenceGateParts();
  UnregisterLightCones();
  UnregisterActorHooks();
  UnregisterPhotoRender();
  UnregisterPhotoModelServices();
  UnregisterWallTrim();
  UnregisterTerrainLighting();
  UninstallSlopeOverlay();
  UninstallHeightMapPictureReader();
  UnregisterTerrainOutlines();
}
