// Extrusions and lathes in Hortane Pro, run whole: the menu's "Extrusion"
// starts its add tool with the extrusion's options; three clicks and a
// click back on the first point draw a closed, capped extrusion. The
// menu's "Lathe" does the same for a lathe, whose profile of three points
// ends with a right click. Each panel changes a value as one step that
// Undo and Redo in the Edit menu take back and forth, and the design
// saved and opened again holds the same two objects.

#include <gtest/gtest.h>

#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/general/extrusion.h"
#include "objects/general/lathe.h"
#include "ui/smallpanels.h"
#include "ui/smallshapepanels.h"

namespace {

constexpr int kCmdExtrusion = 1561;
constexpr int kCmdLathe = 1562;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void DrawExtrusion(AppWin& frame) {
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdExtrusion)) << "the Extrusion button is not live";
  ASSERT_TRUE(Trigger(frame, kCmdExtrusion)) << "no live \"Extrusion\" menu item";
  auto* options = dynamic_cast<ExtrusionPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no extrusion options";
  EXPECT_TRUE(options->IsListForm());
  ASSERT_NE(options->FindControl(Extrusion::kPropHeight), nullptr);
  // Straight sides (new points are spline points at first).
  options->OnControl(Extrusion::kPropCurveType, QStringLiteral("0"), true);

  const ViewSquare square = PercentOfView(20, 40, 35, 65);
  ClickInView(QPoint(square.left, square.top), Qt::LeftButton);
  ClickInView(QPoint(square.right, square.top), Qt::LeftButton);
  ClickInView(QPoint(square.right, square.bottom), Qt::LeftButton);
  // Back on the first point: the outline closes.
  ClickInView(QPoint(square.left, square.top), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
}

void DrawLathe(AppWin& frame) {
  ASSERT_TRUE(Trigger(frame, kCmdLathe)) << "no live \"Lathe\" menu item";
  auto* options = dynamic_cast<LathePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no lathe options";
  EXPECT_TRUE(options->IsListForm());
  ASSERT_NE(options->FindControl(Lathe::kPropSweep), nullptr);

  const ViewSquare square = PercentOfView(60, 80, 35, 65);
  ClickInView(QPoint(square.left, square.top), Qt::LeftButton);
  ClickInView(QPoint(square.right, (square.top + square.bottom) / 2), Qt::LeftButton);
  ClickInView(QPoint(square.left, square.bottom), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);

  DrawExtrusion(frame);
  std::vector<Extrusion*> extrusions = SceneObjectsOf<Extrusion>();
  ASSERT_EQ(extrusions.size(), 1u) << "the clicks made no extrusion";
  Extrusion* extrusion = extrusions[0];
  EXPECT_TRUE(extrusion->IsClosed());
  EXPECT_EQ(extrusion->GetShape()->curves.at(0)->Count(), 3);
  EXPECT_FLOAT_EQ(extrusion->GetHeight(), Extrusion::kDefaultHeight);
  // A triangle of three walls with a cap at each end.
  EXPECT_EQ(extrusion->GetTriangleCount(), 3 * 2 + 2);
  EXPECT_NE(extrusion->GetModel(), nullptr);
  EXPECT_TRUE(extrusion->IsSelected());

  auto* extrusionPanel = dynamic_cast<ExtrusionPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(extrusionPanel, nullptr) << "the selected extrusion shows no extrusion panel";
  EXPECT_FALSE(extrusionPanel->IsListForm());
  ASSERT_NE(extrusionPanel->FindControl(Extrusion::kPropHeight), nullptr);
  extrusionPanel->OnControl(Extrusion::kPropHeight, QStringLiteral("40"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(extrusion->GetHeight(), 40.0f);
  EXPECT_NEAR(extrusion->GetBounds().max.y - extrusion->GetBounds().min.y, 40.0f, 0.01f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(extrusion->GetHeight(), Extrusion::kDefaultHeight);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(extrusion->GetHeight(), 40.0f);

  DrawLathe(frame);
  std::vector<Lathe*> lathes = SceneObjectsOf<Lathe>();
  ASSERT_EQ(lathes.size(), 1u) << "the clicks made no lathe";
  Lathe* lathe = lathes[0];
  EXPECT_FALSE(lathe->IsClosed());
  EXPECT_EQ(lathe->GetShape()->curves.at(0)->Count(), 3);
  EXPECT_EQ(lathe->GetSides(), Lathe::kDefaultSides);
  EXPECT_GT(lathe->GetTriangleCount(), 0);
  EXPECT_EQ(lathe->GetAxisLine().size(), 2u);
  EXPECT_TRUE(lathe->IsSelected());

  auto* lathePanel = dynamic_cast<LathePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(lathePanel, nullptr) << "the selected lathe shows no lathe panel";
  EXPECT_FALSE(lathePanel->IsListForm());
  const int triangles = lathe->GetTriangleCount();
  lathePanel->OnControl(Lathe::kPropSweep, QStringLiteral("180"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(lathe->GetSweep(), 180.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(lathe->GetSweep(), Lathe::kDefaultSweep);
  EXPECT_EQ(lathe->GetTriangleCount(), triangles);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(lathe->GetSweep(), 180.0f);

  // Saved and opened again: the same keys.
  const QStringList extrusionLines = SavedLines(*extrusion);
  const QStringList latheLines = SavedLines(*lathe);
  ASSERT_TRUE(SaveAndReopen(app, path));
  extrusions = SceneObjectsOf<Extrusion>();
  lathes = SceneObjectsOf<Lathe>();
  ASSERT_EQ(extrusions.size(), 1u);
  ASSERT_EQ(lathes.size(), 1u);
  EXPECT_EQ(SavedLines(*extrusions[0]), extrusionLines);
  EXPECT_EQ(SavedLines(*lathes[0]), latheLines);
  EXPECT_FLOAT_EQ(extrusions[0]->GetHeight(), 40.0f);
  EXPECT_FLOAT_EQ(lathes[0]->GetSweep(), 180.0f);
  done = true;
}

}  // namespace

TEST(ExtrusionAndLatheInTheProgram, ClickEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/primitives.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
