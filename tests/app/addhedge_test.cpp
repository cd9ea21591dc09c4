// The hedge in Hortane Pro, run whole: the menu's "Hedge" starts its add
// tool with the hedge's options; two clicks in the view and a right click
// draw an open hedge of three points with a built body and the leaves of
// the generated juniper; the hedge's panel changes its width and its
// roundness, Undo and Redo in the Edit menu take the changes back and
// forth, and the design saved and opened again holds the same hedge with
// the same leaves.

#include <gtest/gtest.h>

#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/plants/hedge.h"
#include "ui/smallshapepanels.h"

namespace {

constexpr int kCmdHedge = 1513;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdHedge)) << "the Hedge button is not live";

  ASSERT_TRUE(Trigger(frame, kCmdHedge)) << "no live \"Hedge\" menu item";
  auto* options = dynamic_cast<HedgePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no hedge options";
  EXPECT_TRUE(options->IsListForm());
  ASSERT_NE(options->FindControl(Hedge::kPropRoundness), nullptr);
  ASSERT_NE(options->FindControl(Hedge::kPropHeight), nullptr);

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 3 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Hedge*> hedges = SceneObjectsOf<Hedge>();
  ASSERT_EQ(hedges.size(), 1u) << "the clicks made no hedge";
  Hedge* hedge = hedges[0];
  std::vector<Point3> points;
  hedge->GetShape()->GetFirstCurvePoints(points);
  EXPECT_EQ(points.size(), 3u);
  EXPECT_FALSE(hedge->GetShape()->curves.at(0)->closed);
  for (const CurvePoint& p : hedge->GetShape()->curves.at(0)->points)
    EXPECT_FLOAT_EQ(p.params[Hedge::kParamHeight], Hedge::kDefaultHeight);
  EXPECT_FLOAT_EQ(hedge->GetWidth(), Hedge::kDefaultWidth);
  // The generated juniper and its leaf picture were found: a body to draw
  // and leaves on it.
  EXPECT_NE(hedge->GetModel(), nullptr);
  EXPECT_NE(hedge->GetLeafTexture(), nullptr);
  EXPECT_GT(hedge->GetLeafCount(), 0);
  EXPECT_GT(hedge->GetDrapeOffset(), Hedge::kDefaultHeight - 1.0f);
  EXPECT_TRUE(hedge->IsSelected());

  // The panel of the selected hedge takes each value as one undo step.
  auto* panel = dynamic_cast<HedgePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected hedge shows no hedge panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(Hedge::kPropWidth), nullptr);
  panel->OnControl(Hedge::kPropWidth, QStringLiteral("48"), true);
  ASSERT_TRUE(Frames(2));
  panel->OnControl(Hedge::kPropRoundness, QStringLiteral("60"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(hedge->GetWidth(), 48.0f);
  EXPECT_FLOAT_EQ(hedge->GetRoundness(), 60.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(hedge->GetRoundness(), Hedge::kDefaultRoundness);
  EXPECT_FLOAT_EQ(hedge->GetWidth(), 48.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(hedge->GetWidth(), Hedge::kDefaultWidth);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(hedge->GetWidth(), 48.0f);
  EXPECT_FLOAT_EQ(hedge->GetRoundness(), 60.0f);

  // Saved and opened again: the same keys and the same leaves.
  const QStringList before = SavedLines(*hedge);
  const int leaves = hedge->GetLeafCount();
  const uint32_t seed = hedge->LeafSeed();
  ASSERT_TRUE(SaveAndReopen(app, path));
  hedges = SceneObjectsOf<Hedge>();
  ASSERT_EQ(hedges.size(), 1u);
  EXPECT_EQ(SavedLines(*hedges[0]), before);
  EXPECT_EQ(hedges[0]->GetLeafCount(), leaves);
  EXPECT_EQ(hedges[0]->LeafSeed(), seed);
  done = true;
}

}  // namespace

TEST(HedgeInTheProgram, ClickEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/hedge.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
