// The view in the photo edition: the plan is slot 0 and slot 1 is never
// shown (requests, resets, history and the design file's view block), the
// camera comes down to 6, the plan is not capped by the drawing, there are
// no rulers, the anti-aliasing passes move the camera against the
// photograph, the thumbnail frames the whole lot and the plan export looks
// down on the lot; the camera always comes back afterwards.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QResizeEvent>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <vector>

#include "sceneviewfixture.h"
#include "app/settings.h"
#include "app/view.h"
#include "app/view_output.h"
#include "app/viewport.h"
#include "core/datastream.h"
#include "core/object.h"
#include "core/persist.h"
#include "core/scene.h"
#include "platform/messagebox.h"
#include "render/devicetexture.h"
#include "render/nulldevice.h"
#include "render/renderstates.h"
#include "util/edition.h"

namespace {

// The photo edition for the life of a test; the previous edition after.
class EditionScope {
 public:
  // The current edition is saved before the new one is set. Scopes can therefore be nested, as the
  // zoom test does, and each puts back what it found.
  explicit EditionScope(Edition edition) : previous_(CurrentEdition()) {
    SetCurrentEdition(edition);
  }
  ~EditionScope() { SetCurrentEdition(previous_); }
  // A copy would put the edition back a second time, at the wrong moment.
  EditionScope(const EditionScope&) = delete;
  EditionScope& operator=(const EditionScope&) = delete;

 private:
  Edition previous_;
};

// The program's services and settings of the photo edition; the edition is
// set before anything else is made and put back after everything is gone.
class PhotoProgramTest : public testing::Test {
 protected:
  // Members are built in the order they are declared and destroyed in reverse, so this one has to
  // stay first.
  EditionScope edition{Edition::Photo};
  FakeApp app;
  Settings settings;
};

// Draws nothing, and notes for every off-screen pass the camera it was
// asked to render with and where the view's active camera stood.
class RecordingDevice : public NullDevice {
 public:
  struct Pass {
    Matrix4 view;
    Matrix4 projection;
    int width = 0;
    int height = 0;
    Point3 eye;
  };
  // Null until the view exists; passes recorded before that keep an eye at the origin. The view
  // owns this device, so the pointer is not needed longer than the view lives.
  const View* watched = nullptr;
  std::vector<Pass> passes;

  // Hands out a plain grey picture of the requested size through surfaceOut and returns a null
  // image, so the view's picture code has a surface to work on though nothing is drawn.
  QImage RenderOffscreen(const OffscreenRequest& request, DeviceTexturePtr* surfaceOut) override {
    Pass pass{request.view, request.projection, request.width, request.height, Point3()};
    // The eye is read during the pass because the view moves its camera only for the rendering and
    // puts it back; afterwards the tests could no longer see where it stood.
    if (watched) pass.eye = watched->GetSlot(watched->GetActiveSlot()).eye;
    passes.push_back(pass);
    QImage picture(request.width, request.height, QImage::Format_ARGB32);
    picture.fill(0xFF808080u);
    if (surfaceOut) *surfaceOut = DeviceTexture::FromImage(picture, false, kPoolScratch);
    return QImage();
  }
};

// Leaves the stream at its start, ready for a reader.
void Fill(DynMemStream& memory, const QStringList& lines) {
  for (const QString& line : lines) memory.WriteLine(line);
  memory.Rewind();
}

void ExpectNear(const Point3& actual, const Point3& expected, float tolerance = 0.001f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class PhotoViewTest : public SceneViewFixture<PhotoProgramTest> {
 protected:
  PhotoViewTest() {
    MakeScene(true);
    // The plain pointer is taken before ownership moves into the view, which keeps the device
    // alive for as long as the tests use it.
    auto recorder = std::make_unique<RecordingDevice>();
    device = recorder.get();
    view = MakeTestView(kViewWidth, kViewHeight, std::move(recorder));
    device->watched = view.get();
  }

  // Feeds the lines to the view as a design file would. The version line comes first in the text
  // and has to be read before the views.
  void Read(const QStringList& lines) {
    DynMemStream memory;
    Fill(memory, lines);
    PersistStream reader(&memory, true, false);
    reader.ReadFileVersion();
    view->ReadViews(reader);
  }

  Point3 LotSize() const { return scene->GetTerrain()->GetBounds().Size(); }

  RecordingDevice* device = nullptr;
};

// ---- Slots.

TEST_F(PhotoViewTest, ThePlanIsSlotZeroAndSlotOneIsNeverShown) {
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotPlan) << "after the reset of a new design";
  struct Case {
    int requested;
    int shown;
  };
  // The perspective view is asked for before each plan request, so that the plan has to be
  // switched to and is not simply still showing.
  for (const Case& c : {Case{View::kSlotPerspective, View::kSlotPerspective},
                        Case{View::kSlotTopDown, View::kSlotPlan},
                        Case{View::kSlotPerspective, View::kSlotPerspective},
                        Case{View::kSlotPlan, View::kSlotPlan}}) {
    SCOPED_TRACE(c.requested);
    view->SetActiveSlot(c.requested, false);
    EXPECT_EQ(view->GetActiveSlot(), c.shown);
    EXPECT_EQ(scene->GetActiveViewKind(), c.shown);
  }
  view->SelectPerspective();
  view->SelectTopDown();
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotPlan) << "the plan command shows slot 0";
  view->SelectPerspective();
  view->ResetCameras(Point3(400.0f, 0.0f, 200.0f), false);
  EXPECT_EQ(view->GetActiveSlot(), View::kSlotPlan) << "a reset shows the plan";
}

