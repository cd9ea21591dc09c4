// The pixel-block filters: known answers on small blocks, blocks without an
// interior, and nothing written outside the block.
#include "util/pixelblock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kSentinel = 0xDEADBEEFu;

uint32_t Alpha(uint32_t p) { return p >> 24; }

// A block of width x height pixels of colour 0x00123456 with the given
// alphas, in rows of `pitch`; the padding holds the sentinel.
std::vector<uint32_t> Block(int width, int height, int pitch, const std::vector<int>& alphas) {
  std::vector<uint32_t> block(static_cast<size_t>(pitch) * height, kSentinel);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      block[y * pitch + x] = static_cast<uint32_t>(alphas[y * width + x]) << 24 | 0x123456u;
  return block;
}

void ExpectPaddingAndColours(const std::vector<uint32_t>& block, int width, int height,
                             int pitch) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) EXPECT_EQ(block[y * pitch + x] & 0xFFFFFFu, 0x123456u);
    for (int x = width; x < pitch; ++x) EXPECT_EQ(block[y * pitch + x], kSentinel);
  }
}

TEST(PixelBlockTest, BlurOfOnePixelSpreadsByTheKernel) {
  std::vector<int> alphas(25, 0);
  alphas[12] = 255;
  for (int pitch : {5, 7}) {
    std::vector<uint32_t> block = Block(5, 5, pitch, alphas);
    BlurAlphaChannel(block.data(), 5, 5, 1, 0, pitch);
    EXPECT_EQ(Alpha(block[2 * pitch + 2]), 63u);   // 255 * 4 / 16
    EXPECT_EQ(Alpha(block[1 * pitch + 2]), 31u);   // edge neighbours 255 * 2 / 16
    EXPECT_EQ(Alpha(block[1 * pitch + 1]), 15u);   // corners 255 / 16
    EXPECT_EQ(Alpha(block[0]), 0u);
    ExpectPaddingAndColours(block, 5, 5, pitch);
  }
  // The mask filter gives the same on bytes.
  std::vector<uint8_t> mask(25, 0);
  mask[12] = 255;
  BlurMask(mask.data(), 5, 5, 1, 0);
  EXPECT_EQ(mask[12], 63);
  EXPECT_EQ(mask[7], 31);
  EXPECT_EQ(mask[6], 15);
}

// The mask blur against the kernel written out pixel by pixel, over masks
// of hard edges and noise, several sizes, passes and thresholds: every byte
// must agree, the border rows and columns included.
TEST(PixelBlockTest, TheMaskBlurMatchesTheKernelByteForByte) {
  const auto reference = [](std::vector<uint8_t> m, int w, int h, int passes, int threshold) {
    for (int pass = 0; pass < passes; ++pass) {
      const std::vector<uint8_t> in = m;
      const auto at = [&](int x, int y) { return static_cast<int>(in[y * w + x]); };
      for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
          if (at(x, y) < threshold) continue;
          const int sum = at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) +
                          at(x + 1, y + 1) + 2 * (at(x, y - 1) + at(x - 1, y) + at(x + 1, y) +
                                                  at(x, y + 1)) + 4 * at(x, y);
          m[y * w + x] = static_cast<uint8_t>(sum >> 4);
        }
    }
    return m;
  };
  const struct {
    int width, height, passes, threshold;
  } cases[] = {{3, 3, 1, 0}, {7, 5, 2, 0}, {16, 9, 3, 0}, {33, 17, 2, 128}, {5, 40, 4, 255},
               {64, 64, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " passes " << c.passes
                                    << " threshold " << c.threshold);
    std::vector<uint8_t> mask(static_cast<size_t>(c.width * c.height));
    uint32_t seed = 12345;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        seed = seed * 1103515245u + 12345u;
        // A filled disc with a noisy rim.
        const int dx = 2 * x - c.width, dy = 2 * y - c.height;
        const bool inside = dx * dx + dy * dy < c.width * c.height / 2;
        mask[y * c.width + x] = inside ? 255 : static_cast<uint8_t>((seed >> 16) & 0xFF) / 4;
      }
    const std::vector<uint8_t> expected = reference(mask, c.width, c.height, c.passes, c.threshold);
    BlurMask(mask.data(), c.width, c.height, c.passes, c.threshold);
    EXPECT_EQ(mask, expected);
  }
}

