// The Edit menu's shape booleans in Hortane Pro, run whole: the user draws
// two overlapping plan rectangles with the rectangle tool, selects them and
// chooses "Add shapes"; one plan shape covering both is left, and Undo and
// Redo in the Edit menu swap the two rectangles and the union. Then
// "Subtract shapes" cuts the rectangle selected second out of the one
// selected first.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/programmain.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/classes.h"
#include "core/object.h"
#include "core/scene.h"
#include "geometry/matrix4.h"
#include "geometry/polygonboolean.h"
#include "geometry/shape.h"

namespace {

constexpr int kCmdRectangle = 1583;
constexpr int kCmdAddShapes = 1239;
constexpr int kCmdSubtractShapes = 1240;
constexpr int kCmdSelectAll = 1006;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void ClickAt(const QPoint& pixel) {
  QWindow* window = ViewWindow();
  QCursor::setPos(window->mapToGlobal(pixel));
  QTest::mouseMove(window, pixel);
  Frames(1, 2000);
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, pixel);
  Frames(2, 4000);
}

std::vector<Object*> PlanShapes() {
  std::vector<Object*> out;
  for (Object* object : GetScene()->GetObjectList().UpdateOrder()) {
    if (object && object->HasFlags(kObjectUser) && object->GetClassId() == kClassCadShape) {
      out.push_back(object);
    }
  }
  return out;
}

// The plan area of an object's outline, its holes taken off.
double AreaOf(const Object& object) {
  const Shape* shape = object.GetShape();
  if (!shape) return 0.0;
  double area = 0.0;
  for (size_t i = 0; i < shape->curves.size(); ++i) {
    Curve placed = *shape->curves[i];
    placed.Transform(shape->xform);
    std::vector<Point2> ring;
    PolygonBoolean::FlattenRing(placed, ring);
    const double a = std::fabs(RingArea(ring));
    area += i == 0 ? a : -a;
  }
  return area;
}

BoundingBox PlanBox(const Object& object) {
  BoundingBox box;
  const Shape* shape = object.GetShape();
  for (const auto& curve : shape->curves) {
    for (const CurvePoint& p : curve->points) box.Extend(TransformCoord(p.position, shape->xform));
  }
  return box;
}

double OverlapArea(const BoundingBox& a, const BoundingBox& b) {
  const double w = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
  const double d = std::min(a.max.z, b.max.z) - std::max(a.min.z, b.min.z);
  return w > 0 && d > 0 ? w * d : 0.0;
}

void Drive(App& app, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  Scene& scene = *GetScene();
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdRectangle));
  ASSERT_NE(frame.FindAction(kCmdAddShapes), nullptr) << "no \"Add shapes\" menu item";

  const QSize size = GetView()->ClientSize();
  auto at = [&size](double fx, double fy) {
    return QPoint(static_cast<int>(size.width() * fx), static_cast<int>(size.height() * fy));
  };
  for (const auto& [from, to] : {std::pair{at(0.15, 0.20), at(0.45, 0.55)},
                                 std::pair{at(0.32, 0.37), at(0.70, 0.75)}}) {
    // The add tools have no menu item: the toolbar sends the command.
    frame.SendCommand(kCmdRectangle);
    ASSERT_TRUE(Frames(2));
    ClickAt(from);
    ClickAt(to);
  }
  std::vector<Object*> rects = PlanShapes();
  ASSERT_EQ(rects.size(), 2u) << "the rectangle tool made no two plan shapes";
  Object* first = rects[0];
  Object* second = rects[1];
  const double areaFirst = AreaOf(*first);
  const double areaSecond = AreaOf(*second);
  const double overlap = OverlapArea(PlanBox(*first), PlanBox(*second));
  ASSERT_GT(overlap, 0.0);

  // Add shapes over the whole selection.
  ASSERT_TRUE(Trigger(frame, kCmdSelectAll));
  ASSERT_TRUE(Trigger(frame, kCmdAddShapes)) << "\"Add shapes\" is not enabled";
  std::vector<Object*> shapes = PlanShapes();
  ASSERT_EQ(shapes.size(), 1u);
  const double expectedUnion = areaFirst + areaSecond - overlap;
  EXPECT_NEAR(AreaOf(*shapes[0]), expectedUnion, 1e-3 * expectedUnion);
  EXPECT_TRUE(shapes[0]->IsSelected());

  // Undo brings both rectangles back; redo the union.
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  shapes = PlanShapes();
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_TRUE(std::find(shapes.begin(), shapes.end(), first) != shapes.end());
  EXPECT_TRUE(std::find(shapes.begin(), shapes.end(), second) != shapes.end());
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_EQ(PlanShapes().size(), 1u);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));

  // Subtract: the rectangle selected second is cut out of the first one
  // selected, whatever their order in the design.
  scene.DeselectAll();
  // As the selection tool picks them: second, then first.
  second->SelectInOrder(true);
  first->SelectInOrder(true);
  Frames(2);
  ASSERT_TRUE(Trigger(frame, kCmdSubtractShapes)) << "\"Subtract shapes\" is not enabled";
  shapes = PlanShapes();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_NEAR(AreaOf(*shapes[0]), areaSecond - overlap, 1e-3 * areaSecond);
  done = true;
}

}  // namespace

TEST(BooleanMenu, AddAndSubtractPlanRectanglesWithUndo) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  char name[] = "hortane-pro";
  char* argv[] = {name, nullptr};
  bool done = false;
  const int code = RunProgram(Edition::Pro, 1, argv, [&](QMainWindow* window) {
    QTimer::singleShot(200, window, [&done, window] {
      Drive(*App::Get(), done);
      if (Scene* scene = GetScene()) scene->ClearModified();
      window->close();
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(done);
}
