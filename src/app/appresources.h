#pragma once
// The application's resources: textures with their load options, cube
// textures, shaders, models, the interface textures and line types of
// start-up, the companion (detail and bump) picture names and the cursor
// table, each found or made by name in the managers held here. The App owns
// one and hands it out through App::Resources(). Every getter answers an
// object without a counted reference: a caller that keeps it holds a ResRef.
//
// The managers are made on first use and dropped by Free(); the getters make
// them again when asked afterwards.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/renderservices.h"

class App;
class CubeTexture;
class Model;
class QCursor;
class ResMgr;
class Shader;
class Texture;

class AppResources {
 public:
  explicit AppResources(App& app);
  ~AppResources();
  AppResources(const AppResources&) = delete;
  AppResources& operator=(const AppResources&) = delete;

  // Load options of GetTexture, combined as bits.
  enum TextureOptions : int {
    kTextureAlpha = 1,         // alpha; an existing texture gets the magenta colour key
    kTextureUncompressed = 2,  // never block-compressed
    kTextureNoMipmaps = 4,     // one level
    kTexturePadded = 8,        // padded to a power of two (new textures only)
  };
  // The interface textures made at start-up (LoadInterfaceTextures).
  enum InterfaceTexture : int {
    kTexCtrlPoint, kTexGrayCtrlPoint, kTexSelCtrlPoint, kTexLockedCtrlPoint,
    kTexSelLockedCtrlPoint, kTexFirstCtrlPoint, kTexTanPoint, kTexSelTri,
    kTexWhiteAlpha, kTexWhite, kTexBlack, kTexTransparent, kTexLightmap, kTexNullNearDetail,
    kTexNullFarDetail, kTexNullBump, kTexRoughCutBump, kTexRotateHandle, kTexScaleHandle,
    kTexPlantShadow, kTexSelLine, kTexLitLine, kTexSelLineSw, kTexLitLineSw, kTexSnaps,
    kTexUnused, kInterfaceTextureCount
  };
  static constexpr int kCursorCount = 91;

  // The stored form of a resource name: relative to the program or user
  // data folder, then replaced by the file managers' mapped name if any.
  static QString NormalizeResourceName(const QString& name);
  Texture* GetTexture(const QString& name, int options = 0);
  // Finds or makes the texture and (re)makes it blank.
  Texture* GetBlankTexture(const QString& name, int width, int height, int levels,
                           uint32_t format);
  // Force-unloads every texture made from the picture file, whatever its key suffix.
  void UnloadTexturesOfFile(const QString& path);
  CubeTexture* GetCubeTexture(const QString& name);
  // Null without a device and on the low-end (software) device.
  Shader* GetShader(const QString& name);
  // Asks GetShader for every effect file of data\shader\.
  void LoadAllShaders();
  // The bump (kind 1) or detail (other kinds) companion of a texture, or the
  // neutral map when it has none.
  Texture* GetMaterialTexture(Texture* texture, int kind);
  // The file name a picture records as its detail (kind 0) or bump (kind 1)
  // companion; empty for colours, gradients and pictures without one.
  QString GetDetailMapName(const QString& textureName, int kind);
  // Lists the companion pictures of the data folders (start-up).
  void BuildDetailMapNames();
  bool IsDetailMapListed(const QString& fileName) const;
  // These resources become the render services and the model source: the
  // device takes its effects, and the render layer its textures and models,
  // from the managers here (start-up, before the device is made).
  void RegisterResourceServices();
  // Start-up once the device exists: the interface textures, the line
  // types, and the registration of RegisterResourceServices.
  void LoadInterfaceTextures();
  Texture* GetInterfaceTexture(InterfaceTexture which) const;
  // Line types 0-5 (no range check).
  Texture* GetLineTypeTexture(int index) const;
  // Makes the cursor table (logs "Error loading cursor %d" for a missing
  // cursor picture) and answers an entry: the arrow outside the table.
  void LoadCursors();
  QCursor GetCursor(int index) const;
  bool HasCursor(int index) const;

  // Models: source models by file path, instances by "path|instance".
  // What a file was read into is kept (with the file's size and time) after
  // its source model is unloaded or dropped: a source model of the file
  // made or loaded again here takes a copy of it while the file is
  // unchanged, without reading the file.
  // The instance "path|instance" of the file, made on first request as a
  // copy sharing the meshes of the file's source model (loaded first, with
  // the collapse request when the AutoCollapse option is on). An empty
  // instance name takes the next running number, so every such call makes
  // a new instance.
  Model* GetModel(const QString& path, const QString& instanceName = QString(),
                  bool collapse = false);
  // The source model of the file itself, loaded when needed.
  Model* GetSharedModel(const QString& path);
  // The model of the name emptied (made when missing), for code that
  // builds its own geometry into it.
  Model* GetModelByName(const QString& name);
  // A new model of the name, an independent copy of the source.
  Model* CloneModel(const QString& name, Model& source);
  ResMgr* GetModelMgr();
  // Whether model files are loaded with their parts merged where the caller
  // asks for it: the profile's "Settings" value "AutoCollapse" (default on),
  // read on first use unless set.
  bool AutoCollapse();
  void SetAutoCollapse(bool on);

  // The resource managers in purge order (those whose eviction is off are
  // left alone by the purges).
  std::vector<ResMgr*> Managers();

  // Drops everything above (before exit); the getters make it again on use.
  void Free();

 private:
  struct State;
  // The state, made on first use.
  State& EnsureState();
  // Loads a source model: from the copy kept of the file's last read while
  // the file has the size and time it had then, else from the file (and
  // keeps a copy of what was read).
  void LoadSourceModel(Model& model);

  App& app_;
  std::unique_ptr<State> state_;
};

// The application's resources as the rendering layer's lookups: every
// texture, cube texture, shader and companion name the render code asks for
// is resolved through the managers of AppResources. RegisterResourceServices
// registers one; AppResources drops the registration when it frees them.
class AppRenderServices : public RenderServices {
 public:
  explicit AppRenderServices(AppResources& resources) : resources_(resources) {}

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

  // The load option bits of AppResources for the three flags.
  static int Options(bool hasAlpha, bool mipmapped, bool padded);

 private:
  AppResources& resources_;
  CubeTexture* environment_ = nullptr;
};
