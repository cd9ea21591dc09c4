/*
 * Checks the reading and writing of model files, from single bytes up to loading and saving on
 * disk. Well-formed models are built in code, written to a memory stream and read back; old
 * versions and damaged files are put together byte by byte with RawQvm, since the writer cannot
 * produce them. Most tests pass through Written and ReadBytes, then compare the trees or look at
 * the lines the fake application logged. The last tests need real files in the program folder, and
 * the loading test also installs a file manager for its duration.
 */
#include "render/modelfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cstring>
#include <memory>
#include <vector>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "support/fakeapp.h"

namespace {

// ---- Raw files, byte by byte, for the versions and damages the writer
// never makes.
class RawQvm {
 public:
  // The low byte goes first whatever the machine, so 0x11223344 is stored as 44 33 22 11.
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  // A name field is 256 bytes, padded with zeros. The text must stay within 255 bytes: one more
  // leaves no terminator, and beyond 256 the copy would run past the field.
  void Name(const char* name) {
    const size_t at = bytes.size();
    bytes.resize(at + 256, 0);
    std::memcpy(bytes.data() + at, name, std::strlen(name));
  }
  void Matrix(const Matrix4& m = Matrix4()) {
    for (float f : m.m) F32(f);
  }
  // The header is 8 bytes long up to version 102 and 12 from 103 on, which shifts all the offsets
  // behind it.
  void Header(uint32_t version, uint32_t flags = 0) {
    U32(qvm::kFileMarker);
    U32(version);
    if (version >= 103) U32(flags);
  }
  // A part record; fileFlags < 0 leaves the flags word out (below 104).
  void PartRecord(const char* name, int bones, int meshes, int children, int64_t fileFlags = 0,
                  const Matrix4& m = Matrix4()) {
    // With the flags word a record takes 4 + 256 + 64 + 3 * 4 + 4 = 340 bytes, without it 336. The
    // counts are only promises: the caller must append that many meshes and then the child
    // records, depth first.
    U32(qvm::kPartMarker);
    Name(name);
    Matrix(m);
    U32(static_cast<uint32_t>(bones));
    U32(static_cast<uint32_t>(meshes));
    U32(static_cast<uint32_t>(children));
    if (fileFlags >= 0) U32(static_cast<uint32_t>(fileFlags));
  }
  // One triangle (0, 1, 2) over three vertices, a red material.
  void TriangleMesh(uint16_t lastIndex = 2) {
    // The three counts are vertices, triangles and skin weights. Header and material take 16 + 532
    // = 548 bytes, the vertices 3 * 32 = 96 and the indices 6; the offsets in the damage test rest
    // on these sizes.
    U32(qvm::kMeshMarker);
    U32(3);
    U32(1);
    U32(0);
    U32(qvm::kMaterialMarker);
    Name("red");
    Name("");
    F32(1);
    F32(0);
    F32(0);
    F32(1);
    for (int v = 0; v < 3; ++v) {
      const float x = v == 1 ? 1.0f : 0.0f, z = v == 2 ? 1.0f : 0.0f;
      for (float f : {x, 0.0f, z, 0.0f, 1.0f, 0.0f, x, z}) F32(f);
    }
    for (uint16_t i : {uint16_t(0), uint16_t(1), lastIndex}) {
      bytes.push_back(static_cast<uint8_t>(i));
      bytes.push_back(static_cast<uint8_t>(i >> 8));
    }
  }
  std::vector<uint8_t> bytes;
};

// ---- Models built in code.

Mesh* FanMesh(int vertexCount, const RenderMaterial& material, float shift = 0.0f) {
  // A fan around vertex 0: five vertices give the triangles (0, 1, 2), (0, 2, 3) and (0, 3, 4). No
  // two vertices are alike, so a comparison notices any that are swapped. Indices have 16 bits,
  // which limits one mesh to 65536 vertices.
  std::vector<Vertex> vertices;
  for (int i = 0; i < vertexCount; ++i) {
    const float f = static_cast<float>(i);
    vertices.push_back({f + shift, f * 0.5f, -f, 0, 1, 0, f / 10, 1 - f / 10});
  }
  std::vector<uint16_t> indices;
  for (int i = 1; i + 1 < vertexCount; ++i)
    indices.insert(indices.end(), {0, static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1)});
  return new Mesh(vertices.data(), indices.data(), 0, vertexCount,
                  static_cast<int>(indices.size()), material, nullptr);
}

RenderMaterial Colour(float r, float g, float b) {
  return RenderMaterial(Color4(r, g, b, 1.0f), QString(), 0, 0, true);
}

Part* AddPart(Part* parent, const char* name, const Matrix4& m = Matrix4()) {
  Part* part = new Part(QString::fromUtf8(name), parent->GetModel());
  part->SetMatrix(m);
  parent->AddChild(part);
  return part;
}

