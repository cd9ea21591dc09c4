/*
 * Checks a list of per-mesh material overrides against a small bench model built in memory, never
 * a model from disk. A list is captured by walking the model's parts, then edited, applied back,
 * compared, reduced to a signature, or sent through one of two storage forms: a binary property
 * value or key=value lines. An entry finds its mesh by part number and mesh index, so the shape of
 * the bench fixes the expected keys. The fixture builds a new bench for each test, and the
 * signature test also installs a model source that hands out unmodified copies to compare with.
 */
#include "render/materialoverrides.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cstring>
#include <memory>
#include <vector>

#include "core/datastream.h"
#include "core/persist.h"
#include "core/sceneobjectlist.h"
#include "geometry/point.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelsource.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

// Serves both as the fixture model's name and as the path the fake source answers to. It is all
// lower case, so its upper-case form is a different spelling of the same file.
const QString kModelPath = QStringLiteral("data\\accessory\\bench.qvm");

Mesh* MakeMesh(const RenderMaterial& material) {
  const Vertex vertices[3] = {
      {0, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 1, 0}, {0, 0, 1, 0, 1, 0, 0, 1}};
  const uint16_t indices[3] = {0, 1, 2};
  return new Mesh(vertices, indices, 0, 3, 3, material, nullptr);
}

// The colour is opaque white, so a captured entry starts with the packed colour 0xFFFFFFFF. The
// kind decides the captured shader type: 0 gives 2, 11 gives 1 and 23 gives 0.
RenderMaterial Textured(const char* texture, int kind = 0) {
  return RenderMaterial(Color4(1, 1, 1, 1), QString::fromLatin1(texture), kind, 0, true);
}

Part* AddPart(Part* parent, const char* name, std::vector<RenderMaterial> materials,
              bool visible = true) {
  // The new part is tied to its parent's model, so the parent must already belong to one.
  Part* part = new Part(QString::fromLatin1(name), parent->GetModel());
  for (const RenderMaterial& material : materials) part->AddMesh(MakeMesh(material));
  part->SetVisible(visible);
  parent->AddChild(part);
  return part;
}

// The tree of the walk case: a visible root with two meshes, an invisible
// second part (with a visible child of its own) and a visible third part
// with one mesh.
void BuildBench(Model& model) {
  // Emptying first lets a test call this again on the same model to get back the original
  // materials after an apply has changed them.
  model.MakeEmpty();
  Part* root = model.RootPart();
  root->AddMesh(MakeMesh(Textured("data\\accessory\\texture\\wood.jpg")));
  root->AddMesh(MakeMesh(Textured("data\\accessory\\texture\\chrome.tga", 11)));
  // The walk gives the invisible cushion number 2 but makes no entry for it. Its child "seam" gets
  // no number although it is visible itself: the legs come out as part 3, where counting the seam
  // would make them 4.
  Part* hidden = AddPart(root, "cushion", {Textured("data\\cloth.jpg")}, false);
  AddPart(hidden, "seam", {Textured("data\\seam.jpg")});
  AddPart(root, "legs", {Textured("data\\accessory\\texture\\iron.jpg", 23)});
}

// Models by path as the application hands them out: each call makes a new
// instance sharing the meshes of one source model.
class FakeModels : public ModelSource {
 public:
  // The source model is filled before the object registers itself, so the first request already
  // finds a complete bench. The source that was set before is kept and put back by the destructor,
  // which stops one test's models from reaching the next.
  FakeModels() : source_(kModelPath) {
    BuildBench(source_);
    previous_ = SetModelSource(this);
  }
  ~FakeModels() override { SetModelSource(previous_); }

  // Counts the call before looking at the path, so a refused path counts too. Without an instance
  // name the call number is used, for example the path followed by "|1", which keeps the names of
  // such instances apart. The returned pointer belongs to instances_ and stays valid until this
  // object is destroyed.
  Model* GetModel(const QString& path, const QString& instance, bool) override {
    ++calls;
    if (path.compare(kModelPath, Qt::CaseInsensitive) != 0) return nullptr;
    const QString name = path + u'|' + (instance.isEmpty() ? QString::number(calls) : instance);
    instances_.push_back(std::make_unique<Model>(name));
    instances_.back()->CloneFrom(source_);
    return instances_.back().get();
  }

  int calls = 0;

