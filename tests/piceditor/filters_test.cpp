// The picture filters: blur and sharpen, the colour transform, blending,
// compositing with coverage alpha and resampling, with key pixels and alpha
// bytes left where they belong.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "piceditor/image/filters.h"
#include "piceditor/image/image.h"
#include "piceditor/pictures.h"
#include "util/colormatrix.h"

namespace {

using dantrel::Image;
using dantrel::KeyColor;

// Pixels from a small generator (alpha included); every `keyEvery`-th pixel
// is the key colour when keyEvery > 0.
std::unique_ptr<Image> Scrambled(int w, int h, uint32_t seed, int keyEvery = 0) {
  auto picture = dantreltest::UniformPicture(w, h, 0);
  uint32_t state = seed;
  int index = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, ++index) {
      state = state * 1664525u + 1013904223u;
      uint32_t pixel = state;
      if (dantrel::IsKeyColor(pixel)) pixel ^= 0x0400u;
      if (keyEvery > 0 && index % keyEvery == 0) pixel = KeyColor;
      picture->SetPixel(x, y, pixel);
    }
  return picture;
}

// The convolution worked out pixel by pixel, as a reader of the filter's
// description would: interior non-key pixels where the mask is set, a key
// neighbour counting with the pixel's own colour, the sum in kernel order in
// single precision, the alpha kept, a key-looking result moved off the key.
std::unique_ptr<Image> ReferenceConvolve(const Image& source, const Image* mask,
                                         const dantrel::Kernel3x3& kernel, float scale) {
  auto result = source.Clone();
  for (int y = 1; y + 1 < source.Height(); ++y)
    for (int x = 1; x + 1 < source.Width(); ++x) {
      const uint32_t own = source.Pixel(x, y);
      if (dantrel::IsKeyColor(own) || (mask && mask->Pixel(x, y) == 0)) continue;
      uint32_t colour = 0;
      for (int shift : {16, 8, 0}) {
        float sum = 0.0f;
        int i = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx, ++i) {
            uint32_t n = source.Pixel(x + dx, y + dy);
            if (dantrel::IsKeyColor(n)) n = own;
            const float term = kernel.k[i] * static_cast<float>((n >> shift) & 0xFFu);
            sum = i == 0 ? term : sum + term;
          }
        const float value = sum * scale;
        const int channel = value <= 0.0f ? 0 : value >= 255.0f ? 255 : static_cast<int>(value);
        colour |= static_cast<uint32_t>(channel) << shift;
      }
      if (dantrel::IsKeyColor(colour)) colour |= 0x0400u;
      result->SetPixel(x, y, (own & 0xFF000000u) | colour);
    }
  return result;
}

TEST(DantrelFilters, BlurOfAUniformAreaKeepsItsColourAndAlpha) {
  auto grey = dantreltest::UniformPicture(6, 5, 0x5A808080u);
  for (int amount : {0, 4, 100}) {
    auto blurred = dantrel::BlurPicture(grey.get(), nullptr, amount);
    ASSERT_TRUE(blurred);
    EXPECT_TRUE(dantreltest::SamePixels(*blurred, *grey)) << amount;
  }
}

TEST(DantrelFilters, BlurSpreadsASingleWhitePixel) {
  auto picture = dantreltest::UniformPicture(5, 5, 0);
  picture->SetPixel(2, 2, 0x00FFFFFFu);
  auto blurred = dantrel::BlurPicture(picture.get(), nullptr, 0);
  ASSERT_TRUE(blurred);
  // Kernel 1 2 1 / 2 0 2 / 1 2 1 over 12: the sides get 255 x 2 / 12, the
  // corners 255 / 12, the white pixel itself nothing; the frame stays.
  const uint32_t side = 0x002A2A2Au, corner = 0x00151515u;
  auto expected = dantreltest::PictureOf({{0, 0, 0, 0, 0},
                                          {0, corner, side, corner, 0},
                                          {0, side, 0, side, 0},
                                          {0, corner, side, corner, 0},
                                          {0, 0, 0, 0, 0}});
  EXPECT_TRUE(dantreltest::SamePixels(*blurred, *expected));
}

