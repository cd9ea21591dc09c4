// Device textures in memory: level sizes and byte layout per format, locks
// and generations, and pictures in and out of every format (block
// compression included).
#include "render/devicetexture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "render/renderstates.h"

namespace {

// These tests drive DeviceTexture from outside: each one creates its own textures, writes to them
// through locks, raw bits or pictures, and checks what comes back. Sizes and byte layout are
// checked first, then refused requests, then how locks and the generation counter interact, and
// last whether pictures survive each format. No state passes from one test to the next. A
// LayoutCase row pairs one creation request with the answers expected for a single level of that
// texture.
struct LayoutCase {
  int width, height, levels;
  uint32_t format;
  int level;
  int expectLevels, expectWidth, expectHeight, expectPitch;
  size_t expectBytes;
};

TEST(DeviceTextureTest, LevelSizesPitchesAndByteSizes) {
  // A level count of 0 asks for the full chain. Each side halves but stops at 1, so level 7 of 256
  // x 64 is 2 x 1 with a pitch of 2 x 4 = 8. Compressed pitches count rows of blocks: level 1 of
  // 10 x 6 is 5 x 3, which takes 2 x 1 blocks of 8 bytes, hence 16.
  const std::vector<LayoutCase> cases = {
      {256, 64, 0, kFormatA8R8G8B8, 0, 9, 256, 64, 1024, 1024u * 64},
      {256, 64, 0, kFormatA8R8G8B8, 8, 9, 1, 1, 4, 4},
      {256, 64, 0, kFormatX8R8G8B8, 7, 9, 2, 1, 8, 8},
      {300, 200, 1, kFormatA8R8G8B8, 0, 1, 300, 200, 1200, 1200u * 200},
      {10, 6, 0, kFormatDxt1, 0, 4, 10, 6, 24, 48},  // 3 x 2 blocks of 8
      {10, 6, 0, kFormatDxt1, 1, 4, 5, 3, 16, 16},
      {10, 6, 0, kFormatDxt5, 3, 4, 1, 1, 16, 16},  // a 1 x 1 level is one whole block
      {16, 16, 2, kFormatDxt3, 1, 2, 8, 8, 32, 64},
  };
  for (const LayoutCase& c : cases) {
    auto t = DeviceTexture::Create(c.width, c.height, c.levels, c.format, kPoolManaged);
    ASSERT_TRUE(t) << c.width << "x" << c.height;
    EXPECT_EQ(t->LevelCount(), c.expectLevels);
    EXPECT_EQ(t->Width(c.level), c.expectWidth);
    EXPECT_EQ(t->Height(c.level), c.expectHeight);
    EXPECT_EQ(t->Pitch(c.level), c.expectPitch);
    EXPECT_EQ(t->LevelByteSize(c.level), c.expectBytes);
    const uint8_t* bits = t->Bits(c.level);
    ASSERT_NE(bits, nullptr);
    // Reading all expectBytes also shows that the level's storage starts out zeroed to its very
    // end.
    for (size_t i = 0; i < c.expectBytes; ++i) ASSERT_EQ(bits[i], 0) << "not cleared";
  }
}

TEST(DeviceTextureTest, RefusesImpossibleTextures) {
  struct Case {
    int width, height, levels;
    uint32_t format;
    int faces;
  };
  // Each row breaks one rule: a zero, negative or too large side, an unsupported format, more
  // levels than the chain has (8 x 8 has 4), a cube whose faces are not square, and a face count
  // other than 1 or 6.
  const std::vector<Case> cases = {
      {0, 4, 1, kFormatA8R8G8B8, 1},      {4, -1, 1, kFormatA8R8G8B8, 1},
      {16385, 4, 1, kFormatA8R8G8B8, 1},  {4, 4, 1, kFormatR5G6B5, 1},
      {4, 4, 1, kFormatDxt2, 1},          {8, 8, 5, kFormatA8R8G8B8, 1},
      {8, 4, 1, kFormatA8R8G8B8, 6},      {8, 8, 1, kFormatA8R8G8B8, 2},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(DeviceTexture::Create(c.width, c.height, c.levels, c.format, kPoolManaged, 0,
                                       c.faces))
        << c.width << "x" << c.height << " levels " << c.levels << " faces " << c.faces;
  auto cube = DeviceTexture::Create(8, 8, 0, kFormatA8R8G8B8, kPoolManaged, 0, 6);
  ASSERT_TRUE(cube);
  EXPECT_TRUE(cube->IsCube());
  // Level 3 is the 1 x 1 end of the chain and face 5 the last face; face 6 is out of range and
  // gives null.
  EXPECT_NE(cube->Bits(3, 5), nullptr);
  EXPECT_EQ(cube->Bits(0, 6), nullptr);
  EXPECT_EQ(FullMipChainLength(1, 1), 1);
  // Halving rounds down: 300, 150, 75, 37, 18, 9, 4, 2, 1 makes nine levels.
  EXPECT_EQ(FullMipChainLength(300, 200), 9);
}

TEST(DeviceTextureTest, LocksTouchTheGenerationOnlyWhenWritten) {
  auto a = DeviceTexture::Create(8, 8, 0, kFormatA8R8G8B8, kPoolManaged);
  auto b = DeviceTexture::Create(8, 8, 0, kFormatA8R8G8B8, kPoolManaged);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->Id(), 0u);
  EXPECT_NE(a->Id(), b->Id());

  uint8_t* bits = nullptr;
  int pitch = 0;
  uint64_t generation = a->Generation();
  ASSERT_EQ(a->LockRect(1, &bits, &pitch, kLockReadOnlyFlag), kDeviceOk);
  EXPECT_EQ(bits, a->Bits(1));
  EXPECT_EQ(pitch, 16);
  EXPECT_TRUE(a->IsLevelLocked(1));
  // The refused second lock leaves the first one held, so the unlock that follows still succeeds.
  EXPECT_EQ(a->LockRect(1, &bits, &pitch, 0), kErrInvalidCall);  // no nesting
  EXPECT_EQ(a->UnlockRect(1), kDeviceOk);
  EXPECT_EQ(a->Generation(), generation);

  ASSERT_EQ(a->LockRect(1, &bits, &pitch, 0), kDeviceOk);
  bits[0] = 7;
  EXPECT_EQ(a->Generation(), generation);  // changed on unlock
  EXPECT_EQ(a->UnlockRect(1), kDeviceOk);
  EXPECT_NE(a->Generation(), generation);
  EXPECT_FALSE(a->IsLevelLocked(1));

  EXPECT_EQ(a->UnlockRect(1), kErrInvalidCall);
  // An 8 x 8 chain has levels 0 to 3, so level 4 does not exist; the next call fails because a
  // plain texture has no face 1.
  EXPECT_EQ(a->LockRect(4, &bits, &pitch, 0), kErrInvalidCall);
  EXPECT_EQ(a->LockRect(0, &bits, &pitch, 0, 1), kErrInvalidCall);

  generation = a->Generation();
  // No unlock follows MutableBits, so the generation moves at the call itself.
  a->MutableBits(0);
  EXPECT_NE(a->Generation(), generation);
}

// The colours go top left, top right, bottom left, bottom right. With size 8 each quadrant is
// exactly one 4 x 4 compression block, so no block mixes two colours.
QImage Quadrants(int size, QRgb a, QRgb b, QRgb c, QRgb d) {
  QImage picture(size, size, QImage::Format_ARGB32);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      picture.setPixel(x, y, y < size / 2 ? (x < size / 2 ? a : b) : (x < size / 2 ? c : d));
  return picture;
}

TEST(DeviceTextureTest, PicturesRoundTripThroughEveryFormat) {
  // Colours exact in 5:6:5 and alpha exact in 4 bits, each on whole blocks,
  // so the compressed formats give them back unchanged.
  const QImage picture = Quadrants(8, 0xFFFF0000u, 0x8800FF00u, 0x000000FFu, 0xFFFFFFFFu);
  struct Case {
    uint32_t format;
    bool keepsAlpha;
  };
  for (const Case& c : std::vector<Case>{{kFormatA8R8G8B8, true},
                                         {kFormatX8R8G8B8, false},
                                         {kFormatDxt3, true},
                                         {kFormatDxt5, true}}) {
    auto t = DeviceTexture::Create(8, 8, 1, c.format, kPoolManaged);
    ASSERT_TRUE(t);
    const uint64_t generation = t->Generation();
    ASSERT_TRUE(t->SetLevelImage(picture));
    EXPECT_NE(t->Generation(), generation);
    const QImage back = t->LevelImage();
    ASSERT_EQ(back.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // A format without alpha reads back opaque, so the expected pixel has its alpha forced to
        // 255.
        const QRgb want = c.keepsAlpha ? picture.pixel(x, y) : (picture.pixel(x, y) | 0xFF000000u);
        ASSERT_EQ(back.pixel(x, y), want) << std::hex << c.format << " " << x << "," << y;
      }
  }
  // DXT1 keeps colour and turns alpha below 128 into transparent black.
  auto dxt1 = DeviceTexture::Create(8, 8, 1, kFormatDxt1, kPoolManaged);
  ASSERT_TRUE(dxt1->SetLevelImage(picture));
  const QImage back = dxt1->LevelImage();
  EXPECT_EQ(back.pixel(0, 0), 0xFFFF0000u);
  // The alpha here was 0x88 = 136, at or above 128, so the pixel comes back fully opaque. The blue
  // quadrant below had alpha 0 and loses its colour as well.
  EXPECT_EQ(back.pixel(5, 1), 0xFF00FF00u);
  EXPECT_EQ(back.pixel(1, 6), 0x00000000u);
  EXPECT_EQ(back.pixel(7, 7), 0xFFFFFFFFu);

  // Each face of a cube keeps its own levels.
  auto cube = DeviceTexture::Create(4, 4, 0, kFormatA8R8G8B8, kPoolManaged, 0, 6);
  ASSERT_TRUE(cube);
  // All six faces are written before any is read, so a face that overwrote another would show up
  // in the second loop.
  for (uint32_t face = 0; face < 6; ++face) {
    QImage level(4, 4, QImage::Format_ARGB32);
    level.fill(0xFF000000u | face);
    ASSERT_TRUE(cube->SetLevelImage(level, 0, static_cast<int>(face)));
  }
  for (uint32_t face = 0; face < 6; ++face) {
    EXPECT_EQ(cube->LevelImage(0, static_cast<int>(face)).pixel(3, 3), 0xFF000000u | face);
    // Texel 5 of a picture four wide is row 1, column 1, read straight from memory to confirm the
    // stored layout.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(cube->Bits(0, static_cast<int>(face)))[5],
              0xFF000000u | face);
    // Setting level 0 does not fill the smaller levels; level 1 still holds its initial zeros.
    EXPECT_EQ(cube->LevelImage(1, static_cast<int>(face)).pixel(0, 0), 0u);
  }
}

