// Render materials: the model-file record, the shader names, the specular
// table, the companion textures, resolving into a draw state and handing
// the state to the device.
#include "render/rendermaterial.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "render/nulldevice.h"
#include "render/picturefile.h"
#include "render/renderservices.h"
#include "support/fakeapp.h"

namespace {

// A control that fills the draw state of the materials it owns itself.
class BindingControl : public Control {
 public:
  // The fixture registers a creator for this class, so CreateControl(kClassControl) builds a
  // BindingControl. The static_cast in the owner test depends on that.
  static constexpr int kClassId = kClassControl;
  BindingControl(int id, uint32_t serial) : Control(id, serial) {}
  // Sets nothing but the kind. If the material also wrote its own textures or colour into the
  // state, more change bits than the kind bit would show.
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override {
    ++binds;
    bound = material;
    state->SetRenderKind(77);
  }
  int binds = 0;
  // Kept only to compare identity; the control does not own the material.
  const RenderMaterial* bound = nullptr;
};

// Input for MakeRecord. The fields left out of an initialiser give an empty texture field and
// opaque white.
struct Record {
  std::string name;
  QString texture;  // written as UTF-16 behind the byte-order mark
  Color4 colour{1, 1, 1, 1};
};

// A 532-byte material record of the model file.
QByteArray MakeRecord(const Record& record, uint32_t marker = RenderMaterial::kRecordMarker) {
  // Zero filling ends both strings, so the name must stay under 256 bytes and the texture under
  // 127 UTF-16 units. The fields are the marker at 0, the name at 4, the texture at 260 and the
  // colour at 516, and 516 + 16 gives the 532 bytes.
  QByteArray bytes(RenderMaterial::kRecordSize, '\0');
  char* data = bytes.data();
  std::memcpy(data, &marker, 4);
  std::memcpy(data + 4, record.name.data(), record.name.size());
  // An empty texture leaves the field without a byte-order mark. Otherwise FF FE announces
  // little-endian units: the letter d, 0x0064, goes to offset 262 as 64 and to 263 as 00.
  if (!record.texture.isEmpty()) {
    data[260] = char(0xFF);
    data[261] = char(0xFE);
    for (qsizetype i = 0; i < record.texture.size(); ++i) {
      const char16_t c = record.texture[i].unicode();
      data[262 + 2 * i] = char(c & 0xFF);
      data[263 + 2 * i] = char(c >> 8);
    }
  }
  std::memcpy(data + 516, &record.colour, 16);
  return bytes;
}

// Passes on what Read answers. The stream holds exactly the given bytes, so a shortened array
// tests a record that ends too early.
bool ReadRecord(RenderMaterial& material, const QByteArray& bytes) {
  MemStream stream;
  stream.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
  return material.Read(stream, nullptr);
}

// Gives an empty array when writing fails, which a caller notices by the size check.
QByteArray WriteRecord(const RenderMaterial& material) {
  MemStream stream;
  stream.Open(RenderMaterial::kRecordSize, kTextBinary);
  if (!material.Write(stream, nullptr)) return {};
  return QByteArray(reinterpret_cast<const char*>(stream.Data()),
                    static_cast<qsizetype>(stream.GetSize()));
}

// A missing texture becomes an empty name, so a comparison fails with a readable message instead
// of dereferencing null.
QString NameOf(const Texture* texture) { return texture ? texture->GetName() : QString(); }

// Installs a control table, a recording device and render services as the current ones and fills
// the program folder with pictures. Each Set call returns the object it replaced, which the
// destructor puts back so that no test leaves a pointer to a dead fixture behind.
class RenderMaterialTest : public ::testing::Test {
 protected:
  RenderMaterialTest() : table(registry) {
    registry.Register(&creator);
    previousTable_ = ControlTable::SetCurrent(&table);
    previousDevice_ = SetDevice(&device);
    previousServices_ = SetRenderServices(&services);
    // The default pictures and a picture of our own in the program folder.
    const QString data = app.programFolder + QStringLiteral("data/");
    // The folders must exist first, because QImage::save does not create them.
    QDir().mkpath(data + QStringLiteral("default"));
    QDir().mkpath(data + QStringLiteral("detail"));
    SavePicture(data + QStringLiteral("default/default.jpg"), 0xFF808080u);
    SavePicture(data + QStringLiteral("default/default_white.jpg"), 0xFFFFFFFFu);
    SavePicture(data + QStringLiteral("default/default_lmap.jpg"), 0xFFFFFFFFu);
    SavePicture(data + QStringLiteral("default/null_bump_map.jpg"), 0xFF8080FFu);
    SavePicture(data + QStringLiteral("default/roughcut_bump_map.jpg"), 0xFF9080F0u);
    SavePicture(data + QStringLiteral("wood.jpg"), 0xFF996633u);
    SavePicture(data + QStringLiteral("oak.jpg"), 0xFF336633u);
    // Oak has both companion pictures in the detail folder and wood has none. The companion test
    // relies on this difference.
    SavePicture(data + QStringLiteral("detail/oak~d.jpg"), 0xFF707070u);
    SavePicture(data + QStringLiteral("detail/oak~b.jpg"), 0xFF8888FFu);
    // SavePicture writes JPG only, so this file goes through WriteTga instead.
    QFile tga(data + QStringLiteral("default/null_far_detail.tga"));
    QImage grey(8, 8, QImage::Format_ARGB32);
    grey.fill(0xFF808080u);
    if (tga.open(QIODevice::WriteOnly)) tga.write(WriteTga(grey, true));
  }
  ~RenderMaterialTest() override {
    // Controls are destroyed while the fixture's services, device and table are still current.
    // Only then are the earlier ones restored, in the reverse order of their installation.
    table.DestroyAll();
    SetRenderServices(previousServices_);
    SetDevice(previousDevice_);
    ControlTable::SetCurrent(previousTable_);
  }

