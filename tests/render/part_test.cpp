/*
 * Checks the part tree of a model: searching and editing it, collapsing children into their
 * parent, skinning by bones, and the walks that draw, pick and count. The tests build small trees
 * under the model's root with Add and MakeMesh, call one operation, and then look at the tree
 * itself or at the draw calls logged by the NullDevice that the fixture installs. Parts and meshes
 * are told apart by plain marks such as vertex count, colour, x offset or render class, since a
 * collapse moves meshes away from the parts that named them.
 */
#include "render/part.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "core/datastream.h"
#include "geometry/pickcontext.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "support/fakeapp.h"

namespace {

// A mesh of `vertices` vertices along x (shifted by `x`) and `indices`
// indices cycling through the first three vertices.
Mesh* MakeMesh(int vertices, int indices, const Color4& colour = Color4(1, 1, 1, 1),
               float x = 0.0f) {
  std::vector<Vertex> v;
  // Each vertex lies one unit after the last, so its x tells which mesh and which place it came
  // from. All of them are on one line, so the triangles have no area: good for counting and
  // merging, but not for picking.
  for (int i = 0; i < vertices; ++i) v.push_back({x + float(i), 0, 0, 0, 1, 0, 0, 0});
  std::vector<uint16_t> ix;
  for (int i = 0; i < indices; ++i) ix.push_back(static_cast<uint16_t>(i % 3));
  return new Mesh(v.data(), ix.data(), 0, vertices, indices,
                  RenderMaterial(colour, QString(), 0, 0, true), nullptr);
}

Part* Add(Part* parent, const char* name, Mesh* mesh = nullptr,
          const Matrix4& matrix = Matrix4()) {
  // The part is made for the same model as its parent and gets its matrix and mesh before it joins
  // the tree. The tree then owns it until RemovePart hands it back.
  Part* part = new Part(QString::fromLatin1(name), parent->GetModel());
  part->SetMatrix(matrix);
  if (mesh) part->AddMesh(mesh);
  parent->AddChild(part);
  return part;
}

std::vector<QString> Names(const std::vector<Part*>& parts) {
  std::vector<QString> names;
  for (const Part* part : parts) names.push_back(part->Name());
  return names;
}

class PartTest : public testing::Test {
 protected:
  void SetUp() override {
    // SetDevice returns the device it replaces, which TearDown puts back so that later tests do
    // not draw into this fixture's device.
    previous_ = SetDevice(&device);
    model.MakeEmpty();
    root = model.RootPart();
  }
  void TearDown() override { SetDevice(previous_); }

  FakeApp app;
  NullDevice device;
  Model model{QStringLiteral("test.qvm")};
  Part* root = nullptr;