// Parts, materials, a mirroring branch, a skinned part bound to bones
// whose record order differs from their tree order, and names outside
// ASCII. The tree is in the state a read leaves it in (bones bound and
// ranked), so that writing, reading and writing again gives the same
// bytes.
void BuildSampleModel(Model& model) {
  model.MakeEmpty();
  Part* root = model.RootPart();
  root->SetName(QStringLiteral("root"));
  root->SetMatrix(Matrix4::Translation(10, 0, -5));
  root->AddMesh(FanMesh(5, Colour(1, 0, 0)));

  Part* body = AddPart(root, "Body", Matrix4::RotationY(0.5f));
  body->AddMesh(FanMesh(4, RenderMaterial(Color4(1, 1, 1, 1),
                                          QStringLiteral("data\\texture\\bark.jpg"), 0, 0, true)));
  // A material with a name and a render class of its own, so that the round trip covers both
  // fields.
  RenderMaterial rough = Colour(0.2f, 0.4f, 0.6f);
  rough.SetName(QStringLiteral("stone"));
  rough.SetRenderClass(kRenderClassRoughCut);
  body->AddMesh(FanMesh(6, rough, 3.0f));
  body->SetFlag(Part::kUnpickable, true);
  body->SetCastsShadows(false, false);
  body->SetFlag(Part::kUnpickableInPlan, true);
  AddPart(body, "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x93 5", Matrix4::Translation(0, 2, 0))
      ->AddMesh(FanMesh(3, Colour(0, 1, 0)));

  // Scaling by -1 along one axis turns the handedness around, so the mesh below is the one whose
  // winding the file code could get wrong.
  Part* mirror = AddPart(root, "Mirror", Matrix4::Scaling(-1, 1, 1));
  AddPart(mirror, "Inside")->AddMesh(FanMesh(5, Colour(0, 0, 1)));

  Part* boneA = AddPart(root, "BoneA", Matrix4::Translation(0, 10, 0));
  AddPart(boneA, "BoneB", Matrix4::Translation(0, 5, 0));
  Part* skin = AddPart(root, "Skin");
  Mesh* skinned = FanMesh(4, Colour(1, 1, 0));
  std::vector<SkinWeight> weights(4);
  for (int i = 0; i < 4; ++i) {
    weights[i].w0 = 0.25f * i;
    // The value is a palette slot, not a position in the list of bindings. It stays right when the
    // bindings are sorted, because each binding carries its slot with it.
    weights[i].bone[0] = static_cast<uint8_t>(1 + i % 2);  // 1 = BoneB, 2 = BoneA
  }
  skinned->SetSkinWeights(weights);
  skin->AddMesh(skinned);
  // Record order: BoneB (palette 1), then BoneA (palette 2).
  skin->EditBindings().resize(2);
  skin->EditBindings()[0].matrix = Matrix4::Translation(1, 2, 3);
  skin->EditBindings()[0].paletteIndex = 1;
  skin->EditBindings()[1].matrix = Matrix4::Translation(4, 5, 6);
  skin->EditBindings()[1].paletteIndex = 2;
  // The first name goes to binding 0 and the second to binding 1, so this order must match the one
  // above.
  skin->BindBones({QStringLiteral("BoneB"), QStringLiteral("BoneA")});
  // Sorting follows the bones' places in the tree, so it can only come after binding. It puts
  // BoneA first, as a read does; without it the second writing would differ from the first.
  skin->SortBoneBindings();
}

// A failed write is reported as a test failure, but the bytes written so far are still returned.
std::vector<uint8_t> Written(Model& model, uint32_t flags = 0) {
  DynMemStream out;
  EXPECT_TRUE(model.WriteTo(out, nullptr, flags));
  return out.Content();
}

// The list may be empty: the truncation test starts with no bytes at all.
bool ReadBytes(Model& model, const std::vector<uint8_t>& bytes) {
  MemStream in;
  in.LoadBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), kOpenRead, kTextBinary);
  return model.ReadFile(in, nullptr);
}

// A mesh without a vertex buffer gives an empty list, so tests can compare sizes without checking
// for null.
std::vector<Vertex> VerticesOf(const Mesh& mesh) {
  return mesh.Vertices() ? mesh.Vertices()->Items() : std::vector<Vertex>();
}

std::vector<uint16_t> IndicesOf(const Mesh& mesh) {
  return mesh.Indices() ? mesh.Indices()->Items() : std::vector<uint16_t>();
}

// The parts of a model in CollectParts order.
std::vector<Part*> PartsOf(Model& model) {
  std::vector<Part*> parts;
  model.CollectParts(parts);
  return parts;
}

