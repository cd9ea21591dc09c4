/*
 * Builds small models in memory and checks what they report: bounds, clones, drawing, the
 * still-frame passes, screen rectangles and picks. Each test hangs parts under the root of the
 * fixture's emptied model with Add, calls the model, then looks at the result, at the model's
 * flags or at the calls the null device recorded. The device, the main view and the still-frame
 * pass are program-wide, so the fixture installs its own device and view before each test, and
 * afterwards restores the previous ones and sets the pass to 0.
 */
#include "render/model.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/clipflags.h"
#include "geometry/pickcontext.h"
#include "render/mesh.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "support/fakeapp.h"

namespace {

// A unit square in the x-z plane, two triangles facing up.
Mesh* Square(float size = 1.0f) {
  // Each row holds position, normal and texture coordinates; the texture coordinates run from 0 to
  // 1 whatever the size.
  const Vertex vertices[4] = {{0, 0, 0, 0, 1, 0, 0, 0},
                              {0, 0, size, 0, 1, 0, 0, 1},
                              {size, 0, size, 0, 1, 0, 1, 1},
                              {size, 0, 0, 0, 1, 0, 1, 0}};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  return new Mesh(vertices, indices, 0, 4, 6,
                  RenderMaterial(Color4(1, 1, 1, 1), QString(), 0, 0, true), nullptr);
}

// The matrix and mesh are set before the part joins the tree. A null mesh makes a bare node, as
// the bone test needs. Callers keep the returned pointer only to look at the part and never delete
// it.
Part* Add(Part* parent, const char* name, Mesh* mesh, const Matrix4& matrix = Matrix4()) {
  Part* part = new Part(QString::fromLatin1(name), parent->GetModel());
  part->SetMatrix(matrix);
  if (mesh) part->AddMesh(mesh);
  parent->AddChild(part);
  return part;
}

class FakeMainView : public MainViewSource {
 public:
  FakeMainView() {
    projection.viewport = ScreenRect(0, 0, 800, 600);
    MakeLookAtMatrix(projection.view, Point3(0, 50, -100), Point3(0, 0, 0), Point3(0, 1, 0));
    PerspectiveFovMatrixLH(projection.projection, 0.8f, 800.0f / 600.0f, 1.0f, 1000.0f);
    // The product is stored, not derived on demand, so whoever changes either matrix must compute
    // it again.
    projection.viewProjection = projection.view * projection.projection;
  }
  int ActiveCameraSlot() const override { return slot; }
  const ProjectionContext& Projection() const override { return projection; }

  int slot = 2;
  ProjectionContext projection;
};

class ModelTest : public testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device);
    previousView_ = SetMainView(&view);
    model.MakeEmpty();
  }
  // The device and the view are members of this fixture and die with it, so the globals must stop
  // pointing at them here. The pass is static and would otherwise leak into the next test.
  void TearDown() override {
    SetDevice(previousDevice_);
    SetMainView(previousView_);
    Model::SetStillFramePass(0);
  }

  RenderContext Context() const {
    return RenderContext(view.projection.view, view.projection.projection);
  }

  FakeApp app;
  NullDevice device;
  FakeMainView view;
  Model model{QStringLiteral("data\\model.qvm")};

 private:
  Device* previousDevice_ = nullptr;
  MainViewSource* previousView_ = nullptr;
};

TEST_F(ModelTest, EmptyTreeIsAPointAtTheRoot) {
  // With no mesh anywhere the box shrinks to the root's position, rather than to the origin or an
  // inverted box.
  model.SetRootMatrix(Matrix4::Translation(1, 2, 3));
  const BoundingBox box = model.GetBounds(false);
  EXPECT_EQ(box.min, Point3(1, 2, 3));
  EXPECT_EQ(box.max, Point3(1, 2, 3));
}

