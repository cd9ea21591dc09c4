/*
 * Supplies the core's ObjectMaterial with what it needs from the renderer: texture lookups, device
 * options and lighting strengths. The two bind methods turn a material into the ShaderState of one
 * draw, while MapModel and MapMeshPart write the material into the mesh itself, changing its
 * material record, texture coordinates and tangents. Binding can be repeated for each draw, but
 * mapping works in place and adds to what an earlier mapping did. One stateless instance serves
 * all callers, and installing or uninstalling just sets or clears the core's pointer to it.
 */
#include "render/materialservices.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/objectmaterial.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "render/device.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"

namespace {

// The texture slots of a draw.
constexpr int kDiffuseSlot = 0;
constexpr int kSecondSlot = 1;
// The bump and detail slots are filled only while the state does not report NoCompanions; slot 0
// is filled on every bind.
constexpr int kBumpSlot = 2;
constexpr int kDetailSlot = 3;

// The own size of one repeat of a picture that names none, in inches.
constexpr float kOwnSizeFallback = ObjectMaterial::kDefaultSize;

// The shininess modes that set a lighting level of their own (Off to High).
constexpr int32_t kFirstShininessLevel = 1;
// Both ends belong to the range; MapMeshPart turns a nonzero mode outside 1 to 4 into quality 0.
constexpr int32_t kLastShininessLevel = 4;

// Gives null both for a null pointer and for a resource of another kind, so callers need one test
// for the two cases.
Texture* AsTexture(Resource* resource) { return dynamic_cast<Texture*>(resource); }

Texture* CachedTexture(const char* name) {
  return GetRenderServices()->GetTexture(QString::fromLatin1(name), false, true, false);
}

const DeviceSettings* CurrentSettings() {
  const Device* device = GetDevice();
  return device ? &device->Settings() : nullptr;
}

// A texture whose picture has not been read yet knows no real-world size.
Texture* Loaded(Resource* resource) {
  // The result of Load is not looked at: after a failed load the size is whatever the texture
  // object holds. The fallback size serves a null pointer or a resource that is no texture.
  Texture* texture = AsTexture(resource);
  if (texture && !texture->IsLoaded()) texture->Load();
  return texture;
}

// (u, v) through the matrix as a 2-D point (z 0, w 1).
void MapUV(const Matrix4& m, float& u, float& v) {
  // Row-vector convention: row 3 holds the translation, and row 2 is left out because z is 0. With
  // a scale of 2 and a shift of 1 in u, u = 0.5 gives 0.5 x 2 + 1 = 2. Both sums are taken before
  // u is overwritten, since y needs the old u.
  const float x = u * m(0, 0) + v * m(1, 0) + m(3, 0);
  const float y = u * m(0, 1) + v * m(1, 1) + m(3, 1);
  const float w = u * m(0, 3) + v * m(1, 3) + m(3, 3);
  // A w of 1 needs no division and a w of 0 allows none; in both cases the undivided values are
  // stored.
  if (w != 0.0f && w != 1.0f) {
    u = x / w;
    v = y / w;
  } else {
    u = x;
    v = y;
  }
}

// The shading of a plan appearance: plain, see-through, and a gradient
// laid once over the object.
constexpr int kPlanPlainKind = 0;
constexpr int kPlanAlphaKind = 16;
constexpr int kPlanGradientKind = 81;

class RenderMaterialServices final : public MaterialServices {
 public:
  Resource* GetTexture(const QString& name) override {
    // An empty name means no texture and is answered without asking the cache; the bind methods
    // then draw with the default picture.
    if (name.isEmpty()) return nullptr;
    return GetRenderServices()->GetTexture(name, false, true, false);
  }

  Resource* GetMaterialTexture(Resource* texture, int kind) override {
    // Any kind other than kBumpCompanion asks for the detail companion.
    return GetRenderServices()->GetMaterialTexture(
        AsTexture(texture),
        kind == kBumpCompanion ? MaterialTextureKind::kBump : MaterialTextureKind::kDetail);
  }

  Resource* GetStockBumpTexture() override { return CachedTexture(kNullBumpTexture); }

  float TextureWorldWidth(Resource* resource) override {
    const Texture* texture = Loaded(resource);
    return texture ? texture->WorldWidth() : kOwnSizeFallback;
  }
  float TextureWorldHeight(Resource* resource) override {
    const Texture* texture = Loaded(resource);
    return texture ? texture->WorldHeight() : kOwnSizeFallback;
  }

  bool IsBumpMappingOn() override {
    const DeviceSettings* settings = CurrentSettings();
    return settings && settings->bumpMapping;
  }
  bool IsAdvancedLightingOn() override {
    const DeviceSettings* settings = CurrentSettings();
    return settings && settings->advancedLighting;
  }
  // The leading :: reaches the free function; without it the call would find this method again and
  // never end.
  float SpecularForQuality(int level) override { return ::SpecularForQuality(level); }

