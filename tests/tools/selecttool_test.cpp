// The select tool driven by synthetic mouse and key input through the
// scene, over a top-down view: clicks, Shift clicks and the cycling through
// overlapping objects, the rubber band in every drag direction, the drag
// threshold, locked, hidden and grouped objects, hover highlighting and the
// locked-object explanations, Escape, and the undo and redo of every
// selection change.

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boxhit.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/designfile.h"
#include "core/groupobj.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/clipflags.h"
#include "geometry/pickcontext.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "ui/testview.h"
#include "tools/selecttool.h"

namespace {

// Drives the select tool through the scene's mouse and key handlers, with plain boxes standing in
// for design objects so that pixels follow directly from their bounds. A typical test sets a
// starting selection without history, performs one gesture, then compares the sorted names of the
// selected objects and the number of recorded steps, and walks through undo and redo. Shift and
// Escape go through the global key state, and help text, view, history and control table are
// global too, so the fixture installs its own and restores the earlier ones.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A box-shaped object that the pick ray and the screen rectangle see as
// its bounds.
class Block : public Object {
 public:
  static constexpr int kClassId = kClassBoxObj;
  Block(int id, uint32_t serial) : Object(id, serial) { SetFlags(kObjectUser, true); }
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return box; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  uint32_t GetRenderPriority() const override { return priority; }

  // The segment against the box (slabs); the entry point is the hit.
  void HitTest(PickContext& context) override {
    // An object the context turns down must report no hit at all, otherwise the filtering of the
    // pick would have no effect on these blocks.
    if (!context.Accepts(this)) return;
    ReportBoxHit(context, this, box);
  }

  // The projected corners' rectangle.
  bool GetScreenRect(ScreenRect& out, int) override {
    // Uses the current view rather than one passed in. Without a view it returns false and leaves
    // `out` as it was.
    View* view = GetView();
    if (!view) return false;
    Point3 corners[8];
    box.GetCorners(corners);
    // Starts inside out, with the left and top at the largest value and the right and bottom at
    // the smallest, so the first corner sets all four sides and the others only widen them.
    out = ScreenRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    for (const Point3& corner : corners) {
      const ScreenPoint p = view->ProjectToScreen(corner);
      out.left = std::min(out.left, p.x);
      out.top = std::min(out.top, p.y);
      out.right = std::max(out.right, p.x);
      out.bottom = std::max(out.bottom, p.y);
    }
    return true;
  }

