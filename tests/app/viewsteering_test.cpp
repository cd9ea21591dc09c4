// Steering the view in Hortane Pro as a user does: Zoom to Selection (the
// Z key) frames what is selected, in the plan and in perspective, with a
// margin; a deck just drawn is bounded by its outline from its first
// rebuild. The menus' shortcuts act with the keyboard in a panel's number
// box, which keeps its own editing keys; the walkthrough takes the keyboard
// when it starts, windowed or full screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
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
#include "app/settings.h"
#include "ui/deckpanels.h"
#include "ui/uifloat.h"

namespace {

constexpr int kCmdDeck = 1505;
constexpr int kCmdPerspective = 5102;
constexpr int kCmdTopDown = 5101;
constexpr int kCmdBox = 1558;
constexpr int kCmdWalkthrough = 5103;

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

// Draws a small deck in the plan; it stays selected with its panel shown.
Deck* DrawDeck(AppWin& frame) {
  if (!Trigger(frame, kCmdDeck)) return nullptr;
  ClickSquareOutline(PercentOfView(40, 60, 40, 60));
  if (!Frames(2)) return nullptr;
  std::vector<Deck*> decks = SceneObjectsOf<Deck>();
  GetScene()->SetTool(kClassMoveTool);
  Frames(2);
  return decks.size() == 1 ? decks[0] : nullptr;
}

// The number box of the deck's elevation in its panel, clicked into as the
// user does (the pointer over the panel): the keyboard is there.
QLineEdit* ClickElevationBox(AppWin& frame) {
  auto* panel = dynamic_cast<DeckPropDlg*>(frame.GetPropDlg());
  if (panel == nullptr) return nullptr;
  auto* row = dynamic_cast<UIFloat*>(panel->FindControl(Deck::kPropElevation));
  if (row == nullptr || row->GetNumberBox() == nullptr) return nullptr;
  QLineEdit* box = row->GetNumberBox();
  QCursor::setPos(box->mapToGlobal(box->rect().center()));
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
  Frames(2);
  return box;
}

void DriveShortcuts(App& app, const QString&, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  Deck* deck = DrawDeck(frame);
  ASSERT_NE(deck, nullptr) << "the clicks made no deck";
  const float drawn = deck->GetElevation();
  Scene& scene = *GetScene();
  Settings& settings = *GetSettings();

  QLineEdit* box = ClickElevationBox(frame);
  ASSERT_NE(box, nullptr) << "the deck's panel shows no elevation box";
  ASSERT_EQ(QApplication::focusWidget(), box) << "the click left the keyboard elsewhere";

  // The box keeps its editing keys: letters that are the tools' keys and
  // Ctrl+A (Angle Snap in the view) select and type in it.
  const int tool = scene.Tools().GetCurrentToolClass();
  const bool angleSnap = settings.angleSnap;
  TypeKey(Qt::Key_S);
  TypeKey(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(scene.Tools().GetCurrentToolClass(), tool) << "S typed in the box changed the tool";
  EXPECT_EQ(settings.angleSnap, angleSnap) << "Ctrl+A typed in the box toggled the angle snap";
  EXPECT_EQ(box->selectedText(), box->text()) << "Ctrl+A did not select the box's text";

  // While the box is being typed in, Ctrl+Z undoes its typing, not the
  // design; typed again and entered, the value is the deck's.
  TypeKey(Qt::Key_4);
  TypeKey(Qt::Key_0);
  EXPECT_EQ(box->text(), QStringLiteral("40"));
  TypeKey(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NE(box->text(), QStringLiteral("40")) << "Ctrl+Z did not undo the typing";
  EXPECT_FLOAT_EQ(deck->GetElevation(), drawn) << "Ctrl+Z while typing undid the design";
  TypeKey(Qt::Key_A, Qt::ControlModifier);
  TypeKey(Qt::Key_4);
  TypeKey(Qt::Key_0);
  TypeKey(Qt::Key_Return);
  ASSERT_TRUE(Frames(2));
  const float entered = deck->GetElevation();
  ASSERT_NE(entered, drawn) << "Enter set no elevation";
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  ASSERT_NE(focus, GetView()->GetViewport()->FocusWidget()) << "the keyboard left the panel";

  // Right after Enter, with the keyboard still in the panel, Ctrl+Z and
  // Ctrl+Shift+Z are the Edit menu's.
  TypeKey(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(deck->GetElevation(), drawn) << "Ctrl+Z after Enter undid nothing";
  TypeKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(deck->GetElevation(), entered) << "Ctrl+Shift+Z after Enter redid nothing";
  done = true;
}

void DriveWalkthroughKeys(App& app, const QString&, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  Settings& settings = *GetSettings();
  settings.SetImprovedWater(false);
  settings.shadowQuality = 0;
  ASSERT_NE(DrawDeck(frame), nullptr) << "the clicks made no deck";
  Scene& scene = *GetScene();
  const bool wasFullScreen = frame.isFullScreen();
  for (const bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen ? "full screen" : "windowed");
    settings.SetFullScreenLivewalk(fullScreen);
    // The keyboard is in the panel when the walk starts.
    ASSERT_NE(ClickElevationBox(frame), nullptr);
    QTimer::singleShot(300, [] {
      if (auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) dialog->accept();
    });
    ASSERT_TRUE(Trigger(frame, kCmdWalkthrough, kSlowFrameMs));
    ASSERT_TRUE(scene.IsWalkthroughRunning()) << "OK started no walkthrough";
    ASSERT_TRUE(Frames(2, kSlowFrameMs));
    EXPECT_EQ(frame.isFullScreen(), fullScreen);
    EXPECT_TRUE(GetView()->GetViewport()->HasViewFocus()) << "the walk has not the keyboard";

    // F1 and Escape act at once, without a click into the walk.
    const bool help = settings.lwHelpOverlay;
    TypeKey(Qt::Key_F1);
    ASSERT_TRUE(Frames(2, kSlowFrameMs));
    EXPECT_NE(settings.lwHelpOverlay, help) << "F1 did not reach the walkthrough";
    TypeKey(Qt::Key_Escape);
    ASSERT_TRUE(Frames(3, kSlowFrameMs));
    EXPECT_FALSE(scene.IsWalkthroughRunning()) << "Escape did not end the walkthrough";
    EXPECT_EQ(frame.isFullScreen(), wasFullScreen);
    if (scene.IsWalkthroughRunning()) scene.Walkthrough().StopLivewalk();
    ASSERT_TRUE(Frames(2, kSlowFrameMs));
  }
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

TEST(ViewSteering, MenuShortcutsActFromAPanelField) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/keys.hzp"), &DriveShortcuts, done), 0);
  EXPECT_TRUE(done);
}

TEST(ViewSteering, WalkthroughTakesTheKeyboardWhenItStarts) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/walk.hzp"), &DriveWalkthroughKeys, done),
            0);
  EXPECT_TRUE(done);
}