 private:
  // Declared before instances_ and therefore destroyed after it, so the copies go before the model
  // whose meshes they share.
  Model source_;
  std::vector<std::unique_ptr<Model>> instances_;
  ModelSource* previous_ = nullptr;
};

// Identifies a mesh within a model. The defaulted comparison lets whole vectors of keys be
// compared in one expectation.
struct Key {
  int32_t part;
  int32_t mesh;
  bool operator==(const Key&) const = default;
};

std::vector<Key> KeysOf(const MaterialOverrides& list) {
  std::vector<Key> keys;
  for (const MaterialOverrideEntry& e : list.Entries()) keys.push_back({e.partNumber, e.meshIndex});
  return keys;
}

// A reading stream holding the lines.
class Lines {
 public:
  // Writing leaves the stream at its end, so it is rewound for the reader to start at the first
  // line. The stream is a member, so this object must outlive any reader built on stream().
  explicit Lines(const QStringList& lines) {
    for (const QString& line : lines) stream_.WriteLine(line);
    stream_.Rewind();
  }
  DataStream* stream() { return &stream_; }

 private:
  DynMemStream stream_;
};

// The content size is in bytes and a QChar takes two, hence the halving. Splitting at the line
// ends leaves one empty string after the last terminator. That one is dropped so the line count is
// exact, while empty lines further up are kept.
QStringList LinesOf(const DynMemStream& stream) {
  QString text(reinterpret_cast<const QChar*>(stream.Data()),
               static_cast<qsizetype>(stream.Content().size() / 2));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

class MaterialOverridesTest : public testing::Test {
 protected:
  void SetUp() override { BuildBench(model); }

  // Returns the visible meshes in capture order, so index i belongs to entry i of a captured list:
  // 0 and 1 are the root's, 2 is that of the legs. Children()[0] is the hidden cushion and is
  // passed over. The vector is a copy, so adding to it does not change the root part, and the
  // lookup is made anew on each call, so it also works after the bench is rebuilt.
  Mesh& MeshAt(int i) {
    std::vector<Mesh*> meshes;
    Part* root = model.RootPart();
    meshes = root->Meshes();
    meshes.push_back(root->Children()[1]->Meshes()[0]);
    return *meshes[static_cast<size_t>(i)];
  }

  FakeApp app;
  Model model{kModelPath};
};

}  // namespace

TEST_F(MaterialOverridesTest, CaptureWalksVisiblePartsCountingHiddenOnes) {
  MaterialOverrides list;
  list.CaptureFromModel(model);
  EXPECT_EQ(list.Path(), kModelPath);
  EXPECT_EQ(KeysOf(list), (std::vector<Key>{{1, 0}, {1, 1}, {3, 0}}));

  // Colour packed, the texture's name, the shader type by render kind.
  struct Expected {
    const char* texture;
    int32_t shaderType;
  };
  const Expected expected[] = {{"data\\accessory\\texture\\wood.jpg", 2},
                               {"data\\accessory\\texture\\chrome.tga", 1},
                               {"data\\accessory\\texture\\iron.jpg", 0}};
  for (size_t i = 0; i < 3; ++i) {
    const MaterialOverrideEntry& e = list.Entries()[i];
    EXPECT_EQ(e.texture, QString::fromLatin1(expected[i].texture));
    EXPECT_EQ(e.shaderType, expected[i].shaderType);
    EXPECT_EQ(e.useColour, 0);
    EXPECT_EQ(e.colour, 0xFFFFFFFFu);
  }
  EXPECT_TRUE(list.MatchesModel(model));
}