  BoundingBox box;
  uint32_t priority = kObjectRenderPriority;
};

// Keeps the last help text in memory, where the hover test can compare it with the expected
// explanation.
class HelpHooks : public DesignFileHooks {
 public:
  QString GetHelpText() override { return text; }
  void SetHelpText(const QString& value) override { text = value; }
  QString text;
};

// Lays out two rows of blocks seen from above: A, B and a stack of two in the first row, a locked
// block, a hidden block and a group of two in the second. The table destroys the objects, so the
// pointers below are borrowed.
class SelectToolTest : public testing::Test {
 public:
  SelectToolTest() : table(registry) {
    previousFrame_ = SetSceneFrame(&frame);
    previousHooks_ = SetDesignFileHooks(&help);
    previousView_ = GetView();
    previousHistory_ = SetCommandHistory(&history);
    history.SetHost(&host);
    registry.Register(GetCreatorScene());
    for (ControlCreator* creator : SystemStandInCreators()) registry.Register(creator);
    registry.Register(&moveTool);
    registry.Register(&blockCreator);
    registry.Register(GetCreatorGroup());
    std::vector<ControlCreator*> tools;
    AppendSelectToolCreators(tools);
    for (ControlCreator* creator : tools) registry.Register(creator);
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Init(true);

    view = MakeTestView(kWidth, kHeight);
    view->SetSlotCamera(View::kSlotTopDown, {600, 500, 600}, {600, 0, 600}, false);

    // Two layers besides the default: one locked, one hidden.
    lockedLayer = scene->GetLayers().AddLayer(QStringLiteral("Fence line"));
    hiddenLayer = scene->GetLayers().AddLayer(QStringLiteral("Lighting"));

    // Each block is 100 inches square and 50 high, with at least 100 inches between neighbours, so
    // a pixel over one of them hits no other. The stack is the one deliberate overlap.
    a = Add("A", {200, 0, 300}, {300, 50, 400});
    b = Add("B", {500, 0, 300}, {600, 50, 400});
    // Two objects at the same place: the high one is drawn over the low one.
    high = Add("high", {800, 0, 300}, {900, 50, 400});
    high->priority = kObjectRenderPriority + 2;
    low = Add("low", {800, 0, 300}, {900, 50, 400});
    locked = Add("locked", {200, 0, 700}, {300, 50, 700 + 100});
    locked->SetLayer(lockedLayer);
    hidden = Add("hidden", {500, 0, 700}, {600, 50, 800});
    hidden->SetLayer(hiddenLayer);
    member1 = Add("member1", {800, 0, 700}, {900, 50, 800});
    member2 = Add("member2", {1000, 0, 700}, {1100, 50, 800});
    group = static_cast<Group*>(table.CreateControl(kClassGroup));
    group->SetMembers({member1, member2});
    scene->AddObject(group, true);
    // The group does not go through Add(), so its name is entered by hand. Selected() would show
    // it as "?" otherwise.
    names[group] = "group";
    scene->GetLayers().SetLocked(lockedLayer, true);
    scene->GetLayers().SetHidden(hiddenLayer, true);
    // Run after the layers are locked and hidden, so that the objects on them pick up the new
    // state.
    scene->GetObjectList().UpdateVisibilityAll();

    // Held keys are global. A Shift left down by an earlier test would turn every plain click here
    // into an adding one.
    ClearHeldKeys();
    tool = static_cast<SelectTool*>(scene->SetTool(kClassSelectTool));
  }

  ~SelectToolTest() override {
    ClearHeldKeys();
    // The history goes first, while the objects its selection steps refer to are still alive. The
    // table destroys those objects afterwards.
    history.Clear();
    view.reset();
    SetView(previousView_);
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    SetCommandHistory(previousHistory_);
    SetDesignFileHooks(previousHooks_);
    SetSceneFrame(previousFrame_);
  }

  Block* Add(const std::string& name, const Point3& min, const Point3& max) {
    auto* block = static_cast<Block*>(table.CreateControl(kClassBoxObj));
    // The bounds are set before the scene receives the block, so it never works with an empty box.
    block->box = BoundingBox(min, max);
    scene->AddObject(block, true);
    names[block] = name;
    return block;
  }

  // The client pixel over the middle of the object's top.
  QPoint Over(const Object* object) const {
    const BoundingBox box = object->GetBounds();
    // Aims at the middle of the top face, the side turned to the camera. For A this is (250, 50,
    // 350).
    const Point3 top((box.min.x + box.max.x) * 0.5f, box.max.y, (box.min.z + box.max.z) * 0.5f);
    const ScreenPoint p = view->ProjectToScreen(top);
    return QPoint(p.x, p.y);
  }
  // A client pixel over empty ground.
  QPoint Nowhere() const {
    // The point lies to the right of B, which ends at x 600, and between the rows, which leave z
    // 400 to 700 free.
    const ScreenPoint p = view->ProjectToScreen(Point3(650, 0, 550));
    return QPoint(p.x, p.y);
  }
  ScreenRect ScreenRectOf(Object* object) const {
    ScreenRect rect;
    object->GetScreenRect(rect, 0);
    return rect;
  }

