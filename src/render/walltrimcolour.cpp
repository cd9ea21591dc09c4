/*
 * Recolours the trim of a wall object's model in two ways: by setting the material colour of its
 * trim parts, or by swapping coded-alpha textures for tinted copies. The copies are held in a map
 * on one painter object, so a later request for the same file and colour gets the copy already
 * made. Wall objects reach that painter through the pointer that registration sets.
 */
#include "render/walltrimcolour.h"

#include <QString>
#include <algorithm>
#include <map>
#include <vector>

#include "core/resource.h"
#include "geometry/color.h"
#include "objects/general/walltrim.h"
#include "platform/cformat.h"
#include "render/device.h"
#include "render/devicetexture.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/surfaceops.h"
#include "render/texture.h"
#include "util/appservices.h"

namespace {

// The shader kind of a mesh drawn with a tinted trim texture.
constexpr int kTintedTrimShaderKind = 7;

// The texture's file, without the key's options after '*'.
QString FileOf(const Texture& texture) {
  const QString& name = texture.GetName();
  const qsizetype star = name.indexOf(u'*');
  return star < 0 ? name : name.left(star);
}

class RenderWallTrim final : public WallTrimPainter {
 public:
  void ColourTrim(Model& model, uint32_t colour) override {
    std::vector<Part::FoundPart> parts;
    model.FindPartsByPrefix(QStringLiteral("trim"), parts);
    const Color4 value = ArgbToColor(colour);
    for (const Part::FoundPart& found : parts)
      for (Mesh* mesh : found.part->Meshes()) mesh->Material().SetColour(value);
  }

  void TintTextures(Model& model, uint32_t colour) override {
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    for (Mesh* mesh : meshes) {
      RenderMaterial& material = mesh->Material();
      Texture* source = material.GetTexture();
      if (!source || material.IsTransparent()) continue;
      // Both flags must be set; a texture with just one of them keeps its own look.
      constexpr uint32_t kCoded = Texture::kCreated | Texture::kHasAlpha;
      if ((source->Flags() & kCoded) != kCoded) continue;
      Texture* tinted = Tinted(*source, colour);
      // The shader kind and the texture change together or not at all, so a failed copy leaves the
      // material as it was.
      if (!tinted) continue;
      material.SetShaderKind(kTintedTrimShaderKind, false);
      material.SetTexture(tinted, false);
    }
  }

 private:
  // The tinted copy of the source in the colour, made once per name and
  // shared by every model that asks for it.
  Texture* Tinted(Texture& source, uint32_t colour) {
    // The colour is written in decimal and the map key is lower-cased: "Brick.png*x" with colour
    // 255 is stored under "brick.png|255".
    const QString name = FileOf(source) + platform::CFormat("|%u", colour);
    auto found = tinted_.find(name.toLower());
    // An entry that holds no texture counts as a miss; the copy is then made again and replaces
    // it.
    if (found != tinted_.end() && found->second.Get()) return found->second.Get();

    DeviceTexture* pixels = source.GetD3DTexture();
    RenderServices* services = GetRenderServices();
    if (!pixels || !services) return nullptr;
    const int width = pixels->Width(0);
    const int height = pixels->Height(0);
    Texture* copy = services->GetBlankTexture(name, width, height, 0, kFormatA8R8G8B8);
    if (!copy || !copy->GetD3DTexture()) return nullptr;
    DeviceTexture* target = copy->GetD3DTexture();
    // The source's top level in 32 bits, whatever its own format.
    const long result =
        LoadSurfaceFromSurface(*target, 0, nullptr, *pixels, 0, nullptr, kImageFilterPoint);
    if (result < 0) {
      // The trim keeps the untinted texture; the design is not at risk.
      AppLog("Could not copy the texture %s for its trim colour (error %ld)",
             source.GetName().toUtf8().constData(), result);
      return nullptr;
    }
    const Device* device = GetDevice();
    const bool lowEnd = device && device->IsLowEnd();
    uint8_t* bits = target->MutableBits(0);
    if (!bits) return nullptr;
    for (int y = 0; y < height; ++y) {
      // The pitch is in bytes, so the row offset is added before the cast to 32-bit pixels.
      auto* row = reinterpret_cast<uint32_t*>(bits + static_cast<ptrdiff_t>(y) * target->Pitch(0));
      TintWallTexturePixels(row, width, colour, lowEnd);
    }
    copy->SetHasAlpha(true);
    // The tint is written to level 0 alone, so the smaller levels must be rebuilt after it.
    copy->RebuildMipmaps();
    // Stored only once everything has succeeded, so a failure is tried again at the next request.
    tinted_[name.toLower()] = ResRef<Texture>(copy);
    return copy;
  }

  std::map<QString, ResRef<Texture>> tinted_;
};

RenderWallTrim& ThePainter() {
  // Built on first use and kept until the program exits, so unregistering does not drop the tinted
  // copies.
  static RenderWallTrim painter;
  return painter;
}

}  // namespace

void RegisterWallTrim() {
  if (GetWallTrimPainter() != &ThePainter()) SetWallTrimPainter(&ThePainter());
}

void UnregisterWallTrim() {
  if (GetWallTrimPainter() == &ThePainter()) SetWallTrimPainter(nullptr);
}