TEST(DantrelFilters, SharpenBelowNineIsNine) {
  auto picture = Scrambled(9, 7, 11);
  auto strongest = dantrel::SharpenPicture(picture.get(), nullptr, 9);
  ASSERT_TRUE(strongest);
  for (int amount : {3, 0, -40}) {
    auto sharpened = dantrel::SharpenPicture(picture.get(), nullptr, amount);
    ASSERT_TRUE(sharpened);
    EXPECT_TRUE(dantreltest::SamePixels(*sharpened, *strongest)) << amount;
  }
  auto weaker = dantrel::SharpenPicture(picture.get(), nullptr, 20);
  EXPECT_FALSE(dantreltest::SamePixels(*weaker, *strongest));
}

TEST(DantrelFilters, ConvolutionLeavesTheFrameAndSmallPicturesAlone) {
  struct Case {
    int w, h;
  };
  const Case cases[] = {{7, 6}, {3, 3}, {2, 9}, {9, 2}, {1, 1}};
  for (const Case& c : cases) {
    auto picture = Scrambled(c.w, c.h, 3);
    auto sharpened = dantrel::SharpenPicture(picture.get(), nullptr, 9);
    ASSERT_TRUE(sharpened);
    ASSERT_EQ(sharpened->Width(), c.w);
    ASSERT_EQ(sharpened->Height(), c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const bool frame = x == 0 || y == 0 || x == c.w - 1 || y == c.h - 1;
        if (frame || c.w < 3 || c.h < 3)
          EXPECT_EQ(sharpened->Pixel(x, y), picture->Pixel(x, y)) << x << "," << y;
      }
  }
}

// Transparent areas do not bleed into what is visible: next to key pixels
// a blur of a uniform area stays that colour, and key pixels stay key.
TEST(DantrelFilters, ConvolutionKeepsKeyPixelsOutOfVisibleOnes) {
  const uint32_t grey = 0x33808080u;
  auto picture = dantreltest::PictureOf({{grey, grey, grey, grey, grey},
                                         {grey, KeyColor, grey, grey, grey},
                                         {grey, grey, grey, KeyColor, grey},
                                         {grey, grey, grey, grey, grey}});
  for (int amount : {0, 2}) {
    auto blurred = dantrel::BlurPicture(picture.get(), nullptr, amount);
    ASSERT_TRUE(blurred);
    EXPECT_TRUE(dantreltest::SamePixels(*blurred, *picture)) << amount;
  }
  auto sharpened = dantrel::SharpenPicture(picture.get(), nullptr, 9);
  ASSERT_TRUE(sharpened);
  EXPECT_TRUE(dantreltest::SamePixels(*sharpened, *picture));
}

TEST(DantrelFilters, ConvolutionNeverMakesAVisiblePixelTransparent) {
  // Own pixel minus its right neighbour: magenta with green 8, less green 8,
  // would be exactly the key colour.
  const dantrel::Kernel3x3 difference{{0, 0, 0, 0, 1, -1, 0, 0, 0}};
  auto picture = dantreltest::PictureOf({{0, 0, 0, 0},
                                         {0, 0x7FFF08FFu, 0x00000800u, 0},
                                         {0, 0, 0, 0}});
  auto result = dantrel::Convolve3x3(picture.get(), nullptr, difference, 1.0f);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Pixel(1, 1), 0x7FFF04FFu);
  EXPECT_FALSE(dantrel::IsKeyColor(result->Pixel(1, 1)));
}

TEST(DantrelFilters, ConvolutionWorksOnlyWhereTheMaskIsSet) {
  auto picture = Scrambled(6, 5, 5);
  auto mask = dantreltest::UniformPicture(6, 5, 0);
  mask->SetPixel(2, 2, 0x00FFFFFFu);
  mask->SetPixel(3, 1, 0x00000001u);  // any non-zero word selects
  auto blurred = dantrel::BlurPicture(picture.get(), mask.get(), 1);
  ASSERT_TRUE(blurred);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool selected = (x == 2 && y == 2) || (x == 3 && y == 1);
      EXPECT_EQ(blurred->Pixel(x, y) == picture->Pixel(x, y), !selected) << x << "," << y;
    }
  auto wrongMask = dantreltest::UniformPicture(5, 5, 0x00FFFFFFu);
  EXPECT_FALSE(dantrel::BlurPicture(picture.get(), wrongMask.get(), 1));
  EXPECT_FALSE(dantrel::BlurPicture(nullptr, nullptr, 1));
}

