/*
 * Builds small 3DS files in memory, writes them to a folder of the fake application, and checks
 * the model, the materials and the log lines that the importer makes of them. The builders nest as
 * the format does: numbers and strings become the contents of a chunk, and finished chunks become
 * the contents of the next one outwards, up to the whole file. The fixture installs a null device
 * before the import and keeps the importer afterwards, so that a test can look at its materials.
 * Damaged and shortened files take the same path, and must end with no model and a line in the
 * log. One file comes from lib3ds instead, as a check that does not rest on the builders here.
 */
#include "render/import3ds.h"

#include <gtest/gtest.h>
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/datastream.h"
#include "platform/stringtable.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/modelimport.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "support/fakeapp.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The format stores numbers with the low byte first, so 0x1234 is written as 34 12. Shifting gives
// this order whatever the byte order of the machine.
void U16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void U32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Writes the bits of the float, not its value turned into an integer: 1.0 is 0x3F800000 and goes
// out as 00 00 80 3F.
void F32(Bytes& b, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  U32(b, v);
}
// A string has no length in front. The closing zero is the only mark of its end, so a reader has
// to scan for it.
void Str(Bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A chunk: id, length (header included), contents.
Bytes Chunk(uint16_t id, const Bytes& contents) {
  Bytes b;
  U16(b, id);
  // The header is 2 bytes of id and 4 of length, and counts itself: an empty chunk has length 6,
  // and one with 10 bytes of contents has 16.
  U32(b, static_cast<uint32_t>(contents.size() + 6));
  Append(b, contents);
  return b;
}
// Puts chunks side by side as siblings. Nesting comes from passing the result to Chunk.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) Append(b, p);
  return b;
}

struct P3 {
  float x, y, z;
};
struct Tri {
  uint16_t a, b, c;
};

Bytes Points(const std::vector<P3>& points) {
  Bytes b;
  // The counts in the file are 16 bits wide, so an array built here can hold at most 65535
  // entries.
  U16(b, static_cast<uint16_t>(points.size()));
  for (const P3& p : points) {
    F32(b, p.x);
    F32(b, p.y);
    F32(b, p.z);
  }
  return Chunk(Importer3ds::kPointArray, b);
}
// A group names a material and lists the faces that use it. The numbers are positions in the face
// array, not corners.
Bytes Group(const std::string& name, const std::vector<uint16_t>& faces) {
  Bytes b;
  Str(b, name);
  U16(b, static_cast<uint16_t>(faces.size()));
  for (uint16_t f : faces) U16(b, f);
  return Chunk(Importer3ds::kFaceMaterialGroup, b);
}
// Material groups belong inside the face array chunk, directly after the face records, so the
// chunk's length covers both and a reader finds them only after stepping over all the faces.
Bytes Faces(const std::vector<Tri>& faces, const Bytes& groups = {}) {
  Bytes b;
  U16(b, static_cast<uint16_t>(faces.size()));
  for (const Tri& t : faces) {
    U16(b, t.a);
    U16(b, t.b);
    U16(b, t.c);
    // A face record has four words, of which three are corners. The fourth has to be stepped over:
    // two faces take 2 + 2 x 8 = 18 bytes before the groups start.
    U16(b, 7);
  }
  Append(b, groups);
  return Chunk(Importer3ds::kFaceArray, b);
}
Bytes TexCoords(const std::vector<std::pair<float, float>>& uv) {
  Bytes b;
  U16(b, static_cast<uint16_t>(uv.size()));
  for (auto [u, v] : uv) {
    F32(b, u);
    F32(b, v);
  }
  return Chunk(Importer3ds::kTextureCoordinates, b);
}
// Three axes come first and the origin last, each as x, y, z. There is no fourth column as in a
// full matrix.
Bytes LocalMatrix(const float f[12]) {
  Bytes b;
  for (int i = 0; i < 12; ++i) F32(b, f[i]);
  return Chunk(Importer3ds::kLocalMatrix, b);
}
Bytes Object(const std::string& name, const Bytes& meshChunks) {
  Bytes b;
  // An object's name stands bare at the start of its contents, with the mesh chunk after it. A
  // material's name, by contrast, has a chunk of its own.
  Str(b, name);
  Append(b, Chunk(Importer3ds::kTriangleMesh, meshChunks));
  return Chunk(Importer3ds::kNamedObject, b);
}
Bytes Material(const std::string& name, uint32_t rgb, const std::string& map = {}) {
  Bytes name_;
  Str(name_, name);
  // The colour is given as 0xRRGGBB and is stored with red first, so 0xFF0000 becomes the bytes FF
  // 00 00.
  Bytes colour{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
               static_cast<uint8_t>(rgb)};
  Bytes b = Join({Chunk(Importer3ds::kMaterialName, name_),
                  Chunk(Importer3ds::kDiffuseColour, Chunk(Importer3ds::kColour24, colour))});
  // Without a map name the texture chunk is left out altogether, and the material has only its
  // colour.
  if (!map.empty()) {
    Bytes m;
    Str(m, map);
    Append(b, Chunk(Importer3ds::kTextureMap1, Chunk(Importer3ds::kMapFileName, m)));
  }
  return Chunk(Importer3ds::kMaterialEntry, b);
}
// The main chunk holds the editor chunk, and that holds the materials and the objects.
Bytes File(const Bytes& editorChunks) {
  return Chunk(Importer3ds::kMain, Chunk(Importer3ds::kEditor, editorChunks));
}