  void BindMaterial(ObjectMaterial& material, ShaderState& state,
                    const RenderMaterial& settings) override {
    state.SetTextureMatrices(material.GetTextureMatrix(), material.GetSecondMatrix());
    // A surface without a texture draws with the plain default picture.
    Texture* texture = AsTexture(material.GetTexture());
    state.SetTexture(kDiffuseSlot, texture ? texture : GetRenderServices()->GetDefaultTexture());
    state.SetTexture(kSecondSlot, settings.SecondTexture());
    if (!state.NoCompanions()) {
      // The rough-cut class takes a fixed bump picture and ignores the material's own. Where no
      // bump texture is found, the neutral one fills the slot.
      Texture* bump = settings.RenderClass() == kRenderClassRoughCut
                          ? CachedTexture(kRoughCutBumpTexture)
                          : AsTexture(material.GetBumpTexture());
      state.SetTexture(kBumpSlot, bump ? bump : CachedTexture(kNullBumpTexture));
      Texture* detail = AsTexture(material.GetDetailTexture());
      state.SetTexture(kDetailSlot, detail ? detail : CachedTexture(kNullFarDetailTexture));
    }
    // The mesh's own lighting level, else a picture's own level; the
    // material's shininess overrides the strength of that level.
    int level = settings.Level();
    // Level 0 on the mesh counts as unset. A mesh level of 2 wins over a picture level of 3, but
    // with a mesh level of 0 the picture's 3 is used. Gradients and other variants are not asked
    // for a level.
    if (level == 0 && texture && texture->VariantKind() == TextureKey::kPicture) {
      level = texture->SpecularLevel();
    }
    const float strength = ::SpecularForQuality(level);
    // With advanced lighting off the specular value is 0, whatever level was found above.
    state.SetSpecular(IsAdvancedLightingOn() ? material.GetSpecularPower(strength) : 0.0f);
    state.SetColour(settings.Colour());
    state.SetRenderKind(settings.RenderKind());
  }

  void BindPlanMaterial(ObjectMaterial& plan, float transparency, const BoundingBox* bounds,
                        ShaderState& state) override {
    Texture* texture = AsTexture(plan.GetTexture());
    // Transparency is a percentage. The small threshold keeps a rounding remainder from switching
    // an opaque surface to the see-through kind.
    int kind = transparency > 0.00001f ? kPlanAlphaKind : kPlanPlainKind;
    // Without valid bounds there is nothing to stretch the gradient over, so it falls back to the
    // material's ordinary matrices and the kind chosen above.
    if (texture && texture->VariantKind() == TextureKey::kGradient && bounds &&
        bounds->IsValid()) {
      // The gradient is laid once over the box's ground extent, turned by
      // the material's angle.
      Matrix4 mapping;
      // The factor is pi / 180: the angle is kept in degrees and the matrix wants radians, so 90
      // becomes about 1.5708.
      MakeBoxTextureMatrix(mapping, *bounds, plan.GetAngle() * 0.017453292f);
      state.SetTextureMatrix(mapping);
      kind = kPlanGradientKind;
    } else {
      state.SetTextureMatrices(plan.GetTextureMatrix(), plan.GetSecondMatrix());
    }
    state.SetRenderKind(kind);
    state.SetTexture(kDiffuseSlot, texture ? texture : GetRenderServices()->GetDefaultTexture());
    if (!state.NoCompanions()) {
      Texture* detail = AsTexture(plan.GetDetailTexture());
      state.SetTexture(kDetailSlot, detail ? detail : CachedTexture(kNullFarDetailTexture));
    }
    // The alpha carries the transparency for the gradient kind too: 25 percent gives (100 - 25) /
    // 100 = 0.75.
    state.SetColour(Color4{1.0f, 1.0f, 1.0f, (100.0f - transparency) / 100.0f});
  }

  void MapMeshPart(ObjectMaterial& material, Mesh& mesh, int materialType) override {
    RenderMaterial& settings = mesh.Material();
    // Type 0 takes every mesh; another type takes just the meshes of that render class and leaves
    // the rest unchanged.
    if (materialType != 0 && settings.RenderClass() != materialType) return;
    // The mesh's present detail flag is handed back, so changing the texture does not change it.
    settings.SetTexture(AsTexture(material.GetTexture()), settings.DetailFlag());
    const int32_t mode = material.GetShininessMode();
    // Mode 0 leaves the mesh's own lighting level alone.
    if (mode != 0) {
      const bool known = mode >= kFirstShininessLevel && mode <= kLastShininessLevel;
      settings.SetPhongQuality(known ? mode : 0, true);
    }
    VertexBuffer* vertices = mesh.EditVertices();
    if (!vertices) return;
    std::vector<Vertex>& items = vertices->Edit();
    // The loop stops at the smaller of the buffer size and the mesh's count. A negative count is
    // raised to 0 first, as the cast to size_t would make it huge.
    const size_t count =
        std::min(items.size(), static_cast<size_t>(std::max(mesh.VertexCount(), 0)));
    const Matrix4& matrix = material.GetTextureMatrix();
    for (size_t i = 0; i < count; ++i) MapUV(matrix, items[i].u, items[i].v);
    // The tangents follow the texture coordinates.
    if (mesh.TangentStream()) mesh.UpdateTangents(true);
  }

  void MapModel(ObjectMaterial& material, Model& model, int materialType) override {
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    for (Mesh* mesh : meshes) {
      if (mesh) MapMeshPart(material, *mesh, materialType);
    }
  }
};

// Built on the first call; its fixed address is what the two functions below compare to recognise
// their own registration.
RenderMaterialServices& TheServices() {
  static RenderMaterialServices services;
  return services;
}

}  // namespace

void InstallMaterialServices() {
  if (GetMaterialServices() != &TheServices()) SetMaterialServices(&TheServices());
}

void UninstallMaterialServices() {
  // A registration made by someone else in the meantime is left in place.
  if (GetMaterialServices() == &TheServices()) SetMaterialServices(nullptr);
}