TEST_F(PhotoViewTest, ASavedTopDownViewOpensInThePlan) {
  struct Case {
    const char* setting;
    int shown;
  };
  for (const Case& c : {Case{"ViewSetting=1", View::kSlotPlan}, Case{"ViewSetting=0", View::kSlotPlan},
                        Case{"ViewSetting=2", View::kSlotPerspective}}) {
    SCOPED_TRACE(c.setting);
    // Resets the cameras before each case, so nothing read in the previous one carries over. The
    // reset shows the plan, so the perspective view in the last case can only come from the
    // setting read.
    view->ResetCameras(Point3(1200.0f, 0.0f, 1200.0f), true);
    Read({"FileVersion=409", "[ViewSettings 0]=", "Eye=100,200,300", "At=100,0,300",
          "[ViewSettings 1]=", "Eye=10,20,30", "At=10,0,30", "[ViewSettings 2]=", "Eye=7,70,7",
          "At=8,0,800", c.setting, "SavedViews=0"});
    EXPECT_EQ(view->GetActiveSlot(), c.shown);
  }
  // The file gives slots 0 and 1 different cameras. The plan must keep the one saved for slot 0,
  // even when the file names slot 1 as the view to show.
  EXPECT_EQ(view->GetSlot(View::kSlotPlan).eye, Point3(100, 200, 300));
}

TEST_F(PhotoViewTest, ACameraPushedForEitherPlanSlotShowsAndReturnsInSlotZero) {
  const CameraSlot before = view->GetSlot(View::kSlotPlan);
  for (int slot : {View::kSlotPlan, View::kSlotTopDown}) {
    SCOPED_TRACE(slot);
    // The 7 identifies this entry, and the pop below passes the same number to take it back. After
    // it, slot 0 must hold the camera it had before the push, whichever plan slot was asked for.
    view->PushViewHistory(slot, Point3(50, 80, 60), Point3(50, 0, 60), false, 7);
    EXPECT_EQ(view->GetActiveSlot(), View::kSlotPlan);
    EXPECT_EQ(view->GetSlot(View::kSlotPlan).eye, Point3(50, 80, 60));
    view->PopViewHistory(7);
    EXPECT_EQ(view->GetActiveSlot(), View::kSlotPlan);
    EXPECT_EQ(view->GetSlot(View::kSlotPlan).eye, before.eye);
    EXPECT_EQ(view->GetSlot(View::kSlotPlan).target, before.target);
  }
}

// ---- Limits.

