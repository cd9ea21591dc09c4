/*
 * Builds, keeps and draws the meshes of accents, and settles the textures and render kind of their
 * pieces. One maker object holds a cache entry per accent: DrawSurface goes through MeshesOf,
 * which rebuilds the meshes when the accent's surface stamp has changed and otherwise refreshes
 * only their draped look. BindPart puts the accent's material on the shader state and then lets
 * ChooseAccentRenderKind pick the final kind. The cache is keyed by the accent's address, so
 * Release has to be called before that address can be used by another accent.
 */
#include "render/bodies/accent_maker.h"

#include <map>
#include <memory>
#include <vector>

#include "core/walkthroughstate.h"
#include "geometry/color.h"
#include "geometry/drawsink.h"
#include "geometry/meshstorage.h"
#include "geometry/pickcontext.h"
#include "objects/paving/accent.h"
#include "objects/paving/accentbody.h"
#include "objects/terrain/terrain.h"
#include "objects/terrain/terrainrebuild.h"
#include "render/bodies/bodymakers.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"

namespace {

// The reach of a vertical pick on a support's surface.
constexpr float kSurfaceReach = 1800.0f;

// The second texture and kind of a draped accent's pieces: the terrain's
// light map while the accent is lit by it, else the plain default texture.
struct DrapedLook {
  // Kind 0 stands for an accent that is not draped; ApplyLook then leaves the material untouched.
  int kind = 0;
  Texture* second = nullptr;
  bool operator==(const DrapedLook&) const = default;
};

DrapedLook LookOf(const AccentObject& accent) {
  DrapedLook look;
  if (!accent.IsDraped()) return look;
  Texture* lightmap = nullptr;
  if (accent.IsTerrainLit())
    if (const Terrain* terrain = FindSceneTerrain()) lightmap = terrain->GetLightmap();
  // The light map is null when the accent is not lit by the terrain, when there is no terrain, or
  // when the terrain has no light map. Kind and second texture follow the same test, so they
  // cannot disagree.
  look.kind = lightmap ? kAccentDrapedLitKind : kAccentDrapedKind;
  look.second = lightmap ? lightmap : GetRenderServices()->GetDefaultTexture();
  return look;
}

void ApplyLook(RenderMaterial& material, const DrapedLook& look) {
  if (look.kind == 0) return;
  material.SetShaderKind(look.kind, false);
  material.SetSecondTexture(look.second);
}

RenderMaterial MaterialFor(AccentObject& accent, const AccentSurface& surface) {
  // The surface's part is also handed to the material below, and BindPart tells border from fill
  // by the material's render class.
  const bool border = surface.part == AccentSurface::kBorderPart;
  // The border is a plain colour; the fill carries the accent's texture,
  // which the accent binds with its own size and angle when drawn.
  RenderMaterial material(ArgbToColor(border ? surface.colour : 0xFFFFFFFFu),
                          border ? QString() : accent.GetMaterial().GetMainMaterial().GetTextureName(),
                          0, surface.part, false);
  ApplyLook(material, LookOf(accent));
  material.SetOwner(accent.GetRef());
  return material;
}

// The top of a support's meshes under a point.
class MeshSupportSurface final : public AccentSupportSurface {
 public:
  // The list is copied but the meshes are not, so they must outlive this surface.
  explicit MeshSupportSurface(const std::vector<Mesh*>& meshes) : meshes_(meshes) {}

  bool HeightAt(const Point3& point, float& height, Point3& normal) const override {
    PickContext context;
    context.Init(Point3(point.x, point.y + kSurfaceReach, point.z),
                 Point3(point.x, point.y - kSurfaceReach, point.z), PickContext::kWantNormal, {},
                 nullptr, nullptr, 2);
    // The meshes share one pick context, so the hit left at the end is the one for the whole
    // support. For a point at y = 100 the ray runs from 1900 down to -1700.
    for (Mesh* mesh : meshes_)
      if (mesh) mesh->Pick(Matrix4(), context, nullptr, nullptr);
    // Without a hit, height and normal keep the values the caller gave them.
    if (!context.hasHit) return false;
    height = context.hitPoint.y;
    normal = context.hitNormal;
    return true;
  }

 private:
  std::vector<Mesh*> meshes_;
};

class RenderAccentDraw final : public AccentBodyMaker {
 public:
  std::shared_ptr<const RenderMaterial> MakeMaterial(AccentObject& accent,
                                                     const AccentSurface& surface) override {
    return std::make_shared<const RenderMaterial>(MaterialFor(accent, surface));
  }

  std::unique_ptr<AccentSupportSurface> MakeMeshSurface(const std::vector<Mesh*>& meshes) override {
    if (meshes.empty()) return nullptr;
    return std::make_unique<MeshSupportSurface>(meshes);
  }

