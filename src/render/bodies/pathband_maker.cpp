/*
 * Lofts a flat band between two rails along a garden path and sets the texture matrices it is
 * drawn with. LoftBand pairs the rails point by point, sweeps the profile from PathBandProfile
 * along them and clips the result through InsideOutline. BindDirectionBand works apart from that
 * at draw time, reading the matrices from the path's current ground material, so they are not part
 * of the lofted meshes.
 */
#include "render/bodies/pathband_maker.h"

#include "core/objectmaterial.h"
#include "core/viewmaterial.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/planoutline.h"
#include "objects/paving/gardenpath.h"
#include "render/bodies/bodymakers.h"
#include "render/device.h"
#include "render/loftmeshes.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"

namespace {

// Texture tiles are 36 inches along the band and across it.
constexpr float kTextureTile = 36.0f;

// The path's outline as a solid that keeps what lies inside it.
class InsideOutline final : public PolygonSolid {
 public:
  explicit InsideOutline(const PlanOutline& outline) : outline_(outline) {}
  void Classify(const std::vector<Vertex>& polygon, std::vector<std::vector<Vertex>>& kept,
                std::vector<std::vector<Vertex>>* dropped, int) const override {
    outline_.ClipPolygon(polygon, kept, dropped, PlanOutline::kKeepInside);
  }

 private:
  // Held by reference, so the outline must outlive this object; LoftBand keeps both within a
  // single call.
  const PlanOutline& outline_;
};

class RenderPathBand final : public PathBandMaker {
 public:
  void LoftBand(Path& path, const PathDirectionBand& band, const PlanOutline& clip,
                std::vector<Mesh*>& meshes) override {
    const float width = path.GetDirectionWidth();
    // Written as a negated comparison so that a NaN width is turned away along with zero and
    // negative ones. The rails need at least two points and equal counts; otherwise no mesh is
    // added.
    if (!(width > 0.0f) || band.inner.size() < 2 || band.inner.size() != band.outer.size()) {
      return;
    }
    ObjectMaterial& ground = path.GetMaterial().GetMainMaterial();
    RenderMaterial material(Color4(1.0f, 1.0f, 1.0f, 1.0f), dynamic_cast<Texture*>(ground.GetTexture()),
                            0, 0, 0, true);
    material.SetOwner(path.GetRef());
    LoftSpan span;
    span.material = &material;
    span.first = 0;
    span.last = 1;
    span.scale = 1.0f / kTextureTile;
    span.mapping = static_cast<int32_t>(LoftTextureMode::kMeanLength);
    const InsideOutline inside(clip);
    const std::vector<const PolygonSolid*> solids{&inside};
    // An empty outline passes null instead of the solids, which leaves the band unclipped.
    LoftProfileMeshes(meshes, {span}, PathBandProfile(width), band.inner, band.outer,
                      band.cornerFlags, band.closed, clip.IsEmpty() ? nullptr : &solids, 0.0f,
                      nullptr);
  }

  void BindDirectionBand(Path& path, RenderContext&) override {
    Device* device = GetDevice();
    if (!device) return;
    const ObjectMaterial& ground = path.GetMaterial().GetMainMaterial();
    device->SetModelUV(ground.GetTextureMatrix(), ground.GetSecondMatrix());
  }
};

RenderPathBand& ThePathBandMaker() {
  static RenderPathBand maker;
  return maker;
}

}  // namespace

std::vector<Vertex> PathBandProfile(float width) {
  // For a width of 18 the two points are x = -18 with v = 0 and x = 0 with v = 18 / 36 = 0.5, half
  // a tile across.
  return {Vertex{-width, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
          Vertex{0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, width / kTextureTile}};
}

template <>
PathBandMaker& RenderBodyMaker<PathBandMaker>() {
  return ThePathBandMaker();
}
