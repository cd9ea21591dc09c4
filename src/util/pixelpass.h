#pragma once
// Pixel passes under the pixel-block filters. Pixels are 32-bit 0xAARRGGBB
// words; a block has a pitch in pixels (the distance between rows).

#include <cstdint>

// A rectangle of a pixel block; right and bottom are exclusive.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The keyed average of one pixel: the nine samples of the 3 x 3
// neighbourhood (rows above, at and below; columns left, at and right, all
// chosen by the caller) are averaged channel by channel (sum / count,
// remainder dropped) over the samples that differ from the key. When all
// nine are the key, the result is the key.
uint32_t KeyedAveragePixel(const uint32_t* rowAbove, const uint32_t* row, const uint32_t* rowBelow,
                           int left, int x, int right, uint32_t key);

// Applies the keyed average to every pixel of the rectangle, reading the
// source and writing the destination at the same position (the two must not
// overlap). At the rectangle's edges the missing neighbour row or column is
// the pixel's own. The rectangle lies inside the block (0 <= left,
// right <= pitch, 0 <= top); an empty or misplaced rectangle does nothing.
void KeyedAverageRect(uint32_t* destination, const uint32_t* source, int pitch,
                      const PixelRect& rect, uint32_t key);

// The same for the pixels of the rectangle shrunk by one pixel on every side
// (where all neighbours lie inside the rectangle); nothing when the shrunk
// rectangle is less than 2 pixels wide or high.
void KeyedAverageInterior(uint32_t* destination, const uint32_t* source, int pitch,
                          const PixelRect& rect, uint32_t key);

// Horizontal box blur of the alpha channel: each destination pixel's alpha
// becomes the mean (remainder dropped) of the 2 * radius + 1 source alphas
// centred on it in its row, positions beyond the row's ends counting as its
// first or last pixel. The destination keeps its own colour bits.
void BoxBlurRowsAlpha(const uint32_t* source, uint32_t* destination, int width, int height,
                      int radius, int pitch);

// The same on 8-bit rows (row stride = width), writing whole bytes.
void BoxBlurRowsBytes(const uint8_t* source, uint8_t* destination, int width, int height,
                      int radius);
