/*
 * Derives the photograph's extent in scene units and the matrix to texture coordinates from its
 * pixel sizes. The aspect ratio fixes the width, and the used share then shrinks the mapping for
 * padded textures.
 */
#include "objects/photo/photobackdrop.h"

#include <algorithm>
#include <cmath>

// ---- Texture sizes.

float PhotoTextureInfo::Aspect() const {
  // An unknown size counts as square, which also keeps 1 / width in GetTextureMatrix finite.
  if (imageWidth <= 0 || imageHeight <= 0) return 1.0f;
  return static_cast<float>(imageWidth) / static_cast<float>(imageHeight);
}

Point2 PhotoTextureInfo::UsedShare() const {
  auto share = [](int image, int texture) {
    if (image <= 0 || texture <= 0 || image >= texture) return 1.0f;
    return static_cast<float>(image) / static_cast<float>(texture);
  };
  return Point2(share(imageWidth, textureWidth), share(imageHeight, textureHeight));
}

// ---- The backdrop.

Point3 PhotoBackdrop::GetSize() const {
  return Point3(kHeight * info_.Aspect(), 0.0f, kHeight);
}

Matrix4 PhotoBackdrop::GetTextureMatrix() const {
  const float width = GetSize().x;
  Matrix4 matrix = Matrix4::Translation(-width * 0.5f, 0.0f, -kHeight * 0.5f) *
                   Matrix4::Scaling(1.0f / width, 1.0f, -1.0f / kHeight) *
                   Matrix4::Translation(0.5f, 0.0f, 0.5f);
  const Point2 used = info_.UsedShare();
  if (used.x < 1.0f || used.y < 1.0f) {
    // A 300 pixel image in a 400 pixel texture has share 0.75, so u runs from 0.125 to 0.875.
    matrix = matrix * Matrix4::Scaling(used.x, 1.0f, used.y) *
             Matrix4::Translation((1.0f - used.x) * 0.5f, 0.0f, (1.0f - used.y) * 0.5f);
  }
  // The quarter turn moves v from z into the second component.
  return matrix * Matrix4::RotationX(-1.5707964f);
}
