#include "render/heightmappicture.h"

#include <algorithm>
#include <cstdint>

#include "objects/terrain/heightmap.h"
#include "render/devicetexture.h"
#include "render/renderservices.h"
#include "render/texture.h"

namespace {

bool ReadPicture(const QString& name, HeightMapPixels& out) {
  RenderServices* services = GetRenderServices();
  if (!services) return false;
  Texture* texture = services->GetTexture(name, false, false, false);
  if (!texture) return false;
  DeviceTexture* device = texture->GetD3DTexture();
  // Compressed and packed formats are not read here: such a picture adds
  // nothing rather than something wrong.
  const uint32_t format = device ? device->Format() : kFormatUnknown;
  const bool bgra = format == kFormatA8R8G8B8 || format == kFormatX8R8G8B8;
  const bool rgba = format == kFormatA8B8G8R8 || format == kFormatX8B8G8R8;
  if (!bgra && !rgba) return false;
  const int width = std::min(texture->ImageWidth() > 0 ? texture->ImageWidth() : texture->TextureWidth(),
                             texture->TextureWidth());
  const int height = std::min(texture->ImageHeight() > 0 ? texture->ImageHeight() : texture->TextureHeight(),
                              texture->TextureHeight());
  if (width < 1 || height < 1) return false;
  int pitch = 0;
  const uint8_t* bits = texture->LockLevel(1, &pitch, 0);
  if (!bits) return false;
  out.width = width;
  out.height = height;
  out.argb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const uint32_t*>(bits + static_cast<ptrdiff_t>(y) * pitch);
    for (int x = 0; x < width; ++x) {
      uint32_t texel = line[x];
      // Red and blue trade places in the RGBA formats.
      if (rgba) texel = (texel & 0xFF00FF00u) | ((texel >> 16) & 0xFFu) | ((texel & 0xFFu) << 16);
      out.argb[static_cast<size_t>(y) * width + x] = texel;
    }
  }
  texture->UnlockLevel(0);
  return true;
}

}  // namespace

void InstallHeightMapPictureReader() { SetHeightMapPictureReader(&ReadPicture); }

void UninstallHeightMapPictureReader() {
  HeightMapPictureReader previous = SetHeightMapPictureReader(nullptr);
  if (previous != &ReadPicture) SetHeightMapPictureReader(previous);
}