TEST_F(ModelTest, BoundsAreCachedPerExactness) {
  // A triangle: the far corner of its box is no vertex.
  const Vertex vertices[3] = {{0, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 10, 0, 1, 0, 0, 1},
                              {10, 0, 0, 0, 1, 0, 1, 0}};
  const uint16_t indices[3] = {0, 1, 2};
  Mesh* mesh = new Mesh(vertices, indices, 0, 3, 3, RenderMaterial(), nullptr);
  Add(model.RootPart(), "turned", mesh, Matrix4::RotationY(0.7f));
  const BoundingBox loose = model.GetBounds(false);
  EXPECT_FALSE(model.HasFlag(Model::kExactBounds));
  const BoundingBox exact = model.GetBounds(true);
  EXPECT_TRUE(model.HasFlag(Model::kExactBounds));
  // The turned vertices reach x = 10 cos 0.7, about 7.65. The box corner (10, 10), which only the
  // loose measure turns, reaches 10 cos 0.7 + 10 sin 0.7, about 14.1.
  EXPECT_LT(exact.max.x - exact.min.x, loose.max.x - loose.min.x);

  // A change the model was not told of: the cached exact box stays, asking
  // for the other exactness measures again.
  for (Vertex& v : mesh->EditVertices()->Edit()) v.y += 5;
  mesh->ComputeBounds();
  EXPECT_EQ(model.GetBounds(true).max.y, exact.max.y);
  // The triangle was flat at y = 0 and the turn about y keeps heights, so the new measure is
  // exactly 5 higher.
  EXPECT_EQ(model.GetBounds(false).max.y, exact.max.y + 5);
}

TEST_F(ModelTest, UnloadKeepsBaseModelsRegisteredAndDropsClones) {
  Model never(QStringLiteral("never.qvm"));
  EXPECT_FALSE(never.Unload());
  EXPECT_FALSE(never.IsLoaded());

  Add(model.RootPart(), "part", Square());
  model.SetLoadOption(true);  // loaded: no effect
  EXPECT_FALSE(model.HasFlag(Model::kCollapseRequest));

  Model clone(QStringLiteral("data\\model.qvm|1"));
  clone.CloneFrom(model);
  EXPECT_EQ(model.GetUseCount(), 1);
  // A clone counts as one use of its source until it is unloaded. The result tells the two kinds
  // apart: true for the clone, false for the base model, which stays registered.
  EXPECT_TRUE(clone.Unload());
  EXPECT_EQ(model.GetUseCount(), 0);
  EXPECT_FALSE(model.Unload());
  EXPECT_EQ(model.GetLastUse(), 0u);
}

TEST_F(ModelTest, ClonesShareBuffersAndFollowTheirOwnBones) {
  Part* root = model.RootPart();
  root->SetName(QStringLiteral("base"));
  Part* bone = Add(root, "bone", nullptr, Matrix4::Translation(0, 1, 0));
  Part* skin = Add(root, "skin", Square());
  skin->EditBindings().resize(1);
  skin->EditBindings()[0].paletteIndex = 1;
  // The names pair with the bindings by position, so the bindings must be sized first.
  skin->BindBones({QStringLiteral("bone")});
  ASSERT_EQ(skin->Bindings()[0].bone, bone);

  Model clone(QStringLiteral("data\\model.qvm|copy"));
  clone.CloneFrom(model);
  EXPECT_EQ(clone.GetFileName(), QStringLiteral("data\\model.qvm"));
  EXPECT_EQ(clone.RootPart()->Name(), QStringLiteral("base"));
  EXPECT_TRUE(clone.HasFlag(Model::kTreeChanged));
  Part* cloneSkin = clone.FindPart(QStringLiteral("skin"));
  EXPECT_EQ(cloneSkin->Meshes()[0]->Vertices(), skin->Meshes()[0]->Vertices());
  EXPECT_FALSE(cloneSkin->Meshes()[0]->OwnsBuffers());
  // The clone's skin must point at the clone's own bone; a pointer copied from the source would
  // make it follow the source's pose.
  EXPECT_EQ(cloneSkin->Bindings()[0].bone, clone.FindPart(QStringLiteral("bone")));

  clone.Unshare();
  EXPECT_TRUE(cloneSkin->Meshes()[0]->OwnsBuffers());
  EXPECT_NE(cloneSkin->Meshes()[0]->Vertices(), skin->Meshes()[0]->Vertices());
  EXPECT_EQ(clone.SourceModel(), nullptr);
  EXPECT_EQ(model.GetUseCount(), 0);
}