 private:
  Device* previous_ = nullptr;
};

// The prefix is tested in any case, both in the constructor and in SetName. It can only hide:
// renaming FX_Pool to pool does not show the part again.
TEST_F(PartTest, EffectNamesHideThePartForGood) {
  Part effect(QStringLiteral("FX_Pool"), &model);
  EXPECT_FALSE(effect.IsVisible());
  effect.SetName(QStringLiteral("pool"));
  EXPECT_FALSE(effect.IsVisible());

  Part plain(QStringLiteral("leaf"), &model);
  EXPECT_EQ(plain.Flags(), Part::kNewPartFlags);
  plain.SetName(QStringLiteral("fx_bird"));
  EXPECT_FALSE(plain.IsVisible());
}

TEST_F(PartTest, WindNames) {
  struct Case {
    const char* name;
    bool wind;
  };
  // The accepted names have "wind" in any case, at the start or after an underscore, followed by
  // 0, 1 or 2; more text may follow. Other digits, no digit, or letters in front as in rewind1
  // rule a name out, and so does a "window" ahead of a proper _wind1.
  for (const Case& c : {Case{"wind0", true}, Case{"Leaf_WIND2", true}, Case{"wind1_top", true},
                        Case{"window", false}, Case{"rewind1", false}, Case{"wind3", false},
                        Case{"wind", false}, Case{"window_wind1", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Part::IsWindName(QString::fromLatin1(c.name)), c.wind);
  }
}

TEST_F(PartTest, SearchesAndTreeEdits) {
  Part* a = Add(root, "a", nullptr, Matrix4::Translation(1, 0, 0));
  Part* b = Add(root, "b");
  Part* a1 = Add(a, "Nozzle1", nullptr, Matrix4::Translation(0, 2, 0));
  Part* a2 = Add(a, "a2");
  Part* b1 = Add(b, "nozzle2");
  std::vector<Part*> all;
  root->CollectDescendants(all);
  // Both children of the root come before any grandchild, and the root itself is not listed.
  EXPECT_EQ(Names(all), (std::vector<QString>{"a", "b", "Nozzle1", "a2", "nozzle2"}));

  EXPECT_EQ(model.FindPart(QStringLiteral("A2")), a2);
  EXPECT_EQ(model.FindParent(b1), b);
  EXPECT_EQ(model.FindParent(root), nullptr);
  Matrix4 world;
  ASSERT_TRUE(model.GetPartWorldMatrix(a1, world));
  // The world matrix folds in the parents: a moves by 1 in x and Nozzle1 by 2 in y, which gives
  // (1, 2, 0).
  EXPECT_EQ(world, Matrix4::Translation(1, 2, 0));

  std::vector<Part::FoundPart> found;
  model.FindPartsByPrefix(QStringLiteral("nozzle"), found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].part, a1);
  // parentWorld stops at the parent, so the part's own move of 2 in y is not in it.
  EXPECT_EQ(found[0].parentWorld, Matrix4::Translation(1, 0, 0));
  EXPECT_EQ(found[1].part, b1);

  // The root cannot be removed. For other parts RemovePart detaches without deleting, so the
  // caller has to delete a2 itself.
  EXPECT_FALSE(model.RemovePart(root));
  EXPECT_TRUE(model.RemovePart(a2));
  EXPECT_EQ(a->Children().size(), 1u);
  delete a2;

  a1->SetVisible(false);
  Add(b1, "hidden")->SetVisible(false);
  // The walk goes below visible parts: it deletes Nozzle1 under a, and also the hidden child under
  // the visible nozzle2, and returns how many parts it deleted.
  EXPECT_EQ(root->DeleteHiddenChildren(), 2);
  EXPECT_TRUE(a->Children().empty());
  EXPECT_TRUE(b1->Children().empty());
}

TEST_F(PartTest, ChangesMarkTheModel) {
  // Asking for the bounds clears kBoundsDirty, which the test uses as a reset before each change
  // it watches.
  model.GetBounds(false);
  ASSERT_FALSE(model.HasFlag(Model::kBoundsDirty));
  Part* child = Add(root, "child");
  EXPECT_TRUE(model.HasFlag(Model::kTreeChanged));
  model.GetBounds(false);
  child->SetVisible(true);  // no change
  EXPECT_FALSE(model.HasFlag(Model::kBoundsDirty));
  child->SetVisible(false);
  EXPECT_TRUE(model.HasFlag(Model::kBoundsDirty));
}

// ---- Collapse

TEST_F(PartTest, CollapseMergesMeshesBelowTheLimits) {
  struct Case {
    int vertices1, vertices2, indices;
    bool merged;
  };
  // Vertices and indices are limited separately, on the totals of both meshes. 20000 + 12000
  // vertices are too many while 31999 fit; 2 * 15000 indices fit while 2 * 16000 do not.
  for (const Case& c : {Case{20000, 12000, 30, false}, Case{20000, 11999, 15000, true},
                        Case{20000, 11999, 16000, false}}) {
    SCOPED_TRACE(c.vertices2);
    // The cases share one root, so what the last collapse left must go first.
    root->DeleteChildren();
    root->DeleteMeshes();
    root->AddMesh(MakeMesh(c.vertices1, c.indices));
    Add(root, "piece", MakeMesh(c.vertices2, c.indices), Matrix4::Translation(0, 5, 0));
    EXPECT_TRUE(root->Collapse());
    // The child disappears even when its mesh is too big to merge: the mesh then moves to the root
    // as a second one, and Collapse still returns true.
    EXPECT_TRUE(root->Children().empty());
    ASSERT_EQ(root->Meshes().size(), c.merged ? 1u : 2u);
    if (!c.merged) continue;
    const Mesh& merged = *root->Meshes()[0];
    EXPECT_EQ(merged.VertexCount(), c.vertices1 + c.vertices2);
    EXPECT_EQ(merged.IndexCount(), 2 * c.indices);
    EXPECT_EQ(merged.TransparencyMode(), 0);
    // The child's mesh was moved by the child's matrix, its indices by the
    // vertices before it.
    EXPECT_EQ(merged.Vertices()->Data()[c.vertices1].y, 5.0f);
    // The child's first index was 0 and now points past the root's own vertices, to 20000 in the
    // merged case.
    EXPECT_EQ(merged.Indices()->Data()[c.indices], c.vertices1);
  }
}

// Of several meshes, those drawn alike join the first of them in their
// order, each one's indices moved past the vertices before it; a mesh drawn
// otherwise keeps its place, and so does one that would have fitted beside
// the first alone but no longer fits once the others joined.
TEST_F(PartTest, CollapseJoinsAlikeMeshesInOrderAndKeepsTheRest) {
  const Color4 white(1, 1, 1, 1);
  const Color4 red(1, 0, 0, 1);
  const int tooMany = Part::kCollapseLimit - 35;  // fits beside 10 vertices, not beside 38
  root->AddMesh(MakeMesh(10, 6, white, 0.0f));
  root->AddMesh(MakeMesh(5, 3, red, 100.0f));
  root->AddMesh(MakeMesh(20, 9, white, 200.0f));
  root->AddMesh(MakeMesh(8, 3, white, 300.0f));
  root->AddMesh(MakeMesh(tooMany, 3, white, 400.0f));
  EXPECT_TRUE(root->Collapse());
  ASSERT_EQ(root->Meshes().size(), 3u);
  const Mesh& joined = *root->Meshes()[0];
  ASSERT_EQ(joined.VertexCount(), 38);
  ASSERT_EQ(joined.IndexCount(), 18);
  const Vertex* vertices = joined.Vertices()->Data();
  // The white meshes have 10, 20 and 8 vertices, so they start at 0, 10 and 30 in the joined mesh.
  // The probes take the first vertex of each, and the last of the first and third; the red mesh
  // between them takes up no room.
  const std::pair<int, float> probes[] = {{0, 0.0f}, {9, 9.0f}, {10, 200.0f}, {30, 300.0f},
                                          {37, 307.0f}};
  for (const auto& [at, x] : probes) EXPECT_EQ(vertices[at].x, x) << "vertex " << at;
  const uint16_t* indices = joined.Indices()->Data();
  const std::vector<uint16_t> expected = {0,  1,  2,  0,  1,  2,  10, 11, 12,
                                          10, 11, 12, 10, 11, 12, 30, 31, 32};
  EXPECT_EQ(std::vector<uint16_t>(indices, indices + 18), expected);
  EXPECT_EQ(root->Meshes()[1]->VertexCount(), 5);
  EXPECT_EQ(root->Meshes()[1]->Vertices()->Data()[0].x, 100.0f);
  EXPECT_EQ(root->Meshes()[2]->VertexCount(), tooMany);
  EXPECT_EQ(root->Meshes()[2]->Vertices()->Data()[0].x, 400.0f);
}

TEST_F(PartTest, CollapseKeepsNamedAndSkinnedPartsAndTheirParents) {
  const Color4 red(1, 0, 0, 1);
  root->AddMesh(MakeMesh(3, 3));
  Add(root, "plain", MakeMesh(3, 3));
  Add(root, "hidden", MakeMesh(3, 3))->SetVisible(false);
  Add(root, "other colour", MakeMesh(3, 3, red));
  // These names stay as parts of their own, mostly by how they begin and in any case, because
  // other code can then still find them by name after a collapse.
  for (const char* kept : {"Placement_1", "nocol_top", "GLASS", "trim", "preview", "nozzle",
                           "gate_l2", "gate_r", "fx_pool"})
    Add(root, kept, MakeMesh(3, 3));
  Part* skinned = Add(root, "skin", MakeMesh(3, 3));
  // A single binding, even one without a bone, is enough to make the part count as skinned.
  skinned->EditBindings().resize(1);
  Add(skinned, "under skin", MakeMesh(3, 3));
  Part* branch = Add(root, "branch", MakeMesh(3, 3));
  Add(branch, "leaf", MakeMesh(3, 3));
  Add(branch, "placement", MakeMesh(3, 3));

  EXPECT_TRUE(root->Collapse());
  std::vector<QString> names;
  for (const Part* child : root->Children()) names.push_back(child->Name());
  EXPECT_EQ(names, (std::vector<QString>{"Placement_1", "nocol_top", "GLASS", "trim", "preview",
                                         "nozzle", "gate_l2", "gate_r", "fx_pool", "skin",
                                         "branch"}));
  // Plain and hidden children joined the root: one white mesh, one red.
  ASSERT_EQ(root->Meshes().size(), 2u);
  // Three vertices each from the root, plain and hidden. Collapse does not look at visibility, so
  // a hidden child's mesh becomes part of its parent's.
  EXPECT_EQ(root->Meshes()[0]->VertexCount(), 9);
  // A skinned part keeps its children; the branch lost only its leaf.
  EXPECT_EQ(skinned->Children().size(), 1u);
  ASSERT_EQ(branch->Children().size(), 1u);
  EXPECT_EQ(branch->Children()[0]->Name(), QStringLiteral("placement"));
  EXPECT_EQ(branch->Meshes().size(), 1u);
  // The branch has to stay for the sake of its placement child, but it is still collapsed itself:
  // 3 vertices of its own and 3 from leaf.
  EXPECT_EQ(branch->Meshes()[0]->VertexCount(), 6);

  Part instance(QStringLiteral("i"), &model);
  // An instance refuses to collapse and says so by returning false.
  instance.SetFlag(Part::kInstance, true);
  EXPECT_FALSE(instance.Collapse());
}

TEST_F(PartTest, WindModelsGiveEveryMeshButTheTrunksThePlantKind) {
  // Distinct colours keep the meshes apart; vertex counts tell them apart.
  Add(root, "Leaf_wind1", MakeMesh(3, 3, Color4(1, 0, 0, 1)));
  // One wind name in the tree gives the plant kind to the meshes of the other parts too. The
  // exception is the name trunk in any case, matched as a whole: TRUNK with 4 vertices keeps kind
  // 0, while trunk2 does not.
  Add(root, "TRUNK", MakeMesh(4, 3, Color4(0, 1, 0, 1)));
  Add(root, "trunk2", MakeMesh(5, 3, Color4(0, 0, 1, 1)));
  ASSERT_TRUE(root->Collapse());
  ASSERT_EQ(root->Meshes().size(), 3u);
  for (const Mesh* mesh : root->Meshes())
    EXPECT_EQ(mesh->Material().RenderKind(), mesh->VertexCount() == 4 ? 0 : Part::kPlantKind)
        << mesh->VertexCount();

  Model windowModel(QStringLiteral("window.qvm"));
  windowModel.MakeEmpty();
  // The name window1 holds "wind" without being a wind name, so this model's mesh keeps kind 0.
  Add(windowModel.RootPart(), "window1", MakeMesh(3, 3));
  windowModel.RootPart()->Collapse();
  EXPECT_EQ(windowModel.RootPart()->Meshes()[0]->Material().RenderKind(), 0);
}

// ---- Walks

class RecordingIdBuffer : public IdBuffer {
 public:
  // Ids start at 1, and the last one handed out stays current, so each draw is logged with the id
  // in force at that moment.
  uint32_t NextId() override {
    ++current;
    return current;
  }
  void DrawMesh(const VertexBuffer*, const IndexBuffer*, int vertexCount, int, const RenderMaterial&,
                const Matrix4&, int) override {
    drawn.push_back({vertexCount, current});
  }
  struct Draw {
    int vertices;
    uint32_t id;
  };
  uint32_t current = 0;
  std::vector<Draw> drawn;
};

TEST_F(PartTest, OwnIdsCoverTheDescendantsWithoutOne) {
  root->SetFlag(Part::kOwnId, true);
  root->AddMesh(MakeMesh(3, 3));
  Part* a = Add(root, "a", MakeMesh(4, 3));
  Part* b = Add(a, "b", MakeMesh(5, 3));
  b->SetFlag(Part::kOwnId, true);
  Add(b, "c", MakeMesh(6, 3));
  Add(root, "no shadow", MakeMesh(7, 3))->SetCastsShadows(false, false);
  Add(root, "skinned", MakeMesh(8, 3))->EditBindings().resize(1);

  RecordingIdBuffer buffer;
  model.DrawIds(buffer);
  std::vector<std::pair<int, uint32_t>> got;
  for (const auto& draw : buffer.drawn) got.push_back({draw.vertices, draw.id});
  // The root takes id 1, which a shares as it has none of its own; b takes id 2 and passes it on
  // to c. The parts with 7 and 8 vertices are missing, since this walk leaves out the one that
  // casts no shadows and the skinned one.
  EXPECT_EQ(got, (std::vector<std::pair<int, uint32_t>>{{3, 1}, {4, 1}, {5, 2}, {6, 2}}));
}

TEST_F(PartTest, SkinnedPartDrawsOnlyItsMeshesFromTheBonePalette) {
  model.SetRootMatrix(Matrix4::Translation(100, 0, 0));
  Part* bone = Add(root, "bone", nullptr, Matrix4::Translation(0, 10, 0));
  Part* skin = Add(root, "skin");
  Mesh* mesh = MakeMesh(3, 3);
  std::vector<SkinWeight> weights(3);
  for (SkinWeight& w : weights) {
    // Each vertex hangs with its full weight on palette slot 1, the slot that the binding below
    // assigns to the bone.
    w.w0 = 1.0f;
    w.bone[0] = 1;
  }
  mesh->SetSkinWeights(weights);
  skin->AddMesh(mesh);
  Add(skin, "not drawn", MakeMesh(3, 3));
  skin->EditBindings().resize(1);
  skin->EditBindings()[0].paletteIndex = 1;
  // Names are matched to bindings by position, so the bindings must exist before this call.
  // Binding also hides the bone, as it is not to be drawn itself.
  skin->BindBones({QStringLiteral("bone")});
  EXPECT_FALSE(bone->IsVisible());

  RenderContext context;
  skin->Draw(context, nullptr);
  const std::vector<DeviceCall> draws = device.CallsNamed("DrawIndexedList");
  ASSERT_EQ(draws.size(), 1u);
  // Drawn with the root's matrix, the vertices moved by the bone.
  EXPECT_EQ(draws[0].matrix, Matrix4::Translation(100, 0, 0));
  // The third vertex started at (2, 0, 0) and the bone lifts it by 10. The root's 100 is not in
  // the vertices; it comes in through the draw matrix, and would count twice if it were in both.
  EXPECT_EQ(mesh->Vertices()->Data()[2].x, 2.0f);
  EXPECT_EQ(mesh->Vertices()->Data()[2].y, 10.0f);
  // The palette belongs to one skinned part's draw and must not be left in the context for the
  // next.
  EXPECT_TRUE(context.BonePalette().empty());
}

TEST_F(PartTest, BonePaletteTakesEveryBoneUnderTheFirstInTreeOrder) {
  Part* b1 = Add(root, "b1", nullptr, Matrix4::Translation(1, 0, 0));
  Part* b2 = Add(b1, "b2", nullptr, Matrix4::Translation(0, 1, 0));
  Part* b3 = Add(b2, "b3", nullptr, Matrix4::Translation(0, 0, 1));
  for (Part* bone : {b1, b2, b3}) bone->SetFlag(Part::kBone, true);
  std::vector<Part::BoneBinding> bindings(2);
  bindings[0].paletteIndex = 2;
  bindings[1].paletteIndex = 1;
  bindings[1].matrix = Matrix4::Scaling(2, 2, 2);
  std::vector<Matrix4> palette(3);
  size_t counter = 0;
  // The counter walks through the bindings as the bones are met in tree order: b1 takes
  // bindings[0] and b2 takes bindings[1]. With two bindings nothing is left for b3, so palette[0]
  // keeps its identity.
  b1->ComputeBonePalette(palette, bindings, counter, Matrix4());
  EXPECT_EQ(counter, 2u);
  EXPECT_EQ(palette[2], Matrix4::Translation(1, 0, 0));
  // The binding's matrix is applied before the bone's world matrix, which for b2 is the moves of
  // b1 and b2 together.
  EXPECT_EQ(palette[1], Matrix4::Scaling(2, 2, 2) * Matrix4::Translation(1, 1, 0));
  EXPECT_EQ(palette[0], Matrix4());
}

TEST_F(PartTest, BonesSurviveTheCollapseAndLostBonesAreNotFollowed) {
  Part* bone = Add(root, "bone", nullptr, Matrix4::Translation(0, 10, 0));
  Part* skin = Add(root, "skin", MakeMesh(3, 3));
  skin->EditBindings().resize(1);
  skin->EditBindings()[0].paletteIndex = 1;
  skin->BindBones({QStringLiteral("bone")});
  Add(root, "plain", MakeMesh(3, 3));
  ASSERT_TRUE(root->Collapse());
  // The bone has no mesh and an ordinary name, yet it stays because skin is bound to it; plain is
  // merged into the root.
  EXPECT_EQ(root->Children().size(), 2u);
  EXPECT_EQ(skin->LiveBone(skin->Bindings()[0]), bone);

  // A bone deleted from the tree (bones are hidden) is no longer followed:
  // the part draws from its bind pose and writes the bone's name.
  EXPECT_EQ(root->DeleteHiddenChildren(), 1);
  EXPECT_EQ(skin->LiveBone(skin->Bindings()[0]), nullptr);
  RenderContext context;
  model.Draw(context);
  // One draw for the mesh the root took over from plain, and one for skin, which still draws
  // without its bone.
  EXPECT_EQ(device.CallsNamed("DrawIndexedList").size(), 2u);
  DynMemStream out;
  EXPECT_TRUE(model.WriteTo(out, nullptr, 0));
  Model copy(QStringLiteral("copy.qvm"));
  MemStream in;
  in.LoadBytes(out.Data(), static_cast<uint32_t>(out.GetSize()), kOpenRead, kTextBinary);
  // Reading the written bytes into a second model shows that the binding's bone name outlives the
  // bone.
  ASSERT_TRUE(copy.ReadFile(in, nullptr));
  EXPECT_EQ(copy.FindPart(QStringLiteral("skin"))->Bindings()[0].boneName,
            QStringLiteral("bone"));
}

TEST_F(PartTest, SortBoneBindingsFollowsTheTree) {
  Part* a = Add(root, "a");
  Part* b = Add(a, "b");
  Part* skin = Add(root, "skin");
  skin->EditBindings().resize(3);
  for (int i = 0; i < 3; ++i) skin->EditBindings()[size_t(i)].paletteIndex = i + 1;
  // The bindings are deliberately out of tree order, and the second names a part that does not
  // exist.
  skin->BindBones({QStringLiteral("b"), QStringLiteral("nowhere"), QStringLiteral("a")});
  // A name without a part gets rank -1 and sorts to the front, then a, then b. The palette index
  // moves along with its binding (a keeps 3), so that the skin weights still point at the right
  // slots.
  skin->SortBoneBindings();
  const auto& bindings = skin->Bindings();
  EXPECT_EQ(bindings[0].bone, nullptr);
  EXPECT_EQ(bindings[0].treeRank, -1);
  EXPECT_EQ(bindings[1].bone, a);
  EXPECT_EQ(bindings[1].paletteIndex, 3);
  EXPECT_EQ(bindings[2].bone, b);
  EXPECT_EQ(bindings[2].treeRank, 1);
}

TEST_F(PartTest, BakeTransformsLeavesInstancesAlone) {
  root->SetMatrix(Matrix4::Translation(0, 0, 7));
  Part* moved = Add(root, "moved", MakeMesh(3, 3), Matrix4::Translation(1, 0, 0));
  Part* instance = Add(root, "instance", nullptr, Matrix4::Translation(2, 0, 0));
  Add(instance, "inside", nullptr, Matrix4::Translation(3, 0, 0));
  instance->SetFlag(Part::kInstance, true);

  // The moves of the root and the part go into the vertices, so the first one ends at x = 1 and z
  // = 7, and both matrices become identity. An instance keeps its matrix, and so does the part
  // inside it.
  model.BakeTransforms(false);
  EXPECT_EQ(root->GetMatrix(), Matrix4());
  EXPECT_EQ(moved->GetMatrix(), Matrix4());
  EXPECT_EQ(moved->Meshes()[0]->Vertices()->Data()[0].x, 1.0f);
  EXPECT_EQ(moved->Meshes()[0]->Vertices()->Data()[0].z, 7.0f);
  EXPECT_EQ(instance->GetMatrix(), Matrix4::Translation(2, 0, 0));
  EXPECT_EQ(instance->Children()[0]->GetMatrix(), Matrix4::Translation(3, 0, 0));
}

// A mesh of `count` small triangles of their own vertices, scattered in
// the box from `low` to `high`, in the render class.
Mesh* MakeSoup(uint32_t& seed, int count, const Point3& low, const Point3& high, int renderClass) {
  auto next = [&seed](float lo, float hi) {
    // A small generator with a fixed start gives the same numbers on each run. The top 24 bits
    // divided by 2 to the 24th give a fraction from 0 to just below 1. The seed is a reference, so
    // the next mesh carries on the sequence instead of repeating this one.
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
  };
  std::vector<Vertex> v;
  std::vector<uint16_t> ix;
  for (int i = 0; i < count; ++i) {
    const Point3 centre(next(low.x, high.x), next(low.y, high.y), next(low.z, high.z));
    for (int k = 0; k < 3; ++k) {
      Point3 n(next(-1, 1), next(-1, 1), next(-1, 1));
      n.Normalize();
      v.push_back({centre.x + next(-3, 3), centre.y + next(-3, 3), centre.z + next(-3, 3), n.x,
                   n.y, n.z, 0, 0});
      // The size is read before the push, so the indices count 0, 1, 2 and on, and no vertex is
      // shared.
      ix.push_back(static_cast<uint16_t>(ix.size()));
    }
  }
  return new Mesh(v.data(), ix.data(), 0, static_cast<int>(v.size()), static_cast<int>(ix.size()),
                  RenderMaterial(Color4(1, 1, 1, 1), QString(), 0, renderClass, true), nullptr);
}

// What the meshes of the part give when each picks in turn, in their order.
PickContext PickInTurn(Part& part, const Point3& from, const Point3& to) {
  PickContext context;
  context.Init(from, to, PickContext::kWantNormal, nullptr, nullptr, nullptr, 1);
  // The one context runs through all the meshes, so each has to beat the nearest hit so far. This
  // bypasses Part::Pick and serves as the yardstick for it.
  for (Mesh* mesh : part.Meshes()) mesh->Pick(part.GetMatrix(), context, &part, nullptr);
  return context;
}

TEST_F(PartTest, PicksOfManyMeshesFindWhatEachMeshInTurnWould) {
  // Overlapping clouds of triangles, each mesh of its own render class, in
  // a part that is turned, stretched and moved.
  Matrix4 matrix = Matrix4::Scaling(1.5f, 0.75f, 1.25f) * Matrix4::RotationY(0.7f);
  matrix.AddTranslationXYZ(100, 5, -40);
  Part* cloud = Add(root, "cloud", nullptr, matrix);
  uint32_t seed = 7;
  for (int i = 0; i < 8; ++i) {
    // The clouds are 40 wide but only 15 apart, so neighbours overlap. The class 10 + i comes back
    // as hitKind and tells which mesh was hit.
    const float x = 15.0f * static_cast<float>(i);
    cloud->AddMesh(MakeSoup(seed, 150, {x - 20, -20, -20}, {x + 20, 20, 20}, 10 + i));
  }
  uint32_t raySeed = 99;
  auto next = [&raySeed](float lo, float hi) {
    raySeed = raySeed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(raySeed >> 8) / 16777216.0f;
  };
  int hits = 0;
  for (int i = 0; i < 1500; ++i) {
    // From around the cloud (in its own space, placed by the matrix)
    // towards points inside it.
    const Point3 target(next(-25, 130), next(-20, 20), next(-20, 20));
    Point3 away(next(-1, 1), next(-1, 1), next(-1, 1));
    away.Normalize();
    // The ray starts 20 to 200 units before the target and ends 0 to 100 beyond it, so some rays
    // stop inside the cloud and must not report triangles past their end.
    const Point3 from = Point3::Transform(target + away * next(20, 200), matrix);
    const Point3 to = Point3::Transform(target - away * next(0, 100), matrix);
    SCOPED_TRACE(testing::Message() << "ray " << i);
    const PickContext expected = PickInTurn(*cloud, from, to);
    PickContext context;
    context.Init(from, to, PickContext::kWantNormal, nullptr, nullptr, nullptr, 1);
    cloud->Pick(context, nullptr, nullptr);
    ASSERT_EQ(context.hasHit, expected.hasHit);
    if (!expected.hasHit) continue;
    ++hits;
    // The values are compared exactly, not within a tolerance: however Part::Pick orders its work,
    // it has to end at the same triangle with the same arithmetic.
    EXPECT_EQ(context.bestDistance, expected.bestDistance);
    EXPECT_EQ(context.hitPoint, expected.hitPoint);
    EXPECT_EQ(context.hitNormal, expected.hitNormal);
    EXPECT_EQ(context.hitKind, expected.hitKind);
    EXPECT_EQ(context.hitPart, cloud);
  }
  EXPECT_GT(hits, 300);  // the rays do test the hit paths
}

TEST_F(PartTest, OfEquallyNearMeshHitsTheFirstMeshWins) {
  // Two meshes hold the same square; the second also a triangle above it,
  // so that its box is met first by a ray coming down. The pick still
  // answers with the first mesh, as the meshes in turn would.
  auto square = [](int renderClass, bool withTop) {
    std::vector<Vertex> v = {{0, 0, 0, 0, 1, 0, 0, 0},
                             {0, 0, 10, 0, 1, 0, 0, 0},
                             {10, 0, 0, 0, 1, 0, 0, 0},
                             {10, 0, 10, 0, 1, 0, 0, 0}};
    std::vector<uint16_t> ix = {0, 1, 2, 2, 1, 3};
    // The extra triangle raises this mesh's box to y = 8. The ray from y = 20 enters that box
    // after 12 units but reaches either square only after 20, and at x = 4 it misses the triangle
    // itself.
    if (withTop) {
      v.push_back({20, 8, 0, 0, 1, 0, 0, 0});
      v.push_back({20, 8, 1, 0, 1, 0, 0, 0});
      v.push_back({21, 8, 0, 0, 1, 0, 0, 0});
      ix.insert(ix.end(), {4, 5, 6});
    }
    return new Mesh(v.data(), ix.data(), 0, static_cast<int>(v.size()),
                    static_cast<int>(ix.size()),
                    RenderMaterial(Color4(1, 1, 1, 1), QString(), 0, renderClass, true), nullptr);
  };
  Part* part = Add(root, "squares");
  part->AddMesh(square(21, false));
  part->AddMesh(square(22, true));
  PickContext context;
  context.Init({4, 20, 4}, {4, -20, 4}, 0, nullptr, nullptr, nullptr, 1);
  part->Pick(context, nullptr, nullptr);
  ASSERT_TRUE(context.hasHit);
  EXPECT_FLOAT_EQ(context.bestDistance, 20.0f);
  // Both squares are hit at distance 20, so the order of the meshes decides, not the order in
  // which their boxes are reached.
  EXPECT_EQ(context.hitKind, 21);
  EXPECT_EQ(context.hitKind, PickInTurn(*part, {4, 20, 4}, {4, -20, 4}).hitKind);
}

TEST_F(PartTest, WalksSkipPartsByTheirFlags) {
  root->AddMesh(MakeMesh(3, 3));
  Add(root, "hidden", MakeMesh(3, 3))->SetVisible(false);
  Add(root, "no shadow", MakeMesh(3, 3))->SetCastsShadows(false, false);
  // The counts take in all three parts, whatever their flags. Draw leaves out the hidden one, and
  // DrawShadow also the one that casts no shadows, which gives 3, 2 and 1.
  EXPECT_EQ(root->MeshCount(), 3);
  EXPECT_EQ(root->VertexCount(), 9);
  EXPECT_EQ(root->TriangleCount(), 3);

  RenderContext context;
  root->Draw(context, nullptr);
  EXPECT_EQ(device.CallsNamed("DrawIndexedList").size(), 2u);
  device.ClearCalls();
  root->DrawShadow(context, nullptr);
  EXPECT_EQ(device.CallsNamed("DrawIndexedList").size(), 1u);
}

}  // namespace
