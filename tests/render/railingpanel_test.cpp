// The railing run builder: post heights (capped, capless, on a slope), the
// baluster and support-block counts and places along the run, balusters on
// level and sloped runs, a baluster model wider than tall stretched once as
// a panel between the posts (climbing with a sloped run, its texture
// keeping its size), and the wooden parts of a post cap taking the posts'
// material.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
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
#include "support/deckrailinglibrary.h"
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
  void SetUp() override {
    previous_ = SetDevice(&device_);
    post_.SetName(QStringLiteral("posts"));
    bars_.SetName(QStringLiteral("bars"));
    rail_.SetName(QStringLiteral("rails"));
  }
  void TearDown() override { SetDevice(previous_); }

  // Builds a run from (0, 10, 0) to the end point with posts at both ends
  // into a fresh target (profile sets only when asked for); returns the
  // target's own meshes (not those of child parts).
  std::vector<Mesh*> Build(const Point3& end, Model* baluster, Model* cap = nullptr,
                           const std::function<void(DeckRailingSection&)>& adjust = {},
                           bool profiles = false) {
    target_.MakeEmpty();
    part_ = new Part(QString(), &target_);
    target_.SetRootPart(part_);
    DeckRailingSection section;
    section.points = {Point3(0, 10, 0), end};
    section.normals = {Point3(0, 0, -1), Point3(0, 0, -1)};
    section.mitres = {1.0f, 1.0f};
    section.postMaterial = &post_;
    section.balusterMaterial = &bars_;
    section.bottomRailMaterial = &rail_;
    section.topRailMaterial = &rail_;
    section.balusterModel = baluster;
    section.capModel = cap;
    section.endPost = true;
    if (adjust) adjust(section);
    RailingBuilder builder = profiles ? RailingBuilder() : RailingBuilder(nullptr, nullptr);
    length_ = builder.BuildRun(section, *part_);
    balusters_ = builder.Balusters();
    posts_ = builder.Posts();
    return part_->Meshes();
  }

  std::vector<Mesh*> MeshesOf(const char* material) const {
    std::vector<Mesh*> out;
    for (Mesh* mesh : part_->Meshes())
      if (mesh->Material().Name() == QLatin1String(material)) out.push_back(mesh);
    return out;
  }

  FakeApp app_;
  NullDevice device_;
  Device* previous_ = nullptr;
  Model target_{QStringLiteral("Railing")};
  Part* part_ = nullptr;
  RenderMaterial post_;
  RenderMaterial bars_;
  RenderMaterial rail_;
  float length_ = 0.0f;
  std::vector<Point3> balusters_;
  std::vector<RailingBuilder::PostInfo> posts_;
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
  // From post face to post face (3.5 posts built 3.7 wide), from the
  // bottom rail's top (4 above the run) to the top rail (36).
  const BoundingBox box = BoundsOf(panel);
  EXPECT_NEAR(box.min.x, 1.85f, 0.01f);
  EXPECT_NEAR(box.max.x, 96.0f - 1.85f, 0.01f);
  EXPECT_NEAR(box.min.y, 10.0f + 4.0f, 0.01f);
  EXPECT_NEAR(box.max.y, 10.0f + 36.0f, 0.01f);
  EXPECT_NEAR(box.max.z - box.min.z, 1.0f, 0.01f);
  // The texture keeps its size: stretched 92.3 / 24 times along the run,
  // it repeats that much more often.
  float maxU = -1e9f, minU = 1e9f;
  for (const Vertex& v : panel[0]->Vertices()->Items()) {
    maxU = std::max(maxU, v.u);
    minU = std::min(minU, v.u);
  }
  EXPECT_NEAR(maxU - minU, 24.0f / 12.0f * (92.3f / 24.0f), 0.01f);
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
    EXPECT_GE(v.y, run + 4.0f - 0.01f);
    EXPECT_LE(v.y, run + 36.0f + 0.01f);
  }
  const BoundingBox box = BoundsOf(panel);
  EXPECT_NEAR(box.min.y, 10.0f + 1.85f * 0.5f + 4.0f, 0.05f);
  EXPECT_NEAR(box.max.y, 58.0f - 1.85f * 0.5f + 36.0f, 0.05f);
}

TEST_F(RailingPanelTest, ATallBalusterModelIsRepeated) {
  Model bar(QStringLiteral("Bar"));
  MakeBoxModel(bar, Point3(0.75f, 30, 0.75f), QStringLiteral("bar"));
  Build(Point3(96, 10, 0), &bar);
  EXPECT_GT(balusters_.size(), 1u);
}

