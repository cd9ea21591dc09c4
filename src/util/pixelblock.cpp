#include "util/pixelblock.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

// Fixes the pitch (-1: the width); false when the block cannot be filtered.
bool ValidBlock(const void* block, int width, int height, int& pitch) {
  if (pitch == -1) pitch = width;
  return block != nullptr && width > 0 && height > 0 && pitch >= width;
}

size_t Index(int x, int y, int stride) {
  return static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x);
}

// The weighted 1 2 1 / 2 4 2 / 1 2 1 kernel around (x, y), / 16.
template <typename Read>
uint32_t Kernel121(Read read, int x, int y) {
  const uint32_t corners =
      read(x - 1, y - 1) + read(x + 1, y - 1) + read(x - 1, y + 1) + read(x + 1, y + 1);
  const uint32_t edges = read(x, y - 1) + read(x - 1, y) + read(x + 1, y) + read(x, y + 1);
  return (corners + 2 * edges + 4 * read(x, y)) >> 4;
}

// Runs `passes` passes of `filter`(source, scratch) over a block of `count`
// elements; each pass starts from a copy of the block in the scratch and
// writes the scratch back afterwards.
template <typename T, typename Filter>
void RunPasses(T* block, size_t count, int passes, Filter filter) {
  std::vector<T> scratch(block, block + count);
  for (int pass = 0; pass < passes; ++pass) {
    filter(static_cast<const T*>(block), scratch.data());
    std::copy(scratch.begin(), scratch.end(), block);
  }
}

bool HasInterior(int width, int height) { return width >= 3 && height >= 3; }

}  // namespace

void BlurAlphaChannel(uint32_t* block, int width, int height, int passes, int threshold,
                      int pitch) {
  if (!ValidBlock(block, width, height, pitch) || passes <= 0 || !HasInterior(width, height))
    return;
  RunPasses(block, Index(0, height, pitch), passes, [&](const uint32_t* in, uint32_t* out) {
    auto alpha = [&](int x, int y) { return in[Index(x, y, pitch)] >> 24; };
    for (int y = 1; y < height - 1; ++y)
      for (int x = 1; x < width - 1; ++x) {
        if (alpha(x, y) < static_cast<uint32_t>(std::max(threshold, 0))) continue;
        const size_t i = Index(x, y, pitch);
        out[i] = (in[i] & 0x00FFFFFFu) | Kernel121(alpha, x, y) << 24;
      }
  });
}

namespace {

// Runs `passes` passes of a 3 x 3 filter over the interior of a byte mask
// whose border rows and columns stay. Each row gets a row value per column
// (rowValue(row, values) fills values[1 .. w-2] from the row and its
// neighbours); only the values of three rows are held, and
// combine(source, above, middle, below, target) writes the interior of one
// row. Each pass writes into the other of two buffers, so that the loops
// run straight along rows and the block is not copied twice.
template <typename Value, typename RowValue, typename Combine>
void RunRowFilter(uint8_t* mask, int width, int height, int passes, RowValue rowValue,
                  Combine combine) {
  const size_t w = static_cast<size_t>(width);
  std::vector<uint8_t> other(mask, mask + Index(0, height, width));
  std::vector<Value> values(3 * w, 0);
  uint8_t* in = mask;
  uint8_t* out = other.data();
  for (int pass = 0; pass < passes; ++pass) {
    Value* above = values.data();
    Value* middle = above + w;
    Value* below = middle + w;
    rowValue(in, above);
    rowValue(in + w, middle);
    for (int y = 1; y < height - 1; ++y) {
      const uint8_t* source = in + Index(0, y, width);
      uint8_t* target = out + Index(0, y, width);
      rowValue(source + w, below);
      combine(source, above, middle, below, target);
      // The border columns stay.
      target[0] = source[0];
      target[w - 1] = source[w - 1];
      Value* spare = above;
      above = middle;
      middle = below;
      below = spare;
    }
    // The border rows stay.
    std::copy(in, in + w, out);
    std::copy(in + Index(0, height - 1, width), in + Index(0, height, width),
              out + Index(0, height - 1, width));
    std::swap(in, out);
  }
  if (in != mask) std::copy(in, in + Index(0, height, width), mask);
}

}  // namespace

void BlurMask(uint8_t* mask, int width, int height, int passes, int threshold) {
  int stride = width;
  if (!ValidBlock(mask, width, height, stride) || passes <= 0 || !HasInterior(width, height))
    return;
  // The kernel is the 1 2 1 row filter applied down the columns as well:
  // the row sums (up to 1020) of three rows, weighted 1 2 1, make the same
  // sum the 3 x 3 kernel makes, so the result is the same to the byte.
  const size_t w = static_cast<size_t>(width);
  RunRowFilter<uint16_t>(
      mask, width, height, passes,
      [w](const uint8_t* row, uint16_t* out) {
        for (size_t x = 1; x + 1 < w; ++x)
          out[x] = static_cast<uint16_t>(row[x - 1] + 2 * row[x] + row[x + 1]);
      },
      [w, threshold](const uint8_t* source, const uint16_t* above, const uint16_t* middle,
                     const uint16_t* below, uint8_t* target) {
        if (threshold <= 0) {
          for (size_t x = 1; x + 1 < w; ++x)
            target[x] = static_cast<uint8_t>((above[x] + 2u * middle[x] + below[x]) >> 4);
          return;
        }
        for (size_t x = 1; x + 1 < w; ++x) {
          const uint32_t blurred = (above[x] + 2u * middle[x] + below[x]) >> 4;
          target[x] = static_cast<int>(source[x]) >= threshold ? static_cast<uint8_t>(blurred)
                                                               : source[x];
        }
      });
}

