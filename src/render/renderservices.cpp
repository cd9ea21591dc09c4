#include "render/renderservices.h"

#include <QFileInfo>
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>

#include "core/filemgr.h"
#include "core/resource.h"
#include "render/cubetexture.h"
#include "render/device.h"
#include "render/shader.h"
#include "render/texture.h"
#include "util/paths.h"

namespace {

RenderServices* gServices = nullptr;

// Opaque magenta, the colour key of pictures that get alpha on request.
constexpr uint32_t kMagentaKey = 0xFFFF00FFu;

// The stored form of a resource name: the data path part relative to the
// program folder, followed unchanged by any key suffix.
QString NormalizeName(const QString& name) { return ResMgr::MakeKey(name); }

// Whether a stored or real path names a file in one of the data folders.
bool DataFileExists(const QString& path) {
  if (SuperFileMgr* files = GetSuperFileMgr()) return files->Exists(path);
  const QString real = NormalizeConfinedPath(path);
  return !real.isEmpty() && QFileInfo(real).isFile();
}

// The default pictures that are made with load options of their own
// (whoever asks first): the neutral detail map keeps its alpha and has no
// mip levels.
struct DefaultOptions {
  const char* name;
  bool hasAlpha;
  bool mipmapped;
};
constexpr DefaultOptions kDefaultOptions[] = {
    {kNullFarDetailTexture, true, false},
};

// The default pictures that draws bind again and again. The services hold
// them for as long as they live (so they are never evicted) and find them
// by their exact name without the path lookup of the manager.
constexpr const char* kHeldNames[] = {
    kPlainWhiteTexture,    kDefaultLightmapTexture, kNullBumpTexture,
    kNullFarDetailTexture, kRoughCutBumpTexture,
};
constexpr int kHeldCount = static_cast<int>(std::size(kHeldNames));

// The index of a held name, or -1.
int HeldIndex(const QString& key) {
  for (int i = 0; i < kHeldCount; ++i) {
    if (key == QLatin1String(kHeldNames[i])) return i;
  }
  return -1;
}

}  // namespace

RenderServices::~RenderServices() = default;

Texture* RenderServices::GetBlankTexture(const QString&, int, int, int, uint32_t) { return nullptr; }

// ---- DefaultRenderServices.

DefaultRenderServices::DefaultRenderServices()
    : textures_(std::make_unique<ResMgr>()),
      cubes_(std::make_unique<ResMgr>()),
      shaders_(std::make_unique<ResMgr>()),
      held_(kHeldCount) {
  // Shaders are never evicted.
  shaders_->SetEvictionEnabled(false);
}

DefaultRenderServices::~DefaultRenderServices() {
  environment_ = nullptr;
  held_.clear();
  cubes_.reset();
  shaders_.reset();
  textures_.reset();
}

Texture* DefaultRenderServices::GetBlankTexture(const QString& name, int width, int height,
                                                int levels, uint32_t format) {
  const QString key = NormalizeName(name);
  auto* texture = static_cast<Texture*>(textures_->Find(key));
  if (!texture) {
    texture = new Texture(key);
    textures_->Add(texture);
  }
  texture->CreateBlank(width, height, levels, format);
  return texture;
}

Texture* DefaultRenderServices::GetTexture(const QString& key, bool hasAlpha, bool mipmapped,
                                           bool padded) {
  const int held = hasAlpha || !mipmapped || padded ? -1 : HeldIndex(key);
  if (held >= 0) {
    if (Texture* texture = held_[held].Get()) {
      if (!texture->IsLoaded()) texture->Load();
      return texture;
    }
  }
  const QString name = NormalizeName(key);
  auto* texture = static_cast<Texture*>(textures_->Find(name));
  if (texture) {
    // An existing texture asked for with alpha gets it, with its magenta
    // texels made transparent; one already loaded with alpha is only
    // stamped.
    if (hasAlpha && (!texture->IsLoaded() || !texture->HasAlpha())) {
      texture->SetHasAlpha(true);
      texture->SetColourKeyAlpha(0, kMagentaKey);
    }
    if (!mipmapped) texture->SetMipmapped(false);
  } else {
    texture = new Texture(name);
    for (const DefaultOptions& options : kDefaultOptions) {
      if (name.compare(QLatin1String(options.name), Qt::CaseInsensitive) != 0) continue;
      hasAlpha = hasAlpha || options.hasAlpha;
      mipmapped = mipmapped && options.mipmapped;
    }
    if (padded) texture->SetPadded(true);
    if (hasAlpha) texture->SetHasAlpha(true);
    if (!mipmapped) texture->SetMipmapped(false);
    textures_->Add(texture);
  }
  if (!texture->IsLoaded()) texture->Load();
  if (held >= 0) held_[held] = texture;
  return texture;
}