TEST_F(MaterialOverridesTest, ColourEntriesBecomeColourTextures) {
  // 4294901760 is 0xFFFF0000, opaque red in ARGB order. The entry names a texture as well, to show
  // that the colour replaces it.
  Lines lines({"PartNumber=1", "MeshIndex=0", "UseColor=1", "Color=4294901760", "ShaderType=0",
               "Texture=data\\wood.jpg"});
  PersistStream stream(lines.stream(), true, false);
  MaterialOverrideEntry entry;
  ASSERT_TRUE(entry.Load(stream));
  // Loading moves the colour into the texture name and resets the colour fields to "none" and
  // white. If the red stayed in the colour field as well, the material would be tinted on top of a
  // texture that is already red.
  EXPECT_EQ(entry.texture, FormatColorTextureKey(0xFFFF0000u));
  EXPECT_EQ(entry.useColour, 0);
  EXPECT_EQ(entry.colour, 0xFFFFFFFFu);

  // It draws red: the red one-colour texture under a white colour.
  RenderMaterial material = Textured("data\\oak.jpg");
  entry.ApplyToMaterial(material);
  EXPECT_EQ(material.TextureName(), QStringLiteral("*0*4294901760"));
  EXPECT_EQ(material.Colour(), Color4(1, 1, 1, 1));

  // The constructor converts the same way; "leave unchanged" and "no
  // colour" are not colours and keep the texture.
  const MaterialOverrideEntry made(1, 0, 5, 0xFF00FF00u, QStringLiteral("x.jpg"), 0);
  EXPECT_EQ(made.texture, FormatColorTextureKey(0xFF00FF00u));
  for (int32_t use : {-1, 0}) {
    const MaterialOverrideEntry kept(1, 0, use, 0xFF00FF00u, QStringLiteral("x.jpg"), 0);
    EXPECT_EQ(kept.texture, QStringLiteral("x.jpg")) << use;
    EXPECT_EQ(kept.useColour, use);
    EXPECT_EQ(kept.colour, 0xFF00FF00u);
  }
}

TEST_F(MaterialOverridesTest, ShaderTypeSetsChromeByTextureName) {
  struct Case {
    const char* texture;
    int32_t shaderType;
    int kindAfter;
  };
  // Each material starts with kind 23. Shader type 0 leaves that kind alone whatever the texture,
  // while 1 and 2 choose it by texture name: 11 for the chrome texture, 0 for the wood. So type 1,
  // which capture gives to a chrome mesh, still ends at 0 when the texture is wood.
  const Case cases[] = {
      {"DATA\\ACCESSORY\\TEXTURE\\CHROME.TGA", 2, 11},
      {"DATA\\ACCESSORY\\TEXTURE\\CHROME.TGA", 0, 23},  // the mesh keeps its kind
      {"data\\wood.jpg", 1, 0},
      {"data\\wood.jpg", 0, 23},
  };
  for (const Case& c : cases) {
    RenderMaterial material = Textured("data\\glass.jpg", 23);
    MaterialOverrideEntry entry;
    entry.texture = QString::fromLatin1(c.texture);
    entry.shaderType = c.shaderType;
    entry.ApplyToMaterial(material);
    EXPECT_EQ(material.RenderKind(), c.kindAfter) << c.texture << " " << c.shaderType;
    // Textures are shared by name without regard to case.
    EXPECT_EQ(material.TextureName().compare(entry.texture, Qt::CaseInsensitive), 0);
  }
}

TEST_F(MaterialOverridesTest, EntriesWithoutTextureSetTheColourOnly) {
  struct Case {
    int32_t useColour;
    uint32_t colour;
    Color4 expected;
  };
  // The start colour differs from white, so a white result proves that the entry really set it and
  // did not just leave it alone.
  const Color4 start(0.5f, 0.25f, 1.0f, 1.0f);
  // In the last case 0x8000FF00 splits into alpha 0x80 = 128, red 0, green 255 and blue 0. Colour
  // 0 with the use flag set is not unpacked to transparent black but gives white.
  const Case cases[] = {
      {-1, 0xFF00FF00u, start},                         // left alone
      {0, 0xFF00FF00u, Color4(1, 1, 1, 1)},             // no colour of its own
      {1, 0, Color4(1, 1, 1, 1)},                       // colour 0
      {1, 0x8000FF00u, Color4(0, 1, 0, 128 / 255.0f)},  // unpacked
  };
  for (const Case& c : cases) {
    // A material whose texture is tinted (as read from a model file).
    RenderMaterial material(start, QStringLiteral("data\\stone.jpg"), 0, 0, true);
    ASSERT_EQ(material.Colour(), start);
    MaterialOverrideEntry entry;
    entry.useColour = c.useColour;
    entry.colour = c.colour;
    entry.ApplyToMaterial(material);
    EXPECT_EQ(material.Colour(), c.expected) << c.useColour << " " << c.colour;
    EXPECT_EQ(material.TextureName(), QStringLiteral("data\\stone.jpg"));
  }
}