  // The names of the selected objects, sorted.
  std::vector<std::string> Selected() {
    std::vector<Object*> objects;
    // A selected group comes back together with its members, so a click on member2 gives three
    // names. Sorting makes the result independent of the order of selection.
    scene->CollectSelected(objects, true);
    std::vector<std::string> out;
    for (Object* object : objects) {
      auto found = names.find(object);
      out.push_back(found != names.end() ? found->second : "?");
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // Sets a starting selection without recording a step, so a test's history count covers only the
  // gesture that follows.
  void SelectOnly(const std::vector<Object*>& objects) { scene->SelectObjects(objects); }

  // The select tool, made current again when an undo replaced it (by the
  // move tool's stand-in, which the class table counts as a select tool).
  SelectTool* Tool() {
    // An undo can leave another tool current, so gestures go through here and do not rely on the
    // `tool` field, which is only set at the start.
    if (!scene->Tools().GetTool() || scene->Tools().GetTool()->GetClassId() != kClassSelectTool) {
      scene->SetTool(kClassSelectTool);
    }
    return static_cast<SelectTool*>(scene->Tools().GetTool());
  }

  void Click(const QPoint& point, bool shift = false) {
    Tool();
    // Shift stays down over both press and release and is let go afterwards, so it cannot leak
    // into the next gesture.
    SetKeyDown(kKeyShift, shift);
    EXPECT_TRUE(scene->OnLButtonDown(point));
    EXPECT_TRUE(scene->OnLButtonUp(point));
    SetKeyDown(kKeyShift, false);
  }
  // A press, a move in two steps and a release.
  void Drag(const QPoint& from, const QPoint& to, bool shift = false) {
    Tool();
    SetKeyDown(kKeyShift, shift);
    EXPECT_TRUE(scene->OnLButtonDown(from));
    // A move during a gesture is taken by the tool and returns true. The hover test expects false
    // from the same call when no button is down.
    EXPECT_TRUE(scene->OnMouseMove((from + to) / 2));
    EXPECT_TRUE(scene->OnMouseMove(to));
    EXPECT_TRUE(scene->OnLButtonUp(to));
    SetKeyDown(kKeyShift, false);
  }

  FakeApp app;
  Settings settings;
  // Declared before the table, which is constructed with it.
  CreatorRegistry registry;
  ControlTable table;
  // These two creators are members because the registry is given their addresses and Add() creates
  // blocks through them for as long as the test runs.
  TestToolCreator moveTool{kClassMoveTool};
  ClassCreator<Block> blockCreator;
  SceneFrame frame;
  HelpHooks help;
  CommandHistory history;
  SceneHost host;
  Scene* scene = nullptr;
  std::unique_ptr<View> view;
  SelectTool* tool = nullptr;
  int lockedLayer = 0;
  int hiddenLayer = 0;
  Block* a = nullptr;
  Block* b = nullptr;
  Block* high = nullptr;
  Block* low = nullptr;
  Block* locked = nullptr;
  Block* hidden = nullptr;
  Block* member1 = nullptr;
  Block* member2 = nullptr;
  Group* group = nullptr;
  std::map<const Object*, std::string> names;

 private:
  SceneFrame* previousFrame_ = nullptr;
  DesignFileHooks* previousHooks_ = nullptr;
  ControlTable* previousTable_ = nullptr;
  View* previousView_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
};

using Names = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Picking

TEST_F(SelectToolTest, PickListsEveryObjectUnderThePointNearestFirst) {
  ASSERT_NE(tool, nullptr);
  // Equal distances: the higher render priority comes first.
  std::vector<SelectHit> hits;
  SelectPickCounts counts;
  tool->PickObjectsAt(Over(high), hits, &counts);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].object, high);
  EXPECT_EQ(hits[1].object, low);
  EXPECT_EQ(counts.unselected, 2);

