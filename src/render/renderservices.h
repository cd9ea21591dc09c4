#pragma once
// The application's resource lookups as the rendering layer reaches them:
// textures by key, cube textures, shaders, the companion (bump and detail)
// textures of a picture and the current environment cube. The application
// registers its own implementation; until it does, DefaultRenderServices
// (made on first use) serves them from managers of its own, so that the
// rendering layer works alone in tools and tests.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/resource.h"

class CubeTexture;
class Shader;
class Texture;

// Which companion picture of a texture GetMaterialTexture looks for.
enum class MaterialTextureKind {
  kBump,    // the "~b.jpg" variant
  kDetail,  // the "~d.jpg" variant
};

class RenderServices {
 public:
  virtual ~RenderServices();

  // The texture of the key text ("name*kind*values"), made, given its load
  // options, registered and loaded on first request. Never null.
  virtual Texture* GetTexture(const QString& key, bool hasAlpha = false, bool mipmapped = true,
                              bool padded = false) = 0;
  // The plain default texture (bound where a draw gives none).
  virtual Texture* GetDefaultTexture() = 0;
  // The companion picture of the texture; the neutral bump or detail
  // picture when it has none.
  virtual Texture* GetMaterialTexture(Texture* texture, MaterialTextureKind kind) = 0;
  // The cube texture of the file, made and registered on first request.
  virtual CubeTexture* GetCubeTexture(const QString& name) = 0;
  // The environment cube of the current time of day, or null.
  virtual CubeTexture* CurrentEnvironmentCube() = 0;
  // The shader of the effect file, or null where effects are not used (the
  // software device).
  virtual Shader* GetShader(const QString& name) = 0;
  // The name of the bump ("~b.jpg") or detail ("~d.jpg") picture of a plain
  // picture file when that file exists, else empty.
  virtual QString CompanionName(const QString& pictureName, MaterialTextureKind kind) = 0;
  // The texture of the name, found or made and registered, (re)made blank
  // at the size, level count (0: the full chain) and format for the caller
  // to fill. Null where textures are not kept (the base).
  virtual Texture* GetBlankTexture(const QString& name, int width, int height, int levels,
                                   uint32_t format);
};

// Resource managers of their own for textures, cube textures and shaders.
class DefaultRenderServices : public RenderServices {
 public:
  DefaultRenderServices();
  ~DefaultRenderServices() override;

  Texture* GetTexture(const QString& key, bool hasAlpha, bool mipmapped, bool padded) override;
  Texture* GetDefaultTexture() override;
  Texture* GetMaterialTexture(Texture* texture, MaterialTextureKind kind) override;
  CubeTexture* GetCubeTexture(const QString& name) override;
  CubeTexture* CurrentEnvironmentCube() override;
  Shader* GetShader(const QString& name) override;
  QString CompanionName(const QString& pictureName, MaterialTextureKind kind) override;
  Texture* GetBlankTexture(const QString& name, int width, int height, int levels,
                           uint32_t format) override;

  // Whether GetShader answers (false stands for the software device).
  void SetShadersEnabled(bool on) { shadersEnabled_ = on; }
  void SetEnvironmentCube(CubeTexture* cube) { environment_ = cube; }

  ResMgr& Textures() { return *textures_; }
  ResMgr& CubeTextures() { return *cubes_; }
  ResMgr& Shaders() { return *shaders_; }

 private:
  std::unique_ptr<ResMgr> textures_;
  std::unique_ptr<ResMgr> cubes_;
  std::unique_ptr<ResMgr> shaders_;
  // The default pictures draws bind again and again, held for as long as
  // the services live and found by their exact name.
  std::vector<ResRef<Texture>> held_;
  CubeTexture* environment_ = nullptr;
  bool shadersEnabled_ = true;
};

// The registered services; a DefaultRenderServices of the process when none
// is registered.
RenderServices* GetRenderServices();
// Registers the services (null returns to the default); returns the
// previous registration.
RenderServices* SetRenderServices(RenderServices* services);