TEST_F(MaterialOverridesTest, ApplyingStopsAtTheFirstMismatch) {
  MaterialOverrides list;
  list.CaptureFromModel(model);
  for (MaterialOverrideEntry& e : list.EditEntries()) e.texture = QStringLiteral("data\\new.jpg");

  // Another model file: no match.
  MaterialOverrides other = list;
  other.SetPath(QStringLiteral("data\\accessory\\table.qvm"));
  EXPECT_FALSE(other.MatchesModel(model));
  // Same file, different case: a match.
  other.SetPath(kModelPath.toUpper());
  EXPECT_TRUE(other.MatchesModel(model));

  // An entry left over, or one missing: no match.
  MaterialOverrides longer = list;
  longer.EditEntries().push_back(MaterialOverrideEntry());
  EXPECT_FALSE(longer.MatchesModel(model));
  MaterialOverrides shorter = list;
  shorter.EditEntries().pop_back();
  EXPECT_FALSE(shorter.MatchesModel(model));
  // Applying works entry by entry without undoing anything: the two root meshes have already taken
  // the new texture when the missing third entry is noticed. A false result therefore does not
  // mean an unchanged model, and a caller that needs all or nothing has to ask MatchesModel first.
  EXPECT_FALSE(shorter.ApplyToModel(model));
  EXPECT_EQ(MeshAt(1).Material().TextureName(), QStringLiteral("data\\new.jpg"));
  EXPECT_EQ(MeshAt(2).Material().TextureName(),
            QStringLiteral("data\\accessory\\texture\\iron.jpg"));

  // A wrong mesh index in the second entry: the first is applied, the rest
  // keep their own materials.
  BuildBench(model);
  MaterialOverrides wrong = list;
  wrong.EditEntries()[1].meshIndex = 5;
  EXPECT_FALSE(wrong.MatchesModel(model));
  EXPECT_FALSE(wrong.ApplyToModel(model));
  EXPECT_EQ(MeshAt(0).Material().TextureName(), QStringLiteral("data\\new.jpg"));
  EXPECT_EQ(MeshAt(1).Material().TextureName(),
            QStringLiteral("data\\accessory\\texture\\chrome.tga"));

  // The failed attempt has changed the first mesh, so the bench is rebuilt to show that the full
  // list reaches all three by itself.
  BuildBench(model);
  EXPECT_TRUE(list.ApplyToModel(model));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(MeshAt(i).Material().TextureName(), QStringLiteral("data\\new.jpg"));
}

TEST_F(MaterialOverridesTest, SignatureCountsChangesAgainstAFreshInstance) {
  // Has to exist before the first signature is taken, because the signature fetches its unmodified
  // instance through the installed model source.
  FakeModels models;
  MaterialOverrides list;
  list.CaptureFromModel(model);
  EXPECT_EQ(list.Signature(), 0u);
  EXPECT_EQ(models.calls, 1);
  EXPECT_EQ(MaterialOverrides().Signature(), 0u);
  EXPECT_EQ(models.calls, 1);  // an empty list fetches nothing

  // Texture "ab" on part 1, mesh 1: high 1 x 240 + 1, low 'b' x 1 x 255.
  MaterialOverrides changed = list;
  changed.EditEntries()[1].texture = QStringLiteral("ab");
  // The high half is 240 x mesh index + part number. In the low half 'a' stands at position 0 and
  // adds nothing, so 98 x 255 = 24990 remains.
  const uint64_t term = (uint64_t{241} << 32) + 98u * 255u;
  EXPECT_EQ(changed.Signature(), term);

  // The same change on another mesh gives another signature.
  MaterialOverrides elsewhere = list;
  elsewhere.EditEntries()[2].texture = QStringLiteral("ab");
  // Part 3, mesh 0 gives 240 x 0 + 3 = 3 in the high half. The low half is the same as before,
  // since the texture is the same.
  EXPECT_EQ(elsewhere.Signature(), (uint64_t{3} << 32) + 98u * 255u);

  // A second change is raised by one step of 2^40 - 1; a case change of a
  // texture is no change.
  changed.EditEntries()[2].texture = QStringLiteral("ab");
  changed.EditEntries()[0].texture = changed.Entries()[0].texture.toUpper();
  // Entries 1 and 2 count as changed and entry 0 does not, so the two terms are added and the step
  // comes in once. Had the upper-case name counted, there would be a third term and a second step.
  EXPECT_EQ(changed.Signature(),
            term + (uint64_t{3} << 32) + 98u * 255u + ((uint64_t{1} << 40) - 1));

  // A colour entry's term carries the colour.
  MaterialOverrides coloured = list;
  coloured.EditEntries()[0].useColour = 1;
  coloured.EditEntries()[0].colour = 0xFF123456u;
  EXPECT_EQ(coloured.Signature(), (uint64_t{1} << 32) + 0xFF123456u);

  // Entries beyond the fresh capture are compared with the default entry.
  MaterialOverrides longer = list;
  // Texture, colour and use flag are empty or 0 here, so the term consists of the part number 4 in
  // the high half alone.
  longer.EditEntries().push_back(MaterialOverrideEntry(4, 0, 0, 0, QString(), 0));
  EXPECT_EQ(longer.Signature(), uint64_t{4} << 32);
}

