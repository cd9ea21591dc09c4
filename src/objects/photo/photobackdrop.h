#pragma once
// The photograph over which photo objects are composed: its place in scene
// space and the mapping from that place to the photograph's texture.
//
// The backdrop lies in the ground plane y = 0, x to the right and z up in
// the picture, 200 units high and 200 x a wide (a = image width / image
// height). Its texture may be padded: the image sits centred in a larger
// power-of-two texture, filling the share ru = image width / texture width
// and rv = image height / texture height of it.

#include <QString>

#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "objects/photo/photorenderer.h"

class PhotoBackdrop {
 public:
  // The backdrop's height in scene units.
  static constexpr float kHeight = 200.0f;

  PhotoBackdrop() = default;
  PhotoBackdrop(const QString& texture, uint32_t textureFlags, const PhotoTextureInfo& info)
      : texture_(texture), textureFlags_(textureFlags), info_(info) {}

  // The photograph's texture path and load options.
  const QString& GetTexture() const { return texture_; }
  uint32_t GetTextureFlags() const { return textureFlags_; }
  const PhotoTextureInfo& GetInfo() const { return info_; }

  // (200 x a, 0, 200).
  Point3 GetSize() const;
  // The matrix (row vectors) that maps a point (x, y, z) of the backdrop's
  // plane to texture coordinates in its first two components:
  // u = x / (200 a), v = 1 - z / 200, then into the image part of a padded
  // texture: u' = u ru + (1 - ru) / 2, v' = v rv + (1 - rv) / 2.
  Matrix4 GetTextureMatrix() const;

 private:
  QString texture_;
  uint32_t textureFlags_ = 0;
  PhotoTextureInfo info_;
};