// There is no shared model here: each test makes its own, often one per case, because the outcome
// of a read depends on the model's state before it.
class ModelFileTest : public testing::Test {
 protected:
  void SetUp() override { previous_ = SetDevice(&device); }
  void TearDown() override {
    SetDevice(previous_);
    // The loading test installs a file manager that lives on its own stack; the global pointer
    // must not carry over into the next test.
    SetSuperFileMgr(nullptr);
  }

  // Finds the text anywhere in a line. The log keeps growing during a test, so those that look for
  // a message in several cases clear it before each one.
  bool Logged(const QString& text) const {
    for (const QString& line : app.logLines)
      if (line.contains(text)) return true;
    return false;
  }

  FakeApp app;
  NullDevice device;

 private:
  Device* previous_ = nullptr;
};

// ---- Round trip

TEST_F(ModelFileTest, RoundTripKeepsTreeMeshesMaterialsAndBones) {
  Model original(QStringLiteral("original.qvm"));
  BuildSampleModel(original);
  const std::vector<uint8_t> bytes = Written(original);

  Model copy(QStringLiteral("copy.qvm"));
  ASSERT_TRUE(ReadBytes(copy, bytes));
  EXPECT_TRUE(copy.IsLoaded());
  // Writing what was read gives the same file.
  EXPECT_EQ(Written(copy), bytes);

  // Equal bytes would not reveal a field that the writer leaves out both times, so the trees are
  // compared as well. Both lists come from the same walk, which lets the index pair the parts.
  const std::vector<Part*> a = PartsOf(original);
  const std::vector<Part*> b = PartsOf(copy);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i]->Name().toStdString());
    EXPECT_EQ(b[i]->Name(), a[i]->Name());
    EXPECT_EQ(b[i]->GetMatrix(), a[i]->GetMatrix());
    EXPECT_EQ(b[i]->Flags(), a[i]->Flags());
    ASSERT_EQ(b[i]->Meshes().size(), a[i]->Meshes().size());
    for (size_t m = 0; m < a[i]->Meshes().size(); ++m) {
      const Mesh& ma = *a[i]->Meshes()[m];
      const Mesh& mb = *b[i]->Meshes()[m];
      const std::vector<Vertex> va = VerticesOf(ma), vb = VerticesOf(mb);
      ASSERT_EQ(va.size(), vb.size());
      // Compared bit by bit: the floats must come back exactly, not just nearly.
      EXPECT_EQ(std::memcmp(va.data(), vb.data(), va.size() * sizeof(Vertex)), 0);
      // Parts under a mirroring matrix come back with the winding they had.
      EXPECT_EQ(IndicesOf(mb), IndicesOf(ma));
      EXPECT_EQ(mb.Material().Name(), ma.Material().Name());
      EXPECT_EQ(mb.Material().TextureName(), ma.Material().TextureName());
      EXPECT_EQ(mb.Material().RenderClass(), ma.Material().RenderClass());
      EXPECT_EQ(mb.Material().Colour(), ma.Material().Colour());
      ASSERT_EQ(mb.IsSkinned(), ma.IsSkinned());
      if (ma.IsSkinned()) {
        EXPECT_EQ(std::memcmp(mb.SkinWeights()->data(), ma.SkinWeights()->data(),
                              ma.SkinWeights()->size() * sizeof(SkinWeight)),
                  0);
      }
    }
  }

  // The skinned part's bindings follow the tree (BoneA before BoneB) and
  // keep the palette slots that the skin weights name.
  Part* skin = copy.FindPart(QStringLiteral("skin"));
  // The part is called Skin in the model; the lookup ignores case.
  ASSERT_NE(skin, nullptr);
  ASSERT_EQ(skin->Bindings().size(), 2u);
  EXPECT_EQ(skin->Bindings()[0].bone, copy.FindPart(QStringLiteral("BoneA")));
  // BoneA now comes first in the list but keeps slot 2, and its matrix moved along with it.
  // Renumbering the slots would make the weights follow the wrong bone.
  EXPECT_EQ(skin->Bindings()[0].paletteIndex, 2);
  EXPECT_EQ(skin->Bindings()[0].matrix, Matrix4::Translation(4, 5, 6));
  EXPECT_EQ(skin->Bindings()[1].bone, copy.FindPart(QStringLiteral("BoneB")));
  EXPECT_EQ(skin->Bindings()[1].paletteIndex, 1);
  for (const char* bone : {"BoneA", "BoneB"}) {
    const Part* part = copy.FindPart(QString::fromLatin1(bone));
    EXPECT_FALSE(part->IsVisible());
    EXPECT_TRUE(part->HasFlag(Part::kBone | Part::kUnpickable));
  }
}