TEST_F(MaterialOverridesTest, PropertyValueRoundTrip) {
  MaterialOverrides list;
  list.CaptureFromModel(model);
  list.EditEntries()[0].useColour = -1;
  list.EditEntries()[0].colour = 0x80FF0000u;
  list.EditEntries()[2].texture = QString(300, QLatin1Char('t'));
  BlobList value;
  list.ToPropertyBlob(value, Point3(10, 20, 30));
  // Three entries of 536 bytes, and another 536 for the rest: the count stands at offset 520 and
  // takes 4 bytes, and the point closes the value with 12. That makes 2144 bytes.
  ASSERT_EQ(value.GetSize(0), 536u * 3 + 536);

  // Into a list with one entry of shader type 1: it keeps its shader type,
  // the new entries get the default's.
  MaterialOverrides read;
  read.EditEntries().push_back(MaterialOverrideEntry(9, 9, 0, 0, QString(), 1));
  Point3 size;
  ASSERT_TRUE(read.FromPropertyBlob(value, size));
  EXPECT_EQ(size, Point3(10, 20, 30));
  EXPECT_EQ(read.Path(), kModelPath);
  EXPECT_EQ(KeysOf(read), KeysOf(list));
  EXPECT_EQ(read.Entries()[0].useColour, -1);
  EXPECT_EQ(read.Entries()[0].colour, 0x80FF0000u);
  // The shader type is not part of the stored value, so it comes from whatever entry already stood
  // at that index. The list is resized rather than built anew, and index 0 keeps its 1.
  EXPECT_EQ(read.Entries()[0].shaderType, 1);
  EXPECT_EQ(read.Entries()[1].shaderType, 0);
  EXPECT_EQ(read.Entries()[1].texture, list.Entries()[1].texture);
  // The name was 300 characters long. The fixed-size field cuts it to 259, so a longer texture
  // name does not survive this form.
  EXPECT_EQ(read.Entries()[2].texture, QString(259, QLatin1Char('t')));

  // An empty list writes the point alone.
  MaterialOverrides().ToPropertyBlob(value, Point3(1, 2, 3));
  // Three floats of 4 bytes, without path or count. This also shows that a new value replaces the
  // longer one the slot held before.
  EXPECT_EQ(value.GetSize(0), 12u);
}

