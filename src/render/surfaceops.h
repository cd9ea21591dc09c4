#pragma once
// Operations on device texture levels ("surfaces"): copying with scaling
// and format conversion, rebuilding mip chains, sharpening and greyscale.

#include <cstdint>

#include "geometry/box.h"

class DeviceTexture;

enum ImageFilter : int {
  kImageFilterNone = 1,
  kImageFilterPoint = 2,
  kImageFilterLinear = 3,
  kImageFilterTriangle = 4,
  kImageFilterBox = 5
};

// Copies src level (rect or whole) into dst level (rect or whole), scaling with the filter and
// converting formats (DXT encode/decode included); colourKey != 0: texels of exactly that ARGB
// become 0 (transparent black). Returns kDeviceOk or kErrInvalidCall.
long LoadSurfaceFromSurface(DeviceTexture& dst, int dstLevel, const ScreenRect* dstRect,
                            const DeviceTexture& src, int srcLevel, const ScreenRect* srcRect,
                            int filter, uint32_t colourKey = 0, int dstFace = 0, int srcFace = 0);
// Each level from the one above, linear.
void RebuildTextureMips(DeviceTexture& texture);
void SharpenTexture(DeviceTexture& texture, int strength);
void SharpenSurface(DeviceTexture& t, int level, int strength);
void GreyscaleSurface(DeviceTexture& texture, int level);

// ---- Level 0 of 32-bit surfaces as pixel blocks. A failed lock is a
// device failure (ReportDirectXError).

// The rectangle of the opaque (alpha >= 1) pixels of an A8R8G8B8 surface:
// right and bottom are the last opaque column and row; a side shorter than
// 16 grows by 8 each way; then the margin is added on every side and the
// result kept within 0..width and 0..height. Empty for no surface, another
// format, or a side of 2 or less. A surface without an opaque pixel gives a
// small rectangle at its lower right corner.
ScreenRect GetOpaqueBounds(DeviceTexture* surface, int margin);
// Adds each pixel's R, G and B to its triple of `sums` (width x height
// triples, row after row); pixels beyond the surface are skipped. Both
// calls leave surfaces other than A8R8G8B8 and X8R8G8B8 alone.
void AccumulateSurfaceColors(float* sums, DeviceTexture& surface, int width, int height);
// Writes the triples back as opaque pixels, each channel truncated and cut
// to its low 8 bits (callers pass values in 0..255).
void StoreSurfaceColors(DeviceTexture& surface, const float* sums, int width, int height);
// Replaces every byte of every pixel (alpha too) of an A8R8G8B8 or X8R8G8B8
// surface by its entry of the table; other formats are left alone.
void ApplyChannelTable(DeviceTexture& surface, const uint8_t table[256]);

// ---- Helpers of the operations above, over 32-bit pictures.

class QImage;
// The picture (any format; result Format_ARGB32, straight alpha) scaled to
// width x height with an image filter: point takes the nearest texel,
// linear interpolates the four nearest, triangle weighs a tent as wide as
// the scale, box averages the texels under each target texel; none copies
// the overlapping part and leaves the rest transparent black. Null for an
// empty size.
QImage ScaleImage(const QImage& picture, int width, int height, int filter);