// A box 20 wide (x), 20 deep (y) and 20 high (z, the file's up), from
// z = -10 up: 8 corners, 12 triangles wound outwards.
std::vector<P3> BoxPoints() {
  std::vector<P3> p;
  // The bits of the corner's number choose its side: bit 0 for x, bit 1 for y, bit 2 for z. Corner
  // 5 has bits 0 and 2 set and lies at (30, 0, 10).
  for (int i = 0; i < 8; ++i)
    p.push_back({(i & 1) ? 30.0f : 10.0f, (i & 2) ? 20.0f : 0.0f, (i & 4) ? 10.0f : -10.0f});
  return p;
}
std::vector<Tri> BoxFaces() {
  // Two triangles make a side. The first, 0-2-1, lies at the bottom: the cross product of its
  // edges 0-2 and 0-1 points to negative z, away from the box. The normals checked after an import
  // depend on this winding.
  return {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
          {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
}
std::vector<uint16_t> AllFaces(int n) {
  std::vector<uint16_t> f;
  for (int i = 0; i < n; ++i) f.push_back(static_cast<uint16_t>(i));
  return f;
}

Bytes CubeFile() {
  return File(Join({Material("Red", 0xFF0000),
                    Object("Box01", Join({Points(BoxPoints()),
                                          Faces(BoxFaces(), Group("Red", AllFaces(12)))}))}));
}

std::vector<Mesh*> MeshesOf(Model& model) {
  std::vector<Mesh*> meshes;
  model.CollectMeshes(meshes);
  return meshes;
}

// Gives each test its own folders, a null device and the ways to write and import a file. The
// model's folder and the destination's folder differ, so that a copied map can be told from its
// source.
class Import3dsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    source_ = app_.DocumentsFolder() + QStringLiteral("models/");
    QDir().mkpath(source_);
    // The destination also decides where maps go: they are copied into its folder, with its base
    // name temp7 in front of their own.
    destination_ = app_.CustomDataFolder() + QStringLiteral("temp/temp7.qvm");
  }
  void TearDown() override { SetDevice(previous_); }

  QString Write(const Bytes& bytes, const QString& name = QStringLiteral("model.3ds")) {
    const QString path = source_ + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file object is closed when the function returns, so all bytes are on disk before the
    // path is handed to the importer.
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
  }
  std::unique_ptr<Model> Import(const Bytes& bytes) {
    // A fresh importer for each file, so materials of an earlier import cannot mix in. It replaces
    // the one before, whose materials must therefore be read before the next call.
    importer_ = std::make_unique<Importer3ds>();
    return Import3dsFile(*importer_, Write(bytes), destination_);
  }
  // Compares whole log lines, so the text must match exactly and not just be contained in one.
  bool Logged(const QString& line) const { return app_.logLines.contains(line); }

  FakeApp app_;
  NullDevice device_;
  Device* previous_ = nullptr;
  QString source_;
  QString destination_;
  std::unique_ptr<Importer3ds> importer_;
};