TEST_F(MaterialOverridesTest, PropertyValuesOfOtherSizesReadNoEntries) {
  MaterialOverrides list;
  list.CaptureFromModel(model);
  BlobList good;
  list.ToPropertyBlob(good, Point3(4, 5, 6));
  uint32_t goodSize = 0;
  const uint8_t* goodBytes = good.Get(0, &goodSize);
  const std::vector<uint8_t> bytes(goodBytes, goodBytes + goodSize);
  const float tail[3] = {7, 8, 9};

  struct Case {
    const char* what;
    std::vector<uint8_t> value;
    bool pointRead;
  };
  // Writes a recognisable point over the last 12 bytes, because the point is read from the end of
  // the value whatever its length. The value must have at least 12 bytes, so the case that is
  // shorter than a point does not go through here.
  auto withTail = [&](std::vector<uint8_t> v) {
    std::memcpy(v.data() + v.size() - 12, tail, 12);
    return v;
  };
  // Overwrites the entry count at offset 520, leaving the size as it was. The size has to fit the
  // count exactly: a count of 4 asks for 4 x 536 + 536 = 2680 bytes, but the value has 2144.
  auto withCount = [&](std::vector<uint8_t> v, uint32_t count) {
    std::memcpy(v.data() + 520, &count, 4);
    return v;
  };
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  const std::vector<Case> cases = {
      {"the point alone", withTail(std::vector<uint8_t>(12)), true},
      {"a byte too many", withTail(longer), true},
      {"a count too high", withTail(withCount(bytes, 4)), true},
      {"a count too low", withTail(withCount(bytes, 2)), true},
      {"a negative count", withTail(withCount(bytes, 0xFFFFFFFFu)), true},
      {"a huge count", withTail(withCount(bytes, 0x7FFFFFFFu)), true},
      {"a short block", withTail(std::vector<uint8_t>(100)), true},
      {"shorter than a point", std::vector<uint8_t>(5, 0xFF), false},
  };
  for (const Case& c : cases) {
    BlobList value;
    value.Set(c.value.data(), static_cast<uint32_t>(c.value.size()), 0);
    MaterialOverrides read;
    read.SetPath(QStringLiteral("kept"));
    read.EditEntries().push_back(MaterialOverrideEntry(7, 7, 0, 0, QStringLiteral("t"), 0));
    Point3 size(-1, -1, -1);
    // A false result covers the entries, not the point: the point is still delivered if 12 bytes
    // are there, while path and entries stay as they were before the call.
    EXPECT_FALSE(read.FromPropertyBlob(value, size)) << c.what;
    EXPECT_EQ(size, c.pointRead ? Point3(7, 8, 9) : Point3(-1, -1, -1)) << c.what;
    EXPECT_EQ(read.Path(), QStringLiteral("kept")) << c.what;
    EXPECT_EQ(KeysOf(read), (std::vector<Key>{{7, 7}})) << c.what;
  }

  // No value at all.
  BlobList none;
  MaterialOverrides read;
  Point3 size(-1, -1, -1);
  EXPECT_FALSE(read.FromPropertyBlob(none, size));
  EXPECT_EQ(size, Point3(-1, -1, -1));
}

TEST_F(MaterialOverridesTest, KeyValueRoundTrip) {
  MaterialOverrides list;
  list.CaptureFromModel(model);
  list.EditEntries()[0].texture = FormatColorTextureKey(0xFF00FF00u);
  list.EditEntries()[1].texture = QStringLiteral("C:\\temp\\$TEMP$12.jpg");
  list.EditEntries()[2].useColour = -1;
  list.EditEntries()[2].colour = 0xFFFFFFFFu;

  DynMemStream stream;
  {
    PersistStream writer(&stream, false, false);
    list.Save(writer);
    // A key of another owner behind the list, used after loading to show that the list reads no
    // further than its own lines.
    writer.WriteInt("After", 1);
  }
  const QStringList lines = LinesOf(stream);
  // Path and count, six lines for each of the three entries, and the line written after the list:
  // 21.
  ASSERT_EQ(lines.size(), 2 + 3 * 6 + 1);
  EXPECT_EQ(lines[0], QStringLiteral("Path=") + kModelPath);
  EXPECT_EQ(lines[1], QStringLiteral("Count=3"));
  EXPECT_EQ(lines.mid(2, 6),
            QStringList({"PartNumber=1", "MeshIndex=0", "UseColor=0", "Color=4294967295",
                         "ShaderType=2", "Texture=*0*4278255360"}));
  EXPECT_EQ(lines[13], QStringLiteral("Texture="));  // a temporary texture is not kept

  stream.Rewind();
  PersistStream reader(&stream, true, false);
  MaterialOverrides read;
  // More entries than the stream holds, so loading has to shrink the list to 3 and not just
  // overwrite its front.
  read.EditEntries().resize(5);
  read.Load(reader);
  EXPECT_EQ(read.Path(), kModelPath);
  ASSERT_EQ(read.Count(), 3);
  for (size_t i = 0; i < 3; ++i) {
    const MaterialOverrideEntry& a = list.Entries()[i];
    const MaterialOverrideEntry& b = read.Entries()[i];
    EXPECT_EQ(b.partNumber, a.partNumber);
    EXPECT_EQ(b.meshIndex, a.meshIndex);
    EXPECT_EQ(b.useColour, a.useColour);
    EXPECT_EQ(b.colour, a.colour);
    EXPECT_EQ(b.shaderType, a.shaderType);
    EXPECT_EQ(b.texture, i == 1 ? QString() : a.texture);
  }
  int32_t after = 0;
  EXPECT_TRUE(reader.ReadInt("After", after, 0));  // the stream is past the list
}