  // A taller object over the stack is nearer and comes first even with a
  // lower priority; so does an object that is 1 inch or more nearer.
  Block* tall = Add("tall", {800, 0, 300}, {900, 51, 400});
  tall->priority = kObjectRenderPriority - 5;
  // Sets the flag directly, so the three hits split into one selected and two unselected.
  low->SetFlags(kObjectSelected, true);
  tool->PickObjectsAt(Over(high), hits, &counts);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].object, tall);
  EXPECT_EQ(hits[1].object, high);
  EXPECT_EQ(hits[2].object, low);
  EXPECT_LT(hits[0].distance, hits[1].distance);
  EXPECT_EQ(counts.selected, 1);
  EXPECT_EQ(counts.unselected, 2);

  // Empty ground lists nothing.
  tool->PickObjectsAt(Nowhere(), hits, &counts);
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(counts.locked, 0);
}

TEST_F(SelectToolTest, PickReplacesGroupMembersAndLeavesOutLockedAndHidden) {
  std::vector<SelectHit> hits;
  SelectPickCounts counts;
  tool->PickObjectsAt(Over(member1), hits, &counts);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].object, group);

  tool->PickObjectsAt(Over(locked), hits, &counts);
  EXPECT_TRUE(hits.empty());
  // A locked object is left out of the hits but counted along with its layer, which lets the tool
  // explain it. A hidden one leaves no trace, as the last check shows.
  EXPECT_EQ(counts.locked, 1);
  EXPECT_EQ(counts.lockLayer, lockedLayer);
  EXPECT_FALSE(counts.lockedByCurrentLayer);

  tool->PickObjectsAt(Over(hidden), hits, &counts);
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(counts.locked, 0);
}

// ---------------------------------------------------------------------------
// Clicks

TEST_F(SelectToolTest, ClicksChangeTheSelectionAsOneUndoableStep) {
  struct Case {
    const char* name;
    std::vector<Object*> before;
    Object* at;  // null: empty ground
    bool shift;
    Names after;
  };
  const std::vector<Case> cases = {
      {"click selects", {}, a, false, {"A"}},
      {"click replaces", {b}, a, false, {"A"}},
      {"click on nothing clears", {a, b}, nullptr, false, {}},
      {"shift click on nothing keeps", {a}, nullptr, true, {"A"}},
      {"shift adds", {a}, b, true, {"A", "B"}},
      {"shift on a selected lone object removes it", {a, b}, a, true, {"B"}},
      {"shift where selected and unselected overlap adds", {low}, high, true, {"high", "low"}},
      {"shift where all are selected removes the nearest", {high, low}, high, true, {"low"}},
      {"click on a locked object clears", {a}, locked, false, {}},
      {"click on a hidden object clears", {a}, hidden, false, {}},
      {"click on a member selects the group", {}, member2, false, {"group", "member1", "member2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history.Clear();
    SelectOnly(c.before);
    // Read back from the scene and not taken from c.before, since the later comparisons are by
    // sorted names.
    const Names before = Selected();
    Click(c.at ? Over(c.at) : Nowhere(), c.shift);
    EXPECT_EQ(Selected(), c.after);
    // Only the Shift click on empty ground gets here: A stays selected and nothing may be
    // recorded.
    if (c.after == before) {
      EXPECT_EQ(history.Count(), 0);
      continue;
    }
    ASSERT_EQ(history.Count(), 1);
    EXPECT_FALSE(history.At(0)->ChangesDocument());
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Selected(), before);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Selected(), c.after);
  }
  EXPECT_FALSE(scene->IsModified());
}

TEST_F(SelectToolTest, RepeatedClicksCycleThroughOverlappingObjects) {
  SelectOnly({a});
  // The first click takes the nearest block. Each further one moves to the next block under the
  // pixel and returns to the first after the last.
  const Names expected[] = {{"high"}, {"low"}, {"high"}, {"low"}};
  for (const Names& names : expected) {
    Click(Over(high));
    EXPECT_EQ(Selected(), names);
  }
  // Four steps; undoing them walks back through the same states.
  ASSERT_EQ(history.Count(), 4);
  // The clicks went from A to high, low, high, low, so the four undos give high, low, high and
  // finally A.
  const Names back[] = {{"high"}, {"low"}, {"high"}, {"A"}};
  for (const Names& names : back) {
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Selected(), names);
  }
}