  // A helper returning void, since ASSERT_TRUE cannot be used in a constructor. A failure ends
  // only this call; the constructor goes on and the test is marked as failed.
  static void SavePicture(const QString& path, QRgb colour) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(path, "JPG", 100)) << path.toStdString();
  }

  Texture* Get(const char* key) {
    return services.GetTexture(QString::fromLatin1(key), false, true, false);
  }

  // Declaration order matters: the table is built from the registry, so the registry has to come
  // first. Members are destroyed in reverse, after the destructor body has taken them out of
  // global use.
  FakeApp app;
  CreatorRegistry registry;
  ClassCreator<BindingControl> creator;
  ControlTable table;
  NullDevice device;
  DefaultRenderServices services;

 private:
  ControlTable* previousTable_ = nullptr;
  Device* previousDevice_ = nullptr;
  RenderServices* previousServices_ = nullptr;
};

// ---- The model-file record.

TEST_F(RenderMaterialTest, RecordsReadIntoNameKindClassLevelAndColour) {
  // Kind, class and level are not stored as numbers in the record; they are worked out from the
  // name, or from the alpha when no shader is named. The texture and colour columns show what is
  // left after a plain colour has been moved into a texture key.
  struct Case {
    Record record;
    QString name;
    int kind;
    int renderClass;
    int level;
    QString texture;
    Color4 colour;
  };
  // White is the expected colour wherever the stored one is dropped or moved. Opaque grey with a
  // picture comes back white, while alpha 0.25 with a picture is kept. For red at alpha 0.5, 0.5 *
  // 255 = 127.5 is cut to 0x7F, which gives the key 0x7FFF0000.
  const Color4 white(1, 1, 1, 1);
  const QString wood = QStringLiteral("data\\wood.jpg");
  // clang-format off
  const std::vector<Case> cases = {
      {{"wood,rc", wood, {0.5f, 0.5f, 0.5f, 1}}, "wood", 0, kRenderClassRoughCut, 0, wood, white},
      {{"pane,x,RC", wood}, "pane", 0, kRenderClassRoughCut, 0, wood, white},
      {{"glass shader_glass", wood}, "glass shader_glass", 13, 0, 0, wood, white},
      // The whole rest of the name must match.
      {{"glass shader_glass2", wood}, "glass shader_glass2", 0, 0, 0, wood, white},
      {{"SHADER_Water", wood}, "SHADER_Water", 54, 0, 0, wood, white},
      {{"leaf shader_phongenv_med", wood}, "leaf shader_phongenv_med", 9, 0, 4, wood, white},
      {{"shader_phong_max", wood}, "shader_phong_max", 0, 0, 6, wood, white},
      // Colour only: see-through below 0.95 alpha, the colour moves into a
      // one-colour texture.
      {{"", "", {1, 0, 0, 0.5f}}, "", 16, 0, 0, FormatColorTextureKey(0x7FFF0000u), white},
      {{"", "", {0, 0, 1, 1}}, "", 0, 0, 0, FormatColorTextureKey(0xFF0000FFu), white},
      // A one-colour texture key with its own alpha; the colour stays.
      {{"", FormatColorTextureKey(0x40FFFFFFu), {0.2f, 0.4f, 0.6f, 1}}, "", 16, 0, 0,
       FormatColorTextureKey(0x40FFFFFFu), Color4(0.2f, 0.4f, 0.6f, 1)},
      // A see-through colour with a picture keeps the colour.
      {{"", wood, {1, 1, 1, 0.25f}}, "", 16, 0, 0, wood, Color4(1, 1, 1, 0.25f)},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record.name + " / " + c.record.texture.toStdString());
    // A new material for each row, so nothing read from one record can carry over into the next.
    RenderMaterial material;
    ASSERT_TRUE(ReadRecord(material, MakeRecord(c.record)));
    EXPECT_EQ(material.Name(), c.name);
    EXPECT_EQ(material.RenderKind(), c.kind);
    EXPECT_EQ(material.RenderClass(), c.renderClass);
    EXPECT_EQ(material.Level(), c.level);
    EXPECT_EQ(material.TextureName(), c.texture);
    EXPECT_EQ(material.Colour(), c.colour);
    // The record has no field for the second texture, so reading leaves the default lightmap in
    // place.
    EXPECT_EQ(material.SecondTextureName(), QLatin1String(kDefaultLightmapTexture));
  }
}