TEST_F(Import3dsTest, CubeBecomesOnePartCentredOnTheGround) {
  std::unique_ptr<Model> model = Import(CubeFile());
  ASSERT_TRUE(model);
  EXPECT_TRUE(model->GetName().startsWith(QStringLiteral("Import3DS")));
  EXPECT_TRUE(Logged(QStringLiteral("3DS Import successful")));
  ASSERT_EQ(model->RootPart()->Children().size(), 1u);
  const Part* part = model->RootPart()->Children()[0];
  EXPECT_EQ(part->Name(), QStringLiteral("Box01"));
  const std::vector<Mesh*> meshes = MeshesOf(*model);
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_EQ(meshes[0]->TriangleCount(), 12);
  EXPECT_EQ(meshes[0]->Material().TextureName(), FormatColorTextureKey(0xFFFF0000));

  // File x 10..30, y 0..20, z -10..10 (up): ours x -10..10, y 0..20, z -10..10.
  const BoundingBox box = model->GetBounds(true);
  // File (x, y, z) becomes (x, z, y), and the model is then moved so that it is centred over the
  // origin with its lowest point at height 0. File corner (30, 0, 10) turns into (30, 10, 0) and,
  // moved by (-20, 10, -10), into (10, 20, -10).
  EXPECT_NEAR(box.min.x, -10.0f, 1e-4);
  EXPECT_NEAR(box.max.x, 10.0f, 1e-4);
  EXPECT_NEAR(box.min.y, 0.0f, 1e-4);
  EXPECT_NEAR(box.max.y, 20.0f, 1e-4);
  EXPECT_NEAR(box.min.z, -10.0f, 1e-4);
  EXPECT_NEAR(box.max.z, 10.0f, 1e-4);

  // The corner order is reversed with the axes, so the faces still face
  // out: smooth normals of a box corner point away from the centre. (The
  // mesh keeps the file's frame; the part's matrix centres it.)
  const Vertex* v = meshes[0]->Vertices()->Data();
  for (int i = 0; i < meshes[0]->VertexCount(); ++i) {
    // The box's centre in the file is (20, 10, 0), which is (20, 0, 10) with the axes swapped.
    // Subtracting it gives the direction from the centre to the corner.
    const Point3 out(v[i].x - 20.0f, v[i].y, v[i].z - 10.0f);
    EXPECT_GT(out.Dot(Point3(v[i].nx, v[i].ny, v[i].nz)), 0.0f) << i;
  }

  // A second import takes the next number.
  std::unique_ptr<Model> again = Import(CubeFile());
  ASSERT_TRUE(again);
  EXPECT_NE(again->GetName(), model->GetName());
}

TEST_F(Import3dsTest, TexturedQuadCopiesItsMapAndFlipsV) {
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(source_ + QStringLiteral("wood.jpg")));
  // The quad uses only a quarter of the map's height. A v range of 0 to 1 would give the same set
  // of values after the flip and hide a missing one.
  const Bytes quad = Join({Points({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}),
                           TexCoords({{0, 0}, {1, 0}, {1, 0.25f}, {0, 0.25f}}),
                           Faces({{0, 1, 2}, {0, 2, 3}}, Group("Wood", {0, 1}))});
  // The map is named in capitals with a folder of another machine.
  std::unique_ptr<Model> model =
      Import(File(Join({Material("Wood", 0xFFFFFF, "C:\\MAPS\\WOOD.JPG"), Object("Quad", quad)})));
  ASSERT_TRUE(model);
  // The copy's name is in lower case although the material writes it in capitals, and the folder
  // C:\MAPS has no part in it.
  const QString copy = app_.CustomDataFolder() + QStringLiteral("temp/temp7_wood.jpg");
  EXPECT_TRUE(QFile::exists(copy));
  ASSERT_EQ(importer_->Materials().size(), 1u);
  // The material refers to the texture of the copy, not to the picture beside the model.
  EXPECT_EQ(importer_->Materials()[0]->mapName, GetRenderServices()->GetTexture(copy)->GetName());

  const std::vector<Mesh*> meshes = MeshesOf(*model);
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_EQ(meshes[0]->TriangleCount(), 2);
  EXPECT_EQ(meshes[0]->Material().GetTexture(), GetRenderServices()->GetTexture(copy));
  // The z of a mesh vertex is the file's y. The corner at y = 10 has v = 0.25 in the file and must
  // arrive as 1 - 0.25 = 0.75.
  const Vertex* v = meshes[0]->Vertices()->Data();
  for (int i = 0; i < meshes[0]->VertexCount(); ++i) {
    // File (x, y) of the quad lies on our ground (the mesh keeps the file's
    // frame): u = x / 10, v = 1 - 0.25 * y / 10.
    EXPECT_NEAR(v[i].v, 1.0f - 0.025f * v[i].z, 1e-5) << i;
    EXPECT_NEAR(v[i].u, v[i].x / 10.0f, 1e-5) << i;
  }
}

