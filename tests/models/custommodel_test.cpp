// Custom models: conversion limits, placement, the design keys with the
// model's bytes (and damaged stored blocks), and surface edits undone to
// the same meshes. The rendering layer's model maker is registered, so the
// model bytes are those of the program's model format.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "core/datastream.h"
#include "core/persist.h"
#include "core/sceneobjectlist.h"
#include "objects/models/custommodel.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/custommodel_maker.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"
#include "support/stubobjectscene.h"

namespace {

// Small hand-made meshes go into CustomModel through PlaceAt, and the tests then read back its
// triangles, its vertices in model and world coordinates, and its rebuilt meshes. The helpers turn
// that state into plain tuples, so that a save and load, or an edit and its undo, can be judged by
// comparing values. The fixture swaps in its own scene and registers the model maker before each
// test, and takes both back afterwards. Tests that edit triangle fields directly call Rebuild
// before they rely on the meshes, and those that work on a selection switch on the scene's
// sub-object mode first.
class CustomModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The earlier scene is kept because scene_ is a member of the fixture and dies with it.
    // Without the swap back in TearDown the global scene pointer would be left pointing at a
    // destroyed object.
    previousScene_ = SetObjectScene(&scene_);
    RegisterBodyMaker<CustomModelMaker>();
  }
  void TearDown() override {
    UnregisterBodyMaker<CustomModelMaker>();
    SetObjectScene(previousScene_);
  }

  FakeApp app_;
  StubObjectScene scene_;
  ObjectScene* previousScene_ = nullptr;
};

// The defaults give an upward normal and texture coordinates of zero, so tests about geometry
// alone can pass just a position.
Vertex V(float x, float y, float z, float nx = 0, float ny = 1, float nz = 0, float u = 0,
         float v = 0) {
  return Vertex{x, y, z, nx, ny, nz, u, v};
}

// A mesh of the source: a quad (two triangles) in the plane y = height.
CustomModelSourceMesh Quad(float height, const QString& texture, int kind = 0, int level = 3,
                           float alpha = 1.0f) {
  CustomModelSourceMesh mesh;
  // The corners run round the square, and the index order agrees with the upward normal: for
  // triangle 0, 1, 2 the edges (0, 0, 10) and (10, 0, 10) have the cross product (0, 100, 0). The
  // texture coordinates cover exactly one repeat.
  mesh.vertices = {V(0, height, 0, 0, 1, 0, 0, 0), V(0, height, 10, 0, 1, 0, 0, 1),
                   V(10, height, 10, 0, 1, 0, 1, 1), V(10, height, 0, 0, 1, 0, 1, 0)};
  mesh.indices = {0, 1, 2, 0, 2, 3};
  mesh.texture = texture;
  mesh.materialKind = kind;
  mesh.qualityLevel = level;
  mesh.alpha = alpha;
  return mesh;
}

// Every triangle's look in a comparable form, in a fixed order.
using TriKey = std::tuple<std::vector<float>, QString, int, bool, bool>;
// Sorting makes the result independent of triangle order, and lower case makes it independent of
// how a texture name is spelled. The two-sided flag and the mapping parameters are left out, so a
// test that cares about them has to check them separately.
std::vector<TriKey> Describe(const CustomModel& model) {
  std::vector<TriKey> out;
  for (const CustomModelTri& tri : model.Triangles()) {
    std::vector<float> values;
    for (size_t c = 0; c < 3; ++c) {
      const Point3& p = model.Vertices()[static_cast<size_t>(tri.v[c])];
      for (float f : {p.x, p.y, p.z, tri.normal[c].x, tri.normal[c].y, tri.normal[c].z,
                      tri.uv[c].x, tri.uv[c].y}) {
        // Rounding to thousandths absorbs the small float differences that a trip through the
        // stored form can bring: 12.34567 and 12.34571 both become 12.346.
        values.push_back(std::round(f * 1000.0f) / 1000.0f);
      }
    }
    out.emplace_back(values, tri.texture.toLower(), tri.shader, tri.enableBump, tri.roughcut);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The rebuilt meshes in a comparable form.
std::vector<std::tuple<QString, int, bool, bool, std::vector<float>, std::vector<uint16_t>>>
MeshesOf(const CustomModel& model) {
  // Unlike Describe, nothing is rounded, sorted or lower-cased here. Equal results mean the same
  // meshes in the same order, with the same vertices and indices down to the last bit of
  // difference that a float comparison sees.
  std::vector<CustomModelMesh> meshes;
  model.BuildMeshes(meshes);
  std::vector<std::tuple<QString, int, bool, bool, std::vector<float>, std::vector<uint16_t>>> out;
  for (const CustomModelMesh& mesh : meshes) {
    std::vector<float> values;
    for (const Vertex& v : mesh.vertices) {
      for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}) values.push_back(f);
    }
    out.emplace_back(mesh.texture, mesh.shader, mesh.enableBump, mesh.roughcut, values,
                     mesh.indices);
  }
  return out;
}

