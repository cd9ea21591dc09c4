// The walkthrough camera path in Hortane Pro, run whole: the menu's
// "Livewalk Camera" starts its add tool with the path's options; two clicks
// in the view and a right click draw an open path of three points, named
// after the design's cameras and carrying the camera model from the data
// folder; the path's panel renames it and moves its preview; Undo and Redo
// in the Edit menu take the changes back and forth; the walkthrough
// settings list it by name; and the design saved and opened again holds
// the same path.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appcamera.h"
#include "app/appwin.h"
#include "app/view.h"
#include "app/walksettingsdlg.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/general/livewalkcamera.h"
#include "ui/livewalkcamerapropdlg.h"

namespace {

constexpr int kCmdLivewalkCamera = 1527;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// The names the walkthrough settings offer.
QStringList WalkCameraNames() {
  QStringList names;
  for (const WalkCameraEntry& entry : ListWalkCameras()) names.append(entry.name);
  return names;
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdLivewalkCamera))
      << "the Livewalk Camera button is not live";

  // The menu item starts the tool with the path's options.
  ASSERT_TRUE(Trigger(frame, kCmdLivewalkCamera)) << "no live \"Livewalk Camera\" menu item";
  auto* options = dynamic_cast<LivewalkCameraPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no camera path options";
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetHelpId(), LivewalkCameraPropDlg::kListHelpId);

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 4 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<LivewalkCamera*> cameras = SceneObjectsOf<LivewalkCamera>();
  ASSERT_EQ(cameras.size(), 1u) << "the clicks made no camera path";
  LivewalkCamera* camera = cameras[0];
  EXPECT_EQ(camera->GetName(), QStringLiteral("Camera 1"));
  std::vector<Point3> points;
  camera->GetShape()->GetFirstCurvePoints(points);
  EXPECT_EQ(points.size(), 3u);
  EXPECT_FALSE(camera->GetShape()->curves.at(0)->closed);
  EXPECT_TRUE(camera->IsSelected());
  EXPECT_NE(camera->GetModel(), nullptr) << "the path has no camera model";
  // The model is the data folder's own, not the stand-in for a missing one.
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("camera.qvm not found")).isEmpty());
  EXPECT_EQ(WalkCameraNames(), QStringList{QStringLiteral("Camera 1")});

  // The panel of the selected path: a new name and a new preview position,
  // each one undo step.
  auto* panel = dynamic_cast<LivewalkCameraPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected path shows no camera path panel";
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetHelpId(), LivewalkCameraPropDlg::kSelectionHelpId);
  ASSERT_NE(panel->FindControl(LivewalkCamera::kPropPreview), nullptr);
  EXPECT_TRUE(panel->FindControl(LivewalkCamera::kPropPreview)->IsEnabled());
  panel->OnControl(LivewalkCamera::kPropName, QStringLiteral("Front Walk"), true);
  ASSERT_TRUE(Frames(2));
  panel->OnControl(LivewalkCamera::kPropPreview, QStringLiteral("40"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(camera->GetName(), QStringLiteral("Front Walk"));
  EXPECT_FLOAT_EQ(camera->GetPreview(), 40.0f);

  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(camera->GetPreview(), 0.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(camera->GetName(), QStringLiteral("Camera 1"));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_EQ(camera->GetName(), QStringLiteral("Front Walk"));
  EXPECT_FLOAT_EQ(camera->GetPreview(), 40.0f);
  EXPECT_EQ(WalkCameraNames(), QStringList{QStringLiteral("Front Walk")});

  // Saved and opened again: the same keys.
  const QStringList before = SavedLines(*camera);
  ASSERT_TRUE(SaveAndReopen(app, path));
  cameras = SceneObjectsOf<LivewalkCamera>();
  ASSERT_EQ(cameras.size(), 1u);
  EXPECT_EQ(SavedLines(*cameras[0]), before);
  EXPECT_EQ(cameras[0]->GetName(), QStringLiteral("Front Walk"));
  EXPECT_NE(cameras[0]->GetModel(), nullptr);
  done = true;
}

}  // namespace

TEST(CameraPathInTheProgram, ClickEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/camerapath.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}

TEST(CameraPathInTheProgram, SpeedLimitOptionKeepsTheSpeedRowARange) {
  struct Case {
    float option;
    float limit;
  };
  // A text that is no number reads as 0; the speed row starts at 1.
  for (const Case& c : {Case{100.0f, 100.0f}, Case{35.5f, 35.5f}, Case{1.0f, 1.0f},
                        Case{0.0f, 1.0f}, Case{-20.0f, 1.0f},
                        Case{std::numeric_limits<float>::quiet_NaN(), 100.0f},
                        Case{std::numeric_limits<float>::infinity(), 100.0f}}) {
    SCOPED_TRACE(c.option);
    EXPECT_FLOAT_EQ(CameraSpeedLimitOf(c.option), c.limit);
  }
}