TEST(DeviceTextureTest, PictureSizeMustMatchTheLevel) {
  auto t = DeviceTexture::Create(8, 4, 0, kFormatA8R8G8B8, kPoolManaged);
  // Level 1 of 8 x 4 is 4 x 2, so a picture of the top level's size is refused there, while the 4
  // x 2 one is accepted even as RGB32.
  EXPECT_FALSE(t->SetLevelImage(QImage(8, 4, QImage::Format_ARGB32), 1));
  EXPECT_TRUE(t->SetLevelImage(QImage(4, 2, QImage::Format_RGB32), 1));
  EXPECT_FALSE(t->SetLevelImage(QImage(1, 1, QImage::Format_ARGB32), 9));
  EXPECT_TRUE(t->LevelImage(9).isNull());
  EXPECT_FALSE(DeviceTexture::FromImage(QImage(), true, kPoolScratch));
  // Passing false for alpha selects X8R8G8B8, and the source alpha of 0x10 reads back as 0xFF.
  auto x8 = DeviceTexture::FromImage(Quadrants(4, 0x10203040u, 0, 0, 0), false, kPoolScratch);
  ASSERT_TRUE(x8);
  EXPECT_EQ(x8->Format(), kFormatX8R8G8B8);
  EXPECT_EQ(x8->LevelImage().pixel(0, 0), 0xFF203040u);
}

}  // namespace
