// Where the tools of the photo edition differ from the full edition's: no
// navigation wheel (a press in its corner reaches the scene), no distance
// readout while moving objects or points, the rotation shown only as the
// help bar's angle, Enter ignored by the move tools alone, every object
// under the cursor picked on the ground plane in the scene's order, and a
// walkthrough without its help overlay picture. Each difference is checked
// in both editions.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <vector>

#include "core/transformobj.h"
#include "geometry/angles.h"
#include "geometry/shape.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "render/rendercontext.h"
#include "support/scopededition.h"
#include "tools/livewalktool.h"
#include "tools/navwheel.h"
#include "tools/subobjecttool.h"
#include "tools/subtransformtool.h"
#include "transformtest.h"
#include "util/units.h"

namespace {

using transformtest::Block;
using transformtest::ExpectNear;
using transformtest::ScriptedDialogs;
using transformtest::TransformToolTest;

// String table entry for the word in front of a rotation readout; the rotation test asserts that
// it loads as "Angle" before building its expected text from it.
constexpr int kAngleTextId = 6569;
// A quarter turn in radians. The same constant serves as snap size, typed angle and expected
// value, which is what lets the rotation test compare its angle with exact equality.
constexpr float kQuarterTurn = 1.5707964f;

const char* EditionName(Edition edition) {
  return edition == Edition::Photo ? "photo edition" : "full edition";
}

// The scripted dialogs, counting what was asked.
class CountingDialogs : public ScriptedDialogs {
 public:
  // Counts before forwarding, so a dialog is counted as asked whatever the scripted answer
  // returns.
  bool AskMove(bool allowVertical, MoveEntry& entry) override {
    ++asked;
    return ScriptedDialogs::AskMove(allowVertical, entry);
  }
  bool AskAngle(float& radians) override {
    ++asked;
    return ScriptedDialogs::AskAngle(radians);
  }
  bool AskScale(float& factor) override {
    ++asked;
    return ScriptedDialogs::AskScale(factor);
  }
  // Total over the three kinds of dialog. The Enter tests expect exactly one for a whole press and
  // release, or none where the key is ignored.
  int asked = 0;
};

// An open outline of four points on the ground whose points the
// sub-object tools move.
class PhotoOutline : public transformtest::OutlineObject<kClassFence> {
 public:
  using OutlineObject::OutlineObject;
  bool CanTransformSubObjects() const override { return true; }
  // Rebuilds the outline from its points with the same arguments AddOutline uses, so an outline
  // changed in an update ends up built like a fresh one.
  int EndUpdate() override {
    shape.UpdateOutline(0, 0.0f, 1000.0f, false, 0.0f);
    return Object::EndUpdate();
  }
  // Needs SetFromPoints to have filled the first curve. An index out of range throws from at(),
  // and so does a negative one, which becomes a huge size_t. The result refers to the live point,
  // so a before-and-after comparison must copy it first.
  const Point3& Position(int index) const {
    return shape.curves[0]->points.at(static_cast<size_t>(index)).position;
  }
};

// Adds to the transform fixture the sub-object and walkthrough tools, an outline whose points can
// be edited, and a way to count what a tool draws. Tests loop over a table of cases and set the
// edition inside the loop, so each tool has to be created and destroyed within its own pass.
class PhotoToolsTest : public TransformToolTest {
 public:
  PhotoToolsTest() {
    registry.Register(&outlineCreator);
    // The creators of the three tool groups are collected first and then registered one by one;
    // SetTool and Use find the tools by class id through them.
    std::vector<ControlCreator*> tools;
    AppendSubObjectToolCreators(tools);
    AppendSubTransformToolCreators(tools);
    AppendLivewalkToolCreators(tools);
    for (ControlCreator* creator : tools) registry.Register(creator);
    // Snapping is off by default here so that drags are not rounded; the rotation test turns it on
    // for itself.
    settings.angleSnap = false;
    settings.soundVolume = 0;
  }