TEST_F(RenderMaterialTest, RoughCutNameAndTextureSurviveWriting) {
  RenderMaterial material;
  ASSERT_TRUE(ReadRecord(material, MakeRecord({"wood,rc", "data\\wood.jpg", {1, 1, 1, 1}})));
  const QByteArray written = WriteRecord(material);
  ASSERT_EQ(written.size(), int(RenderMaterial::kRecordSize));
  // The suffix was taken off the name on reading and turned into the render class; writing has to
  // add it again. The 4 skips the marker.
  EXPECT_STREQ(written.constData() + 4, "wood,rc");

  RenderMaterial again;
  ASSERT_TRUE(ReadRecord(again, written));
  EXPECT_EQ(again.Name(), QStringLiteral("wood"));
  EXPECT_EQ(again.RenderClass(), kRenderClassRoughCut);
  // The same key must lead to the same texture object, not just to an equal picture.
  EXPECT_EQ(again.GetTexture(), material.GetTexture());

  // A name as long as the field still ends in ",rc".
  material.SetName(QString(300, u'n'));
  // The 300 letters exceed the 256 bytes of the name field. The writer has to give up letters, not
  // the suffix, or the class would be lost on the next read.
  const QByteArray longName = WriteRecord(material);
  RenderMaterial cut;
  ASSERT_TRUE(ReadRecord(cut, longName));
  EXPECT_EQ(cut.RenderClass(), kRenderClassRoughCut);

  // The plain white texture is not written.
  RenderMaterial plain;
  // A null texture stands for the plain white one, so the material still has a texture name
  // afterwards.
  plain.SetTexture(static_cast<Texture*>(nullptr), true);
  EXPECT_EQ(plain.TextureName(), QLatin1String(kPlainWhiteTexture));
  const QByteArray plainRecord = WriteRecord(plain);
  // Bytes 260 to 515 are the whole texture field. It stays zero throughout, without even a
  // byte-order mark.
  EXPECT_EQ(plainRecord.mid(260, 256), QByteArray(256, '\0'));
}

