// The picture model: the key-colour test, pixel reads at the edges,
// mirroring and quarter turns.
#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "piceditor/image/image.h"
#include "piceditor/pictures.h"

namespace {

using dantrel::Image;

// A picture whose every pixel differs (alpha too), so that a misplaced
// pixel shows.
void FillNumbered(Image& picture) {
  // The top byte grows by 0x11 per column and the low part encodes row and column: pixel (2, 1) is
  // 0x33000000 + 1002 = 0x330003EA. The pictures here are at most 5 wide, so the top byte does not
  // wrap.
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      picture.SetPixel(x, y, 0x11000000u * uint32_t(x + 1) + uint32_t(y * 1000 + x));
}

TEST(DantrelImage, KeyColourTest) {
  struct Case {
    uint32_t pixel;
    bool key;
  };
  const Case cases[] = {
      {0x00FC03FDu, true},   // close to magenta
      {0x00FF10FFu, true},   // green bit 4 lies outside the test
      {0xFFFF00FFu, true},   // alpha never matters
      {0x00FF04FFu, false},  // green bit 2 set
      {0x00CB00CCu, false},  // red bit 2 clear
      {0x00000000u, false},
  };
  for (const Case& c : cases) EXPECT_EQ(dantrel::IsKeyColor(c.pixel), c.key) << std::hex << c.pixel;
}

TEST(DantrelImage, PixelColourOutsideIsZero) {
  Image picture;
  ASSERT_TRUE(picture.CreateBlank(3, 2));
  picture.SetPixel(0, 0, 0x00123456u);
  // The stored pixel has red in the high colour byte, while the returned colour has red lowest, so
  // 12 34 56 comes back as 56 34 12.
  EXPECT_EQ(picture.GetPixelColor(0, 0), 0x00563412u);
  EXPECT_EQ(picture.GetPixelColor(-1, 0), 0u);
  // Column 3 and row 2 are the first ones past a 3 x 2 picture, which catches a bound tested with
  // the wrong comparison.
  EXPECT_EQ(picture.GetPixelColor(3, 0), 0u);
  EXPECT_EQ(picture.GetPixelColor(0, 2), 0u);
}

TEST(DantrelImage, RefusesSizesItCannotHold) {
  Image picture;
  EXPECT_FALSE(picture.CreateBlank(0, 5));
  EXPECT_FALSE(picture.CreateBlank(65537, 1));
  // Each side is within the limit of 65536, but the product is 2^32 pixels, a count that wraps to
  // 0 in 32 bits.
  EXPECT_FALSE(picture.CreateBlank(65536, 65536));
  EXPECT_TRUE(picture.IsNull());
}

TEST(DantrelImage, FlipTwiceRestoresEveryByte) {
  for (bool horizontal : {true, false}) {
    Image picture;
    ASSERT_TRUE(picture.CreateBlank(5, 4));
    FillNumbered(picture);
    const auto before = picture.Clone();
    picture.Flip(horizontal);
    // Checked after a single flip, since a flip that did nothing would also pass the double one.
    // Corner (0, 0) receives column 4 of 5 or row 3 of 4.
    EXPECT_EQ(picture.Pixel(0, 0), horizontal ? before->Pixel(4, 0) : before->Pixel(0, 3));
    picture.Flip(horizontal);
    EXPECT_TRUE(dantreltest::SamePixels(picture, *before));
  }
}

TEST(DantrelImage, QuarterTurnsOfAStrip) {
  Image strip;
  ASSERT_TRUE(strip.CreateBlank(1, 4));
  FillNumbered(strip);
  const auto before = strip.Clone();
  strip.Rotate90(true);
  ASSERT_EQ(strip.Width(), 4);
  ASSERT_EQ(strip.Height(), 1);
  // Turned counter-clockwise, the column read from top to bottom becomes the row read from left to
  // right.
  for (int y = 0; y < 4; ++y) EXPECT_EQ(strip.Pixel(y, 0), before->Pixel(0, y));

  Image other;
  ASSERT_TRUE(other.CreateBlank(1, 4));
  FillNumbered(other);
  other.Rotate90(false);
  // Clockwise reverses the order: the top pixel, y = 0, lands at x = 3.
  for (int y = 0; y < 4; ++y) EXPECT_EQ(other.Pixel(3 - y, 0), before->Pixel(0, y));
}

TEST(DantrelImage, FourTurnsEitherWayRestoreThePicture) {
  for (bool counterClockwise : {true, false}) {
    Image picture;
    ASSERT_TRUE(picture.CreateBlank(3, 5));
    FillNumbered(picture);
    const auto before = picture.Clone();
    picture.Rotate90(counterClockwise);
    EXPECT_EQ(picture.Width(), 5);
    // The old top-right corner becomes the new top-left corner when turning
    // counter-clockwise; the old top-left the new top-right when clockwise.
    if (counterClockwise) EXPECT_EQ(picture.Pixel(0, 0), before->Pixel(2, 0));
    else EXPECT_EQ(picture.Pixel(4, 0), before->Pixel(0, 0));
    // Three more turns complete the circle; the sides swap each time, from 3 x 5 to 5 x 3 and
    // back.
    for (int i = 0; i < 3; ++i) picture.Rotate90(counterClockwise);
    EXPECT_TRUE(dantreltest::SamePixels(picture, *before));
  }
}

TEST(DantrelImage, CopyToIsCutAtTheTarget) {
  Image small;
  Image large;
  ASSERT_TRUE(small.CreateBlank(2, 2));
  ASSERT_TRUE(large.CreateBlank(3, 1));
  FillNumbered(small);
  // The overlap of 2 x 2 and 3 x 1 is two pixels of the first row. The second row is cut off, and
  // column 2 of the target keeps its blank value.
  small.CopyTo(&large);
  EXPECT_EQ(large.Pixel(0, 0), small.Pixel(0, 0));
  EXPECT_EQ(large.Pixel(1, 0), small.Pixel(1, 0));
  EXPECT_EQ(large.Pixel(2, 0), 0u);
  // A null target must be accepted without a crash.
  small.CopyTo(nullptr);
}

TEST(DantrelImage, PasteWithoutAPictureLeavesItAlone) {
  Image picture;
  ASSERT_TRUE(picture.CreateBlank(2, 2));
  FillNumbered(picture);
  const auto before = picture.Clone();
  // Text replaces whatever the clipboard held, so no picture is on offer and the paste must report
  // failure before touching a pixel.
  QGuiApplication::clipboard()->setText("words only");
  EXPECT_FALSE(picture.PasteFromClipboard());
  EXPECT_TRUE(dantreltest::SamePixels(picture, *before));
}

}  // namespace
