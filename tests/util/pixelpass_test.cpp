#include <gtest/gtest.h>

#include <vector>

#include "util/pixelpass.h"

namespace {

constexpr uint32_t kKey = 0xFFFF00FFu;

// The keyed average of a full 3 x 3 block given row by row.
uint32_t Average(const uint32_t (&block)[3][3], uint32_t key = kKey) {
  return KeyedAveragePixel(block[0], block[1], block[2], 0, 1, 2, key);
}

TEST(KeyedAveragePixel, AveragesTheSamplesThatAreNotTheKey) {
  const uint32_t p = 0x80402010u;
  const uint32_t k = kKey;
  const uint32_t lone[3][3] = {{k, k, k}, {k, p, k}, {k, k, k}};
  EXPECT_EQ(Average(lone), p);

  const uint32_t allKey[3][3] = {{k, k, k}, {k, k, k}, {k, k, k}};
  EXPECT_EQ(Average(allKey), kKey);

  // Channels separately, remainder dropped: blue (1+2) / 2 = 1, green
  // (0x10+0x11)/2 = 0x10, red (0xFF+0x00)/2 = 0x7F, alpha (0x01+0xFF)/2 = 0x80.
  const uint32_t a = 0x01FF1001u, b = 0xFF001102u;
  const uint32_t two[3][3] = {{a, k, k}, {k, k, k}, {k, k, b}};
  EXPECT_EQ(Average(two), 0x807F1001u);

  // All nine count when none is the key: (9 * 8 + 9) / 9 = 9 in blue.
  const uint32_t c = 8, d = 17;
  const uint32_t nine[3][3] = {{c, c, c}, {c, d, c}, {c, c, c}};
  EXPECT_EQ(Average(nine), 9u);
}

// A small block with the pitch wider than the rectangle's area, with a
// sentinel frame around it.
struct Block {
  static constexpr int kPitch = 8;
  static constexpr int kRows = 6;
  static constexpr uint32_t kSentinel = 0xDEADBEEFu;
  std::vector<uint32_t> source = std::vector<uint32_t>(kPitch * kRows, kSentinel);
  std::vector<uint32_t> destination = std::vector<uint32_t>(kPitch * kRows, kSentinel);
  uint32_t& at(int x, int y) { return source[y * kPitch + x]; }
  uint32_t out(int x, int y) const { return destination[y * kPitch + x]; }
};

TEST(KeyedAverageRect, UsesThePixelsOwnRowAndColumnAtTheEdges) {
  Block b;
  // 3 x 2 rectangle at (1, 1): values in blue only.
  const uint32_t v[2][3] = {{9, 18, 27}, {kKey, 36, 45}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) b.at(1 + x, 1 + y) = v[y][x];
  KeyedAverageRect(b.destination.data(), b.source.data(), Block::kPitch, {1, 1, 4, 3}, kKey);

  // Top-left: rows {0,0,1}, columns {0,0,1}: samples 9,9,18 twice and
  // key,key,36 -> (9+9+18)*2 + 36 = 108 over 7 samples = 15.
  EXPECT_EQ(b.out(1, 1), 108u / 7);
  // Top-middle: rows {0,0,1}, columns {0,1,2}: (9+18+27)*2 + 36+45 = 189 over 8 (one key).
  EXPECT_EQ(b.out(2, 1), 189u / 8);
  // Bottom-right: rows {0,1,1}, columns {1,2,2}: 18+27+27 + (36+45+45)*2 = 324 over 9.
  EXPECT_EQ(b.out(3, 2), 324u / 9);
  // Nothing outside the rectangle is written.
  for (int y = 0; y < Block::kRows; ++y) {
    for (int x = 0; x < Block::kPitch; ++x) {
      if (x < 1 || x > 3 || y < 1 || y > 2) {
        EXPECT_EQ(b.out(x, y), Block::kSentinel) << x << "," << y;
      }
    }
  }
}

TEST(KeyedAverageRect, IgnoresRectanglesOutsideTheBlock) {
  Block b;
  const PixelRect bad[] = {
      {-1, 0, 2, 2}, {0, -1, 2, 2}, {0, 0, Block::kPitch + 1, 2}, {3, 0, 3, 2}, {0, 2, 2, 1}};
  for (const PixelRect& r : bad) {
    KeyedAverageRect(b.destination.data(), b.source.data(), Block::kPitch, r, kKey);
    KeyedAverageInterior(b.destination.data(), b.source.data(), Block::kPitch, r, kKey);
  }
  for (uint32_t p : b.destination) EXPECT_EQ(p, Block::kSentinel);
}

TEST(KeyedAverageRect, SinglePixelRectangleStaysInside) {
  Block b;
  b.at(2, 2) = 0x11223344u;
  KeyedAverageRect(b.destination.data(), b.source.data(), Block::kPitch, {2, 2, 3, 3}, kKey);
  EXPECT_EQ(b.out(2, 2), 0x11223344u);
}

TEST(KeyedAverageInterior, MatchesTheRectPassInside) {
  Block a, b;
  for (int y = 0; y < Block::kRows; ++y)
    for (int x = 0; x < Block::kPitch; ++x) {
      const uint32_t p = (x * 37 + y * 11) % 5 == 0 ? kKey : 0x01010101u * (x * 13 + y * 7);
      a.at(x, y) = p;
      b.at(x, y) = p;
    }
  const PixelRect rect{1, 0, 7, 5};  // 6 x 5: interior 4 x 3 at (2, 1)
  KeyedAverageRect(a.destination.data(), a.source.data(), Block::kPitch, rect, kKey);
  KeyedAverageInterior(b.destination.data(), b.source.data(), Block::kPitch, rect, kKey);
  for (int y = 0; y < Block::kRows; ++y)
    for (int x = 0; x < Block::kPitch; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
      EXPECT_EQ(b.out(x, y), inside ? a.out(x, y) : Block::kSentinel) << x << "," << y;
    }
}

TEST(KeyedAverageInterior, NothingWhenTheInteriorIsTooSmall) {
  for (const PixelRect& r : {PixelRect{0, 0, 3, 4}, PixelRect{0, 0, 4, 3}}) {
    Block b;
    KeyedAverageInterior(b.destination.data(), b.source.data(), Block::kPitch, r, kKey);
    for (uint32_t p : b.destination) EXPECT_EQ(p, Block::kSentinel);
  }
}

// Alpha of a pixel and the expected box sums of one row.
TEST(BoxBlurRowsAlpha, AveragesAlphaAlongRowsAndKeepsColour) {
  struct Case {
    int radius;
    std::vector<uint32_t> alphas;
    std::vector<uint32_t> expected;
  };
  const std::vector<Case> cases = {
      {0, {0, 10, 255, 7}, {0, 10, 255, 7}},
      // radius 1: ends repeat the first and last pixel.
      {1, {0, 30, 60, 90}, {10, 30, 60, 80}},
      // 3 / 3 = 1 and 4 / 3 = 1: remainder dropped.
      {1, {1, 1, 2, 2}, {1, 1, 1, 2}},
      // A radius wider than the row.
      {3, {70, 0}, {40, 30}},
      {1, {200}, {200}},
  };
  for (const Case& c : cases) {
    const int width = static_cast<int>(c.alphas.size());
    const int pitch = width + 2;
    std::vector<uint32_t> source(pitch * 2, 0x00ABCDEFu);
    std::vector<uint32_t> destination(pitch * 2, 0x11123456u);
    for (int row = 0; row < 2; ++row)
      for (int x = 0; x < width; ++x) source[row * pitch + x] = c.alphas[x] << 24 | 0x00FFFFFFu;
    BoxBlurRowsAlpha(source.data(), destination.data(), width, 2, c.radius, pitch);
    for (int row = 0; row < 2; ++row) {
      for (int x = 0; x < width; ++x)
        EXPECT_EQ(destination[row * pitch + x], c.expected[x] << 24 | 0x00123456u)
            << "radius " << c.radius << " x " << x;
      for (int x = width; x < pitch; ++x) EXPECT_EQ(destination[row * pitch + x], 0x11123456u);
    }
  }
}

TEST(BoxBlurRowsBytes, AveragesBytesAlongRows) {
  const std::vector<uint8_t> source = {0,   30, 60, 90,  // row 0
                                       255, 0,  0,  0};  // row 1
  std::vector<uint8_t> destination(source.size(), 1);
  BoxBlurRowsBytes(source.data(), destination.data(), 4, 2, 1);
  const std::vector<uint8_t> expected = {10, 30, 60, 80, 170, 85, 0, 0};
  EXPECT_EQ(destination, expected);

  BoxBlurRowsBytes(source.data(), destination.data(), 4, 2, 0);
  EXPECT_EQ(destination, source);
}

}  // namespace
