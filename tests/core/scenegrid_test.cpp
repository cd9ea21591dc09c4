// The scene's grid index: cell ranges, filing as objects come, move and go,
// the marks that surface changes spread, and ray picks through the cells.

#include "core/scenegrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "geometry/pickcontext.h"
#include "support/fakeapp.h"

namespace {

// The numbers in the cases below fit cells 288 wide and 64 to a side: a coordinate of 300 falls in
// cell 1 since 300 / 288 is 1.04, 576 is the border between cells 1 and 2, and the grid ends at
// 18432. Changing the size means working out nearly every expected cell again.
constexpr float kCell = SceneGrid::kCellSize;

// A box-shaped object with settable bounds whose hit test intersects the
// pick's segment with its bounds and counts the tests.
template <int Id>
class GridObj : public Object {
 public:
  static constexpr int kClassId = Id;
  GridObj(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return Id; }
  BoundingBox GetBounds() const override { return bounds; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  // Matrices are ignored, so a test moves an object by writing its bounds and then calling
  // UpdateIndex.
  void SetMatrix(const Matrix4&) override {}
  uint32_t GetRenderPriority() const override { return render; }
  void HitTest(PickContext& context) override {
    // Counted before the flag check, so the number tells how often a pick reached the object, even
    // where the object then declines to answer.
    ++tests;
    // The ground answers ground picks only, other objects object picks.
    const uint32_t wanted = IsKindOf(kClassTerrain) ? PickContext::kGround : PickContext::kFiltered;
    if ((context.flags & wanted) == 0) return;
    // Slab test of the segment against the bounds.
    double t0 = 0.0, t1 = context.range;
    const float o[3] = {context.origin.x, context.origin.y, context.origin.z};
    const float d[3] = {context.direction.x, context.direction.y, context.direction.z};
    const float lo[3] = {bounds.min.x, bounds.min.y, bounds.min.z};
    const float hi[3] = {bounds.max.x, bounds.max.y, bounds.max.z};
    for (int axis = 0; axis < 3; ++axis) {
      // A ray parallel to the slab has no crossing to divide for: it misses if its origin lies
      // outside the slab, and otherwise this axis sets no limit. A straight down pick takes this
      // path for both x and z.
      if (std::fabs(d[axis]) < 1e-9f) {
        if (o[axis] < lo[axis] || o[axis] > hi[axis]) return;
        continue;
      }
      // With origin x 500, direction (1, 0, 0) and a box from x 1000 to 1100, a is 500 and b is
      // 600, so the hit is reported at 500. For a ray going the other way the far side comes out
      // smaller, hence the swap.
      double a = (lo[axis] - o[axis]) / d[axis], b = (hi[axis] - o[axis]) / d[axis];
      if (a > b) std::swap(a, b);
      t0 = std::max(t0, a);
      t1 = std::min(t1, b);
      if (t0 > t1) return;
    }
    const Point3 at = context.origin + context.direction * static_cast<float>(t0);
    context.ReportHit(this, at, Point3(0, 1, 0), static_cast<float>(t0), -1, 0);
  }

  // Public so that tests can change it directly; the grid keeps the old filing until the index is
  // updated.
  BoundingBox bounds{Point3(), Point3(1, 1, 1)};
  uint32_t render = kObjectRenderPriority;
  int tests = 0;
};

using Thing = GridObj<kClassBoxObj>;
using Ground = GridObj<kClassTerrain>;

// The plan corners come first, as x and z pairs, and the heights last. The default height of 0 to
// 10 lets the level rays at y 5 pass through every box made with it.
BoundingBox PlanBox(float x0, float z0, float x1, float z1, float y0 = 0, float y1 = 10) {
  return BoundingBox(Point3(x0, y0, z0), Point3(x1, y1, z1));
}

class SceneGridTest : public testing::Test {
 protected:
  // The table is built on the registry, so the registry has to be declared before it. The creators
  // must be registered before the scene is created at the end of the body, because the table makes
  // controls by class id.
  SceneGridTest() : table(registry) {
    for (ControlCreator* creator : std::initializer_list<ControlCreator*>{
             GetCreatorScene(), &thingCreator, &groundCreator}) {
      registry.Register(creator);
    }
    // The table that was current before is kept, and the destructor puts it back so that one test
    // leaves nothing behind for the next.
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  }
  ~SceneGridTest() override {
    // Controls are destroyed while this table is still the current one; only then is the earlier
    // table restored.
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  // An object with the bounds, added to the scene and filed.
  Thing* Add(const BoundingBox& bounds, uint32_t flags = 0) {
    auto* thing = static_cast<Thing*>(table.CreateControl(kClassBoxObj));
    // Bounds and flags are set before the object joins the scene, because AddObject files it at
    // once by the bounds it has then.
    thing->bounds = bounds;
    thing->SetFlags(flags, true);
    scene->AddObject(*thing, true);
    return thing;
  }
  SceneGrid& Grid() { return scene->GetGrid(); }
  // Only the pointer is compared, so the object itself is not read here.
  bool InCell(Object* object, int x, int z) {
    std::vector<Object*> in = Grid().ObjectsInCell(x, z);
    return std::find(in.begin(), in.end(), object) != in.end();
  }
  bool Outside(Object* object) {
    std::vector<Object*> out = Grid().OutsideObjects();
    return std::find(out.begin(), out.end(), object) != out.end();
  }
  // Every cell that holds the object, as (column, row) pairs.
  std::vector<std::pair<int, int>> CellsOf(Object* object) {
    std::vector<std::pair<int, int>> cells;
    // Rows form the outer loop, so the pairs come out row by row. Expected lists have to follow
    // that order: a box over four cells gives (1, 1), (2, 1), (1, 2), (2, 2).
    for (int z = 0; z < SceneGrid::kCells; ++z) {
      for (int x = 0; x < SceneGrid::kCells; ++x) {
        if (InCell(object, x, z)) cells.emplace_back(x, z);
      }
    }
    return cells;
  }
  void ClearMarks() {
    // Filing an object already marks it, so tests clear the marks after the setup and before the
    // step whose marks they check.
    for (Object* object : scene->GetObjectList().UpdateOrder()) object->ClearTransientFlags();
  }

  FakeApp app;
  CreatorRegistry registry;
  ClassCreator<Thing> thingCreator;
  ClassCreator<Ground> groundCreator;
  ControlTable table;
  Scene* scene = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
};

// ---- Cell ranges.

TEST(SceneGridRange, BoxesCoverTheirCellsWithAMarginAndReachOutsideAtTheEdges) {
  struct Case {
    const char* name;
    BoundingBox bounds;
    // Left and top are the first column and row, right and bottom lie one past the last. Bounds
    // from 300 to 1000 in x give left 1 and right 4, for columns 1 to 3. Only one side is clamped
    // at each edge, so a box wholly off the grid gets left above right, such as 0 and -13, and a
    // loop over it visits no cell.
    GridCellRange range;
    // Independent of the range being empty: a box can hold cells and count as outside too. The one
    // ending at 18400 is short of the edge at 18432, yet it is expected in column 63 and outside
    // as well.
    bool outside;
  };
  const std::vector<Case> cases = {
      {"empty box", BoundingBox(), kEmptyCellRange, false},
      {"inside one cell", PlanBox(300, 320, 500, 560), {1, 1, 2, 2}, false},
      {"0 to 288: columns 0 and 1, and outside through the clamped -1", PlanBox(0, 300, 288, 500),
       {0, 1, 2, 2}, true},
      {"a point on a cell border is in both cells", PlanBox(576, 576 + 100, 576, 576 + 100),
       {1, 2, 3, 3}, false},
      {"spanning several cells", PlanBox(300, 300, 1000, 1500), {1, 1, 4, 6}, false},
      {"wholly before the grid", PlanBox(-5000, 300, -4000, 500), {0, 1, -13, 2}, true},
      {"touching the last column stays filed there", PlanBox(18300, 300, 18400, 500),
       {63, 1, 64, 2}, true},
      {"beyond both far edges", PlanBox(19000, 19000, 20000, 20000), {65, 65, 64, 64}, true},
      {"huge bounds do not overflow", PlanBox(-1e30f, -1e30f, 1e30f, 1e30f), {0, 0, 64, 64},
       true},
      {"a NaN corner counts as empty", PlanBox(std::nanf(""), 300, 500, 560), kEmptyCellRange,
       false},
      {"a NaN far corner counts as empty", PlanBox(300, 300, 500, std::nanf("")),
       kEmptyCellRange, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of the expected value, so that a CellRange which forgot to write it
    // would fail the case.
    bool outside = !c.outside;
    const GridCellRange range = SceneGrid::CellRange(c.bounds, outside);
    EXPECT_EQ(range.left, c.range.left);
    EXPECT_EQ(range.top, c.range.top);
    EXPECT_EQ(range.right, c.range.right);
    EXPECT_EQ(range.bottom, c.range.bottom);
    EXPECT_EQ(outside, c.outside);
  }
}

// ---- Filing.

TEST_F(SceneGridTest, ObjectsAreFiledInTheCellsOfTheirBounds) {
  struct Case {
    const char* name;
    BoundingBox bounds;
    std::vector<std::pair<int, int>> cells;
    bool outside;
  };
  const std::vector<Case> cases = {
      {"one cell", PlanBox(300, 320, 500, 560), {{1, 1}}, false},
      {"on a border", PlanBox(576, 700, 576, 800), {{1, 2}, {2, 2}}, false},
      {"spanning four cells", PlanBox(500, 500, 700, 700), {{1, 1}, {2, 1}, {1, 2}, {2, 2}},
       false},
      {"from the origin", PlanBox(0, 300, 288, 500), {{0, 1}, {1, 1}}, true},
      {"outside the grid", PlanBox(-900, -900, -800, -800), {}, true},
      {"in the last column", PlanBox(18300, 300, 18400, 500), {{63, 1}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Thing* thing = Add(c.bounds);
    EXPECT_TRUE(thing->HasFlags(kObjectIndexed));
    EXPECT_EQ(CellsOf(thing), c.cells);
    EXPECT_EQ(Outside(thing), c.outside);
    EXPECT_EQ(thing->Filing().outside, c.outside);

    // The cells are checked before deletions are processed, so that leaving the grid is tied to
    // DeleteObject and does not wait for that later step.
    scene->DeleteObject(*thing, true);
    EXPECT_TRUE(CellsOf(thing).empty()) << "taken out with the object";
    EXPECT_FALSE(Outside(thing));
    table.ProcessControlDeletions();
  }
  // Equality also shows that the pool did not have to grow, since each case gives back its nodes
  // before the next takes any.
  EXPECT_EQ(Grid().FreeNodeCount(), SceneGrid::kInitialNodes) << "every node back in the pool";
}

TEST_F(SceneGridTest, MovedObjectsAreRefiledAndRemovedOrDestroyedOnesLeave) {
  Thing* thing = Add(PlanBox(300, 300, 400, 400));
  ASSERT_EQ(CellsOf(thing), (std::vector<std::pair<int, int>>{{1, 1}}));

  thing->bounds = PlanBox(600, 300, 900, 400);  // to columns 2 and 3
  // Adding the object marked it, so without this the check for marks below would pass even if the
  // move set none.
  ClearMarks();
  thing->UpdateIndex();
  EXPECT_EQ(CellsOf(thing), (std::vector<std::pair<int, int>>{{2, 1}, {3, 1}}));
  EXPECT_TRUE(thing->HasFlags(kObjectTransientMarks)) << "a changed filing marks the object";

  // Rows stay valid here and only the columns are off the grid, which is enough to leave the
  // object without a cell.
  thing->bounds = PlanBox(-600, 300, -500, 400);  // leaves the grid
  thing->UpdateIndex();
  EXPECT_TRUE(CellsOf(thing).empty());
  EXPECT_TRUE(Outside(thing));
  thing->bounds = PlanBox(300, 300, 400, 400);  // comes back
  thing->UpdateIndex();
  EXPECT_FALSE(Outside(thing));
  EXPECT_EQ(CellsOf(thing), (std::vector<std::pair<int, int>>{{1, 1}}));

  // An unchanged range keeps the filing and sets no marks.
  ClearMarks();
  // The bounds are the same as at the last update, so the computed range is equal and there is
  // nothing to refile.
  thing->UpdateIndex();
  EXPECT_FALSE(thing->HasFlags(kObjectTransientMarks));

  // An object being edited is re-filed when its edit ends, not before.
  thing->BeginUpdate(0);
  thing->bounds = PlanBox(1000, 300, 1100, 400);
  // Has no effect while the edit is open: the object stays in cell (1, 1) although its bounds
  // already lie in column 3, as 1000 / 288 is 3.47.
  thing->UpdateIndex();
  EXPECT_EQ(CellsOf(thing), (std::vector<std::pair<int, int>>{{1, 1}}));
  thing->EndUpdate();
  // Called after EndUpdate, so the check that follows does not tell which of the two calls did the
  // filing.
  thing->UpdateIndex();
  EXPECT_EQ(CellsOf(thing), (std::vector<std::pair<int, int>>{{3, 1}}));

  scene->DetachObject(*thing, true);  // undoable removal: alive, filed nowhere
  EXPECT_TRUE(CellsOf(thing).empty());
  EXPECT_FALSE(thing->HasFlags(kObjectIndexed));
  // The bounds survived the detaching, so adding the same object again brings it back to the cell
  // it left.
  scene->AddObject(*thing, true);
  EXPECT_EQ(CellsOf(thing), (std::vector<std::pair<int, int>>{{3, 1}}));

  table.DestroyControl(thing);  // the destructor takes it out
  // The object is gone by now, so the cell is read directly instead of searching for the pointer.
  EXPECT_TRUE(Grid().ObjectsInCell(3, 1).empty());
  EXPECT_EQ(Grid().FreeNodeCount(), SceneGrid::kInitialNodes);
}

TEST_F(SceneGridTest, ClearingTheGridLetsObjectsBeFiledAgain) {
  Thing* inside = Add(PlanBox(300, 300, 400, 400));
  Thing* outside = Add(PlanBox(-900, 300, -800, 400));
  // Clears the index only. Both objects stay in the scene, but their indexed flags go as well,
  // which is what allows AddToIndex to file them anew.
  scene->GetGrid().Clear();
  EXPECT_TRUE(Grid().ObjectsInCell(1, 1).empty());
  EXPECT_TRUE(Grid().OutsideObjects().empty());
  EXPECT_FALSE(inside->HasFlags(kObjectIndexed));
  EXPECT_EQ(Grid().FreeNodeCount(), SceneGrid::kInitialNodes);

  inside->AddToIndex();
  outside->AddToIndex();
  EXPECT_EQ(CellsOf(inside), (std::vector<std::pair<int, int>>{{1, 1}}));
  EXPECT_TRUE(Outside(outside));
}

TEST_F(SceneGridTest, TheNodePoolGrowsBeyondItsFirstNodes) {
  // A box over the whole grid takes 4,096 nodes; a second one needs more.
  Thing* first = Add(PlanBox(10, 10, 18000, 18000));
  Thing* second = Add(PlanBox(10, 10, 18000, 18000));
  EXPECT_EQ(Grid().ObjectsInCell(30, 30).size(), 2u);
  scene->DeleteObject(*first, false);
  scene->DeleteObject(*second, true);
  // At least, not exactly: once the pool has grown, it may hold more free nodes than it began
  // with.
  EXPECT_GE(Grid().FreeNodeCount(), SceneGrid::kInitialNodes);
  EXPECT_TRUE(Grid().ObjectsInCell(30, 30).empty());
}

TEST_F(SceneGridTest, CellsKeepTheirObjectsInRenderPriorityOrder) {
  std::vector<Thing*> things;
  for (uint32_t priority : {30u, 10u, 20u, 10u}) {
    auto* thing = static_cast<Thing*>(table.CreateControl(kClassBoxObj));
    thing->bounds = PlanBox(300, 300, 400, 400);
    // Has to be set before AddObject, which picks the object's place in the cell's list by this
    // value.
    thing->render = priority;
    scene->AddObject(*thing, true);
    things.push_back(thing);
  }
  // Among equal keys the newest comes first.
  EXPECT_EQ(Grid().ObjectsInCell(1, 1),
            (std::vector<Object*>{things[3], things[1], things[2], things[0]}));
}

TEST_F(SceneGridTest, SurfaceChangesMarkTheObjectsAroundThem) {
  struct Case {
    const char* name;
    uint32_t surface;
    uint32_t marks;  // on the objects near the old and the new place
  };
  const std::vector<Case> cases = {
      {"terrain", kObjectGroundSurface, kObjectTransientMarks},
      {"raised surface", kObjectRaisedSurface, kObjectRaisedChanged | kObjectSurfaceChanged},
      {"secondary surface", kObjectSecondarySurface, kObjectSurfaceChanged},
      {"no surface", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Thing* nearOld = Add(PlanBox(300, 300, 350, 350));     // cell (1, 1)
    Thing* nearNew = Add(PlanBox(1500, 300, 1550, 350));   // cell (5, 1)
    Thing* far = Add(PlanBox(300, 3000, 350, 3050));       // cell (1, 10)
    Thing* outside = Add(PlanBox(-900, -900, -800, -800));  // outside only
    Thing* surface = Add(PlanBox(300, 300, 400, 400), c.surface);
    ClearMarks();

    // Moved without propagation (during an edit), then propagated once: the
    // surroundings of the place before the first move are marked too.
    surface->bounds = PlanBox(900, 300, 1000, 400);
    // Passing false refiles the object but holds back the marks. Its filing remembers the range
    // around (1, 1) from before this move, so the next propagating update can still reach it.
    scene->UpdateInGrid(*surface, false);
    EXPECT_FALSE(nearOld->HasFlags(kObjectTransientMarks));
    surface->bounds = PlanBox(1500, 300, 1600, 400);
    // The second move, from column 3 to column 5. The marks go to the range remembered from the
    // first move and to the new one; the stop in column 3 holds none of the watched objects.
    surface->UpdateIndex();

    // The terrain marks the cells of its own bounds (now around (5, 1)).
    const uint32_t oldMarks = c.surface == kObjectGroundSurface ? 0 : c.marks;
    EXPECT_EQ(nearOld->GetFlags() & kObjectTransientMarks, oldMarks);
    EXPECT_EQ(nearNew->GetFlags() & kObjectTransientMarks, c.marks);
    EXPECT_EQ(far->GetFlags() & kObjectTransientMarks, 0u);
    EXPECT_EQ(outside->GetFlags() & kObjectTransientMarks, 0u);
    // If the remembered range stayed, a later move would mark the surroundings of (1, 1) once
    // more.
    EXPECT_EQ(surface->Filing().previous, kNoPreviousCellRange) << "forgotten after propagation";

    // Leaving the grid reaches the objects of the outside list.
    ClearMarks();
    // The box runs from x -100 to 50, so it is in column 0 and outside at once. The watched object
    // at -900 is nowhere near it, yet gets marked, because the outside list is treated as a whole.
    surface->bounds = PlanBox(-100, 300, 50, 400);
    surface->UpdateIndex();
    EXPECT_EQ(outside->GetFlags() & kObjectTransientMarks, c.marks);

    // Removal marks the surroundings it leaves.
    surface->bounds = PlanBox(300, 3000, 400, 3100);
    surface->UpdateIndex();
    // Arriving in cell (1, 10) has just marked the object there. Clearing now leaves only the
    // marks made by the removal.
    ClearMarks();
    scene->DeleteObject(*surface, true);
    EXPECT_EQ(far->GetFlags() & kObjectTransientMarks, c.marks);

    // Each case needs its own surroundings, so these go before the next one adds objects at the
    // same places.
    for (Thing* thing : {nearOld, nearNew, far, outside}) scene->DeleteObject(*thing, true);
    table.ProcessControlDeletions();
  }
}

// ---- Picks.

struct Ray {
  Point3 from;
  Point3 to;
};

// The last argument of Init is the view kind. The value 1 used here leaves hidden objects out of
// the pick, while 2 finds them.
PickContext MakePick(const Ray& ray, uint32_t flags = PickContext::kEverything) {
  PickContext context;
  context.Init(ray.from, ray.to, flags, nullptr, nullptr, nullptr, 1);
  return context;
}

TEST_F(SceneGridTest, PicksFindTheNearestObjectThroughTheCellsAndTheOutsideList) {
  Thing* near = Add(PlanBox(1000, 300, 1100, 400));
  Thing* far = Add(PlanBox(3000, 300, 3100, 400));
  Thing* wide = Add(PlanBox(5000, 100, 9000, 600));         // spans many cells
  Thing* outside = Add(PlanBox(-2000, 300, -1900, 400));    // outside the grid
  Thing* beyond = Add(PlanBox(19000, 300, 19100, 400));     // beyond the far edge
  Thing* offRay = Add(PlanBox(1000, 5000, 1100, 5100));

  struct Case {
    const char* name;
    Ray ray;
    Object* hit;
    // The wide box lies in columns 17 to 31 along the ray, yet must be tested once, not once for
    // each of its 15 cells. Objects behind the nearest hit are listed too, since a plain pick goes
    // on after a hit. A ray starting at x 2000 and going -X leaves the one at 3000 untested.
    std::vector<Thing*> tested;     // each once
    std::vector<Thing*> untested;
  };
  const std::vector<Case> cases = {
      {"along +X from inside", {{500, 5, 350}, {30000, 5, 350}}, near, {near, far, wide}, {offRay}},
      {"along -X reaches the outside list", {{2000, 5, 350}, {-30000, 5, 350}}, near,
       {near, outside}, {far, offRay}},
      {"from outside, across the grid and out again", {{-30000, 5, 350}, {30000, 5, 350}},
       outside, {outside, beyond, near, far, wide}, {offRay}},
      {"through a wide object's many cells", {{4800, 5, 350}, {9500, 5, 350}}, wide, {wide},
       {near, far}},
      {"diagonal", {{900, 5, 200}, {1300, 5, 500}}, near, {near}, {far}},
      {"missing everything", {{500, 5, 2000}, {9000, 5, 2000}}, nullptr, {}, {near, far, wide}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cast holds because this test adds nothing but Thing objects to the scene.
    for (Object* object : scene->GetObjectList().UpdateOrder()) static_cast<Thing*>(object)->tests = 0;
    PickContext context = MakePick(c.ray);
    scene->Picking().PickObjects(context);
    EXPECT_EQ(context.hitObject, c.hit);
    for (Thing* thing : c.tested) EXPECT_EQ(thing->tests, 1);
    for (Thing* thing : c.untested) EXPECT_EQ(thing->tests, 0);
    // The grid must not stay marked as busy once a pick has returned.
    EXPECT_FALSE(Grid().IsBusy());
  }
}

TEST_F(SceneGridTest, AFirstHitPickStopsAtItsFirstHit) {
  Thing* near = Add(PlanBox(1000, 300, 1100, 400));
  Thing* far = Add(PlanBox(3000, 300, 3100, 400));
  PickContext context =
      MakePick({{500, 5, 350}, {30000, 5, 350}}, PickContext::kEverything | PickContext::kFirstHit);
  scene->Picking().PickObjects(context);
  EXPECT_EQ(context.hitObject, near);
  // Cells are taken outward from the start of the ray, so the object in column 3 ends the pick
  // before column 10 is reached.
  EXPECT_EQ(far->tests, 0);
}

TEST_F(SceneGridTest, VerticalPicksTestTheCellBelowAndThenTheGround) {
  auto* ground = static_cast<Ground*>(table.CreateControl(kClassTerrain));
  // The slab reaches past the grid on every side with its top at 0, so a pick from a height of
  // 1000 meets it at a distance of 1000, after the post, whose top at 50 is met at 950.
  ground->bounds = PlanBox(-1000, -1000, 20000, 20000, -1, 0);
  scene->AddObject(*ground, true);
  Thing* post = Add(PlanBox(1000, 1000, 1100, 1100, 0, 50));
  Thing* hidden = Add(PlanBox(2000, 2000, 2100, 2100, 0, 50), kObjectHidden);

  struct Case {
    const char* name;
    Point3 from;
    uint32_t flags;
    // Decides whether hidden objects count: the last two cases differ in nothing else.
    int viewKind;
    Object* hit;
  };
  const uint32_t ground0 = PickContext::kEverything;
  const uint32_t noGround = PickContext::kFiltered;  // objects but not the ground
  const std::vector<Case> cases = {
      {"onto an object", {1050, 1000, 1050}, ground0, 1, post},
      {"over empty ground, asking for the ground", {5050, 1000, 5050}, ground0, 1, ground},
      {"over empty ground, not asking", {5050, 1000, 5050}, noGround, 1, nullptr},
      {"outside the grid", {-500, 1000, -500}, ground0, 1, ground},
      {"hidden objects are left out of visible picks", {2050, 1000, 2050}, noGround, 1, nullptr},
      {"but not of plan picks", {2050, 1000, 2050}, noGround, 2, hidden},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickContext context;
    context.Init(c.from, c.from - Point3(0, 5000, 0), c.flags, nullptr, nullptr, nullptr,
                 c.viewKind);
    scene->Picking().PickObjects(context);
    EXPECT_EQ(context.hitObject, c.hit);
  }
}

// ---- Picks beyond the grid.

// A local generator: the same scenes and rays on every run.
class Lcg {
 public:
  float Next(float lo, float hi) {
    // Unsigned arithmetic wraps at 32 bits by definition, so the sequence repeats exactly from the
    // fixed start value.
    state_ = state_ * 1664525u + 1013904223u;
    // The upper 24 bits divided by 2 to the power 24 give a fraction from 0 to just under 1, and
    // 24 bits fit a float without rounding. A fraction of one half between 20 and 400 gives 210.
    return lo + (hi - lo) * static_cast<float>(state_ >> 8) / 16777216.0f;
  }

 private:
  uint32_t state_ = 4711;
};

TEST_F(SceneGridTest, PicksBeyondTheGridFindWhatTestingEveryObjectWouldAndTestOnlyNearOnes) {
  // Objects inside, across the edges of and far beyond the grid, a few of
  // them wide; each with its own height, so that no two are hit at the
  // same distance.
  Lcg random;
  std::vector<Thing*> things;
  for (int i = 0; i < 400; ++i) {
    // Every fortieth object is wide, which makes 10 of the 400. The two size ranges do not meet,
    // so the check at the end can tell wide objects from small ones by the 3000 between them.
    const float size = i % 40 == 0 ? random.Next(3000, 30000) : random.Next(20, 400);
    const float x = random.Next(-8000, 26000);
    const float z = random.Next(-8000, 26000);
    Thing* thing = Add(PlanBox(x, z, x + size, z + size, 0, random.Next(5, 200)));
    thing->render = 10u * static_cast<uint32_t>(i % 3);
    things.push_back(thing);
  }
  struct Case {
    const char* name;
    Point3 from, to;
  };
  std::vector<Case> cases;
  for (int i = 0; i < 600; ++i) {
    const Point3 at(random.Next(-9000, 27000), 0, random.Next(-9000, 27000));
    if (i % 3 == 0) {
      cases.push_back({"straight down", at + Point3(0, 1000, 0), at - Point3(0, 1000, 0)});
    } else if (i % 3 == 1) {
      const Point3 eye = at + Point3(random.Next(-3000, 3000), 900, random.Next(-3000, 3000));
      // Three times the way to the target: from a height of 900 the segment passes the target at
      // height 0 and ends at -1800, so it goes right through the layer of objects.
      cases.push_back({"slanting down", eye, eye + (at - eye) * 3.0f});
    } else {
      const Point3 to(random.Next(-40000, 40000), random.Next(-20, 220), random.Next(-40000, 40000));
      cases.push_back({"long and low", Point3(at.x, 300, at.z), to});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " from " << c.from.x << ", " << c.from.z
                                    << " to " << c.to.x << ", " << c.to.z);
    // Every object's own answer, the nearest kept.
    Object* expected = nullptr;
    float nearest = kFarValue;
    for (Thing* thing : things) {
      PickContext alone = MakePick({c.from, c.to});
      // Calling the hit test directly goes around the grid, so this answer does not depend on the
      // code being tested. A fresh context for each object keeps an earlier hit from affecting the
      // next.
      thing->HitTest(alone);
      if (alone.hasHit && alone.bestDistance < nearest) {
        nearest = alone.bestDistance;
        expected = thing;
      }
    }
    // The loop above raised every counter by one, so they start again before the pick that is
    // measured.
    for (Thing* thing : things) thing->tests = 0;
    PickContext context = MakePick({c.from, c.to});
    scene->Picking().PickObjects(context);
    ASSERT_EQ(context.hitObject, expected);
    // Exact equality of floats is fine here, as both distances come from the same hit test with
    // the same segment.
    if (expected) EXPECT_EQ(context.bestDistance, nearest);

    // A vertical pick beyond the grid tests only the objects around it and
    // the wide ones.
    const bool vertical = c.from.x == c.to.x && c.from.z == c.to.z;
    const float extent = SceneGrid::kCells * kCell;
    const bool beyond = c.from.x < 0 || c.from.z < 0 || c.from.x >= extent || c.from.z >= extent;
    if (!vertical || !beyond) continue;
    for (Thing* thing : things) {
      const BoundingBox& b = thing->bounds;
      const bool wideOne = b.max.x - b.min.x >= 3000;
      // Objects up to one cell away may share a cell with the pick and be tested. For a box from x
      // -2000 to -1900 that means a pick between -2288 and -1612.
      const bool near = c.from.x > b.min.x - kCell && c.from.x < b.max.x + kCell &&
                        c.from.z > b.min.z - kCell && c.from.z < b.max.z + kCell;
      if (!wideOne && !near) EXPECT_EQ(thing->tests, 0);
      EXPECT_LE(thing->tests, 1);
    }
  }
}

TEST_F(SceneGridTest, PicksBeyondTheGridTakeTheObjectsInTheOrderOfTheOutsideList) {
  // Along a ray going -X beyond the grid: the nearest has the highest
  // render priority; the two others share a lower one, the newer first.
  auto add = [&](float x, uint32_t render) {
    auto* thing = static_cast<Thing*>(table.CreateControl(kClassBoxObj));
    thing->bounds = PlanBox(x, 300, x + 100, 400);
    thing->render = render;
    scene->AddObject(*thing, true);
    return thing;
  };
  Thing* nearest = add(-2000, 30);
  Thing* farthest = add(-6000, 10);
  Thing* middle = add(-4000, 10);
  // Starts on the ray and is then moved aside, so the candidates also show that its old place was
  // forgotten.
  Thing* elsewhere = add(-4000, 0);
  elsewhere->bounds = PlanBox(-4000, 3000, -3900, 3100);
  elsewhere->UpdateIndex();
  Thing* wide = add(0, 20);
  // Too large to be sorted by place, so it is a candidate for any ray out here. It lies below the
  // ray and never gives a hit, which leaves the result to the other three.
  wide->bounds = PlanBox(-1e7f, -1e7f, 1e7f, 1e7f, -20, -10);  // below the ray
  wide->UpdateIndex();

  const Ray ray{{-1000, 5, 350}, {-10000, 5, 350}};
  EXPECT_EQ(Grid().OutsideCandidates(ray.from, ray.to),
            (std::vector<Object*>{middle, farthest, wide, nearest}));
  EXPECT_EQ(Grid().OutsideObjects(),
            (std::vector<Object*>{elsewhere, middle, farthest, wide, nearest}));

  PickContext first = MakePick(ray, PickContext::kEverything | PickContext::kFirstHit);
  scene->Picking().PickObjects(first);
  // The middle object is met at a distance of 2900 and the nearest at 900, but list order puts the
  // middle one first. The full pick below compares distances and ends with the nearest.
  EXPECT_EQ(first.hitObject, middle) << "the first hit in list order";
  PickContext best = MakePick(ray);
  scene->Picking().PickObjects(best);
  EXPECT_EQ(best.hitObject, nearest);
  EXPECT_EQ(elsewhere->tests, 0);
}

TEST_F(SceneGridTest, ObjectsBeyondTheGridArePickedWhereTheyAreNow) {
  // Looks straight down from 500 to -500 at one place, which tells whether the index finds an
  // object there.
  auto probe = [&](float x, float z) {
    PickContext context;
    context.Init({x, 500, z}, {x, -500, z}, PickContext::kEverything, nullptr, nullptr, nullptr,
                 1);
    scene->Picking().PickObjects(context);
    return context.hitObject;
  };
  Thing* thing = Add(PlanBox(-2000, 300, -1900, 400));
  EXPECT_EQ(probe(-1950, 350), thing);

  // Farther out, and along the row beyond the grid: picks find it at its
  // new place only.
  thing->bounds = PlanBox(-5000, 300, -4900, 400);
  thing->UpdateIndex();
  EXPECT_EQ(probe(-4950, 350), thing);
  EXPECT_EQ(probe(-1950, 350), nullptr);
  // Grown away from the grid, with the range cut to the grid unchanged:
  // its filing and marks stay as they were, and picks find its new part.
  thing->bounds = PlanBox(-500, 300, -400, 400);
  thing->UpdateIndex();
  EXPECT_EQ(probe(-850, 350), nullptr);
  ClearMarks();
  // Only the side away from the grid moves. Left is clamped to 0 both times and right comes from
  // -400 both times, so the cut range is equal, while the part around -850 is new.
  thing->bounds = PlanBox(-900, 300, -400, 400);
  thing->UpdateIndex();
  EXPECT_FALSE(thing->HasFlags(kObjectTransientMarks));
  EXPECT_EQ(probe(-850, 350), thing);
  EXPECT_EQ(probe(-450, 350), thing);

  // Across the far edge, then back inside.
  thing->bounds = PlanBox(18400, 300, 19000, 400);
  thing->UpdateIndex();
  EXPECT_EQ(probe(18900, 350), thing);
  EXPECT_EQ(probe(18420, 350), thing);
  thing->bounds = PlanBox(300, 300, 400, 400);
  thing->UpdateIndex();
  EXPECT_EQ(probe(18900, 350), nullptr);
  EXPECT_EQ(probe(350, 350), thing);

  // Bounds too large to be filed by cells make it a wide object, tested
  // wherever a pick leaves the grid.
  thing->bounds = PlanBox(-1e30f, -1e30f, 1e30f, 1e30f, 0, 5);
  thing->UpdateIndex();
  EXPECT_EQ(probe(-123456, 7654321), thing);

  // Cleared, removed and destroyed objects are gone from the index too.
  Thing* other = Add(PlanBox(-3000, -3000, -2900, -2900));
  scene->GetGrid().Clear();
  EXPECT_EQ(probe(-2950, -2950), nullptr);
  EXPECT_EQ(probe(-123456, 7654321), nullptr);
  // Only the small object is filed again at this point. The huge one covers the same spot and
  // would be hit there once the small one is deleted, so it stays out of the index until that
  // check is done.
  other->AddToIndex();
  EXPECT_EQ(probe(-2950, -2950), other);
  scene->DeleteObject(*other, true);
  table.ProcessControlDeletions();
  EXPECT_EQ(probe(-2950, -2950), nullptr);
  thing->AddToIndex();
  // Shows that the huge object is a candidate again; otherwise the empty list after its
  // destruction would prove nothing.
  ASSERT_FALSE(Grid().OutsideCandidates({-123456, 500, 7654321}, {-123456, -500, 7654321}).empty());
  table.DestroyControl(thing);  // the destructor takes it out
  EXPECT_TRUE(Grid().OutsideCandidates({-123456, 500, 7654321}, {-123456, -500, 7654321}).empty());
  EXPECT_TRUE(Grid().OutsideObjects().empty());
}

TEST_F(SceneGridTest, AnEmptySceneGivesNoHit) {
  PickContext context = MakePick({{100, 5, 100}, {9000, 5, 9000}});
  // With no objects at all the walk still crosses cells and must end without touching the result.
  scene->Picking().PickObjects(context);
  EXPECT_FALSE(context.hasHit);
  EXPECT_EQ(context.hitObject, nullptr);
}

}  // namespace