  // An outline of four points along x at z = 600, its first point
  // sub-selected, the scene in sub-object mode.
  PhotoOutline* AddOutline() {
    // The unchecked cast relies on the constructor having registered outlineCreator for this class
    // id.
    auto* outline = static_cast<PhotoOutline*>(table.CreateControl(PhotoOutline::kClassId));
    std::vector<Point3> points;
    // The points are 160 apart and their middle is (360 + 840) / 2 = 600, so with all four
    // selected the centre is (600, 0, 600), the pivot the rotation test uses.
    for (float x : {360.0f, 520.0f, 680.0f, 840.0f}) points.emplace_back(x, 0.0f, 600.0f);
    outline->shape.SetFromPoints(kIdentityMatrix, points, {}, false);
    outline->shape.UpdateOutline(0, 0.0f, 1000.0f, false, 0.0f);
    scene->AddObject(outline, true);
    outline->Select(true);
    scene->Flags().SetSubObjectMode(true);
    std::vector<int32_t> ids;
    // The ids are taken from the object's own list instead of assuming that they equal the point
    // indexes.
    outline->ListSubObjects(ids);
    outline->SelectSubObject(ids.at(0), true);
    return outline;
  }

  // Draws the current tool into a frame of the view; the number of draw
  // calls it made on the device.
  size_t DrawToolFrame() {
    // The cast is unchecked: the view of the fixture must have been given a NullDevice, whose
    // recorded calls are counted below.
    auto* device = static_cast<NullDevice*>(view->GetDevice());
    // The view's device is made current for this frame only; the previous one is put back before
    // returning so that later code is unaffected.
    Device* previous = SetDevice(device);
    // Drops the calls recorded earlier, so that the count covers this one frame.
    device->ClearCalls();
    {
      RenderContext context(view->GetCamera(), view->GetProjection(),
                            view->GetViewState().viewport, 0.0f, RenderContext::kPassView,
                            nullptr);
      scene->Tools().GetTool()->Draw(&context);
      // Deferred drawing reaches the device only here. Without the flush it would be missing from
      // the count, and a test expecting zero draws could pass wrongly.
      context.FlushDeferred();
    }
    size_t draws = 0;
    for (const DeviceCall& call : device->calls) {
      // rfind with position 0 can match only at the start, so this is a prefix test: names
      // beginning with "Draw" count, state changes and the like do not.
      if (call.name.rfind("Draw", 0) == 0) ++draws;
    }
    SetDevice(previous);
    return draws;
  }

