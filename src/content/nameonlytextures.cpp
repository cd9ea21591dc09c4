/*
 * Every texture request, including those for the default and neutral material textures, ends in
 * one lookup by key, which creates a texture the first time a key is seen and returns the same one
 * afterwards.
 */
#include "content/nameonlytextures.h"

#include "render/texture.h"

// Installing itself yields the services to restore later, so nested objects must be destroyed in
// reverse order of construction.
NameOnlyRenderServices::NameOnlyRenderServices() : previous_(SetRenderServices(this)) {}

NameOnlyRenderServices::~NameOnlyRenderServices() { SetRenderServices(previous_); }

// The three flags are ignored: requests that differ only in them share one texture.
Texture* NameOnlyRenderServices::GetTexture(const QString& key, bool, bool, bool) {
  if (auto* found = static_cast<Texture*>(textures_.Find(key))) return found;
  auto* texture = new Texture(key);
  textures_.Add(texture);
  return texture;
}

Texture* NameOnlyRenderServices::GetDefaultTexture() {
  return GetTexture(QString::fromLatin1(kPlainWhiteTexture), false, true, false);
}

Texture* NameOnlyRenderServices::GetMaterialTexture(Texture*, MaterialTextureKind kind) {
  // Any kind other than kBump gets the far-detail neutral; the source texture plays no part.
  const char* neutral =
      kind == MaterialTextureKind::kBump ? kNullBumpTexture : kNullFarDetailTexture;
  return GetTexture(QString::fromLatin1(neutral), false, true, false);
}

// Models being written need no cube maps, effects or companion pictures.
CubeTexture* NameOnlyRenderServices::GetCubeTexture(const QString&) { return nullptr; }

CubeTexture* NameOnlyRenderServices::CurrentEnvironmentCube() { return nullptr; }

Shader* NameOnlyRenderServices::GetShader(const QString&) { return nullptr; }

QString NameOnlyRenderServices::CompanionName(const QString&, MaterialTextureKind) { return {}; }
