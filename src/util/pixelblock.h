#pragma once
// Small in-place filters on the alpha of 32-bit pixel blocks (0xAARRGGBB
// words, a pitch in pixels; -1 means the width) and on 8-bit masks (row
// stride = width). They make the soft edges of cut-outs, shadow and
// selection masks, terrain overlays and water outlines.
//
// The 3 x 3 filters change only interior pixels (columns 1..width-2, rows
// 1..height-2); blocks without an interior come out unchanged. Multi-pass
// filters read the block and write a scratch copy in every pass, and copy
// the scratch back after it, so a new value never feeds its neighbours in
// the same pass.
//
// Every filter checks its arguments: a null block, a size below 1, a pitch
// below the width or a negative count does nothing, and no filter reads or
// writes outside width x height (pitch x height for the scratch).

#include <cstdint>

#include "util/pixelpass.h"

// Passes of the 1 2 1 / 2 4 2 / 1 2 1 kernel (sum / 16, remainder dropped)
// over the alpha of the interior pixels whose alpha is at least the
// threshold; colours stay.
void BlurAlphaChannel(uint32_t* block, int width, int height, int passes, int threshold,
                      int pitch = -1);
// The same on the bytes of a mask.
void BlurMask(uint8_t* mask, int width, int height, int passes, int threshold);
// Passes in which every interior pixel whose alpha is at most the threshold
// sets its eight neighbours' alpha to newAlpha; colours stay.
void SpreadAlpha(uint32_t* block, int width, int height, int passes, int threshold,
                 uint8_t newAlpha);
// Passes in which every non-zero interior byte becomes the smallest of its
// eight neighbours; zero bytes stay zero.
void ErodeMask(uint8_t* mask, int width, int height, int passes);
// A box blur of the alpha of a square block, (2 radius + 1) wide in both
// directions (edges repeat outward); colours stay.
void BoxBlurAlpha(uint32_t* block, int size, int radius, int pitch = -1);
// The same box blur on the bytes of a square mask.
void BoxBlurMask(uint8_t* mask, int size, int radius);
// The box blur on the bytes of a mask of any shape: rows, then columns.
void BoxBlurBytes(uint8_t* mask, int width, int height, int radius);
// Mirrors a square block on its main diagonal in place.
void TransposeBlock32(uint32_t* block, int size, int pitch = -1);
void TransposeBlock8(uint8_t* mask, int size);
// Smooths the rectangle with the key-colour-aware 3 x 3 average (samples of
// the key colour do not count): the rectangle from the block into the
// scratch block (pitch x height pixels; made and freed here when null), its
// inner pixels once more from their unchanged neighbours, then the
// rectangle is copied back. A rectangle that does not lie inside the block,
// or is less than 2 pixels wide or high, leaves the block unchanged.
void SmoothRectWithKey(uint32_t* block, int pitch, int height, const PixelRect& rect,
                       uint32_t key, uint32_t* scratch = nullptr);
