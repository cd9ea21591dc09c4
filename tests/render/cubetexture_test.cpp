// Cube textures: the DDS cube reader and writer, loading a cube texture
// with its fallback to the default cube, and unloading.
#include "render/cubetexture.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstring>
#include <memory>
#include <vector>

#include "render/ddscube.h"
#include "render/renderservices.h"
#include "render/renderstates.h"
#include "support/fakeapp.h"

namespace {

// Tests cube textures at two levels. The DdsCubeTest cases build a patterned cube in memory, write
// it to DDS bytes, patch header fields in place and read the result back, with no file involved.
// CubeTextureTest puts such files into the fake app's program folder and loads them through
// CubeTexture and the render services. There the first texel byte equals the seed given to
// PatternCube, which tells the cube's own file from the default and a fresh read from an old one.
constexpr int kFaces = 6;

// A cube of the side, format and levels whose bytes follow a pattern of the
// seed (opaque texels for the format without alpha).
DeviceTexturePtr PatternCube(int side, uint32_t format, int levels, uint8_t seed) {
  DeviceTexturePtr cube = DeviceTexture::Create(side, side, levels, format, kPoolManaged, 0, 6);
  if (!cube) return nullptr;
  for (int face = 0; face < kFaces; ++face) {
    // The count is asked of the cube because a levels argument of 0 stands for the full chain.
    for (int level = 0; level < cube->LevelCount(); ++level) {
      uint8_t* bits = cube->MutableBits(level, face);
      const size_t size = cube->LevelByteSize(level);
      for (size_t i = 0; i < size; ++i) {
        // Face, level and position all enter the value, so swapped faces or levels show up as
        // differing bytes. Seed 5, face 2, level 1, byte 3 gives 5 + 62 + 7 + 39 = 113; larger
        // sums wrap to a byte.
        bits[i] = static_cast<uint8_t>(seed + 31 * face + 7 * level + i * 13);
        if (format == kFormatX8R8G8B8 && i % 4 == 3) bits[i] = 0xFF;
      }
    }
  }
  return cube;
}

// The sizes are compared first, so memcmp never runs past the shorter level.
bool SameLevel(const DeviceTexture& a, const DeviceTexture& b, int level, int face) {
  return a.LevelByteSize(level) == b.LevelByteSize(level) &&
         std::memcmp(a.Bits(level, face), b.Bits(level, face), a.LevelByteSize(level)) == 0;
}

// Overwrites four bytes at an offset counted from the start of the file, magic included. The value
// goes in with the host's byte order, which matches DDS on a little-endian machine. The offset
// plus 4 must lie within the array.
void Put32(QByteArray& bytes, int at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

uint32_t Get32(const uint8_t* bits) {
  uint32_t value = 0;
  std::memcpy(&value, bits, 4);
  return value;
}

TEST(DdsCubeTest, EveryFormatRoundTripsWithAllOrFirstLevels) {
  struct Case {
    uint32_t format;
    int side;
    int levels;  // 0: the full chain
  };
  // Side 8 with 0 levels gives the chain 8, 4, 2, 1. Side 2 in DXT5 has levels smaller than a 4 x
  // 4 block, which still take a whole block each.
  const std::vector<Case> cases = {
      {kFormatA8R8G8B8, 8, 0}, {kFormatA8R8G8B8, 16, 2}, {kFormatX8R8G8B8, 4, 1},
      {kFormatDxt1, 8, 0},     {kFormatDxt3, 16, 3},     {kFormatDxt5, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " side " << c.side);
    DeviceTexturePtr cube = PatternCube(c.side, c.format, c.levels, 5);
    ASSERT_TRUE(cube);
    const QByteArray file = WriteDdsCube(*cube);
    ASSERT_FALSE(file.isEmpty());

    DeviceTexturePtr all = ReadDdsCube(file, true, kPoolManaged);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->IsCube());
    EXPECT_EQ(all->Format(), c.format);
    EXPECT_EQ(all->Width(0), c.side);
    // Stops the test here on a mismatch, since the loops below index the levels of both cubes.
    ASSERT_EQ(all->LevelCount(), cube->LevelCount());
    for (int face = 0; face < kFaces; ++face) {
      for (int level = 0; level < cube->LevelCount(); ++level) {
        EXPECT_TRUE(SameLevel(*all, *cube, level, face)) << face << "/" << level;
      }
    }

    // A DDS cube stores each face with its whole chain before the next face, so reading only first
    // levels means skipping the smaller ones. Comparing six faces catches a wrong skip, which face
    // 0 alone would not.
    DeviceTexturePtr first = ReadDdsCube(file, false, kPoolSystemMem);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->LevelCount(), 1);
    EXPECT_EQ(first->Pool(), uint32_t(kPoolSystemMem));
    for (int face = 0; face < kFaces; ++face) EXPECT_TRUE(SameLevel(*first, *cube, 0, face));
  }
}

