// A surface's texture assignment: its records from the base id, single
// values by id, the size that follows a texture choice and its undo, the
// texture matrices, the keys in a design file (old versions and damaged
// values included), the companion textures and the specular strength.

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "core/datastream.h"
#include "core/objectmaterial.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "support/fakeapp.h"

namespace {

// Drives ObjectMaterial through its property ids, its saved keys and its texture getters, with a
// fake in place of the texture store and the lighting options. A test usually calls Make() to set
// a material up at this base id, changes it with SetProp or Load, and then compares getters,
// property records or saved lines. FakeServices registers itself for as long as it lives: a test
// without one runs with no textures to find, and a test that needs textures declares it first so
// that it outlives the materials using them.
constexpr int kBase = 40;
// A quarter turn in floating point leaves a tiny cosine instead of zero, so mapped coordinates are
// compared within this margin.
constexpr float kTolerance = 0.0001f;

const QString kBrick = QStringLiteral("data\\region\\Brick.jpg");
// The same file name as kBrick once folder and letter case are left out. The undo test relies on
// this to have a new choice count as the same picture.
const QString kBrickElsewhere = QStringLiteral("Custom Data\\brick.JPG");
const QString kStone = QStringLiteral("data\\region\\Stone.jpg");
const QString kTall = QStringLiteral("data\\region\\Tall.jpg");

class FakeTexture : public Resource {
 public:
  FakeTexture(const QString& name, float width, float height)
      : Resource(name), width(width), height(height) {}
  void Load() override {}
  bool Unload() override { return false; }
  float width;
  float height;
};

// Textures by name (letter case ignored), their companions made on
// request and counted, the two lighting options and a specular strength
// of 0.1 per level.
class FakeServices : public MaterialServices {
 public:
  // Registers itself before the textures are added and keeps the services that were set earlier.
  // The destructor puts those back, so nested instances must end in the reverse order of their
  // creation.
  FakeServices() : previous_(SetMaterialServices(this)) {
    Add(kBrick, 48, 48);
    Add(kBrickElsewhere, 60, 60);
    Add(kStone, 24, 24);
    // The one texture in this set that is not square: 48 wide and 24 high, which makes the repeat
    // along v differ from the one along u.
    Add(kTall, 48, 24);
  }
  ~FakeServices() override { SetMaterialServices(previous_); }

  FakeTexture* Add(const QString& name, float width, float height) {
    // Adding a name again destroys the texture stored under it, and pointers to that one end
    // there. Other textures keep their addresses, since the map holds them through unique_ptr.
    auto& slot = textures_[name.toLower()];
    slot = std::make_unique<FakeTexture>(name, width, height);
    return slot.get();
  }
  FakeTexture* Find(const QString& name) {
    auto it = textures_.find(name.toLower());
    return it == textures_.end() ? nullptr : it->second.get();
  }

  Resource* GetTexture(const QString& name) override { return Find(name); }
  Resource* GetMaterialTexture(Resource* texture, int kind) override {
    // Counts each request, even one answered with a companion made earlier. The returned pointer
    // is the same either way, so only this count shows whether the material kept its companion or
    // asked again.
    ++companionRequests;
    const QString name = texture->GetName() + (kind == kBumpCompanion ? "~b" : "~d");
    FakeTexture* companion = Find(name);
    return companion ? companion : Add(name, 1, 1);
  }
  Resource* GetStockBumpTexture() override { return &stockBump; }
  float TextureWorldWidth(Resource* texture) override {
    // The cast holds because the textures handed out by these services, the stock bump included,
    // are FakeTexture objects.
    return static_cast<FakeTexture*>(texture)->width;
  }
  float TextureWorldHeight(Resource* texture) override {
    return static_cast<FakeTexture*>(texture)->height;
  }
  bool IsBumpMappingOn() override { return bumpMapping; }
  bool IsAdvancedLightingOn() override { return advancedLighting; }
  float SpecularForQuality(int level) override { return 0.1f * static_cast<float>(level); }
  void BindMaterial(ObjectMaterial&, ShaderState&, const RenderMaterial&) override {}
  void MapMeshPart(ObjectMaterial&, Mesh&, int) override {}
  void MapModel(ObjectMaterial&, Model&, int) override {}

  bool bumpMapping = true;
  bool advancedLighting = true;
  int companionRequests = 0;
  FakeTexture stockBump{QStringLiteral("stock bump"), 1, 1};

