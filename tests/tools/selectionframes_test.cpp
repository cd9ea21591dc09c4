// Boxes and plan drawings as the program makes them, selected and framed
// in the top-down view where the user draws: the rubber band takes the
// objects it encloses, a click takes a plan shape or text, the move tool
// frames the selection and puts its handles on the frame, and the scene
// outlines every selected object in the view.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/settings.h"
#include "app/view.h"
#include "core/boxobj.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/drawsink.h"
#include "objects/plan/cadobject.h"
#include "objects/plan/cadshape.h"
#include "objects/plan/cadtext.h"
#include "render/contextdrawtarget.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "render/scenerenderers.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "ui/testview.h"
#include "tools/movetool.h"
#include "tools/selecttool.h"
#include "tools/toolclasses.h"

namespace {

// Runs a real scene, control table and null-device view with one box, one plan square and one plan
// text, and sends mouse input through the scene as a user would. Each test compares what comes
// back (screen rectangles, the selection, the move tool's frame, recorded draw calls) with
// positions worked out from the objects' bounds. The fixture replaces process-wide state such as
// the scene frame, command history and control table, so its destructor must put all of it back
// before the next test runs.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The render kind of selection and highlight outlines.
constexpr float kOutlineKind = 67.0f;

// Builds the whole program setup per test. The control table creates the scene and the three
// objects and destroys them again, so the raw pointers here are borrowed and end with
// table.DestroyAll().
class SelectionFramesTest : public testing::Test {
 protected:
  SelectionFramesTest() : table(registry) {
    previousFrame_ = SetSceneFrame(&frame);
    // Noted before MakeTestView below, because the destructor puts this view back once the
    // fixture's own has been deleted.
    previousView_ = GetView();
    previousHistory_ = SetCommandHistory(&history);
    history.SetHost(&host);
    registry.Register(GetCreatorScene());
    for (ControlCreator* creator : SystemStandInCreators()) registry.Register(creator);
    registry.Register(GetCreatorBoxObj());
    for (ControlCreator* creator : PlanObjectCreators()) registry.Register(creator);
    for (ControlCreator* creator : ToolCreators()) registry.Register(creator);
    previousTable_ = ControlTable::SetCurrent(&table);
    RegisterSceneRenderers();
    previousTarget_ = RegisterContextDrawTarget();

    // Creators have to be registered before this point: the table makes controls by class id, and
    // the unchecked cast relies on that id giving a Scene.
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Init(true);
    view = MakeTestView(kWidth, kHeight);
    // Straight down on (600, 600): 1000 inches over the 480 pixels.
    view->SetSlotCamera(View::kSlotTopDown, {600, 500, 600}, {600, 0, 600}, false);
    EXPECT_EQ(view->GetActiveSlot(), View::kSlotTopDown);

    // A 100-inch box, a plan square and a plan text, as their add tools
    // make them.
    box = static_cast<BoxObj*>(table.CreateControl(kClassBoxObj));
    box->InitAt(Point3(300, 0, 300), 100, 100);
    scene->AddObject(*box, true);
    square = static_cast<CadShape*>(table.CreateControl(kClassCadShape));
    // A 100-inch square over x 800 to 900 and z 200 to 300. The three objects lie far apart, so a
    // band drawn around one cannot reach another, and (600, 600) in the middle stays empty.
    square->InitFromPoints({{800, 0, 200}, {800, 0, 300}, {900, 0, 300}, {900, 0, 200}},
                           {0, 0, 0, 0}, true, nullptr);
    scene->AddObject(*square, true);
    text = static_cast<CadText*>(table.CreateControl(kClassCadText));
    text->Setup(Point3(300, 0, 900), QStringLiteral("Our garden"), QStringLiteral("Arial"), 0,
                0xFF000000u, 24.0f, 0.0f, 0);
    scene->AddObject(*text, true);
    scene->FlushPendingObjects();
    scene->SetTool(kClassMoveTool);
  }

  ~SelectionFramesTest() override {
    // Cleared first, while the scene and objects its commands refer to still exist. The controls
    // then go before the renderers and the table are taken out of use.
    history.Clear();
    view.reset();
    SetView(previousView_);
    table.DestroyAll();
    SetDrawTargetResolver(previousTarget_);
    UnregisterSceneRenderers();
    ControlTable::SetCurrent(previousTable_);
    SetCommandHistory(previousHistory_);
    SetSceneFrame(previousFrame_);
  }

