#include "app/appresources.h"

#include "app/app.h"
#include "render/texture.h"

int AppRenderServices::Options(bool hasAlpha, bool mipmapped, bool padded) {
  return (hasAlpha ? App::kTextureAlpha : 0) | (mipmapped ? 0 : App::kTextureNoMipmaps) |
         (padded ? App::kTexturePadded : 0);
}

Texture* AppRenderServices::GetTexture(const QString& key, bool hasAlpha, bool mipmapped,
                                       bool padded) {
  return app_.GetTexture(key, Options(hasAlpha, mipmapped, padded));
}

Texture* AppRenderServices::GetDefaultTexture() {
  if (Texture* white = app_.GetInterfaceTexture(App::kTexWhite)) {
    if (!white->IsLoaded()) white->Load();
    return white;
  }
  return app_.GetTexture(QString::fromLatin1(kPlainWhiteTexture), App::kTextureUncompressed);
}

Texture* AppRenderServices::GetMaterialTexture(Texture* texture, MaterialTextureKind kind) {
  return app_.GetMaterialTexture(texture, kind == MaterialTextureKind::kBump ? 1 : 0);
}

Texture* AppRenderServices::GetBlankTexture(const QString& name, int width, int height,
                                            int levels, uint32_t format) {
  return app_.GetBlankTexture(name, width, height, levels, format);
}

CubeTexture* AppRenderServices::GetCubeTexture(const QString& name) {
  return app_.GetCubeTexture(name);
}

Shader* AppRenderServices::GetShader(const QString& name) { return app_.GetShader(name); }

QString AppRenderServices::CompanionName(const QString& pictureName, MaterialTextureKind kind) {
  return app_.GetDetailMapName(pictureName, kind == MaterialTextureKind::kBump ? 1 : 0);
}
