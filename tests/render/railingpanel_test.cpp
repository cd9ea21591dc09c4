// The railing section builder's baluster panels and post caps: a baluster
// model wider than it is tall is one panel stretched between the post
// faces (climbing with a sloped run, its texture keeping its size), a tall
// one stays a repeated baluster; the wooden parts of a post cap take the
// posts' material.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "render/deckrailing.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

// A model of one box of the size, standing on y = 0, its material named.
void MakeBoxModel(Model& model, const Point3& size, const QString& materialName) {
  model.MakeEmpty();
  auto* root = new Part(QString(), &model);
  model.SetRootPart(root);
  MeshBuilder builder(true);
  BoundingBox box(Point3(-size.x * 0.5f, 0, -size.z * 0.5f),
                  Point3(size.x * 0.5f, size.y, size.z * 0.5f));
  builder.AddBox(box, Matrix4(), 1.0f / 12.0f, true, true, 0.0f);
  RenderMaterial material;
  material.SetName(materialName);
  root->AddBuiltMesh(builder, material, true);
}

BoundingBox BoundsOf(const std::vector<Mesh*>& meshes) {
  BoundingBox box;
  box.Clear();
  for (const Mesh* mesh : meshes)
    if (mesh->Vertices())
      for (const Vertex& v : mesh->Vertices()->Items()) box.Extend(Point3(v.x, v.y, v.z));
  return box;
}

class RailingPanelTest : public testing::Test {
 protected:
  void SetUp() override { previous_ = SetDevice(&device_); }
  void TearDown() override { SetDevice(previous_); }

  // Builds a section from (0, 10, 0) to the end point with posts at both
  // ends into a fresh target; returns the target's own meshes (not those
  // of child parts).
  std::vector<Mesh*> Build(const Point3& end, Model* baluster, Model* cap = nullptr) {
    target_.MakeEmpty();
    part_ = new Part(QString(), &target_);
    target_.SetRootPart(part_);
    DeckRailingSection section;
    section.points = {Point3(0, 10, 0), end};
    section.normals = {Point3(0, 0, -1), Point3(0, 0, -1)};
    section.mitres = {1.0f, 1.0f};
    section.postMaterial = &post_;
    section.balusterMaterial = &bars_;
    section.balusterModel = baluster;
    section.capModel = cap;
    section.endPost = true;
    DeckRailingBuilder builder(nullptr, nullptr);
    builder.Build(section, *part_);
    balusters_ = builder.Balusters();
    return part_->Meshes();
  }

  FakeApp app_;
  NullDevice device_;
  Device* previous_ = nullptr;
  Model target_{QStringLiteral("Railing")};
  Part* part_ = nullptr;
  RenderMaterial post_;
  RenderMaterial bars_;
  std::vector<Point3> balusters_;
};

TEST_F(RailingPanelTest, AWideBalusterModelIsOnePanelBetweenThePostFaces) {
  Model lattice(QStringLiteral("Lattice"));
  MakeBoxModel(lattice, Point3(24, 12, 1), QStringLiteral("lattice"));
  const std::vector<Mesh*> meshes = Build(Point3(96, 10, 0), &lattice);
  std::vector<Mesh*> panel;
  for (Mesh* mesh : meshes)
    if (mesh->Material().Name() == QLatin1String("lattice")) panel.push_back(mesh);
  ASSERT_EQ(panel.size(), 1u);
  EXPECT_TRUE(balusters_.empty()) << "no repeated balusters besides the panel";
  // From post face to post face (posts 3.5 wide), from the bottom rail's
  // top (3.5 above the run) to the top rail (36).
  const BoundingBox box = BoundsOf(panel);
  EXPECT_NEAR(box.min.x, 1.75f, 0.01f);
  EXPECT_NEAR(box.max.x, 96.0f - 1.75f, 0.01f);
  EXPECT_NEAR(box.min.y, 10.0f + 3.5f, 0.01f);
  EXPECT_NEAR(box.max.y, 10.0f + 36.0f, 0.01f);
  EXPECT_NEAR(box.max.z - box.min.z, 1.0f, 0.01f);
  // The texture keeps its size: stretched 92.5 / 24 times along the run,
  // it repeats that much more often.
  float maxU = -1e9f, minU = 1e9f;
  for (const Vertex& v : panel[0]->Vertices()->Items()) {
    maxU = std::max(maxU, v.u);
    minU = std::min(minU, v.u);
  }
  EXPECT_NEAR(maxU - minU, 24.0f / 12.0f * (92.5f / 24.0f), 0.01f);
}

TEST_F(RailingPanelTest, APanelOnASlopedRunClimbsWithIt) {
  Model lattice(QStringLiteral("Lattice"));
  MakeBoxModel(lattice, Point3(24, 12, 1), QStringLiteral("lattice"));
  const std::vector<Mesh*> meshes = Build(Point3(96, 58, 0), &lattice);
  std::vector<Mesh*> panel;
  for (Mesh* mesh : meshes)
    if (mesh->Material().Name() == QLatin1String("lattice")) panel.push_back(mesh);
  ASSERT_EQ(panel.size(), 1u);
  // Half a rise per inch: every vertex lies between the two rail lines.
  for (const Vertex& v : panel[0]->Vertices()->Items()) {
    const float run = 10.0f + v.x * 0.5f;
    EXPECT_GE(v.y, run + 3.5f - 0.01f);
    EXPECT_LE(v.y, run + 36.0f + 0.01f);
  }
  const BoundingBox box = BoundsOf(panel);
  EXPECT_NEAR(box.min.y, 10.0f + 1.75f * 0.5f + 3.5f, 0.05f);
  EXPECT_NEAR(box.max.y, 58.0f - 1.75f * 0.5f + 36.0f, 0.05f);
}

TEST_F(RailingPanelTest, ATallBalusterModelIsRepeated) {
  Model bar(QStringLiteral("Bar"));
  MakeBoxModel(bar, Point3(0.75f, 30, 0.75f), QStringLiteral("bar"));
  Build(Point3(96, 10, 0), &bar);
  EXPECT_GT(balusters_.size(), 1u);
}

TEST_F(RailingPanelTest, WoodenPartsOfAPostCapTakeThePostsMaterial) {
  post_.SetName(QStringLiteral("posts"));
  struct Case {
    const char* material;
    const char* expected;
  };
  for (const Case& c : {Case{"wood", "posts"}, Case{"Wood", "posts"}, Case{"WOOD", "posts"},
                        Case{"brass", "brass"}}) {
    SCOPED_TRACE(c.material);
    Model cap(QStringLiteral("Cap"));
    MakeBoxModel(cap, Point3(4.5f, 2, 4.5f), QString::fromLatin1(c.material));
    const std::vector<Mesh*> meshes = Build(Point3(96, 10, 0), nullptr, &cap);
    // The caps sit on the posts' tops, above the rails.
    bool found = false;
    for (Mesh* mesh : meshes) {
      if (mesh->Material().Name() != QLatin1String(c.expected)) continue;
      if (BoundsOf({mesh}).min.y < 10.0f + 36.0f) continue;
      found = true;
    }
    EXPECT_TRUE(found);
  }
}

}  // namespace