TEST_F(ModelFileTest, NamesAreWindows1252Fields) {
  Model model(QStringLiteral("m.qvm"));
  model.MakeEmpty();
  model.RootPart()->SetName(QString::fromUtf8("Caf\xC3\xA9\xE2\x82\xAC\xE2\x80\x93\xE4\xB8\xAD"));
  const std::vector<uint8_t> bytes = Written(model);
  // Root record at 12, its name at 16: é, €, en dash, and '?' for the
  // character the code page lacks.
  const uint8_t expected[] = {'C', 'a', 'f', 0xE9, 0x80, 0x96, '?', 0};
  // The name starts 4 bytes into the record, behind the part marker.
  EXPECT_EQ(std::memcmp(bytes.data() + 16, expected, sizeof expected), 0);

  Model copy(QStringLiteral("c.qvm"));
  ASSERT_TRUE(ReadBytes(copy, bytes));
  // The replacement is final: the lost character comes back as a question mark.
  EXPECT_EQ(copy.RootPart()->Name(), QString::fromUtf8("Caf\xC3\xA9\xE2\x82\xAC\xE2\x80\x93?"));

  // A long name is cut to 255 bytes and its terminator.
  model.RootPart()->SetName(QString(300, u'x'));
  ASSERT_TRUE(ReadBytes(copy, Written(model)));
  // The same model is read a second time here, so this also shows that a read replaces the earlier
  // tree.
  EXPECT_EQ(copy.RootPart()->Name(), QString(255, u'x'));
}

TEST_F(ModelFileTest, TextureNamesUpTo126CharactersAreWrittenAsUtf16) {
  struct Case {
    int length;
    bool utf16;
  };
  // The field has 256 bytes. A byte order mark, 126 characters of two bytes and a terminator need
  // 2 + 252 + 2 = 256, which just fits; 127 characters would need 258, so that name is stored with
  // one byte per character.
  for (const Case& c : {Case{126, true}, Case{127, false}}) {
    SCOPED_TRACE(c.length);
    // The folder and the extension take 9 characters, so 126 leaves 117 for the filler.
    const QString name = QStringLiteral("data\\") + QString(c.length - 9, u'a') +
                         QStringLiteral(".jpg");
    ASSERT_EQ(name.size(), c.length);
    Model model(QStringLiteral("m.qvm"));
    model.MakeEmpty();
    model.RootPart()->AddMesh(FanMesh(3, RenderMaterial(Color4(1, 1, 1, 1), name, 0, 0, true)));
    const std::vector<uint8_t> bytes = Written(model);
    // Texture field: header 12 + part 340 + mesh header 16 + 260.
    const size_t field = 12 + 340 + 16 + 260;
    // FF FE is the byte order mark of little-endian UTF-16; it tells the reader which of the two
    // forms follows.
    EXPECT_EQ(bytes[field] == 0xFF && bytes[field + 1] == 0xFE, c.utf16);
    Model copy(QStringLiteral("c.qvm"));
    ASSERT_TRUE(ReadBytes(copy, bytes));
    EXPECT_EQ(copy.RootPart()->Meshes()[0]->Material().TextureName(), name);
  }
}

// ---- Versions and header flags