TEST_F(RenderMaterialTest, ShortOrForeignRecordsLeaveTheMaterialAlone) {
  RenderMaterial material(Color4(0, 1, 0, 1), QStringLiteral("wood.jpg"), 11, 0, true);
  const Texture* texture = material.GetTexture();
  // The first record has a wrong marker, the second is one byte short of 532. Both name
  // shader_glass, which a valid record turns into kind 13, so a kind still at 11 shows that
  // nothing was applied before the record was refused.
  EXPECT_FALSE(ReadRecord(material, MakeRecord({"shader_glass", ""}, 0x33333334u)));
  EXPECT_FALSE(ReadRecord(material, MakeRecord({"shader_glass", ""}).left(531)));
  EXPECT_EQ(material.RenderKind(), 11);
  EXPECT_EQ(material.Name(), QStringLiteral("shader_chrome"));
  EXPECT_EQ(material.GetTexture(), texture);
}

// ---- Construction and names.

TEST_F(RenderMaterialTest, ConstructorsSetTexturesKindAndName) {
  RenderMaterial plain;
  EXPECT_EQ(plain.TextureName(), FormatColorTextureKey(0xFFFFFFFFu));
  EXPECT_EQ(plain.SecondTextureName(), QLatin1String(kDefaultLightmapTexture));
  EXPECT_EQ(plain.RenderKind(), 0);
  EXPECT_TRUE(plain.Name().isEmpty());
  EXPECT_TRUE(plain.Owner().IsNone());

  // A bare file name lies in the data folder.
  RenderMaterial wood(Color4(1, 1, 1, 1), QStringLiteral("wood.jpg"), 3, 0, false);
  EXPECT_EQ(wood.TextureName(), QStringLiteral("data\\wood.jpg"));
  EXPECT_EQ(wood.Name(), QStringLiteral("shader_phong_default"));
  EXPECT_EQ(wood.Colour(), Color4(1, 1, 1, 1));

  // No file: the colour's texture, and the see-through kind it chose.
  RenderMaterial clear(Color4(0, 0, 1, 0.5f), QString(), 0, 0, true);
  // The requested kind is 0, but alpha 0.5 without a file turns it into 16, just as a colour-only
  // record does.
  EXPECT_EQ(clear.RenderKind(), 16);
  EXPECT_TRUE(clear.Name().isEmpty());
  EXPECT_EQ(clear.TextureName(), FormatColorTextureKey(ColorToArgb(Color4(0, 0, 1, 0.5f))));

  // The calls below work on one material, so each expected name depends on the kind and level left
  // by the call before. Kind 9 at level 4 gives the same name that the record test reads back into
  // 9 and 4.
  RenderMaterial env(Color4(1, 1, 1, 1), wood.GetTexture(), 9, 0, 4, true);
  EXPECT_EQ(env.Name(), QStringLiteral("shader_phongenv_med"));
  EXPECT_EQ(env.Level(), 4);
  env.SetPhongQuality(2, true);
  EXPECT_EQ(env.Name(), QStringLiteral("shader_phongenv_low"));
  env.SetShaderKind(36, true);
  EXPECT_EQ(env.Name(), QStringLiteral("shader_plant"));
  env.SetShaderKind(0, true);
  EXPECT_EQ(env.Name(), QStringLiteral("shader_phong_min"));
  env.SetPhongQuality(9, true);  // beyond the table: the name stays
  EXPECT_EQ(env.Name(), QStringLiteral("shader_phong_min"));

  // Copies hold their own counted references.
  Texture* texture = wood.GetTexture();
  // Taken as a baseline because others may hold the texture besides this material; only the
  // difference matters. The inner scope ends the copy's life, which must give back exactly the one
  // reference it took.
  const int32_t held = texture->GetUseCount();
  {
    RenderMaterial copy(wood);
    EXPECT_EQ(texture->GetUseCount(), held + 1);
  }
  EXPECT_EQ(texture->GetUseCount(), held);
}