TEST_F(RailingPanelTest, WoodenPartsOfAPostCapTakeThePostsMaterial) {
  struct Case {
    const char* material;
    const char* expected;
  };
  for (const Case& c : {Case{"wood", "posts"}, Case{"Wood", "posts"}, Case{"WOOD", "posts"},
                        Case{"brass", "brass"}}) {
    SCOPED_TRACE(c.material);
    Model cap(QStringLiteral("Cap"));
    MakeBoxModel(cap, Point3(4.5f, 2, 4.5f), QString::fromLatin1(c.material));
    Build(Point3(96, 10, 0), nullptr, &cap);
    // The caps sit on the posts' tops, 2 above the top rail.
    int found = 0;
    for (const Part* child : part_->Children()) {
      ASSERT_EQ(child->Meshes().size(), 1u);
      EXPECT_EQ(child->Meshes()[0]->Material().Name(), QLatin1String(c.expected));
      EXPECT_NEAR(child->GetMatrix().GetTranslation().y, 10.0f + 38.0f, 0.01f);
      ++found;
    }
    EXPECT_EQ(found, 2) << "a cap on each post";
  }
}

// The x centres of the groups of vertices lying more than 2 apart.
std::vector<float> ClusterCentres(const std::vector<Mesh*>& meshes) {
  std::vector<float> xs;
  for (const Mesh* mesh : meshes)
    for (const Vertex& v : mesh->Vertices()->Items()) xs.push_back(v.x);
  std::sort(xs.begin(), xs.end());
  std::vector<float> centres;
  size_t first = 0;
  for (size_t i = 1; i <= xs.size(); ++i) {
    if (i < xs.size() && xs[i] - xs[i - 1] < 2.0f) continue;
    centres.push_back((xs[first] + xs[i - 1]) * 0.5f);
    first = i;
  }
  return centres;
}

