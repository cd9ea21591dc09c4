#pragma once
// The style record of a picture the view renders at a requested size in
// one of the painted picture styles (renderstyle.h): the style's colour
// grading (saturation, then contrast about mid-grey, as a colour matrix)
// and, for the highlight styles, the threshold and strength of the glow
// with the square system-memory work surface it is blurred on. The view
// fills the record for the rendered picture and releases the surface at
// the end.

#include <cstdint>

#include "render/devicetexture.h"
#include "util/colormatrix.h"

class HiResRenderTarget {
 public:
  // Fills the record for a picture of width x height in the style (1 to 7;
  // any other value has no style). Styles with a highlight threshold make
  // the work surface.
  HiResRenderTarget(int width, int height, int style);
  ~HiResRenderTarget();
  HiResRenderTarget(const HiResRenderTarget&) = delete;
  HiResRenderTarget& operator=(const HiResRenderTarget&) = delete;

  // Releases the work surface; the record keeps its other values.
  void ReleaseSurface();

  int32_t width = 0;
  int32_t height = 0;
  // Side of the square work surface: the smallest power of two from 32
  // that reaches a quarter of the longer side, at most 512.
  int32_t workSide = 0;
  // The highlight threshold (a brightness 0..255); 0: no glow, no work
  // surface.
  int32_t level = 0;
  // The glow strength.
  float strength = 0.0f;
  ColorMatrix colorMatrix;
  // Level 0 of a one-level X8R8G8B8 system-memory texture, or null.
  DeviceTexturePtr workSurface;
  int32_t style = 0;
  // Percentages.
  int32_t contrast = 0;
  int32_t saturation = 0;
};