// With a single object under the cursor the cycle leads back to the same object, so the second
// click changes nothing and must not add an empty step.
TEST_F(SelectToolTest, ClickingTheOnlySelectedObjectAgainAddsNoStep) {
  Click(Over(a));
  ASSERT_EQ(history.Count(), 1);
  Click(Over(a));
  EXPECT_EQ(history.Count(), 1);
  EXPECT_EQ(Selected(), Names{"A"});
}

// The order number is 0 while an object is not selected and grows with each pick, so a larger
// number means picked later.
TEST_F(SelectToolTest, EachPickNumbersTheObjectAndDeselectingClearsIt) {
  Click(Over(a));
  Click(Over(b), true);
  EXPECT_GT(a->GetSelectionOrder(), 0u);
  EXPECT_GT(b->GetSelectionOrder(), a->GetSelectionOrder());
  // Picking a again (off, then on) makes it the later one.
  Click(Over(a), true);
  EXPECT_EQ(a->GetSelectionOrder(), 0u);
  Click(Over(a), true);
  EXPECT_GT(a->GetSelectionOrder(), b->GetSelectionOrder());
  Click(Nowhere());
  EXPECT_EQ(a->GetSelectionOrder(), 0u);
  EXPECT_EQ(b->GetSelectionOrder(), 0u);
}

// The press happens without Shift, and the key goes down only before the release. Had the press
// decided, B would have replaced A.
TEST_F(SelectToolTest, ShiftIsReadAtTheRelease) {
  SelectOnly({a});
  Tool();
  ASSERT_TRUE(scene->OnLButtonDown(Over(b)));
  SetKeyDown(kKeyShift, true);
  ASSERT_TRUE(scene->OnLButtonUp(Over(b)));
  SetKeyDown(kKeyShift, false);
  EXPECT_EQ(Selected(), (Names{"A", "B"}));
}

// ---------------------------------------------------------------------------
// The drag threshold and the rubber band

TEST_F(SelectToolTest, MovesOfTwoPixelsStayAClickThreeStartABand) {
  struct Case {
    int dx;
    int dy;
    bool band;
  };
  // The limit applies to each axis by itself: (-2, 2) covers more than two pixels diagonally and
  // is still a click, while (-3, -1) starts a band through its x part alone.
  const Case cases[] = {{2, 0, false}, {0, -2, false}, {-2, 2, false},
                        {3, 0, true},  {0, 3, true},   {-3, -1, true}};
  const QPoint press = Over(a);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    history.Clear();
    scene->DeselectAll();
    SelectTool* t = Tool();
    ASSERT_TRUE(scene->OnLButtonDown(press));
    // The tool already counts as busy after the press, although no band exists until the threshold
    // is passed.
    EXPECT_FALSE(t->IsIdle());
    const QPoint to = press + QPoint(c.dx, c.dy);
    EXPECT_TRUE(scene->OnMouseMove(to));
    EXPECT_EQ(t->HasDragStarted(), c.band);
    EXPECT_EQ(t->GetBand().IsEmpty(), !c.band);
    ASSERT_TRUE(scene->OnLButtonUp(to));
    EXPECT_TRUE(t->IsIdle());
    EXPECT_TRUE(t->GetBand().IsEmpty());
    // A click on A selects it; a tiny band encloses nothing.
    EXPECT_EQ(Selected(), c.band ? Names{} : Names{"A"});
  }
}