std::vector<uint8_t> SaveToBytes(CustomModel& model) {
  DynMemStream memory;
  {
    // The inner block ends the writer's life before the content is taken, so the stream no longer
    // refers to the memory when its bytes are moved out.
    PersistStream writer(&memory, false, false);
    model.Save(writer);
  }
  return memory.TakeContent();
}

void LoadFromBytes(CustomModel& model, const std::vector<uint8_t>& bytes) {
  MemStream memory;
  // A failed ASSERT leaves only this helper, not the calling test, which then goes on with a model
  // that was never loaded. This is also why the helper returns void and fills a model passed in.
  ASSERT_TRUE(memory.LoadBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), kOpenRead,
                               kTextBinary));
  PersistStream reader(&memory, true, false);
  model.Load(reader);
}

QString BytesAsText(const std::vector<uint8_t>& bytes) {
  // The stored form is read as UTF-16, two bytes to a unit; an odd last byte would be dropped by
  // the division.
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()),
                            static_cast<qsizetype>(bytes.size() / 2));
}

std::vector<uint8_t> TextAsBytes(const QString& text) {
  // The reverse of BytesAsText: three characters give six bytes, and no terminating zero is added.
  const auto* data = reinterpret_cast<const uint8_t*>(text.utf16());
  return std::vector<uint8_t>(data, data + text.size() * 2);
}

// ---- Conversion.

// A model holding `triangles` triangles over three vertices.
std::unique_ptr<Model> ModelOfTriangles(int triangles) {
  auto model = std::make_unique<Model>(QStringLiteral("test_triangles"));
  model->MakeEmpty();
  auto* root = new Part(QString(), model.get());
  model->SetRootPart(root);
  const Vertex vertices[3] = {V(0, 0, 0), V(0, 0, 1), V(1, 0, 0)};
  int left = triangles;
  while (left > 0) {
    // The triangles are split over several meshes of at most 20000 each, so 50000 becomes 20000,
    // 20000 and 10000. Every triangle reuses the indices 0, 1, 2, which lets the triangle count
    // grow while each mesh stays at three vertices.
    const int count = std::min(left, 20000);
    std::vector<uint16_t> indices;
    for (int i = 0; i < count; ++i) indices.insert(indices.end(), {0, 1, 2});
    root->AddMesh(new Mesh(vertices, indices.data(), 0, 3, static_cast<int>(indices.size()),
                           RenderMaterial(), nullptr));
    left -= count;
  }
  return model;
}

TEST_F(CustomModelTest, ConvertTakesUpToTheTriangleLimit) {
  struct Case {
    int first;
    int second;
    CustomModelPrepare expected;
  };
  // Neither source passes the limit alone, so the cases show that the sum counts: 100000 is still
  // accepted and 100001 is refused.
  for (const Case& c : {Case{50000, 50000, CustomModelPrepare::kReady},
                        Case{50000, 50001, CustomModelPrepare::kTooComplex}}) {
    auto a = ModelOfTriangles(c.first);
    auto b = ModelOfTriangles(c.second);
    std::vector<CustomModelSourcePart> parts;
    Point3 pivot;
    int triangles = 0;
    EXPECT_EQ(PrepareCustomModel({a.get(), b.get()}, parts, pivot, &triangles), c.expected);
    // The total is reported even when the selection is refused, because the error text needs it;
    // the parts, however, must stay empty then.
    EXPECT_EQ(triangles, c.first + c.second);
    EXPECT_EQ(parts.empty(), c.expected != CustomModelPrepare::kReady);
  }
  EXPECT_EQ(CustomModelTooComplexText(100001),
            QStringLiteral("Error creating custom model: the selection is too complex (100001 "
                           "triangles). The limit is 100000 triangles."));
}