TEST(DdsCubeTest, OtherChannelMasksBecomeArgb) {
  DeviceTexturePtr cube = PatternCube(4, kFormatA8R8G8B8, 1, 0);
  ASSERT_TRUE(cube);
  for (int face = 0; face < kFaces; ++face) {
    uint8_t* bits = cube->MutableBits(0, face);
    for (int i = 0; i < 16; ++i) {
      // Bytes in the file: red, green, blue, alpha.
      bits[4 * i] = 0x11;
      bits[4 * i + 1] = 0x22;
      // Blue carries the face number, so faces read in the wrong order are noticed as well as
      // swapped channels.
      bits[4 * i + 2] = static_cast<uint8_t>(0x30 + face);
      bits[4 * i + 3] = 0x80;
    }
  }
  QByteArray file = WriteDdsCube(*cube);
  // Swapping the red and blue masks makes the first byte red and the third blue, while green stays
  // in place. The bytes 11 22 30 80 of face 0 then read as 0x80112230.
  Put32(file, 92, 0x000000FFu);   // red
  Put32(file, 100, 0x00FF0000u);  // blue
  DeviceTexturePtr read = ReadDdsCube(file, true, kPoolManaged);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Format(), uint32_t(kFormatA8R8G8B8));
  for (int face = 0; face < kFaces; ++face) {
    EXPECT_EQ(Get32(read->Bits(0, face)), 0x80112200u + uint32_t(0x30 + face)) << face;
  }

  // Without an alpha mask the texels come out opaque.
  Put32(file, 80, 0x40);
  read = ReadDdsCube(file, true, kPoolManaged);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Format(), uint32_t(kFormatX8R8G8B8));
  // Face 2 has blue 0x32; the 0x80 stored as alpha is ignored and 0xFF takes its place.
  EXPECT_EQ(Get32(read->Bits(0, 2)), 0xFF112232u);
}

TEST(DdsCubeTest, DamagedOrUnsupportedFilesAreRefused) {
  DeviceTexturePtr cube = PatternCube(8, kFormatDxt1, 0, 1);
  ASSERT_TRUE(cube);
  const QByteArray good = WriteDdsCube(*cube);
  // The undamaged file must read, so that each refusal below is due to its one changed field.
  ASSERT_TRUE(ReadDdsCube(good, true, kPoolManaged));
  struct Case {
    const char* what;
    int offset;  // -1: cut the file instead
    uint32_t value;
  };
  // The good file is 8 x 8 with four levels, so a count of 5 is one too many and a height of 4
  // makes it oblong. The value 0x7C00 leaves out one of the six face bits in 0xFC00.
  const std::vector<Case> cases = {
      {"magic", 0, 0x20534445u},
      {"header size", 4, 120},
      {"not a cube", 112, 0},
      {"five faces", 112, 0x200 | 0x7C00},
      {"volume", 112, 0x200 | 0xFC00 | 0x200000},
      {"not square", 12, 4},
      {"no width", 16, 0},
      {"too wide for the data", 16, 16384},
      {"wider than any texture", 16, 16385},
      {"more levels than the chain", 28, 5},
      {"premultiplied blocks", 84, kFormatDxt2},
      {"extended header", 84, 0x30315844u},
      {"neither blocks nor texels", 80, 0},
      {"one byte short", -1, 0},
  };
  for (const Case& c : cases) {
    QByteArray bad = good;
    if (c.offset < 0) {
      bad.chop(1);
    } else {
      Put32(bad, c.offset, c.value);
      if (c.offset == 16) Put32(bad, 12, c.value);  // keep it square
    }
    EXPECT_FALSE(ReadDdsCube(bad, true, kPoolManaged)) << c.what;
    // The byte cut off belongs to the smallest level of the last face, yet the read of first
    // levels alone must fail too: the length is checked for the whole chain.
    EXPECT_FALSE(ReadDdsCube(bad, false, kPoolManaged)) << c.what;
  }
  // 24-bit texels are not read.
  DeviceTexturePtr plain = PatternCube(4, kFormatA8R8G8B8, 1, 2);
  QByteArray texels = WriteDdsCube(*plain);
  Put32(texels, 88, 24);
  EXPECT_FALSE(ReadDdsCube(texels, true, kPoolManaged));
  EXPECT_FALSE(ReadDdsCube(QByteArray(), true, kPoolManaged));

  // Only cubes are written.
  DeviceTexturePtr flat = DeviceTexture::Create(4, 4, 1, kFormatA8R8G8B8, kPoolManaged);
  // Without the face count argument this is a plain texture, not a cube.
  ASSERT_TRUE(flat);
  EXPECT_TRUE(WriteDdsCube(*flat).isEmpty());
}