TEST_F(MaterialOverridesTest, KeyValueLoadOfPartialAndDamagedLists) {
  // Missing keys keep their defaults; a count beyond the entries in the
  // stream stops at the first entry with none of its keys.
  Lines lines(
      {"Count=2000000000", "PartNumber=2", "Texture=data\\a.jpg", "MeshIndex=4", "Other=1"});
  PersistStream reader(lines.stream(), true, false);
  MaterialOverrides read;
  read.Load(reader);
  EXPECT_EQ(read.Path(), QString());
  // Keys are expected in the order in which they are saved. MeshIndex comes after Texture here, so
  // it cannot belong to the first entry any more and opens the second. The third attempt meets
  // "Other", finds none of its keys and ends the list, so the count of two billion never decides
  // how many entries are made.
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read.Entries()[0].partNumber, 2);
  EXPECT_EQ(read.Entries()[0].meshIndex, 0);
  EXPECT_EQ(read.Entries()[0].colour, 0u);
  EXPECT_EQ(read.Entries()[0].texture, QStringLiteral("data\\a.jpg"));
  EXPECT_EQ(read.Entries()[1].partNumber, 0);
  EXPECT_EQ(read.Entries()[1].meshIndex, 4);
  int32_t other = 0;
  EXPECT_TRUE(reader.ReadInt("Other", other, 0));

  Lines negative({"Path=x.qvm", "Count=-3", "PartNumber=1"});
  PersistStream negativeReader(negative.stream(), true, false);
  read.Load(negativeReader);
  EXPECT_EQ(read.Path(), QStringLiteral("x.qvm"));
  // The list still held two entries from the load before, so a negative count empties it. The
  // PartNumber line is not taken as an entry.
  EXPECT_EQ(read.Count(), 0);
}

TEST_F(MaterialOverridesTest, ApplyChangesCopiesSetValues) {
  MaterialOverrides target;
  target.CaptureFromModel(model);
  MaterialOverrides changes = target;
  // Puts each entry into its "change nothing" state: an empty texture, use flag -1 and colour 0.
  // The lines below then set single values, so whatever differs in the copy comes from them.
  for (MaterialOverrideEntry& e : changes.EditEntries()) {
    e.texture.clear();
    e.useColour = -1;
    e.colour = 0;
  }
  changes.EditEntries()[0].texture = QStringLiteral("data\\new.jpg");
  changes.EditEntries()[1].useColour = 1;
  changes.EditEntries()[1].colour = 0xFF0000FFu;
  changes.EditEntries()[2].useColour = 0;  // colour 0 is not copied

  MaterialOverrides copy = target;
  ASSERT_TRUE(changes.ApplyChangesTo(copy));
  EXPECT_EQ(copy.Entries()[0].texture, QStringLiteral("data\\new.jpg"));
  EXPECT_EQ(copy.Entries()[0].useColour, 0);
  EXPECT_EQ(copy.Entries()[1].texture, target.Entries()[1].texture);
  EXPECT_EQ(copy.Entries()[1].useColour, 1);
  EXPECT_EQ(copy.Entries()[1].colour, 0xFF0000FFu);
  EXPECT_EQ(copy.Entries()[2].colour, 0xFFFFFFFFu);

  MaterialOverrides otherPath = target;
  otherPath.SetPath(QStringLiteral("other.qvm"));
  EXPECT_FALSE(changes.ApplyChangesTo(otherPath));
  MaterialOverrides shorter = target;
  shorter.EditEntries().pop_back();
  EXPECT_FALSE(changes.ApplyChangesTo(shorter));
  MaterialOverrides misplaced = target;
  misplaced.EditEntries()[1].partNumber = 2;
  EXPECT_FALSE(changes.ApplyChangesTo(misplaced));
  // As with applying to a model, entries before the mismatch have already been copied when false
  // is returned. A caller that must keep the target intact should work on a copy.
  EXPECT_EQ(misplaced.Entries()[0].texture, QStringLiteral("data\\new.jpg"));
}