TEST_F(SelectToolTest, BandSelectsWhatItWhollyEncloses) {
  const ScreenRect ra = ScreenRectOf(a);
  const ScreenRect rb = ScreenRectOf(b);
  const ScreenRect rh = ScreenRectOf(high);
  // Around A entirely, and over part of B only.
  const int left = std::min(ra.left, rb.left) - 4;
  // Ends the band in the middle of B, so that B is cut and must be left out.
  const int right = (rb.left + rb.right) / 2;
  const int top = std::min(ra.top, rb.top) - 4;
  const int bottom = std::max(ra.bottom, rb.bottom) + 4;
  // Around the stack and A and B.
  const int wideLeft = std::min({ra.left, rb.left, rh.left}) - 4;
  const int wideRight = std::max({ra.right, rb.right, rh.right}) + 4;
  // With the 20 pixels added in the cases below, this gives a small square centred on the empty
  // pixel.
  const QPoint empty = Nowhere() - QPoint(10, 10);
  struct Case {
    const char* name;
    QPoint from;
    QPoint to;
    std::vector<Object*> before;
    bool shift;
    Names after;
  };
  // The first four rows drag between the same two corners in all four directions and expect the
  // same result. The wide band takes both blocks of the stack, including the one covered by the
  // other.
  const std::vector<Case> cases = {
      {"down right", {left, top}, {right, bottom}, {}, false, {"A"}},
      {"up left", {right, bottom}, {left, top}, {}, false, {"A"}},
      {"down left", {right, top}, {left, bottom}, {}, false, {"A"}},
      {"up right", {left, bottom}, {right, top}, {}, false, {"A"}},
      {"replaces the selection", {left, top}, {right, bottom}, {high}, false, {"A"}},
      {"with shift adds", {left, top}, {right, bottom}, {high}, true, {"A", "high"}},
      {"around everything in the row", {wideLeft, top}, {wideRight, bottom}, {}, false,
       {"A", "B", "high", "low"}},
      {"over nothing clears", empty, empty + QPoint(20, 20), {a, b}, false, {}},
      {"over nothing with shift keeps", empty + QPoint(20, 20), empty, {a, b}, true, {"A", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history.Clear();
    SelectOnly(c.before);
    const Names before = Selected();
    Drag(c.from, c.to, c.shift);
    EXPECT_EQ(Selected(), c.after);
    // Reached only by the Shift band over nothing, which keeps A and B and must leave the history
    // empty.
    if (c.after == before) {
      EXPECT_EQ(history.Count(), 0);
      continue;
    }
    ASSERT_EQ(history.Count(), 1);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Selected(), before);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Selected(), c.after);
  }
}

TEST_F(SelectToolTest, BandNeverSelectsLockedOrHiddenObjects) {
  const ScreenRect rl = ScreenRectOf(locked);
  const ScreenRect rh = ScreenRectOf(hidden);
  // Spans both blocks with four pixels to spare, so being locked or hidden is the only reason left
  // for them to stay out.
  const QPoint from(std::min(rl.left, rh.left) - 4, std::min(rl.top, rh.top) - 4);
  const QPoint to(std::max(rl.right, rh.right) + 4, std::max(rl.bottom, rh.bottom) + 4);
  Drag(from, to);
  EXPECT_EQ(Selected(), Names{});
  EXPECT_EQ(history.Count(), 0);
}

TEST_F(SelectToolTest, BandHighlightsTheUnselectedObjectsItWouldSelect) {
  scene->Selection().SetHighlightingOn(true);
  // B lies inside the band as well but is already selected, so only A may light up.
  SelectOnly({b});
  const ScreenRect ra = ScreenRectOf(a);
  const ScreenRect rb = ScreenRectOf(b);
  const QPoint from(std::min(ra.left, rb.left) - 4, std::min(ra.top, rb.top) - 4);
  const QPoint to(std::max(ra.right, rb.right) + 4, std::max(ra.bottom, rb.bottom) + 4);
  Tool();
  ASSERT_TRUE(scene->OnLButtonDown(from));
  ASSERT_TRUE(scene->OnMouseMove(to));
  EXPECT_TRUE(a->HasFlags(kObjectHighlighted));
  EXPECT_FALSE(b->HasFlags(kObjectHighlighted));
  // The band follows the cursor, clamped to the client area.
  const RubberBand& band = Tool()->GetBand();
  EXPECT_EQ(band.left, from.x());
  EXPECT_EQ(band.bottom, to.y());
  // Far outside at the left and below: x is limited to 0 and y to the client height. The cursor
  // has crossed to the other side of the press, so the press now forms the right edge.
  ASSERT_TRUE(scene->OnMouseMove(QPoint(-50, 10000)));
  EXPECT_EQ(band.left, 0);
  EXPECT_EQ(band.bottom, view->ClientSize().height());
  EXPECT_EQ(band.right, from.x());
  ASSERT_TRUE(scene->OnLButtonUp(to));
}