TEST_F(ModelTest, DrawScaledXZLeavesTheCachedBoundsAlone) {
  Add(model.RootPart(), "square", Square());
  const BoundingBox before = model.GetBounds(true);
  // Taken after GetBounds, which itself changes flags, so that a difference can only come from the
  // draw.
  const uint32_t flags = model.Flags();
  RenderContext context = Context();
  model.DrawScaledXZ(context, 2.0f);
  const std::vector<DeviceCall> draws = device.CallsNamed("DrawIndexedList");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].matrix, Matrix4::Scaling(2, 1, 2));
  EXPECT_EQ(model.Flags(), flags);
  EXPECT_EQ(model.GetBounds(true).max, before.max);
  EXPECT_EQ(model.RootPart()->GetMatrix(), Matrix4());
}

TEST_F(ModelTest, StillFramePassesSplitTheModels) {
  Add(model.RootPart(), "square", Square());
  struct Case {
    int pass;
    bool secondPass;
    bool drawn;
  };
  // Pass 0 draws both kinds of model, pass 1 only those without the second-pass mark, pass 2 only
  // those with it.
  for (const Case& c : {Case{0, false, true}, Case{0, true, true}, Case{1, false, true},
                        Case{1, true, false}, Case{2, false, false}, Case{2, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.pass << c.secondPass);
    model.SetSecondPass(c.secondPass);
    Model::SetStillFramePass(c.pass);
    device.ClearCalls();
    RenderContext context = Context();
    model.Draw(context);
    EXPECT_EQ(device.CallsNamed("DrawIndexedList").size(), c.drawn ? 1u : 0u);
  }
}

TEST_F(ModelTest, ScreenRectOfAGivenViewIsNotCached) {
  Add(model.RootPart(), "square", Square(10));
  ScreenRect given;
  ASSERT_TRUE(model.GetScreenRect(&given, &view.projection));
  // The given view equals the main one here, yet the model stays marked as changed: only a call
  // with a null view stores its rectangle and clears the mark.
  EXPECT_TRUE(model.HasFlag(Model::kChanged));
  ScreenRect main;
  ASSERT_TRUE(model.GetScreenRect(&main, nullptr));
  EXPECT_FALSE(model.HasFlag(Model::kChanged));
  EXPECT_EQ(main, given);
  EXPECT_GT(main.Width(), 0);

  // Cached: the main view may change, the rectangle stays until the model
  // or the camera changes.
  view.projection.viewport = ScreenRect(0, 0, 80, 60);
  ScreenRect cached;
  ASSERT_TRUE(model.GetScreenRect(&cached, nullptr));
  EXPECT_EQ(cached, main);
}

TEST_F(ModelTest, PickRecordsThePartAndSkipsUnpickableRoots) {
  // The shift centres the square under the ray, which falls from y = 10 to the floor at y = 0,
  // hence the distance of 10.
  Part* part = Add(model.RootPart(), "floor", Square(10), Matrix4::Translation(-5, 0, -5));
  struct Case {
    uint32_t rootFlag;
    int viewKind;
    bool hit;
  };
  for (const Case& c : {Case{0, 0, true}, Case{Part::kUnpickable, 0, false},
                        Case{Part::kUnpickableInPlan, 2, false},
                        Case{Part::kUnpickableInPlan, 0, true},
                        Case{Part::kGlowTransparent, 5, false}}) {
    SCOPED_TRACE(testing::Message() << c.rootFlag << " " << c.viewKind);
    // SetFlags replaces the whole set, so the flag of the previous case does not linger.
    model.RootPart()->SetFlags(Part::kNewPartFlags | c.rootFlag);
    PickContext context;
    context.Init(Point3(0, 10, 0), Point3(0, -10, 0), 0, nullptr, nullptr, nullptr, c.viewKind);
    model.Pick(context, nullptr, nullptr);
    EXPECT_EQ(context.hasHit, c.hit);
    if (!c.hit) continue;
    EXPECT_EQ(context.hitPart, part);
    EXPECT_NEAR(context.bestDistance, 10.0f, 1e-4f);
  }
}

}  // namespace
