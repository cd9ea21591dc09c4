#pragma once
// Texture lookups while models are built to be written. The generator has
// no data folder to read pictures from and no device: a texture is then only
// its name, which is all a model file keeps. While an object of this class
// lives, the rendering layer's texture lookups give textures that are
// registered by name and never loaded; the previous services come back when
// it goes. Everything that holds one of its textures (materials, meshes,
// models) must be gone before it.

#include <QString>

#include "core/resource.h"
#include "render/renderservices.h"

class NameOnlyRenderServices : public RenderServices {
 public:
  NameOnlyRenderServices();
  ~NameOnlyRenderServices() override;
  NameOnlyRenderServices(const NameOnlyRenderServices&) = delete;
  NameOnlyRenderServices& operator=(const NameOnlyRenderServices&) = delete;

  Texture* GetTexture(const QString& key, bool hasAlpha, bool mipmapped, bool padded) override;
  Texture* GetDefaultTexture() override;
  Texture* GetMaterialTexture(Texture* texture, MaterialTextureKind kind) override;
  CubeTexture* GetCubeTexture(const QString& name) override;
  CubeTexture* CurrentEnvironmentCube() override;
  Shader* GetShader(const QString& name) override;
  QString CompanionName(const QString& pictureName, MaterialTextureKind kind) override;

 private:
  RenderServices* previous_;
  ResMgr textures_;
};
