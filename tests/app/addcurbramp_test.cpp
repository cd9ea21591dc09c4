// The curb ramp in Hortane Pro, run whole: a sidewalk is drawn; the "Curb
// Ramp" command starts the ramp tool with the ramp's options; a click on
// the sidewalk cuts a ramp of the default width into it, and the band is
// laid with a ramp run there; Undo and Redo take the ramp out of the band
// and back; the ramp's panel narrows it, one undo step that Undo and Redo
// take back and forth; the design saved and opened again holds the same
// sidewalk with the same ramp in it.

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <vector>

#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "objects/paving/curbramp.h"
#include "objects/paving/sidewalk.h"
#include "objects/paving/sidewalkmesh.h"
#include "programfixture.h"
#include "ui/smallshapepanels.h"

namespace {

constexpr int kCmdSidewalk = 1567;
constexpr int kCmdCurbRamp = 1568;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// The lengths of the ramp runs the sidewalk's band is laid with.
std::vector<float> RampRunLengths(const Sidewalk& sidewalk) {
  SidewalkGeometry geometry;
  BuildSidewalkGeometry(sidewalk.MakeBuildInput(), SharedSidewalkPieces(), geometry);
  std::vector<float> out;
  for (const SidewalkRun& run : geometry.runs)
    if (run.kind == kSidewalkWalkRamp) out.push_back(run.end - run.start);
  return out;
}

bool Lists(Sidewalk& sidewalk, const CurbRamp& ramp) {
  const std::vector<ControlRef>& refs = sidewalk.GetRampManager().GetRampRefs();
  return std::find(refs.begin(), refs.end(), ControlRef(&ramp)) != refs.end();
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);

  // A straight sidewalk across the view.
  ASSERT_TRUE(frame.OnCommand(kCmdSidewalk)) << "\"Sidewalk\" starts nothing";
  ASSERT_TRUE(Frames(2));
  const QSize size = GetView()->ClientSize();
  const int row = size.height() * 4 / 10;
  ClickInView(QPoint(size.width() * 2 / 10, row), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 8 / 10, row), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Sidewalk*> sidewalks = SceneObjectsOf<Sidewalk>();
  ASSERT_EQ(sidewalks.size(), 1u) << "the clicks made no sidewalk";
  Sidewalk* sidewalk = sidewalks[0];
  ASSERT_TRUE(RampRunLengths(*sidewalk).empty());

  // The command starts the ramp tool with the ramp's options.
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdCurbRamp)) << "the Curb Ramp button is not live";
  ASSERT_TRUE(frame.OnCommand(kCmdCurbRamp)) << "\"Curb Ramp\" starts nothing";
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<CurbRampPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no ramp options";
  EXPECT_TRUE(options->IsListForm());

  // A click on the middle of the sidewalk cuts the ramp into it.
  ClickInView(QPoint(size.width() / 2, row), Qt::LeftButton);
  ASSERT_TRUE(Frames(3));
  std::vector<CurbRamp*> ramps = SceneObjectsOf<CurbRamp>();
  ASSERT_EQ(ramps.size(), 1u) << "the click cut no ramp";
  CurbRamp* ramp = ramps[0];
  EXPECT_EQ(ramp->GetHost(), sidewalk);
  EXPECT_FALSE(ramp->IsUpdating());
  EXPECT_FLOAT_EQ(ramp->GetWidth(), CurbRamp::kDefaultWidth);
  EXPECT_TRUE(Lists(*sidewalk, *ramp));
  EXPECT_FALSE(sidewalk->IsDirty()) << "the sidewalk did not lay its band again";
  std::vector<float> runs = RampRunLengths(*sidewalk);
  ASSERT_EQ(runs.size(), 1u) << "the band has no ramp run";
  EXPECT_NEAR(runs[0], CurbRamp::kDefaultWidth, 0.5f);

  // Undo takes the ramp out of the band, Redo puts it back.
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(2));
  EXPECT_TRUE(SceneObjectsOf<CurbRamp>().empty());
  EXPECT_FALSE(Lists(*sidewalk, *ramp));
  EXPECT_TRUE(RampRunLengths(*sidewalk).empty());
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Frames(2));
  ASSERT_EQ(SceneObjectsOf<CurbRamp>().size(), 1u);
  EXPECT_TRUE(Lists(*sidewalk, *ramp));
  EXPECT_EQ(RampRunLengths(*sidewalk).size(), 1u);

  // The panel of the selected ramp: a narrower ramp, one undo step.
  ASSERT_NE(GetScene(), nullptr);
  GetScene()->SelectObjects({ramp});
  ASSERT_TRUE(Frames(2));
  auto* panel = dynamic_cast<CurbRampPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected ramp shows no ramp panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(CurbRamp::kPropWidth), nullptr);
  panel->OnControl(CurbRamp::kPropWidth, QStringLiteral("48"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(ramp->GetWidth(), 48.0f);
  runs = RampRunLengths(*sidewalk);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(runs[0], 48.0f, 0.5f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(ramp->GetWidth(), CurbRamp::kDefaultWidth);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(ramp->GetWidth(), 48.0f);

  // Saved and opened again: the same keys, the ramp in the sidewalk.
  const QStringList rampKeys = SavedLines(*ramp);
  const QStringList sidewalkKeys = SavedLines(*sidewalk);
  ASSERT_TRUE(SaveAndReopen(app, path));
  ASSERT_TRUE(Frames(2));
  sidewalks = SceneObjectsOf<Sidewalk>();
  ramps = SceneObjectsOf<CurbRamp>();
  ASSERT_EQ(sidewalks.size(), 1u);
  ASSERT_EQ(ramps.size(), 1u);
  EXPECT_EQ(WithoutControlRefs(SavedLines(*sidewalks[0])), WithoutControlRefs(sidewalkKeys));
  EXPECT_EQ(WithoutControlRefs(SavedLines(*ramps[0])), WithoutControlRefs(rampKeys));
  EXPECT_EQ(ramps[0]->GetHost(), sidewalks[0]);
  EXPECT_TRUE(Lists(*sidewalks[0], *ramps[0]));
  runs = RampRunLengths(*sidewalks[0]);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(runs[0], 48.0f, 0.5f);
  done = true;
}

}  // namespace

TEST(CurbRampInTheProgram, CutIntoASidewalkEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/ramp.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
