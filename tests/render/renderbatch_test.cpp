// The render batch's groups on the recording device: filing meshes into
// groups by distance, models and their visible parts, billboards made of
// single-quad pictures, merging of meshes that draw alike, and drawing with
// culling, deferred transparent meshes and the cull mode of mirrored
// entries; models with picture cards in detail cells, and the choice
// between a cell's models and its cards.
#include "render/batchgeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/matrix4.h"
#include "render/bodies/accessorymodel_maker.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "support/fakeapp.h"

namespace {

constexpr int kOpaqueKind = 0;
constexpr int kPhongKind = 3;
constexpr int kGlassKind = 13;  // always drawn transparent

RenderMaterial Material(int kind) {
  RenderMaterial material;
  material.SetShaderKind(kind, false);
  return material;
}

// A mesh of `count` vertices on a fan whose box runs from (-1, 0, -1) to
// (1, 1, 1), of the material kind, with a colour stream when asked.
std::unique_ptr<Mesh> MakeMesh(int count, int kind = kOpaqueKind, bool colours = false) {
  std::vector<Vertex> vertices(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count - 1);
    vertices[i] = Vertex{t * 2 - 1, t, 1 - t * 2, 0, 1, 0, t, t};
  }
  std::vector<uint16_t> indices;
  for (int i = 1; i + 1 < count; ++i) {
    indices.insert(indices.end(), {0, static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1)});
  }
  std::vector<uint32_t> stream(colours ? static_cast<size_t>(count) : 0, 0xFF808080u);
  return std::make_unique<Mesh>(vertices.data(), indices.data(), 0, count,
                                static_cast<int>(indices.size()), Material(kind),
                                colours ? stream.data() : nullptr);
}

// A picture quad: corners top-left, top-right, bottom-right, bottom-left of
// a width x height picture standing on the origin, texture coordinates
// from the top left (mirrored in u when asked).
std::unique_ptr<Mesh> MakeQuad(float width, float height, int kind, bool colours,
                               bool mirrorU = false) {
  const float l = mirrorU ? 1.0f : 0.0f;
  const float r = 1.0f - l;
  const Vertex vertices[4] = {{-width / 2, height, 0, 0, 0, -1, l, 0},
                              {width / 2, height, 0, 0, 0, -1, r, 0},
                              {width / 2, 0, 0, 0, 0, -1, r, 1},
                              {-width / 2, 0, 0, 0, 0, -1, l, 1}};
  const uint16_t indices[6] = {0, 1, 3, 1, 2, 3};
  const uint32_t stream[4] = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
  return std::make_unique<Mesh>(vertices, indices, 0, 4, 6, Material(kind),
                                colours ? stream : nullptr);
}

// A model made in code whose root part holds the given parts.
std::unique_ptr<Model> MakeModel(std::vector<Part*> children, const Matrix4& root = Matrix4()) {
  auto model = std::make_unique<Model>(QStringLiteral("batch test model"));
  model->MakeEmpty();
  auto* top = new Part(QStringLiteral("root"), model.get());
  top->SetMatrix(root);
  for (Part* child : children) top->AddChild(child);
  model->SetRootPart(top);
  return model;
}

Part* MakePart(const QString& name, std::vector<std::unique_ptr<Mesh>> meshes,
               const Matrix4& matrix = Matrix4()) {
  auto* part = new Part(name, nullptr);
  part->SetMatrix(matrix);
  for (auto& mesh : meshes) part->AddMesh(mesh.release());
  return part;
}

std::vector<std::unique_ptr<Mesh>> One(std::unique_ptr<Mesh> mesh) {
  std::vector<std::unique_ptr<Mesh>> list;
  list.push_back(std::move(mesh));
  return list;
}

class RenderBatchGroupsTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetDevice(&device); }
  void TearDown() override { SetDevice(previous_); }

  // Meshes kept alive for the batch (models own theirs).
  Mesh& Keep(std::unique_ptr<Mesh> mesh) {
    meshes_.push_back(std::move(mesh));
    return *meshes_.back();
  }

  FakeApp app;
  NullDevice device;
  BatchGroups groups;

 private:
  std::vector<std::unique_ptr<Mesh>> meshes_;
  Device* previous_ = nullptr;
};