// ---- The resource.

class CubeTextureTest : public ::testing::Test {
 protected:
  // The folders come first because QFile does not create missing directories. Seeds 10 and 90 mark
  // the own file and the default.
  CubeTextureTest() {
    QDir().mkpath(app.programFolder + QStringLiteral("data/default"));
    QDir().mkpath(app.programFolder + QStringLiteral("data/env"));
    WriteCube(QStringLiteral("data/env/sky.dds"), 10);
    WriteCube(QStringLiteral("data/default/default_cube.dds"), 90);
  }

  // A 4 x 4 cube whose first texel byte is the seed.
  void WriteCube(const QString& path, uint8_t seed) {
    // Opening for writing only truncates an existing file, so a second call replaces the cube. The
    // file is closed when the function returns, before a test reads it.
    QFile file(app.programFolder + path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(WriteDdsCube(*PatternCube(4, kFormatA8R8G8B8, 0, seed)));
  }

  FakeApp app;
};

TEST_F(CubeTextureTest, OwnFileLoadsWithItsLevels) {
  CubeTexture cube(QStringLiteral("data\\env\\sky.dds"));
  // Construction alone reads nothing; the texture comes with Load or with the first GetD3DTexture.
  EXPECT_FALSE(cube.IsLoaded());
  cube.Load();
  EXPECT_TRUE(cube.IsLoaded());
  EXPECT_TRUE(cube.IsLoadedFromOwnFile());
  DeviceTexture* texture = cube.GetD3DTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_TRUE(texture->IsCube());
  // Side 4 has the levels 4, 2 and 1.
  EXPECT_EQ(texture->LevelCount(), 3);
  EXPECT_EQ(texture->Bits(0, 0)[0], 10);
  EXPECT_TRUE(app.logLines.isEmpty());
}

TEST_F(CubeTextureTest, MissingFileLoadsTheDefaultUnderItsOwnName) {
  DefaultRenderServices services;
  CubeTexture* cube = services.GetCubeTexture(QStringLiteral("data\\env\\dusk.dds"));
  ASSERT_NE(cube, nullptr);
  EXPECT_TRUE(cube->IsLoaded());
  EXPECT_FALSE(cube->IsLoadedFromOwnFile());
  ASSERT_NE(cube->GetD3DTexture(), nullptr);
  EXPECT_EQ(cube->GetD3DTexture()->Bits(0, 0)[0], 90);
  EXPECT_EQ(cube->GetName(), QStringLiteral("data\\env\\dusk.dds"));
  // The fallback is kept under the name asked for, not the default's, and a later request with
  // forward slashes finds the same object.
  EXPECT_EQ(services.CubeTextures().Find(QStringLiteral("data\\env\\dusk.dds")), cube);
  EXPECT_EQ(services.GetCubeTexture(QStringLiteral("data/env/dusk.dds")), cube);
  EXPECT_TRUE(app.logLines.contains(
      QStringLiteral("Cube texture data\\env\\dusk.dds not found, loading default")))
      << app.logLines.join(u'|').toStdString();

  // Without the default either: both lines and no texture.
  QFile::remove(app.programFolder + QStringLiteral("data/default/default_cube.dds"));
  // The log is compared as a whole list below, so the lines of the first fallback must go.
  app.logLines.clear();
  CubeTexture lost(QStringLiteral("data\\env\\night.dds"));
  lost.Load();
  EXPECT_EQ(lost.GetD3DTexture(), nullptr);
  EXPECT_FALSE(lost.IsLoadedFromOwnFile());
  EXPECT_EQ(app.logLines,
            QStringList({QStringLiteral("Cube texture data\\env\\night.dds not found, loading "
                                        "default"),
                         QStringLiteral("Default cube texture data\\default\\default_cube.dds "
                                        "not found")}));
}

TEST_F(CubeTextureTest, UnloadKeepsTheResourceAndTheNextUseReads) {
  CubeTexture cube(QStringLiteral("data\\env\\sky.dds"));
  ASSERT_NE(cube.GetD3DTexture(), nullptr);
  EXPECT_EQ(cube.GetD3DTexture()->Bits(0, 0)[0], 10);
  // The result is false whether or not a texture was dropped, so IsLoaded is what shows the
  // effect.
  EXPECT_FALSE(cube.Unload());
  EXPECT_FALSE(cube.IsLoaded());
  EXPECT_FALSE(cube.Unload());  // nothing to drop: still false

  // The new seed separates a real second read (40) from a texture kept from before (10).
  WriteCube(QStringLiteral("data/env/sky.dds"), 40);
  DeviceTexture* again = cube.GetD3DTexture();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(cube.IsLoaded());
  EXPECT_EQ(again->Bits(0, 0)[0], 40);
}

}  // namespace
