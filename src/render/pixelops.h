#pragma once
// Pixel loops over 32-bit 0xAARRGGBB rows (bytes B, G, R, A in memory);
// pitches are in pixels. The loops never touch a pixel beyond the width of
// a row or the last row.

#include <QImage>
#include <cstdint>
#include <vector>

#include "geometry/point.h"
#include "util/colormatrix.h"

class DeviceTexture;

// The colour matrix of the picture adjustments (percentages -100..100): a
// hue rotation by hue / 100 x pi, the saturation factor 1 + s / 100 (s <= 0)
// or 1 + 4 s / 100, the contrast factor 1 + c / 100 pivoting on mid-grey
// 127.5, and a brightness offset of b / 100 x 0.35 x 255, in this order.
ColorMatrix MakeColorAdjustMatrix(int brightness, int contrast, int saturation, int hue);

// Every pixel's red, green and blue through the adjustment matrix, each
// result truncated toward zero and clamped to 0..255; alpha is copied.
// Source and destination may be the same block. All-zero percentages
// reproduce the source. A size below 1 or a pitch below the width writes
// nothing.
void AdjustImageColors(const uint32_t* src, uint32_t* dst, int width, int height, int srcPitch,
                       int dstPitch, int brightness, int contrast, int saturation, int hue);
// A 24-bit picture of the top-left width x height texels of the level; with blackBelowAlpha,
// texels whose alpha is below 0x20 come out black.
QImage CreateDib24(const DeviceTexture& surface, int level, int width, int height,
                   bool blackBelowAlpha);
void FillHorizontalGradient(uint32_t* bits, int width, int height, int pitch, uint32_t start,
                            uint32_t end);

// Nine weights: the row above, the pixel's own row and the row below, each
// left to right; the fifth is the centre.
struct ConvolutionKernel {
  float weights[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
};

// Filters the block in place: every interior pixel's blue, green and red
// become the kernel's weighted sum of the unfiltered 3 x 3 neighbourhood
// times the factor (single precision), truncated toward zero and clamped to
// 0..255; alpha stays. The outermost rows and columns are not changed; a
// block narrower or lower than 3 pixels (or a pitch below the width) is
// left as it is.
void ConvolvePixels3x3(uint32_t* bits, int width, int height, int pitch,
                       const ConvolutionKernel& kernel, float factor);
// Sharpens through the convolution with 0 -2 0 / -2 s -2 / 0 -2 0 and the
// factor 1 / (s - 8), s the strength raised to at least 9: 9 or less is the
// strongest, larger strengths sharpen less. Uniform areas stay uniform.
void SharpenPixels(uint32_t* bits, int width, int height, int pitch, int strength);

// The specular level (1 to 6) of a texture's numeric specular setting: the
// levels stand for the strengths 0, 0.1, 0.2, 0.6, 0.9 and 1.0, and a value
// falls in the first level whose threshold (just below the next strength)
// it is under; 1.0 and above is full strength.
int32_t QualityForSpecular(float value);

// Appends (0, 0), then each of 1000 candidates drawn from the shared random
// generator in [0, extent) x [0, extent) that lies at least the distance
// from every point of the list. The high-resolution renderer jitters its
// frames by these offsets.
void MakeSpacedRandomPoints(std::vector<Point2>& points, float extent, float minimumDistance);
