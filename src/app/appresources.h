#pragma once
// The application as the rendering layer's resource lookups: every texture,
// cube texture, shader and companion name the render code asks for is
// resolved through the App's own managers. LoadInterfaceTextures registers
// one; the App drops the registration when it frees its resources.

#include "render/renderservices.h"

class App;

class AppRenderServices : public RenderServices {
 public:
  explicit AppRenderServices(App& app) : app_(app) {}

  Texture* GetTexture(const QString& key, bool hasAlpha, bool mipmapped, bool padded) override;
  Texture* GetDefaultTexture() override;
  Texture* GetMaterialTexture(Texture* texture, MaterialTextureKind kind) override;
  CubeTexture* GetCubeTexture(const QString& name) override;
  CubeTexture* CurrentEnvironmentCube() override { return environment_; }
  Shader* GetShader(const QString& name) override;
  QString CompanionName(const QString& pictureName, MaterialTextureKind kind) override;
  Texture* GetBlankTexture(const QString& name, int width, int height, int levels,
                           uint32_t format) override;

  // The sky sets the cube of the current time of day.
  void SetEnvironmentCube(CubeTexture* cube) { environment_ = cube; }

  // The App's load option bits of the three flags.
  static int Options(bool hasAlpha, bool mipmapped, bool padded);

 private:
  App& app_;
  CubeTexture* environment_ = nullptr;
};
