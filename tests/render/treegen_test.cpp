// The tree generator: the trunk's rings and mesh, the branches' heights,
// headings and tilts, the foliage at the branch variants' attachment
// points, the three random streams and the generator state left as found.
// The branch and foliage models are the test's own, small and exact.
#include "render/treegen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/meshstorage.h"
#include "geometry/random.h"
#include "objects/plants/treeparams.h"
#include "render/mesh.h"
#include "render/meshbuilder.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendermaterial.h"
#include "support/fakeapp.h"

namespace {

// Grows trees from small hand-made branch and foliage models and compares the resulting parts,
// matrices and vertices with numbers that can be worked out on paper. The fixture installs a null
// device and then fills the two source models; Grow empties the target model and hands both
// sources to GenerateTree. BranchParts and AllVertices read the grown tree back, the first through
// the part named "Foliage", the second through the collected meshes. Tests that need different
// sources rebuild the fixture's models before growing, or call GenerateTree directly with models
// of their own. Where an exact value is expected, minimum and maximum are set equal so that the
// random draw has no room.
constexpr float kPi = 3.14159265f;

// Returns a bare pointer released from the builder's owner, so the caller has to place it: AddPart
// hands it to a part, other callers wrap it in a unique_ptr.
Mesh* BoxMesh(const Point3& low, const Point3& high) {
  MeshBuilder builder(false);
  builder.AddBox(BoundingBox(low, high), Matrix4(), 1.0f, true, true, 0.0f);
  return builder.MakeMesh(RenderMaterial(), true).release();
}

// One triangle whose vertex mean is `at` and whose normal (by the index
// order) is +y.
Mesh* MarkerMesh(const Point3& at) {
  // The offsets cancel out: -1 - 1 + 2 = 0 in x and -1 + 2 - 1 = 0 in z, which puts the mean
  // exactly at the given point. The edges from corner 0 are (0, 0, 3) and (3, 0, 0), and their
  // cross product is (0, 9, 0), hence +y. Swapping two corners would turn the normal over.
  const Vertex v[3] = {{at.x - 1, at.y, at.z - 1, 0, 1, 0, 0, 0},
                       {at.x - 1, at.y, at.z + 2, 0, 1, 0, 0, 0},
                       {at.x + 2, at.y, at.z - 1, 0, 1, 0, 0, 0}};
  const uint16_t indices[3] = {0, 1, 2};
  return new Mesh(v, indices, 0, 3, 3, RenderMaterial(), nullptr);
}

// Hangs the part directly under the root part, so the model needs one first; the builders here
// call MakeEmpty before adding anything.
Part* AddPart(Model& model, const QString& name, Mesh* mesh) {
  auto* part = new Part(name, &model);
  if (mesh) part->AddMesh(mesh);
  model.RootPart()->AddChild(part);
  return part;
}

// Variant 0: a bar along +x with `attachments` markers along it; variant 1
// (when asked): a shorter bar with one marker.
void BuildBranches(Model& model, int attachments, bool second = false) {
  // Emptying first lets a test rebuild a fixture model in place with other contents, as the test
  // with two variants does.
  model.MakeEmpty();
  AddPart(model, QStringLiteral("branch0"), BoxMesh(Point3(0, -1, -1), Point3(40, 1, 1)));
  for (int k = 0; k < attachments; ++k) {
    // With three attachments the markers sit at x = 10, 20 and 30, at y = 1 on the bar's top face.
    AddPart(model, QStringLiteral("branch0_attach%1").arg(k),
            MarkerMesh(Point3(10.0f + 10.0f * k, 1, 0)));
  }
  if (second) {
    // The capital B differs from the lower-case name of its attachment part on purpose: the
    // variant must be found whatever the case. Its single marker sits at x = 20, the tip of the
    // bar.
    AddPart(model, QStringLiteral("Branch1"), BoxMesh(Point3(0, -1, -1), Point3(20, 1, 1)));
    AddPart(model, QStringLiteral("branch1_attach0"), MarkerMesh(Point3(20, 1, 0)));
  }
}

// A quad cluster along +x in part "Foliage_leaf" (or an upright one).
void BuildFoliage(Model& model, const char* name = "Foliage_leaf") {
  model.MakeEmpty();
  // The name decides how the generator treats the cluster: "foliage_v" is planted upright, and
  // "leaf" is not taken as foliage at all.
  AddPart(model, QString::fromLatin1(name), BoxMesh(Point3(0, 0, -2), Point3(10, 0.5f, 2)));
}

// The defaults of the designer with a straight trunk and no textures.
TreeParams StraightParams() {
  TreeParams params;
  params.trunkCurveFactor = 0.0f;
  return params;
}

// A missing "Foliage" part and one without children both give an empty list, so a caller that
// indexes the result must check its size first.
std::vector<Part*> BranchParts(Model& model) {
  Part* foliage = model.FindPart(QStringLiteral("Foliage"));
  return foliage ? foliage->Children() : std::vector<Part*>();
}

// Vertices come out in each mesh's own space, without the part matrices, and in the order
// CollectMeshes lists the meshes. Comparing two trees therefore also needs a comparison of their
// part matrices.
std::vector<Vertex> AllVertices(Model& model) {
  std::vector<Mesh*> meshes;
  model.CollectMeshes(meshes);
  std::vector<Vertex> out;
  for (Mesh* mesh : meshes) {
    const auto& items = mesh->Vertices()->Items();
    out.insert(out.end(), items.begin(), items.end());
  }
  return out;
}

class TreeGenTest : public testing::Test {
 protected:
  void SetUp() override {
    // The device goes in before the source meshes are built. The one it replaces is kept so that
    // TearDown can put it back before device_ is destroyed.
    previous_ = SetDevice(&device_);
    BuildBranches(branches_, 3);
    BuildFoliage(foliage_);
  }
  void TearDown() override { SetDevice(previous_); }