TEST(PixelBlockTest, ThresholdsPassesAndBlocksWithoutInterior) {
  // Threshold 255: only fully opaque pixels are blurred.
  std::vector<int> alphas = {0, 0, 0, 0, 254, 0, 0, 0, 0};
  std::vector<uint32_t> block = Block(3, 3, 3, alphas);
  BlurAlphaChannel(block.data(), 3, 3, 1, 255, -1);
  EXPECT_EQ(Alpha(block[4]), 254u);
  BlurAlphaChannel(block.data(), 3, 3, 1, 0, -1);
  EXPECT_EQ(Alpha(block[4]), 63u);  // 254 * 4 / 16

  // Zero or negative passes, and blocks without interior pixels, stay.
  struct Case {
    int width, height, passes;
  };
  for (const Case& c : {Case{5, 5, 0}, Case{5, 5, -3}, Case{2, 2, 4}, Case{3, 1, 4},
                        Case{1, 7, 4}, Case{0, 0, 2}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.passes);
    const int n = std::max(c.width * c.height, 1);
    std::vector<int> a(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) a[i] = (i * 97) % 256;
    std::vector<uint32_t> b = Block(std::max(c.width, 1), std::max(c.height, 1),
                                    std::max(c.width, 1), a);
    const std::vector<uint32_t> before = b;
    BlurAlphaChannel(b.data(), c.width, c.height, c.passes, 0);
    SpreadAlpha(b.data(), c.width, c.height, c.passes, 255, 7);
    EXPECT_EQ(b, before);
    std::vector<uint8_t> m(static_cast<size_t>(n), 200);
    m[0] = 0;
    const std::vector<uint8_t> mBefore = m;
    BlurMask(m.data(), c.width, c.height, c.passes, 0);
    ErodeMask(m.data(), c.width, c.height, c.passes);
    EXPECT_EQ(m, mBefore);
  }
  // A null block and a pitch below the width do nothing.
  BlurAlphaChannel(nullptr, 5, 5, 1, 0);
  std::vector<uint32_t> narrow = Block(4, 4, 4, std::vector<int>(16, 255));
  const std::vector<uint32_t> narrowBefore = narrow;
  BlurAlphaChannel(narrow.data(), 4, 4, 1, 0, 3);
  EXPECT_EQ(narrow, narrowBefore);
}

TEST(PixelBlockTest, SpreadAndErode) {
  // One transparent interior pixel in an opaque field gives its eight
  // neighbours the new alpha and keeps its own.
  std::vector<int> alphas(25, 255);
  alphas[12] = 0;
  std::vector<uint32_t> block = Block(5, 5, 5, alphas);
  SpreadAlpha(block.data(), 5, 5, 1, 10, 100);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const bool neighbour = std::abs(x - 2) <= 1 && std::abs(y - 2) <= 1 && !(x == 2 && y == 2);
      const uint32_t expected = x == 2 && y == 2 ? 0u : neighbour ? 100u : 255u;
      EXPECT_EQ(Alpha(block[y * 5 + x]), expected) << x << "," << y;
    }
  ExpectPaddingAndColours(block, 5, 5, 5);

  // A 0 corner erodes the centre; zero bytes stay zero.
  std::vector<uint8_t> mask(9, 255);
  mask[0] = 0;
  ErodeMask(mask.data(), 3, 3, 1);
  EXPECT_EQ(mask[4], 0);
  EXPECT_EQ(mask[0], 0);
  EXPECT_EQ(mask[8], 255);
  // Each pass eats one more ring.
  std::vector<uint8_t> big(49, 255);
  for (int i = 0; i < 7; ++i) big[i] = 0;
  ErodeMask(big.data(), 7, 7, 2);
  EXPECT_EQ(big[2 * 7 + 3], 0);
  EXPECT_EQ(big[3 * 7 + 3], 255);
  // A byte takes the least of its eight neighbours, not counting itself:
  // a low centre in a high field rises.
  std::vector<uint8_t> dip(9, 200);
  dip[4] = 10;
  ErodeMask(dip.data(), 3, 3, 1);
  EXPECT_EQ(dip[4], 200);

  // Bytes of every value over blocks of several shapes, several passes:
  // each pass, every interior byte that is not zero becomes the least of
  // its eight neighbours as they were before the pass; zeros and the
  // border stay.
  struct Shape {
    int width, height, passes;
  };
  for (const Shape& c : {Shape{3, 3, 1}, Shape{9, 4, 2}, Shape{4, 11, 3}, Shape{17, 13, 5}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.passes);
    std::vector<uint8_t> bytes(static_cast<size_t>(c.width * c.height));
    uint32_t seed = 7u + static_cast<uint32_t>(c.width);
    for (uint8_t& b : bytes) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t r = seed >> 16;
      b = r % 5 == 0 ? 0 : static_cast<uint8_t>(r);
    }
    std::vector<uint8_t> expected = bytes;
    for (int pass = 0; pass < c.passes; ++pass) {
      const std::vector<uint8_t> before = expected;
      for (int y = 1; y + 1 < c.height; ++y)
        for (int x = 1; x + 1 < c.width; ++x) {
          if (before[y * c.width + x] == 0) continue;
          int least = 255;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              if (dx != 0 || dy != 0)
                least = std::min<int>(least, before[(y + dy) * c.width + x + dx]);
          expected[y * c.width + x] = static_cast<uint8_t>(least);
        }
    }
    ErodeMask(bytes.data(), c.width, c.height, c.passes);
    EXPECT_EQ(bytes, expected);
  }
}