TEST_F(SelectToolTest, DragRectIsTheSpanLessOnePixelAtTheFarSides) {
  // From x 10 to 30 the span is 20 pixels, stored as 10 to 29, and y 20 to 40 becomes 20 to 39.
  // Swapping press and cursor gives the same rectangle.
  EXPECT_EQ(SelectTool::DragRect({10, 40}, {30, 20}), ScreenRect(10, 20, 29, 39));
  EXPECT_EQ(SelectTool::DragRect({30, 20}, {10, 40}), ScreenRect(10, 20, 29, 39));
}

// ---------------------------------------------------------------------------
// Escape and navigation

TEST_F(SelectToolTest, EscapeAbandonsTheGestureWithoutChangingTheSelection) {
  struct Case {
    const char* name;
    bool drag;
  };
  for (const Case c : {Case{"pressed", false}, Case{"band", true}}) {
    SCOPED_TRACE(c.name);
    history.Clear();
    SelectOnly({b});
    SelectTool* t = Tool();
    ASSERT_TRUE(scene->OnLButtonDown(Nowhere()));
    if (c.drag) {
      ASSERT_TRUE(scene->OnMouseMove(Over(a) + QPoint(40, 40)));
    }
    EXPECT_TRUE(scene->OnKeyDown(kKeyEscape));
    scene->OnKeyUp(kKeyEscape);
    EXPECT_TRUE(t->IsIdle());
    EXPECT_FALSE(t->IsCaptured());
    EXPECT_TRUE(t->GetBand().IsEmpty());
    // The release that follows belongs to no gesture any more.
    EXPECT_FALSE(scene->OnLButtonUp(Over(a)));
    EXPECT_EQ(Selected(), Names{"B"});
    EXPECT_EQ(history.Count(), 0);
  }
}

TEST_F(SelectToolTest, APressDuringANavigationDragIsNotASelection) {
  SelectOnly({b});
  ASSERT_TRUE(scene->OnMButtonDown(Nowhere()));
  // The press is still reported as handled, because the middle button drag is in progress, but the
  // select tool must not see it as the start of a gesture.
  EXPECT_TRUE(scene->OnLButtonDown(Over(a)));
  EXPECT_FALSE(Tool()->IsPressed());
  scene->OnLButtonUp(Over(a));
  scene->OnMButtonUp(Nowhere());
  EXPECT_EQ(Selected(), Names{"B"});
  EXPECT_EQ(history.Count(), 0);
}

// ---------------------------------------------------------------------------
// Hover