TEST_F(Import3dsTest, MapsAreOnlyLookedForBesideTheModel) {
  // A picture outside the model's folder named by a relative path that
  // climbs out of it is not copied; one in a sub-folder is.
  QImage picture(2, 2, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // The picture lies one folder above the model, where the first path with its two dots would
  // lead.
  ASSERT_TRUE(picture.save(app_.DocumentsFolder() + QStringLiteral("secret.png")));
  QDir().mkpath(source_ + QStringLiteral("Maps"));
  ASSERT_TRUE(picture.save(source_ + QStringLiteral("Maps/bark.png")));
  const QString folder = app_.CustomDataFolder() + QStringLiteral("temp/");

  struct Case {
    const char* map;
    const char* copy;  // null: nothing copied
  } cases[] = {
      {"..\\secret.png", nullptr},
      {"/tmp/../secret.png", nullptr},
      {"maps\\BARK.PNG", "temp7_bark.png"},
      {"notes.txt", nullptr},
  };
  for (const Case& c : cases) {
    // Removing the folder makes the listing below show only this round's copies. The import has to
    // create the folder again when it does copy a map.
    QDir(folder).removeRecursively();
    Importer3ds importer;
    Write(File(Join({Material("M", 0x808080, c.map),
                     Object("Tri", Join({Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                                         Faces({{0, 1, 2}})}))})));
    // A map that is not found does not spoil the import: the model must come out in all four
    // cases.
    ASSERT_TRUE(Import3dsFile(importer, source_ + QStringLiteral("model.3ds"), destination_))
        << c.map;
    const QStringList copies = QDir(folder).entryList(QDir::Files);
    // The name maps\BARK.PNG finds Maps/bark.png, so backslashes count as separators and upper and
    // lower case are not told apart.
    if (c.copy)
      EXPECT_EQ(copies, QStringList{QString::fromLatin1(c.copy)}) << c.map;
    else
      EXPECT_TRUE(copies.isEmpty()) << c.map;
    // The material has a map name even when no picture was copied.
    EXPECT_EQ(importer.Materials()[0]->mapName.isEmpty(), false);
  }
}

// What the file says and the meshes the model gets.
TEST_F(Import3dsTest, MaterialsFacesAndArraysAsTheFileHasThem) {
  // Four points in spite of the name, so that a case can use two triangles, 0-1-2 and 1-3-2.
  const Bytes triangle = Points({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}});
  struct Case {
    const char* what;
    Bytes file;
    int meshes;
    int triangles;
    uint32_t firstColour;  // of the first mesh, 0xAARRGGBB
  };
  // The first mesh need not belong to the first group. With two colours, the green face of A comes
  // first in the file, yet the first mesh is expected in the blue of B. Faces are joined into a
  // mesh by the look of their material, not by its name, so A and B with equal colours give a
  // single mesh.
  const Case cases[] = {
      {"two names, one colour and map: one mesh",
       File(Join({Material("A", 0x0000FF), Material("B", 0x0000FF),
                  Object("O", Join({triangle, Faces({{0, 1, 2}, {1, 3, 2}},
                                                    Join({Group("A", {0}), Group("B", {1})}))}))})),
       1, 2, 0xFF0000FF},
      {"two colours: two meshes",
       File(Join({Material("A", 0x00FF00), Material("B", 0x0000FF),
                  Object("O", Join({triangle, Faces({{0, 1, 2}, {1, 3, 2}},
                                                    Join({Group("A", {0}), Group("B", {1})}))}))})),
       2, 2, 0xFF0000FF},
      {"no material: opaque white",
       File(Object("O", Join({triangle, Faces({{0, 1, 2}})}))), 1, 1, 0xFFFFFFFF},
      {"face outside every group takes the first group's material",
       File(Join({Material("A", 0x00FF00), Material("B", 0x0000FF),
                  Object("O", Join({triangle, Faces({{0, 1, 2}, {1, 3, 2}}, Group("A", {1}))}))})),
       1, 2, 0xFF00FF00},
      {"three equal corners are dropped, two are kept",
       File(Object("O", Join({triangle, Faces({{0, 1, 2}, {1, 1, 1}, {1, 1, 2}})}))), 1, 2,
       0xFFFFFFFF},
      {"a group naming a face beyond the object changes nothing",
       File(Join({Material("A", 0x00FF00), Material("B", 0x0000FF),
                  Object("O", Join({triangle, Faces({{0, 1, 2}}, Join({Group("A", {0}),
                                                                        Group("B", {0xFFFF})}))}))})),
       1, 1, 0xFF00FF00},
      {"second point and face arrays are ignored",
       File(Object("O", Join({triangle, Points({{5, 5, 5}}), Faces({{0, 1, 2}}),
                              Faces({{0, 1, 2}, {1, 3, 2}})}))),
       1, 1, 0xFFFFFFFF},
      {"an object without faces gives no part",
       File(Join({Object("Empty", triangle), Object("O", Join({triangle, Faces({{0, 1, 2}})}))})),
       1, 1, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Model> model = Import(c.file);
    ASSERT_TRUE(model) << c.what;
    const std::vector<Mesh*> meshes = MeshesOf(*model);
    ASSERT_EQ(static_cast<int>(meshes.size()), c.meshes) << c.what;
    int triangles = 0;
    // Summed over the meshes, so a face lost or doubled when the object is split by material is
    // noticed.
    for (Mesh* mesh : meshes) triangles += mesh->TriangleCount();
    EXPECT_EQ(triangles, c.triangles) << c.what;
    // A material without a map is known by a texture name made from its colour. The file has no
    // alpha, and the colour is expected to be opaque: 0x0000FF becomes 0xFF0000FF.
    EXPECT_EQ(meshes[0]->Material().TextureName(), FormatColorTextureKey(c.firstColour))
        << c.what;
  }
}

TEST_F(Import3dsTest, TextureCoordinatesOfAnotherCountAreLeftAtZero) {
  // Three points but only two pairs of texture coordinates, so the pairs cannot be assigned to the
  // points one to one.
  const Bytes file = File(Object(
      "O", Join({Points({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}), TexCoords({{0.5f, 0.5f}, {1, 1}}),
                 Faces({{0, 1, 2}})})));
  std::unique_ptr<Model> model = Import(file);
  ASSERT_TRUE(model);
  // The list of meshes is a temporary, but the meshes belong to the model, which lives to the end
  // of the test.
  const Mesh* mesh = MeshesOf(*model)[0];
  const Vertex* v = mesh->Vertices()->Data();
  for (int i = 0; i < mesh->VertexCount(); ++i) {
    EXPECT_EQ(v[i].u, 0.0f);
    // Zero also means that v was not flipped: a flip of the unset value would give 1.
    EXPECT_EQ(v[i].v, 0.0f);
  }
}

TEST_F(Import3dsTest, ObjectMatrixBecomesThePartMatrix) {
  // An object whose local frame is moved by (100, 50, 7) in the file: its
  // points are stored in world terms, and stay where they were.
  const float moved[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 50, 7};
  const Bytes file = File(Object(
      "O", Join({Points({{100, 50, 7}, {110, 50, 7}, {100, 60, 7}, {100, 50, 17}}),
                 LocalMatrix(moved), Faces({{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}})})));
  std::unique_ptr<Model> model = Import(file);
  ASSERT_TRUE(model);
  // The model spans x 100 to 110, y 7 to 17 and z 50 to 60 in our axes. The centring therefore
  // moves it by (-105, -7, -55), which takes the object's origin (100, 7, 50) to (-5, 0, -5).
  const Part* part = model->RootPart()->Children()[0];
  // The root's centring translation was baked into the part's matrix:
  // file (100, 50, 7) is our (100, 7, 50), centred to (-5, 0, -5).
  EXPECT_NEAR(part->GetMatrix().m[12], -5.0f, 1e-4);
  // Elements 12 to 14 of the matrix hold the translation.
  EXPECT_NEAR(part->GetMatrix().m[13], 0.0f, 1e-4);
  EXPECT_NEAR(part->GetMatrix().m[14], -5.0f, 1e-4);
  const BoundingBox box = model->GetBounds(true);
  EXPECT_NEAR(box.min.y, 0.0f, 1e-4);
  EXPECT_NEAR(box.max.y, 10.0f, 1e-4);
}

TEST_F(Import3dsTest, LongNamesAreCutAndReadingGoesOn) {
  const std::string longName(5000, 'n');
  Bytes object;
  Str(object, longName);
  // The mesh chunk follows the long name directly. The reader must consume the name up to its
  // closing zero even though it keeps only the beginning, or it would take letters of the name for
  // a chunk header.
  Append(object, Chunk(Importer3ds::kTriangleMesh,
                       Join({Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), Faces({{0, 1, 2}})})));
  std::unique_ptr<Model> model = Import(File(Chunk(Importer3ds::kNamedObject, object)));
  ASSERT_TRUE(model);
  EXPECT_EQ(model->RootPart()->Children()[0]->Name().size(), Importer3ds::kMaxNameBytes);
}

