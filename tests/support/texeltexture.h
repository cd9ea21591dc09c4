#pragma once
// A texture resource holding texels made by the test.

#include <QString>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "render/texture.h"

// `texels` are ARGB, rows top-down, `width` x `height` of them.
inline std::unique_ptr<Texture> TexelTexture(const QString& name, int width, int height,
                                             const std::vector<uint32_t>& texels) {
  DeviceTexturePtr data = DeviceTexture::Create(width, height, 1, kFormatA8R8G8B8, kPoolManaged);
  std::memcpy(data->MutableBits(0), texels.data(), texels.size() * sizeof(uint32_t));
  auto texture = std::make_unique<Texture>(name);
  texture->AttachD3DTexture(data);
  return texture;
}
