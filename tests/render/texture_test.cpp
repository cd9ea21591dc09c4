// Textures: the key text, colour and gradient textures, picture loading
// with its formats, sizes, fallback and compression, locking, unloading and
// the in-place pixel operations.
#include "render/texture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <memory>
#include <vector>

#include "core/datapack.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/resourceinfo.h"
#include "render/nulldevice.h"
#include "render/picturefile.h"
#include "render/renderstates.h"
#include "support/fakeapp.h"

namespace {

// Follows the Texture resource from its key text down to single texels. Keys are formatted and
// parsed as plain text first; after that a Texture is made from a key, often naming a picture the
// test has just written to the program folder, and the first access to its data loads it. Texel
// then reads back packed 0xAARRGGBB values, stepping rows by the level's pitch in bytes, so it
// suits 32-bit formats and not the compressed ones. TextureTest installs its own file manager and
// default picture for each test and puts the previous manager back afterwards.
uint32_t Texel(const DeviceTexture* texture, int level, int x, int y) {
  const uint8_t* row = texture->Bits(level) + static_cast<ptrdiff_t>(y) * texture->Pitch(level);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

uint32_t Rgb(uint32_t texel) { return texel & 0x00FFFFFFu; }
uint32_t Alpha(uint32_t texel) { return texel >> 24; }

QImage Solid(int width, int height, QRgb colour) {
  QImage picture(width, height, QImage::Format_ARGB32);
  picture.fill(colour);
  return picture;
}

// ---- Key text.

class TextureKeyTest : public testing::Test {
 protected:
  FakeApp app;
};

TEST_F(TextureKeyTest, FormatsAndReadsBackEveryKind) {
  struct Case {
    TextureKey key;
    QString text;
  };
  // The kind keeps its default, which the round trip below compares with the picture kind that
  // parsing returns.
  auto picture = [](int b, int c, int s, int h) {
    TextureKey key;
    key.name = QStringLiteral("data\\a.jpg");
    key.brightness = b, key.contrast = c, key.saturation = s, key.hue = h;
    return key;
  };
  TextureKey colour;
  colour.kind = TextureKey::kColour;
  colour.colour = 0xFF102030u;
  TextureKey gradient;
  gradient.kind = TextureKey::kGradient;
  gradient.gradientStart = 0xFF000000u;
  gradient.gradientEnd = 0xFFFFFFFFu;
  // With all four adjustments at 0 only the name is written. Otherwise -5 becomes 2^32 - 5 =
  // 4294967291 and -100 becomes 4294967196, while saturation and hue keep their sign, as in -20.
  const std::vector<Case> cases = {
      {picture(0, 0, 0, 0), "data\\a.jpg"},
      // Brightness and contrast in their unsigned 32-bit form.
      {picture(-5, 0, 10, 0), "data\\a.jpg*2*4294967291*0*10*0"},
      {picture(7, -100, -20, 100), "data\\a.jpg*2*7*4294967196*-20*100"},
      {colour, "*0*4279246896"},
      {gradient, "*1*4278190080*4294967295"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatTextureKey(c.key), c.text);
    // All fields are compared, including those the kind does not use, so parsing has to leave
    // these at their defaults.
    const TextureKey back = ParseTextureKey(c.text);
    EXPECT_EQ(back.kind, c.key.kind) << c.text.toStdString();
    EXPECT_EQ(back.name, c.key.name) << c.text.toStdString();
    EXPECT_EQ(back.brightness, c.key.brightness) << c.text.toStdString();
    EXPECT_EQ(back.contrast, c.key.contrast) << c.text.toStdString();
    EXPECT_EQ(back.saturation, c.key.saturation) << c.text.toStdString();
    EXPECT_EQ(back.hue, c.key.hue) << c.text.toStdString();
    EXPECT_EQ(back.colour, c.key.colour) << c.text.toStdString();
    EXPECT_EQ(back.gradientStart, c.key.gradientStart) << c.text.toStdString();
    EXPECT_EQ(back.gradientEnd, c.key.gradientEnd) << c.text.toStdString();
  }
}

TEST_F(TextureKeyTest, ReadsOddFormsAsTheRulesSay) {
  struct Case {
    QString text;
    int kind;
    QString name;
    int b, c, s, h;
    uint32_t colour;
  };
  // Adjustments are limited to -100..100, so 250 reads as 100 and -300 as -100. Signed and
  // unsigned forms are both accepted: 4294967286 is 2^32 - 10 and reads as -10. Text from a '|' up
  // to the first '*' is dropped from the name. A suffix with an unknown kind or the wrong number
  // of values is ignored as a whole, leaving a plain picture.
  const std::vector<Case> cases = {
      {"a.jpg*2*250*-300*5*0", 2, "a.jpg", 100, -100, 5, 0, 0},
      {"a.jpg*2*-5*0*4294967286*0", 2, "a.jpg", -5, 0, -10, 0, 0},
      {"a.jpg|tree 3*0*255", 0, "a.jpg", 0, 0, 0, 0, 255},
      {"a.jpg|tree 3", 2, "a.jpg", 0, 0, 0, 0, 0},
      {"a.jpg*0", 2, "a.jpg", 0, 0, 0, 0, 0},      // kind alone: a plain picture
      {"a.jpg*1*5", 2, "a.jpg", 0, 0, 0, 0, 0},    // gradient without its end
      {"a.jpg*2*1*2", 2, "a.jpg", 0, 0, 0, 0, 0},  // too few adjustments
      {"a.jpg*0*1*2", 2, "a.jpg", 0, 0, 0, 0, 0},  // too many values for a colour
      {"a.jpg*7*1*2*3*4", 2, "a.jpg", 0, 0, 0, 0, 0},
      {"*0*-1", 0, "", 0, 0, 0, 0, 0xFFFFFFFFu},
      {"*0*8589934593", 0, "", 0, 0, 0, 0, 1},  // low 32 bits of 2^33 + 1
      {" a.jpg * 2 * 5 * 0 * 0 * 0 ", 2, "a.jpg", 5, 0, 0, 0, 0},
      {"", 2, "", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const TextureKey key = ParseTextureKey(c.text);
    EXPECT_EQ(key.kind, c.kind) << c.text.toStdString();
    EXPECT_EQ(key.name, c.name) << c.text.toStdString();
    EXPECT_EQ(key.brightness, c.b) << c.text.toStdString();
    EXPECT_EQ(key.contrast, c.c) << c.text.toStdString();
    EXPECT_EQ(key.saturation, c.s) << c.text.toStdString();
    EXPECT_EQ(key.hue, c.h) << c.text.toStdString();
    EXPECT_EQ(key.colour, c.colour) << c.text.toStdString();
  }
}

TEST_F(TextureKeyTest, KeepsPathsInStoredFormAndCutsTheName) {
  const QString absolute = app.programFolder + "data/x.jpg";
  // The stored form drops the program folder from the front and uses backslashes.
  EXPECT_EQ(ParseTextureKey(absolute + "*2*1*0*0*0").name, "data\\x.jpg");
  TextureKey key;
  key.name = absolute + "*2*9*9*9*9";  // a whole key as the name: cut at its '*'
  EXPECT_EQ(FormatTextureKey(key), "data\\x.jpg");
  // An unknown kind writes the name alone, so the brightness set next does not reach the text.
  key.kind = 5;
  key.brightness = 3;
  EXPECT_EQ(FormatTextureKey(key), "data\\x.jpg");
  EXPECT_EQ(FormatColorTextureKey(0x80FF0000u), "*0*2164195328");
}

TEST_F(TextureKeyTest, KindOfName) {
  // Only the number after the first '*' counts here, and its values are not checked: "x*1" is a
  // gradient, whereas ParseTextureKey takes a gradient without both colours for a plain picture.
  // Numbers outside 0 to 2 give 2.
  const std::vector<std::pair<QString, int>> cases = {
      {"a.jpg", 2}, {"*0*5", 0}, {"*1*2*3", 1}, {"x*2", 2}, {"x*7*1", 2}, {"x*-1", 2}, {"x*1", 1},
  };
  for (const auto& [name, kind] : cases)
    EXPECT_EQ(TextureKindOfName(name), kind) << name.toStdString();
  EXPECT_EQ(Texture(QStringLiteral("*1*0*0")).VariantKind(), 1);
}

// ---- The resource.

class TextureTest : public testing::Test {
 protected:
  void SetUp() override {
    // The missing-picture test recognises the default by this 64 x 32 size.
    WritePicture("data/default/default.jpg", Solid(64, 32, 0xFF808080u), "JPG");
    files_ = std::make_unique<SuperFileMgr>();
    previousFiles_ = SetSuperFileMgr(files_.get());
  }
  // Runs before the members are destroyed, so the global pointer is changed back while files_
  // still exists. The resource information is cleared because a test may have set it to a local
  // variable that is gone by now.
  void TearDown() override {
    SetSuperFileMgr(previousFiles_);
    SetTextureResourceInfo(nullptr);
  }

  QString Path(const QString& relative) const { return app.programFolder + relative; }

  void WritePicture(const QString& relative, const QImage& picture, const char* format) {
    QDir().mkpath(QFileInfo(Path(relative)).path());
    // A failed ASSERT leaves only this helper; the calling test carries on and fails later on the
    // absent picture.
    ASSERT_TRUE(picture.save(Path(relative), format)) << relative.toStdString();
  }
  void WriteBytes(const QString& relative, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(Path(relative)).path());
    QFile file(Path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  bool Logged(const QString& line) const { return app.logLines.contains(line); }

  FakeApp app;
  std::unique_ptr<SuperFileMgr> files_;
  SuperFileMgr* previousFiles_ = nullptr;
};

// A device of the given kind current for one scope.
class ScopedDevice {
 public:
  // Members are initialised in declaration order, so device_ is complete before its address is
  // made current. SetDevice hands back the device it replaces; keep device_ declared ahead of
  // previous_.
  explicit ScopedDevice(bool lowEnd) : device_(lowEnd), previous_(SetDevice(&device_)) {}
  // The body runs before device_ is destroyed, so the current device is switched back while the
  // old one still exists.
  ~ScopedDevice() { SetDevice(previous_); }

 private:
  NullDevice device_;
  Device* previous_;
};

TEST_F(TextureTest, ColourTexturesTakeTheAlphaFormatUpToF2) {
  struct Case {
    uint32_t colour;
    uint32_t format;
    bool alpha;
  };
  // The two middle cases sit on either side of the limit: alpha 0xF3 still counts as opaque, 0xF2
  // does not.
  const std::vector<Case> cases = {
      {0xFF336699u, kFormatX8R8G8B8, false},
      {0xF3336699u, kFormatX8R8G8B8, false},
      {0xF2336699u, kFormatA8R8G8B8, true},
      {0x80336699u, kFormatA8R8G8B8, true},
  };
  for (const Case& c : cases) {
    Texture texture(FormatColorTextureKey(c.colour));
    DeviceTexture* data = texture.GetD3DTexture();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Format(), c.format) << std::hex << c.colour;
    EXPECT_EQ(texture.HasAlpha(), c.alpha) << std::hex << c.colour;
    EXPECT_EQ(data->Width(), 32);
    EXPECT_EQ(data->Height(), 32);
    EXPECT_EQ(data->LevelCount(), 1);
    // The colour is stored whole, so even the format without alpha keeps the 0xF3 in its top byte.
    EXPECT_EQ(Texel(data, 0, 0, 0), c.colour);
    EXPECT_EQ(Texel(data, 0, 31, 31), c.colour);
    EXPECT_TRUE(texture.Flags() & Texture::kCreated);
    EXPECT_TRUE(texture.Flags() & Texture::kUncompressed);
  }
}

TEST_F(TextureTest, GradientRunsFromTheLeftColumnToTheRight) {
  Texture texture(QStringLiteral("*1*4278190335*4294901760"));  // blue to red
  DeviceTexture* data = texture.GetD3DTexture();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Format(), kFormatX8R8G8B8);
  EXPECT_EQ(texture.TextureWidth(), 256);
  EXPECT_EQ(texture.ImageHeight(), 256);
  // The first and last rows must agree, which shows that the colour changes along x only.
  for (int y : {0, 255}) {
    EXPECT_EQ(Texel(data, 0, 0, y), 0xFF0000FFu);
    EXPECT_EQ(Texel(data, 0, 255, y), 0xFFFF0000u);
  }
  // Column 128 of 0..255 is 128/255 of the way, so red is about 128 and blue about 127; the
  // tolerance of 1 allows for rounding.
  const uint32_t middle = Texel(data, 0, 128, 7);
  EXPECT_NEAR(static_cast<int>((middle >> 16) & 0xFF), 128, 1);
  EXPECT_NEAR(static_cast<int>(middle & 0xFF), 127, 1);
}

TEST_F(TextureTest, LoadsPicturesInTheirFormats) {
  // One texel decides the format. Alpha 0xF7 is low enough to need the alpha format, while the
  // 0xF8 in the next picture still counts as opaque. This limit differs from the one for colour
  // textures.
  QImage oneSoft = Solid(8, 8, 0xFFFFFFFFu);
  oneSoft.setPixel(3, 4, qRgba(10, 20, 30, 0xF7));
  QImage allHard = Solid(8, 8, 0xFF204060u);
  allHard.setPixel(1, 1, qRgba(10, 20, 30, 0xF8));
  QImage keyed = Solid(4, 4, 0xFF00FF00u);
  keyed.setPixel(1, 2, 0xFFFF00FFu);
  WriteBytes("data/pics/soft.tga", WriteTga(oneSoft, true));
  WriteBytes("data/pics/hard.tga", WriteTga(allHard, true));
  // Format_RGB32 carries no alpha, so any transparency in this picture has to come from its
  // magenta texel.
  WritePicture("data/pics/keyed.bmp", keyed.convertToFormat(QImage::Format_RGB32), "BMP");
  WritePicture("data/pics/plain.png", Solid(64, 32, 0xFF102030u), "PNG");
  {
    // A container standing for a TGA: loaded as the TGA it holds.
    FileStream out;
    ASSERT_TRUE(out.Open(Path("data/pics/leaf.tex"), kOpenWrite, kTextBinary));
    ASSERT_TRUE(WriteScrambledContainer(out, "leaf.tga", WriteTga(oneSoft, true)));
  }

  struct Case {
    const char* name;
    bool hasAlphaOption;
    bool mipmapped;
    uint32_t format;
    bool alpha;
    int levels;
  };
  // A full chain halves the larger side down to 1: 8 x 8 has 4 levels, 4 x 4 has 3 and 64 x 32 has
  // 7. Without mipmaps there is just one.
  const std::vector<Case> cases = {
      {"data\\pics\\soft.tga", false, true, kFormatA8R8G8B8, true, 4},
      {"data\\pics\\hard.tga", false, true, kFormatX8R8G8B8, false, 4},
      {"data\\pics\\leaf.tex", false, true, kFormatA8R8G8B8, true, 4},
      {"data\\pics\\keyed.bmp", true, true, kFormatA8R8G8B8, true, 3},
      {"data\\pics\\plain.png", false, true, kFormatX8R8G8B8, false, 7},
      {"data\\pics\\plain.png", false, false, kFormatX8R8G8B8, false, 1},
  };
  for (const Case& c : cases) {
    Texture texture{QString::fromLatin1(c.name)};
    // Options have to be set before GetD3DTexture, which does the loading. Here SetHasAlpha asks
    // for magenta to become transparent; after the load HasAlpha tells whether the data holds
    // alpha.
    texture.SetHasAlpha(c.hasAlphaOption);
    texture.SetMipmapped(c.mipmapped);
    DeviceTexture* data = texture.GetD3DTexture();
    ASSERT_NE(data, nullptr) << c.name;
    EXPECT_EQ(data->Format(), c.format) << c.name;
    EXPECT_EQ(texture.HasAlpha(), c.alpha) << c.name;
    EXPECT_EQ(data->LevelCount(), c.levels) << c.name;
    EXPECT_TRUE(texture.Flags() & Texture::kCreated) << c.name;
    // With no resource information set, the world width is 36.
    EXPECT_EQ(texture.WorldWidth(), 36.0f);
    EXPECT_GT(texture.LoadNumber(), 0);
  }
  // Opaque magenta became transparent black; the rest kept its colour.
  Texture keyedTexture(QStringLiteral("data\\pics\\keyed.bmp"));
  keyedTexture.SetHasAlpha(true);
  const DeviceTexture* data = keyedTexture.GetD3DTexture();
  EXPECT_EQ(Texel(data, 0, 1, 2), 0u);
  EXPECT_EQ(Texel(data, 0, 0, 0), 0xFF00FF00u);
  // A soft texel survives the load.
  Texture soft(QStringLiteral("data\\pics\\soft.tga"));
  EXPECT_EQ(Alpha(Texel(soft.GetD3DTexture(), 0, 3, 4)), 0xF7u);
}

TEST_F(TextureTest, SizesPaddedAndStretchedPictures) {
  WritePicture("data/pics/wide.png", Solid(300, 200, 0xFF3060C0u), "PNG");
  Texture stretched(QStringLiteral("data\\pics\\wide.png"));
  stretched.Use();
  // Each side grows to the next power of two, 300 to 512 and 200 to 256. Without padding the
  // picture is stretched over all of it, so image and texture sizes are equal.
  EXPECT_EQ(stretched.TextureWidth(), 512);
  EXPECT_EQ(stretched.TextureHeight(), 256);
  EXPECT_EQ(stretched.ImageWidth(), 512);
  EXPECT_EQ(stretched.ImageHeight(), 256);
  // The aspect comes from the source picture, 300 / 200 = 1.5, and not from the stretched 512 /
  // 256 = 2.
  EXPECT_FLOAT_EQ(stretched.Aspect(), 1.5f);

  Texture padded(QStringLiteral("data\\pics\\wide.png"));
  // Padding keeps the picture at 300 x 200 inside the larger texture, so only the texture size is
  // rounded up.
  padded.SetPadded(true);
  padded.Use();
  EXPECT_EQ(padded.TextureWidth(), 512);
  EXPECT_EQ(padded.TextureHeight(), 256);
  EXPECT_EQ(padded.ImageWidth(), 300);
  EXPECT_EQ(padded.ImageHeight(), 200);
  EXPECT_FLOAT_EQ(padded.Aspect(), 1.5f);
  // The picture is the centred image part only: no padding at its edges.
  const QImage bitmap = padded.MakeBitmap(300, 200, false, 0);
  ASSERT_EQ(bitmap.size(), QSize(300, 200));
  for (const QPoint& at : {QPoint(0, 0), QPoint(299, 199), QPoint(150, 100), QPoint(0, 199)}) {
    const QRgb got = bitmap.pixel(at);
    EXPECT_NEAR(qRed(got), 0x30, 1) << at.x() << "," << at.y();
    EXPECT_NEAR(qGreen(got), 0x60, 1) << at.x() << "," << at.y();
    EXPECT_NEAR(qBlue(got), 0xC0, 1) << at.x() << "," << at.y();
  }
}

TEST_F(TextureTest, MissingPictureLoadsTheDefaultAndKeepsItsName) {
  Texture texture(QStringLiteral("data\\pics\\nothere.jpg"));
  DeviceTexture* data = texture.GetD3DTexture();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(Logged("Texture data\\pics\\nothere.jpg not found, loading default"));
  // The default is loaded with a single level, although mipmaps were not turned off for this
  // texture.
  EXPECT_EQ(data->LevelCount(), 1);
  EXPECT_EQ(texture.TextureWidth(), 64);
  EXPECT_EQ(texture.TextureHeight(), 32);
  EXPECT_EQ(texture.GetName(), "data\\pics\\nothere.jpg");
  EXPECT_FALSE(texture.Unload());
  // With the log emptied, the message below can only come from the second load, which shows that
  // the reload tries the original name again rather than the default's.
  app.logLines.clear();
  EXPECT_NE(texture.GetD3DTexture(), nullptr);
  EXPECT_TRUE(Logged("Texture data\\pics\\nothere.jpg not found, loading default"));

  // Without the default picture the fatal path is taken; the texture still
  // has data should the path come back.
  QFile::remove(Path("data/default/default.jpg"));
  Texture lost(QStringLiteral("data\\pics\\gone.jpg"));
  EXPECT_NE(lost.GetD3DTexture(), nullptr);
  EXPECT_EQ(app.fatalErrors, QStringList{"Default texture data\\default\\default.jpg not found"});
}

TEST_F(TextureTest, CompressesLargePicturesOnHardwareDevicesOnly) {
  WritePicture("data/pics/big.png", Solid(512, 512, 0xFF405060u), "PNG");
  QImage soft = Solid(512, 512, 0xFF405060u);
  // A single soft texel is enough to choose DXT3 over DXT1.
  soft.setPixel(5, 5, qRgba(1, 2, 3, 0x10));
  WriteBytes("data/pics/bigsoft.tga", WriteTga(soft, true));
  WritePicture("data/pics/half.png", Solid(512, 256, 0xFF405060u), "PNG");

  struct Case {
    const char* name;
    bool device;
    bool lowEnd;
    bool uncompressed;
    uint32_t format;
  };
  // Compression needs a current device that is not low-end, a file-backed texture and a large
  // picture. Each of the last four cases breaks one of these; 512 x 256 is already too small.
  const std::vector<Case> cases = {
      {"data\\pics\\big.png", true, false, false, kFormatDxt1},
      {"data\\pics\\bigsoft.tga", true, false, false, kFormatDxt3},
      {"data\\pics\\big.png", true, true, false, kFormatX8R8G8B8},
      {"data\\pics\\big.png", true, false, true, kFormatX8R8G8B8},
      {"data\\pics\\big.png", false, false, false, kFormatX8R8G8B8},
      {"data\\pics\\half.png", true, false, false, kFormatX8R8G8B8},
  };
  for (const Case& c : cases) {
    // Declared before the texture, so the texture is destroyed first, while its device is still
    // current.
    std::unique_ptr<ScopedDevice> device;
    if (c.device) device = std::make_unique<ScopedDevice>(c.lowEnd);
    Texture texture{QString::fromLatin1(c.name)};
    texture.SetFileBacked(!c.uncompressed);
    const DeviceTexture* data = texture.GetD3DTexture();
    EXPECT_EQ(data->Format(), c.format) << c.name << " device " << c.device << c.lowEnd;
    EXPECT_EQ(data->LevelCount(), FullMipChainLength(data->Width(), data->Height())) << c.name;
  }
}

TEST_F(TextureTest, AdjustsColoursAndReadsTheLibraryInformation) {
  WritePicture("data/pics/oak.png", Solid(8, 8, 0xFFC08040u), "PNG");
  WritePicture("data/pics/detail/oak~d.jpg", Solid(8, 8, 0xFF808080u), "JPG");
  WriteBytes("data/pics/pics.inf",
             "File\tCategory\t_Size\tMaker\t_Specular\r\n"
             "oak.png\tTrees\t120,80\tAcme\t0.5\r\n"
             "ash.png\tTrees\t120,80\tAcme\t1\r\n");
  // The global setting points at this local, so it has to stay alive while textures look things
  // up; TearDown clears the pointer.
  ResourceInfo info;
  ASSERT_TRUE(info.LoadFile(QStringLiteral("data\\pics\\pics.inf")));
  SetTextureResourceInfo(&info);

  // Saturation -100 removes all colour, so the three channels must come out equal. The adjustments
  // in the name do not hinder the lookup of oak.png in the information file.
  Texture grey(QStringLiteral("data\\pics\\oak.png*2*0*0*-100*0"));
  const uint32_t texel = Texel(grey.GetD3DTexture(), 0, 3, 3);
  EXPECT_EQ((texel >> 16) & 0xFF, texel & 0xFF);
  EXPECT_EQ((texel >> 8) & 0xFF, texel & 0xFF);
  EXPECT_EQ(grey.WorldWidth(), 120.0f);
  EXPECT_EQ(grey.WorldHeight(), 80.0f);
  // Specular strength is scaled to levels 0 to 6: 0.5 gives 3, and 1 gives 6 below.
  EXPECT_EQ(grey.SpecularLevel(), 3);
  // Full strength is the top level, not the default of a texture without one.
  WritePicture("data/pics/ash.png", Solid(8, 8, 0xFFC08040u), "PNG");
  Texture shiny(QStringLiteral("data\\pics\\ash.png"));
  EXPECT_EQ(shiny.SpecularLevel(), 6);
  // The detail map is found in the "detail" subfolder under the name with "~d" added, and takes
  // over the adjustments of the main picture. No bump picture was written, so that name stays
  // empty.
  EXPECT_EQ(grey.DetailMapName(), "data\\pics\\detail\\oak~d.jpg*2*0*0*-100*0");
  EXPECT_TRUE(grey.BumpMapName().isEmpty());
}

TEST_F(TextureTest, NestedLocksShareTheFirstLock) {
  Texture texture(FormatColorTextureKey(0xFF000000u));
  int pitch = 0;
  // A colour texture has one level only, so the request for level 1 ends up on level 0, with a
  // pitch of 32 * 4 = 128 bytes.
  uint8_t* first = texture.LockLevel(1, &pitch, 0);
  EXPECT_EQ(pitch, 32 * 4);
  int nestedPitch = 0;
  EXPECT_EQ(texture.LockLevel(0, &nestedPitch, 0), first);
  EXPECT_EQ(nestedPitch, pitch);
  const DeviceTexture* data = texture.GetD3DTexture();
  // Two locks were taken, so the first unlock only lowers the count and the second releases the
  // level.
  texture.UnlockLevel(0);
  EXPECT_TRUE(data->IsLevelLocked(0));
  texture.UnlockLevel(0);
  EXPECT_FALSE(data->IsLevelLocked(0));
  texture.UnlockLevel(0);  // nothing left to unlock

  // An unload unlocks; a later lock loads again.
  texture.LockLevel(0, nullptr, 0);
  texture.LockLevel(0, nullptr, 0);
  // Holding a shared pointer keeps the device texture alive past the unload, so its lock state can
  // still be examined.
  const DeviceTexturePtr unloaded = texture.GetD3DTexturePtr();
  EXPECT_FALSE(texture.Unload());
  EXPECT_FALSE(texture.IsLoaded());
  EXPECT_FALSE(unloaded->IsLevelLocked(0));
  EXPECT_NE(texture.LockLevel(0, nullptr, 0), nullptr);
  EXPECT_TRUE(texture.IsLoaded());
  // One unlock is enough, although two locks were open at the unload: the count started again from
  // zero.
  texture.UnlockLevel(0);
  EXPECT_FALSE(texture.GetD3DTexture()->IsLevelLocked(0));
}

TEST_F(TextureTest, UnloadKeepsTheLoadOptionsOnly) {
  Texture texture(FormatColorTextureKey(0xFF808080u));
  texture.SetMipmapped(false);
  texture.SetPadded(true);
  // Nothing is loaded yet. FillMipFade triggers the load, which takes the next running number.
  const uint32_t number = app.runningNumber;
  texture.FillMipFade(false);
  EXPECT_EQ(texture.LoadNumber(), static_cast<int32_t>(number + 1));
  EXPECT_EQ(texture.Flags() & (Texture::kHasAlpha | Texture::kAlphaFade),
            Texture::kHasAlpha | Texture::kAlphaFade);
  EXPECT_FALSE(texture.Unload());
  EXPECT_FALSE(texture.IsLoaded());
  EXPECT_EQ(texture.LoadNumber(), 0);
  // The alpha and fade flags described the data that is now gone, so they are dropped, while
  // kCreated and the options remain.
  EXPECT_EQ(texture.Flags(), Texture::kCreated | Texture::kNoMipmaps | Texture::kUncompressed);
  EXPECT_FALSE(texture.Unload());  // already unloaded: nothing

  texture.ForceUnload();  // not loaded: no log line
  EXPECT_FALSE(Logged("Force-unloading *0*4286611584"));
  texture.Use();
  texture.ForceUnload();
  EXPECT_TRUE(Logged("Force-unloading *0*4286611584"));
}

TEST_F(TextureTest, MipFadeSetsTheAlphaOfEachLevel) {
  // 32 x 32: six levels, t = level / 5.
  struct Case {
    bool inverse;
    std::vector<uint32_t> alphas;
  };
  // The values fit 255 * (1 - t)^8 for the normal fade and 255 * (1 - (1 - t)^2) for the inverse,
  // both rounded down. At level 1, t = 0.2: 255 * 0.168 gives 42 and 255 * 0.36 gives 91.
  const std::vector<Case> cases = {
      {false, {255, 42, 4, 0, 0, 0}},
      {true, {0, 91, 163, 214, 244, 255}},
  };
  for (const Case& c : cases) {
    Texture texture(FormatColorTextureKey(0xFF808080u));
    texture.FillMipFade(c.inverse);
    const DeviceTexture* data = texture.GetD3DTexture();
    ASSERT_EQ(data->Format(), kFormatA8R8G8B8);
    // The texture started with one level, so the fade had to build the rest of the chain before
    // filling it.
    ASSERT_EQ(data->LevelCount(), 6);
    for (int level = 0; level < 6; ++level) {
      const uint32_t corner = data->Width(level) - 1;
      EXPECT_EQ(Alpha(Texel(data, level, 0, 0)), c.alphas[level]) << level;
      EXPECT_EQ(Alpha(Texel(data, level, corner, corner)), c.alphas[level]) << level;
      EXPECT_EQ(Rgb(Texel(data, level, 0, 0)), 0x808080u) << level;
    }
    // A second fade changes nothing.
    texture.FillMipFade(!c.inverse);
    EXPECT_EQ(Alpha(Texel(texture.GetD3DTexture(), 1, 0, 0)), c.alphas[1]);
  }
}

TEST_F(TextureTest, ContrastFadePullsColoursTowardGrey) {
  Texture flat(FormatColorTextureKey(0xFF00FF80u));
  flat.FillMipContrastFade(false);
  // b = 89: 0 -> 83, 255 -> 172, 128 stays.
  EXPECT_EQ(Rgb(Texel(flat.GetD3DTexture(), 0, 5, 5)), 0x53AC80u);
  EXPECT_EQ(flat.Flags() & (Texture::kContrastFade | Texture::kHasAlpha), Texture::kContrastFade);

  Texture graded(FormatColorTextureKey(0x80FFFFFFu));
  // With true, b falls from 255 at level 0 to 0 at the last level in equal steps of 51, so the
  // smallest level is plain grey.
  graded.FillMipContrastFade(true);
  const DeviceTexture* data = graded.GetD3DTexture();
  ASSERT_EQ(data->Format(), kFormatX8R8G8B8);
  ASSERT_EQ(data->LevelCount(), 6);
  EXPECT_EQ(Rgb(Texel(data, 0, 0, 0)), 0xFEFEFEu);  // b = 255
  EXPECT_EQ(Rgb(Texel(data, 1, 0, 0)), 0xE5E5E5u);  // b = 204
  EXPECT_EQ(Rgb(Texel(data, 5, 0, 0)), 0x808080u);  // b = 0
  EXPECT_FALSE(graded.HasAlpha());
}

TEST_F(TextureTest, TransparentBorderOnEveryLevel) {
  // Colour textures grow to 256 x 256 first, whether they hold alpha or not.
  for (uint32_t colour : {0xFF336699u, 0x80336699u}) {
    Texture texture(FormatColorTextureKey(colour));
    texture.MakeTransparentBorder();
    const DeviceTexture* data = texture.GetD3DTexture();
    ASSERT_EQ(data->Width(), 256);
    ASSERT_EQ(data->LevelCount(), 9);
    EXPECT_EQ(texture.TextureWidth(), 256);
    EXPECT_EQ(texture.ImageWidth(), 256);
    for (int level = 0; level < 9; ++level) {
      const int last = data->Width(level) - 1;
      // The middle of each of the four sides is sampled. At the 1 x 1 level all four checks read
      // the same texel.
      EXPECT_EQ(Alpha(Texel(data, level, 0, last / 2)), 0u) << level;
      EXPECT_EQ(Alpha(Texel(data, level, last, last / 2)), 0u) << level;
      EXPECT_EQ(Alpha(Texel(data, level, last / 2, 0)), 0u) << level;
      EXPECT_EQ(Alpha(Texel(data, level, last / 2, last)), 0u) << level;
      // Levels of 2 x 2 and 1 x 1 are all border, so an inner texel exists from 4 x 4 upwards. It
      // must keep its colour, including an alpha of 0x80.
      if (last >= 2) {
        EXPECT_EQ(Texel(data, level, 1, 1), colour) << level;
      }
    }
    EXPECT_TRUE(texture.HasAlpha());
    EXPECT_TRUE(texture.Flags() & Texture::kTransparentBorder);
  }
}

TEST_F(TextureTest, ColourKeyAndLuminanceMakeAlpha) {
  Texture keyed(QStringLiteral("blank"));
  keyed.CreateBlank(4, 4, 1, kFormatX8R8G8B8);
  int pitch = 0;
  auto* bits = reinterpret_cast<uint32_t*>(keyed.LockLevel(0, &pitch, 0));
  // Pitch is in bytes: four rows of pitch / 4 texels each, with any row padding filled as well.
  std::fill(bits, bits + 4 * pitch / 4, 0xFF00FF00u);
  // Row 2, column 1: a row is pitch / 4 texels long, which need not equal the width.
  bits[pitch / 4 * 2 + 1] = 0x12FF00FFu;  // magenta, whatever its alpha byte
  keyed.UnlockLevel(0);
  keyed.SetColourKeyAlpha(0, 0xFFFF00FFu);
  const DeviceTexture* data = keyed.GetD3DTexture();
  EXPECT_EQ(Texel(data, 0, 1, 2), 0x00FF00FFu);
  EXPECT_EQ(Alpha(Texel(data, 0, 0, 0)), 0xFFu);
  EXPECT_TRUE(keyed.HasAlpha());
  // The same key with alpha 255 makes the matching texels opaque again, and the texture then no
  // longer counts as having alpha.
  keyed.SetColourKeyAlpha(255, 0xFFFF00FFu);
  EXPECT_FALSE(keyed.HasAlpha());
  EXPECT_EQ(Texel(keyed.GetD3DTexture(), 0, 1, 2), 0xFFFF00FFu);

  Texture glyphs(QStringLiteral("glyphs"));
  glyphs.CreateBlank(4, 2, 1, kFormatA8R8G8B8);
  bits = reinterpret_cast<uint32_t*>(glyphs.LockLevel(0, &pitch, 0));
  bits[0] = 0xFF646432u;              // outside the rectangle
  bits[1] = 0xFF64C832u;              // R 100, G 200, B 50: luminance 153
  bits[2] = 0xFF0000FAu;              // blue 250 beats luminance 27
  bits[pitch / 4 + 1] = 0xFF64C832u;  // bottom row: outside
  glyphs.UnlockLevel(0);
  // The bottom edge is exclusive, so row 1 is left alone. Inside, colour turns white and alpha
  // becomes the larger of luminance and blue; green does not compete by itself, as texel 1 gets
  // 153 (0x99) despite its green of 200.
  glyphs.MakeAlphaFromLuminance(ScreenRect(1, 0, 3, 1));
  data = glyphs.GetD3DTexture();
  EXPECT_EQ(Texel(data, 0, 0, 0), 0xFF646432u);
  EXPECT_EQ(Texel(data, 0, 1, 0), 0x99FFFFFFu);
  EXPECT_EQ(Texel(data, 0, 2, 0), 0xFAFFFFFFu);
  EXPECT_EQ(Texel(data, 0, 1, 1), 0xFF64C832u);
  EXPECT_TRUE(glyphs.HasAlpha());
}

TEST_F(TextureTest, ResizeCloneAndAttach) {
  Texture texture(FormatColorTextureKey(0xFF204080u));
  const DeviceTexture* before = texture.GetD3DTexture();
  // With size and format unchanged nothing is done, so the single level stays even though the same
  // arguments build a full chain in the next call.
  texture.ResizeTo(32, 32, kFormatX8R8G8B8, 0, true, 0);  // same size and format
  EXPECT_EQ(texture.GetD3DTexture(), before);
  EXPECT_EQ(before->LevelCount(), 1);
  texture.ResizeTo(64, 16, kFormatA8R8G8B8, 0, true, 0);
  const DeviceTexture* after = texture.GetD3DTexture();
  EXPECT_EQ(after->Width(), 64);
  EXPECT_EQ(after->LevelCount(), 7);
  EXPECT_EQ(texture.TextureWidth(), 64);
  EXPECT_EQ(texture.ImageWidth(), 32);  // the image size stays
  EXPECT_EQ(Rgb(Texel(after, 6, 0, 0)), 0x204080u);

  // A change of format alone copies every level as it is.
  Texture levels(QStringLiteral("levels"));
  levels.CreateBlank(4, 4, 3, kFormatA8R8G8B8);
  for (int level = 0; level < 3; ++level) {
    int pitch = 0;
    auto* bits = reinterpret_cast<uint32_t*>(levels.LockLevel(0, &pitch, level));
    // The product wraps in 32 bits and only disturbs the alpha byte; the low bytes become 0x10,
    // 0x20 and 0x30, marking each level so that a mixed-up copy would show.
    bits[0] = 0xFF000010u * (level + 1);
    levels.UnlockLevel(level);
  }
  levels.ResizeTo(4, 4, kFormatX8R8G8B8, 0, true, 0);
  ASSERT_EQ(levels.GetD3DTexture()->Format(), kFormatX8R8G8B8);
  EXPECT_EQ(Rgb(Texel(levels.GetD3DTexture(), 2, 0, 0)), 0x30u);

  // The caller owns the clone. It has its own data, made from the top level only, so it has one
  // level where the source has seven.
  std::unique_ptr<Texture> clone(texture.CloneAsNew(QStringLiteral("copy")));
  EXPECT_EQ(clone->GetName(), "copy");
  EXPECT_EQ(clone->Flags(), texture.Flags());
  const DeviceTexture* copied = clone->GetD3DTexture();
  EXPECT_EQ(copied->LevelCount(), 1);
  EXPECT_NE(copied, after);
  EXPECT_EQ(Texel(copied, 0, 63, 15), Texel(after, 0, 63, 15));

  DeviceTexturePtr attached = DeviceTexture::Create(40, 20, 1, kFormatA8R8G8B8, kPoolManaged);
  Texture holder(QStringLiteral("held"));
  holder.SetMipmapped(false);
  holder.AttachD3DTexture(attached);
  // Attaching sets the flags afresh: the no-mipmaps option set above is gone, and alpha follows
  // from the A8R8G8B8 format.
  EXPECT_EQ(holder.Flags(), Texture::kCreated | Texture::kHasAlpha);
  EXPECT_FLOAT_EQ(holder.Aspect(), 2.0f);
  EXPECT_EQ(holder.GetD3DTexture(), attached.get());
}

TEST_F(TextureTest, DescribesColourRanges) {
  // Channels are printed in decimal without alpha: 0x0A, 0x14 and 0x1E give 10, 20 and 30. A
  // picture is described by its name without the adjustments.
  EXPECT_EQ(Texture(FormatColorTextureKey(0xFF0A141Eu)).DescribeColourRange(),
            "Color R=10, G=20, B=30");
  EXPECT_EQ(Texture(QStringLiteral("*1*4278190335*4294901760")).DescribeColourRange(),
            "Gradient 0,0,255 - 255,0,0");
  EXPECT_EQ(Texture(QStringLiteral("data\\a.jpg*2*5*0*0*0")).DescribeColourRange(), "data\\a.jpg");
}

}  // namespace