// A picture large enough to be shared among threads, with scattered key
// pixels (near which the careful path runs) and a mask with holes, gives
// the pixels of the filters' plain definition.
TEST(DantrelFilters, SharedRowsGiveTheSamePixelsAsThePlainDefinition) {
  const int w = 301, h = 283;
  auto picture = Scrambled(w, h, 17, 997);
  // Some long uniform stretches, so that sums come out exactly on channel
  // boundaries as well.
  for (int y = 40; y < 90; ++y)
    for (int x = 0; x < w; ++x) picture->SetPixel(x, y, 0x00C0C0C0u | (uint32_t(x) << 24));
  auto mask = Scrambled(w, h, 23);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x * 7 + y * 3) % 11 == 0) mask->SetPixel(x, y, 0);

  struct Case {
    const char* name;
    dantrel::Kernel3x3 kernel;
    float scale;
  };
  const Case cases[] = {
      {"blur 0", {{1, 2, 1, 2, 0, 2, 1, 2, 1}}, 1.0f / 12.0f},
      {"blur 7", {{1, 2, 1, 2, 7, 2, 1, 2, 1}}, 1.0f / 19.0f},
      {"sharpen 9", {{0, -2, 0, -2, 9, -2, 0, -2, 0}}, 1.0f},
      {"sharpen 13", {{0, -2, 0, -2, 13, -2, 0, -2, 0}}, 1.0f / 5.0f},
      {"odd factors", {{0.1f, -0.7f, 0.3f, 1.3f, 0.9f, -0.2f, 0.05f, 0.4f, -1.1f}}, 0.77f},
  };
  for (const Case& c : cases) {
    const Image* masks[] = {nullptr, mask.get()};
    for (const Image* m : masks) {
      auto result = dantrel::Convolve3x3(picture.get(), m, c.kernel, c.scale);
      ASSERT_TRUE(result);
      auto expected = ReferenceConvolve(*picture, m, c.kernel, c.scale);
      EXPECT_TRUE(dantreltest::SamePixels(*result, *expected)) << c.name << (m ? " masked" : "");
    }
  }

  ColorMatrix matrix;
  matrix.SetSaturation(1.7f);
  matrix.RotateHue(0.8f);
  matrix.Scale(1.1f, 0.9f, 1.2f);
  matrix.AddOffset(-12.5f, 30.0f, 4.0f);
  auto coloured = dantrel::ApplyColorMatrix(picture.get(), mask.get(), matrix);
  ASSERT_TRUE(coloured);
  auto expected = picture->Clone();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t own = picture->Pixel(x, y);
      if (dantrel::IsKeyColor(own) || mask->Pixel(x, y) == 0) continue;
      const float in[3] = {float((own >> 16) & 0xFF), float((own >> 8) & 0xFF), float(own & 0xFF)};
      float out[3];
      matrix.Apply(in, out);
      uint32_t colour = 0;
      for (int j = 0; j < 3; ++j) {
        const int channel = out[j] <= 0.0f ? 0 : out[j] >= 255.0f ? 255 : static_cast<int>(out[j]);
        colour = (colour << 8) | static_cast<uint32_t>(channel);
      }
      if (dantrel::IsKeyColor(colour)) colour |= 0x0400u;
      expected->SetPixel(x, y, (own & 0xFF000000u) | colour);
    }
  EXPECT_TRUE(dantreltest::SamePixels(*coloured, *expected));
}

TEST(DantrelFilters, ColorMatrixTransformsVisiblePixelsKeepingAlpha) {
  auto picture = dantreltest::PictureOf({{0x11204060u, KeyColor, 0x00FC03FDu},
                                         {0xFF0080FFu, 0x00010203u, 0x80FF04FFu}});
  // The identity changes nothing at all, border and alpha included.
  auto same = dantrel::ApplyColorMatrix(picture.get(), nullptr, ColorMatrix());
  ASSERT_TRUE(same);
  EXPECT_TRUE(dantreltest::SamePixels(*same, *picture));

  ColorMatrix scale;
  scale.Scale(0.5f, 1.0f, 2.0f);
  auto scaled = dantrel::ApplyColorMatrix(picture.get(), nullptr, scale);
  ASSERT_TRUE(scaled);
  auto expected = dantreltest::PictureOf({{0x111040C0u, KeyColor, 0x00FC03FDu},
                                          {0xFF0080FFu, 0x00000206u, 0x807F04FFu}});
  EXPECT_TRUE(dantreltest::SamePixels(*scaled, *expected));

  // Everything to magenta: visible pixels stay visible.
  ColorMatrix magenta;
  magenta.Scale(0, 0, 0);
  magenta.AddOffset(255, 0, 255);
  auto moved = dantrel::ApplyColorMatrix(picture.get(), nullptr, magenta);
  ASSERT_TRUE(moved);
  auto expectedMoved = dantreltest::PictureOf({{0x11FF04FFu, KeyColor, 0x00FC03FDu},
                                               {0xFFFF04FFu, 0x00FF04FFu, 0x80FF04FFu}});
  EXPECT_TRUE(dantreltest::SamePixels(*moved, *expectedMoved));
}

