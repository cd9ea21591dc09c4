// The plan annotation base: its starting state, the render priority in the
// design file and among the scene's annotations, the rebuild at the end of
// every update, the id drawing, and what it shows in the three views.

#include <gtest/gtest.h>

#include <vector>

#include "objects/plan/cadobject.h"
#include "objects/plan/cadshape.h"
#include "objects/plan/planrender.h"
#include "plan/fakeplanrenderer.h"
#include "plan/plansupport.h"
#include "support/fakeapp.h"

namespace {

// An annotation that counts its rebuilds and records what it hands to the
// id buffer.
class ProbeCadObject : public CadObject {
 public:
  ProbeCadObject(int id, uint32_t serial) : CadObject(id, serial) {}
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  // Only counts: no geometry is built and no bounds are set, so a probe keeps its starting bounds
  // until PlaceBounds is called.
  void Rebuild() override { ++rebuilds; }
  // Leaves the buffer argument untouched and keeps only the elevation, which is why the tests can
  // pass a mere placeholder for the buffer.
  void AddFillToBatch(IdBuffer&, float elevation) override { batched.push_back(elevation); }
  void PlaceBounds(const BoundingBox& box) { SetBounds(box); }

  int rebuilds = 0;
  std::vector<float> batched;
};

// The id buffer is only passed through.
IdBuffer& AnyIdBuffer() {
  static char storage[8];
  return *reinterpret_cast<IdBuffer*>(storage);
}

// Four corners in the y = 0 plane, without repeating the first; the closed flag given to
// InitFromPoints adds the last edge.
const std::vector<Point3> kSquare = {Point3(0, 0, 0), Point3(60, 0, 0), Point3(60, 0, 60),
                                     Point3(0, 0, 60)};

TEST(CadObjectTest, StartsEmptyAtTheDefaultPriorityAndNeverInThePerspectiveView) {
  FakeApp app;
  ProbeCadObject object(1, 1);
  // An empty box is inverted, its minimum above its maximum on each axis.
  const BoundingBox bounds = object.GetBounds();
  EXPECT_GT(bounds.min.x, bounds.max.x);
  EXPECT_GT(bounds.min.y, bounds.max.y);
  EXPECT_GT(bounds.min.z, bounds.max.z);
  // The default sits midway in the group 0x14000000 to 0x14FFFFFF, which leaves room for
  // priorities both below and above it.
  EXPECT_EQ(object.GetRenderPriority(), 0x147FFFFFu);
  EXPECT_EQ(object.GetUpdatePriority(), 0x17000000u);
  for (uint32_t flag : {0x2u, 0x4u, 0x10000u, 0x20000u}) {
    EXPECT_FALSE(object.HasFlags(flag)) << flag;
  }
  EXPECT_EQ(object.GetAdvFlags() & kAdvPerspective, 0u);
  EXPECT_NE(object.GetAdvFlags() & kAdvTopDown, 0u);
  EXPECT_FALSE(object.IsShownInView(kObjectViewPerspective));
  EXPECT_TRUE(object.IsShownInView(kObjectViewPlan));
  EXPECT_TRUE(object.IsShownInView(1));
}

TEST(CadObjectTest, LoadingPullsThePriorityIntoTheAnnotationGroup) {
  FakeApp app;
  struct Case {
    const char* name;
    const char* stored;  // null: no key
    uint32_t expected;
  };
  // Loading keeps the low 24 bits and forces the top byte to 0x14: 0x05123456 becomes 0x14123456,
  // and 0xFF000001 becomes 0x14000001. Without the key the object keeps the default it was
  // constructed with.
  const std::vector<Case> cases = {
      {"another group", "85079126", 0x14123456u},  // 0x05123456
      {"the annotation group", "335544325", 0x14000005u},  // 0x14000005
      {"the top group", "4278190081", 0x14000001u},  // 0xFF000001
      {"missing", nullptr, 0x147FFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeCadObject source(1, 1);
    QStringList lines = SavedLines(source);
    // The priority must be the last key, because the next step drops the last line to make way for
    // the case's own value.
    ASSERT_EQ(KeysOf(lines).last(), QStringLiteral("RenderPriority"));
    lines.removeLast();
    if (c.stored) lines.append(QStringLiteral("RenderPriority=") + QString::fromLatin1(c.stored));
    ProbeCadObject loaded(2, 1);
    LoadLines(loaded, lines);
    EXPECT_EQ(loaded.GetRenderPriority(), c.expected);
  }
}

TEST(CadObjectTest, SavesThePriorityAfterTheObjectKeys) {
  FakeApp app;
  ProbeCadObject object(1, 1);
  object.SetRenderPriority(0x14000007u);
  const QStringList lines = SavedLines(object);
  const QStringList keys = KeysOf(lines);
  ASSERT_GE(keys.size(), 2);
  EXPECT_EQ(keys[keys.size() - 2], QStringLiteral("AdvFlags"));
  // The file holds the priority in decimal: 0x14000007 is 335544327.
  EXPECT_EQ(lines.last(), QStringLiteral("RenderPriority=335544327"));
}

TEST(CadObjectTest, EveryEndOfAnUpdateRebuildsEvenOneNeverBegun) {
  FakeApp app;
  ProbeCadObject object(1, 1);
  // An end without a begin leaves the count at 0 instead of taking it below, yet still rebuilds.
  EXPECT_EQ(object.EndUpdate(), 0);
  EXPECT_EQ(object.rebuilds, 1);
  EXPECT_EQ(object.GetUpdateCount(), 0);

  // Nesting does not put the rebuild off until the outermost end: the inner end returns the 1
  // update still open and rebuilds, then the outer one returns 0 and rebuilds again.
  object.BeginUpdate(0);
  object.BeginUpdate(0);
  EXPECT_EQ(object.EndUpdate(), 1);
  EXPECT_EQ(object.rebuilds, 2);
  EXPECT_EQ(object.EndUpdate(), 0);
  EXPECT_EQ(object.rebuilds, 3);
}

TEST(CadObjectTest, IdDrawingHandsTheFillOverAtItsOwnHeight) {
  FakeApp app;
  ProbeCadObject object(1, 1);
  object.DrawIds(AnyIdBuffer());
  ASSERT_EQ(object.batched.size(), 1u);
  EXPECT_EQ(object.batched[0], kPlanNoElevation);
}

TEST(CadObjectTest, TheViewKindComesFromTheRendererElseTheMainView) {
  FakeApp app;
  PlanMainView view;
  view.slot = 1;
  // Has to run before the renderer below exists, since a renderer takes precedence over the main
  // view. The slot stays 1 afterwards, so the later 2 can only have come from the renderer.
  EXPECT_EQ(CadObject::ViewKindOf(FakeRenderContext()), 1);
  FakePlanRenderer renderer;
  renderer.viewKind = 2;
  EXPECT_EQ(CadObject::ViewKindOf(FakeRenderContext()), 2);
}

class CadObjectSceneTest : public ::testing::Test {
 protected:
  CadShape* AddSquare() {
    auto* shape = plan.Create<CadShape>(kClassCadShape);
    shape->InitFromPoints(kSquare, std::vector<int32_t>(4, kPointLine), true, nullptr);
    plan.Add(*shape);
    return shape;
  }
  // A shape in the scene at the given render priority.
  CadShape* AddAt(uint32_t priority) {
    auto* shape = plan.Create<CadShape>(kClassCadShape);
    // Set before the shape joins the scene, so that it is already there with the case's priority
    // when the next one is worked out.
    shape->SetRenderPriority(priority);
    plan.Add(*shape);
    return shape;
  }

  FakeApp app;
  PlanMainView view;
  PlanScene plan;
};

TEST_F(CadObjectSceneTest, ShapesAddedOneAfterAnotherStackUpFromTheGroupBase) {
  // Asking does not reserve the value: the first square still receives 0x14000001.
  EXPECT_EQ(NextRenderPriority(CadObject::kRenderGroup), 0x14000001u);
  EXPECT_EQ(AddSquare()->GetRenderPriority(), 0x14000001u);
  EXPECT_EQ(AddSquare()->GetRenderPriority(), 0x14000002u);
  EXPECT_EQ(AddSquare()->GetRenderPriority(), 0x14000003u);
}

TEST_F(CadObjectSceneTest, TheNextPriorityLooksOnlyAtTheGroup) {
  struct Case {
    const char* name;
    uint32_t present;
    uint32_t expected;
  };
  // The result is the group's highest priority plus one, so 0x147FFFFF gives 0x14800000. At
  // 0x14FFFFFF it stays put, as one more would spill into group 0x15. A priority from another
  // group is ignored, which leaves the base plus one.
  const std::vector<Case> cases = {
      // A label keeps the default: a shape added after it lies above.
      {"a label at the default", 0x147FFFFFu, 0x14800000u},
      {"the group is full", 0x14FFFFFFu, 0x14FFFFFFu},
      {"another group only", 0x15FFFFF0u, 0x14000001u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadShape* present = AddAt(c.present);
    EXPECT_EQ(NextRenderPriority(CadObject::kRenderGroup), c.expected);
    // Each case needs the group empty again; a shape left at 0x14FFFFFF would decide the result of
    // the case after it.
    plan.scene->DetachObject(*present, true);
  }
}

TEST_F(CadObjectSceneTest, ThePlanCamerasOutlineAndFrameAnAnnotationNotThePerspective) {
  struct Case {
    const char* name;
    int slot;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"plan", 0, true},
      // The view where the design program draws annotations.
      {"top-down", 1, true},
      {"perspective", 2, false},
  };
  ProbeCadObject object(1, 1);
  object.PlaceBounds(BoundingBox(Point3(10, 0, 20), Point3(50, 0, 60)));
  CadShape* shape = AddSquare();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.slot = c.slot;
    // The main view and the scene's flags are switched together, so that the calls below agree on
    // the view whichever of the two they consult.
    plan.scene->Flags().SetActiveViewKind(c.slot);
    // Hidden in the perspective view only.
    shape->UpdateVisibility();
    EXPECT_EQ(shape->IsHidden(), c.slot == 2);
    EXPECT_EQ(object.ShowsSelectionOutline(), c.shown);
    ScreenRect rect;
    EXPECT_EQ(object.PlanScreenRect(rect), c.shown);
    if (c.shown) {
      // One pixel per inch; each corner covers its pixel.
      EXPECT_EQ(rect.left, 110);
      // The right and bottom edges lie one past the last pixel: x from 10 to 50 maps to 110 to
      // 150, and the edge is 151. The 40 inch height likewise spans 41 pixels.
      EXPECT_EQ(rect.right, 151);
      EXPECT_EQ(rect.top, 40);
      EXPECT_EQ(rect.bottom, 81);
    }
  }
}

TEST_F(CadObjectSceneTest, AnEmptyAnnotationHasNoScreenRectangle) {
  // PlaceBounds is not called, so the bounds are still the inverted empty box.
  ProbeCadObject object(1, 1);
  ScreenRect rect;
  EXPECT_FALSE(object.PlanScreenRect(rect));
}

TEST_F(CadObjectSceneTest, WhileUpdatingTheOutlineShowsOnlyInPointEditing) {
  ProbeCadObject object(1, 1);
  object.BeginUpdate(0);
  EXPECT_FALSE(object.ShowsSelectionOutline());
  // Point editing is the exception: the update is still open here, and only the mode has changed.
  plan.scene->Flags().SetSubObjectMode(true);
  EXPECT_TRUE(object.ShowsSelectionOutline());
  // The mode is switched off before the update ends, so the last check shows that ending the
  // update alone brings the outline back.
  plan.scene->Flags().SetSubObjectMode(false);
  object.EndUpdate();
  EXPECT_TRUE(object.ShowsSelectionOutline());
}

TEST_F(CadObjectSceneTest, AMemberOfASymbolLeavesTheOutlineToItsOwner) {
  CadShape* owner = AddSquare();
  ProbeCadObject member(1, 1);
  // The link alone makes the difference, as an unlinked probe in this same fixture does show its
  // outline.
  member.SetLink(owner);
  EXPECT_FALSE(member.ShowsSelectionOutline());
}

}  // namespace