// ---- Queries.

TEST_F(RenderMaterialTest, SpecularFollowsTheLevelWhileAdvancedLightingIsOn) {
  // Indexed by level. The values do not rise from the start: level 0 means unspecified and gives
  // 0.2, while level 1 gives none at all.
  const float on[7] = {0.2f, 0.0f, 0.1f, 0.2f, 0.6f, 0.9f, 1.0f};
  for (int level = 0; level < 7; ++level) {
    // Set again on each pass, since the second half of the loop body switches it off.
    device.Settings().advancedLighting = true;
    EXPECT_FLOAT_EQ(SpecularForQuality(level), on[level]) << level;
    device.Settings().advancedLighting = false;
    EXPECT_EQ(SpecularForQuality(level), 0.0f) << level;
  }
  device.Settings().advancedLighting = true;
  // A level beyond the table falls back to the value of level 0.
  EXPECT_FLOAT_EQ(SpecularForQuality(9), 0.2f);
  // With no device there are no settings to ask, so level 5 gives 0 instead of 0.9. The device is
  // put back before the material below is built and queried.
  SetDevice(nullptr);
  EXPECT_EQ(SpecularForQuality(5), 0.0f);
  SetDevice(&device);

  // A material of level 0 takes its texture's level (0 for a plain
  // picture); its own level wins otherwise.
  RenderMaterial material(Color4(1, 1, 1, 1), QStringLiteral("wood.jpg"), 0, 0, true);
  EXPECT_EQ(material.QualityLevel(), 0);
  EXPECT_FLOAT_EQ(material.Specular(), 0.2f);
  material.SetPhongQuality(5, false);
  EXPECT_EQ(material.QualityLevel(), 5);
  EXPECT_FLOAT_EQ(material.Specular(), 0.9f);
}

TEST_F(RenderMaterialTest, TransparencyByKindAndAlpha) {
  struct Case {
    Color4 colour;
    int kind;
    bool transparent;
  };
  // Kinds 13 and 14 count as transparent even at alpha 1. Kinds 15, 16 and 21 depend on the alpha,
  // and 0 and 22 stay opaque even at 0.5. The rows at 0.94 and 0.96 enclose the limit.
  const std::vector<Case> cases = {
      {{1, 1, 1, 1}, 13, true},     {{1, 1, 1, 1}, 14, true},      {{1, 1, 1, 1}, 15, false},
      {{1, 1, 1, 0.5f}, 15, true},  {{1, 1, 1, 0.5f}, 21, true},   {{1, 1, 1, 0.5f}, 22, false},
      {{1, 1, 1, 0.94f}, 16, true}, {{1, 1, 1, 0.96f}, 16, false}, {{1, 1, 1, 0.5f}, 0, false},
  };
  for (const Case& c : cases) {
    RenderMaterial material;
    material.SetColour(c.colour);
    material.SetShaderKind(c.kind, false);
    EXPECT_EQ(material.IsTransparent(), c.transparent) << c.kind << " alpha " << c.colour.a;
  }
}

