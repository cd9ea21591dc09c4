// The road stripe in the program, run whole: the "Road Stripe" command
// starts its add tool with the stripe's options; two clicks in the view and
// a right click draw an open path of three points carrying a built band;
// the stripe's panel changes its width and its dash length, Undo and Redo
// in the Edit menu take the changes back and forth, and the design saved
// and opened again holds the same stripe.

#include <gtest/gtest.h>

#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/paving/roadstripe.h"
#include "ui/smallshapepanels.h"

namespace {

constexpr int kCmdRoadStripe = 1570;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdRoadStripe)) << "the Road Stripe command is not built";

  ASSERT_TRUE(frame.OnCommand(kCmdRoadStripe)) << "\"Road Stripe\" starts nothing";
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<RoadStripePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no road stripe options";
  EXPECT_TRUE(options->IsListForm());

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 3 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 7 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<RoadStripe*> stripes = SceneObjectsOf<RoadStripe>();
  ASSERT_EQ(stripes.size(), 1u) << "the clicks made no road stripe";
  RoadStripe* stripe = stripes[0];
  std::vector<Point3> points;
  stripe->GetShape()->GetFirstCurvePoints(points);
  EXPECT_EQ(points.size(), 3u);
  EXPECT_FALSE(stripe->IsClosed());
  EXPECT_FLOAT_EQ(stripe->GetWidth(), RoadStripe::kDefaultWidth);
  EXPECT_FLOAT_EQ(stripe->GetLength(), RoadStripe::kDefaultLength);
  EXPECT_FLOAT_EQ(stripe->GetTransp(), RoadStripe::kDefaultTransp);
  EXPECT_NE(stripe->GetModel(), nullptr);
  EXPECT_TRUE(stripe->IsSelected());

  // The panel of the selected stripe takes each value as one undo step.
  auto* panel = dynamic_cast<RoadStripePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected stripe shows no road stripe panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(RoadStripe::kPropWidth), nullptr);
  ASSERT_NE(panel->FindControl(RoadStripe::kPropLength), nullptr);
  panel->OnControl(RoadStripe::kPropWidth, QStringLiteral("6"), true);
  ASSERT_TRUE(Frames(2));
  panel->OnControl(RoadStripe::kPropLength, QStringLiteral("48"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(stripe->GetWidth(), 6.0f);
  EXPECT_FLOAT_EQ(stripe->GetLength(), 48.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(stripe->GetLength(), RoadStripe::kDefaultLength);
  EXPECT_FLOAT_EQ(stripe->GetWidth(), 6.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(stripe->GetWidth(), RoadStripe::kDefaultWidth);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(stripe->GetWidth(), 6.0f);
  EXPECT_FLOAT_EQ(stripe->GetLength(), 48.0f);

  // Saved and opened again: the same keys.
  const QStringList before = SavedLines(*stripe);
  ASSERT_TRUE(SaveAndReopen(app, path));
  stripes = SceneObjectsOf<RoadStripe>();
  ASSERT_EQ(stripes.size(), 1u);
  EXPECT_EQ(SavedLines(*stripes[0]), before);
  EXPECT_NE(stripes[0]->GetModel(), nullptr);
  done = true;
}

}  // namespace

TEST(RoadStripeInTheProgram, ClickEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/roadstripe.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
