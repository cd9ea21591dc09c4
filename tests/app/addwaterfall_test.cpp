// Waterfalls and jumping jets in Hortane Pro, run whole: the "Waterfall"
// and "Jumping Jet" commands start their add tools with their own options;
// clicks in the view place the default waterfall and a jet whose arc is
// traced over the ground; their panels change the waterfall's model and
// the jet's flow rate, Undo and Redo take the changes back and forth; the
// walkthrough's start builds the waterfall's sheets from the generated
// model's corner parts and its end drops them; the design saved and opened
// again holds the same waterfall and jet.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "objects/water/jumpingjet.h"
#include "objects/water/waterfall.h"
#include "ui/waterfallpropdlgs.h"

namespace {

constexpr int kCmdWaterfall = 1539;
constexpr int kCmdJumpingJet = 1516;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

const QString kDefaultWaterfall = QStringLiteral("data\\waterfall\\waterfall44.qvm");
const QString kCascade = QStringLiteral("data\\waterfall\\waterfall12.qvm");

// The walkthrough's start and end as the walkthrough broadcasts them.
int SheetsInWalkthrough(Scene& scene, Waterfall& waterfall) {
  scene.Flags().SetWalkthroughRunning(true);
  waterfall.CreateEffects();
  waterfall.OnLivewalkStart();
  const int sheets = waterfall.GetSheetCount();
  scene.Flags().SetWalkthroughRunning(false);
  waterfall.OnLivewalkEnd();
  return sheets;
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdWaterfall)) << "the Waterfall command is not built";
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdJumpingJet)) << "the Jumping Jet command is not built";
  const QSize size = GetView()->ClientSize();
  Scene& scene = *GetScene();

  // The waterfall tool's options: the default model.
  ASSERT_TRUE(frame.OnCommand(kCmdWaterfall)) << "\"Waterfall\" starts nothing";
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<WaterfallPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no waterfall options";
  EXPECT_TRUE(options->IsListForm());
  ASSERT_NE(options->FindControl(Accessory::kPropModel), nullptr);
  EXPECT_EQ(options->FindControl(Accessory::kPropModel)->GetValueText(), kDefaultWaterfall);

  ClickInView(QPoint(size.width() / 3, size.height() / 2), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Waterfall*> waterfalls = SceneObjectsOf<Waterfall>();
  ASSERT_EQ(waterfalls.size(), 1u) << "the click placed no waterfall";
  Waterfall* waterfall = waterfalls[0];
  EXPECT_EQ(waterfall->GetModelName(), kDefaultWaterfall);
  ASSERT_NE(waterfall->GetModel(), nullptr) << "the generated waterfall was not found";
  EXPECT_EQ(waterfall->GetSheetCount(), 0) << "sheets outside the walkthrough";
  EXPECT_EQ(SheetsInWalkthrough(scene, *waterfall), 1);
  EXPECT_EQ(waterfall->GetSheetCount(), 0);

  // Its panel: another model, one undo step.
  auto* panel = dynamic_cast<WaterfallPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected waterfall shows no waterfall panel";
  EXPECT_FALSE(panel->IsListForm());
  panel->OnControl(Accessory::kPropModel, kCascade, true);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(waterfall->GetModelName(), kCascade);
  ASSERT_NE(waterfall->GetModel(), nullptr) << "the generated cascade was not found";
  // Two sets of corners: two sheets; and again after the walkthrough.
  EXPECT_EQ(SheetsInWalkthrough(scene, *waterfall), 2);
  EXPECT_EQ(SheetsInWalkthrough(scene, *waterfall), 2);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(waterfall->GetModelName(), kDefaultWaterfall);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_EQ(waterfall->GetModelName(), kCascade);

  // A jumping jet beside it, its arc traced over the ground.
  ASSERT_TRUE(frame.OnCommand(kCmdJumpingJet)) << "\"Jumping Jet\" starts nothing";
  ASSERT_TRUE(Frames(2));
  auto* jetOptions = dynamic_cast<JumpingJetPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(jetOptions, nullptr) << "the tool shows no jumping jet options";
  ASSERT_NE(jetOptions->FindControl(JumpingJet::kPropFlowRate), nullptr);
  EXPECT_EQ(jetOptions->FindControl(Accessory::kPropModel), nullptr);
  ClickInView(QPoint(size.width() * 2 / 3, size.height() / 2), Qt::LeftButton);
  ASSERT_TRUE(Frames(3));
  std::vector<JumpingJet*> jets = SceneObjectsOf<JumpingJet>();
  ASSERT_EQ(jets.size(), 1u) << "the click placed no jet";
  JumpingJet* jet = jets[0];
  ASSERT_NE(jet->GetModel(), nullptr) << "the generated jet was not found";
  EXPECT_FLOAT_EQ(jet->GetFlowRate(), 50.0f);
  EXPECT_FLOAT_EQ(jet->GetAngles().x, 60.0f);
  EXPECT_GT(jet->GetPointCount(), 2) << "no arc was traced";
  const float travel = jet->GetTravelTime();
  EXPECT_GT(travel, 0.0f);

  auto* jetPanel = dynamic_cast<JumpingJetPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(jetPanel, nullptr) << "the selected jet shows no jet panel";
  ASSERT_NE(jetPanel->FindControl(JumpingJet::kPropFlowRate), nullptr);
  jetPanel->OnControl(JumpingJet::kPropFlowRate, QStringLiteral("80"), true);
  ASSERT_TRUE(Frames(3));
  EXPECT_FLOAT_EQ(jet->GetFlowRate(), 80.0f);
  // A faster jet flies longer before it lands.
  EXPECT_GT(jet->GetTravelTime(), travel);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(jet->GetFlowRate(), 50.0f);
  EXPECT_FLOAT_EQ(jet->GetTravelTime(), travel);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(jet->GetFlowRate(), 80.0f);

  // Saved and opened again: the same classes and keys.
  const QStringList waterfallBefore = SavedLines(*waterfall);
  const QStringList jetBefore = SavedLines(*jet);
  EXPECT_TRUE(jetBefore.contains(QStringLiteral("FlowRate=80.000000")));
  ASSERT_TRUE(SaveAndReopen(app, path));
  ASSERT_TRUE(Frames(2));
  waterfalls = SceneObjectsOf<Waterfall>();
  jets = SceneObjectsOf<JumpingJet>();
  ASSERT_EQ(waterfalls.size(), 1u);
  ASSERT_EQ(jets.size(), 1u);
  EXPECT_EQ(waterfalls[0]->GetClassName(), "Waterfall");
  EXPECT_EQ(jets[0]->GetClassName(), "JumpingJet");
  EXPECT_EQ(SavedLines(*waterfalls[0]), waterfallBefore);
  EXPECT_EQ(SavedLines(*jets[0]), jetBefore);
  EXPECT_GT(jets[0]->GetPointCount(), 2);
  done = true;
}

}  // namespace

TEST(WaterfallAndJetInTheProgram, PlaceEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/waterfalljet.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