TEST_F(RenderMaterialTest, CompanionTexturesFollowFlagsAndOptions) {
  RenderMaterial oak(Color4(1, 1, 1, 1), QStringLiteral("oak.jpg"), 0, 0, true);
  RenderMaterial wood(Color4(1, 1, 1, 1), QStringLiteral("wood.jpg"), 0, 0, true);

  // Detail: the picture's own companion, else the neutral map.
  EXPECT_EQ(NameOf(oak.DetailTexture()), QStringLiteral("data\\detail\\oak~d.jpg"));
  EXPECT_EQ(NameOf(wood.DetailTexture()), QLatin1String(kNullFarDetailTexture));
  oak.SetTextureMode(false);
  // Texture mode overrides the companion that was found a moment ago, so the earlier result must
  // not be returned from a cache.
  EXPECT_EQ(NameOf(oak.DetailTexture()), QLatin1String(kNullFarDetailTexture));
  // A colour-adjusted picture's detail map gets the same adjustment.
  RenderMaterial tinted(Color4(1, 1, 1, 1), QStringLiteral("oak.jpg*2*10*0*0*0"), 0, 0, true);
  // The adjustment after the first star is not part of the file name. The companion is looked up
  // for oak.jpg alone and the tail is then added to its key.
  EXPECT_EQ(NameOf(tinted.DetailTexture()), QStringLiteral("data\\detail\\oak~d.jpg*2*10*0*0*0"));

  // Bump: the neutral map while bump mapping is off.
  EXPECT_EQ(NameOf(oak.BumpTexture()), QLatin1String(kNullBumpTexture));
  // The option is switched on the same material after a query, so the answer has to follow the
  // current setting. Rough cut only replaces the neutral map while the option is on; with it off,
  // the neutral map wins again.
  device.Settings().bumpMapping = true;
  EXPECT_EQ(NameOf(oak.BumpTexture()), QStringLiteral("data\\detail\\oak~b.jpg"));
  EXPECT_EQ(NameOf(wood.BumpTexture()), QLatin1String(kNullBumpTexture));
  wood.SetRenderClass(kRenderClassRoughCut);
  EXPECT_EQ(NameOf(wood.BumpTexture()), QLatin1String(kRoughCutBumpTexture));
  device.Settings().bumpMapping = false;
  EXPECT_EQ(NameOf(wood.BumpTexture()), QLatin1String(kNullBumpTexture));

  // A new texture drops the cached companions.
  device.Settings().bumpMapping = true;
  // Texture mode goes back on first. Otherwise the neutral detail map below would come from the
  // mode and prove nothing about the dropped cache.
  oak.SetTextureMode(true);
  oak.SetTexture(wood.GetTexture(), true);
  EXPECT_EQ(NameOf(oak.DetailTexture()), QLatin1String(kNullFarDetailTexture));
  EXPECT_EQ(NameOf(oak.BumpTexture()), QLatin1String(kNullBumpTexture));
}

// ---- Resolving and applying.

TEST_F(RenderMaterialTest, ResolvingTwiceMarksChangesOnce) {
  RenderMaterial material(Color4(1, 1, 1, 1), QStringLiteral("wood.jpg"), 3, 0, true);
  ShaderState state;
  material.ResolveState(state);
  // 0x2DF is 10 1101 1111 in binary, so only bits 5 and 8 of the lowest ten are clear. The state
  // starts fresh, and even values that equal a default are marked on this first resolve.
  EXPECT_EQ(state.ChangeBits(), 0x2DFu);  // all but cull mode and world-to-texture
  EXPECT_EQ(state.RenderKind(), 3);
  EXPECT_EQ(state.Texture(0), material.GetTexture());
  EXPECT_EQ(state.Texture(1), material.SecondTexture());
  EXPECT_EQ(state.Texture(2), material.BumpTexture());
  EXPECT_EQ(state.Texture(3), material.DetailTexture());
  EXPECT_EQ(state.Texture(4), services.GetDefaultTexture());
  // Applying clears the pending bits but not the accumulated ones, which are checked after the
  // second resolve.
  state.Apply();
  EXPECT_EQ(state.ChangeBits(), 0u);

  // The setters compare with what the state already holds, so resolving the same material again
  // leaves nothing to send.
  material.ResolveState(state);
  EXPECT_EQ(state.ChangeBits(), 0u);
  EXPECT_EQ(state.AccumulatedBits(), 0x2DFu);

  // Without companions textures 2 and 3 stay the default.
  ShaderState bare(true);
  // The material is the same as above; the flag given to the state decides that the bump and
  // detail textures are skipped.
  material.ResolveState(bare);
  EXPECT_EQ(bare.ChangeBits() & (ShaderState::kTexture2Changed | ShaderState::kTextures34Changed),
            0u);
  EXPECT_EQ(bare.Texture(2), services.GetDefaultTexture());
}