TEST_F(Import3dsTest, EveryTruncationFailsCleanly) {
  const Bytes whole = CubeFile();
  // Tries each length from 0 to one byte short of the whole file, so a cut falls once inside every
  // header, number and name.
  for (size_t size = 0; size < whole.size(); ++size) {
    // The log is emptied in each round, or a line left from the round before would satisfy the
    // check.
    app_.logLines.clear();
    EXPECT_FALSE(Import(Bytes(whole.begin(), whole.begin() + static_cast<long>(size)))) << size;
    // Even the empty file counts as a reading error and not as an empty model.
    EXPECT_TRUE(Logged(QStringLiteral("3DS Import failed - error reading file"))) << size;
  }
}

TEST_F(Import3dsTest, DamagedFilesFail) {
  const Bytes points = Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  Bytes shortCount;  // a point count larger than its chunk, with bytes after it
  // 100 points would need 1200 bytes, but only 36 follow, enough for three points.
  U16(shortCount, 100);
  for (int i = 0; i < 9; ++i) F32(shortCount, 0);
  Bytes shortFaces;
  // 50 faces would need 400 bytes, and only one record of 8 bytes is there.
  U16(shortFaces, 50);
  for (int i = 0; i < 4; ++i) U16(shortFaces, 0);
  Bytes groupCount;
  Str(groupCount, "G");
  // The group claims 40 faces and lists one.
  U16(groupCount, 40);
  U16(groupCount, 0);
  // With a length of 2, a reader that trusted it would land inside the header it has just read.
  Bytes tinyChunk;  // a chunk claiming to be shorter than its header
  U16(tinyChunk, 0x1234);
  U32(tinyChunk, 2);
  // 201 main chunks, one inside the other, all with correct lengths. Only the depth is wrong, so a
  // reader that follows nested chunks needs a limit.
  Bytes deep = Chunk(Importer3ds::kMain, {});
  for (int i = 0; i < 200; ++i) deep = Chunk(Importer3ds::kMain, deep);
  Bytes name;
  Str(name, "M");

  // In the three cases with too large a count, a material follows the damaged chunk. The file has
  // bytes left to read there, so the count must be checked against the end of its own chunk and
  // not just the end of the file. The last two cases read without error and fail only because no
  // mesh results, which gives the other log line.
  struct Case {
    const char* what;
    Bytes file;
    const char* log;
  } cases[] = {
      {"point count beyond its chunk",
       File(Join({Object("O", Join({Chunk(Importer3ds::kPointArray, shortCount), Faces({{0, 1, 2}})})),
                  Material("M", 0)})),
       "error reading file"},
      {"face count beyond its chunk",
       File(Join({Object("O", Join({points, Chunk(Importer3ds::kFaceArray, shortFaces)})),
                  Material("M", 0)})),
       "error reading file"},
      {"group count beyond its chunk",
       File(Join({Object("O", Join({points, Faces({{0, 1, 2}}, Chunk(Importer3ds::kFaceMaterialGroup,
                                                                      groupCount))})),
                  Material("M", 0)})),
       "error reading file"},
      {"face corner beyond the vertices",
       File(Object("O", Join({points, Faces({{0, 1, 3}})}))), "error reading file"},
      {"chunk shorter than its header", File(Join({tinyChunk, Object("O", points)})),
       "error reading file"},
      {"nesting too deep", deep, "error reading file"},
      {"points before any object", File(points), "error reading file"},
      {"material name before any material", File(Chunk(Importer3ds::kMaterialName, name)),
       "error reading file"},
      {"unknown first chunk", Chunk(0x1234, Bytes(20, 0)), "model is empty"},
      {"only degenerate faces", File(Object("O", Join({points, Faces({{1, 1, 1}})}))),
       "model is empty"},
  };
  for (const Case& c : cases) {
    app_.logLines.clear();
    EXPECT_FALSE(Import(c.file)) << c.what;
    // The log field holds only the end of the line; the beginning is the same for all failures.
    EXPECT_TRUE(Logged(QStringLiteral("3DS Import failed - ") + QString::fromLatin1(c.log)))
        << c.what << ": " << app_.logLines.join(QStringLiteral(" | ")).toStdString();
  }
}

