#pragma once
// What the tile renderer of the picture effects reads when the view renders
// a picture at a requested size in one of the painted picture styles: the
// style's colour adjustment (contrast about mid-grey and saturation, as a
// colour matrix) and, for the styles that paint with strokes, a square
// system-memory work surface. The view fills the record before the first
// tile and releases the surface at the end.

#include <cstdint>

#include "render/devicetexture.h"

// A colour transform on 0..255 channel values: out = (r, g, b) x factors +
// offset, with the 3 x 3 factors in row-vector order (row i = what input
// channel i adds to each output channel). Identity at construction.
struct ColorMatrix {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  float offset[3] = {0, 0, 0};

  // Multiplies by a saturation change with luminance weights 0.3, 0.59 and
  // 0.11: 0 gives grey, 1 leaves the colour unchanged.
  void SetSaturation(float s);
  // Multiplies by a scaling of each channel (the offset row too).
  void Scale(float r, float g, float b);
  // Adds to the offset row.
  void AddOffset(float r, float g, float b);
  // The transformed colour (not clamped).
  void Apply(const float in[3], float out[3]) const;
  bool IsIdentity() const;
};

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
