#pragma once
// Cube textures: the six-sided environment pictures that reflective
// surfaces (water, glass, chrome) look up by direction. A CubeTexture is
// named by its DDS cube file; its texel data is read on first use and
// dropped whenever the resource manager unloads it, the resource itself
// stays registered.

#include <QString>

#include "core/resource.h"
#include "render/devicetexture.h"

// The cube picture loaded when a cube texture's own file is missing.
inline constexpr const char* kDefaultCubeTexture = "data\\default\\default_cube.dds";

class CubeTexture : public Resource {
 public:
  explicit CubeTexture(const QString& name);
  ~CubeTexture() override;

  // Reads the cube file through the file manager; a missing or unreadable
  // file loads the default cube and logs it.
  void Load() override;
  // Drops the texel data. Always false: cube textures stay registered.
  bool Unload() override;

  // The texel data (six faces), loading when needed; null only when not
  // even the default cube could be read.
  DeviceTexture* GetD3DTexture();
  const DeviceTexturePtr& GetD3DTexturePtr();
  // True when the data came from the texture's own file rather than the
  // default.
  bool IsLoadedFromOwnFile() const { return ownFile_; }

 private:
  DeviceTexturePtr texture_;
  bool ownFile_ = false;
};