Texture* DefaultRenderServices::GetDefaultTexture() {
  return GetTexture(QString::fromLatin1(kPlainWhiteTexture), false, true, false);
}

Texture* DefaultRenderServices::GetMaterialTexture(Texture* texture, MaterialTextureKind kind) {
  const bool bump = kind == MaterialTextureKind::kBump;
  QString companion;
  if (texture) {
    texture->Use();
    companion = bump ? texture->BumpMapName() : texture->DetailMapName();
  }
  // Without a companion the neutral map: a flat normal or a mid-grey detail.
  if (companion.isEmpty()) {
    return GetTexture(QString::fromLatin1(bump ? kNullBumpTexture : kNullFarDetailTexture), false,
                      true, false);
  }
  Texture* found = GetTexture(companion, false, true, false);
  // Detail maps fade out over the mip levels, so distant surfaces show the
  // plain picture.
  if (!bump) found->FillMipFade(false);
  return found;
}

CubeTexture* DefaultRenderServices::GetCubeTexture(const QString& name) {
  const QString key = NormalizeName(name);
  auto* cube = static_cast<CubeTexture*>(cubes_->Find(key));
  if (cube) return cube;
  cube = new CubeTexture(key);
  cube->Load();
  cubes_->Add(cube);
  return cube;
}

CubeTexture* DefaultRenderServices::CurrentEnvironmentCube() { return environment_; }

Shader* DefaultRenderServices::GetShader(const QString& name) {
  // Effects exist only on a hardware device.
  const Device* device = GetDevice();
  if (!shadersEnabled_ || !device || device->IsLowEnd()) return nullptr;
  const QString key = NormalizeName(name);
  auto* shader = static_cast<Shader*>(shaders_->Find(key));
  if (shader) return shader;
  shader = new Shader(key);  // loads at once
  shaders_->Add(shader);
  return shader;
}

QString DefaultRenderServices::CompanionName(const QString& pictureName, MaterialTextureKind kind) {
  // Only pictures (colour adjustments included) have companions.
  if (TextureKindOfName(pictureName) != TextureKey::kPicture) return QString();
  QString suffix;
  const QString path = MakePathRelative(SplitEntryPath(pictureName, &suffix));
  if (path.isEmpty()) return QString();
  // The companions live in the "detail" sub-folder of the picture's folder:
  // data\plant\oak.jpg has data\plant\detail\oak~b.jpg and oak~d.jpg.
  const qsizetype cut =
      std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  const QString folder = path.left(cut + 1);
  const QChar separator = path.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
  const bool bump = kind == MaterialTextureKind::kBump;
  const QString candidate = folder + QStringLiteral("detail") + separator + FileBaseName(path) +
                            QLatin1String(bump ? "~b.jpg" : "~d.jpg");
  if (!DataFileExists(candidate)) return QString();
  // A detail map takes the picture's colour adjustment along.
  return bump ? candidate : candidate + suffix;
}

// ---- The registration.

RenderServices* GetRenderServices() {
  if (gServices) return gServices;
  // Made on first use and never deleted: materials held by objects that
  // live until the process ends keep counted references into it.
  static DefaultRenderServices* const fallback = new DefaultRenderServices();
  return fallback;
}

RenderServices* SetRenderServices(RenderServices* services) {
  RenderServices* previous = gServices;
  gServices = services;
  return previous;
}
