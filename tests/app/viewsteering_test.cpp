// Steering the view in Hortane Pro as a user does: Zoom to Selection (the
// Z key) frames what is selected, in the plan and in perspective, with a
// margin; a deck just drawn is bounded by its outline from its first
// rebuild.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <algorithm>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/buildings/deck.h"
#include "core/classes.h"
#include "core/boxobj.h"

namespace {

constexpr int kCmdDeck = 1505;
constexpr int kCmdPerspective = 5102;
constexpr int kCmdTopDown = 5101;
constexpr int kCmdBox = 1558;

// A key typed where the keyboard is: the focus widget of the application,
// as the window system delivers it.
void TypeKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWindow* focus = QGuiApplication::focusWindow();
  ASSERT_NE(focus, nullptr) << "nothing has the keyboard";
  QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
}

// The outline's points in the scene.
std::vector<Point3> OutlinePoints(const Object& object) {
  std::vector<Point3> points;
  const Shape* shape = object.GetShape();
  if (!shape || shape->curves.empty()) return points;
  Curve curve = *shape->curves[0];
  curve.Transform(shape->xform);
  for (const CurvePoint& point : curve.points) points.push_back(point.position);
  return points;
}

// Where the box's corners fall in the view, in fractions of its size.
struct Framing {
  float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
};
Framing FramingOf(const BoundingBox& box) {
  const QSize size = GetView()->ClientSize();
  Framing framing;
  for (int corner = 0; corner < 8; ++corner) {
    const Point3 p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                   (corner & 4) ? box.max.z : box.min.z);
    const ScreenPoint s = GetView()->ProjectToScreen(p);
    const float x = static_cast<float>(s.x) / static_cast<float>(size.width());
    const float y = static_cast<float>(s.y) / static_cast<float>(size.height());
    framing.left = std::min(framing.left, x);
    framing.right = std::max(framing.right, x);
    framing.top = std::min(framing.top, y);
    framing.bottom = std::max(framing.bottom, y);
  }
  return framing;
}

// The box fills the view with a margin all round and lies in its middle.
void ExpectFramed(const BoundingBox& box, const char* where) {
  const Framing f = FramingOf(box);
  SCOPED_TRACE(where);
  EXPECT_GT(f.left, 0.02f);
  EXPECT_LT(f.right, 0.98f);
  EXPECT_GT(f.top, 0.02f);
  EXPECT_LT(f.bottom, 0.98f);
  EXPECT_GT(std::max(f.right - f.left, f.bottom - f.top), 0.5f) << "the selection is small";
  EXPECT_NEAR(0.5f * (f.left + f.right), 0.5f, 0.1f) << "off-centre across";
  EXPECT_NEAR(0.5f * (f.top + f.bottom), 0.5f, 0.1f) << "off-centre up and down";
}

// Z frames the box, seen from the plan and from the perspective camera.
void ExpectZoomFrames(AppWin& frame, const BoundingBox& box, const char* what) {
  SCOPED_TRACE(what);
  ASSERT_TRUE(Trigger(frame, kCmdTopDown));
  TypeKey(Qt::Key_Z);
  ASSERT_TRUE(Frames(2));
  ExpectFramed(box, "plan");
  ASSERT_TRUE(Trigger(frame, kCmdPerspective));
  ASSERT_EQ(GetView()->GetActiveSlot(), View::kSlotPerspective);
  TypeKey(Qt::Key_Z);
  ASSERT_TRUE(Frames(2));
  ExpectFramed(box, "perspective");
  // The eye stands back from the selection, not against it.
  const Point3 eye = GetView()->GetSlot(View::kSlotPerspective).eye;
  const Point3 size = box.max - box.min;
  EXPECT_GT(eye.DistanceSquared(box.Center()), 0.25f * size.Dot(size)) << "the eye is in the box";
}

void Select(Object& object) {
  GetScene()->SelectObjects({&object});
  ASSERT_TRUE(Frames(2));
}

void DriveZoom(App& app, const QString&, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);

  // A small deck off the middle of the plan, a box at the other side.
  ASSERT_TRUE(Trigger(frame, kCmdDeck));
  ClickSquareOutline(PercentOfView(60, 70, 25, 35));
  ASSERT_TRUE(Frames(2));
  std::vector<Deck*> decks = SceneObjectsOf<Deck>();
  ASSERT_EQ(decks.size(), 1u) << "the clicks made no deck";
  Deck& deck = *decks[0];
  ASSERT_TRUE(deck.IsSelected());

  // Its bounds are its outline's, the railing's posts and caps at most a
  // foot beyond, from the first rebuild on.
  const BoundingBox bounds = deck.GetBounds();
  BoundingBox outline;
  for (const Point3& p : OutlinePoints(deck)) outline.Extend(p);
  ASSERT_LE(outline.min.x, outline.max.x);
  EXPECT_NEAR(bounds.min.x, outline.min.x, 12.0f);
  EXPECT_NEAR(bounds.max.x, outline.max.x, 12.0f);
  EXPECT_NEAR(bounds.min.z, outline.min.z, 12.0f);
  EXPECT_NEAR(bounds.max.z, outline.max.z, 12.0f);

  ASSERT_TRUE(Trigger(frame, kCmdBox));
  const ViewSquare square = PercentOfView(20, 30, 60, 70);
  ClickInView(QPoint(square.left, square.top), Qt::LeftButton);
  ClickInView(QPoint(square.right, square.bottom), Qt::LeftButton);
  std::vector<BoxObj*> boxes = SceneObjectsOf<BoxObj>();
  ASSERT_EQ(boxes.size(), 1u) << "the clicks made no box";
  BoxObj& box = *boxes[0];
  GetScene()->SetTool(kClassMoveTool);
  ASSERT_TRUE(Frames(2));

  // The keys go where the user's keys go: the view has the keyboard.
  GetView()->GetViewport()->FocusWidget()->setFocus();
  ASSERT_NO_FATAL_FAILURE(Select(box));
  ExpectZoomFrames(frame, box.GetBounds(), "the box");
  ASSERT_NO_FATAL_FAILURE(Select(deck));
  ExpectZoomFrames(frame, deck.GetBounds(), "the deck");
  // Both, chosen with Select All: the garden as a whole.
  TypeKey(Qt::Key_A);
  ASSERT_TRUE(Frames(2));
  ASSERT_TRUE(box.IsSelected() && deck.IsSelected()) << "A selected not all";
  BoundingBox both = box.GetBounds();
  both.Extend(deck.GetBounds().min);
  both.Extend(deck.GetBounds().max);
  ExpectZoomFrames(frame, both, "the garden");
  done = true;
}

}  // namespace

TEST(ViewSteering, ZoomToSelectionFramesTheSelection) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/zoom.hzp"), &DriveZoom, done), 0);
  EXPECT_TRUE(done);
}
