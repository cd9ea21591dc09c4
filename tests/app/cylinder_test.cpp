// The cylinder in Hortane Pro, run whole: the menu's "Cylinder" starts its
// add tool with the cylinder's options; two clicks in the view are the
// centre and a corner of a new cylinder's plan circle; the cylinder's panel
// turns it into a cone; Undo and Redo in the Edit menu take the change back
// and forth, and the design saved and opened again holds the same
// cylinder.

#include <gtest/gtest.h>

#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/cylinder.h"
#include "core/scene.h"
#include "ui/smallshapepanels.h"

namespace {

constexpr int kCmdCylinder = 1560;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdCylinder)) << "the Cylinder button is not live";

  // The menu item starts the tool with the cylinder's options.
  ASSERT_TRUE(Trigger(frame, kCmdCylinder)) << "no live \"Cylinder\" menu item";
  auto* options = dynamic_cast<CylinderPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no cylinder options";
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetHelpId(), CylinderPropDlg::kListHelpId);

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() / 2, size.height() / 2), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() / 2), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Cylinder*> cylinders = SceneObjectsOf<Cylinder>();
  ASSERT_EQ(cylinders.size(), 1u) << "the clicks made no cylinder";
  Cylinder* cylinder = cylinders[0];
  const float radius = cylinder->GetRadius1();
  EXPECT_GT(radius, 1.0f);
  EXPECT_FLOAT_EQ(cylinder->GetRadius2(), radius);
  EXPECT_FLOAT_EQ(cylinder->GetHeight(), 2.0f * radius);
  EXPECT_TRUE(cylinder->IsSelected());
  EXPECT_FALSE(cylinder->GetMesh().indices.empty());

  // The panel of the selected cylinder takes a new top radius as one step.
  auto* panel = dynamic_cast<CylinderPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected cylinder shows no cylinder panel";
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetHelpId(), CylinderPropDlg::kSelectionHelpId);
  ASSERT_NE(panel->FindControl(Cylinder::kPropRadius2), nullptr);
  panel->OnControl(Cylinder::kPropRadius2, QStringLiteral("0"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(cylinder->GetRadius2(), 0.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(cylinder->GetRadius2(), radius);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(cylinder->GetRadius2(), 0.0f);

  // Saved and opened again: the same keys.
  const QStringList before = SavedLines(*cylinder);
  ASSERT_TRUE(SaveAndReopen(app, path));
  cylinders = SceneObjectsOf<Cylinder>();
  ASSERT_EQ(cylinders.size(), 1u);
  EXPECT_EQ(SavedLines(*cylinders[0]), before);
  EXPECT_FLOAT_EQ(cylinders[0]->GetRadius2(), 0.0f);
  done = true;
}

}  // namespace

TEST(CylinderInTheProgram, ClickEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/cylinder.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
