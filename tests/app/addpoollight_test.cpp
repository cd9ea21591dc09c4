// Pool lights in Hortane Pro, run whole: with a pool drawn, the "Pool
// Light" button starts its add tool with the pool light's options, whose
// model picker lists the pool light folder; a click on the pool's wall in
// the 3-D view sets the light with its generated model into the wall,
// facing into the pool, and selects it, and the move tool becomes the pool
// light's; its panel changes the range and the model, Undo and
// Redo in the Edit menu take the changes back and forth, and the design
// saved and opened again holds the same pool light.

#include <gtest/gtest.h>

#include <QCursor>
#include <QStringList>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <vector>

#include "app/app.h"
#include "app/appwin.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/classes.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "objects/water/pool.h"
#include "objects/water/poollight.h"
#include "programfixture.h"
#include "ui/poollightpropdlg.h"

namespace {

constexpr int kCmdPool = 1542;
constexpr int kCmdPoolLight = 1547;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

const QString kRound = QStringLiteral("data\\pool\\light\\Pool Light1.qvm");
const QString kSquare = QStringLiteral("data\\pool\\light\\Pool Light2.qvm");

// A press at one view pixel, two moves and a release at the other, with
// frames between.
void DragIn(const QPoint& from, const QPoint& to) {
  QWindow* window = ViewWindow();
  QCursor::setPos(window->mapToGlobal(from));
  QTest::mouseMove(window, from);
  Frames(1, 2000);
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
  Frames(1, 2000);
  QTest::mouseMove(window, (from + to) / 2);
  Frames(1, 2000);
  QTest::mouseMove(window, to);
  Frames(1, 2000);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
  Frames(2, 4000);
}

Point3 Anchor(const PoolLight& light) {
  Point3 anchor;
  light.GetAnchor(anchor);
  return anchor;
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);

  ASSERT_TRUE(Trigger(frame, kCmdPool));
  ClickSquareOutline(PercentOfView(40, 60, 40, 60));
  ASSERT_TRUE(Frames(2));
  ASSERT_EQ(SceneObjectsOf<Pool>().size(), 1u) << "the clicks made no pool";