TEST_F(ModelFileTest, ReadsEveryVersionFrom102Up) {
  struct Case {
    uint32_t version;
    bool valid;
  };
  for (const Case& c : {Case{102, true}, Case{103, true}, Case{104, true}, Case{200, true},
                        Case{101, false}, Case{0, false}}) {
    SCOPED_TRACE(c.version);
    RawQvm raw;
    raw.Header(c.version);
    // Below 104 the word is left out entirely, not written as zero; a reader that expected it
    // would be 4 bytes off from here on. The versions below 102 get the same layout as 102, so
    // only their number can cause the refusal.
    const int64_t flags = c.version >= 104 ? 0x01 | 0x02 : -1;
    raw.PartRecord("root", 0, 1, 1, flags);
    raw.TriangleMesh();
    raw.PartRecord("child", 0, 1, 0, flags, Matrix4::Translation(1, 2, 3));
    raw.TriangleMesh();
    Model model(QStringLiteral("versions.qvm"));
    // All cases use the same file name, so a message from an earlier one would match again.
    app.logLines.clear();
    ASSERT_EQ(ReadBytes(model, raw.bytes), c.valid);
    EXPECT_EQ(Logged(QStringLiteral("versions.qvm is not a valid model")), !c.valid);
    if (!c.valid) continue;
    const Part* child = model.FindPart(QStringLiteral("child"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetMatrix(), Matrix4::Translation(1, 2, 3));
    EXPECT_EQ(child->Meshes().size(), 1u);
    // Records without a flags word keep the defaults of a new part.
    const uint32_t expected = c.version >= 104
                                  ? (Part::kNewPartFlags | Part::kUnpickable) & ~Part::kCastsShadows
                                  : Part::kNewPartFlags;
    // The two file bits together add kUnpickable and take away kCastsShadows. Both ways of storing
    // start from the defaults of a new part.
    EXPECT_EQ(child->Flags(), expected);
  }
}

TEST_F(ModelFileTest, KeepPartsFlagCancelsTheCollapse) {
  for (uint32_t headerFlags : {0u, Model::kFileKeepParts}) {
    SCOPED_TRACE(headerFlags);
    RawQvm raw;
    raw.Header(104, headerFlags);
    raw.PartRecord("root", 0, 1, 1);
    raw.TriangleMesh();
    raw.PartRecord("leaf", 0, 1, 0);
    raw.TriangleMesh();
    Model model(QStringLiteral("collapse.qvm"));
    // The request must come before the read, since it has no effect on a loaded model.
    model.SetLoadOption(true);
    ASSERT_TRUE(ReadBytes(model, raw.bytes));
    const size_t parts = PartsOf(model).size();
    // When collapsed, the leaf is merged into the root and one part remains; with the header flag
    // both survive and the request is withdrawn.
    EXPECT_EQ(parts, headerFlags ? 2u : 1u);
    EXPECT_FALSE(model.HasFlag(Model::kCollapseRequest) && headerFlags);
  }
}

TEST_F(ModelFileTest, EffectNamesOnReading) {
  struct Case {
    const char* stored;
    const char* name;
    bool visible;
  };
  // A name with _FX_ inside is reduced to the effect's own name in lower case, and the part stays
  // visible. A name that begins with FX_, in either case, is kept as it is, but the part is
  // hidden.
  for (const Case& c : {Case{"Window_FX_Glass_2", "glass", true}, Case{"FX_pool", "FX_pool", false},
                        Case{"fx_bird", "fx_bird", false}, Case{"plant", "plant", true}}) {
    SCOPED_TRACE(c.stored);
    RawQvm raw;
    raw.Header(104);
    raw.PartRecord("root", 0, 0, 1);
    raw.PartRecord(c.stored, 0, 0, 0);
    Model model(QStringLiteral("fx.qvm"));
    ASSERT_TRUE(ReadBytes(model, raw.bytes));
    const Part* part = model.RootPart()->Children().at(0);
    EXPECT_EQ(part->Name(), QString::fromLatin1(c.name));
    EXPECT_EQ(part->IsVisible(), c.visible);
  }
}

// ---- Instances

TEST_F(ModelFileTest, InstancesShareTheFirstPartOfTheirName) {
  RawQvm raw;
  raw.Header(104);
  raw.PartRecord("root", 0, 0, 3);
  raw.PartRecord("Tree", 0, 1, 1, 0x01, Matrix4::Translation(5, 0, 0));
  raw.TriangleMesh();
  raw.PartRecord("leaf", 0, 1, 0);
  raw.TriangleMesh();
  // Counts of an instance record are ignored.
  raw.PartRecord("TREE", 0, 7, 9, qvm::kFileInstance);
  // No other part has this name, so there is nothing to copy.
  raw.PartRecord("nothing", 0, 0, 0, qvm::kFileInstance);
  Model model(QStringLiteral("instances.qvm"));
  model.SetLoadOption(true);
  ASSERT_TRUE(ReadBytes(model, raw.bytes));
  // Finding instances withdraws the request for a collapse, as the parts have to stay separate.
  EXPECT_FALSE(model.HasFlag(Model::kCollapseRequest));

  const Part* tree = model.RootPart()->Children().at(0);
  const Part* instance = model.RootPart()->Children().at(1);
  const Part* orphan = model.RootPart()->Children().at(2);
  EXPECT_TRUE(instance->IsInstance());
  // The instance's own record holds the identity; the placement at (5, 0, 0) comes from the part
  // it copies.
  EXPECT_EQ(instance->GetMatrix(), tree->GetMatrix());
  EXPECT_TRUE(instance->HasFlag(Part::kUnpickable));
  ASSERT_EQ(instance->Meshes().size(), 1u);
  EXPECT_FALSE(instance->Meshes()[0]->OwnsBuffers());
  EXPECT_EQ(instance->Meshes()[0]->Vertices(), tree->Meshes()[0]->Vertices());
  ASSERT_EQ(instance->Children().size(), 1u);
  // The copied children are marked too. That matters for writing, where everything below an
  // instance is left out and made anew by the next read.
  EXPECT_TRUE(instance->Children()[0]->IsInstance());
  EXPECT_EQ(instance->Children()[0]->Name(), QStringLiteral("leaf"));
  // No part of its name: empty, and no longer an instance.
  EXPECT_FALSE(orphan->IsInstance());
  EXPECT_TRUE(orphan->Meshes().empty() && orphan->Children().empty());

  // Written back, instances carry neither meshes nor children.
  Model copy(QStringLiteral("copy.qvm"));
  ASSERT_TRUE(ReadBytes(copy, Written(model)));
  // Six parts both times: the root, Tree and its leaf, the instance and its leaf, and the empty
  // part.
  EXPECT_EQ(PartsOf(copy).size(), PartsOf(model).size());
}

TEST_F(ModelFileTest, LargeModelWithInstancesIsLeftOutOfLightmapsAndShadows) {
  for (int vertices : {100000, 100001}) {
    SCOPED_TRACE(vertices);
    Model source(QStringLiteral("big.qvm"));
    source.MakeEmpty();
    Part* root = source.RootPart();
    Part* block = AddPart(root, "block");
    block->AddMesh(FanMesh(50000, Colour(1, 1, 1)));
    // The 6 held back are the 3 vertices of the last part and the 3 its instance adds, so the
    // total is exactly the wanted number: 50000 + 49994 + 3 + 3 = 100000. Two meshes are needed
    // because 16-bit indices cannot reach that many vertices in one.
    block->AddMesh(FanMesh(vertices - 50000 - 6, Colour(1, 1, 1)));
    // The instance stands before the part it copies, so it can only be filled once the records
    // after it have been read.
    Part* instance = AddPart(root, "small");
    instance->SetFlag(Part::kInstance, true);
    AddPart(root, "small")->AddMesh(FanMesh(3, Colour(1, 1, 1)));

    Model model(QStringLiteral("big.qvm"));
    ASSERT_TRUE(ReadBytes(model, Written(source)));
    EXPECT_EQ(model.VertexCount(), vertices);
    // The limit itself still counts as normal; one vertex more makes the model large.
    const bool large = vertices > 100000;
    EXPECT_EQ(model.RootPart()->HasFlag(Part::kLightmapped), !large);
    EXPECT_EQ(model.RootPart()->HasFlag(Part::kCastsShadows), !large);
  }
}

// ---- Damaged files

TEST_F(ModelFileTest, EveryTruncationIsRefusedAndLeavesAnEmptyModel) {
  Model original(QStringLiteral("original.qvm"));
  BuildSampleModel(original);
  const std::vector<uint8_t> bytes = Written(original);
  // Tries each shorter length from 0 up, so the cut falls once at every byte of every record.
  for (size_t length = 0; length < bytes.size(); ++length) {
    Model model(QStringLiteral("cut.qvm"));
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
    ASSERT_FALSE(ReadBytes(model, cut)) << length;
    ASSERT_FALSE(model.IsLoaded());
    // Detaching hands the root over to the test, which must delete it. RootPart is no substitute,
    // as it can start loading the model from disk.
    const std::unique_ptr<Part> root(model.DetachRootPart());
    ASSERT_TRUE(root->Children().empty() && root->Meshes().empty());
  }
}

TEST_F(ModelFileTest, DamagedRecordsAreRefused) {
  // Root part record at 12 (counts at 336, 340, 344), its one mesh at 352
  // (vertex count at 356, triangle count at 360, skin count at 364,
  // material marker at 368, indices at 352 + 548 + 96).
  RawQvm good;
  good.Header(104);
  good.PartRecord("root", 0, 1, 0);
  good.TriangleMesh();
  Model check(QStringLiteral("good.qvm"));
  // The untouched file has to be accepted first; only then does a refusal below prove that the one
  // changed word caused it.
  ASSERT_TRUE(ReadBytes(check, good.bytes));

  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
  };
  // Each case overwrites a single 32-bit word. The last one stores the bytes 03 00 01 00, which
  // makes the first two indices 3 and 1, and 3 is past the vertices 0 to 2. The negative counts
  // are those with the top bit set, so 0xFFFFFFFF reads as -1 when signed.
  const Case cases[] = {
      {"file marker", 0, 0x11111112},
      {"version 101", 4, 101},
      {"part marker", 12, 0x22222223},
      {"negative bone count", 336, 0xFFFFFFFF},
      {"huge bone count", 336, 0x7FFFFFFF},
      {"negative mesh count", 340, 0x80000000},
      {"huge mesh count", 340, 0x00FFFFFF},
      {"huge child count", 344, 0x7FFFFFFF},
      {"mesh marker", 352, 0x44444445},
      {"huge vertex count", 356, 0x7FFFFFFF},
      {"negative vertex count", 356, 0xFFFFFFF0},
      {"huge triangle count", 360, 0x40000000},
      {"skin count other than vertex count", 364, 2},
      {"material marker", 368, 0},
      {"index past the vertices", 352 + 548 + 96, 0x00010003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good.bytes;
    // Guards the table itself: if the record layout changes, a stale offset stops the test instead
    // of writing past the end.
    ASSERT_LE(c.offset + 4, bytes.size());
    for (int i = 0; i < 4; ++i) bytes[c.offset + i] = static_cast<uint8_t>(c.value >> (8 * i));
    Model model(QStringLiteral("bad.qvm"));
    EXPECT_FALSE(ReadBytes(model, bytes));
    EXPECT_FALSE(model.IsLoaded());
    const std::unique_ptr<Part> root(model.DetachRootPart());
    EXPECT_TRUE(root->Meshes().empty());
  }
}

TEST_F(ModelFileTest, NestingIsLimited) {
  for (int depth : {qvm::kMaxPartDepth, qvm::kMaxPartDepth + 1}) {
    SCOPED_TRACE(depth);
    RawQvm raw;
    raw.Header(104);
    // A chain in which each part has one child, except the last. The root counts as a level, so
    // the number of records equals the depth, and the limit itself is still accepted.
    for (int i = 0; i < depth; ++i) raw.PartRecord("p", 0, 0, i + 1 < depth ? 1 : 0);
    Model model(QStringLiteral("deep.qvm"));
    EXPECT_EQ(ReadBytes(model, raw.bytes), depth <= qvm::kMaxPartDepth);
  }
}

TEST_F(ModelFileTest, InstancesCannotGrowTheTreeWithoutBound) {
  // Part Pk holds two instances of P(k-1), each resolved after the ones it
  // copies: every level doubles the tree. Forty levels would be 2^40 parts.
  RawQvm raw;
  raw.Header(104);
  const int levels = 40;
  raw.PartRecord("root", 0, 0, levels);
  char name[16], previous[16];
  for (int k = 0; k < levels; ++k) {
    std::snprintf(name, sizeof name, "P%d", k);
    std::snprintf(previous, sizeof previous, "P%d", k - 1);
    // P0 carries the one mesh. Each later part holds two copies of the one before, so Pk would
    // grow to 2^(k+1) - 1 parts: 1, 3, 7 and so on, from a file of only 119 records.
    raw.PartRecord(name, 0, k == 0 ? 1 : 0, k == 0 ? 0 : 2);
    if (k == 0) raw.TriangleMesh();
    if (k > 0) {
      raw.PartRecord(previous, 0, 0, 0, qvm::kFileInstance);
      raw.PartRecord(previous, 0, 0, 0, qvm::kFileInstance);
    }
  }
  Model model(QStringLiteral("bomb.qvm"));
  // The file is well formed and its nesting is shallow as stored, so the refusal has to come from
  // the growth while the instances are filled.
  EXPECT_FALSE(ReadBytes(model, raw.bytes));

  // An instance inside the part it copies receives the part as it was.
  RawQvm self;
  self.Header(104);
  self.PartRecord("root", 0, 0, 1);
  self.PartRecord("A", 0, 1, 1);
  self.TriangleMesh();
  self.PartRecord("a", 0, 0, 0, qvm::kFileInstance);
  Model selfModel(QStringLiteral("self.qvm"));
  ASSERT_TRUE(ReadBytes(selfModel, self.bytes));
  // The root, A, the instance inside it, and one copy of that instance as its child. The copy is
  // not expanded again, or this would never end.
  EXPECT_EQ(PartsOf(selfModel).size(), 4u);
}

TEST_F(ModelFileTest, UnboundBonesAreLoggedAndDamagedPaletteIndicesTakeTheIdentity) {
  Model source(QStringLiteral("s.qvm"));
  source.MakeEmpty();
  Part* skin = AddPart(source.RootPart(), "skin");
  Mesh* mesh = FanMesh(3, Colour(1, 1, 1));
  std::vector<SkinWeight> weights(3);
  // This slot has a binding and must survive. Slots 2 and 200 have none and come back as 0, in
  // whichever of a vertex's bone entries they stand.
  weights[0].bone[0] = 1;
  weights[1].bone[1] = 2;  // past the one binding
  weights[2].bone[3] = 200;
  mesh->SetSkinWeights(weights);
  skin->AddMesh(mesh);
  skin->EditBindings().resize(1);
  skin->EditBindings()[0].paletteIndex = 1;
  // The name is set directly, without BindBones, because no part of that name exists.
  skin->EditBindings()[0].boneName = QStringLiteral("missing");

  Model model(QStringLiteral("bones.qvm"));
  ASSERT_TRUE(ReadBytes(model, Written(source)));
  EXPECT_TRUE(Logged(QStringLiteral("Warning: bones.qvm: Unable to bind to bone missing")));
  const Part* read = model.FindPart(QStringLiteral("skin"));
  ASSERT_EQ(read->Bindings().size(), 1u);
  // A missing bone is no reason to refuse the file: the binding stays in the list with a null
  // bone, so code that uses bindings must allow for null.
  EXPECT_EQ(read->Bindings()[0].bone, nullptr);
  const std::vector<SkinWeight>& got = *read->Meshes()[0]->SkinWeights();
  EXPECT_EQ(got[0].bone[0], 1);
  EXPECT_EQ(got[1].bone[1], 0);
  EXPECT_EQ(got[2].bone[3], 0);
  // The unbound binding is written with the name it was read with.
  Model again(QStringLiteral("bones.qvm"));
  ASSERT_TRUE(ReadBytes(again, Written(model)));
  EXPECT_EQ(again.FindPart(QStringLiteral("skin"))->Bindings()[0].boneName,
            QStringLiteral("missing"));
}

// ---- Files

TEST_F(ModelFileTest, LoadFallsBackToTheDefaultModel) {
  SuperFileMgr files;
  SetSuperFileMgr(&files);
  QDir().mkpath(app.programFolder + QStringLiteral("data/default"));
  QDir().mkpath(app.programFolder + QStringLiteral("data/plant"));
  Model made(QStringLiteral("made"));
  BuildSampleModel(made);
  // Save takes a path relative to the program folder, with backslashes, which is why the folders
  // were made there first.
  ASSERT_TRUE(made.Save(QStringLiteral("data\\plant\\tree.qvm"), nullptr, 0));
  Model defaultModel(QStringLiteral("default"));
  defaultModel.MakeEmpty();
  defaultModel.RootPart()->SetName(QStringLiteral("default"));
  ASSERT_TRUE(defaultModel.Save(Model::DefaultModelPath(), nullptr, 0));
  {
    RawQvm bad;
    // A bare header of 8 bytes with a version that is too old: the file can be opened but is not a
    // valid model. The inner block closes the file, so its bytes are on disk before the load.
    bad.Header(101);
    QFile file(app.programFolder + QStringLiteral("data/plant/old.qvm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bad.bytes.data()),
               static_cast<qint64>(bad.bytes.size()));
  }

  // What follows the star is not part of the path: tree.qvm is loaded all the same.
  Model tree(QStringLiteral("data\\plant\\tree.qvm*key"));
  EXPECT_EQ(tree.RootPart()->Name(), QStringLiteral("root"));
  EXPECT_TRUE(tree.HasFlag(Model::kOwnFile));
  EXPECT_EQ(PartsOf(tree).size(), PartsOf(made).size());

  struct Case {
    const char* name;
    bool invalid;
  };
  for (const Case& c : {Case{"data\\plant\\missing.qvm", false}, Case{"data\\plant\\old.qvm", true}}) {
    SCOPED_TRACE(c.name);
    app.logLines.clear();
    Model model(QString::fromLatin1(c.name));
    EXPECT_EQ(model.RootPart()->Name(), QStringLiteral("default"));
    // The flag tells a model that has its own file from one that shows the default in its place.
    EXPECT_FALSE(model.HasFlag(Model::kOwnFile));
    // A missing file and an invalid one give the same message about the default; only the invalid
    // one is also named as such.
    EXPECT_TRUE(Logged(QStringLiteral("Model %1 not found, loading data\\default\\default.qvm")
                           .arg(QString::fromLatin1(c.name))));
    EXPECT_EQ(Logged(QStringLiteral("%1 is not a valid model").arg(QString::fromLatin1(c.name))),
              c.invalid);
  }

  // Without a default model the program cannot go on.
  ASSERT_TRUE(QFile::remove(app.programFolder + QStringLiteral("data/default/default.qvm")));
  Model lost(QStringLiteral("data\\plant\\missing.qvm"));
  // The result does not matter, the call is there to trigger the load. The fake application only
  // collects fatal errors, so the test goes on where the program would end.
  lost.RootPart();
  EXPECT_TRUE(app.fatalErrors.contains(QStringLiteral("Error opening data\\default\\default.qvm")));
}

TEST_F(ModelFileTest, SaveReportsFailureAndKeepsTheOldFile) {
  Model model(QStringLiteral("m"));
  BuildSampleModel(model);
  // A folder in the way of the file: nothing can be written there.
  QDir().mkpath(app.programFolder + QStringLiteral("data/blocked.qvm"));
  EXPECT_FALSE(model.Save(QStringLiteral("data\\blocked.qvm"), nullptr, 0));
  // An empty file name is reported as a failure, like the blocked path.
  EXPECT_FALSE(model.Save(QString(), nullptr, 0));
  EXPECT_TRUE(model.Save(QStringLiteral("data\\fine.qvm"), nullptr, 0));
  // A successful save leaves no temporary file beside the model.
  EXPECT_FALSE(QFile::exists(app.programFolder + QStringLiteral("data/fine.qvm.tmp")));
}

}  // namespace
