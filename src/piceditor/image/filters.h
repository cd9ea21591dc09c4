#pragma once
// Dantrel's picture filters: the 3 x 3 convolution behind Blur and Sharpen,
// the colour transform behind Color and Brightness, the mix of two
// pictures, compositing a picture with coverage alpha over another (brush
// tools, the paste tool, toolbar icons) and resampling (Resize Picture and
// the paste tool).
//
// Floating-point values become integers by truncation toward zero. A mask,
// when given, has the source's size and a pixel is processed only where its
// mask pixel is non-zero. Routines returning a picture give a new one that
// belongs to the caller, or null when a picture is null, two pictures
// differ in size, or memory runs out.
//
// The convolution and the colour transform leave key pixels and every
// alpha byte as they are, and never turn a visible pixel into a key pixel:
// a result that would test as one gets green bit 2 set. So do the blend,
// the composite and the resample wherever they mix visible pixels.

#include <cstdint>
#include <memory>

struct ColorMatrix;

namespace dantrel {

class Image;

// A colour with float channels.
struct ColorVector {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;

  // (trunc(red) << 16) | (trunc(green) << 8) | trunc(blue), alpha 0, with no
  // clamping: only for channels that lie in 0..255.
  uint32_t Pack() const {
    return (static_cast<uint32_t>(static_cast<int>(red)) << 16) |
           (static_cast<uint32_t>(static_cast<int>(green)) << 8) |
           static_cast<uint32_t>(static_cast<int>(blue));
  }
};

// Nine factors in row order (row above left to right, own row, row below).
struct Kernel3x3 {
  float k[9] = {};
};

// The result starts as a copy of the source, whose outer one-pixel frame
// stays as it is. Every other non-key pixel (where the mask is set) gets,
// per channel, trunc(sum of factor x neighbour x scale) clamped to 0..255,
// the sum rounded to single precision; a key neighbour counts with the
// pixel's own colour. Pictures under 3 pixels wide or high come back as
// copies. The rows are shared among threads; the result does not depend on
// how.
std::unique_ptr<Image> Convolve3x3(const Image* source, const Image* mask, const Kernel3x3& kernel,
                                   float scale);
// Kernel 1 2 1 / 2 amount 2 / 1 2 1, scale 1 / (amount + 12): a larger
// amount blurs less.
std::unique_ptr<Image> BlurPicture(const Image* source, const Image* mask, int amount);
// Kernel 0 -2 0 / -2 amount -2 / 0 -2 0, scale 1 / (amount - 8), the amount
// raised to 9 (the strongest) when below.
std::unique_ptr<Image> SharpenPicture(const Image* source, const Image* mask, int amount);
// Every non-key pixel (where the mask is set), border included, through the
// matrix; channels truncated and clamped to 0..255.
std::unique_ptr<Image> ApplyColorMatrix(const Image* source, const Image* mask,
                                        const ColorMatrix& matrix);
// (1 - t) a + t b per channel, t clamped to 0..1, alpha 0; key pixels get no
// special treatment. Null for a null picture or pictures of different size.
std::unique_ptr<Image> BlendPictures(const Image* a, const Image* b, float t);
// Composites the source's pixels by their alpha coverage over the
// destination, where the mask is set: coverage 0 changes nothing; a key
// source pixel writes the key colour; over a key destination pixel the
// source pixel is copied as it is (with protectKey a key destination pixel
// stays); else the colours mix by the coverage (alpha 0). Nothing when the
// pictures (and the mask) differ in size.
void CompositePicture(Image* destination, const Image* source, const Image* mask,
                      bool protectKey);
// Resamples to the new size (each side at least 1): a nearest sample when
// enlarging or shrinking by less than 1.5, else a weighted 3 x 3 mean of the
// non-key pixels around the sample (the centre counting 4). A sample
// without a non-key pixel is the key colour; every other output pixel has
// alpha 0xFF.
std::unique_ptr<Image> ResizePicture(const Image* source, int width, int height);

}  // namespace dantrel
