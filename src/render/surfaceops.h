#pragma once
// Operations on device texture levels ("surfaces"): copying with scaling
// and format conversion, rebuilding mip chains, sharpening and greyscale.

#include <cstdint>

class DeviceTexture;
struct ScreenRect;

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

// ---- Helpers of the operations above, over 32-bit pictures.

class QImage;
// The picture (any format; result Format_ARGB32, straight alpha) scaled to
// width x height with an image filter: point takes the nearest texel,
// linear interpolates the four nearest, triangle weighs a tent as wide as
// the scale, box averages the texels under each target texel; none copies
// the overlapping part and leaves the rest transparent black. Null for an
// empty size.
QImage ScaleImage(const QImage& picture, int width, int height, int filter);
