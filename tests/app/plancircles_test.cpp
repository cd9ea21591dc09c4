// Plan circles and arcs in Hortane Pro, run whole: the "Arc" button starts
// its add tool with the arc's creation options; a click on the centre, one
// on the start and one after the cursor turned a quarter round make an open
// arc. The "Circle" button's tool draws a closed circle from its centre and
// a point on it. The circle's panel changes its transparency; Undo and Redo
// in the Edit menu take the change and the circle itself back and forth,
// and the design saved and opened again holds the same shapes.

#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/plan/cadshape.h"
#include "support/savedlines.h"
#include "ui/smallpanels.h"
#include "ui/toolbar.h"

namespace {

constexpr int kCmdArc = 1581;
constexpr int kCmdEllipse = 1582;
constexpr int kCmdPie = 1585;
constexpr int kCmdCircle = 1597;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void MoveInView(const QPoint& at) {
  QWindow* window = ViewWindow();
  QCursor::setPos(window->mapToGlobal(at));
  QTest::mouseMove(window, at);
  Frames(1, 2000);
}

bool IsClosed(const CadShape& shape) { return shape.IsClosed(); }

// The plan shapes of the design.
std::vector<CadShape*> Shapes() { return SceneObjectsOf<CadShape>(); }

// The design's only open (or closed) plan shape; null unless exactly one.
CadShape* OnlyShape(bool closed) {
  CadShape* found = nullptr;
  for (CadShape* shape : Shapes()) {
    if (shape->IsClosed() != closed) continue;
    if (found) return nullptr;
    found = shape;
  }
  return found;
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  for (int command : {kCmdArc, kCmdEllipse, kCmdPie, kCmdCircle}) {
    EXPECT_TRUE(frame.IsCommandAvailable(command)) << command << " is not live";
  }
  const QSize size = GetView()->ClientSize();
  auto at = [&size](int px, int py) {
    return QPoint(size.width() * px / 100, size.height() * py / 100);
  };

  // ---- The arc: centre, start, and the end a quarter round.
  ASSERT_TRUE(PressToolbarButton(frame, kCmdArc)) << "no enabled \"Arc\" button";
  auto* arcOptions = dynamic_cast<CadShapeKindPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(arcOptions, nullptr) << "the tool shows no arc options";
  EXPECT_TRUE(arcOptions->IsListForm());
  EXPECT_EQ(arcOptions->GetClassId(), kClassCadArc);
  ASSERT_NE(arcOptions->FindControl(CadShape::kPropCreationFirst), nullptr);
  const QPoint centre = at(30, 50), start = at(45, 50);
  const int reach = start.x() - centre.x();
  ClickInView(centre, Qt::LeftButton);
  ClickInView(start, Qt::LeftButton);
  for (int degrees : {8, 30, 60, 89}) {
    const double r = degrees * 3.14159265 / 180.0;
    MoveInView(centre + QPoint(static_cast<int>(reach * std::cos(r)),
                               static_cast<int>(reach * std::sin(r))));
  }
  ClickInView(centre + QPoint(0, reach), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<CadShape*> shapes = Shapes();
  ASSERT_EQ(shapes.size(), 1u) << "the clicks made no arc";
  CadShape* arc = shapes[0];
  EXPECT_FALSE(IsClosed(*arc));
  const Shape& arcShape = *arc->GetShape();
  ASSERT_FALSE(arcShape.curves.empty());
  EXPECT_GE(arcShape.curves[0]->Count(), 3);
  // A quarter round, not three quarters.
  const float radius = arcShape.outline.bounds.max.x - arcShape.outline.bounds.min.x;
  EXPECT_NEAR(arcShape.outline.planLength, radius * 3.14159265f * 0.5f, radius * 0.1f);

  // ---- The circle: its centre and a point on it.
  ASSERT_TRUE(PressToolbarButton(frame, kCmdCircle)) << "no enabled \"Circle\" button";
  auto* circleOptions = dynamic_cast<CadShapeKindPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(circleOptions, nullptr) << "the tool shows no circle options";
  EXPECT_EQ(circleOptions->GetClassId(), kClassCadCircle);
  ClickInView(at(70, 50), Qt::LeftButton);
  ClickInView(at(80, 50), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  ASSERT_EQ(Shapes().size(), 2u) << "the clicks made no circle";
  CadShape* circle = OnlyShape(true);
  ASSERT_NE(circle, nullptr);
  const BoundingBox box = circle->GetShape()->curves[0]->GetBounds();
  EXPECT_GT(box.max.x - box.min.x, 1.0f);
  EXPECT_NEAR(box.max.x - box.min.x, box.max.z - box.min.z, 0.01f);
  EXPECT_TRUE(circle->IsSelected());

  // ---- The circle's panel: its transparency, undone and redone.
  auto* panel = dynamic_cast<CadShapePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected circle shows no shape panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(CadShape::kPropTransparency), nullptr);
  const float before = circle->GetTransparency();
  panel->OnControl(CadShape::kPropTransparency, QStringLiteral("40"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(circle->GetTransparency(), 40.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(circle->GetTransparency(), before);
  // The circle's creation is a step of its own.
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(Shapes().size(), 1u);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_EQ(Shapes().size(), 2u);
  circle = OnlyShape(true);
  ASSERT_NE(circle, nullptr);
  EXPECT_FLOAT_EQ(circle->GetTransparency(), 40.0f);

  // ---- Saved and opened again: the same keys.
  const QStringList arcLines = SavedLines(*arc);
  const QStringList circleLines = SavedLines(*circle);
  ASSERT_TRUE(SaveAndReopen(app, path));
  ASSERT_EQ(Shapes().size(), 2u);
  arc = OnlyShape(false);
  circle = OnlyShape(true);
  ASSERT_NE(arc, nullptr);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(SavedLines(*arc), arcLines);
  EXPECT_EQ(SavedLines(*circle), circleLines);
  done = true;
}

}  // namespace

TEST(PlanCirclesInTheProgram, DrawEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/circles.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