TEST_F(CustomModelTest, ConvertedModelStandsAtTheBottomCentreOfItsSources) {
  auto source = std::make_unique<Model>(QStringLiteral("test_placed"));
  source->MakeEmpty();
  auto* root = new Part(QString(), source.get());
  source->SetRootPart(root);
  auto* child = new Part(QStringLiteral("body"), source.get());
  // The quad hangs on a child and not on the root, so the conversion has to walk down the part
  // tree to find it.
  root->AddChild(child);
  const Vertex vertices[4] = {V(0, 0, 0), V(0, 0, 10), V(10, 0, 10), V(10, 0, 0)};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  child->AddMesh(new Mesh(vertices, indices, 0, 4, 6, RenderMaterial(), nullptr));
  auto* fx = new Part(QStringLiteral("FX_glow"), source.get());
  root->AddChild(fx);
  fx->AddMesh(new Mesh(vertices, indices, 0, 4, 6, RenderMaterial(), nullptr));
  // The object stands at (100, 5, 200) in the scene.
  source->SetRootMatrix(Matrix4::Translation(100, 5, 200));

  std::vector<CustomModelSourcePart> parts;
  Point3 pivot;
  ASSERT_EQ(PrepareCustomModel({source.get()}, parts, pivot), CustomModelPrepare::kReady);
  // The quad spans 0 to 10 in x and z. Shifted by (100, 5, 200), its centre lies at x = 105 and z
  // = 205, and its lowest point at y = 5.
  EXPECT_EQ(pivot, Point3(105, 5, 205));

  CustomModel model(1, 1);
  // Passing the pivot's own height as the elevation puts the model back where its sources stood,
  // which the bounds below confirm: 105 - 5 = 100 and 205 + 5 = 210.
  model.PlaceAt(pivot, pivot.y, parts);
  // The effect part is dropped; the quad's corners are welded.
  EXPECT_EQ(model.Triangles().size(), 2u);
  EXPECT_EQ(model.Vertices().size(), 4u);
  EXPECT_TRUE(model.GetScaleEvenly());
  EXPECT_EQ(model.GetMirror(), 0u);
  // The quad is flat, so half its height is zero and the rotation origin stays at the bottom.
  EXPECT_EQ(model.GetRotOrigin(), Point3(0, 0, 0));
  // A mesh without texture takes the default texture.
  EXPECT_FALSE(model.Triangles()[0].texture.isEmpty());
  const BoundingBox box = model.GetBounds();
  EXPECT_NEAR(box.min.x, 100, 1e-4);
  EXPECT_NEAR(box.min.y, 5, 1e-4);
  EXPECT_NEAR(box.max.z, 210, 1e-4);
}

// ---- Placement.