TEST_F(RenderMaterialTest, OwnedMaterialIsBoundByItsLiveControl) {
  // The cast is valid because the fixture's creator builds BindingControl for this class id.
  auto* control = static_cast<BindingControl*>(table.CreateControl(kClassControl));
  ASSERT_NE(control, nullptr);
  RenderMaterial material;
  // The material keeps a reference to the control instead of a pointer, which lets it find out
  // later that the control is gone.
  material.SetOwner(control->GetRef());
  ShaderState state;
  material.ResolveState(state);
  EXPECT_EQ(control->binds, 1);
  EXPECT_EQ(control->bound, &material);
  EXPECT_EQ(state.RenderKind(), 77);
  // Only the kind bit is set, so the material left the whole state to its owner.
  EXPECT_EQ(state.ChangeBits(), ShaderState::kKindChanged);

  // Once the control is gone the material resolves itself.
  table.QueueControlDeletion(control);
  // Queueing the deletion is enough for the reference to stop finding the control. A new state is
  // used so that the 77 from before cannot be mistaken for a result.
  ShaderState own;
  material.ResolveState(own);
  EXPECT_EQ(own.RenderKind(), 0);
  EXPECT_EQ(own.Texture(0), material.GetTexture());
}

TEST_F(RenderMaterialTest, ApplyHandsChangesToTheDeviceInOrder) {
  RenderMaterial material(Color4(1, 1, 1, 1), QStringLiteral("wood.jpg"), 3, 0, true);
  ShaderState state;
  material.ResolveState(state);
  // Resolving leaves the cull mode and the world-to-texture matrix unmarked. Setting them here
  // makes each kind of change pending, so the full sequence of calls can be checked.
  state.SetCullMode(kCullClockwise);
  state.SetTextureMatrix(Matrix4::Translation(1, 2, 3));
  // An open pass is needed for EndPass to appear. Clearing the log afterwards removes BeginPass
  // and any earlier calls.
  device.BeginPass(0);
  device.ClearCalls();
  state.Apply();
  std::vector<std::string> names;
  for (const DeviceCall& call : device.calls) names.push_back(call.name);
  const std::vector<std::string> expected = {
      "EndPass",     "SetTexture0",  "SetTexture1",      "SetTexture2",
      "SetTexture3", "SetTexture4",  "SetPhongSpecular", "SetDiffuseColor",
      "SetModelUV",  "SetWorldToUV", "SetCullMode",      "SetRenderKind"};
  // The pass must end before anything else because the kind changes, and the new kind is set last,
  // once its inputs are in place.
  EXPECT_EQ(names, expected);
  // Index 1 is SetTexture0, since EndPass takes index 0.
  EXPECT_EQ(device.calls[1].text, QStringLiteral("data\\wood.jpg"));
  EXPECT_EQ(device.calls[1].buffer, material.GetTexture());

  // Only what changed goes again; no pass is ended without a kind change.
  RenderMaterial red;
  red.SetColour(Color4(1, 0, 0, 1));
  // Matches the kind already applied, so neither EndPass nor SetRenderKind may appear although a
  // pass is open again.
  red.SetShaderKind(3, false);
  red.ResolveState(state);
  device.BeginPass(0);
  device.ClearCalls();
  state.Apply();
  names.clear();
  for (const DeviceCall& call : device.calls) names.push_back(call.name);
  EXPECT_EQ(names, std::vector<std::string>{"SetTexture0"});
}

