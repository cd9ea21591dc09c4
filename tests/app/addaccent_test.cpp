// Accents in Hortane Pro, run whole: "Accent Shape" starts its tool with
// the shape's options, and four clicks draw a closed shape; "Accent Strip"
// draws an open strip from three clicks. Their panels add a border to the
// shape and widen the strip, each one undo step that Undo and Redo take
// back and forth; the design saved and opened again holds the same
// accents. While the shape's points are edited into an outline that crosses
// itself, the help bar says so. The accent wizard, run through its pages
// from its menu item,
// places its first style in the middle of the lot with the move tool on,
// and one Undo takes it all out. The patio styles place a whole patio that
// takes their accents into its paving.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "objects/paving/accent.h"
#include "objects/paving/patio.h"
#include "objects/terrain/terrain.h"
#include "ui/accentpanels.h"
#include "ui/accentwiz.h"
#include "ui/helpbar.h"
#include "ui/wizarddlg.h"
#include "ui/uicontrol.h"

namespace {

constexpr int kCmdAccentShape = 1578;
constexpr int kCmdAccentStrip = 1577;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;
constexpr int kCmdAccentWizard = 9194;

template <class T>
bool Contains(const std::vector<T*>& objects, const Object* object) {
  return std::find(objects.begin(), objects.end(), object) != objects.end();
}

void DrawAndEditShape(AppWin& frame) {
  ASSERT_TRUE(Trigger(frame, kCmdAccentShape)) << "no live \"Accent Shape\" menu item";
  auto* options = dynamic_cast<AccentShapePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no accent shape options";
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetHelpId(), AccentShapePropDlg::kListHelpId);

  ClickSquareOutline(MiddleOfView());
  ASSERT_TRUE(Frames(2));
  const std::vector<AccentShape*> shapes = SceneObjectsOf<AccentShape>();
  ASSERT_EQ(shapes.size(), 1u) << "the clicks made no accent shape";
  AccentShape* shape = shapes[0];
  std::vector<Point3> points;
  shape->GetShape()->GetFirstCurvePoints(points);
  EXPECT_EQ(points.size(), 4u);
  EXPECT_TRUE(shape->GetShape()->curves[0]->closed);
  EXPECT_GT(shape->GetArea(), 0.0f);
  EXPECT_TRUE(shape->IsSelected());