TEST(DantrelFilters, BlendMixesAndClampsTheWeight) {
  auto a = dantreltest::PictureOf({{0x7F000000u, 0x00102030u}, {KeyColor, 0x00FFFFFFu}});
  auto b = dantreltest::PictureOf({{0x00C8C8C8u, 0x12304050u}, {0x00000000u, 0x00FFFFFFu}});
  struct Case {
    float t;
    std::vector<uint32_t> pixels;
  };
  const Case cases[] = {
      {1.5f, {0x00C8C8C8u, 0x00304050u, 0x00000000u, 0x00FFFFFFu}},
      {1.0f, {0x00C8C8C8u, 0x00304050u, 0x00000000u, 0x00FFFFFFu}},
      {-0.5f, {0x00000000u, 0x00102030u, 0x00FF00FFu, 0x00FFFFFFu}},
      {0.25f, {0x00323232u, 0x00182838u, 0x00BF00BFu, 0x00FFFFFFu}},
  };
  for (const Case& c : cases) {
    auto mixed = dantrel::BlendPictures(a.get(), b.get(), c.t);
    ASSERT_TRUE(mixed);
    const std::vector<uint32_t> pixels = {mixed->Pixel(0, 0), mixed->Pixel(1, 0),
                                          mixed->Pixel(0, 1), mixed->Pixel(1, 1)};
    EXPECT_EQ(pixels, c.pixels) << c.t;
  }
  auto other = dantreltest::UniformPicture(3, 2, 0);
  EXPECT_FALSE(dantrel::BlendPictures(a.get(), other.get(), 0.5f));
  EXPECT_FALSE(dantrel::BlendPictures(nullptr, b.get(), 0.5f));
  EXPECT_FALSE(dantrel::BlendPictures(a.get(), nullptr, 0.5f));
}

TEST(DantrelFilters, CompositeByCoverage) {
  const uint32_t dark = 0x000A0A0Au;
  struct Case {
    const char* name;
    uint32_t destination, source;
    bool protectKey;
    uint32_t result;
  };
  const Case cases[] = {
      {"no coverage", dark, 0x00FF0000u, false, dark},
      {"no coverage over key", KeyColor, 0x00FF0000u, false, KeyColor},
      {"full coverage", dark, 0xFFFF0000u, false, 0x00FF0000u},
      {"quarter coverage", dark, 0x40FF0000u, false, 0x00470707u},
      {"key source erases", dark, 0x01FF00FFu, false, KeyColor},
      {"key source over key", KeyColor, 0xFFFC03FDu, false, KeyColor},
      {"over a key pixel the source is copied", KeyColor, 0x40123456u, false, 0x40123456u},
      {"a protected key pixel stays", 0x00FC03FDu, 0xFF123456u, true, 0x00FC03FDu},
      {"protection leaves visible pixels", dark, 0xFFFF0000u, true, 0x00FF0000u},
  };
  for (const Case& c : cases) {
    auto destination = dantreltest::UniformPicture(2, 1, c.destination);
    auto source = dantreltest::UniformPicture(2, 1, c.source);
    auto mask = dantreltest::PictureOf({{0x00FFFFFFu, 0}});
    dantrel::CompositePicture(destination.get(), source.get(), mask.get(), c.protectKey);
    EXPECT_EQ(destination->Pixel(0, 0), c.result) << c.name;
    EXPECT_EQ(destination->Pixel(1, 0), c.destination) << c.name << " (outside the mask)";
    dantrel::CompositePicture(destination.get(), source.get(), nullptr, c.protectKey);
    EXPECT_EQ(destination->Pixel(1, 0), c.result) << c.name << " (no mask)";
  }
}