TEST_F(RenderMaterialTest, StatesOrderByKindTexturesColourSpecularAndCull) {
  Texture* a = Get("*0*1");
  Texture* b = Get("*0*2");
  // std::less gives a consistent order even for unrelated pointers, where a plain < does not.
  // Which texture has the lower address differs between runs, so low and high are sorted out here.
  const bool aFirst = std::less<Texture*>()(a, b);
  Texture* low = aFirst ? a : b;
  Texture* high = aFirst ? b : a;
  // The defaults make two setups equal in all fields that a case does not name, so the named ones
  // alone decide the order.
  struct Setup {
    int kind = 0;
    Texture* texture2 = nullptr;  // null: keep the default
    Color4 colour{1, 1, 1, 1};
    float specular = 0;
    uint32_t cull = kCullNone;
  };
  auto make = [](const Setup& s) {
    ShaderState state;
    state.SetRenderKind(s.kind);
    if (s.texture2) state.SetTexture(2, s.texture2);
    state.SetColour(s.colour);
    state.SetSpecular(s.specular);
    state.SetCullMode(s.cull);
    return state;
  };
  struct Case {
    const char* what;
    Setup less;
    Setup more;
  };
  // The cases follow the order of comparison. Half-transparent white is 0x7FFFFFFF and comes
  // before opaque black, 0xFF000000, because alpha is the top byte. Black with specular 1 comes
  // before white with 0, as colour is compared first. A kind of -1 must sort before 0, which an
  // unsigned comparison would reverse.
  const std::vector<Case> cases = {
      {"signed kind", {.kind = -1}, {.kind = 0}},
      {"kind before textures", {.kind = 1, .texture2 = high}, {.kind = 2, .texture2 = low}},
      {"texture identity", {.texture2 = low}, {.texture2 = high}},
      {"colour as ARGB", {.colour = {1, 1, 1, 0.5f}}, {.colour = {0, 0, 0, 1}}},
      {"colour before specular", {.colour = {0, 0, 0, 1}, .specular = 1}, {.specular = 0}},
      {"specular", {.specular = 0.1f}, {.specular = 0.6f}},
      {"cull mode", {.cull = kCullNone}, {.cull = kCullCounterClockwise}},
  };
  for (const Case& c : cases) {
    const ShaderState less = make(c.less);
    const ShaderState more = make(c.more);
    // Checks both directions and a state against itself, since sorting needs a strict order in
    // which nothing comes before itself.
    EXPECT_TRUE(less.Less(more)) << c.what;
    EXPECT_FALSE(more.Less(less)) << c.what;
    EXPECT_FALSE(less.Less(less)) << c.what;
  }
}

TEST_F(RenderMaterialTest, EqualsComparesClassAndResolvedInputs) {
  RenderMaterial one(Color4(1, 1, 1, 1), QStringLiteral("wood.jpg"), 3, 0, true);
  RenderMaterial two(Color4(1, 1, 1, 1), QStringLiteral("data\\wood.jpg"), 3, 0, true);
  // The bare and the full path lead to the same texture, so the spelling given to the constructor
  // does not matter.
  EXPECT_TRUE(one.Equals(two));
  // Bump mapping is off here, so a rough-cut material resolves to the same neutral map. The class
  // itself has to be compared for the two to differ.
  two.SetRenderClass(kRenderClassRoughCut);
  EXPECT_FALSE(one.Equals(two));
  // Puts the class back so that the kind is the only difference left.
  two.SetRenderClass(0);
  two.SetShaderKind(4, false);
  EXPECT_FALSE(one.Equals(two));
  // The order follows the kind first: 3 draws before 4, and not the other way round.
  EXPECT_TRUE(one.DrawsBefore(two));
  EXPECT_FALSE(two.DrawsBefore(one));
}

}  // namespace