TEST_F(SelectToolTest, HoverHighlightsWhatAClickWouldSelect) {
  scene->Selection().SetHighlightingOn(true);
  SelectOnly({low});
  struct Case {
    const char* name;
    Object* at;
    bool shift;
    Object* highlighted;  // null: none
  };
  const Case cases[] = {
      {"an unselected object", a, false, a},
      {"over a selected object nothing", low, false, nullptr},
      {"the nearest of a stack with one selected: nothing", high, false, nullptr},
      {"with shift the unselected one of the stack", high, true, high},
      {"a group member lights its group", member1, false, group},
      {"empty ground", nullptr, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetKeyDown(kKeyShift, c.shift);
    // Hovering returns false, which leaves the move free for others. Each move also replaces the
    // earlier highlight, so the last row over empty ground must end with none.
    EXPECT_FALSE(scene->OnMouseMove(c.at ? Over(c.at) : Nowhere()));
    SetKeyDown(kKeyShift, false);
    std::vector<Object*> lit;
    for (const ControlRef& ref : scene->Selection().HighlightedObjects()) {
      lit.push_back(static_cast<Object*>(ref.Get()));
    }
    EXPECT_EQ(lit, c.highlighted ? std::vector<Object*>{c.highlighted} : std::vector<Object*>{});
  }
}

TEST_F(SelectToolTest, HoverOverALockedObjectExplainsWhy) {
  const QString layerLocked = platform::FormatWithArg(platform::LoadString(3527), QStringLiteral("Fence line"));
  const QString typeLocked = platform::LoadString(3528);
  const QString notCurrent = platform::FormatWithArg(platform::LoadString(3529), QStringLiteral("Lighting"));
  ASSERT_FALSE(layerLocked.isEmpty());
  QString toolText;
  // The tool's normal help text is asked from the tool itself and later shows that leaving the
  // locked object restores it.
  Tool()->ShowHelpText(toolText);

  struct Case {
    const char* name;
    void (*arrange)(SelectToolTest&);
    const QString* text;
  };
  // The fixture is not reset between the rows: the first relies on the constructor's locked layer,
  // and the later ones change layers and flags for good.
  const Case cases[] = {
      {"locked layer", [](SelectToolTest&) {}, &layerLocked},
      {"locked type",
       [](SelectToolTest& t) {
         // With the layer unlocked, the object's own frozen flag is the reason left to explain.
         t.scene->GetLayers().SetLocked(t.lockedLayer, false);
         t.locked->SetFlags(kObjectFrozen, true);
       },
       &typeLocked},
      {"only the current layer is editable",
       [](SelectToolTest& t) {
         t.scene->GetLayers().SetLocked(t.lockedLayer, false);
         // The block moves to another layer, which must then be shown, because a hidden object is
         // not picked and would explain nothing. Disabling inactive layers is what locks it here.
         t.locked->SetLayer(t.hiddenLayer);
         t.scene->GetLayers().SetHidden(t.hiddenLayer, false);
         t.scene->Flags().SetDisableInactiveLayers(true);
         t.scene->GetObjectList().UpdateVisibilityAll();
       },
       &notCurrent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(*this);
    // Whatever the cause, the object has to end up frozen. Otherwise the hover would test an
    // ordinary object.
    ASSERT_TRUE(locked->IsFrozen());
    scene->OnMouseMove(Over(locked));
    EXPECT_EQ(help.text, *c.text);
    EXPECT_EQ(LastToolCursorIndex(), SelectTool::kCursorLocked);
    // Leaving it gives the tool's own text and the arrow back.
    scene->OnMouseMove(Nowhere());
    EXPECT_EQ(help.text, toolText);
    EXPECT_EQ(LastToolCursorIndex(), SelectTool::kCursorArrow);
  }
  // Clicking there never selects it.
  Click(Over(locked));
  EXPECT_EQ(Selected(), Names{});
}

// ---------------------------------------------------------------------------
// The tool itself

TEST_F(SelectToolTest, StartsOutsideSubObjectModeAndAnswersAsASelectingTool) {
  // Leaves the select tool first, since Tool() starts it only when another tool is current, and
  // that start is what has to switch sub-object mode off.
  scene->SetTool(kClassMoveTool);
  scene->Flags().SetSubObjectMode(true);
  SelectTool* t = Tool();
  EXPECT_FALSE(scene->IsSubObjectMode());
  EXPECT_TRUE(t->UsesSelection());
  EXPECT_TRUE(t->IsIdle());
  EXPECT_EQ(t->GetCommandId(), 1701);
  EXPECT_EQ(t->GetClassName(), QStringLiteral("SelectTool"));
  // The tool answers to its own class id and to those of its base classes, but not to that of the
  // move tool, a separate class.
  for (int id : {kClassSelectTool, kClassTool, kClassControl}) EXPECT_TRUE(t->IsKindOf(id));
  EXPECT_FALSE(t->IsKindOf(kClassMoveTool));
}

}  // namespace
