// The mask and alpha routines: coverage copies, mask inversion and fills,
// feathering, grey-mask smoothing, the colour-distance mask and the
// colourising by it.
#include <QRect>
#include <gtest/gtest.h>

#include "piceditor/image/image.h"
#include "piceditor/image/maskalpha.h"
#include "piceditor/pictures.h"

namespace {

using dantrel::Image;
using dantrel::KeyColor;
using dantreltest::PictureOf;
using dantreltest::SamePixels;
using dantreltest::UniformPicture;

TEST(DantrelMaskAlpha, PairRoutinesMoveColourAndAlpha) {
  struct Case {
    const char* what;
    void (*routine)(Image*, const Image*);
    uint32_t expected[3];
  };
  // Destination and source pixels, column by column.
  const uint32_t destination[3] = {0x11223344u, 0x55667788u, 0x99AABBCCu};
  const uint32_t source[3] = {0x00A0B0C0u, 0x01D0E0F0u, 0xFF123456u};
  const Case cases[] = {
      {"CopyCoveredPixels", dantrel::CopyCoveredPixels, {0x11223344u, 0x01D0E0F0u, 0xFF123456u}},
      {"TakeAlpha", dantrel::TakeAlpha, {0x00223344u, 0x01667788u, 0xFFAABBCCu}},
      {"AlphaFromRed", dantrel::AlphaFromRed, {0xA0223344u, 0xD0667788u, 0x12AABBCCu}},
  };
  for (const Case& c : cases) {
    auto d = PictureOf({{destination[0], destination[1], destination[2]}});
    auto s = PictureOf({{source[0], source[1], source[2]}});
    c.routine(d.get(), s.get());
    EXPECT_TRUE(SamePixels(*d, *PictureOf({{c.expected[0], c.expected[1], c.expected[2]}})))
        << c.what;
    // Pictures of different sizes, or none, are left alone.
    auto other = UniformPicture(2, 1, 0xFFFFFFFFu);
    auto before = d->Clone();
    c.routine(d.get(), other.get());
    c.routine(d.get(), nullptr);
    c.routine(nullptr, s.get());
    EXPECT_TRUE(SamePixels(*d, *before)) << c.what;
  }
}

TEST(DantrelMaskAlpha, InvertMaskFlipsAllOnesAgainstAnythingElse) {
  struct Case {
    uint32_t in, out;
  };
  const Case cases[] = {
      {0x00FFFFFFu, 0u},          {0u, 0x00FFFFFFu},          {0x00808080u, 0x00FFFFFFu},
      {0xFF000000u, 0xFFFFFFFFu}, {0x7FFFFFFFu, 0x7F000000u}, {0x00FFFFFEu, 0x00FFFFFFu},
  };
  for (const Case& c : cases) {
    auto mask = PictureOf({{c.in}});
    dantrel::InvertMask(mask.get());
    EXPECT_EQ(mask->Pixel(0, 0), c.out) << std::hex << c.in;
  }
  dantrel::InvertMask(nullptr);
}

TEST(DantrelMaskAlpha, SetCoverageOrsAlphaAndClearsKeyPixels) {
  auto picture = PictureOf({{0x40102030u, 0x00102030u, 0xC0FC03FDu, 0x00FF00FFu}});
  dantrel::SetCoverage(picture.get(), 128);
  EXPECT_TRUE(SamePixels(*picture,
                         *PictureOf({{0xC0102030u, 0x80102030u, 0x00FC03FDu, 0x00FF00FFu}})));
}

TEST(DantrelMaskAlpha, ClearAlphaOutsideTheBounds) {
  // A 3 x 2 picture placed at (10, 20); the bounds take in x 11..12 and
  // y 20 only.
  auto opaque = [] { return UniformPicture(3, 2, 0xFF102030u); };
  const uint32_t o = 0xFF102030u, c = 0x00102030u;
  struct Case {
    const char* what;
    QRect placement;
    QRect bounds;
    std::unique_ptr<Image> expected;
  };
  Case cases[] = {
      {"inside and out", QRect(10, 20, 3, 2), QRect(11, 20, 5, 1),
       PictureOf({{c, o, o}, {c, c, c}})},
      {"all inside", QRect(10, 20, 3, 2), QRect(0, 0, 100, 100),
       PictureOf({{o, o, o}, {o, o, o}})},
      {"empty bounds", QRect(10, 20, 3, 2), QRect(10, 20, 0, 0),
       PictureOf({{c, c, c}, {c, c, c}})},
      // Only the placement's pixels are visited.
      {"smaller placement", QRect(-5, -5, 2, 1), QRect(0, 0, 9, 9),
       PictureOf({{c, c, o}, {o, o, o}})},
      // A placement larger than the picture stops at the picture's edges.
      {"larger placement", QRect(0, 0, 50, 50), QRect(2, 1, 50, 50),
       PictureOf({{c, c, c}, {c, c, o}})},
  };
  for (Case& k : cases) {
    auto picture = opaque();
    dantrel::ClearAlphaOutside(picture.get(), k.placement, k.bounds);
    EXPECT_TRUE(SamePixels(*picture, *k.expected)) << k.what;
  }
}

TEST(DantrelMaskAlpha, FillsInsideAndOutsideTheMask) {
  const uint32_t v = 0x12345678u;
  auto mask = PictureOf({{0x00FFFFFFu, 0u, 0x01000000u, 0x00000001u}});
  auto small = UniformPicture(1, 1, 0x00FFFFFFu);
  struct Case {
    const char* what;
    bool unmasked;
    const Image* mask;
    std::unique_ptr<Image> expected;
  };
  Case cases[] = {
      {"masked", false, mask.get(), PictureOf({{v, 2, v, v}})},
      {"masked, no mask", false, nullptr, PictureOf({{v, v, v, v}})},
      {"masked, other size", false, small.get(), PictureOf({{1, 2, 3, 4}})},
      {"unmasked", true, mask.get(), PictureOf({{1, v, 3, 4}})},
      {"unmasked, no mask", true, nullptr, PictureOf({{1, 2, 3, 4}})},
      {"unmasked, other size", true, small.get(), PictureOf({{1, 2, 3, 4}})},
  };
  for (Case& c : cases) {
    auto picture = PictureOf({{1, 2, 3, 4}});
    if (c.unmasked)
      dantrel::FillUnmasked(picture.get(), c.mask, v);
    else
      dantrel::FillMasked(picture.get(), c.mask, v);
    EXPECT_TRUE(SamePixels(*picture, *c.expected)) << c.what;
  }
}

TEST(DantrelMaskAlpha, FeatherAlphaAveragesInteriorAlpha) {
  // A 4 x 3 picture: alpha 0xFF in the left column only, a key pixel inside.
  const uint32_t a = 0xFF102030u, z = 0x00405060u;
  auto picture = PictureOf({{a, z, z, z}, {a, z, 0xFFFF00FFu, z}, {a, z, z, z}});
  dantrel::FeatherAlpha(picture.get(), 1);
  // (1, 1): the left column (weights 1 + 2 + 1) and the key pixel's own
  // alpha (weight 2) as it stood: 6 x 255 / 16 = 95. The key pixel itself
  // gets alpha 0.
  auto expected =
      PictureOf({{a, z, z, z}, {a, 0x5F405060u, 0x00FF00FFu, z}, {a, z, z, z}});
  EXPECT_TRUE(SamePixels(*picture, *expected));

  // A second pass works from the first pass's alpha.
  dantrel::FeatherAlpha(picture.get(), 1);
  EXPECT_EQ(picture->Pixel(1, 1) >> 24, (4u * 255 + 4 * 95) / 16);
}

TEST(DantrelMaskAlpha, FeatherAlphaLeavesPicturesWithoutInteriorAlone) {
  struct Case {
    const char* what;
    int width, height, passes;
  };
  const Case cases[] = {
      {"2 wide", 2, 5, 3}, {"2 high", 5, 2, 3}, {"no passes", 5, 5, 0}, {"negative", 5, 5, -1},
  };
  for (const Case& c : cases) {
    auto picture = UniformPicture(c.width, c.height, 0x00102030u);
    picture->SetPixel(0, 0, 0xFF102030u);
    auto before = picture->Clone();
    dantrel::FeatherAlpha(picture.get(), c.passes);
    EXPECT_TRUE(SamePixels(*picture, *before)) << c.what;
  }
}

TEST(DantrelMaskAlpha, SmoothGreyMaskBlursTheBlueByte) {
  // White in the middle of black: the middle keeps 4 / 16 of it, and the
  // frame stays.
  auto mask = PictureOf({{0u, 0u, 0u}, {0u, 0xFFFFFFFFu, 0u}, {0u, 0u, 0u}});
  dantrel::SmoothGreyMask(mask.get(), 1);
  EXPECT_TRUE(SamePixels(*mask, *PictureOf({{0u, 0u, 0u}, {0u, 0x003F3F3Fu, 0u}, {0u, 0u, 0u}})));
  // Only the blue byte counts; key pixels are not special.
  auto blue = PictureOf({{0x00FF00FFu, 0x000000FFu, 0x000000FFu},
                         {0x000000FFu, KeyColor, 0x000000FFu},
                         {0x000000FFu, 0x000000FFu, 0x000000FFu}});
  dantrel::SmoothGreyMask(blue.get(), 2);
  EXPECT_EQ(blue->Pixel(1, 1), 0x00FFFFFFu);
}

TEST(DantrelMaskAlpha, ColorDistanceMaskWeighsByDistance) {
  // Target colour red 100, green 100, blue 100 (COLORREF and pixel alike);
  // the source's reds lie 0, 1, 6 and 10 from it.
  const uint32_t target = 0x00646464u;
  auto source = PictureOf(
      {{0x00646464u, 0x00656464u, 0x006A6464u, 0x006E6464u, 0x00FFFFFFu, KeyColor}});
  struct Case {
    int tolerance;
    uint32_t weights[6];
  };
  const Case cases[] = {
      // Raised to 1: radius 0.75, only the colour itself.
      {0, {0xFFFFFF, 7, 7, 7, 7, 7}},
      {1, {0xFFFFFF, 7, 7, 7, 7, 7}},
      // Radius 12: trunc((1 - d / 12) x 255) gives 233, 127 and 42.
      {16, {0xFFFFFF, 0xE9E9E9, 0x7F7F7F, 0x2A2A2A, 7, 7}},
      // Every non-key pixel, each near 255.
      {255, {0xFFFFFF, 0xFEFEFE, 0xFEFEFE, 0xFEFEFE, 0xFEFEFE, 7}},
  };
  for (const Case& c : cases) {
    auto mask = UniformPicture(6, 1, 7u);
    dantrel::ColorDistanceMask(mask.get(), source.get(), target, c.tolerance);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(mask->Pixel(x, 0), c.weights[x]) << c.tolerance;
  }
}

TEST(DantrelMaskAlpha, ColorizeMaskedMovesTowardsTheColour) {
  // COLORREF red 0xFF, green 0x80, blue 0; pixels start at 0x40 grey.
  const uint32_t colorRef = 0x000080FFu;
  const uint32_t grey = 0x80404040u;
  struct Case {
    const char* what;
    uint32_t mask;
    uint32_t pixel;
    float strength;
    uint32_t expected;
  };
  const Case cases[] = {
      {"full", 0x00FFFFFFu, grey, 1.0f, 0x00FF8000u},
      {"none", 0x00FFFFFFu, grey, 0.0f, 0x00404040u},  // only the alpha changes
      // Half: 0x40 + 0.5 x (0xFF - 0x40) = 159.5 -> 159, then 0x60 and 0x20.
      {"half", 0x00FFFFFFu, grey, 0.5f, 0x009F6020u},
      // The weight is the red byte; the blue byte only says whether.
      {"red weight 0", 0x000000FFu, grey, 1.0f, 0x00404040u},
      {"no blue", 0x00FFFF00u, grey, 1.0f, grey},
      {"key pixel", 0x00FFFFFFu, 0x80FC03FDu, 1.0f, 0x80FC03FDu},
      // Strength beyond 1 stays within a byte.
      {"overshoot", 0x00FFFFFFu, grey, 3.0f, 0x00FFFF00u},
  };
  // Black moved 0.81 of the way to 0xFF40FF would be 0xCE33CE, a key
  // colour: the pixel stays visible.
  auto black = PictureOf({{0u}});
  auto full = PictureOf({{0x00FFFFFFu}});
  dantrel::ColorizeMasked(black.get(), full.get(), 0x00FF40FFu, 0.81f);
  EXPECT_EQ(black->Pixel(0, 0), 0x00CE37CEu);
  for (const Case& c : cases) {
    auto picture = PictureOf({{c.pixel}});
    auto mask = PictureOf({{c.mask}});
    dantrel::ColorizeMasked(picture.get(), mask.get(), colorRef, c.strength);
    EXPECT_EQ(picture->Pixel(0, 0), c.expected) << c.what;
  }
}

}  // namespace