  // Emptying the target first allows one model to be grown repeatedly without parts piling up.
  void Grow(Model& model, const TreeParams& params, TreeRings* rings = nullptr) {
    model.MakeEmpty();
    GenerateTree(model, params, &branches_, &foliage_, rings);
  }

  FakeApp app_;
  // Declared before the two models so that it outlives them: members are destroyed in reverse
  // order.
  NullDevice device_;
  Model branches_{QStringLiteral("branches")};
  Model foliage_{QStringLiteral("foliage")};

 private:
  Device* previous_ = nullptr;
};

TEST_F(TreeGenTest, TheSameParametersGiveTheSameTreeAndLeaveTheGeneratorAsFound) {
  TreeParams params;  // the designer's defaults, curved trunk
  params.trunkSeed = 7;
  params.branchSeed = 11;
  params.foliageSeed = 13;
  SetRandomSeed(12345);
  Model first(QStringLiteral("a"));
  Grow(first, params);
  EXPECT_EQ(GetRandomSeed(), 12345u);
  // Others draw in between; the tree does not change.
  for (int i = 0; i < 17; ++i) Random(0.0f, 1.0f);
  // Taken after the extra draws, so the second tree starts from wherever those draws left the
  // generator, and that state must come back too.
  const uint32_t before = GetRandomSeed();
  Model second(QStringLiteral("b"));
  Grow(second, params);
  EXPECT_EQ(GetRandomSeed(), before);

  const std::vector<Vertex> a = AllVertices(first);
  const std::vector<Vertex> b = AllVertices(second);
  ASSERT_EQ(a.size(), b.size());
  // Without this check two empty trees would count as equal.
  ASSERT_FALSE(a.empty());
  for (size_t i = 0; i < a.size(); ++i) {
    // Compared exactly, without a tolerance: the same seeds must lead through the same arithmetic.
    EXPECT_EQ(a[i].x, b[i].x);
    EXPECT_EQ(a[i].y, b[i].y);
    EXPECT_EQ(a[i].z, b[i].z);
  }
  const auto pa = BranchParts(first);
  const auto pb = BranchParts(second);
  ASSERT_EQ(pa.size(), pb.size());
  for (size_t i = 0; i < pa.size(); ++i) EXPECT_TRUE(pa[i]->GetMatrix() == pb[i]->GetMatrix());

  // Another branch seed gives another tree.
  params.branchSeed = 12;
  Model third(QStringLiteral("c"));
  Grow(third, params);
  bool differs = false;
  const auto pc = BranchParts(third);
  // Bounded by both lists, since another seed is not required to keep the number of branches. One
  // changed matrix is enough.
  for (size_t i = 0; i < pa.size() && i < pc.size(); ++i) {
    if (!(pa[i]->GetMatrix() == pc[i]->GetMatrix())) differs = true;
  }
  EXPECT_TRUE(differs);
}

TEST_F(TreeGenTest, PartTreeAndTrunkRings) {
  TreeParams params = StraightParams();
  // Four segments need five rings. The heights checked below step by 35 up to 140, and the radii
  // go 3, 2.5, 2, 1.5, 1.
  params.trunkNumSegs = 4;
  params.trunkNumSides = 6;
  TreeRings rings;
  Model model(QStringLiteral("tree"));
  Grow(model, params, &rings);

  Part* top = model.RootPart();
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(top->Name().isEmpty());
  ASSERT_EQ(top->Children().size(), 1u);
  Part* root = top->Children()[0];
  EXPECT_EQ(root->Name(), QStringLiteral("Root"));
  ASSERT_EQ(root->Children().size(), 2u);
  EXPECT_EQ(root->Children()[0]->Name(), QStringLiteral("Trunk"));
  EXPECT_EQ(root->Children()[1]->Name(), QStringLiteral("Foliage"));
  EXPECT_TRUE(root->Children()[1]->HasFlag(0x40));

  // A straight trunk: every ring on the axis, evenly up to the top, the
  // radius from half the bottom to half the top diameter.
  ASSERT_EQ(rings.centres.size(), 5u);
  ASSERT_EQ(rings.radii.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(rings.centres[i].x, 0.0f, 1e-3f);
    EXPECT_NEAR(rings.centres[i].z, 0.0f, 1e-3f);
    EXPECT_NEAR(rings.centres[i].y, 35.0f * i, 0.05f);
    EXPECT_NEAR(rings.radii[i], 3.0f - 0.5f * i, 1e-5f);
  }
  const std::vector<Mesh*>& trunk = root->Children()[0]->Meshes();
  ASSERT_EQ(trunk.size(), 1u);
  // Each ring has one vertex more than its sides, because the first is repeated to close the seam:
  // 5 rings of 7 make 35. Each of the 6 * 4 side faces is two triangles, 48 in all.
  EXPECT_EQ(trunk[0]->VertexCount(), 5 * 7);
  EXPECT_EQ(trunk[0]->TriangleCount(), 2 * 6 * 4);
}

TEST_F(TreeGenTest, ACurvedTrunkLeansAwayFromItsBaseOnTheAxis) {
  TreeParams params;
  params.trunkCurveFactor = 60.0f;
  // Seed 0 is tried as well, since it has to bend the trunk like any other number.
  for (int seed : {0, 3, 99}) {
    params.trunkSeed = seed;
    TreeRings rings;
    Model model(QStringLiteral("tree"));
    Grow(model, params, &rings);
    ASSERT_FALSE(rings.centres.empty());
    EXPECT_FLOAT_EQ(rings.centres.front().x, 0.0f);
    EXPECT_FLOAT_EQ(rings.centres.front().z, 0.0f);
    float lean = 0.0f;
    // The lean is the largest horizontal distance of a ring centre from the axis, so it does not
    // matter which way the trunk bends.
    for (const Point3& c : rings.centres) lean = std::max(lean, std::hypot(c.x, c.z));
    EXPECT_GT(lean, 0.5f) << seed;
  }
}

TEST_F(TreeGenTest, TrunkMeshClosesItsSeamAndRepeatsItsBarkByDiameter) {
  const std::vector<Point3> centres{{0, 0, 0}, {0, 24, 0}, {0, 48, 0}};
  const std::vector<float> radii{3, 2, 1};
  const std::unique_ptr<Mesh> mesh = BuildTrunkMesh(centres, 5, radii, 6.0f, RenderMaterial());
  ASSERT_NE(mesh, nullptr);
  const auto& v = mesh->Vertices()->Items();
  // Three rings of 5 + 1 vertices. Ring j starts at index 6j and its seam copy is at 6j + 5, which
  // the loop below relies on.
  ASSERT_EQ(v.size(), 18u);
  for (int j = 0; j < 3; ++j) {
    const Vertex& first = v[static_cast<size_t>(j * 6)];
    const Vertex& last = v[static_cast<size_t>(j * 6 + 5)];
    // The seam copy must match in position and normal, or a crack or a shading edge would show. It
    // exists because the texture coordinate u has to differ there.
    EXPECT_FLOAT_EQ(first.x, last.x);
    EXPECT_FLOAT_EQ(first.nx, last.nx);
    EXPECT_FLOAT_EQ(first.nz, last.nz);
    // Vertex 0 of a ring lies on -x; the normals point outwards.
    EXPECT_NEAR(first.x, -radii[static_cast<size_t>(j)], 1e-5f);
    EXPECT_LT(first.nx, -0.5f);
    // One repeat per foot of trunk: 4 feet in all.
    EXPECT_NEAR(first.v, 2.0f * j, 1e-5f);
  }
  EXPECT_FLOAT_EQ(v[5].u, 2.0f);  // 6 inches across: the least, 2 repeats

  struct Case {
    float diameter;
    float repeats;
  };
  // The expected values fit the circumference in feet taken to the next whole number, with a least
  // value of 2: 18 inches across gives 56.5 / 12 = 4.7, so 5; 14 gives 3.7, so 4; 0.25 would give
  // 0.07 and gets 2.
  for (const Case& c : {Case{6, 2}, Case{18, 5}, Case{14, 4}, Case{0.25f, 2}}) {
    EXPECT_FLOAT_EQ(TrunkTextureRepeats(c.diameter), c.repeats) << c.diameter;
  }
  // Two sides enclose no volume and a single ring has nothing to join to, so both calls must
  // return null instead of a degenerate mesh.
  EXPECT_EQ(BuildTrunkMesh(centres, 2, radii, 6.0f, RenderMaterial()), nullptr);
  EXPECT_EQ(BuildTrunkMesh({centres[0]}, 6, {1.0f}, 6.0f, RenderMaterial()), nullptr);
}

TEST_F(TreeGenTest, DefaultBranchesClimbBySpacingToTheEndHeightAndTurnBySpacingAngle) {
  const TreeParams params = StraightParams();
  Model model(QStringLiteral("tree"));
  Grow(model, params);
  const auto parts = BranchParts(model);
  ASSERT_EQ(parts.size(), 13u);
  // Height n is 84 + 4n, held at 120: n = 9 just reaches it, and n = 10 would be 124.
  const float heights[13] = {84, 88, 92, 96, 100, 104, 108, 112, 116, 120, 120, 120, 120};
  for (size_t n = 0; n < parts.size(); ++n) {
    EXPECT_EQ(parts[n]->Name(), QStringLiteral("Branch%1_Wind1").arg(n));
    const Matrix4& m = parts[n]->GetMatrix();
    EXPECT_NEAR(m.GetTranslation().y, heights[n], 0.05f) << n;
    // The branch's length axis (+x) turned by the heading about y.
    const Point3 axis = TransformNormal(Point3(1, 0, 0), m);
    // A positive heading turns +x towards -z, hence the minus sign. The branch's tilt shortens
    // both horizontal components alike and so leaves the angle unchanged.
    float heading = std::atan2(-axis.z, axis.x);
    const float expected = std::fmod(20.0f * (n + 1) * kPi / 180.0f, 2.0f * kPi);
    // atan2 answers within half a turn either way, while the expected heading runs on to 260
    // degrees for the last branch. That one reads as -100, and remainder takes out the whole turn
    // between the two.
    float diff = std::fabs(std::remainder(heading - expected, 2.0f * kPi));
    EXPECT_LT(diff, 1e-3f) << n;
  }
}

TEST_F(TreeGenTest, AnEndBelowTheStartPutsEveryBranchOneInchAboveItWithTheTopValues) {
  TreeParams params = StraightParams();
  params.branchStartHeight = 120.0f;
  params.branchEndHeight = 80.0f;
  // Top and bottom get clearly different tilts, 70 and 10, so the angle measured shows which end's
  // values were used.
  params.branchMinTiltTop = params.branchMaxTiltTop = 70.0f;
  params.branchMinTiltBottom = params.branchMaxTiltBottom = 10.0f;
  params.branchMinScaleTop = params.branchMaxScaleTop = 50.0f;
  Model model(QStringLiteral("tree"));
  Grow(model, params);
  const auto parts = BranchParts(model);
  ASSERT_EQ(parts.size(), 13u);
  for (Part* part : parts) {
    const Matrix4& m = part->GetMatrix();
    EXPECT_NEAR(m.GetTranslation().y, 81.0f, 0.05f);
    const Point3 axis = TransformNormal(Point3(1, 0, 0), m);
    // The asin reads the tilt straight from the y component, which works because the part matrix
    // leaves the axis at unit length; the branch's scale is in the mesh vertices instead.
    EXPECT_NEAR(std::asin(axis.y) * 180.0f / kPi, 70.0f, 0.01f);
    // The top scale: the 40-inch bar became 20 long.
    const BoundingBox box = part->Meshes().front()->Bounds();
    EXPECT_NEAR(box.max.x - box.min.x, 20.0f, 1e-3f);
  }
  // Never above the trunk.
  params.branchStartHeight = 300.0f;
  // Both heights lie beyond the trunk's 140, so neither can serve as the limit and the trunk's top
  // has to.
  params.branchEndHeight = 400.0f;
  Grow(model, params);
  for (Part* part : BranchParts(model)) {
    EXPECT_LE(part->GetMatrix().GetTranslation().y, 140.0f + 0.05f);
  }
}

TEST_F(TreeGenTest, FoliageCountsAreCutToTheAttachmentPoints) {
  // The box's size does not matter here, only how many vertices one box takes, which turns a
  // merged mesh's vertex count into a number of foliage items.
  const int foliageVertices = std::unique_ptr<Mesh>(BoxMesh(Point3(), Point3(1, 1, 1)))->VertexCount();
  const int branchVertices = branches_.FindPart(QStringLiteral("branch0"))->Meshes()[0]->VertexCount();
  struct Case {
    int minCount;
    int maxCount;
    int low;   // items expected per branch, at least
    int high;  // and at most
  };
  // 5 asked of a variant with 3 points gives 3; 0 gives none; min above
  // max is swapped before the draw.
  for (const Case& c : {Case{5, 5, 3, 3}, Case{0, 0, 0, 0}, Case{2, 1, 1, 2}}) {
    TreeParams params = StraightParams();
    // Top and bottom get the same range, so the expected count does not depend on how high a
    // branch sits.
    params.foliageMinTop = params.foliageMinBottom = c.minCount;
    params.foliageMaxTop = params.foliageMaxBottom = c.maxCount;
    Model model(QStringLiteral("tree"));
    Grow(model, params);
    for (Part* part : BranchParts(model)) {
      int leaves = 0;
      ASSERT_FALSE(part->Meshes().empty());
      EXPECT_EQ(part->Meshes()[0]->VertexCount(), branchVertices);
      // Mesh 0 is the branch itself, so counting starts at 1. The foliage items are merged, and a
      // remainder after dividing by the size of one box would mean a partly copied item.
      for (size_t i = 1; i < part->Meshes().size(); ++i) leaves += part->Meshes()[i]->VertexCount();
      EXPECT_EQ(leaves % foliageVertices, 0);
      EXPECT_GE(leaves / foliageVertices, c.low) << c.minCount << "," << c.maxCount;
      EXPECT_LE(leaves / foliageVertices, c.high) << c.minCount << "," << c.maxCount;
      // One mesh per foliage kind at most.
      EXPECT_LE(part->Meshes().size(), 2u);
    }
  }
}

TEST_F(TreeGenTest, FoliageGrowsOutAlongTheAttachmentNormal) {
  TreeParams params = StraightParams();
  params.numBranches = 1;
  // Tilt and roll are fixed at 0 and branch scale at 100%, top and bottom alike, so the markers
  // stay where BuildBranches put them. Three items then fill the three markers.
  params.branchMinTiltTop = params.branchMaxTiltTop = 0.0f;
  params.branchMinTiltBottom = params.branchMaxTiltBottom = 0.0f;
  params.branchMinRollTop = params.branchMaxRollTop = 0.0f;
  params.branchMinRollBottom = params.branchMaxRollBottom = 0.0f;
  params.branchMinScaleTop = params.branchMaxScaleTop = 100.0f;
  params.branchMinScaleBottom = params.branchMaxScaleBottom = 100.0f;
  params.foliageMinRollTop = params.foliageMaxRollTop = 0.0f;
  params.foliageMinRollBottom = params.foliageMaxRollBottom = 0.0f;
  params.foliageMinTop = params.foliageMaxTop = params.foliageMinBottom = params.foliageMaxBottom = 3;
  Model model(QStringLiteral("tree"));
  Grow(model, params);
  const auto parts = BranchParts(model);
  ASSERT_EQ(parts.size(), 1u);
  ASSERT_EQ(parts[0]->Meshes().size(), 2u);
  // The markers face +y at y = 1: the leaves (10 long along their +x)
  // stand on them, reaching from y = 1 up to y = 11 in the branch's space.
  const BoundingBox leaves = parts[0]->Meshes()[1]->Bounds();
  EXPECT_NEAR(leaves.max.y, 11.0f, 0.3f);
  EXPECT_NEAR(leaves.min.y, 1.0f, 0.6f);
}

TEST_F(TreeGenTest, UprightFoliageStandsUnturnedAtItsPoint) {
  BuildFoliage(foliage_, "foliage_v");
  TreeParams params = StraightParams();
  params.numBranches = 2;
  // One item per branch, so the box measured below encloses a single cluster and not a spread of
  // them.
  params.foliageMinTop = params.foliageMaxTop = params.foliageMinBottom = params.foliageMaxBottom = 1;
  Model model(QStringLiteral("tree"));
  Grow(model, params);
  // An identity root keeps the world matrix down to what the generator itself put into the parts.
  model.SetRootMatrix(Matrix4());
  for (Part* part : BranchParts(model)) {
    ASSERT_EQ(part->Meshes().size(), 2u);
    Matrix4 world;
    ASSERT_TRUE(model.GetPartWorldMatrix(part, world));
    BoundingBox box;
    box.Clear();
    for (const Vertex& v : part->Meshes()[1]->Vertices()->Items()) {
      // The vertices are transformed one by one, because a box taken in the branch's turned space
      // and then transformed would come out too large. Any leftover turn shows up in the size: at
      // 20 degrees the x extent would be 10 * 0.94 + 4 * 0.34 = 10.8 instead of 10.
      box.Extend(TransformCoord(Point3(v.x, v.y, v.z), world));
    }
    // The 10 × 0.5 × 4 box, neither turned nor scaled (scale 100%).
    EXPECT_NEAR(box.max.x - box.min.x, 10.0f, 1e-2f);
    EXPECT_NEAR(box.max.y - box.min.y, 0.5f, 1e-2f);
    EXPECT_NEAR(box.max.z - box.min.z, 4.0f, 1e-2f);
  }
}

TEST_F(TreeGenTest, MissingVariantsOrFoliagePartsLeaveTheTreeShorterOfParts) {
  TreeParams params = StraightParams();
  {
    Model noBranches(QStringLiteral("none"));
    noBranches.MakeEmpty();
    // Variants are numbered from 0, so a model that has just "branch1" supplies none. The trunk
    // must still be grown.
    AddPart(noBranches, QStringLiteral("branch1"), BoxMesh(Point3(), Point3(1, 1, 1)));
    Model model(QStringLiteral("tree"));
    model.MakeEmpty();
    GenerateTree(model, params, &noBranches, &foliage_);
    EXPECT_TRUE(BranchParts(model).empty());
    EXPECT_EQ(model.FindPart(QStringLiteral("Trunk"))->Meshes().size(), 1u);
  }
  {
    Model leafless(QStringLiteral("leafless"));
    // The branches keep their number and lose just their leaves, leaving the bar as the one mesh
    // of each part.
    BuildFoliage(leafless, "leaf");
    Model model(QStringLiteral("tree"));
    model.MakeEmpty();
    GenerateTree(model, params, &branches_, &leafless);
    const auto parts = BranchParts(model);
    ASSERT_EQ(parts.size(), 13u);
    for (Part* part : parts) EXPECT_EQ(part->Meshes().size(), 1u);
  }
  {
    // Two variants: both are used, in a branch model that names them in
    // any case.
    BuildBranches(branches_, 3, true);
    // Enough branches for the random choice to land on both variants.
    params.numBranches = 40;
    Model model(QStringLiteral("tree"));
    Grow(model, params);
    std::vector<BranchVariant> variants;
    CollectBranchVariants(branches_, variants);
    ASSERT_EQ(variants.size(), 2u);
    EXPECT_EQ(variants[0].attachments.size(), 3u);
    ASSERT_EQ(variants[1].attachments.size(), 1u);
    EXPECT_NEAR(variants[1].attachments[0].position.x, 20.0f, 1e-4f);
    EXPECT_NEAR(variants[1].attachments[0].normal.y, 1.0f, 1e-5f);
    int longBars = 0;
    for (Part* part : BranchParts(model)) {
      // The bars are 40 and 20 long before scaling, so a limit of 30 tells them apart: a long one
      // passes at scales above 75%, and a short one would need more than 150%.
      if (part->Meshes()[0]->Bounds().max.x > 30.0f) ++longBars;
    }
    EXPECT_GT(longBars, 0);
    EXPECT_LT(longBars, 40);
  }
}

TEST_F(TreeGenTest, ValuesOutsideThePanelRangesGrowWithoutFailing) {
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    void (*apply)(TreeParams&);
  };
  // Each entry spoils one or two fields of otherwise default parameters, so a failure points to
  // its cause by name.
  const Case cases[] = {
      {"no segments", [](TreeParams& p) { p.trunkNumSegs = 0; }},
      {"no sides", [](TreeParams& p) { p.trunkNumSides = 0; }},
      {"no height", [](TreeParams& p) { p.trunkHeight = 0.0f; }},
      {"negative height", [](TreeParams& p) { p.trunkHeight = -50.0f; }},
      {"huge counts", [](TreeParams& p) { p.numBranches = 1 << 30; p.trunkNumSegs = 1 << 30; }},
      {"negative branches", [](TreeParams& p) { p.numBranches = -4; }},
      {"foliage counts", [](TreeParams& p) { p.foliageMinTop = -1 << 30; p.foliageMaxBottom = 1 << 30; }},
  };
  for (const Case& c : cases) {
    TreeParams params;
    c.apply(params);
    Model model(QStringLiteral("tree"));
    Grow(model, params);
    // Growing to the end is the main point; finding the "Foliage" part shows that the part tree
    // was still completed.
    EXPECT_NE(model.FindPart(QStringLiteral("Foliage")), nullptr) << c.what;
  }
  TreeParams params;
  // NaN compares false with every bound, so it can slip through a plain range check that catches
  // the values above.
  params.trunkHeight = nan;
  params.branchSpacingDist = nan;
  Model model(QStringLiteral("tree"));
  Grow(model, params);
  EXPECT_NE(model.FindPart(QStringLiteral("Trunk")), nullptr);
}

TEST_F(TreeGenTest, TransformKeepsNormalsUnitAndMovesAttachmentsAlong) {
  std::unique_ptr<Mesh> mesh(BoxMesh(Point3(0, 0, 0), Point3(2, 2, 2)));
  std::vector<AttachmentPoint> points{{Point3(1, 2, 3), Point3(0, 1, 0)}};
  // The scale is uneven on purpose: a normal put through it changes length and has to be
  // normalised again. The point (1, 2, 3) moves to (3, 1, 3), while its normal along y keeps both
  // direction and length.
  TransformMeshAndAttachments(*mesh, Matrix4::Scaling(3, 0.5f, 1), &points);
  for (const Vertex& v : mesh->Vertices()->Items()) {
    EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0f, 1e-5f);
  }
  EXPECT_NEAR(mesh->Bounds().max.x, 6.0f, 1e-5f);
  EXPECT_NEAR(points[0].position.x, 3.0f, 1e-5f);
  EXPECT_NEAR(points[0].position.y, 1.0f, 1e-5f);
  EXPECT_NEAR(points[0].normal.y, 1.0f, 1e-5f);
}

}  // namespace