TEST_F(Import3dsTest, FailureTellsTheUserWhichFile) {
  // Three bytes are less than one chunk header.
  const QString path = Write(Bytes{1, 2, 3}, QStringLiteral("broken.3ds"));
  // The message is looked up by its number, so the test supplies the text. The first %s takes the
  // path and the second the name of the format.
  platform::AddStrings(QStringLiteral("6188\t%s is not a valid %s file.\n"));
  const ModelImportResult result = ImportModelFile(path, destination_);
  EXPECT_FALSE(result.model);
  // A failed import is kept apart from a canceled one, and brings a message for the user.
  EXPECT_FALSE(result.canceled);
  EXPECT_EQ(result.message, path + QStringLiteral(" is not a valid 3DS file."));
}

// A file written by another program's library reads with its mesh, its
// material and its map.
TEST_F(Import3dsTest, ReadsFilesOfAnotherWriter) {
  QImage picture(2, 2, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(source_ + QStringLiteral("stone.png")));

  Lib3dsFile* file = lib3ds_file_new();
  Lib3dsMaterial* material = lib3ds_material_new();
  std::strcpy(material->name, "Stone");
  material->diffuse[0] = 0.0f;
  // Colours are fractions of 1 here. 128 / 255 stands for exactly one byte value, 0x80, so the
  // colour can be compared without a tolerance further down.
  material->diffuse[1] = 128.0f / 255.0f;
  material->diffuse[2] = 1.0f;
  std::strcpy(material->texture1_map.name, "stone.png");
  // The file owns the material from here on, and likewise the mesh inserted later.
  // lib3ds_file_free releases both, so they must not be freed separately.
  lib3ds_file_insert_material(file, material);
  Lib3dsMesh* mesh = lib3ds_mesh_new("Slab");
  // Allocates the point array, which has to be there before the positions are filled in. The face
  // list below works the same way.
  lib3ds_mesh_new_point_list(mesh, 4);
  const float corners[4][3] = {{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) mesh->pointL[i].pos[k] = corners[i][k];
  lib3ds_mesh_new_face_list(mesh, 2);
  const int faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (int f = 0; f < 2; ++f) {
    for (int k = 0; k < 3; ++k) mesh->faceL[f].points[k] = static_cast<Lib3dsWord>(faces[f][k]);
    // Here a face names its material itself. The library turns these names into material groups
    // when it saves the file.
    std::strcpy(mesh->faceL[f].material, "Stone");
  }
  lib3ds_file_insert_mesh(file, mesh);
  const QString path = source_ + QStringLiteral("other.3ds");
  ASSERT_TRUE(lib3ds_file_save(file, path.toLocal8Bit().constData()));
  lib3ds_file_free(file);

  // An importer of its own, because the fixture's Import would write a file from bytes instead of
  // reading the one just saved.
  Importer3ds importer;
  std::unique_ptr<Model> model = Import3dsFile(importer, path, destination_);
  ASSERT_TRUE(model);
  ASSERT_EQ(model->RootPart()->Children().size(), 1u);
  EXPECT_EQ(model->RootPart()->Children()[0]->Name(), QStringLiteral("Slab"));
  const std::vector<Mesh*> meshes = MeshesOf(*model);
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_EQ(meshes[0]->TriangleCount(), 2);
  ASSERT_EQ(importer.Materials().size(), 1u);
  EXPECT_EQ(importer.Materials()[0]->name, QStringLiteral("Stone"));
  EXPECT_EQ(importer.Materials()[0]->colour, 0xFF0080FFu);
  EXPECT_TRUE(QFile::exists(app_.CustomDataFolder() + QStringLiteral("temp/temp7_stone.png")));
  const BoundingBox box = model->GetBounds(true);
  // The slab lies flat in the file's x and y, so its 40 x 20 appear as our x and z. It has no
  // thickness, and standing on the ground its top is at height 0.
  EXPECT_NEAR(box.max.x - box.min.x, 40.0f, 1e-4);
  EXPECT_NEAR(box.max.z - box.min.z, 20.0f, 1e-4);
  EXPECT_NEAR(box.max.y, 0.0f, 1e-4);
}

}  // namespace