TEST_F(PhotoViewTest, TheCameraComesDownToSix) {
  // The target starts above the eye. The plan raises the eye from 1 to 6 and puts the target on
  // the ground at 0. Both points are changed in place.
  Point3 eye(100, 1, 100);
  Point3 target(100, 3, 100);
  view->ConstrainCamera(eye, target);
  EXPECT_EQ(eye.y, 6.0f) << "the plan's lowest eye";
  EXPECT_EQ(target.y, 0.0f);

  // The limits depend on the active slot, so the view is switched before the second check. There
  // the points start only 1 apart and must end 6 apart.
  view->SetActiveSlot(View::kSlotPerspective, true);
  eye = Point3(100, 1, 100);
  target = Point3(100, 1, 101);
  view->ConstrainCamera(eye, target);
  EXPECT_GE(eye.y, 6.0f - 0.001f) << "the perspective eye above the ground";
  EXPECT_NEAR((target - eye).Length(), 6.0f, 0.001f) << "and from its target";
}

TEST_F(PhotoViewTest, ThePlanFitsBoxesLargerThanTheDrawing) {
  const ScreenRect square(0, 0, 100, 100);
  BoundingBox box;
  box.min = Point3(0, 0, 0);
  box.max = Point3(20000, 0, 20000);
  view->ZoomToBox(box, true, &square);
  // At height h the plan shows 2h from top to bottom, so a box 20000 deep in a square window needs
  // the eye at 10000.
  EXPECT_NEAR(view->GetSlot(View::kSlotPlan).eye.y, 10000.0f, 0.5f);

  // The full edition keeps its plan within twice the drawing.
  const Point2 drawing = settings.GetDrawingExtent();
  const float cap = 2.0f * std::max(drawing.x, drawing.y);
  // The cap must be smaller than the box, or the full edition's zoom would never meet it and the
  // check below would show nothing.
  ASSERT_LT(cap, 20000.0f);
  {
    EditionScope full(Edition::Pro);
    view->SetActiveSlot(View::kSlotTopDown, true);
    view->ZoomToBox(box, true, &square);
    EXPECT_NEAR(view->GetSlot(View::kSlotTopDown).eye.y, 0.5f * cap, 0.5f);
  }
}

// ---- The window.

TEST_F(PhotoViewTest, NoRulersAndTheViewportTakesTheWholeWindow) {
  settings.showRulers = true;
  EXPECT_EQ(view->GetHorizontalRuler(), nullptr);
  EXPECT_EQ(view->GetVerticalRuler(), nullptr);
  EXPECT_EQ(view->GetRulerOrigin(), nullptr);
  for (const QSize& size : {QSize(700, 520), QSize(300, 200)}) {
    const QSize old = view->size();
    // Qt holds back the resize event of a widget that is not on screen, so the event is sent by
    // hand to have the layout done now.
    view->resize(size);
    QResizeEvent event(size, old);
    QCoreApplication::sendEvent(view.get(), &event);
    view->Update();
    EXPECT_EQ(view->GetViewport()->pos(), QPoint(0, 0));
  }
  EXPECT_TRUE(view->IsEnvMapInPlan()) << "the plan is always lit like the perspective view";
}

// ---- Pictures.

TEST_F(PhotoViewTest, AntiAliasingMovesTheCameraByTheSamplesShareOfThePhotograph) {
  // Pretends that the photograph measures 400 x 200. The previous query is put back right after
  // the rendering, before an assertion can leave the test.
  const View::PictureSizeQuery previous =
      View::SetPictureSizeQuery([](Point3& size) {
        size = Point3(400.0f, 0.0f, 200.0f);
        return true;
      });
  const QImage picture = view->RenderHighRes(1000, 500, 1, nullptr, false, false, 0);
  View::SetPictureSizeQuery(previous);
  ASSERT_FALSE(picture.isNull());

  const std::vector<Point2>& offsets = HighResSampleOffsets();
  ASSERT_GT(device->passes.size(), 1u);
  ASSERT_LE(device->passes.size(), offsets.size());
  // The first offset is (0, 0), so the first pass shows the unmoved camera and serves as the
  // reference for the others.
  const RecordingDevice::Pass& first = device->passes.front();
  ASSERT_EQ(first.width, 1000);
  ASSERT_EQ(first.height, 500);
  for (size_t k = 0; k < device->passes.size(); ++k) {
    SCOPED_TRACE(k);
    const RecordingDevice::Pass& pass = device->passes[k];
    // One pixel is 400 / 1000 = 0.4 of the photograph's units, and the view matrix keeps its
    // translation in row 3. An offset of (0.148, -0.426) therefore shifts x by about -0.059 and y
    // by about -0.170. Depth and projection stay as they were, so only the camera's position makes
    // the jitter.
    EXPECT_NEAR(pass.view(3, 0) - first.view(3, 0), -offsets[k].x * 0.4f, 1e-4f);
    EXPECT_NEAR(pass.view(3, 1) - first.view(3, 1), offsets[k].y * 0.4f, 1e-4f);
    EXPECT_EQ(pass.view(3, 2), first.view(3, 2));
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(pass.projection(row, column), first.projection(row, column));
      }
    }
  }
}