TEST(DantrelFilters, CompositeOfAnotherSizeDoesNothing) {
  auto destination = dantreltest::UniformPicture(3, 2, 0x000A0A0Au);
  auto unchanged = destination->Clone();
  auto wide = dantreltest::UniformPicture(4, 2, 0xFFFFFFFFu);
  auto fits = dantreltest::UniformPicture(3, 2, 0xFFFFFFFFu);
  auto wideMask = dantreltest::UniformPicture(4, 2, 0x00FFFFFFu);
  dantrel::CompositePicture(destination.get(), wide.get(), nullptr, false);
  dantrel::CompositePicture(destination.get(), fits.get(), wideMask.get(), false);
  dantrel::CompositePicture(destination.get(), nullptr, nullptr, false);
  EXPECT_TRUE(dantreltest::SamePixels(*destination, *unchanged));
}

// The resampling window shows in the pixel next to a sample: a white pixel
// right of the sample at (10, 10) of a black 100 x 100 picture counts (as
// 255 / 12) in a 3 x 3 window and not at all in a 1 x 1 one.
TEST(DantrelFilters, ResizeWindowFollowsTheShrinkFactor) {
  auto picture = dantreltest::UniformPicture(100, 100, 0);
  picture->SetPixel(11, 10, 0x00FFFFFFu);
  struct Case {
    int size;
    int output;  // output column and row sampled at (10, 10)
    uint32_t pixel;
  };
  const Case cases[] = {
      {50, 5, 0xFF151515u},  // sx = 2: window 3
      {80, 8, 0xFF000000u},  // sx = 1.25: window 1
      {40, 4, 0xFF151515u},  // sx = 2.5 rounds to 3
      {67, 7, 0xFF000000u},  // sx = 1.49: window 1
  };
  for (const Case& c : cases) {
    auto resized = dantrel::ResizePicture(picture.get(), c.size, c.size);
    ASSERT_TRUE(resized);
    ASSERT_EQ(resized->Width(), c.size);
    ASSERT_EQ(resized->Height(), c.size);
    EXPECT_EQ(resized->Pixel(c.output, c.output), c.pixel) << c.size;
  }
}

TEST(DantrelFilters, ResizeSkipsKeyPixels) {
  // Halving: the window around (2, 2) holds the key centre and eight grey
  // pixels; around (0, 0) only its own four.
  const uint32_t g = 0x00404040u, w = 0x00FFFFFFu;
  auto picture = dantreltest::PictureOf({{w, w, g, g},
                                         {w, g, g, g},
                                         {g, g, KeyColor, g},
                                         {g, g, g, g}});
  auto half = dantrel::ResizePicture(picture.get(), 2, 2);
  ASSERT_TRUE(half);
  // (0, 0): 4 x white + white right + white below + grey diagonal over 7.
  const uint32_t corner = (4 * 255 + 255 + 255 + 0x40) / 7;
  EXPECT_EQ(half->Pixel(0, 0), 0xFF000000u | corner * 0x010101u);
  EXPECT_EQ(half->Pixel(1, 1), 0xFF404040u);

  auto allKey = dantreltest::UniformPicture(9, 7, KeyColor);
  for (auto [nw, nh] : {std::pair{3, 2}, std::pair{20, 30}, std::pair{5, 7}}) {
    auto resized = dantrel::ResizePicture(allKey.get(), nw, nh);
    ASSERT_TRUE(resized);
    EXPECT_TRUE(dantreltest::SamePixels(*resized, *dantreltest::UniformPicture(nw, nh, KeyColor)));
  }
}

TEST(DantrelFilters, ResizeEnlargesByNearestSampleWithOpaqueAlpha) {
  auto picture = dantreltest::PictureOf({{0x00000001u, 0x00000002u}, {0x00000003u, KeyColor}});
  auto doubled = dantrel::ResizePicture(picture.get(), 4, 4);
  ASSERT_TRUE(doubled);
  auto expected = dantreltest::PictureOf({{0xFF000001u, 0xFF000001u, 0xFF000002u, 0xFF000002u},
                                          {0xFF000001u, 0xFF000001u, 0xFF000002u, 0xFF000002u},
                                          {0xFF000003u, 0xFF000003u, KeyColor, KeyColor},
                                          {0xFF000003u, 0xFF000003u, KeyColor, KeyColor}});
  EXPECT_TRUE(dantreltest::SamePixels(*doubled, *expected));

  // The same size is a copy, alpha untouched; no side drops below 1.
  auto same = dantrel::ResizePicture(picture.get(), 2, 2);
  ASSERT_TRUE(same);
  EXPECT_TRUE(dantreltest::SamePixels(*same, *picture));
  auto flat = dantrel::ResizePicture(picture.get(), 0, -3);
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->Width(), 1);
  EXPECT_EQ(flat->Height(), 1);
  EXPECT_FALSE(dantrel::ResizePicture(nullptr, 2, 2));
}