 private:
  MaterialServices* previous_;
  std::map<QString, std::unique_ptr<FakeTexture>> textures_;
};

QStringList LinesOf(const DynMemStream& stream) {
  // The stream holds two-byte characters, so its byte count is halved. Text such as
  // "A=1\r\nB=2\r\n" splits into three parts, the last one empty; that one is dropped and two
  // lines remain.
  QString text(reinterpret_cast<const QChar*>(stream.Data()),
               static_cast<qsizetype>(stream.Content().size() / 2));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QStringList KeysOf(const QStringList& lines) {
  QStringList keys;
  // Cuts at the first equals sign, so a value that contains another one does not disturb the key.
  for (const QString& line : lines) keys.append(line.section(QLatin1Char('='), 0, 0));
  return keys;
}

// (u, v) through the matrix as a 2-D point.
Point2 MapUV(const Matrix4& m, float u, float v) {
  // The point is a row vector: u and v weigh rows 0 and 1, and row 3 is the translation. Reading
  // the matrix by columns instead would turn the angle the other way.
  return Point2(u * m(0, 0) + v * m(1, 0) + m(3, 0), u * m(0, 1) + v * m(1, 1) + m(3, 1));
}

void ExpectUV(const Point2& actual, float u, float v) {
  EXPECT_NEAR(actual.x, u, kTolerance);
  EXPECT_NEAR(actual.y, v, kTolerance);
}

class ObjectMaterialTest : public ::testing::Test {
 protected:
  void Make(ObjectMaterial& material, const QString& texture, uint32_t options = 0) {
    // The folder, the two captions and the numbers 77 and 3 come back in the texture picker's
    // record, where PublishesSevenRecordsFromTheBaseId compares them. A change here has to be made
    // there too.
    material.Init(kBase, texture, QStringLiteral("data\\region\\"), QStringLiteral("Surface"),
                  QStringLiteral("Materials"), 77, 3, options);
  }

  QStringList Save(const ObjectMaterial& material) {
    DynMemStream memory;
    PersistStream writer(&memory, false, false);
    material.Save(writer);
    return LinesOf(memory);
  }

  // Loads the material from the lines; returns the key of the line the
  // reader stopped at (empty at the end).
  QString Load(ObjectMaterial& material, const QStringList& lines) {
    DynMemStream memory;
    for (const QString& line : lines) memory.WriteLine(line);
    // Writing leaves the stream at its end; the reader has to start from the first line.
    memory.Rewind();
    PersistStream reader(&memory, true, false);
    material.Load(reader);
    int32_t next = 0;
    // The tests append a line "Next=1" behind the material's keys. That it can still be read here
    // shows that Load stopped before it and took no line that belongs to what follows.
    return reader.ReadInt("Next", next, 0) ? QStringLiteral("Next") : QString();
  }

  QString Get(const ObjectMaterial& material, int offset) {
    QString out;
    EXPECT_TRUE(material.GetProp(kBase + offset, out));
    return out;
  }

  FakeApp app_;
};

TEST_F(ObjectMaterialTest, WithoutTextureTheSizeIs36AndTheMatrixScalesByOne) {
  // Also without any services: the name is kept all the same.
  for (const QString& name : {QString(), kBrick}) {
    ObjectMaterial material;
    Make(material, name);
    EXPECT_EQ(material.GetTextureName(), name);
    EXPECT_EQ(material.GetTexture(), nullptr);
    // No FakeServices exists in this test, so even kBrick finds no texture and no width to take
    // over; the size is 36 for both names.
    EXPECT_FLOAT_EQ(material.GetSize(), 36.0f);
    EXPECT_FLOAT_EQ(material.GetTextureMatrix()(0, 0), 1.0f);
    // The scale is 36 inches divided by the size, here 36 / 36 = 1, and v gets the opposite sign
    // because the texture's v runs down.
    EXPECT_FLOAT_EQ(material.GetTextureMatrix()(1, 1), -1.0f);
  }
}

TEST_F(ObjectMaterialTest, TheTextureMatrixRepeatsEverySizeAndFollowsTheAspect) {
  FakeServices services;
  // Texture coordinates come in units of 36 inches.
  struct Case {
    const char* what;
    QString texture;
    const char* size;
    const char* angle;
    const char* offsetX;
    const char* offsetY;
    float u, v;            // a point given in inches / 36
    float mappedU, mappedV;
  };
  // Along u a point is scaled by 36 / size: with size 72, u = 2 becomes 2 * 36 / 72 = 1. A size of
  // 0 stands for the texture's own width, so kStone repeats every 24 inches. kTall is twice as
  // wide as high, so at size 48 it repeats every 48 * 24 / 48 = 24 inches along v, and v = 24 / 36
  // lands on -1. Sizes below one inch, negative ones included, count as one inch: 1 / 36 * 36 = 1.
  const std::vector<Case> cases = {
      {"size 72 without texture, u", QString(), "72", "0", "0", "0", 2, 0, 1, 0},
      {"size 72 without texture, v runs down", QString(), "72", "0", "0", "0", 0, 2, 0, -1},
      {"own size of a square texture", kStone, "0", "0", "0", "0", 24.0f / 36, 0, 1, 0},
      {"a wide texture repeats sooner along v", kTall, "48", "0", "0", "0", 0, 24.0f / 36, 0,
       -1},
      {"below an inch repeats every inch", QString(), "0.5", "0", "0", "0", 1.0f / 36, 0, 1, 0},
      {"a negative size repeats every inch", QString(), "-10", "0", "0", "0", 1.0f / 36, 0, 1,
       0},
      {"turned a quarter", QString(), "36", "90", "0", "0", 1, 0, 0, -1},
      {"offset in percent of a repeat", QString(), "36", "0", "25", "50", 0, 0, 0.25f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectMaterial material;
    Make(material, c.texture);
    // Comes after Make, because setting up a material with a known texture already gives it that
    // texture's width as its size.
    material.SetProp(kBase + ObjectMaterial::kSize, c.size);
    material.SetProp(kBase + ObjectMaterial::kAngle, c.angle);
    material.SetProp(kBase + ObjectMaterial::kOffsetX, c.offsetX);
    material.SetProp(kBase + ObjectMaterial::kOffsetY, c.offsetY);
    // In the offset row both coordinates of the origin come out positive: 50 percent along v gives
    // 0.5, not -0.5, so the offset does not take part in the mirroring of v.
    ExpectUV(MapUV(material.GetTextureMatrix(), c.u, c.v), c.mappedU, c.mappedV);
  }
}

TEST_F(ObjectMaterialTest, TheSecondMatrixIsTheRotationMirroredInV) {
  ObjectMaterial material;
  Make(material, QString());
  // In the texture matrix this size would halve u. The second matrix still maps (1, 0) to (1, 0),
  // so neither size nor aspect may enter it.
  material.SetProp(kBase + ObjectMaterial::kSize, "72");
  ExpectUV(MapUV(material.GetSecondMatrix(), 1, 0), 1, 0);
  ExpectUV(MapUV(material.GetSecondMatrix(), 0, 1), 0, -1);
  material.SetProp(kBase + ObjectMaterial::kAngle, "90");
  ExpectUV(MapUV(material.GetSecondMatrix(), 1, 0), 0, -1);
}

TEST_F(ObjectMaterialTest, PublishesSevenRecordsFromTheBaseId) {
  struct Case {
    uint32_t options;
    const char* offsetsHidden;
    const char* shininessHidden;
    const char* bumpHidden;
  };
  // The flag texts are the reverse of the options: "1" hides a record and a set option turns it
  // into "0". The value 7 sets all three option bits. Hidden records stay in the list, so the
  // count and the ids are the same for each row.
  const std::vector<Case> cases = {
      {0, "1", "1", "1"},
      {ObjectMaterial::kShowOffsets, "0", "1", "1"},
      {ObjectMaterial::kShowShininess, "1", "0", "1"},
      {ObjectMaterial::kShowBump, "1", "1", "0"},
      {7, "0", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ObjectMaterial material;
    Make(material, kBrick, c.options);
    // Differs from the default 0, so the list box record has to carry the material's current value
    // to pass.
    material.SetProp(kBase + ObjectMaterial::kShininess, "2");
    PropRecordList list;
    // A record that is already there shows that GetProps appends. The material's seven records
    // follow it, which makes 1 + 7 = 8, and record i of the block sits at index i + 1.
    list.Add(PropRecord::InitText(1, kUITitle, QStringLiteral("before")));
    material.GetProps(list);
    // Stops the test on a wrong count, because the lines below index into the list up to 7.
    ASSERT_EQ(list.Count(), 8);
    const std::vector<int32_t> types = {kUITexture, kUIFloat, kUIFloat, kUIFloat,
                                        kUIFloat,   kUIListBox, kUICheckbox};
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(list.At(i + 1).id, kBase + i);
      EXPECT_EQ(list.At(i + 1).type, types[static_cast<size_t>(i)]);
    }
    const PropRecord& picker = list.At(1);
    EXPECT_EQ(picker.value, kBrick);
    EXPECT_EQ(picker.label, QStringLiteral("Surface"));
    EXPECT_EQ(picker.extra, QStringLiteral("data\\region\\"));
    EXPECT_EQ(picker.flags, QStringLiteral("Materials"));
    EXPECT_EQ(picker.context, 77);
    EXPECT_EQ(picker.param, 3);
    // Only the start of the two labels is compared; text after the caption is left open.
    EXPECT_TRUE(list.At(2).label.startsWith(QStringLiteral("1,0,1.000000,18000.000000,2.000000,"
                                                          "360.000000,Size")));
    EXPECT_TRUE(list.At(3).label.startsWith(QStringLiteral("3,0,0.000000,359.000000,0.000000,"
                                                          "359.000000,Angle")));
    EXPECT_EQ(list.At(2).flags, QStringLiteral("0"));
    EXPECT_EQ(list.At(3).flags, QStringLiteral("0"));
    EXPECT_EQ(list.At(4).flags, QString::fromLatin1(c.offsetsHidden));
    EXPECT_EQ(list.At(5).flags, QString::fromLatin1(c.offsetsHidden));
    EXPECT_EQ(list.At(6).value, QStringLiteral("2"));
    EXPECT_EQ(list.At(6).label, QStringLiteral("Shininess,Default, Off, Low, Medium, High"));
    EXPECT_EQ(list.At(6).flags, QString::fromLatin1(c.shininessHidden));
    EXPECT_EQ(list.At(7).value, QStringLiteral("1"));
    EXPECT_EQ(list.At(7).label, QStringLiteral("Enable enhanced surface detail"));
    EXPECT_EQ(list.At(7).flags, QString::fromLatin1(c.bumpHidden));
  }
}

TEST_F(ObjectMaterialTest, SetsAndGetsValuesById) {
  struct Case {
    int offset;
    const char* text;
    const char* expected;  // what GetProp gives afterwards
  };
  // Numbers come back with six decimals. Text that gives no finite float is replaced by the
  // default: 1e39 lies above the float range of about 3.4e38, so the size becomes 36 just as for
  // "nan". Shininess modes run from 0 to 4 and anything outside becomes 0. For the bump switch 2
  // turns into 1 but -1 into 0, so it is the sign that counts, not merely being different from
  // zero.
  const std::vector<Case> cases = {
      {ObjectMaterial::kSize, "72.5", "72.500000"},
      {ObjectMaterial::kSize, "nan", "36.000000"},
      {ObjectMaterial::kSize, "1e39", "36.000000"},
      {ObjectMaterial::kAngle, "45", "45.000000"},
      {ObjectMaterial::kAngle, "-inf", "0.000000"},
      {ObjectMaterial::kOffsetX, "12.5", "12.500000"},
      {ObjectMaterial::kOffsetY, "99", "99.000000"},
      {ObjectMaterial::kShininess, "4", "4"},
      {ObjectMaterial::kShininess, "9", "0"},
      {ObjectMaterial::kShininess, "-1", "0"},
      {ObjectMaterial::kBump, "0", "0"},
      {ObjectMaterial::kBump, "2", "1"},
      {ObjectMaterial::kBump, "-1", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.offset));
    ObjectMaterial material;
    Make(material, QString());
    // The result is true even for text that is not taken over as typed: it says that the id
    // belongs to the material, not that the value was accepted.
    EXPECT_TRUE(material.SetProp(kBase + c.offset, QString::fromLatin1(c.text)));
    EXPECT_EQ(Get(material, c.offset), QString::fromLatin1(c.expected));
    // Whatever was typed, the texture coordinates stay numbers.
    for (float element : material.GetTextureMatrix().m) EXPECT_TRUE(std::isfinite(element));
  }
}

TEST_F(ObjectMaterialTest, IdsOutsideTheBlockAreNotTheMaterials) {
  ObjectMaterial material;
  Make(material, kBrick);
  const ObjectMaterial before = material;
  // The first two ids lie directly on either side of the block 40 to 46. The last is the smallest
  // int, from which kBase cannot be subtracted without overflow, so the range check must not
  // depend on that difference. It is written as a sum because 2147483648 alone does not fit an
  // int.
  for (int id : {kBase - 1, kBase + 7, 0, -2147483647 - 1}) {
    SCOPED_TRACE(id);
    QString out = QStringLiteral("untouched");
    EXPECT_FALSE(material.SetProp(id, QStringLiteral("5")));
    EXPECT_FALSE(material.GetProp(id, out));
    EXPECT_EQ(out, QStringLiteral("untouched"));
  }
  EXPECT_TRUE(material.Equals(before));
}

TEST_F(ObjectMaterialTest, ATextureChoiceBringsItsSizeAndItsUndoTakesItBack) {
  FakeServices services;
  ObjectMaterial material;
  Make(material, kBrick);
  EXPECT_FLOAT_EQ(material.GetSize(), 48.0f);
  // Matches none of the texture widths in the fake, so a kept size and a newly taken one cannot be
  // confused below.
  material.SetProp(kBase + ObjectMaterial::kSize, "100");

  // The same picture from another folder keeps the size the user set.
  material.SetProp(kBase, kBrickElsewhere);
  EXPECT_EQ(material.GetTexture(), services.Find(kBrickElsewhere));
  // The new file is 60 wide; a size of 60 here would mean the material took it for a different
  // picture.
  EXPECT_FLOAT_EQ(material.GetSize(), 100.0f);

  // What a command keeps before the choice, then the choice itself.
  BlobList undo;
  QString previous;
  // With a list passed in, GetProp stores the size beside the returned name. The name alone would
  // not do for an undo: choosing kBrickElsewhere again after kStone would bring its own width of
  // 60, not the user's 100.
  ASSERT_TRUE(material.GetProp(kBase, previous, &undo));
  material.SetProp(kBase, kStone);
  EXPECT_FLOAT_EQ(material.GetSize(), 24.0f);

  // The list marks this as a restore: the size comes from the stored block and not from the
  // texture.
  material.SetProp(kBase, previous, &undo);
  EXPECT_EQ(material.GetTextureName(), kBrickElsewhere);
  EXPECT_FLOAT_EQ(material.GetSize(), 100.0f);

  // A redo is a new choice.
  material.SetProp(kBase, kStone);
  EXPECT_FLOAT_EQ(material.GetSize(), 24.0f);

  // A block of the wrong size restores nothing but the texture.
  BlobList damaged;
  // Two bytes are too few for a stored float. The size stays at the 24 left by kStone, so it comes
  // neither from these bytes nor from kBrick's width of 48.
  const uint16_t half = 7;
  damaged.Set(&half, sizeof half, ObjectMaterial::kSizeBlock);
  material.SetProp(kBase, kBrick, &damaged);
  EXPECT_EQ(material.GetTextureName(), kBrick);
  EXPECT_FLOAT_EQ(material.GetSize(), 24.0f);

  // No texture: the size stays, the matrix falls back to 36-inch units.
  material.SetProp(kBase, QString());
  EXPECT_EQ(material.GetTexture(), nullptr);
  EXPECT_FLOAT_EQ(material.GetSize(), 24.0f);
}

TEST_F(ObjectMaterialTest, DefaultPropsGiveTheTextureAtItsOwnSize) {
  FakeServices services;
  struct Case {
    const char* what;
    bool hasRecord;
    QString expectedTexture;
    float expectedSize;
  };
  const std::vector<Case> cases = {
      {"the list's texture", true, kStone, 24.0f},
      {"no record: no texture", false, QString(), 36.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectMaterial material;
    Make(material, kBrick);
    // Size, angle and offset are moved away from their defaults first, so the checks below show
    // that ApplyDefaultProps resets them and does not just leave them alone.
    material.SetProp(kBase + ObjectMaterial::kSize, "100");
    material.SetProp(kBase + ObjectMaterial::kAngle, "30");
    material.SetProp(kBase + ObjectMaterial::kOffsetX, "20");
    PropRecordList defaults;
    // The record carries the material's own texture id, kBase. When it is missing, the brick set
    // by Make has to go as well, and with no texture the size returns to 36.
    if (c.hasRecord) AddTexturePropRecord(kBase, kStone, {}, {}, {}, defaults, 0, 0);
    material.ApplyDefaultProps(defaults);
    EXPECT_EQ(material.GetTextureName(), c.expectedTexture);
    EXPECT_FLOAT_EQ(material.GetSize(), c.expectedSize);
    EXPECT_FLOAT_EQ(material.GetAngle(), 0.0f);
    EXPECT_EQ(material.GetOffset(), Point2());
  }
}

TEST_F(ObjectMaterialTest, KeysRoundTrip) {
  FakeServices services;
  ObjectMaterial material;
  Make(material, kTall);
  // Each value from here on differs from what a new material holds, the bump switch included, so a
  // key that is not written or not read shows up in the comparison.
  material.SetProp(kBase + ObjectMaterial::kSize, "72");
  material.SetProp(kBase + ObjectMaterial::kAngle, "15");
  material.SetProp(kBase + ObjectMaterial::kOffsetX, "10");
  material.SetProp(kBase + ObjectMaterial::kOffsetY, "20.5");
  material.SetProp(kBase + ObjectMaterial::kShininess, "3");
  material.SetProp(kBase + ObjectMaterial::kBump, "0");

  const QStringList lines = Save(material);
  // The order of the keys is part of the format. Seven lines come out, the version among them,
  // because both offsets share the key MatOffset.
  EXPECT_EQ(KeysOf(lines), QStringList({"Version", "Material", "MatSize", "MatAngle", "MatOffset",
                                        "Shininess", "EnableBump"}));
  EXPECT_EQ(lines.first(), QStringLiteral("Version=201"));
  EXPECT_EQ(lines[1], QStringLiteral("Material=") + kTall);

  ObjectMaterial loaded;
  Make(loaded, QString());
  EXPECT_EQ(Load(loaded, lines + QStringList{"Next=1"}), QStringLiteral("Next"));
  EXPECT_TRUE(loaded.Equals(material));
  EXPECT_EQ(loaded.GetTexture(), services.Find(kTall));
  // Equals does not look at the bump switch, so it needs a check of its own.
  EXPECT_FALSE(loaded.IsBumpEnabled());
  EXPECT_EQ(loaded.GetTextureMatrix(), material.GetTextureMatrix());
}

TEST_F(ObjectMaterialTest, ReadsEveryVersionAndSurvivesDamagedValues) {
  struct Case {
    const char* what;
    QStringList lines;
    QString texture;
    float size, angle;
    Point2 offset;
    int32_t shininess;
    bool bump;
  };
  // Version 0, also assumed when the key is missing, uses Texture and MaterialSize; the later
  // versions use Material and MatSize. The offset appears in the rows for 200 and 201, shininess
  // and the bump switch only in those for 201. Values a version does not hold keep their defaults:
  // angle 0, no offset, shininess 0, bump on. No services are set, so a missing size becomes 36
  // and not a texture's width.
  const std::vector<Case> cases = {
      {"version 0", {"Version=0", "Texture=old.jpg", "MaterialSize=60", "MatAngle=30"},
       "old.jpg", 60, 30, {}, 0, true},
      {"no version", {"Texture=old.jpg", "MaterialSize=60"}, "old.jpg", 60, 0, {}, 0, true},
      {"version 0 without size", {"Version=0", "Texture=old.jpg"}, "old.jpg", 36, 0, {}, 0, true},
      {"version 100 has no offset",
       {"Version=100", "Material=a.jpg", "MatSize=50", "MatAngle=5"}, "a.jpg", 50, 5, {}, 0,
       true},
      {"version 200 keeps the defaults of the later keys",
       {"Version=200", "Material=a.jpg", "MatSize=50", "MatAngle=5", "MatOffset=5,6"}, "a.jpg",
       50, 5, {5, 6}, 0, true},
      {"version 201 without size takes the own size",
       {"Version=201", "Material=a.jpg", "MatAngle=5", "MatOffset=5,6", "Shininess=4",
        "EnableBump=0"},
       "a.jpg", 36, 5, {5, 6}, 4, false},
      {"sizes and angles that are not numbers",
       {"Version=201", "Material=a.jpg", "MatSize=nan", "MatAngle=inf", "MatOffset=nan,-inf",
        "Shininess=2", "EnableBump=1"},
       "a.jpg", 36, 0, {0, 0}, 2, true},
      {"a negative size stays and repeats every inch",
       {"Version=201", "Material=a.jpg", "MatSize=-12", "MatAngle=0", "MatOffset=0,0",
        "Shininess=0", "EnableBump=1"},
       "a.jpg", -12, 0, {0, 0}, 0, true},
      {"an unknown shininess is the default",
       {"Version=201", "Material=a.jpg", "MatSize=10", "MatAngle=0", "MatOffset=0,0",
        "Shininess=-7", "EnableBump=1"},
       "a.jpg", 10, 0, {0, 0}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectMaterial material;
    Make(material, QString());
    // The reader takes its own keys only.
    EXPECT_EQ(Load(material, c.lines + QStringList{"Next=1"}), QStringLiteral("Next"));
    EXPECT_EQ(material.GetTextureName(), c.texture);
    // A size that is not a number is replaced on loading, but a negative one is kept as read: -12
    // stays -12 here, and the one-inch minimum applies only when the matrix is built.
    EXPECT_FLOAT_EQ(material.GetSize(), c.size);
    EXPECT_FLOAT_EQ(material.GetAngle(), c.angle);
    EXPECT_EQ(material.GetOffset(), c.offset);
    EXPECT_EQ(material.GetShininessMode(), c.shininess);
    EXPECT_EQ(material.IsBumpEnabled(), c.bump);
    for (float element : material.GetTextureMatrix().m) EXPECT_TRUE(std::isfinite(element));
  }
}

TEST_F(ObjectMaterialTest, OldTexturePathsIntoAnEarlierCustomDataFolderBecomeStoredPaths) {
  // Designs of early revisions named a user's picture by its absolute path,
  // in the old key as in the new one.
  for (const char* key : {"Texture", "Material"}) {
    SCOPED_TRACE(key);
    DynMemStream memory;
    memory.WriteLine(QStringLiteral("FileVersion=106"));
    // Pairs each key with a version that reads it: 0 for Texture, 201 for Material.
    memory.WriteLine(QStringLiteral("Version=%1").arg(QLatin1String(key) == "Texture" ? 0 : 201));
    memory.WriteLine(QLatin1String(key) +
                     QStringLiteral("=C:\\Program Files\\Hortane\\Custom Data\\my\\moss.jpg"));
    memory.Rewind();
    PersistStream reader(&memory, true, false);
    // The file version is the first line of the stream and has to be read before the material's
    // keys, which begin on the line after it.
    reader.ReadFileVersion();
    ObjectMaterial material;
    Make(material, QString());
    material.Load(reader);
    // What stands before the Custom Data folder is dropped, while the subfolder below it is kept.
    EXPECT_EQ(material.GetTextureName(), QStringLiteral("Custom Data\\my\\moss.jpg"));
  }
}

TEST_F(ObjectMaterialTest, EqualityComparesTextureSizeAngleOffsetAndShininess) {
  struct Case {
    int offset;
    QString text;
    bool equal;
  };
  // Letter case in the texture name does not count. Floats near 72 lie about 0.0000076 apart, so
  // "72.000001" is read as exactly 72 and stays equal, while "72.001" is a different number. The
  // bump switch is left out of the comparison.
  const std::vector<Case> cases = {
      {ObjectMaterial::kTexture, kBrick.toUpper(), true},
      {ObjectMaterial::kTexture, kStone, false},
      {ObjectMaterial::kSize, "72.000001", true},
      {ObjectMaterial::kSize, "72.001", false},
      {ObjectMaterial::kAngle, "10.001", false},
      {ObjectMaterial::kOffsetX, "1", false},
      {ObjectMaterial::kOffsetY, "1", false},
      {ObjectMaterial::kShininess, "1", false},
      {ObjectMaterial::kBump, "0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    ObjectMaterial a;
    Make(a, kBrick);
    a.SetProp(kBase + ObjectMaterial::kSize, "72");
    a.SetProp(kBase + ObjectMaterial::kAngle, "10");
    // A copy with one property changed, so each row tests that property alone.
    ObjectMaterial b = a;
    if (c.offset == ObjectMaterial::kTexture) {
      // The texture alone (a choice in the panel would bring a new size).
      b.SetTextureByName(c.text);
    } else {
      b.SetProp(kBase + c.offset, c.text);
    }
    EXPECT_EQ(a.Equals(b), c.equal);
    // Asked from both sides, since the result must not depend on which material is the left one.
    EXPECT_EQ(b.Equals(a), c.equal);
  }
}

TEST_F(ObjectMaterialTest, CompanionTexturesAreFetchedOnceAndLetGoWithTheTexture) {
  FakeServices services;
  ObjectMaterial material;
  Make(material, kBrick);
  Resource* detail = material.GetDetailTexture();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->GetName(), kBrick + "~d");
  EXPECT_EQ(material.GetDetailTexture(), detail);
  Resource* bump = material.GetBumpTexture();
  EXPECT_EQ(bump->GetName(), kBrick + "~b");
  EXPECT_EQ(material.GetBumpTexture(), bump);
  // Four getter calls have led to two requests: the material keeps each companion after fetching
  // it.
  EXPECT_EQ(services.companionRequests, 2);
  // Asking twice still counts as one use, so a single release is enough to bring it to zero.
  EXPECT_EQ(detail->GetUseCount(), 1);

  material.SetProp(kBase, kStone);
  // The pointers can still be read here, since the fake owns its textures and keeps them whatever
  // their use count is.
  EXPECT_EQ(detail->GetUseCount(), 0);
  EXPECT_EQ(bump->GetUseCount(), 0);
  EXPECT_EQ(material.GetDetailTexture()->GetName(), kStone + "~d");
  // The main texture is exchanged in the same way: the old one is released and the new one is held
  // once.
  EXPECT_EQ(services.Find(kBrick)->GetUseCount(), 0);
  EXPECT_EQ(services.Find(kStone)->GetUseCount(), 1);
}

TEST_F(ObjectMaterialTest, BumpDetailNeedsTheMaterialAndTheProgramOption) {
  FakeServices services;
  struct Case {
    bool enabled;
    bool option;
    bool companion;
  };
  const std::vector<Case> cases = {
      {true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.enabled << c.option);
    ObjectMaterial material;
    Make(material, kBrick);
    // The material must already hold its companion before a switch is turned off. Only then do the
    // rows show that a later call drops it and hands out the stock texture.
    Resource* companion = material.GetBumpTexture();  // while everything is on
    material.SetProp(kBase + ObjectMaterial::kBump, c.enabled ? "1" : "0");
    services.bumpMapping = c.option;
    Resource* bump = material.GetBumpTexture();
    if (c.companion) {
      EXPECT_EQ(bump, companion);
    } else {
      EXPECT_EQ(bump, &services.stockBump);
      // The rows share one companion, since the fake finds it again by name. A count of zero
      // therefore also needs the materials of earlier rows to have released it when they were
      // destroyed.
      EXPECT_EQ(companion->GetUseCount(), 0);
    }
    // The next row fetches its companion at the start and needs the option on for that.
    services.bumpMapping = true;
  }
}

TEST_F(ObjectMaterialTest, SpecularFollowsTheShininessModeUnderAdvancedLighting) {
  FakeServices services;
  struct Case {
    bool advanced;
    int mode;
    float specular;     // GetSpecularPower(0.5)
    int32_t shininess;  // GetShininess
  };
  // Mode 0 passes the caller's 0.5 through and mode 1 gives none at all. Modes 2 to 4 ask the
  // services by level, so mode 3 yields 3 * 0.1 = 0.3. Without advanced lighting the specular
  // strength is 0 in each mode tested, while GetShininess still reports the mode itself.
  const std::vector<Case> cases = {
      {true, 0, 0.5f, 0},    {true, 1, 0.0f, 1}, {true, 2, 0.2f, 2},  {true, 3, 0.3f, 3},
      {true, 4, 0.4f, 4},    {false, 0, 0.0f, 0}, {false, 2, 0.0f, 2}, {false, 4, 0.0f, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.advanced << " mode " << c.mode);
    services.advancedLighting = c.advanced;
    ObjectMaterial material;
    Make(material, kBrick);
    material.SetProp(kBase + ObjectMaterial::kShininess, QString::number(c.mode));
    EXPECT_FLOAT_EQ(material.GetSpecularPower(0.5f), c.specular);
    EXPECT_EQ(material.GetShininess(), c.shininess);
  }
}

}  // namespace