  QPoint PixelOf(const Point3& point) const {
    const ScreenPoint p = view->ProjectToScreen(point);
    return QPoint(p.x, p.y);
  }
  // The object's bounds on the screen grown by the margin.
  std::pair<QPoint, QPoint> Around(const Object& object, int margin) const {
    const BoundingBox b = object.GetBounds();
    // Larger z lies further up the screen, so the top left pixel comes from the smallest x with
    // the largest z. For the square these are (800, 300) and, at the bottom right, (900, 200).
    const QPoint a = PixelOf(Point3(b.min.x, 0, b.max.z));
    const QPoint c = PixelOf(Point3(b.max.x, 0, b.min.z));
    return {a - QPoint(margin, margin), c + QPoint(margin, margin)};
  }

  void Click(const QPoint& point) {
    EXPECT_TRUE(scene->OnLButtonDown(point));
    EXPECT_TRUE(scene->OnLButtonUp(point));
  }
  void Drag(const QPoint& from, const QPoint& to) {
    EXPECT_TRUE(scene->OnLButtonDown(from));
    // The halfway move makes the tool see a drag in progress before the end point arrives, as with
    // a real mouse.
    EXPECT_TRUE(scene->OnMouseMove((from + to) / 2));
    EXPECT_TRUE(scene->OnMouseMove(to));
    EXPECT_TRUE(scene->OnLButtonUp(to));
  }
  std::vector<Object*> Selected() {
    std::vector<Object*> objects;
    scene->CollectSelected(objects, true);
    return objects;
  }
  // The cast is unchecked. It holds because the constructor chooses the move tool and no test here
  // chooses another.
  MoveTool* Tool() { return static_cast<MoveTool*>(scene->Tools().GetTool()); }

  FakeApp app;
  Settings settings;
  // Must be declared before the table, which receives it in its constructor and so needs it built
  // first and destroyed last.
  CreatorRegistry registry;
  ControlTable table;
  SceneFrame frame;
  CommandHistory history;
  SceneHost host;
  Scene* scene = nullptr;
  std::unique_ptr<View> view;
  BoxObj* box = nullptr;
  CadShape* square = nullptr;
  CadText* text = nullptr;

 private:
  SceneFrame* previousFrame_ = nullptr;
  View* previousView_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
  ControlTable* previousTable_ = nullptr;
  DrawTargetResolver previousTarget_ = nullptr;
};

}  // namespace

TEST_F(SelectionFramesTest, EveryObjectHasItsFrameInTheTopDownView) {
  for (Object* object : std::vector<Object*>{box, square, text}) {
    SCOPED_TRACE(object->GetClassName().toStdString());
    ScreenRect rect;
    ASSERT_TRUE(object->GetScreenRect(rect, 0)) << "no screen rectangle";
    const auto [topLeft, bottomRight] = Around(*object, 0);
    // The edges may differ by two pixels, since the object's own rectangle and the projected
    // bounds can round differently.
    EXPECT_NEAR(rect.left, topLeft.x(), 2);
    EXPECT_NEAR(rect.top, topLeft.y(), 2);
    EXPECT_NEAR(rect.right, bottomRight.x(), 2);
    EXPECT_NEAR(rect.bottom, bottomRight.y(), 2);
  }
}

TEST_F(SelectionFramesTest, TheBoxsFrameFollowsTheCamera) {
  ScreenRect before;
  ASSERT_TRUE(box->GetScreenRect(before, 0));
  // The camera moves over the box and zooms in twice.
  view->SetSlotCamera(View::kSlotTopDown, {400, 250, 400}, {400, 0, 400}, false);
  ScreenRect after;
  ASSERT_TRUE(box->GetScreenRect(after, 0));
  const auto [topLeft, bottomRight] = Around(*box, 0);
  EXPECT_NEAR(after.left, topLeft.x(), 2);
  EXPECT_NEAR(after.right, bottomRight.x(), 2);
  EXPECT_NEAR(after.top, topLeft.y(), 2);
  EXPECT_NEAR(after.bottom, bottomRight.y(), 2);
  // One pixel of rounding in the first width counts double here, and the second width can add one
  // more, hence three.
  EXPECT_NEAR(after.right - after.left, 2 * (before.right - before.left), 3);
}

