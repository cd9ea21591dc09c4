// The in-memory picture: fills in the stored pixel order, copies that stay
// apart, and unscaled and stretched blits onto a painter (or onto none).
#include "render/image.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// A picture whose pixel at (x, y) is 0x00XXYY00 + the base.
Image Pattern(int width, int height, uint32_t base = 0) {
  Image image;
  image.CreateBlank(width, height);
  // The row pointer counts bytes because Pitch() is a byte distance. Stepping by it keeps the rows
  // right even when they are longer than width x 4 bytes.
  auto* row = reinterpret_cast<uint8_t*>(image.FlushedBits());
  for (int y = 0; y < height; ++y, row += image.Pitch()) {
    auto* pixels = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < width; ++x) pixels[x] = base + (uint32_t(x) << 16) + (uint32_t(y) << 8);
  }
  return image;
}

// QImage::pixel returns 0xFF as the alpha of an opaque picture, while the patterns here have zero
// in the top byte, so the mask leaves only the colour to compare.
uint32_t Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0x00FFFFFFu; }

TEST(Image, FillStoresTheGdiColourAsRgbInEveryPixel) {
  Image image;
  image.CreateBlank(5, 3);
  EXPECT_EQ(image.Width(), 5);
  EXPECT_EQ(image.Height(), 3);
  image.Fill(0x000000FFu);  // red as a GDI colour
  const auto* row = reinterpret_cast<const uint8_t*>(image.FlushedBits());
  for (int y = 0; y < image.Height(); ++y, row += image.Pitch()) {
    const auto* pixels = reinterpret_cast<const uint32_t*>(row);
    for (int x = 0; x < image.Width(); ++x) EXPECT_EQ(pixels[x], 0x00FF0000u) << x << "," << y;
  }
  // Three different bytes show the swap of red and blue: 0x00123456 has 0x56 as its red, which
  // must end up in the third byte, giving 0x00563412.
  image.Fill(0x00123456u);
  EXPECT_EQ(image.FlushedBits()[0], 0x00563412u);

  // CreateBlank is not called here, so there are no pixels and FlushedBits() gives null.
  Image none;
  EXPECT_EQ(none.FlushedBits(), nullptr);
  none.Fill(0xFFu);  // nothing to fill
}

TEST(Image, ClonesAndCopiesAreTheirOwn) {
  Image image = Pattern(4, 4);
  std::unique_ptr<Image> clone = image.Clone();
  image.Fill(0);
  // Index 5 is pixel (1, 1): the rows are 4 pixels long, so row 1 starts at index 4. The clone
  // still has the pattern after the original was filled with 0.
  EXPECT_EQ(clone->FlushedBits()[5], (1u << 16) + (1u << 8));

  QImage bitmap(3, 2, QImage::Format_ARGB32);
  bitmap.fill(QColor(10, 20, 30));
  Image copy;
  copy.CopyFromBitmap(bitmap);
  bitmap.fill(Qt::black);
  EXPECT_EQ(copy.Width(), 3);
  EXPECT_EQ(Rgb(copy.Picture(), 2, 1), 0x000A141Eu);
}

TEST(Image, BlitsCopyPixelsUnscaledOrStretchedWithoutSmoothing) {
  const Image image = Pattern(4, 3, 0x00000001u);
  QImage target(10, 10, QImage::Format_RGB32);
  target.fill(Qt::white);
  {
    QPainter painter(&target);
    image.DrawAt(&painter, QPoint(2, 5));  // the whole picture
    // The part covers source pixels (1, 1) to (2, 2). Drawn at (8, 0), its last pixel lands on (9,
    // 1).
    const QRect part(QPoint(1, 1), QSize(2, 2));
    image.DrawAt(&painter, QPoint(8, 0), &part);
  }
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(Rgb(target, 2 + x, 5 + y), 1u + (uint32_t(x) << 16) + (uint32_t(y) << 8));
    }
  }
  EXPECT_EQ(Rgb(target, 6, 5), 0x00FFFFFFu) << "nothing beyond the picture";
  EXPECT_EQ(Rgb(target, 8, 0), 1u + (1u << 16) + (1u << 8));
  EXPECT_EQ(Rgb(target, 9, 1), 1u + (2u << 16) + (2u << 8));

  QImage stretched(8, 6, QImage::Format_RGB32);
  {
    QPainter painter(&stretched);
    // Smoothing is switched on first so that the check below proves the call turned it off.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    image.DrawStretched(&painter, QRect(0, 0, 8, 6));
    EXPECT_FALSE(painter.testRenderHint(QPainter::SmoothPixmapTransform));
  }
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Both sides are doubled, so each source pixel covers a 2 x 2 block. Target (5, 3) shows
      // source (2, 1), which is 0x00020101.
      EXPECT_EQ(Rgb(stretched, x, y), 1u + (uint32_t(x / 2) << 16) + (uint32_t(y / 2) << 8));
    }
  }

  // No painter: nothing happens.
  image.DrawAt(nullptr, QPoint());
  image.DrawStretched(nullptr, QRect(0, 0, 2, 2));
}

}  // namespace
