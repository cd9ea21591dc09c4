#pragma once
// What the tile renderer of the picture effects reads when the view renders
// a picture at a requested size in one of the painted picture styles: the
// style's colour adjustment (contrast about mid-grey and saturation, as a
// colour matrix) and, for the styles that paint with strokes, a square
// system-memory work surface. The view fills the record before the first
// tile and releases the surface at the end.

#include <cstdint>

#include "render/devicetexture.h"
#include "util/colormatrix.h"

class HiResRenderTarget {
 public:
  // Fills the record for a picture of width x height in the style (1 to 7;
  // any other value has no style). Styles with a level make the work
  // surface.
  HiResRenderTarget(int width, int height, int style);
  ~HiResRenderTarget();
  HiResRenderTarget(const HiResRenderTarget&) = delete;
  HiResRenderTarget& operator=(const HiResRenderTarget&) = delete;

  // Releases the work surface; the record keeps its other values.
  void ReleaseSurface();

  int32_t width = 0;
  int32_t height = 0;
  // Side of the square work surface.
  int32_t workSide = 0;
  // 0: no work surface.
  int32_t level = 0;
  float strength = 0.0f;
  ColorMatrix colorMatrix;
  // Level 0 of a one-level X8R8G8B8 system-memory texture, or null.
  DeviceTexturePtr workSurface;
  int32_t style = 0;
  // Percentages.
  int32_t contrast = 0;
  int32_t saturation = 0;
};