TEST_F(SelectionFramesTest, TheBandTakesWhatItEnclosesAndNothingItCuts) {
  struct Case {
    const char* what;
    Object* object;
    bool whole;  // the band ends beyond the object, else in its middle
    bool taken;
  };
  const Case cases[] = {
      {"around the box", box, true, true},
      {"half over the box", box, false, false},
      {"around the plan square", square, true, true},
      {"half over the plan square", square, false, false},
      {"around the plan text", text, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene->DeselectAll();
    // Pressed beside the object (a press on it would move it).
    const auto [from, beyond] = Around(*c.object, 6);
    // For the square, the press lands near pixel (410, 378). The whole band ends near (470, 438),
    // beyond the far corner, and the half band near (440, 408), at the centre.
    const QPoint to = c.whole ? beyond : PixelOf(c.object->GetBounds().Center());
    Drag(from, to);
    const std::vector<Object*> selected = Selected();
    if (c.taken) {
      EXPECT_EQ(selected, std::vector<Object*>{c.object});
    } else {
      EXPECT_TRUE(selected.empty());
    }
  }
}

TEST_F(SelectionFramesTest, AClickTakesAPlanShapeOrTextInTheTopDownView) {
  struct Case {
    const char* what;
    Object* object;
    Point3 at;
  };
  const Case cases[] = {
      {"the square's edge", square, {800, 0, 250}},
      {"the text", text, text->GetBounds().Center()},
      {"the box", box, {300, 100, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the case before selected, so the next check can only pass through the second
    // click.
    Click(PixelOf(Point3(600, 0, 600)));  // nothing there
    ASSERT_TRUE(Selected().empty());
    Click(PixelOf(c.at));
    EXPECT_EQ(Selected(), std::vector<Object*>{c.object});
  }
}

TEST_F(SelectionFramesTest, TheMoveToolFramesTheSelectionAndPutsItsHandlesThere) {
  for (Object* object : std::vector<Object*>{box, square, text}) {
    SCOPED_TRACE(object->GetClassName().toStdString());
    scene->DeselectAll();
    scene->SelectObjects({object});
    // No frame is drawn in this test, so the rectangle is brought up to date by hand before it is
    // read.
    Tool()->UpdateSelectionRect();
    ScreenRect own;
    ASSERT_TRUE(object->GetScreenRect(own, 0));
    const ScreenRect& frame = Tool()->GetSelectionRect();
    // Compared without a tolerance: with one object selected, the tool's frame has to be that
    // object's rectangle itself.
    EXPECT_EQ(frame.left, own.left);
    EXPECT_EQ(frame.right, own.right);
    EXPECT_EQ(frame.top, own.top);
    EXPECT_EQ(frame.bottom, own.bottom);
    EXPECT_TRUE(MoveTool::HasHandles(frame)) << "no move, scale or rotate handles";
  }
}

TEST_F(SelectionFramesTest, TheViewOutlinesWhatIsSelected) {
  // The selection outlines a frame of the view draws: those of the
  // objects, and the move tool's frame around them all.
  auto* recording = static_cast<NullDevice*>(view->GetDevice());
  // Makes the view's null device the current one, so that the calls made while rendering land in
  // its record. The earlier device is put back at the end.
  Device* previous = SetDevice(recording);
  auto outlines = [this, recording] {
    // Drops the calls of the case before, so each count covers a single rendering.
    recording->ClearCalls();
    {
      RenderContext context(view->GetCamera(), view->GetProjection(),
                            view->GetViewState().viewport, 0.0f, RenderContext::kPassView,
                            nullptr);
      scene->Render(context);
      // Deferred drawing reaches the device only here. Counting before this call could miss
      // outlines.
      context.FlushDeferred();
    }
    int count = 0;
    for (const DeviceCall& call : recording->CallsNamed("DrawStrip")) {
      // The first float of a strip call carries the render kind, which separates outlines from
      // other strips.
      if (call.floats[0] == kOutlineKind) ++count;
    }
    return count;
  };
  struct Case {
    const char* what;
    std::vector<Object*> selection;
    int outlines;
  };
  // One outline for each selected object plus one for the tool's frame: two objects give 3, while
  // an empty selection gives 0 because the tool then has nothing to frame.
  const std::vector<Case> cases = {
      {"nothing selected", {}, 0},
      {"a box: its frame and the tool's", {box}, 2},
      {"a plan square: its outline and the tool's frame", {square}, 2},
      {"both: two outlines and the tool's frame", {box, square}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene->DeselectAll();
    scene->SelectObjects(c.selection);
    for (Object* object : c.selection) EXPECT_TRUE(object->ShowsSelectionOutline());
    EXPECT_EQ(outlines(), c.outlines);
  }
  SetDevice(previous);
}