  // Registered by address in the constructor, so it has to be a member and not a local there.
  ClassCreator<PhotoOutline> outlineCreator;
};

// ---------------------------------------------------------------------------
// The navigation wheel

TEST_F(PhotoToolsTest, APressInTheWheelsCornerReachesTheSceneOnlyWithoutAWheel) {
  struct Case {
    Edition edition;
    bool wheel;        // the tool has a wheel, which takes the press
  };
  const Case cases[] = {{Edition::Pro, true}, {Edition::Photo, false}};
  // The perspective view, looking down at the ground ahead.
  view->SetSlotCamera(View::kSlotPerspective, {600, 600, -200}, {600, 0, 600}, false);
  view->SetActiveSlot(View::kSlotPerspective, true);
  // The transforms must follow the new camera before Ground turns a screen position into a point
  // on the ground.
  view->UpdateTransforms();
  // The setting stays on for both cases, so a missing wheel comes from the edition and not from
  // the user's choice.
  settings.showNavWheel = true;
  ASSERT_TRUE(NavWheel::IsShown());
  int left = 0, top = 0, right = 0, bottom = 0;
  NavWheel::GetSquare(left, top, right, bottom);
  // Screen y grows downwards, so this is 40 pixels right of the square's left edge and 60 above
  // its bottom edge.
  const QPoint corner(left + 40, bottom - 60);
  // A block on the ground under the corner.
  const Point3 ground = Ground(corner);
  // The block reaches 80 units to each side of the ground point and is 30 high, so a press that
  // gets past the wheel lands on it.
  Block* block = Add(ground - Point3(80, 0, 80), ground + Point3(80, 30, 80));

  for (const Case& c : cases) {
    SCOPED_TRACE(EditionName(c.edition));
    ScopedEdition edition(c.edition);
    // Both cases share one block, and the selection left by one must not count for the next.
    scene->DeselectAll();
    auto* tool = Use<MoveTool>(kClassMoveTool);
    ASSERT_EQ(tool->GetNavWheel() != nullptr, c.wheel);
    if (c.wheel) {
      QImage mask(NavWheel::kMaskSize, NavWheel::kMaskSize, QImage::Format_ARGB32);
      // The whole mask carries the pan value in its blue channel, so the press means pan wherever
      // on the wheel it falls.
      mask.fill(qRgba(0, 0, NavWheel::kMaskPan, 255));
      tool->GetNavWheel()->SetMaskImage(mask);
    }
    // The press is taken in both editions; who took it shows only in the navigation mode and,
    // after the release, in the block's selection.
    EXPECT_TRUE(scene->OnLButtonDown(corner));
    EXPECT_EQ(tool->GetNavigationMode(),
              c.wheel ? NavigationMode::kPan : NavigationMode::kNone);
    scene->OnLButtonUp(corner);
    EXPECT_EQ(block->IsSelected(), !c.wheel);
    scene->Tools().DestroyTool();
  }
}

// ---------------------------------------------------------------------------
// Readouts while dragging

TEST_F(PhotoToolsTest, MovingObjectsOrPointsShowsNoDistanceInThePhotoEdition) {
  struct Case {
    Edition edition;
    bool points;  // the sub-object move tool on an outline's point
  };
  const Case cases[] = {
      {Edition::Pro, false}, {Edition::Photo, false}, {Edition::Pro, true}, {Edition::Photo, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(EditionName(c.edition));
    SCOPED_TRACE(c.points ? "points" : "objects");
    ScopedEdition edition(c.edition);
    // Everything in the table goes, the old scene included, so the fixture's scene pointer has to
    // be set to a new scene before anything uses it.
    table.DestroyAll();
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Init(true);
    QPoint from;
    if (c.points) {
      PhotoOutline* outline = AddOutline();
      Use<SubMoveTool>(kClassSubMoveTool);
      from = Screen(outline->Position(0));
    } else {
      Block* block = Add({300, 0, 500}, {400, 40, 600});
      scene->SelectObjects({block});
      Use<MoveTool>(kClassMoveTool);
      from = Over(block);
    }
    const QPoint to = from + QPoint(40, -25);
    ASSERT_TRUE(scene->OnLButtonDown(from));
    // Set after the press, so that only the mouse moves can replace it. Finding it unchanged later
    // proves that the drag wrote nothing to the help bar.
    help.text = QStringLiteral("before the drag");
    // Multiplying before dividing makes the last step land exactly on the target: the offset (40,
    // -25) gives (10, -6) at step 1 after rounding and (40, -25) at step 4.
    for (int step = 1; step <= 4; ++step) scene->OnMouseMove(from + (to - from) * step / 4);
    QString readout;
    Point3 offset;
    if (c.points) {
      auto* tool = static_cast<SubMoveTool*>(scene->Tools().GetTool());
      ASSERT_TRUE(tool->IsTransforming());
      readout = tool->GetReadout();
      offset = tool->GetOffset();
    } else {
      auto* tool = static_cast<MoveTool*>(scene->Tools().GetTool());
      ASSERT_TRUE(tool->IsTransforming());
      readout = tool->GetReadout();
      offset = tool->GetOffset();
    }
    // Without a real movement an empty readout would prove nothing, so the offset is checked
    // before the text.
    ASSERT_GT(offset.Length(), 10.0f) << "the drag moved";
    if (c.edition == Edition::Photo) {
      EXPECT_TRUE(readout.isEmpty()) << readout.toStdString();
      EXPECT_EQ(help.text, QStringLiteral("before the drag"));
    } else {
      // The expected text is built from the tool's own offset, so the test does not depend on how
      // many units the 40 by 25 pixel drag covers.
      EXPECT_EQ(readout, MoveReadout(offset, false));
      EXPECT_EQ(help.text, readout);
    }
    EXPECT_TRUE(scene->OnLButtonUp(to));
    EXPECT_EQ(history.Count(), 1) << "the move itself is recorded in both editions";
    scene->Tools().DestroyTool();
    // The next case expects exactly one entry again, so the history must start empty.
    history.Clear();
  }
}

TEST_F(PhotoToolsTest, RotationIsShownAsTheHelpBarsAngleAloneInThePhotoEdition) {
  // Angle snapping to quarter turns makes the drag's angle exact.
  settings.angleSnap = true;
  // With steps this large, a drag that is slightly off because of pixel rounding still snaps to
  // one exact quarter turn.
  settings.angleSnapSize = kQuarterTurn;
  struct Case {
    Edition edition;
    int toolClass;
  };
  const Case cases[] = {
      {Edition::Pro, kClassRotateTool},
      {Edition::Photo, kClassRotateTool},
      {Edition::Pro, kClassSubRotateTool},
      {Edition::Photo, kClassSubRotateTool},
  };
  ASSERT_EQ(platform::LoadString(kAngleTextId), QStringLiteral("Angle"));
  for (const Case& c : cases) {
    SCOPED_TRACE(EditionName(c.edition));
    SCOPED_TRACE(c.toolClass);
    ScopedEdition edition(c.edition);
    table.DestroyAll();
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Init(true);
    // The turn about (600, 0, 600): from east of it to north of it.
    Point3 pivot(600, 0, 600);
    QPoint from;
    if (c.toolClass == kClassSubRotateTool) {
      PhotoOutline* outline = AddOutline();
      std::vector<int32_t> ids;
      outline->ListSubObjects(ids);
      // AddOutline has already selected the first point; adding the other three puts the centre of
      // the selection on the pivot.
      outline->SelectSubObject(ids.at(1), true);
      outline->SelectSubObject(ids.at(2), true);
      outline->SelectSubObject(ids.at(3), true);
      Use<SubRotateTool>(c.toolClass);
      // The last point lies at (840, 0, 600), 240 east of the pivot, and the drag ends 240 north
      // of it, which makes a quarter turn.
      from = Screen(outline->Position(3));
    } else {
      Block* block = Add({500, 0, 500}, {700, 40, 700});
      scene->SelectObjects({block});
      Use<RotateTool>(c.toolClass);
      from = Screen({680, 40, 600});
    }
    const QPoint to = Screen(pivot + Point3(0, 0, 240));
    ASSERT_TRUE(scene->OnLButtonDown(from));
    for (int step = 1; step <= 4; ++step) scene->OnMouseMove(from + (to - from) * step / 4);
    const float angle = c.toolClass == kClassSubRotateTool
                            ? static_cast<SubRotateTool*>(scene->Tools().GetTool())->GetAngle()
                            : static_cast<RotateTool*>(scene->Tools().GetTool())->GetAngle();
    // Going from east to north counts as negative in the tool, while the readout turns the sign
    // round and shows 90.
    ASSERT_EQ(angle, -kQuarterTurn);
    // Set after the drag, so that a change in the text can come only from drawing the tool.
    help.text = QStringLiteral("before drawing");
    const size_t draws = DrawToolFrame();
    if (c.edition == Edition::Photo) {
      EXPECT_EQ(draws, 0u) << "nothing is drawn in the view";
      // The help bar takes the readout each time the tool draws, built
      // with the program's own angle formatter.
      const QString expected = platform::CFormat(
          "%s = %s", platform::LoadString(kAngleTextId).toUtf8().constData(),
          FormatValue(ValueKind::Angle, 90.0f, 0).toUtf8().constData());
      // Pins the built text to a literal as well, so a change in the formatter or the string table
      // cannot alter expectation and result together unnoticed.
      EXPECT_EQ(expected, QStringLiteral("Angle = 90\u00B0"));
      EXPECT_EQ(help.text, expected);
    } else {
      EXPECT_GT(draws, 0u) << "the gizmo";
      EXPECT_EQ(help.text, QStringLiteral("before drawing"));
    }
    scene->OnLButtonUp(to);
    scene->Tools().DestroyTool();
    history.Clear();
  }
}

TEST_F(PhotoToolsTest, ThePhotoEditionShowsTheAngleWithoutDecimals) {
  struct Case {
    Edition edition;
    float radians;
    const char* text;
  };
  // Half a radian is 28.648 degrees. The sign is reversed for display, so -0.5 reads 28.6 with one
  // decimal and 29 with none, and +0.5 reads -29.
  const Case cases[] = {
      {Edition::Pro, -0.5f, "Angle = 28.6\u00B0"},
      {Edition::Photo, -0.5f, "Angle = 29\u00B0"},
      {Edition::Photo, 0.5f, "Angle = -29\u00B0"},
      {Edition::Photo, -kQuarterTurn, "Angle = 90\u00B0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EditionName(c.edition));
    ScopedEdition edition(c.edition);
    EXPECT_EQ(RotationReadout(c.radians), QString::fromUtf8(c.text)) << c.radians;
  }
}

TEST_F(PhotoToolsTest, TheMoveToolsHandleOfAScaleStillShowsItsPercentage) {
  ScopedEdition photo(Edition::Photo);
  Block* block = Add({400, 0, 400}, {800, 40, 800});
  scene->SelectObjects({block});
  auto* tool = Use<MoveTool>(kClassMoveTool);
  // No frame is drawn in this test, so the rectangle that places the handles is brought up to date
  // explicitly before it is read.
  tool->UpdateSelectionRect();
  const ScreenRect rect = tool->GetSelectionRect();
  ASSERT_TRUE(MoveTool::HasHandles(rect));
  // The top right corner of the rectangle is a scale handle; the mode check after the press
  // confirms that it was hit.
  const QPoint handle(rect.right, rect.top);
  ASSERT_TRUE(scene->OnLButtonDown(handle));
  ASSERT_EQ(tool->GetMode(), MoveTool::kModeScale);
  // Drags outwards in steps of 6 pixels, ending at (24, -24) from the handle, where the button is
  // released.
  for (int step = 1; step <= 4; ++step) scene->OnMouseMove(handle + QPoint(6, -6) * step);
  EXPECT_EQ(tool->GetReadout(), ScaleReadout(tool->GetScaleFactor()));
  EXPECT_EQ(help.text, tool->GetReadout());
  scene->OnLButtonUp(handle + QPoint(24, -24));
}

// ---------------------------------------------------------------------------
// Enter

TEST_F(PhotoToolsTest, EnterIsIgnoredByTheMoveToolsAloneInThePhotoEdition) {
  struct Case {
    Edition edition;
    int toolClass;
    bool asks;  // Enter asks for typed values (and is taken)
  };
  // In the photo edition only the two move tools ignore the key; its rotate and scale tools still
  // ask, for objects as well as for points.
  const Case cases[] = {
      {Edition::Pro, kClassMoveTool, true},       {Edition::Photo, kClassMoveTool, false},
      {Edition::Pro, kClassRotateTool, true},     {Edition::Photo, kClassRotateTool, true},
      {Edition::Photo, kClassScaleTool, true},    {Edition::Pro, kClassSubMoveTool, true},
      {Edition::Photo, kClassSubMoveTool, false}, {Edition::Photo, kClassSubRotateTool, true},
      {Edition::Photo, kClassSubScaleTool, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EditionName(c.edition));
    SCOPED_TRACE(c.toolClass);
    ScopedEdition edition(c.edition);
    table.DestroyAll();
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Init(true);
    const bool points = c.toolClass == kClassSubMoveTool || c.toolClass == kClassSubRotateTool ||
                        c.toolClass == kClassSubScaleTool;
    Block* block = nullptr;
    PhotoOutline* outline = nullptr;
    if (points) {
      outline = AddOutline();
      std::vector<int32_t> ids;
      outline->ListSubObjects(ids);
      // The first point is already selected, so this makes two. A turn or scaling about the middle
      // of a single point would leave it where it is and hide the effect of the key.
      outline->SelectSubObject(ids.at(3), true);
    } else {
      block = Add({500, 0, 500}, {700, 40, 700});
      scene->SelectObjects({block});
    }
    scene->SetTool(c.toolClass);
    // Both start values are copies, since the matrix and the point may be changed in place by the
    // key.
    const Matrix4 before = block ? block->matrix : kIdentityMatrix;
    const Point3 pointBefore = outline ? outline->Position(3) : Point3();

    CountingDialogs dialogs;
    // None of the three answers is neutral, so whichever dialog the tool asks leaves a visible
    // change behind.
    dialogs.move.x = 50.0f;
    dialogs.angle = kQuarterTurn;
    dialogs.scale = 2.0f;
    EXPECT_EQ(scene->OnKeyDown(kKeyReturn), c.asks);
    scene->OnKeyUp(kKeyReturn);
    EXPECT_EQ(dialogs.asked, c.asks ? 1 : 0);
    EXPECT_EQ(history.Count(), c.asks ? 1 : 0);
    if (block) {
      bool changed = false;
      // Compared exactly, because an ignored key must leave the matrix untouched and not merely
      // close to what it was.
      for (int i = 0; i < 16; ++i) changed = changed || block->matrix.m[i] != before.m[i];
      EXPECT_EQ(changed, c.asks);
    } else {
      // The typed move alone shifts the point by 50 units, so a threshold of 1 separates a real
      // change from rounding.
      EXPECT_EQ((outline->Position(3) - pointBefore).Length() > 1.0f, c.asks);
    }
    scene->Tools().DestroyTool();
    history.Clear();
  }
}

TEST_F(PhotoToolsTest, EnterWithTheRotateToolTurnsByTheTypedAngleInThePhotoEdition) {
  ScopedEdition photo(Edition::Photo);
  // The block is 200 long in x and 40 in z; a square one would look the same after a quarter turn.
  Block* block = Add({500, 0, 580}, {700, 40, 620});
  scene->SelectObjects({block});
  Use<RotateTool>(kClassRotateTool);
  CountingDialogs dialogs;
  dialogs.angle = kQuarterTurn;
  EXPECT_TRUE(scene->OnKeyDown(kKeyReturn));
  scene->OnKeyUp(kKeyReturn);
  ASSERT_EQ(dialogs.asked, 1);
  // The long side turned from x to z about the block's centre.
  const BoundingBox box = block->GetBounds();
  EXPECT_NEAR(box.max.x - box.min.x, 40.0f, 0.01f);
  EXPECT_NEAR(box.max.z - box.min.z, 200.0f, 0.01f);
  ExpectNear(box.Center(), Point3(600, 20, 600), 0.01f);
}

// ---------------------------------------------------------------------------
// Picking

TEST_F(PhotoToolsTest, ObjectsUnderTheCursorArePickedOnTheGroundInTheScenesOrder) {
  struct Case {
    Edition edition;
    bool tallFirst;  // the tall block is added first
  };
  // Both orders of adding are tried in both editions, so a result cannot match just because the
  // blocks happened to be added in a favourable order.
  const Case cases[] = {
      {Edition::Pro, false},
      {Edition::Pro, true},
      {Edition::Photo, false},
      {Edition::Photo, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EditionName(c.edition));
    SCOPED_TRACE(c.tallFirst ? "tall block first" : "low block first");
    ScopedEdition edition(c.edition);
    table.DestroyAll();
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Init(true);
    Block* low = nullptr;
    Block* tall = nullptr;
    // The tall block stands in the middle of the low one, so the cursor's ray towards the common
    // centre on the ground meets both.
    if (c.tallFirst) tall = Add({550, 0, 550}, {650, 120, 650});
    low = Add({500, 0, 500}, {700, 20, 700});
    if (!c.tallFirst) tall = Add({550, 0, 550}, {650, 120, 650});
    auto* tool = Use<SelectTool>(kClassSelectTool);

    const QPoint cursor = Screen({600, 0, 600});
    Point3 start, end;
    view->ClientToRay(ScreenPoint(cursor.x(), cursor.y()), start, end);
    // The order in which the scene's ray query reports the two.
    std::vector<Object*> reported;
    PickContext query;
    query.Init(start, end, SelectTool::kPickMask, nullptr,
               [&reported](PickContext& q) {
                 if (q.hitObject) reported.push_back(q.hitObject);
                 // Forgetting each hit once it is noted resets the best distance, so the next
                 // object is reported even if it lies farther along the ray.
                 q.hasHit = false;
                 q.bestDistance = kFarValue;
                 q.hitObject = nullptr;
               },
               nullptr, 1);
    scene->Picking().PickObjects(query);
    ASSERT_EQ(reported.size(), 2u);

    std::vector<SelectHit> hits;
    tool->PickObjectsAt(cursor, hits);
    ASSERT_EQ(hits.size(), 2u);
    // The full edition lists the nearer (taller) block first; the photo
    // edition keeps the scene's order.
    Object* first = c.edition == Edition::Photo ? reported[0] : tall;
    EXPECT_EQ(hits[0].object, first);
    EXPECT_EQ(hits[1].object, first == tall ? static_cast<Object*>(low) : tall);
    if (c.edition == Edition::Photo) {
      // Both on the ground crossing, at its distance.
      const Point3 ground = Ground(cursor);
      for (const SelectHit& hit : hits) {
        ExpectNear(hit.position, ground, 0.01f);
        // Exact equality holds because both hits stand for the same crossing of the ray with the
        // ground, whatever the height of the block.
        EXPECT_EQ(hit.distance, hits[0].distance);
      }
      EXPECT_NEAR(hits[0].distance, start.Distance(ground), 0.01f);
    } else {
      // Each on its own top.
      EXPECT_NEAR(hits[0].position.y, 120.0f, 0.01f);
      EXPECT_NEAR(hits[1].position.y, 20.0f, 0.01f);
      // The nearer hit comes first: the ray from above meets the top at 120 before the top at 20.
      EXPECT_LT(hits[0].distance, hits[1].distance);
    }
    // A click selects the first listed object.
    scene->OnLButtonDown(cursor);
    scene->OnLButtonUp(cursor);
    EXPECT_TRUE(hits[0].object->IsSelected());
    EXPECT_FALSE(hits[1].object->IsSelected());
    scene->Tools().DestroyTool();
    history.Clear();
  }
}

// ---------------------------------------------------------------------------
// The walkthrough

TEST_F(PhotoToolsTest, TheWalkLoadsNoHelpOverlayInThePhotoEdition) {
  struct Case {
    Edition edition;
    const char* overlay;
  };
  const Case cases[] = {{Edition::Pro, "data\\ui\\lw_help.tga"}, {Edition::Photo, ""}};
  view->SetSlotCamera(View::kSlotPerspective, {600, 60, 300}, {600, 60, 900}, false);
  view->SetActiveSlot(View::kSlotPerspective, true);
  view->UpdateTransforms();
  for (const Case& c : cases) {
    SCOPED_TRACE(EditionName(c.edition));
    ScopedEdition edition(c.edition);
    // The running flag is set before the tool is created and cleared after it is destroyed, so the
    // tool exists only while a walkthrough is marked as running.
    scene->Flags().SetWalkthroughRunning(true);
    // The checked cast gives null if another tool or none was set, and the assertion then stops
    // the test before the pointer is used.
    auto* tool = dynamic_cast<LivewalkTool*>(scene->SetTool(kClassLivewalkTool));
    ASSERT_NE(tool, nullptr);
    tool->Activate();
    EXPECT_EQ(tool->GetHelpPictureName(), QString::fromLatin1(c.overlay));
    // With the overlay switched on, the photo edition's walk draws nothing
    // in its place.
    settings.lwHelpOverlay = true;
    if (c.edition == Edition::Photo) EXPECT_EQ(DrawToolFrame(), 0u);
    // Switched off again so that the next case creates and activates its tool with the same
    // settings as the first.
    settings.lwHelpOverlay = false;
    scene->Tools().DestroyTool();
    scene->Flags().SetWalkthroughRunning(false);
  }
}

}  // namespace