  // "Add border" enables the border's width and colour; one undo step.
  auto* panel = dynamic_cast<AccentShapePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected shape shows no accent shape panel";
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetHelpId(), AccentShapePropDlg::kSelectionHelpId);
  ASSERT_NE(panel->FindControl(AccentObject::kPropBorderWidth), nullptr);
  EXPECT_FALSE(panel->FindControl(AccentObject::kPropBorderWidth)->IsEnabled());
  panel->OnControl(AccentObject::kPropAddBorder, QStringLiteral("1"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_TRUE(shape->GetAddBorder());
  auto* after = dynamic_cast<AccentShapePropDlg*>(frame.GetPropDlg());
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(after->FindControl(AccentObject::kPropBorderWidth)->IsEnabled());
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FALSE(shape->GetAddBorder());
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_TRUE(shape->GetAddBorder());
}

void DrawAndEditStrip(AppWin& frame) {
  ASSERT_TRUE(Trigger(frame, kCmdAccentStrip)) << "no live \"Accent Strip\" menu item";
  auto* options = dynamic_cast<AccentStripPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no accent strip options";
  EXPECT_EQ(options->GetHelpId(), AccentStripPropDlg::kListHelpId);

  const ViewSquare square = MiddleOfView();
  ClickInView(QPoint(square.left, square.bottom + 20), Qt::LeftButton);
  ClickInView(QPoint(square.right, square.bottom + 20), Qt::LeftButton);
  ClickInView(QPoint(square.right, square.bottom + 60), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  const std::vector<AccentStrip*> strips = SceneObjectsOf<AccentStrip>();
  ASSERT_EQ(strips.size(), 1u) << "the clicks made no accent strip";
  AccentStrip* strip = strips[0];
  EXPECT_FALSE(strip->IsClosed());
  std::vector<Point3> points;
  strip->GetShape()->GetFirstCurvePoints(points);
  EXPECT_EQ(points.size(), 3u);
  const float drawnWidth = strip->GetWidth();

  auto* panel = dynamic_cast<AccentStripPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected strip shows no accent strip panel";
  EXPECT_EQ(panel->GetHelpId(), AccentStripPropDlg::kSelectionHelpId);
  // The corner type acts on edited points only.
  ASSERT_NE(panel->FindControl(AccentStrip::kPropCornerType), nullptr);
  EXPECT_TRUE(panel->FindControl(AccentStrip::kPropCornerType)->IsHidden());
  panel->OnControl(AccentStrip::kPropWidth, QStringLiteral("24"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(strip->GetWidth(), 24.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(strip->GetWidth(), drawnWidth);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(strip->GetWidth(), 24.0f);
}

// Runs the accent wizard from its menu item through its three pages and
// Finish; the objects it added.
std::vector<Object*> RunAccentWizard(AppWin& frame, QString& styleShown) {
  const std::vector<AccentObject*> before = SceneObjectsOf<AccentObject>();
  bool finished = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* wizard = dynamic_cast<WizardDialog*>(QApplication::activeModalWidget());
    if (wizard == nullptr) return;
    poll.stop();
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Accent Wizard"));
    wizard->OnNext();
    if (auto* styles = dynamic_cast<AccentWizPage2*>(wizard->GetPage(1)))
      styleShown = styles->GetSelectedStyle();
    wizard->OnNext();
    wizard->OnFinish();
    finished = true;
  });
  poll.start(50);
  EXPECT_TRUE(Trigger(frame, kCmdAccentWizard)) << "no live \"Accent Wizard...\" menu item";
  poll.stop();
  EXPECT_TRUE(finished) << "the wizard did not show";
  std::vector<Object*> added;
  for (AccentObject* accent : SceneObjectsOf<AccentObject>())
    if (!Contains(before, accent)) added.push_back(accent);
  return added;
}

void PlaceWizardStyle(AppWin& frame) {
  Scene* scene = GetScene();
  auto* terrain = dynamic_cast<Terrain*>(scene->GetTerrain());
  ASSERT_NE(terrain, nullptr);
  const Point3 lot = terrain->LotSize();
  const std::vector<AccentObject*> before = SceneObjectsOf<AccentObject>();

  QString styleShown;
  const std::vector<Object*> pasted = RunAccentWizard(frame, styleShown);
  EXPECT_EQ(styleShown, QString::fromLatin1(accentwiz::kFirstStyle));
  ASSERT_TRUE(Frames(2));
  ASSERT_FALSE(pasted.empty()) << "the first accent style placed nothing";
  EXPECT_EQ(scene->Tools().GetTool()->GetClassId(), kClassMoveTool);
  // The centre of the style's outlines on the middle of the lot.
  BoundingBox box;
  for (Object* object : pasted) {
    ASSERT_TRUE(object->IsKindOf(kClassAccentObject));
    EXPECT_TRUE(Contains(SceneObjectsOf<AccentObject>(), object));
    EXPECT_TRUE(object->IsSelected());
    for (const Point3& p : object->GetShape()->outline.points) box.Extend(p);
  }
  EXPECT_NEAR(box.Center().x, lot.x * 0.5f, 1.0f);
  EXPECT_NEAR(box.Center().z, lot.z * 0.5f, 1.0f);

  // One Undo takes out every pasted accent; Redo puts them back in place.
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(SceneObjectsOf<AccentObject>().size(), before.size());
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_EQ(SceneObjectsOf<AccentObject>().size(), before.size() + pasted.size());
  BoundingBox again;
  for (Object* object : pasted)
    for (const Point3& p : object->GetShape()->outline.points) again.Extend(p);
  EXPECT_NEAR(again.Center().x, lot.x * 0.5f, 1.0f);
}

// Edits the shape's points into a bow tie and back: the help bar shows the
// error while the edit lasts.
void ReportCrossingWhileEditingPoints(AppWin& frame) {
  const std::vector<AccentShape*> shapes = SceneObjectsOf<AccentShape>();
  ASSERT_EQ(shapes.size(), 1u);
  AccentShape* shape = shapes[0];
  Scene* scene = GetScene();
  ASSERT_NE(scene, nullptr);
  HelpBar* bar = frame.GetHelpBar();
  ASSERT_NE(bar, nullptr);
  std::vector<Point3> square;
  shape->GetShape()->GetFirstCurvePoints(square);
  ASSERT_EQ(square.size(), 4u);
  const std::vector<Point3> bowTie{square[0], square[2], square[1], square[3]};
  const std::vector<int32_t> kinds(4, kPointLine);

  scene->Flags().SetSubObjectMode(true);
  shape->BeginUpdate(0);
  shape->GetShape()->SetFromPoints(Matrix4(), bowTie, kinds, true);
  shape->BuildMesh();
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(bar->GetStatusText(), QStringLiteral("Error: Shape cannot cross itself"));
  EXPECT_EQ(bar->ShownText(), bar->GetStatusText());

  shape->GetShape()->SetFromPoints(Matrix4(), square, kinds, true);
  shape->EndUpdate();
  ASSERT_TRUE(Frames(2));
  EXPECT_TRUE(bar->GetStatusText().isEmpty());
  scene->Flags().SetSubObjectMode(false);
  ASSERT_TRUE(Frames(1));
}

// Places each generated patio style as the wizard's Finish does: one patio
// in the middle of the lot, every accent of the style cut into its paving;
// Undo takes the patio out with its accents.
void PlacePatioStyles(AppWin& frame) {
  Scene* scene = GetScene();
  auto* terrain = dynamic_cast<Terrain*>(scene->GetTerrain());
  ASSERT_NE(terrain, nullptr);
  const Point3 lot = terrain->LotSize();
  for (const char* name : {"Patio3", "Patio4"}) {
    SCOPED_TRACE(name);
    const std::vector<Patio*> patiosBefore = SceneObjectsOf<Patio>();
    const size_t accentsBefore = SceneObjectsOf<AccentObject>().size();
    const std::vector<Object*> pasted = accentwiz::PlaceStyle(
        QStringLiteral("data\\accent\\style\\%1.sty").arg(QString::fromLatin1(name)), &frame);
    ASSERT_TRUE(Frames(2));
    Patio* patio = nullptr;
    int accents = 0;
    for (Object* object : pasted) {
      if (auto* found = dynamic_cast<Patio*>(object)) {
        EXPECT_EQ(patio, nullptr) << "a second patio";
        patio = found;
      } else {
        EXPECT_TRUE(object->IsKindOf(kClassAccentObject)) << object->GetClassName().toStdString();
        ++accents;
      }
    }
    ASSERT_NE(patio, nullptr) << "the style placed no patio";
    ASSERT_GT(accents, 0);
    EXPECT_TRUE(Contains(SceneObjectsOf<Patio>(), patio));
    // Every accent of the style is cut into the patio (with any others that
    // lie on it).
    for (Object* object : pasted) {
      if (object == patio) continue;
      const std::vector<ControlRef>& taken = patio->GetAccents();
      EXPECT_TRUE(std::any_of(taken.begin(), taken.end(),
                              [&](const ControlRef& ref) { return ref.Get() == object; }))
          << "the patio did not take an accent of the style into its paving";
    }
    const Point3 middle = patio->GetBounds().Center();
    EXPECT_NEAR(middle.x, lot.x * 0.5f, 1.0f);
    EXPECT_NEAR(middle.z, lot.z * 0.5f, 1.0f);
    ASSERT_TRUE(Trigger(frame, kCmdUndo));
    EXPECT_EQ(SceneObjectsOf<Patio>().size(), patiosBefore.size());
    EXPECT_EQ(SceneObjectsOf<AccentObject>().size(), accentsBefore);
  }
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);

  DrawAndEditShape(frame);
  if (testing::Test::HasFatalFailure()) return;
  ReportCrossingWhileEditingPoints(frame);
  if (testing::Test::HasFatalFailure()) return;
  DrawAndEditStrip(frame);
  if (testing::Test::HasFatalFailure()) return;

  // Saved and opened again: the same keys.
  const QStringList shapeKeys = SavedLines(*SceneObjectsOf<AccentShape>()[0]);
  const QStringList stripKeys = SavedLines(*SceneObjectsOf<AccentStrip>()[0]);
  ASSERT_TRUE(SaveAndReopen(app, path));
  ASSERT_EQ(SceneObjectsOf<AccentShape>().size(), 1u);
  ASSERT_EQ(SceneObjectsOf<AccentStrip>().size(), 1u);
  EXPECT_EQ(SavedLines(*SceneObjectsOf<AccentShape>()[0]), shapeKeys);
  EXPECT_EQ(SavedLines(*SceneObjectsOf<AccentStrip>()[0]), stripKeys);

  PlaceWizardStyle(*app.GetMainFrame());
  if (testing::Test::HasFatalFailure()) return;
  PlacePatioStyles(*app.GetMainFrame());
  if (testing::Test::HasFatalFailure()) return;
  done = true;
}

}  // namespace

TEST(AccentsInTheProgram, DrawEditUndoSaveReopenAndPlaceAStyle) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/accents.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