TEST_F(PhotoViewTest, TheThumbnailFramesTheWholeLotAndPutsTheCameraBack) {
  // Zoomed in on a corner of the lot.
  view->SetSlotCamera(View::kSlotPlan, Point3(30, 20, 40), Point3(30, 0, 40), false);
  const CameraSlot before = view->GetSlot(View::kSlotPlan);
  DynMemStream memory;
  {
    PersistStream writer(&memory, false, false);
    view->WriteThumbnail(writer);
  }
  ASSERT_FALSE(device->passes.empty());
  const BoundingBox lot = scene->GetTerrain()->GetBounds();
  const Point3 centre = lot.Center();
  const Point3 size = lot.Size();
  const Point3 eye = device->passes.front().eye;
  EXPECT_NEAR(eye.x, centre.x, 0.01f);
  EXPECT_NEAR(eye.z, centre.z, 0.01f);
  // A square picture taken from height h covers 2h each way, so half the longer side of the lot is
  // the least height that shows all of it.
  EXPECT_GE(eye.y, 0.5f * std::max(size.x, size.z) - 0.01f) << "the whole lot in the square";
  EXPECT_EQ(view->GetSlot(View::kSlotPlan).eye, before.eye);
  EXPECT_EQ(view->GetSlot(View::kSlotPlan).target, before.target);

  memory.Rewind();
  PersistStream reader(&memory, true, false);
  char16_t value[8] = {u'x'};
  EXPECT_TRUE(reader.ReadRaw(QStringLiteral("[Thumbnail]"), value, 8));
}

TEST_F(PhotoViewTest, ThePlanExportLooksDownOnTheLotAndPutsTheCameraBack) {
  settings.renderToFileRes = QSize(64, 32);
  settings.renderToFileQuality = 0;
  settings.gamma = false;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QStringList shown;
  const platform::MessageBoxHandler previous =
      platform::SetMessageBoxHandler([&shown](const platform::MessageBoxRequest& request) {
        shown.append(request.text);
        return platform::kIdOk;
      });
  const Point3 size = LotSize();
  struct Case {
    const char* name;
    bool written;
  };
  // The second path's folder cannot be made: its name is taken by the
  // first picture.
  for (const Case& c : {Case{"plan.png", true}, Case{"plan.png/plan.png", false}}) {
    SCOPED_TRACE(c.name);
    view->SetSlotCamera(View::kSlotPlan, Point3(30, 20, 40), Point3(30, 0, 40), false);
    const CameraSlot before = view->GetSlot(View::kSlotPlan);
    // Forgets the passes of the previous case, so that the first one recorded belongs to this
    // export.
    device->passes.clear();
    const QString path = folder.path() + u'/' + QString::fromLatin1(c.name);
    EXPECT_EQ(view->ExportPlanToFile(path, View::kSlotPlan), c.written);
    EXPECT_EQ(QFileInfo(path).isFile(), c.written);
    ASSERT_FALSE(device->passes.empty());
    // The eye stands over the middle of the lot at half its depth in height, so the picture's full
    // height covers exactly the depth size.z.
    ExpectNear(device->passes.front().eye, Point3(size.x / 2, size.z / 2, size.z / 2));
    EXPECT_EQ(view->GetActiveSlot(), View::kSlotPlan);
    EXPECT_EQ(view->GetSlot(View::kSlotPlan).eye, before.eye);
    EXPECT_EQ(view->GetSlot(View::kSlotPlan).target, before.target);
    // An empty history shows that a camera pushed for the export does not stay behind.
    EXPECT_EQ(view->GetHistoryDepth(), 0);
  }
  platform::SetMessageBoxHandler(previous);
  EXPECT_EQ(shown.size(), 1) << "the failed write is reported";
}

}  // namespace