  void DrawSurface(AccentObject& accent, RenderContext& context) override {
    const std::vector<std::unique_ptr<Mesh>>& meshes = MeshesOf(accent);
    if (meshes.empty()) return;
    Device* device = GetDevice();
    // In the walkthrough the terrain's light map is laid over the ground
    // in plan, the whole lot once.
    if (device && accent.IsDraped() && device->Settings().cameraMode != 0 &&
        (device->Settings().walkthroughRunning || WalkthroughRunningInSceneOrApp())) {
      // This has to come before the meshes are drawn. Without a terrain the device keeps the
      // transform it had.
      if (const Terrain* terrain = FindSceneTerrain())
        device->SetWorldToLMapUV(terrain->LightmapTransform());
    }
    // The identity matrix serves because the surfaces' polygons are used with the coordinates they
    // come in.
    for (const std::unique_ptr<Mesh>& mesh : meshes) mesh->Draw(context, Matrix4());
  }

  void BindPart(AccentObject& accent, ShaderState& state, const RenderMaterial& material) override {
    const bool border = material.RenderClass() == AccentSurface::kBorderPart;
    // Apply comes first: the border's texture then replaces the one in slot 0, and the kind,
    // second texture and specular value are read from the state it leaves.
    accent.GetMaterial().Apply(state, material);
    // The border shows its own plain colour.
    if (border) state.SetTexture(0, material.GetTexture());
    AccentKindInputs inputs;
    inputs.kind = state.RenderKind();
    inputs.border = border;
    inputs.draped = accent.IsDraped();
    const Device* device = GetDevice();
    inputs.planView = device && device->Settings().cameraMode == 0;
    Texture* second = state.Texture(1);
    // LookOf puts the default texture in the second slot when there is no light map, so that
    // texture counts as none here.
    inputs.lightmap = second && second != GetRenderServices()->GetDefaultTexture();
    inputs.shininess = state.Specular();
    state.SetRenderKind(ChooseAccentRenderKind(inputs));
  }

  bool IsPlanView(RenderContext& context) const override {
    return context.ViewMode() == kViewModePlan;
  }

  void Release(const AccentObject& accent) override { meshes_.erase(&accent); }

  // The meshes of the accent's current surface, made when it changed.
  const std::vector<std::unique_ptr<Mesh>>& MeshesOf(AccentObject& accent) {
    // The first lookup creates an entry with `made` false. The flag is needed because a first
    // stamp of 0 would otherwise match the empty entry. The returned list stays in place until
    // Release, since a map does not move its entries.
    Entry& entry = meshes_[&accent];
    if (entry.made && entry.stamp == accent.GetSurfaceStamp()) {
      // The draped look follows draping and the light map.
      const DrapedLook look = LookOf(accent);
      if (!(look == entry.look)) {
        entry.look = look;
        // The geometry is still good, so only the materials are changed and the meshes are kept.
        for (const std::unique_ptr<Mesh>& mesh : entry.meshes) ApplyLook(mesh->Material(), look);
      }
      return entry.meshes;
    }
    entry.meshes.clear();
    entry.stamp = accent.GetSurfaceStamp();
    entry.made = true;
    entry.look = LookOf(accent);
    for (const AccentSurface& surface : accent.GetSurfaces()) {
      MeshBuilder builder(true);
      for (const VertexPolygon& polygon : surface.polygons) builder.AddTriangleFan(polygon);
      // A surface whose polygons give no triangles gets no mesh.
      if (builder.TriangleCount() == 0) continue;
      std::vector<Mesh*> made;
      builder.MakeMeshes(made, MaterialFor(accent, surface), true);
      // The builder hands over bare pointers, and the entry takes ownership of them here.
      for (Mesh* mesh : made) entry.meshes.emplace_back(mesh);
    }
    return entry.meshes;
  }

 private:
  struct Entry {
    bool made = false;
    uint32_t stamp = 0;
    DrapedLook look;
    std::vector<std::unique_ptr<Mesh>> meshes;
  };
  std::map<const AccentObject*, Entry> meshes_;
};

RenderAccentDraw& TheAccentBodyMaker() {
  static RenderAccentDraw maker;
  return maker;
}

}  // namespace

int ChooseAccentRenderKind(const AccentKindInputs& inputs) {
  if (!inputs.draped) return inputs.kind;
  // The plan view is tested before the border, so a draped border in plan gets a plan kind too,
  // while in the other views it keeps the kind it came with.
  if (inputs.planView)
    return inputs.kind == kAccentGradientSourceKind ? kAccentPlanGradientKind : kAccentPlanKind;
  if (inputs.border) return inputs.kind;
  const bool shiny = inputs.shininess > 0.00001f;
  // A draped fill with a light map and a shininess of 0.3 gets the lit shiny kind, and with a
  // shininess of 0 the plain lit one.
  if (inputs.lightmap) return shiny ? kAccentDrapedLitShinyKind : kAccentDrapedLitKind;
  return shiny ? kAccentDrapedShinyKind : kAccentDrapedKind;
}

// Code that knows only the AccentBodyMaker interface reaches the one maker, and so the one mesh
// cache, through this specialization.
template <>
AccentBodyMaker& RenderBodyMaker<AccentBodyMaker>() {
  return TheAccentBodyMaker();
}