  ASSERT_TRUE(frame.IsCommandAvailable(kCmdPoolLight)) << "the Pool Light button is not live";
  ASSERT_TRUE(Trigger(frame, kCmdPoolLight)) << "no live \"Pool Light\" item";
  EXPECT_EQ(GetScene()->Tools().GetCurrentToolClass(), kClassAddPoolLightTool);
  auto* options = dynamic_cast<PoolLightPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no pool light options";
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetHelpId(), PoolLightPropDlg::kPoolLightListHelpId);
  ASSERT_NE(options->FindControl(Accessory::kPropModel), nullptr);
  EXPECT_EQ(options->FindControl(Accessory::kPropModel)->GetValueText(), kRound);
  EXPECT_NE(options->FindControl(Light::kPropRange), nullptr);

  // Looking from above the middle of the pool at one of its walls, a
  // foot under the pool's top.
  Pool* pool = SceneObjectsOf<Pool>()[0];
  std::vector<Point3> corners;
  pool->GetOutline().GetFirstCurvePoints(corners);
  ASSERT_EQ(corners.size(), 4u);
  Point3 middle;
  for (const Point3& corner : corners) middle = middle + corner * 0.25f;
  const Point3 edge = (corners[0] + corners[1]) * 0.5f;
  const Point3 onWall(edge.x, pool->TopLevel() - 12.0f, edge.z);
  Point3 inward(middle.x - edge.x, 0.0f, middle.z - edge.z);
  inward.Normalize();
  View* view = GetView();
  view->SetSlotCamera(View::kSlotPerspective,
                      Point3(middle.x, pool->TopLevel() + 60.0f, middle.z) - inward * 12.0f,
                      onWall, true);
  view->SetActiveSlot(View::kSlotPerspective, true);
  view->UpdateTransforms();
  ASSERT_TRUE(Frames(2));
  const ScreenPoint at = view->ProjectToScreen(onWall);
  ClickInView(QPoint(at.x, at.y), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<PoolLight*> lights = SceneObjectsOf<PoolLight>();
  ASSERT_EQ(lights.size(), 1u) << "the click placed no pool light";
  PoolLight* light = lights[0];
  EXPECT_FALSE(light->IsUpdating());
  EXPECT_EQ(light->GetModelName(), kRound);
  EXPECT_NE(light->GetModel(), nullptr) << "the generated pool light was not found";
  EXPECT_TRUE(light->IsSelected());
  // On the wall, facing into the pool, at the height pointed at.
  Point3 centre;
  light->GetCenter(centre);
  EXPECT_NEAR(centre.y, onWall.y, 2.0f);
  EXPECT_LT(std::fabs((centre - onWall).Dot(inward)), 1.0f) << "not on the wall";
  EXPECT_NEAR(std::fabs(light->GetAngles().x), 90.0f, 0.5f) << "not turned to the wall";
  const Point3 facing = TransformNormal(Point3(0, 1, 0), light->GetMatrix());
  EXPECT_GT(facing.Dot(inward), 0.99f) << "not facing into the pool";
  // The move tool the scene returns to is the pool light's.
  EXPECT_EQ(GetScene()->Tools().GetCurrentToolClass(), kClassMovePoolLightTool);

  // Dragged along the wall with the pool light's move tool (snapping off):
  // it follows the wall under the cursor, still facing into the pool; Undo
  // puts it back.
  ASSERT_NE(GetSettings(), nullptr);
  GetSettings()->snapEnabled = false;
  Point3 along = corners[1] - corners[0];
  along.Normalize();
  const Point3 further = onWall + along * 18.0f - Point3(0, 6, 0);
  const ScreenPoint to = view->ProjectToScreen(further);
  const Point3 startAnchor = Anchor(*light);
  DragIn(QPoint(at.x, at.y), QPoint(to.x, to.y));
  light->GetCenter(centre);
  EXPECT_NEAR(centre.y, further.y, 2.0f);
  EXPECT_NEAR((centre - onWall).Dot(along), 18.0f, 2.0f) << "not moved along the wall";
  EXPECT_LT(std::fabs((centre - onWall).Dot(inward)), 1.0f) << "left the wall";
  EXPECT_GT(TransformNormal(Point3(0, 1, 0), light->GetMatrix()).Dot(inward), 0.99f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  const Point3 undone = Anchor(*light);
  EXPECT_NEAR(undone.x, startAnchor.x, 1e-3f);
  EXPECT_NEAR(undone.y, startAnchor.y, 1e-3f);
  EXPECT_NEAR(undone.z, startAnchor.z, 1e-3f);

  auto* panel = dynamic_cast<PoolLightPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected pool light shows no pool light panel";
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetHelpId(), PoolLightPropDlg::kPoolLightSelectionHelpId);
  ASSERT_NE(panel->FindControl(Light::kPropRange), nullptr);
  panel->OnControl(Light::kPropRange, QStringLiteral("120"), true);
  ASSERT_TRUE(Frames(2));
  ASSERT_NE(panel->FindControl(Accessory::kPropModel), nullptr);
  panel->OnControl(Accessory::kPropModel, kSquare, true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(light->GetRange(), 120.0f);
  EXPECT_EQ(light->GetModelName(), kSquare);
  EXPECT_NE(light->GetModel(), nullptr) << "the generated square light was not found";
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(light->GetModelName(), kRound);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(light->GetRange(), Light::kDefaultRange);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(light->GetRange(), 120.0f);
  EXPECT_EQ(light->GetModelName(), kSquare);

  // Saved and opened again: the same class and keys, the angles not
  // converted a second time.
  const QStringList before = SavedLines(*light);
  EXPECT_EQ(before.last(), QStringLiteral("Version=300"));
  ASSERT_TRUE(SaveAndReopen(app, path));
  lights = SceneObjectsOf<PoolLight>();
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_EQ(lights[0]->GetClassName(), "PoolLight");
  EXPECT_EQ(SavedLines(*lights[0]), before);
  EXPECT_FLOAT_EQ(lights[0]->GetRange(), 120.0f);
  done = true;
}

}  // namespace

TEST(PoolLightInTheProgram, PlaceEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/poollight.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
