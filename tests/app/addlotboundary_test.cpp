// The lot boundary in Hortane Pro, run whole: the menu's "Lot Boundary"
// starts its add tool with the boundary's options; three clicks in the view
// and a right click draw an open boundary of four points; its panel closes
// it, which gives it an area; Undo and Redo in the Edit menu take the
// change back and forth, and the design saved and opened again holds the
// same boundary.

#include <gtest/gtest.h>

#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/terrain/lotboundary.h"
#include "ui/smallpanels.h"

namespace {

constexpr int kCmdLotBoundary = 1518;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);

  ASSERT_TRUE(Trigger(frame, kCmdLotBoundary)) << "no live \"Lot Boundary\" menu item";
  auto* options = dynamic_cast<LotBoundaryPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no lot boundary options";
  EXPECT_TRUE(options->IsListForm());

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 4 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() * 6 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 4 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<LotBoundary*> lots = SceneObjectsOf<LotBoundary>();
  ASSERT_EQ(lots.size(), 1u) << "the clicks made no lot boundary";
  LotBoundary* lot = lots[0];
  EXPECT_FALSE(lot->IsClosed());
  EXPECT_EQ(lot->GetArea(), 0.0f);
  EXPECT_GT(lot->GetPerimeter(), 0.0f);
  EXPECT_EQ(lot->GetLineStyle().type, 5);
  EXPECT_TRUE(lot->IsSelected());

  auto* panel = dynamic_cast<LotBoundaryPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected boundary shows no lot boundary panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(LotBoundary::kPropClosed), nullptr);
  panel->OnControl(LotBoundary::kPropClosed, QStringLiteral("1"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_TRUE(lot->IsClosed());
  const float area = lot->GetArea();
  EXPECT_GT(area, 0.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FALSE(lot->IsClosed());
  EXPECT_EQ(lot->GetArea(), 0.0f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_TRUE(lot->IsClosed());
  EXPECT_FLOAT_EQ(lot->GetArea(), area);

  const QStringList before = SavedLines(*lot);
  ASSERT_TRUE(SaveAndReopen(app, path));
  lots = SceneObjectsOf<LotBoundary>();
  ASSERT_EQ(lots.size(), 1u);
  EXPECT_EQ(SavedLines(*lots[0]), before);
  EXPECT_NEAR(lots[0]->GetArea(), area, 1.0f);
  done = true;
}

}  // namespace

TEST(LotBoundaryInTheProgram, DrawCloseUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/lot.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