TEST_F(RailingPanelTest, TheRunsLengthAlongItsSlope) {
  struct Case {
    const char* name;
    std::vector<Point3> points;
    size_t normals;
    float length;
  };
  const std::vector<Case> cases = {
      {"level", {Point3(0, 10, 0), Point3(96, 10, 0)}, 2, 96.0f},
      {"rising", {Point3(0, 10, 0), Point3(96, 58, 0)}, 2, std::sqrt(96.0f * 96.0f + 48.0f * 48.0f)},
      {"turning", {Point3(0, 10, 0), Point3(40, 10, 0), Point3(40, 10, 30)}, 3, 70.0f},
      {"one point", {Point3(0, 10, 0)}, 1, 0.0f},
      {"side vectors missing", {Point3(0, 10, 0), Point3(96, 10, 0)}, 1, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Mesh*> meshes = Build(Point3(), nullptr, nullptr, [&](DeckRailingSection& s) {
      s.points = c.points;
      s.normals.assign(c.normals, Point3(0, 0, -1));
      s.mitres.assign(c.points.size(), 1.0f);
    });
    EXPECT_NEAR(length_, c.length, 0.001f);
    if (c.length == 0.0f) EXPECT_TRUE(meshes.empty()) << "nothing built";
  }
}

TEST_F(RailingPanelTest, BalustersAreCentredAtEqualStepsAlongTheRun) {
  struct Case {
    float length, width, spacing;
    int count;
  };
  // As many as whole widths plus spacings fit the run, at k x L / (n + 1).
  for (const Case& c : std::vector<Case>{{48, 1.5f, 4, 8},
                                         {96, 1.5f, 4, 17},
                                         {7, 1.5f, 4, 1},
                                         {5, 1.5f, 4, 0},
                                         {96, 0.0f, 0.0f, 0},
                                         {96, -1.0f, 0.5f, 0},
                                         // A damaged spacing builds a bounded number.
                                         {96, 0.0f, 0.0001f, 4096}}) {
    SCOPED_TRACE(testing::Message() << c.length << " " << c.width << " " << c.spacing);
    Build(Point3(c.length, 10, 0), nullptr, nullptr, [&](DeckRailingSection& s) {
      s.balusterWidth = c.width;
      s.balusterSpacing = c.spacing;
    });
    ASSERT_EQ(balusters_.size(), static_cast<size_t>(c.count));
    for (int k = 0; k < c.count; ++k) {
      EXPECT_NEAR(balusters_[k].x, (k + 1) * c.length / (c.count + 1), 0.001f);
      EXPECT_NEAR(balusters_[k].y, 10.0f + 4.0f, 0.001f) << "on the bottom rail";
    }
  }
  // On a slope the steps are measured along it: evenly spread in plan too.
  Build(Point3(96, 58, 0), nullptr);
  const size_t n = balusters_.size();
  ASSERT_EQ(n, 19u);
  for (size_t k = 0; k < n; ++k) {
    const float x = (k + 1) * 96.0f / (n + 1);
    EXPECT_NEAR(balusters_[k].x, x, 0.01f);
    EXPECT_NEAR(balusters_[k].y, 10.0f + x * 0.5f + 4.0f, 0.01f);
  }
}

TEST_F(RailingPanelTest, SupportBlocksUnderTheBottomRail) {
  struct Case {
    float length;
    int count;
  };
  for (const Case& c :
       std::vector<Case>{{36, 0}, {36.1f, 1}, {120, 1}, {193.9f, 1}, {194, 2}, {300, 3}}) {
    SCOPED_TRACE(c.length);
    Build(Point3(c.length, 10, 0), nullptr, nullptr, [&](DeckRailingSection& s) {
      s.supportBlocks = true;
      s.startPost = s.endPost = false;
      s.balusterWidth = 0.0f;
      s.balusterSpacing = 0.0f;
    });
    const std::vector<Mesh*> blocks = MeshesOf("rails");
    if (c.count == 0) {
      EXPECT_TRUE(blocks.empty());
      continue;
    }
    const std::vector<float> centres = ClusterCentres(blocks);
    ASSERT_EQ(centres.size(), static_cast<size_t>(c.count));
    for (int k = 0; k < c.count; ++k)
      EXPECT_NEAR(centres[k], (k + 1) * c.length / (c.count + 1), 0.001f);
    // 1 x 4 x 1, from the run up to the bottom rail.
    const BoundingBox box = BoundsOf(blocks);
    EXPECT_NEAR(box.min.y, 10.0f, 0.001f);
    EXPECT_NEAR(box.max.y, 14.0f, 0.001f);
    EXPECT_NEAR(box.max.z - box.min.z, 1.0f, 0.001f);
  }
  // On a slope the blocks' ends follow it.
  Build(Point3(120, 70, 0), nullptr, nullptr, [&](DeckRailingSection& s) {
    s.supportBlocks = true;
    s.startPost = s.endPost = false;
  });
  const std::vector<Mesh*> blocks = MeshesOf("rails");
  ASSERT_FALSE(blocks.empty());
  for (const Vertex& v : blocks[0]->Vertices()->Items()) {
    const float run = 10.0f + v.x * 0.5f;
    EXPECT_TRUE(std::fabs(v.y - run) < 0.001f || std::fabs(v.y - run - 4.0f) < 0.001f) << v.x;
  }
}

TEST_F(RailingPanelTest, PostHeights) {
  // A 1.5 thick top rail; 5.5 wide it covers the 3.5 posts, 3.5 wide it
  // does not and the posts take their caps.
  struct Case {
    const char* name;
    float topRailWidth;
    bool cap;
    float endY;
    float startTop, endTop;
  };
  const std::vector<Case> cases = {
      {"covered: to the rail's underside", 5.5f, false, 10, 10 + 34.5f, 10 + 34.5f},
      {"capped: 2 above the rail", 3.5f, true, 10, 10 + 38, 10 + 38},
      {"capped, rising: the low post clears the rail", 3.5f, true, 58, 10 + 38 + 0.5f, 58 + 38},
      {"capped, falling", 3.5f, true, -38, 10 + 38, -38 + 38 + 0.5f},
      {"without a cap model, rising", 3.5f, false, 58, 10 + 38, 58 + 38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float half = c.topRailWidth * 0.5f;
    DeckRailingLibrary library({{"nocol_top0", -half, 0.0f, half, 1.5f},
                                {"nocol_bot0", -1.75f, -1.5f, 1.75f, 0.0f}});
    // A cap 5.7 wide overhangs the 3.7 post box by 1 on each side.
    Model cap(QStringLiteral("Cap"));
    MakeBoxModel(cap, Point3(5.7f, 2, 5.7f), QStringLiteral("brass"));
    Build(Point3(96, c.endY, 0), nullptr, c.cap ? &cap : nullptr, {}, true);
    ASSERT_EQ(posts_.size(), 2u);
    EXPECT_NEAR(posts_[0].top.y, c.startTop, 0.01f);
    EXPECT_NEAR(posts_[1].top.y, c.endTop, 0.01f);
    // The posts stand on y = 0, 3.7 square.
    const BoundingBox box = BoundsOf(MeshesOf("posts"));
    EXPECT_NEAR(box.min.y, 0.0f, 0.01f);
    EXPECT_NEAR(box.min.x, -1.85f, 0.05f);
    EXPECT_NEAR(box.max.z - box.min.z, 3.7f, 0.01f);
  }
}

TEST_F(RailingPanelTest, APostWithoutCapIsCutAlongTheSlope) {
  DeckRailingLibrary library;
  Build(Point3(96, 58, 0), nullptr, nullptr, {}, true);
  ASSERT_EQ(posts_.size(), 2u);
  const std::vector<Mesh*> posts = MeshesOf("posts");
  ASSERT_FALSE(posts.empty());
  int tops = 0;
  for (const Vertex& v : posts[0]->Vertices()->Items()) {
    if (v.y < 30.0f) continue;
    // The top of either post lies in the plane of the slope through its
    // centre.
    const Point3& centre = v.x < 48.0f ? posts_[0].top : posts_[1].top;
    EXPECT_NEAR(v.y, centre.y + (v.x - centre.x) * 0.5f, 0.01f) << v.x;
    ++tops;
  }
  EXPECT_GT(tops, 0);
}

TEST_F(RailingPanelTest, BalusterModelsOnLevelAndSlopedRuns) {
  Model bar(QStringLiteral("Bar"));
  MakeBoxModel(bar, Point3(0.75f, 30, 0.75f), QStringLiteral("bar"));
  // Level: one shared copy in a child part per baluster, stretched from
  // the bottom rail to the top rail.
  Build(Point3(96, 10, 0), &bar);
  ASSERT_EQ(balusters_.size(), 17u);
  ASSERT_EQ(part_->Children().size(), balusters_.size());
  EXPECT_TRUE(MeshesOf("bar").empty());
  for (size_t k = 0; k < balusters_.size(); ++k) {
    const Part* child = part_->Children()[k];
    ASSERT_EQ(child->Meshes().size(), 1u);
    EXPECT_EQ(child->Meshes()[0]->Vertices(), bar.RootPart()->Meshes()[0]->Vertices())
        << "shares the model's vertices";
    BoundingBox box;
    box.Clear();
    child->Meshes()[0]->AddTransformedBounds(child->GetMatrix(), box, true);
    EXPECT_NEAR(box.min.y, 10.0f + 4.0f, 0.01f);
    EXPECT_NEAR(box.max.y, 10.0f + 36.0f, 0.01f);
    EXPECT_NEAR((box.min.x + box.max.x) * 0.5f, balusters_[k].x, 0.01f);
    EXPECT_NEAR(box.max.x - box.min.x, 1.5f, 0.01f) << "the baluster width";
  }
  // Sloped: copies of their own in the target, their ends on the rails'
  // lines, nothing beyond them.
  Build(Point3(96, 58, 0), &bar);
  EXPECT_TRUE(part_->Children().empty());
  const std::vector<Mesh*> bars = MeshesOf("bar");
  ASSERT_EQ(bars.size(), balusters_.size());
  for (const Mesh* mesh : bars) {
    float lowest = 1e9f, highest = -1e9f;
    for (const Vertex& v : mesh->Vertices()->Items()) {
      const float run = 10.0f + v.x * 0.5f;
      EXPECT_GE(v.y, run + 4.0f - 0.01f);
      EXPECT_LE(v.y, run + 36.0f + 0.01f);
      lowest = std::min(lowest, v.y - run);
      highest = std::max(highest, v.y - run);
    }
    EXPECT_NEAR(lowest, 4.0f, 0.01f);
    EXPECT_NEAR(highest, 36.0f, 0.01f);
  }
}

TEST_F(RailingPanelTest, PostTrimsStandAtThePostsFeetInThePostsMaterial) {
  Model trim(QStringLiteral("Trim"));
  MakeBoxModel(trim, Point3(5, 3, 5), QStringLiteral("brass"));
  Build(Point3(96, 10, 0), nullptr, nullptr, [&](DeckRailingSection& s) {
    s.trimModel = &trim;
    s.postBottom = -6.0f;
  });
  ASSERT_EQ(part_->Children().size(), 2u);
  const float xs[] = {0.0f, 96.0f};
  for (size_t k = 0; k < 2; ++k) {
    const Part* child = part_->Children()[k];
    ASSERT_EQ(child->Meshes().size(), 1u);
    EXPECT_EQ(child->Meshes()[0]->Material().Name(), QLatin1String("posts"));
    const Point3 at = child->GetMatrix().GetTranslation();
    EXPECT_NEAR(at.x, xs[k], 0.001f);
    EXPECT_NEAR(at.y, -6.0f, 0.001f);
  }
}

}  // namespace
