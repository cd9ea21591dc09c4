/*
 * Makes, keeps and draws the meshes of accents through a single maker object that the accents
 * reach by SetAccentBodyMaker. DrawSurface goes through MeshesOf, which rebuilds an accent's
 * meshes from its surface polygons only when its surface stamp differs from the stored one.
 * MaterialFor puts the surface's part into each material, and BindPart reads it back as the render
 * class to tell border from fill. Entries are keyed by the accent's address, so Release has to be
 * called before an accent goes away.
 */
#include "render/accentdraw.h"

#include <map>
#include <memory>
#include <vector>

#include "geometry/color.h"
#include "geometry/drawsink.h"
#include "geometry/meshstorage.h"
#include "geometry/pickcontext.h"
#include "objects/paving/accent.h"
#include "objects/paving/accentbody.h"
#include "render/mesh.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"

namespace {

// The reach of a vertical pick on a support's surface.
constexpr float kSurfaceReach = 1800.0f;

RenderMaterial MaterialFor(AccentObject& accent, const AccentSurface& surface) {
  const bool border = surface.part == AccentSurface::kBorderPart;
  // The border is a plain colour; the fill carries the accent's texture,
  // which the accent binds with its own size and angle when drawn.
  RenderMaterial material(ArgbToColor(border ? surface.colour : 0xFFFFFFFFu),
                          border ? QString() : accent.GetMaterial().GetMainMaterial().GetTextureName(),
                          0, surface.part, false);
  material.SetOwner(accent.GetRef());
  return material;
}

// The top of a support's meshes under a point.
class MeshSupportSurface final : public AccentSupportSurface {
 public:
  explicit MeshSupportSurface(const std::vector<Mesh*>& meshes) : meshes_(meshes) {}

  // Writes height and normal only on a hit; on false the caller's values stay as they were.
  bool HeightAt(const Point3& point, float& height, Point3& normal) const override {
    PickContext context;
    // The pick line runs from 1800 above the point to 1800 below it: for y = 100 it spans 1900
    // down to -1700.
    context.Init(Point3(point.x, point.y + kSurfaceReach, point.z),
                 Point3(point.x, point.y - kSurfaceReach, point.z), PickContext::kWantNormal, {},
                 nullptr, nullptr, 2);
    for (Mesh* mesh : meshes_)
      if (mesh) mesh->Pick(Matrix4(), context, nullptr, nullptr);
    if (!context.hasHit) return false;
    height = context.hitPoint.y;
    normal = context.hitNormal;
    return true;
  }

 private:
  // The list is copied but the meshes are not owned, so they must outlive this surface.
  std::vector<Mesh*> meshes_;
};

class RenderAccentDraw final : public AccentBodyMaker {
 public:
  std::shared_ptr<const RenderMaterial> MakeMaterial(AccentObject& accent,
                                                     const AccentSurface& surface) override {
    return std::make_shared<const RenderMaterial>(MaterialFor(accent, surface));
  }

  std::unique_ptr<AccentSupportSurface> MakeMeshSurface(const std::vector<Mesh*>& meshes) override {
    // No meshes gives null rather than a surface that never hits, so callers must test the result.
    if (meshes.empty()) return nullptr;
    return std::make_unique<MeshSupportSurface>(meshes);
  }

  void DrawSurface(AccentObject& accent, RenderContext& context) override {
    for (const std::unique_ptr<Mesh>& mesh : MeshesOf(accent)) mesh->Draw(context, Matrix4());
  }

  void BindPart(AccentObject& accent, ShaderState& state, const RenderMaterial& material) override {
    if (material.RenderClass() == AccentSurface::kBorderPart) {
      // The border's own plain colour, as the material holds it.
      state.SetTextureMatrices(Matrix4(), Matrix4());
      state.SetTexture(0, material.GetTexture());
      state.SetTexture(1, material.SecondTexture());
      state.SetColour(material.Colour());
      state.SetSpecular(0.0f);
      state.SetRenderKind(material.RenderKind());
      return;
    }
    accent.GetMaterial().Apply(state, material);
  }

  bool IsPlanView(RenderContext& context) const override {
    return context.ViewMode() == kViewModePlan;
  }

  // Frees the accent's meshes too. A leftover entry could be taken for that of a new accent at the
  // same address with an equal stamp.
  void Release(const AccentObject& accent) override { meshes_.erase(&accent); }

  // The meshes of the accent's current surface, made when it changed.
  const std::vector<std::unique_ptr<Mesh>>& MeshesOf(AccentObject& accent) {
    Entry& entry = meshes_[&accent];
    if (entry.made && entry.stamp == accent.GetSurfaceStamp()) return entry.meshes;
    entry.meshes.clear();
    entry.stamp = accent.GetSurfaceStamp();
    entry.made = true;
    for (const AccentSurface& surface : accent.GetSurfaces()) {
      MeshBuilder builder(true);
      for (const VertexPolygon& polygon : surface.polygons) builder.AddTriangleFan(polygon);
      // A surface without triangles adds no mesh, but the entry still counts as made and is not
      // tried again until the stamp changes.
      if (builder.TriangleCount() == 0) continue;
      std::vector<Mesh*> made;
      builder.MakeMeshes(made, MaterialFor(accent, surface), true);
      // The entry takes ownership of the raw pointers here; clearing or erasing it deletes the
      // meshes.
      for (Mesh* mesh : made) entry.meshes.emplace_back(mesh);
    }
    return entry.meshes;
  }

 private:
  struct Entry {
    // Tells a new entry from a built one: without it an accent whose stamp is 0 would match the
    // initial 0 and never get its meshes.
    bool made = false;
    uint32_t stamp = 0;
    std::vector<std::unique_ptr<Mesh>> meshes;
  };
  std::map<const AccentObject*, Entry> meshes_;
};

RenderAccentDraw& TheAccentDraw() {
  static RenderAccentDraw maker;
  return maker;
}

}  // namespace

void RegisterAccentDraw() { SetAccentBodyMaker(&TheAccentDraw()); }

void UnregisterAccentDraw() {
  if (GetAccentBodyMaker() == &TheAccentDraw()) SetAccentBodyMaker(nullptr);
}