TEST(PixelBlockTest, BoxBlursKeepOrientationAndColours) {
  // Alpha 255 at (x 3, y 0) of a 4 x 4 block, radius 1: the rows give 85
  // and 170, the columns thirds of those.
  std::vector<int> alphas(16, 0);
  alphas[3] = 255;
  for (int pitch : {4, 6}) {
    std::vector<uint32_t> block = Block(4, 4, pitch, alphas);
    BoxBlurAlpha(block.data(), 4, 1, pitch);
    EXPECT_EQ(Alpha(block[0 * pitch + 3]), 113u);
    EXPECT_EQ(Alpha(block[1 * pitch + 3]), 56u);
    EXPECT_EQ(Alpha(block[0 * pitch + 2]), 56u);
    EXPECT_EQ(Alpha(block[1 * pitch + 2]), 28u);
    EXPECT_EQ(Alpha(block[3 * pitch + 0]), 0u);
    ExpectPaddingAndColours(block, 4, 4, pitch);
  }
  std::vector<uint8_t> mask(16, 0);
  mask[3] = 255;
  BoxBlurMask(mask.data(), 4, 1);
  EXPECT_EQ(mask[3], 113);
  EXPECT_EQ(mask[7], 56);
  EXPECT_EQ(mask[12], 0);

  // Radius 0 changes nothing; a uniform alpha stays uniform at any radius.
  for (int radius : {0, 1, 3, 40}) {
    std::vector<uint32_t> uniform = Block(5, 5, 5, std::vector<int>(25, 77));
    BoxBlurAlpha(uniform.data(), 5, radius);
    for (uint32_t p : uniform) EXPECT_EQ(p, 0x4D123456u) << radius;
  }
  std::vector<int> ramp(25);
  for (int i = 0; i < 25; ++i) ramp[i] = i * 10;
  std::vector<uint32_t> same = Block(5, 5, 5, ramp);
  const std::vector<uint32_t> before = same;
  BoxBlurAlpha(same.data(), 5, 0);
  EXPECT_EQ(same, before);

  // Masks of any shape blur rows, then columns.
  std::vector<uint8_t> wide = {0, 0, 90, 0, 0, 0, 0, 0, 0, 0};  // 5 x 2
  BoxBlurBytes(wide.data(), 5, 2, 1);
  EXPECT_EQ(wide[2], 20);  // row: 30, column: (30 + 30 + 0) / 3
  EXPECT_EQ(wide[7], 10);
  EXPECT_EQ(wide[0], 0);
}

TEST(PixelBlockTest, TransposeMirrorsOnTheDiagonal) {
  std::vector<uint32_t> block = {1, 2, 3, kSentinel, 4, 5, 6, kSentinel, 7, 8, 9, kSentinel};
  TransposeBlock32(block.data(), 3, 4);
  EXPECT_EQ(block, (std::vector<uint32_t>{1, 4, 7, kSentinel, 2, 5, 8, kSentinel, 3, 6, 9,
                                          kSentinel}));
  std::vector<uint8_t> mask = {1, 2, 3, 4};
  TransposeBlock8(mask.data(), 2);
  EXPECT_EQ(mask, (std::vector<uint8_t>{1, 3, 2, 4}));
}

TEST(PixelBlockTest, KeyedSmoothingIgnoresTheKeyAndStaysInsideTheBlock) {
  constexpr uint32_t kKey = 0xFFFF00FFu;
  constexpr uint32_t kGrey = 0x10101010u;
  std::vector<uint32_t> block(9, kGrey);
  block[4] = kKey;
  SmoothRectWithKey(block.data(), 3, 3, PixelRect{0, 0, 3, 3}, kKey);
  for (uint32_t p : block) EXPECT_EQ(p, kGrey);

  // With the caller's scratch, and only inside the rectangle.
  std::vector<uint32_t> wide(4 * 3, kGrey);
  wide[5] = 0x40404040u;
  std::vector<uint32_t> scratch(wide.size(), 0);
  SmoothRectWithKey(wide.data(), 4, 3, PixelRect{0, 0, 2, 3}, kKey, scratch.data());
  EXPECT_NE(wide[4], kGrey);  // beside the brighter pixel
  EXPECT_EQ(wide[7], kGrey);  // outside the rectangle

  // Rectangles that do not lie in the block, or are too small, do nothing.
  for (const PixelRect& r : {PixelRect{0, 0, 3, 4}, PixelRect{-1, 0, 2, 2},
                             PixelRect{0, 0, 5, 3}, PixelRect{0, 0, 1, 3}, PixelRect{2, 2, 1, 1}}) {
    std::vector<uint32_t> b(9, kGrey);
    b[0] = 0x80808080u;
    const std::vector<uint32_t> before = b;
    SmoothRectWithKey(b.data(), 3, 3, r, kKey);
    EXPECT_EQ(b, before) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

}  // namespace