// Enlarging to tens of thousands of pixels adds up the sample position in
// single precision, past the source's last column: the edge keeps the last
// column's colour instead of turning transparent.
TEST(DantrelFilters, LargeEnlargementKeepsItsLastColumns) {
  struct Case {
    int from, to;
  };
  const Case cases[] = {{4095, 20000}, {1023, 65536}, {13, 20000}};
  for (const Case& c : cases) {
    auto strip = dantreltest::UniformPicture(c.from, 1, 0x00406080u);
    strip->SetPixel(c.from - 1, 0, 0x00102030u);
    auto wide = dantrel::ResizePicture(strip.get(), c.to, 1);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->Pixel(c.to - 1, 0), 0xFF102030u) << c.from << " -> " << c.to;
    int transparent = 0;
    for (int x = 0; x < c.to; ++x) transparent += dantrel::IsKeyColor(wide->Pixel(x, 0));
    EXPECT_EQ(transparent, 0) << c.from << " -> " << c.to;

    auto tall = dantreltest::UniformPicture(1, c.from, 0x00406080u);
    auto enlarged = dantrel::ResizePicture(tall.get(), 1, c.to);
    ASSERT_TRUE(enlarged);
    EXPECT_EQ(enlarged->Pixel(0, c.to - 1), 0xFF406080u) << c.from << " -> " << c.to;
  }
}

// Purple 0xFF40FF mixed at about 0.81 with black gives 0xCE33CE, and a
// mean of 0xFF04FF and 0xFFD0 gives 0xFF02EF: both would test as the key
// colour. A mix of two visible pixels stays visible (green bit 2 set);
// key pixels mixed with each other stay key.
TEST(DantrelFilters, MixesOfVisiblePixelsNeverTurnTransparent) {
  const uint32_t purple = 0x00FF40FFu, black = 0;
  struct Case {
    const char* what;
    uint32_t a, b;
    uint32_t mixed;
  };
  const Case blends[] = {
      {"purple over black", black, purple, 0x00CE37CEu},
      {"two key pixels", KeyColor, KeyColor, KeyColor},
  };
  for (const Case& c : blends) {
    auto a = dantreltest::UniformPicture(1, 1, c.a);
    auto b = dantreltest::UniformPicture(1, 1, c.b);
    auto mixed = dantrel::BlendPictures(a.get(), b.get(), 0.81f);
    ASSERT_TRUE(mixed) << c.what;
    EXPECT_EQ(mixed->Pixel(0, 0), c.mixed) << c.what;
  }

  // A soft brush edge of coverage 205 (0.804) over black.
  auto destination = dantreltest::UniformPicture(1, 1, black);
  auto stamp = dantreltest::UniformPicture(1, 1, 0xCD000000u | purple);
  dantrel::CompositePicture(destination.get(), stamp.get(), nullptr, false);
  EXPECT_EQ(destination->Pixel(0, 0), 0x00CD37CDu);

  // Halving a row: the second sample weighs 0xFF04FF four times and the
  // 0xFF00D0 either side of it once.
  auto row = dantreltest::PictureOf({{0x00FF00D0u, 0x00FF00D0u, 0x00FF04FFu, 0x00FF00D0u}});
  auto halved = dantrel::ResizePicture(row.get(), 2, 1);
  ASSERT_TRUE(halved);
  EXPECT_EQ(halved->Pixel(1, 0), 0xFFFF06EFu);
  EXPECT_EQ(halved->Pixel(0, 0), 0xFFFF00D0u);
}

TEST(DantrelFilters, ColorVectorPacksTruncatedChannels) {
  EXPECT_EQ((dantrel::ColorVector{255.9f, 0.99f, 16.5f}.Pack()), 0x00FF0010u);
  EXPECT_EQ((dantrel::ColorVector{0.0f, 128.0f, 1.0f}.Pack()), 0x00008001u);
}

}  // namespace
