/*
 * Turns a terrain's ground path into device textures and puts one ground pass's state on the
 * device. Refresh builds the set of ground, detail and far detail for a path and keeps it until
 * the path changes or Release is called. ApplyGroundPassState then maps each slot of the pass
 * state to one of those textures, a shared default or the lightmap, so Refresh has to run first
 * for the set's slots to hold anything. The draw settings come separately, through a process-wide
 * callback.
 */
#include "render/terrainground.h"

#include <QFileInfo>
#include <utility>

#include "core/filemgr.h"
#include "objects/terrain/terrain.h"
#include "render/device.h"
#include "render/renderservices.h"
#include "render/surfaceops.h"
#include "render/texture.h"
#include "util/dxerror.h"
#include "util/paths.h"

namespace {

TerrainDrawSettingsSource& Source() {
  static TerrainDrawSettingsSource source;
  return source;
}

// The detail picture beside the ground, as the file managers see it.
bool DetailFileExists(const QString& path) {
  // With a file manager its answer is final. Without one the path is first normalized, and one
  // that normalizes to nothing counts as no file.
  if (SuperFileMgr* files = GetSuperFileMgr()) return files->Exists(path);
  const QString real = NormalizeConfinedPath(path);
  return !real.isEmpty() && QFileInfo(real).isFile();
}

// A copy of the ground's top level under the detail's name, 32-bit with
// alpha and a full mip chain made from it.
std::unique_ptr<Texture> CopyGround(Texture& ground, const QString& name) {
  DeviceTexture* source = ground.GetD3DTexture();
  if (source == nullptr) return nullptr;
  auto copy = std::make_unique<Texture>(name);
  copy->CreateBlank(source->Width(0), source->Height(0), 0, kFormatA8R8G8B8);
  // Source and copy have the same size, so point filtering carries the texels over one to one.
  const long hr = LoadSurfaceFromSurface(*copy->GetD3DTexture(), 0, nullptr, *source, 0, nullptr,
                                         kImageFilterPoint);
  if (hr < 0) ReportDirectXError(hr);
  // The levels are derived from the top one, so this has to follow the copy.
  copy->RebuildMipmaps();
  return copy;
}

Texture* SlotTexture(GroundSlot slot, const TerrainGroundTextures& textures, Texture* lightmap) {
  switch (slot) {
    case GroundSlot::kGround: return textures.Ground();
    case GroundSlot::kPlain: return TerrainPlainTexture();
    case GroundSlot::kDefault: return TerrainDefaultTexture();
    case GroundSlot::kDetail: return textures.Detail();
    case GroundSlot::kFarDetail: return textures.FarDetail();
    case GroundSlot::kLightmap: return lightmap;
    case GroundSlot::kNone: break;
  }
  return nullptr;
}

}  // namespace

void SetTerrainDrawSettingsSource(TerrainDrawSettingsSource source) {
  Source() = std::move(source);
}

TerrainDrawSettings CurrentTerrainDrawSettings() {
  TerrainDrawSettings settings;
  // The source receives a struct that already holds the defaults, so a setting it leaves alone
  // keeps its default.
  if (Source()) Source()(settings);
  return settings;
}

Texture* TerrainDefaultTexture() {
  return GetRenderServices()->GetTexture(QString::fromLatin1(kDefaultTexture));
}

Texture* TerrainPlainTexture() { return GetRenderServices()->GetDefaultTexture(); }

TerrainGroundTextures::TerrainGroundTextures() = default;
TerrainGroundTextures::~TerrainGroundTextures() = default;

void TerrainGroundTextures::Release() {
  // The references go before the copy, because detail_ may refer to the texture that copy_ owns.
  ground_.Release();
  detail_.Release();
  farDetail_.Release();
  copy_.reset();
  path_.clear();
  made_ = false;
}

void TerrainGroundTextures::Refresh(const QString& groundPath) {
  // An empty path equals the initial path_, so made_ is needed to let the first refresh with an
  // empty path build the default ground.
  if (made_ && groundPath == path_) return;
  Release();
  path_ = groundPath;
  made_ = true;
  RenderServices* services = GetRenderServices();
  const QString path =
      groundPath.isEmpty() ? QString::fromLatin1(Terrain::kDefaultGroundTexture) : groundPath;
  Texture* ground = services->GetTexture(path);
  ground_ = ground;

  // Generated grounds (a colour, a gradient) have no detail.
  if (!GroundTextureTakesDetail(ground->VariantKind())) {
    detail_ = TerrainDefaultTexture();
    farDetail_ = TerrainDefaultTexture();
    return;
  }
  const QString detailName = DetailTextureName(path);
  if (DetailFileExists(detailName)) {
    detail_ = services->GetTexture(detailName);
  } else {
    // The set owns the copy and detail_ only refers to it. A ground without a device texture gives
    // no copy, which leaves the detail null; hence the check before the fade.
    copy_ = CopyGround(*ground, detailName);
    detail_ = copy_.get();
  }
  // The detail shows only where the ground's own levels are coarse.
  if (Texture* detail = detail_.Get()) detail->FillMipFade(true);
  Texture* far = services->GetTexture(QString::fromLatin1(kTerrainFarDetailTexture));
  // Low contrast on every level: it shades the ground, never recolours it.
  far->FillMipContrastFade(false);
  farDetail_ = far;
}

void ApplyGroundPassState(Device& device, const GroundPassState& state,
                          const TerrainGroundTextures& textures,
                          const GroundTextureTransforms& transforms, Texture* lightmap,
                          const Matrix4& lightmapTransform) {
  void (Device::*const setters[4])(Texture*) = {&Device::SetTexture0, &Device::SetTexture1,
                                                &Device::SetTexture2, &Device::SetTexture3};
  for (int slot = 0; slot < 4; ++slot) {
    // An unused slot is skipped rather than set to null, so the device keeps what was bound there.
    if (state.textures[slot] == GroundSlot::kNone) continue;
    if (state.textures[slot] == GroundSlot::kLightmap && lightmap == nullptr) continue;
    (device.*setters[slot])(SlotTexture(state.textures[slot], textures, lightmap));
  }
  device.SetWorldToUV(transforms.coarse);
  device.SetWorldToDetailUV(transforms.fine);
  // Without a lightmap the device's previous lightmap transform stays, just as its texture slot
  // does above.
  if (state.lightmapTransform && lightmap != nullptr) device.SetWorldToLMapUV(lightmapTransform);
  device.SetDiffuseColor(state.colour[0], state.colour[1], state.colour[2], state.colour[3]);
  device.SetRenderKind(state.effect);
}
