// The ruler origin tool and its command: the origin follows the cursor,
// a click records one step, Escape and a click on the old origin record
// nothing, and the scene goes back to the tool it had before.

#include <gtest/gtest.h>

#include "tools/mirrortool.h"
#include "tools/rulerorigintool.h"
#include "transformtest.h"

namespace {

using transformtest::ExpectNear;

class RulerOriginToolTest : public transformtest::TransformToolTest {
 public:
  RulerOriginToolTest() {
    std::vector<ControlCreator*> tools;
    AppendMirrorToolCreators(tools);
    for (ControlCreator* creator : tools) registry.Register(creator);
  }
  // The tool started from the rotate tool, with the origin at `origin`.
  SetRulerOriginTool* Start(const Point3& origin) {
    settings.rulerOrigin = origin;
    scene->SetTool(kClassRotateTool);
    return Use<SetRulerOriginTool>(kClassSetRulerOriginTool);
  }
  // The cursor moves to the pixel and a frame passes.
  void Hover(SetRulerOriginTool* tool, const QPoint& point) {
    scene->OnMouseMove(point);
    tool->Update();
  }
  void NextFrame() { table.DeliverPostedEvents(); }

  const Point3 kOld{12.0f, 0.0f, -30.0f};
};

TEST_F(RulerOriginToolTest, TheOriginFollowsTheCursorAndAClickRecordsOneStep) {
  ASSERT_EQ(GetSettings(), &settings);
  SetRulerOriginTool* tool = Start(kOld);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetPreviousTool(), kClassRotateTool);

  const QPoint p = Screen({640, 0, 580});
  Hover(tool, p);
  const Point3 chosen = Ground(p);
  ExpectNear(settings.GetRulerOrigin(), chosen, 1e-2f);

  EXPECT_TRUE(scene->OnLButtonDown(p));
  scene->OnLButtonUp(p);
  EXPECT_EQ(history.Count(), 1);
  EXPECT_EQ(history.GetUndoName(), MakeCmdName(SetRulerOriginCmd::kSetNameId));
  ExpectNear(settings.GetRulerOrigin(), chosen, 1e-2f);
  // The click does not end the tool inside its handler: the switch back to
  // the previous tool happens on the next frame, and frames in between do
  // not move the recorded origin.
  EXPECT_EQ(scene->Tools().GetTool(), tool);
  Hover(tool, Screen({700, 0, 700}));
  ExpectNear(settings.GetRulerOrigin(), chosen, 1e-2f);
  NextFrame();
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassRotateTool);

  ASSERT_TRUE(history.Undo());
  ExpectNear(settings.GetRulerOrigin(), kOld, 0.0f);
  ASSERT_TRUE(history.Redo());
  ExpectNear(settings.GetRulerOrigin(), chosen, 1e-2f);
}

TEST_F(RulerOriginToolTest, EscapeAndAClickOnTheOldOriginRecordNothing) {
  struct Case {
    const char* name;
    bool escape;
  };
  for (const Case& c : std::vector<Case>{{"escape", true}, {"same point", false}}) {
    SCOPED_TRACE(c.name);
    history.Clear();
    const QPoint p = Screen({610, 0, 590});
    // For the click case the old origin is exactly what the cursor picks.
    const Point3 old = c.escape ? kOld : view->PickPoint(ScreenPoint(p.x(), p.y()), 0, -65, 0);
    SetRulerOriginTool* tool = Start(old);
    Hover(tool, p);
    if (c.escape) {
      EXPECT_TRUE(scene->OnKeyDown(kKeyEscape));
      scene->OnKeyUp(kKeyEscape);
    } else {
      scene->OnLButtonDown(p);
      scene->OnLButtonUp(p);
    }
    ExpectNear(settings.GetRulerOrigin(), old, 0.0f);
    EXPECT_EQ(history.Count(), 0);
    EXPECT_EQ(scene->Tools().GetTool(), tool);
    NextFrame();
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassRotateTool);
  }
}

TEST_F(RulerOriginToolTest, ChoosingAnotherToolMidwayPutsTheOldOriginBack) {
  SetRulerOriginTool* tool = Start(kOld);
  Hover(tool, Screen({640, 0, 580}));
  EXPECT_GT(std::abs(settings.GetRulerOrigin().x - kOld.x), 1.0f);
  scene->SetTool(kClassSelectTool);
  ExpectNear(settings.GetRulerOrigin(), kOld, 0.0f);
  EXPECT_EQ(history.Count(), 0);
}

TEST_F(RulerOriginToolTest, ResetPutsTheOriginOnThePlanZOriginUnlessItIsThere) {
  struct Case {
    Point3 origin;
    float planZ;
    bool recorded;
  };
  const std::vector<Case> cases = {
      {{40, 0, 50}, 0.0f, true},
      {{40, 0, 50}, 25.0f, true},
      {{0, 0, 25}, 25.0f, false},
      {{0.000001f, 0, 25}, 25.0f, false},  // within the tolerance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.origin.x << "," << c.origin.z << " z0 " << c.planZ);
    history.Clear();
    settings.rulerOrigin = c.origin;
    EXPECT_EQ(ResetRulerOrigin(c.planZ), c.recorded);
    EXPECT_EQ(history.Count(), c.recorded ? 1 : 0);
    if (!c.recorded) continue;
    EXPECT_EQ(history.GetUndoName(), MakeCmdName(SetRulerOriginCmd::kResetNameId));
    ExpectNear(settings.GetRulerOrigin(), Point3(0, 0, c.planZ), 0.0f);
    ASSERT_TRUE(history.Undo());
    ExpectNear(settings.GetRulerOrigin(), c.origin, 0.0f);
  }
}

}  // namespace