TEST_F(CustomModelTest, PlacementFollowsScaleAnglesPivotAndElevation) {
  CustomModel model(1, 1);
  CustomModelSourcePart part;
  part.meshes.push_back(Quad(0, QStringLiteral("a.jpg")));
  part.meshes.push_back(Quad(20, QStringLiteral("a.jpg")));
  model.PlaceAt(Point3(), 0, {part});
  // The pivot is half the model's height up.
  ASSERT_EQ(model.GetRotOrigin(), Point3(0, 10, 0));

  struct Case {
    const char* name;
    std::function<void(CustomModel&)> edit;
    Point3 vertex;  // where model vertex (10, 0, 0) ends up
    float rest;
  };
  // The tilt case, worked through: from the pivot (0, 10, 0) the vertex lies at (10, -10), a
  // quarter turn about z takes that to (10, 10), and adding the pivot back gives (10, 20, 0). The
  // lowest corner then stands at y = 10, which matches the rest elevation of -10. A heading turns
  // about the vertical axis, so there the pivot's height has no effect.
  const Case cases[] = {
      {"elevation", [](CustomModel& m) { m.SetProp(CustomModel::kPropElevation, "12"); },
       Point3(10, 12, 0), 0},
      {"scale evenly", [](CustomModel& m) { m.SetProp(CustomModel::kPropScaleX, "200"); },
       Point3(20, 0, 0), 0},
      {"heading about the pivot",
       [](CustomModel& m) { m.SetProp(CustomModel::kPropAngleY, "90"); }, Point3(0, 0, 10), 0},
      {"tilt about the pivot", [](CustomModel& m) { m.SetProp(CustomModel::kPropAngleZ, "90"); },
       Point3(10, 20, 0), -10},
      {"moved", [](CustomModel& m) { m.Move(Matrix4(), Point3(), Point3(5, 0, 7), false, false); },
       Point3(15, 0, 7), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh model, as the edits would otherwise add up.
    CustomModel m(2, 2);
    m.PlaceAt(Point3(), 0, {part});
    c.edit(m);
    int index = -1;
    for (size_t i = 0; i < m.Vertices().size(); ++i) {
      // The vertex is looked up by position because welding decides its index. Looking after the
      // edit works since these edits change the placement and leave the model's own vertices
      // alone.
      if (m.Vertices()[i] == Point3(10, 0, 0)) index = static_cast<int>(i);
    }
    ASSERT_GE(index, 0);
    const Point3 world = m.WorldVertex(index);
    EXPECT_NEAR(world.x, c.vertex.x, 1e-3);
    EXPECT_NEAR(world.y, c.vertex.y, 1e-3);
    EXPECT_NEAR(world.z, c.vertex.z, 1e-3);
    EXPECT_NEAR(m.GetRestElevation(), c.rest, 1e-3);
  }
}

TEST_F(CustomModelTest, ScaleAndMirrorProperties) {
  CustomModel model(1, 1);
  CustomModelSourcePart part;
  part.meshes.push_back(Quad(0, QStringLiteral("a.jpg")));
  model.PlaceAt(Point3(), 0, {part});

  // Scaling evenly takes every axis; switching it on copies x.
  model.SetProp(CustomModel::kPropScaleX, "200");
  EXPECT_EQ(model.GetScalePercent(), Point3(200, 200, 200));
  model.SetProp(CustomModel::kPropScaleEvenly, "0");
  model.SetProp(CustomModel::kPropScaleY, "50");
  // 9999 is held at the upper limit of 500 percent; with even scaling off, the other two axes keep
  // their values.
  model.SetProp(CustomModel::kPropScaleZ, "9999");
  EXPECT_EQ(model.GetScalePercent(), Point3(200, 50, 500));
  model.SetProp(CustomModel::kPropScaleEvenly, "1");
  EXPECT_EQ(model.GetScalePercent(), Point3(200, 200, 200));

  // Mirroring X reverses the winding; X and Y together keep it; back to
  // none restores the vertices.
  const std::vector<Point3> before = model.Vertices();
  // The corners are copied, not referenced, because mirroring reorders them in place. The property
  // is a set of bits, 1 for X and 2 for Y, so "3" asks for both: two reflections cancel out in the
  // winding and corner 0 comes first again.
  const std::array<int32_t, 3> corners = model.Triangles()[0].v;
  model.SetProp(CustomModel::kPropMirror, "1");
  EXPECT_EQ(model.Triangles()[0].v[0], corners[2]);
  model.SetProp(CustomModel::kPropMirror, "3");
  EXPECT_EQ(model.Triangles()[0].v[0], corners[0]);
  model.SetProp(CustomModel::kPropMirror, "0");
  EXPECT_EQ(model.Vertices(), before);
}

TEST_F(CustomModelTest, VerticalDragSnapsOntoTheGround) {
  CustomModel model(1, 1);
  CustomModelSourcePart part;
  part.meshes.push_back(Quad(0, QStringLiteral("a.jpg")));
  model.PlaceAt(Point3(), 0, {part});
  // Bounds 10 wide: the tolerance is held at 2 inches.
  struct Case {
    float rise;
    float expected;
  };
  // Each move starts from where the last one ended. The first two fall within the tolerance and
  // end at 0, so the rise of 2.5 also starts from the ground; placed earlier, it would change the
  // starting height of the cases after it.
  for (const Case& c : {Case{1.5f, 0.0f}, Case{-1.9f, 0.0f}, Case{2.5f, 2.5f}}) {
    model.Move(Matrix4(), Point3(), Point3(0, c.rise, 0), true, true);
    EXPECT_FLOAT_EQ(model.GetElevation(), c.expected) << c.rise;
  }
}

// ---- Design keys and model bytes.

TEST_F(CustomModelTest, KeysAndModelBytesRoundTrip) {
  CustomModel model(1, 1);
  CustomModelSourcePart part;
  // Every shader index comes back from the material it makes.
  for (int shader = 0; shader < CustomModel::kShaderCount; ++shader) {
    const CustomShaderInfo info = CustomModel::ShaderInfo(shader);
    // A height and a texture of its own for each shader keep the quads apart, so no two shaders
    // can be mixed up when the triangles are matched after loading.
    part.meshes.push_back(Quad(static_cast<float>(shader), QStringLiteral("tex%1.jpg").arg(shader),
                               info.materialKind, info.qualityLevel, info.alpha));
  }
  model.PlaceAt(Point3(30, 0, 40), 6, {part});
  for (int t = 0; t < static_cast<int>(model.Triangles().size()); ++t) {
    // Each quad gives two triangles, so t / 2 gives both the same shader: triangles 0 and 1 take
    // shader 0, triangles 2 and 3 take shader 1.
    model.Triangles()[static_cast<size_t>(t)].shader = t / 2;
  }
  model.SetProp(CustomModel::kPropAngleY, "45");
  model.SetProp(CustomModel::kPropScaleX, "150");
  model.SetProp(CustomModel::kPropMirror, "2");
  // A mapped, two-sided triangle.
  model.Triangles()[0].twoSided = true;
  model.Triangles()[0].setMapping = true;
  model.Triangles()[0].uvParms[1] = 72;
  // The triangle fields above were written directly and not through SetProp, so the rebuild has to
  // be asked for before the model is described and saved.
  model.Rebuild();
  const std::vector<TriKey> before = Describe(model);

  CustomModel loaded(2, 2);
  LoadFromBytes(loaded, SaveToBytes(model));
  EXPECT_EQ(loaded.GetPos().x, 30);
  EXPECT_EQ(loaded.GetPos().z, 40);
  EXPECT_EQ(loaded.GetElevation(), 6);
  EXPECT_EQ(loaded.GetAngles(), Point3(0, 45, 0));
  EXPECT_EQ(loaded.GetScalePercent(), Point3(150, 150, 150));
  EXPECT_EQ(loaded.GetMirror(), 2u);
  EXPECT_EQ(loaded.GetRotOrigin(), model.GetRotOrigin());
  EXPECT_FALSE(app_.logLines.join('\n').contains(QStringLiteral("Error")))
      << app_.logLines.join('\n').toStdString();

  // The two-sided triangle comes back as two; mapping returns to its
  // defaults; the rest is the same geometry and look.
  ASSERT_EQ(loaded.Triangles().size(), model.Triangles().size() + 1);
  std::vector<TriKey> after = Describe(loaded);
  for (const CustomModelTri& tri : loaded.Triangles()) {
    EXPECT_FALSE(tri.setMapping);
    EXPECT_EQ(tri.uvParms[1], 36.0f);
  }
  // Each match is removed as it is found, so equal triangles must be present as often as before.
  // The one left over at the end is the back face of the two-sided triangle, now a triangle of its
  // own.
  for (const TriKey& key : before) {
    const auto found = std::find(after.begin(), after.end(), key);
    ASSERT_NE(found, after.end());
    after.erase(found);
  }
  ASSERT_EQ(after.size(), 1u);
}

TEST_F(CustomModelTest, DamagedStoredBlocksLoadAsAnEmptyModel) {
  CustomModel model(1, 1);
  CustomModelSourcePart part;
  part.meshes.push_back(Quad(0, QStringLiteral("a.jpg")));
  model.PlaceAt(Point3(1, 0, 2), 0, {part});
  const QString saved = BytesAsText(SaveToBytes(model));
  const qsizetype blob = saved.indexOf(QStringLiteral("NumBytes="));
  // This rejects both a block that was not found, which gives -1, and one at the very start, which
  // would leave no keys to test with.
  ASSERT_GT(blob, 0);
  const QString keys = saved.left(blob);

  // The model's bytes as hexadecimal lines of 256 bytes.
  const auto blobOf = [](const std::vector<uint8_t>& bytes) {
    QString text = QStringLiteral("NumBytes=%1\r\n").arg(bytes.size());
    // A block of 300 bytes becomes Data0 with 512 digits and Data1 with the remaining 44 bytes as
    // 88 digits. Each byte is padded to two digits, so 10 is written as 0A.
    for (size_t i = 0, line = 0; i < bytes.size(); i += 256, ++line) {
      QString hex;
      for (size_t k = i; k < std::min(bytes.size(), i + 256); ++k) {
        hex += QStringLiteral("%1").arg(bytes[k], 2, 16, QLatin1Char('0')).toUpper();
      }
      text += QStringLiteral("Data%1=%2\r\n").arg(line).arg(hex);
    }
    return text;
  };
  std::vector<uint8_t> modelBytes;
  ASSERT_TRUE(GetMaker<CustomModelMaker>()->WriteModel(*model.GetModel(), modelBytes));
  std::vector<uint8_t> cut(modelBytes.begin(), modelBytes.begin() + modelBytes.size() / 2);
  std::vector<uint8_t> garbage(64, 0xEE);

  struct Case {
    const char* name;
    QString text;
  };
  // The cases fail at different stages: no block at all, bytes that decode but form no model, half
  // of a real model, a count far above the one byte supplied, and a correct count line with no
  // data after it.
  const Case cases[] = {
      {"no blob", keys},
      {"bytes that are no model", keys + blobOf(garbage)},
      {"cut model", keys + blobOf(cut)},
      {"count larger than the lines", keys + QStringLiteral("NumBytes=99999999\r\nData0=00\r\n")},
      {"missing data line", keys + blobOf(modelBytes).section(QStringLiteral("\r\n"), 0, 0) +
                                QStringLiteral("\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that an error logged by an earlier one cannot satisfy the check
    // below.
    app_.logLines.clear();
    CustomModel loaded(2, 2);
    LoadFromBytes(loaded, TextAsBytes(c.text));
    EXPECT_TRUE(loaded.Triangles().empty());
    EXPECT_EQ(loaded.TriangleCount(), 0);
    // A value set beforehand shows that GetAssetName really empties the string and does not just
    // leave it untouched.
    QString asset = QStringLiteral("x");
    loaded.GetAssetName(asset);
    EXPECT_TRUE(asset.isEmpty());
    EXPECT_TRUE(app_.logLines.join('\n').contains(
        QStringLiteral("Error reading custom model from stream")));
    // The keys before the block still read.
    EXPECT_EQ(loaded.GetPos().x, 1);
  }

  // Keys out of range are held in range.
  CustomModel odd(3, 3);
  // A position that is not finite becomes 0, scales are held between 0.1 and 500, and of a mirror
  // value of 255 only 7 remains, the three axis bits.
  LoadFromBytes(odd, TextAsBytes(QStringLiteral("Pos=nan,0,inf\r\nScale=100000,0,-5\r\n"
                                                "Mirror=255\r\n")));
  EXPECT_EQ(odd.GetPos(), Point3(0, 0, 0));
  EXPECT_EQ(odd.GetScalePercent(), Point3(500, 0.1f, 0.1f));
  EXPECT_EQ(odd.GetMirror(), 7u);
}

// ---- Surfaces.

TEST_F(CustomModelTest, SurfaceEditsUndoToIdenticalMeshes) {
  CustomModelSourcePart part;
  part.meshes.push_back(Quad(0, QStringLiteral("a.jpg")));
  part.meshes.push_back(Quad(10, QStringLiteral("b.jpg")));

  struct Case {
    int id;
    const char* value;
    bool subObjectMode;  // edit only the selected triangles 1 and 2
  };
  // The selection covers one triangle of each quad, and so both textures. In sub-object mode only
  // those two change, otherwise all four do.
  const Case cases[] = {
      {CustomModel::kPropTexture, "data\\region\\c.jpg", false},
      {CustomModel::kPropShader, "6", true},
      {CustomModel::kPropSetMapping, "1", false},
      {CustomModel::kPropEnableBump, "0", true},
      {CustomModel::kPropTwoSided, "1", false},
      {CustomModel::kPropMapWidth, "72", false},
      {CustomModel::kPropMapAngle, "30", true},
      {CustomModel::kPropFlipHorizontal, "1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    CustomModel model(1, 1);
    model.PlaceAt(Point3(), 0, {part});
    // Triangle 1 is mapped already, so that a parameter change remaps it.
    model.Triangles()[1].setMapping = true;
    model.Triangles()[1].uvParms = {10, 20, 30, 5, 5, 0, 1};
    // The texture coordinates must agree with the parameters before the snapshot is taken;
    // otherwise the remapping done by the undo would give other meshes than the ones compared.
    model.ComputeMapping({1});
    model.SelectedTriangles() = {1, 2};
    scene_.subObjectMode = c.subObjectMode;
    model.Rebuild();
    const auto before = MeshesOf(model);
    const std::vector<CustomModelTri> triangles = model.Triangles();

    QString old;
    BlobList blobs;
    // The old value is read before the edit, with the blobs as well as the text, since one text
    // cannot hold values that differ between triangles.
    model.GetProp(c.id, old, &blobs);
    model.SetProp(c.id, QString::fromLatin1(c.value));
    // Without this check an edit that did nothing would let the undo pass trivially.
    EXPECT_NE(MeshesOf(model), before);
    model.SetProp(c.id, old, &blobs);
    EXPECT_EQ(MeshesOf(model), before);
    // Mapping parameters of an unmapped triangle leave no trace in the meshes, so they are
    // compared on the triangles themselves.
    for (size_t t = 0; t < triangles.size(); ++t) {
      EXPECT_EQ(model.Triangles()[t].uvParms, triangles[t].uvParms) << t;
      EXPECT_EQ(model.Triangles()[t].setMapping, triangles[t].setMapping) << t;
    }
    scene_.subObjectMode = false;
  }
}

TEST_F(CustomModelTest, PlanarMappingOfAFaceUp) {
  CustomModel model(1, 1);
  CustomModelSourcePart part;
  part.meshes.push_back(Quad(0, QStringLiteral("a.jpg")));
  model.PlaceAt(Point3(), 0, {part});
  ASSERT_TRUE(model.SetSetMapping(true));
  // One repeat per 36 inches across the 10-inch quad; 72 halves the rate
  // across and keeps it up.
  const auto spans = [&model]() {
    // Differences within a single triangle are measured, so a shift of the whole mapping does not
    // matter, only its rate. The quad gives 10 / 36, about 0.278, and at a width of 72 it gives 10
    // / 72, about 0.139.
    float du = 0;
    float dv = 0;
    for (const CustomModelTri& tri : model.Triangles()) {
      for (size_t a = 0; a < 3; ++a) {
        for (size_t b = 0; b < 3; ++b) {
          du = std::max(du, std::fabs(tri.uv[a].x - tri.uv[b].x));
          dv = std::max(dv, std::fabs(tri.uv[a].y - tri.uv[b].y));
        }
      }
    }
    return std::make_pair(du, dv);
  };
  EXPECT_NEAR(spans().first, 10.0f / 36.0f, 1e-4);
  EXPECT_NEAR(spans().second, 10.0f / 36.0f, 1e-4);
  ASSERT_TRUE(model.SetMappingValue(1, 72));
  EXPECT_NEAR(spans().first, 10.0f / 72.0f, 1e-4);
  EXPECT_NEAR(spans().second, 10.0f / 36.0f, 1e-4);
  // The same texture in another case changes nothing.
  EXPECT_FALSE(model.SetTexture(QStringLiteral("A.JPG")));
}

TEST_F(CustomModelTest, VertexElevationOfSelectedVertices) {
  CustomModel model(1, 1);
  CustomModelSourcePart part;
  part.meshes.push_back(Quad(10, QStringLiteral("a.jpg")));
  part.meshes.push_back(Quad(20, QStringLiteral("a.jpg")));
  model.PlaceAt(Point3(), 0, {part});
  scene_.subObjectMode = true;
  // Vertices 0 and 4 are the first corners of the two quads, at heights 10 and 20. As these
  // differ, the property has no common value and its text is empty.
  model.SelectedVertices() = {0, 4};
  QString text;
  model.GetProp(CustomModel::kPropVertexElevation, text);
  EXPECT_TRUE(text.isEmpty());
  BlobList blobs;
  model.GetProp(CustomModel::kPropVertexElevation, text, &blobs);
  model.SetProp(CustomModel::kPropVertexElevation, "15");
  EXPECT_NEAR(model.WorldVertex(0).y, 15, 1e-4);
  EXPECT_NEAR(model.WorldVertex(4).y, 15, 1e-4);
  // The text is still empty here, so the two separate heights can only come back from the blobs.
  model.SetProp(CustomModel::kPropVertexElevation, text, &blobs);
  EXPECT_NEAR(model.WorldVertex(0).y, 10, 1e-4);
  EXPECT_NEAR(model.WorldVertex(4).y, 20, 1e-4);
  scene_.subObjectMode = false;
}

}  // namespace