void SpreadAlpha(uint32_t* block, int width, int height, int passes, int threshold,
                 uint8_t newAlpha) {
  int pitch = width;
  if (!ValidBlock(block, width, height, pitch) || passes <= 0 || !HasInterior(width, height))
    return;
  const uint32_t alphaBits = static_cast<uint32_t>(newAlpha) << 24;
  RunPasses(block, Index(0, height, width), passes, [&](const uint32_t* in, uint32_t* out) {
    for (int y = 1; y < height - 1; ++y)
      for (int x = 1; x < width - 1; ++x) {
        if (static_cast<int>(in[Index(x, y, width)] >> 24) > threshold) continue;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            uint32_t& p = out[Index(x + dx, y + dy, width)];
            p = (p & 0x00FFFFFFu) | alphaBits;
          }
      }
  });
}

void ErodeMask(uint8_t* mask, int width, int height, int passes) {
  int stride = width;
  if (!ValidBlock(mask, width, height, stride) || passes <= 0 || !HasInterior(width, height))
    return;
  // Each interior byte that is not zero takes the least of its eight
  // neighbours: the least of the three-wide minima of the rows above and
  // below and of its two neighbours in its own row.
  const size_t w = static_cast<size_t>(width);
  RunRowFilter<uint8_t>(
      mask, width, height, passes,
      [w](const uint8_t* row, uint8_t* out) {
        for (size_t x = 1; x + 1 < w; ++x)
          out[x] = std::min(std::min(row[x - 1], row[x]), row[x + 1]);
      },
      [w](const uint8_t* source, const uint8_t* above, const uint8_t*, const uint8_t* below,
          uint8_t* target) {
        for (size_t x = 1; x + 1 < w; ++x) {
          const uint8_t sides = std::min(source[x - 1], source[x + 1]);
          const uint8_t least = std::min(std::min(above[x], below[x]), sides);
          target[x] = source[x] == 0 ? uint8_t{0} : least;
        }
      });
}

void TransposeBlock32(uint32_t* block, int size, int pitch) {
  if (!ValidBlock(block, size, size, pitch)) return;
  for (int r = 0; r < size; ++r)
    for (int c = r + 1; c < size; ++c)
      std::swap(block[Index(c, r, pitch)], block[Index(r, c, pitch)]);
}

void TransposeBlock8(uint8_t* mask, int size) {
  int stride = size;
  if (!ValidBlock(mask, size, size, stride)) return;
  for (int r = 0; r < size; ++r)
    for (int c = r + 1; c < size; ++c) std::swap(mask[Index(c, r, size)], mask[Index(r, c, size)]);
}

void BoxBlurAlpha(uint32_t* block, int size, int radius, int pitch) {
  if (!ValidBlock(block, size, size, pitch) || radius < 0) return;
  // Rows into a scratch copy, columns (as rows of the transposed scratch)
  // back into the block's alpha, which then lies transposed: its alpha
  // bytes are mirrored back while the colours never move.
  std::vector<uint32_t> scratch(block, block + Index(0, size, pitch));
  BoxBlurRowsAlpha(block, scratch.data(), size, size, radius, pitch);
  TransposeBlock32(scratch.data(), size, pitch);
  BoxBlurRowsAlpha(scratch.data(), block, size, size, radius, pitch);
  for (int r = 0; r < size; ++r)
    for (int c = r + 1; c < size; ++c) {
      uint32_t& a = block[Index(c, r, pitch)];
      uint32_t& b = block[Index(r, c, pitch)];
      const uint32_t alphaA = a & 0xFF000000u;
      a = (a & 0x00FFFFFFu) | (b & 0xFF000000u);
      b = (b & 0x00FFFFFFu) | alphaA;
    }
}

void BoxBlurMask(uint8_t* mask, int size, int radius) { BoxBlurBytes(mask, size, size, radius); }

void BoxBlurBytes(uint8_t* mask, int width, int height, int radius) {
  int stride = width;
  if (!ValidBlock(mask, width, height, stride) || radius < 0) return;
  // Rows into a scratch, the scratch transposed (height x width), its rows
  // (the columns) back into the mask, which is then transposed back.
  const size_t count = Index(0, height, width);
  std::vector<uint8_t> rows(count), columns(count);
  BoxBlurRowsBytes(mask, rows.data(), width, height, radius);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) columns[Index(y, x, height)] = rows[Index(x, y, width)];
  BoxBlurRowsBytes(columns.data(), rows.data(), height, width, radius);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) mask[Index(x, y, width)] = rows[Index(y, x, height)];
}

void SmoothRectWithKey(uint32_t* block, int pitch, int height, const PixelRect& rect, uint32_t key,
                       uint32_t* scratch) {
  if (block == nullptr || pitch <= 0 || height <= 0) return;
  if (rect.left < 0 || rect.top < 0 || rect.right > pitch || rect.bottom > height ||
      rect.right - rect.left < 2 || rect.bottom - rect.top < 2)
    return;
  std::vector<uint32_t> own;
  if (scratch == nullptr) {
    own.assign(Index(0, height, pitch), 0u);
    scratch = own.data();
  }
  KeyedAverageRect(scratch, block, pitch, rect, key);
  KeyedAverageInterior(scratch, block, pitch, rect, key);
  for (int y = rect.top; y < rect.bottom; ++y)
    std::copy(scratch + Index(rect.left, y, pitch), scratch + Index(rect.right, y, pitch),
              block + Index(rect.left, y, pitch));
}