// ---- Filing.

TEST_F(RenderBatchGroupsTest, AMeshJoinsTheNearestGroupWithinFiftyFeetElseStartsOne) {
  // Distances in 3-D from the first group's centre (the origin) along a
  // slanted direction: up to 50 feet joins, beyond starts a new group.
  struct Case {
    const char* name;
    float feet;
    size_t groups;
  };
  const Case cases[] = {
      {"40 feet", 40, 1}, {"49.9 feet", 49.9f, 1}, {"50.1 feet", 50.1f, 2}, {"60 feet", 60, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BatchGroups batch;
    Mesh& mesh = Keep(MakeMesh(3));
    ASSERT_TRUE(batch.AddMesh(mesh, Matrix4::Translation(0, -0.5f, 0)));
    const Point3 centre = batch.Groups()[0]->box.Center();
    const float d = c.feet * 12.0f;
    // (0.6, 0.48, 0.64) is a unit vector.
    const Point3 offset(d * 0.6f, d * 0.48f, d * 0.64f);
    batch.AddMesh(mesh, Matrix4::Translation(centre.x + offset.x, centre.y + offset.y - 0.5f,
                                             centre.z + offset.z));
    EXPECT_EQ(batch.Groups().size(), c.groups);
  }
}

TEST_F(RenderBatchGroupsTest, FindingAGroupTakesTheNearestAndTheEarlierOnATie) {
  const size_t first = groups.FindOrAddGroup(Point3(0, 0, 0));
  groups.Groups()[first]->box.Extend(Point3(0, 0, 0));
  const size_t second = groups.FindOrAddGroup(Point3(1000, 0, 0));
  groups.Groups()[second]->box.Extend(Point3(1000, 0, 0));
  ASSERT_NE(first, second);

  EXPECT_EQ(groups.FindOrAddGroup(Point3(600, 0, 0)), second);       // nearer the second
  EXPECT_EQ(groups.FindOrAddGroup(Point3(500, 0, 0)), first);        // a tie: the earlier
  EXPECT_EQ(groups.FindOrAddGroup(Point3(500, 700, 0)), size_t{2});  // both too far
}

TEST_F(RenderBatchGroupsTest, AModelFilesTheMeshesOfItsVisiblePartsUnderTheirWorldMatrices) {
  Part* shown = MakePart(QStringLiteral("seat"), One(MakeMesh(3)), Matrix4::Translation(0, 10, 0));
  Part* child = MakePart(QStringLiteral("leg"), One(MakeMesh(3)), Matrix4::Translation(5, 0, 0));
  shown->AddChild(child);
  Part* hidden = MakePart(QStringLiteral("placement"), One(MakeMesh(3)));
  hidden->SetVisible(false);
  // Fewer than three indices: left out.
  auto line = std::make_unique<Mesh>();
  Part* degenerate = MakePart(QStringLiteral("line"), One(std::move(line)));
  std::unique_ptr<Model> model =
      MakeModel({shown, hidden, degenerate}, Matrix4::Translation(100, 0, 200));

  ASSERT_TRUE(groups.AddModel(*model));
  ASSERT_EQ(groups.Groups().size(), 1u);
  const std::vector<BatchEntry>& entries = groups.Groups()[0]->entries;
  ASSERT_EQ(entries.size(), 2u);
  // The child comes before its parent's own meshes.
  EXPECT_EQ(entries[0].mesh, child->Meshes()[0]);
  EXPECT_EQ(entries[0].world, Matrix4::Translation(105, 10, 200));
  EXPECT_EQ(entries[1].mesh, shown->Meshes()[0]);
  EXPECT_EQ(entries[1].world, Matrix4::Translation(100, 10, 200));
  // The entry box is the mesh's box in world space; the group's box holds
  // both.
  EXPECT_NEAR(entries[0].box.Center().x, 105.0f, 1e-4f);
  EXPECT_NEAR(groups.Groups()[0]->box.min.x, 99.0f, 1e-4f);
  EXPECT_NEAR(groups.Groups()[0]->box.max.x, 106.0f, 1e-4f);
}

TEST_F(RenderBatchGroupsTest, AModelWhoseLightMapsAreNotReadyAddsNothing) {
  // A skinned mesh never has its light map ready.
  std::unique_ptr<Mesh> skinned = MakeMesh(3);
  skinned->SetSkinWeights(std::vector<SkinWeight>(3));
  std::unique_ptr<Model> model =
      MakeModel({MakePart(QStringLiteral("a"), One(MakeMesh(3))),
                 MakePart(QStringLiteral("b"), One(std::move(skinned)))});
  EXPECT_FALSE(groups.AddModel(*model));
  EXPECT_TRUE(groups.IsEmpty());
}

// ---- Billboards.

TEST_F(RenderBatchGroupsTest, ABillboardKeepsItsReferencePointSizeAndCornersInOneVertexEach) {
  struct Case {
    const char* name;
    int kind;
    bool colours;
    bool mirrorU;
    int billboardKind;
    float halfWidth;
  };
  const Case cases[] = {
      {"unlit picture", 23, false, false, BatchGroups::kBillboardKind, 30},
      {"vertex-lit model", 1, true, false, BatchGroups::kVertexLitBillboardKind, 30},
      {"vertex-lit picture", 24, true, false, BatchGroups::kVertexLitBillboardKind, 30},
      {"vertex-lit kind without colours", 1, false, false, BatchGroups::kBillboardKind, 30},
      {"colours of another kind", 0, true, false, BatchGroups::kBillboardKind, 30},
      {"mirrored picture", 23, false, true, BatchGroups::kBillboardKind, -30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BatchGroups batch;
    // A 60 x 80 picture under a part matrix that moves it to (10, 5, 20).
    Part* card =
        MakePart(QStringLiteral("card"), One(MakeQuad(60, 80, c.kind, c.colours, c.mirrorU)),
                 Matrix4::Translation(10, 5, 20));
    std::unique_ptr<Model> model = MakeModel({card});
    ASSERT_TRUE(batch.AddBillboard(*model));
    ASSERT_EQ(batch.Groups().size(), 1u);
    const BatchGroup& group = *batch.Groups()[0];
    ASSERT_EQ(group.billboardSets.size(), 1u);
    const BillboardSet& set = group.billboardSets[0];
    EXPECT_EQ(set.material.RenderKind(), c.billboardKind);
    ASSERT_EQ(set.vertices.size(), 4u);
    const Mesh& quad = *card->Meshes()[0];
    for (int i = 0; i < 4; ++i) {
      const Vertex& v = set.vertices[i];
      EXPECT_EQ(Point3(v.x, v.y, v.z), Point3(10, 5, 20)) << i;  // the bottom middle
      EXPECT_FLOAT_EQ(v.nx, c.halfWidth);
      EXPECT_FLOAT_EQ(v.ny, 80.0f);
      EXPECT_FLOAT_EQ(v.nz, 1.0f);  // upright
      EXPECT_EQ(v.u, quad.Vertices()->Data()[i].u);
      EXPECT_EQ(v.v, quad.Vertices()->Data()[i].v);
      EXPECT_EQ(set.colours[i], c.colours ? quad.ColourStream()->Data()[i] : 0xFFFFFFFFu);
    }
    EXPECT_NEAR(group.box.min.y, 5.0f, 1e-4f);
    EXPECT_NEAR(group.box.max.y, 85.0f, 1e-4f);
    EXPECT_NEAR(group.box.max.x - group.box.min.x, 60.0f, 1e-4f);
  }
}

TEST_F(RenderBatchGroupsTest, AModelWithoutASingleQuadPartAddsNoBillboard) {
  // Two meshes in the part, and a part whose one mesh is not a quad.
  std::vector<std::unique_ptr<Mesh>> two;
  two.push_back(MakeQuad(10, 10, 23, false));
  two.push_back(MakeQuad(10, 10, 23, false));
  std::unique_ptr<Model> model = MakeModel({MakePart(QStringLiteral("pair"), std::move(two)),
                                            MakePart(QStringLiteral("fan"), One(MakeMesh(5)))});
  EXPECT_FALSE(groups.AddBillboard(*model));
  EXPECT_TRUE(groups.IsEmpty());
}

TEST_F(RenderBatchGroupsTest, TenThousandBillboardsOfOneMaterialMakeTwoMeshesThenOne) {
  std::unique_ptr<Model> model =
      MakeModel({MakePart(QStringLiteral("card"), One(MakeQuad(20, 30, 23, false)))});
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(groups.AddBillboard(*model));
  ASSERT_EQ(groups.Groups().size(), 1u);
  const BatchGroup& group = *groups.Groups()[0];

  groups.MakeBillboardMeshes();
  EXPECT_TRUE(group.billboardSets.empty());
  ASSERT_EQ(group.entries.size(), 2u);
  EXPECT_EQ(group.entries[0].mesh->VertexCount(), 32000);
  EXPECT_EQ(group.entries[1].mesh->VertexCount(), 8000);
  for (const BatchEntry& entry : group.entries) {
    EXPECT_TRUE(group.Owns(entry.mesh));
    EXPECT_EQ(entry.world, Matrix4());
    EXPECT_EQ(entry.mesh->TransparencyMode(), 0);
    EXPECT_NE(entry.mesh->ColourStream(), nullptr);
    EXPECT_EQ(entry.mesh->Material().RenderKind(), BatchGroups::kBillboardKind);
  }
  const Mesh& second = *group.entries[1].mesh;
  EXPECT_EQ(second.IndexCount(), 2000 * 6);
  const uint16_t* index = second.Indices()->Data();
  EXPECT_EQ(std::vector<uint16_t>(index + 6, index + 12),
            (std::vector<uint16_t>{4, 5, 7, 5, 6, 7}));

  // Both draw alike: merging makes one mesh of all 40000 vertices, and the
  // group keeps only that one.
  int total = 0;
  groups.MergeGroup(*groups.Groups()[0], total);
  ASSERT_EQ(group.entries.size(), 1u);
  EXPECT_EQ(group.entries[0].mesh->VertexCount(), 40000);
  EXPECT_EQ(group.meshes.size(), 1u);
  EXPECT_EQ(total, 40000);
}

// ---- Merging.

TEST_F(RenderBatchGroupsTest, MeshesThatDrawAlikeMergeIntoOneWorldSpaceMesh) {
  Mesh* made[3];
  for (int i = 0; i < 3; ++i) {
    made[i] = &Keep(MakeMesh(1000));
    groups.AddMesh(*made[i], Matrix4::Translation(static_cast<float>(i) * 10, 0, 0));
  }
  // The fourth would bring the run above 65000 vertices.
  Mesh& large = Keep(MakeMesh(63000));
  groups.AddMesh(large, Matrix4::Translation(0, 0, 50));
  groups.Finish();

  ASSERT_EQ(groups.Groups().size(), 1u);
  const BatchGroup& group = *groups.Groups()[0];
  ASSERT_EQ(group.entries.size(), 2u);
  const BatchEntry& merged = group.entries[0];
  EXPECT_EQ(merged.mesh->VertexCount(), 3000);
  EXPECT_EQ(merged.mesh->IndexCount(), 3 * made[0]->IndexCount());
  EXPECT_EQ(merged.world, Matrix4());
  EXPECT_TRUE(group.Owns(merged.mesh));
  EXPECT_EQ(merged.mesh->TransparencyMode(), 0);
  // The second mesh's first vertex, moved into the world.
  const Vertex& v = merged.mesh->Vertices()->Data()[1000];
  const Vertex& source = made[1]->Vertices()->Data()[0];
  EXPECT_FLOAT_EQ(v.x, source.x + 10);
  EXPECT_NEAR(merged.box.min.x, -1.0f, 1e-4f);
  EXPECT_NEAR(merged.box.max.x, 21.0f, 1e-3f);
  // The large mesh stays as it was.
  EXPECT_EQ(group.entries[1].mesh, &large);
  EXPECT_EQ(group.entries[1].world, Matrix4::Translation(0, 0, 50));
  EXPECT_EQ(groups.MergedVertices(), 3000);
}

TEST_F(RenderBatchGroupsTest, MeshesThatDrawDifferentlyAreSortedTogetherButNotMerged) {
  // Alternating kinds sort into two runs that each merge; a transparent
  // mesh and a mesh with a colour stream among opaque ones stay apart.
  struct Case {
    const char* name;
    std::vector<std::pair<int, bool>> meshes;  // kind, colour stream
    std::vector<int> vertexCounts;             // of the entries after the build
  };
  const Case cases[] = {
      {"two kinds interleaved",
       {{kOpaqueKind, false}, {kPhongKind, false}, {kOpaqueKind, false}, {kPhongKind, false}},
       {20, 20}},
      {"transparent", {{kGlassKind, false}, {kGlassKind, false}}, {10, 10}},
      {"colour stream", {{kOpaqueKind, true}, {kOpaqueKind, false}}, {10, 10}},
      {"single", {{kOpaqueKind, false}}, {10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BatchGroups batch;
    for (auto [kind, colours] : c.meshes)
      batch.AddMesh(Keep(MakeMesh(10, kind, colours)), Matrix4());
    batch.Finish();
    ASSERT_EQ(batch.Groups().size(), 1u);
    std::vector<int> counts;
    for (const BatchEntry& entry : batch.Groups()[0]->entries)
      counts.push_back(entry.mesh->VertexCount());
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, c.vertexCounts);
  }
}

TEST_F(RenderBatchGroupsTest, NothingMoreIsMergedOnceTheBatchTotalIsReached) {
  for (int i = 0; i < 2; ++i) groups.AddMesh(Keep(MakeMesh(1000)), Matrix4());
  int total = BatchGroups::kMaxMergedVertices - 1500;
  groups.MergeGroup(*groups.Groups()[0], total);
  EXPECT_EQ(groups.Groups()[0]->entries.size(), 2u);
  EXPECT_EQ(total, BatchGroups::kMaxMergedVertices - 1500);
}

// ---- Plants with picture cards.

const QString kCard = QStringLiteral("data\\plant_picture\\Boxwood.tga");

// A plant-like model: one mesh scaled to 10 x 30 x 10 inches, standing on
// (x, 0, z).
std::unique_ptr<Model> MakePlantModel(float x, float z) {
  return MakeModel({MakePart(QStringLiteral("leaves"), One(MakeMesh(3)))},
                   Matrix4::Scaling(5, 30, 5) * Matrix4::Translation(x, 0, z));
}

TEST_F(RenderBatchGroupsTest, AModelWithACardGoesIntoADetailCellWithItsCardOnItsFootprint) {
  std::unique_ptr<Model> model = MakePlantModel(100, 200);
  ASSERT_TRUE(groups.AddModelWithCard(*model, kCard));
  EXPECT_TRUE(groups.Groups().empty());
  ASSERT_EQ(groups.Cells().size(), 1u);
  const DetailCell& cell = *groups.Cells()[0];
  ASSERT_EQ(cell.models.entries.size(), 1u);
  EXPECT_EQ(cell.models.entries[0].mesh, model->RootPart()->Children()[0]->Meshes()[0]);
  EXPECT_NEAR(cell.largest, 30.0f, 1e-4f);
  ASSERT_EQ(cell.cards.billboardSets.size(), 1u);
  const BillboardSet& set = cell.cards.billboardSets[0];
  EXPECT_EQ(set.material.RenderKind(), BatchGroups::kBillboardKind);
  ASSERT_EQ(set.vertices.size(), 4u);
  for (const Vertex& v : set.vertices) {
    // Every corner holds the middle of the bottom: the card's width is the
    // model's, its height the model's, and it stands upright.
    EXPECT_NEAR(v.x, 100.0f, 1e-4f);
    EXPECT_NEAR(v.y, 0.0f, 1e-4f);
    EXPECT_NEAR(v.z, 200.0f, 1e-4f);
    EXPECT_NEAR(v.nx, 5.0f, 1e-4f);
    EXPECT_NEAR(v.ny, 30.0f, 1e-4f);
    EXPECT_NEAR(v.nz, 1.0f, 1e-4f);
  }
  EXPECT_NEAR(cell.box.max.y, 30.0f, 1e-4f);
  // Without a card it is an ordinary model.
  std::unique_ptr<Model> plain = MakePlantModel(0, 0);
  ASSERT_TRUE(groups.AddModelWithCard(*plain, QString()));
  EXPECT_EQ(groups.Groups().size(), 1u);
  EXPECT_EQ(groups.Cells().size(), 1u);
}

TEST_F(RenderBatchGroupsTest, AModelJoinsTheNearestCellWithinTenFeetElseStartsOne) {
  const struct {
    const char* name;
    float inches;
    size_t cells;
  } cases[] = {
      {"9 feet", 108, 1}, {"9.9 feet", 119, 1}, {"10.1 feet", 121, 2}, {"30 feet", 360, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BatchGroups batch;
    std::unique_ptr<Model> first = MakePlantModel(0, 0);
    std::unique_ptr<Model> second = MakePlantModel(c.inches, 0);
    ASSERT_TRUE(batch.AddModelWithCard(*first, kCard));
    ASSERT_TRUE(batch.AddModelWithCard(*second, kCard));
    EXPECT_EQ(batch.Cells().size(), c.cells);
  }
}

TEST_F(RenderBatchGroupsTest, ACellsCardsBecomeOneBillboardMeshAndItsModelsMerge) {
  std::vector<std::unique_ptr<Model>> models;
  for (int i = 0; i < 3; ++i) {
    models.push_back(MakePlantModel(static_cast<float>(i) * 20, 0));
    ASSERT_TRUE(groups.AddModelWithCard(*models.back(), kCard));
  }
  groups.Finish();
  ASSERT_EQ(groups.Cells().size(), 1u);
  const DetailCell& cell = *groups.Cells()[0];
  ASSERT_EQ(cell.cards.entries.size(), 1u);
  EXPECT_EQ(cell.cards.entries[0].mesh->VertexCount(), 12);
  EXPECT_TRUE(cell.cards.billboardSets.empty());
  ASSERT_EQ(cell.models.entries.size(), 1u);
  EXPECT_EQ(cell.models.entries[0].mesh->VertexCount(), 9);
  EXPECT_EQ(groups.MergedVertices(), 9);
}

TEST(RenderBatchCards, ACardSufficesBelowItsProjectedHeight) {
  // A 30-inch model seen with a focal length of 1000 pixels is 30 pixels
  // high at 1000 inches.
  const struct {
    float distance;
    float cardPixels;
    bool card;
  } cases[] = {{500, 24, false}, {1000, 24, false}, {1300, 24, true},
               {1300, 96, true}, {300, 96, false},  {0, 96, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " inches, " << c.cardPixels << " pixels");
    EXPECT_EQ(BatchGroups::CardSuffices(30, c.distance, 1000, c.cardPixels), c.card);
  }
}

// ---- Drawing.

class RenderBatchDrawTest : public RenderBatchGroupsTest {
 protected:
  // Looking from the origin along +z through a narrow view (about 200
  // inches to either side at 2000 inches).
  void SetUp() override {
    RenderBatchGroupsTest::SetUp();
    MakeLookAtMatrix(view_, Point3(0, 0, 0), Point3(0, 0, 100), Point3(0, 1, 0));
    MakePerspectiveMatrix(projection_, 0.2f, 1.0f, 1.0f, 100000.0f);
  }
  int DrawCount() const { return static_cast<int>(device.CallsNamed("DrawIndexedList").size()); }

  Matrix4 view_;
  Matrix4 projection_;
};

TEST_F(RenderBatchDrawTest, OnlyGroupsAndEntriesThatMayBeVisibleAreDrawn) {
  // A group ahead (two entries of different kinds, one of them off to the
  // side outside the view) and a group behind the eye.
  groups.AddMesh(Keep(MakeMesh(3)), Matrix4::Translation(0, 0, 2000));
  groups.AddMesh(Keep(MakeMesh(3, kPhongKind)), Matrix4::Translation(500, 0, 2000));
  groups.AddMesh(Keep(MakeMesh(3)), Matrix4::Translation(0, 0, -3000));
  groups.Finish();
  ASSERT_EQ(groups.Groups().size(), 2u);
  ASSERT_EQ(groups.Groups()[0]->entries.size(), 2u);

  RenderContext context(view_, projection_);
  device.ClearCalls();
  groups.Draw(context);
  const std::vector<DeviceCall> draws = device.CallsNamed("DrawIndexedList");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].matrix, Matrix4::Translation(0, 0, 2000));
}

TEST_F(RenderBatchDrawTest, EachEntryDrawsWithTheCullModeOfItsMatrixAndTheStateIsRestored) {
  // Two unmerged meshes (different kinds) and a mirrored one.
  groups.AddMesh(Keep(MakeMesh(3)), Matrix4::Translation(0, 0, 500));
  groups.AddMesh(Keep(MakeMesh(3, kPhongKind)),
                 Matrix4::Scaling(-1, 1, 1) * Matrix4::Translation(10, 0, 500));
  groups.AddMesh(Keep(MakeMesh(3, kGlassKind)), Matrix4::Translation(0, 0, 510));
  groups.Finish();

  RenderContext context(view_, projection_);
  device.SetCullMode(kCullNone);
  device.ClearCalls();
  groups.Draw(context);

  EXPECT_EQ(DrawCount(), 2);
  // The transparent mesh waits for the end of the pass.
  EXPECT_EQ(context.DeferredCount(), 1u);
  std::vector<int> culls;
  for (const DeviceCall& call : device.CallsNamed("SetCullMode")) culls.push_back(call.ints[0]);
  std::vector<int> expected = {static_cast<int>(kCullCounterClockwise),
                               static_cast<int>(kCullClockwise), static_cast<int>(kCullNone)};
  // Entries are drawn in material order; the mirrored one has the phong
  // kind, which sorts after the plain model.
  EXPECT_EQ(culls, expected);
  EXPECT_FALSE(device.InPass());
  EXPECT_EQ(device.GetCullMode(), kCullNone);
  // After the batch: the identity world matrix and an opaque white colour.
  EXPECT_EQ(context.WorldMatrix(), Matrix4());
  const std::vector<DeviceCall> colours = device.CallsNamed("SetDiffuseColor");
  ASSERT_FALSE(colours.empty());
  EXPECT_EQ(std::vector<float>(colours.back().floats, colours.back().floats + 4),
            (std::vector<float>{1, 1, 1, 1}));
  context.FlushDeferred();
}

// Each group draws from unset inputs: what the device was handed between
// two groups (here another colour, as another group's cards or an object
// drawing itself hands it) does not stay on the next group's meshes.
TEST_F(RenderBatchDrawTest, EveryGroupHandsTheDeviceItsMaterialAgain) {
  // Two groups of the same material, 100 feet apart, ahead of the eye.
  groups.AddMesh(Keep(MakeMesh(3)), Matrix4::Translation(0, 0, 1000));
  groups.AddMesh(Keep(MakeMesh(3)), Matrix4::Translation(0, 0, 2200));
  groups.Finish();
  ASSERT_EQ(groups.Groups().size(), 2u);

  RenderContext context(view_, projection_);
  device.ClearCalls();
  groups.Draw(context);
  // Before every draw, since the previous pass ended, the kind and the
  // colour of the material.
  int draws = 0;
  bool kind = false;
  bool colour = false;
  for (const DeviceCall& call : device.calls) {
    if (call.name == "EndPass") kind = colour = false;
    if (call.name == "SetRenderKind") kind = true;
    if (call.name == "SetDiffuseColor") colour = true;
    if (call.name != "DrawIndexedList") continue;
    ++draws;
    EXPECT_TRUE(kind) << "draw " << draws;
    EXPECT_TRUE(colour) << "draw " << draws;
  }
  EXPECT_EQ(draws, 2);
}

// The visible groups, and then the visible cells, are drawn nearest first
// (the depth test then spares what stands behind), whatever the order of
// the build.
TEST_F(RenderBatchDrawTest, GroupsAndCellsAreDrawnNearestFirst) {
  // Three groups of one triangle, and two cells told apart by their
  // triangles: two far away, four near.
  groups.AddMesh(Keep(MakeMesh(3)), Matrix4::Translation(0, 0, 5000));
  groups.AddMesh(Keep(MakeMesh(3)), Matrix4::Translation(0, 0, 1000));
  groups.AddMesh(Keep(MakeMesh(3)), Matrix4::Translation(0, 0, 3000));
  auto plant = [](int vertices, float z) {
    return MakeModel({MakePart(QStringLiteral("leaves"), One(MakeMesh(vertices)))},
                     Matrix4::Scaling(5, 30, 5) * Matrix4::Translation(0, 0, z));
  };
  std::unique_ptr<Model> far = plant(4, 2600);
  std::unique_ptr<Model> near = plant(6, 1400);
  ASSERT_TRUE(groups.AddModelWithCard(*far, kCard));
  ASSERT_TRUE(groups.AddModelWithCard(*near, kCard));
  groups.Finish();
  ASSERT_EQ(groups.Groups().size(), 3u);
  ASSERT_EQ(groups.Cells().size(), 2u);

  // The models, not their cards.
  const AccessoryDetailQuery previous = SetAccessoryDetailQuery([] { return false; });
  RenderContext context(view_, projection_);
  device.ClearCalls();
  groups.Draw(context);
  SetAccessoryDetailQuery(previous);
  std::vector<float> depths;
  std::vector<int> triangles;
  for (const DeviceCall& call : device.CallsNamed("DrawIndexedList")) {
    depths.push_back(call.matrix(3, 2));
    triangles.push_back(call.ints[3]);
  }
  // The groups' meshes under their own matrices, then the cells.
  ASSERT_EQ(depths.size(), 5u);
  EXPECT_EQ(std::vector<float>(depths.begin(), depths.begin() + 3),
            (std::vector<float>{1000, 3000, 5000}));
  EXPECT_EQ(triangles, (std::vector<int>{1, 1, 1, 4, 2}));
}

TEST_F(RenderBatchDrawTest, ADetailCellShowsItsCardsOnlyFarAwayInAPerspectiveWithDetailOn) {
  std::unique_ptr<Model> near = MakePlantModel(0, 1000);
  std::unique_ptr<Model> far = MakePlantModel(0, 20000);
  ASSERT_TRUE(groups.AddModelWithCard(*near, kCard));
  ASSERT_TRUE(groups.AddModelWithCard(*far, kCard));
  groups.Finish();
  ASSERT_EQ(groups.Cells().size(), 2u);
  device.SetViewport(ScreenRect(0, 0, 1000, 1000));
  Matrix4 ortho;
  MakeOrthoMatrix(ortho, 5000.0f, 1.0f, 1.0f, 100000.0f);

  // The render kinds drawn, in order.
  auto drawnKinds = [&](const Matrix4& projection) {
    RenderContext context(view_, projection);
    device.ClearCalls();
    groups.Draw(context);
    std::vector<int> kinds;
    for (const DeviceCall& call : device.CallsNamed("DrawIndexedList")) {
      kinds.push_back(static_cast<int>(call.floats[0]));
    }
    return kinds;
  };
  const int card = BatchGroups::kBillboardKind;
  // The far model is 7.5 pixels high: its card. The near one 150.
  EXPECT_EQ(drawnKinds(projection_), (std::vector<int>{kOpaqueKind, card}));
  // Not in a parallel projection.
  EXPECT_EQ(drawnKinds(ortho), (std::vector<int>{kOpaqueKind, kOpaqueKind}));
  // Nor while the distance level of detail is off.
  const AccessoryDetailQuery previous = SetAccessoryDetailQuery([] { return false; });
  EXPECT_EQ(drawnKinds(projection_), (std::vector<int>{kOpaqueKind, kOpaqueKind}));
  SetAccessoryDetailQuery(previous);
}

TEST_F(RenderBatchDrawTest, TheMakerDeclinesTheSoftwareRendererAndNoDevice) {
  BatchGroupsMaker maker;
  EXPECT_NE(maker.MakeGroups(), nullptr);
  device.SetLowEnd(true);
  EXPECT_EQ(maker.MakeGroups(), nullptr);
  device.SetLowEnd(false);
  SetDevice(nullptr);
  EXPECT_EQ(maker.MakeGroups(), nullptr);
  SetDevice(&device);
}

}  // namespace
