// The panorama tool driven through the scene during the walkthrough, with a
// stepped clock: the delayed face rendering into a fresh folder, what a
// failed rendering does, the mouse and key look, the fading hint, and what
// the end of the tool puts back (face files, gamma, selection).

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <memory>
#include <vector>

#include "app/settings.h"
#include "app/view.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "platform/profile.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "ui/testview.h"
#include "tools/panoramatool.h"
#include "util/framevalues.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr float kTurn = 60.0f * 0.017453292f;  // the default turn speed, radians a second

uint32_t gClockMs = 0;
uint32_t TestClock() { return gClockMs; }

class Hooks : public SceneToolHooks {
 public:
  void Activate(Control& control) override {
    if (Tool* tool = dynamic_cast<Tool*>(&control)) tool->Activate();
  }
  bool UsesSelection(Control&) override { return false; }
  void SetCursor(Control&) override {}
  void OnSelectionChanged(Control&) override {}
  void AddSnapReferences(Control&, SnapQuery&) override {}
  bool IsDragging(Control&) override { return false; }
  bool CheckHover(Control& control) override {
    Tool* tool = dynamic_cast<Tool*>(&control);
    return tool && tool->CheckHover();
  }
};

// Counts the holds on the display.
class AwakeFrame : public SceneFrame {
 public:
  void KeepDisplayAwake(bool on) override { holds += on ? 1 : -1; }
  int holds = 0;
};

// Writes `faces` small picture files where the view would render them.
class FakeServices : public WalkthroughServices {
 public:
  FakeServices() { previous_ = SetWalkthroughServices(this); }
  ~FakeServices() override { SetWalkthroughServices(previous_); }
  bool RenderPanoramaFaces(const Point3& e, QStringList& files, const QString& p, int mode,
                           int size, ProgressDlg* dialog) override {
    ++renders;
    eye = e;
    prefix = p;
    renderMode = mode;
    faceSize = size;
    hadDialog = dialog != nullptr;
    for (int i = 0; i < faces; ++i) {
      const QString name = QStringLiteral("%1_%2.jpg").arg(p).arg(i);
      QFile file(name);
      if (file.open(QIODevice::WriteOnly) && file.write("jpg") == 3) files.append(name);
    }
    return !cancel;
  }
  void TakeScreenshot() override { ++shots; }
  bool FindWalkthroughCamera(const QString& name, Point3& out) override {
    if (!camera || name != cameraName) return false;
    out = cameraEye;
    return true;
  }

  int faces = 6;
  bool cancel = false;
  int renders = 0;
  Point3 eye;
  QString prefix;
  int renderMode = 0;
  int faceSize = 0;
  bool hadDialog = false;
  int shots = 0;
  bool camera = false;
  QString cameraName;
  Point3 cameraEye;

 private:
  WalkthroughServices* previous_ = nullptr;
};

class PanoramaToolTest : public testing::Test {
 protected:
  PanoramaToolTest() : table(registry) {
    previousFrame_ = SetSceneFrame(&frame);
    previousHooks_ = SetSceneToolHooks(&hooks);
    registry.Register(GetCreatorScene());
    for (ControlCreator* creator : SystemStandInCreators()) registry.Register(creator);
    registry.Register(&moveTool);
    registry.Register(&objects);
    std::vector<ControlCreator*> tools;
    AppendPanoramaToolCreators(tools);
    for (ControlCreator* creator : tools) registry.Register(creator);
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Init(true);

    previousView_ = SetView(nullptr);
    view = MakeTestView(kWidth, kHeight);
    view->SetSlotCamera(View::kSlotPerspective, {600, 60, 300}, {600, 60, 900}, false);
    view->UpdateTransforms();

    settings.lwHelpOverlay = false;
    ClearHeldKeys();
    gClockMs = 1000;
    SetToolClock(&TestClock);
    FrameValuesWriter::Reset();
    scene->Flags().SetWalkthroughRunning(true);
  }
  ~PanoramaToolTest() override {
    ClearHeldKeys();
    scene->Flags().SetWalkthroughRunning(false);
    scene->Tools().DestroyTool();
    view.reset();
    SetView(previousView_);
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    SetSceneToolHooks(previousHooks_);
    SetSceneFrame(previousFrame_);
    SetToolClock(nullptr);
    FrameValuesWriter::Reset();
  }

  PanoramaTool* Start() {
    return dynamic_cast<PanoramaTool*>(scene->SetTool(kClassPanoramaTool));
  }
  // One frame of `seconds`: posted switches, then the scene's update.
  void Frame(float seconds = 0.1f) {
    gClockMs += static_cast<uint32_t>(std::lround(seconds * 1000.0f));
    FrameValuesWriter::AdvanceFrame(seconds);
    table.DeliverPostedEvents();
    scene->UpdateFrame();
  }
  // Starts the tool and runs the frames until the faces are rendered.
  PanoramaTool* StartAndRender() {
    PanoramaTool* tool = Start();
    if (tool == nullptr) return nullptr;
    for (int i = 0; i < 7; ++i) Frame();
    return tool;
  }
  const CameraSlot& Camera() const { return view->GetSlot(view->GetActiveSlot()); }
  // The middle of the view's client area, where the mouse look keeps the
  // cursor.
  QPoint Centre() const {
    const ScreenRect rect = view->GetViewState().viewport;
    return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }
  void Press(int key) {
    scene->OnKeyDown(key);
  }
  void Release(int key) { scene->OnKeyUp(key); }

  FakeApp app;
  Settings settings;
  CreatorRegistry registry;
  ControlTable table;
  TestToolCreator moveTool{kClassMoveTool};
  ClassIdCreator<AnyObj> objects{kClassBoxObj};
  AwakeFrame frame;
  Hooks hooks;
  FakeServices services;
  Scene* scene = nullptr;
  std::unique_ptr<View> view;

 private:
  SceneFrame* previousFrame_ = nullptr;
  SceneToolHooks* previousHooks_ = nullptr;
  ControlTable* previousTable_ = nullptr;
  View* previousView_ = nullptr;
};

// ---------------------------------------------------------------------------
// The faces

TEST_F(PanoramaToolTest, FacesAreRenderedHalfASecondAfterTheStartIntoAFreshFolder) {
  struct Case {
    int shadowQuality;
    int size, mode;
  };
  const std::vector<Case> cases = {{2, 1024, 1}, {3, 2048, 2}, {0, 1024, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shadowQuality);
    settings.shadowQuality = c.shadowQuality;
    services.renders = 0;
    scene->Flags().SetWalkthroughRunning(true);
    PanoramaTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->HoldsRenderBlock());
    EXPECT_EQ(ViewRenderBlockCount(), 1);

    Frame();  // the first frame starts the clock
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(services.renders, 0);
    EXPECT_TRUE(tool->IsRenderPending());
    Frame();  // half a second after the first frame
    ASSERT_EQ(services.renders, 1);
    EXPECT_FALSE(tool->IsRenderPending());
    EXPECT_FALSE(tool->IsCancelled());
    EXPECT_FALSE(tool->HoldsRenderBlock());
    EXPECT_EQ(ViewRenderBlockCount(), 0);
    EXPECT_EQ(services.faceSize, c.size);
    EXPECT_EQ(services.renderMode, c.mode);
    EXPECT_TRUE(services.hadDialog);

    // "<custom data>/temp/<seconds>/panorama", all six pictures there.
    const QString folder = tool->GetFolder();
    EXPECT_TRUE(folder.startsWith(app.CustomDataFolder() + QStringLiteral("temp/")));
    EXPECT_EQ(services.prefix, folder + QStringLiteral("panorama"));
    ASSERT_EQ(tool->GetFaceFiles().size(), 6);
    for (const QString& file : tool->GetFaceFiles()) EXPECT_TRUE(QFileInfo::exists(file));

    // The end of the tool takes the pictures and their folder away.
    scene->Tools().DestroyTool();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(frame.holds, 0);
  }
}

TEST_F(PanoramaToolTest, AFolderThatExistsIsLeftAloneAndTheNextNumberIsTaken) {
  // Folders of this second and the next few exist already (another
  // panorama's): they keep their files.
  const uint32_t now = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
  std::vector<QString> taken;
  for (uint32_t s = now; s < now + 3; ++s) {
    const QString folder = app.CustomDataFolder() + QStringLiteral("temp/%1/").arg(s);
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile marker(folder + QStringLiteral("panorama_0.jpg"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    taken.push_back(folder);
  }
  PanoramaTool* tool = StartAndRender();
  ASSERT_NE(tool, nullptr);
  const QString folder = tool->GetFolder();
  ASSERT_FALSE(folder.isEmpty());
  for (const QString& other : taken) EXPECT_NE(folder, other);
  ASSERT_EQ(tool->GetFaceFiles().size(), 6);

  scene->Tools().DestroyTool();
  EXPECT_FALSE(QFileInfo::exists(folder));
  for (const QString& other : taken) {
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("panorama_0.jpg")));
  }
}

TEST_F(PanoramaToolTest, AFailedOrCancelledRenderingEndsTheWalkthrough) {
  struct Case {
    const char* name;
    int faces;
    bool cancel;
    bool ends;
  };
  const std::vector<Case> cases = {
      {"six faces", 6, false, false},
      {"a face missing", 5, false, true},
      {"no face", 0, false, true},
      {"cancelled", 6, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services.faces = c.faces;
    services.cancel = c.cancel;
    scene->Flags().SetWalkthroughRunning(true);
    PanoramaTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    // The sixth frame renders; a failure ends the walkthrough there, and the
    // switch to the move tool it posts is carried out on the seventh.
    for (int i = 0; i < 6; ++i) Frame();
    if (c.ends) {
      EXPECT_FALSE(scene->IsWalkthroughRunning());
      EXPECT_EQ(scene->Tools().GetTool(), tool);
    }
    Frame();
    if (!c.ends) {
      EXPECT_EQ(scene->Tools().GetTool(), tool);
      EXPECT_TRUE(scene->IsWalkthroughRunning());
      scene->Tools().DestroyTool();
      continue;
    }
    // The move tool is current and no render block is left behind.
    EXPECT_FALSE(scene->IsWalkthroughRunning());
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
    EXPECT_EQ(ViewRenderBlockCount(), 0);
    EXPECT_EQ(frame.holds, 0);
    // The partial pictures are gone with the tool.
    EXPECT_TRUE(QDir(app.CustomDataFolder() + QStringLiteral("temp"))
                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                    .isEmpty());
  }
}

// ---------------------------------------------------------------------------
// What the tool puts back

TEST_F(PanoramaToolTest, GammaIsOffWhileItRunsAndTheUsersOptionSurvivesEveryEnd) {
  struct Case {
    const char* name;
    bool option;
    bool shuttingDown;
  };
  const std::vector<Case> cases = {
      {"on, tool replaced", true, false},
      {"on, program closing", true, true},
      {"off, program closing", false, true},
  };
  platform::Profile& profile = platform::GetProfile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.SetGamma(c.option);
    app.shuttingDown = false;
    ASSERT_NE(Start(), nullptr);
    EXPECT_FALSE(settings.gamma);
    // The stored option never changes, so a program that ends in any way
    // keeps it.
    EXPECT_EQ(profile.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Gamma"), -1),
              c.option ? 1 : 0);
    app.shuttingDown = c.shuttingDown;
    scene->Tools().DestroyTool();
    EXPECT_EQ(settings.gamma, c.option);
    EXPECT_EQ(profile.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Gamma"), -1),
              c.option ? 1 : 0);
  }
  app.shuttingDown = false;
}

TEST_F(PanoramaToolTest, TheSelectionIsPutAsideAndComesBackUnlessTheProgramCloses) {
  for (bool shuttingDown : {false, true}) {
    SCOPED_TRACE(shuttingDown);
    auto* object = static_cast<Object*>(table.CreateControl(kClassBoxObj));
    scene->AddObject(object, true);
    scene->SelectObjects({object});
    ASSERT_NE(Start(), nullptr);
    std::vector<Object*> selected;
    scene->CollectSelected(selected, false);
    EXPECT_TRUE(selected.empty());
    app.shuttingDown = shuttingDown;
    scene->Tools().DestroyTool();
    app.shuttingDown = false;
    scene->CollectSelected(selected, false);
    EXPECT_EQ(selected.size(), shuttingDown ? 0u : 1u);
    scene->DeselectAll();
  }
}

TEST_F(PanoramaToolTest, TheEyeIsTheNamedCameraOrTheViewsKeptInsideTheTerrain) {
  struct Case {
    const char* name;
    bool camera;
    Point3 source;
    Point3 expected;
  };
  // The stand-in terrain is 1,200 inches square: 10 % and 90 % are 120
  // and 1,080.
  const std::vector<Case> cases = {
      {"view eye inside", false, {600, 70, 300}, {600, 70, 300}},
      {"view eye outside", false, {-500, 70, 5000}, {120, 70, 1080}},
      {"named camera", true, {1100, 50, 20}, {1080, 50, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services.camera = c.camera;
    services.cameraName = QStringLiteral("Path 1");
    settings.lwCameraName = QStringLiteral("Path 1");
    services.cameraEye = c.source;
    view->SetSlotCamera(View::kSlotPerspective, c.source, c.source + Point3(0, 0, 100), false);
    if (c.camera) view->SetSlotCamera(View::kSlotPerspective, {1, 2, 3}, {1, 2, 300}, false);
    PanoramaTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    EXPECT_NEAR(tool->GetEye().x, c.expected.x, 1e-3f);
    EXPECT_NEAR(tool->GetEye().y, c.expected.y, 1e-3f);
    EXPECT_NEAR(tool->GetEye().z, c.expected.z, 1e-3f);
    scene->Tools().DestroyTool();
  }
}

// ---------------------------------------------------------------------------
// Looking around

TEST_F(PanoramaToolTest, TheMouseKeepsTurningOneWayAndThePitchStopsAt85Degrees) {
  PanoramaTool* tool = StartAndRender();
  ASSERT_NE(tool, nullptr);
  const QPoint kCentre = Centre();
  // The first move only stores the point.
  EXPECT_TRUE(scene->OnMouseMove(kCentre));
  EXPECT_FLOAT_EQ(tool->GetYaw(), 0.0f);
  // 100 pixels right: 0.5 radians; the cursor goes back to the middle, so
  // the same move again turns as far again.
  scene->OnMouseMove(kCentre + QPoint(100, 0));
  EXPECT_NEAR(tool->GetYaw(), 0.5f, 1e-5f);
  scene->OnMouseMove(kCentre + QPoint(100, 0));
  EXPECT_NEAR(tool->GetYaw(), 1.0f, 1e-5f);
  // Within the 20-pixel square the point is kept: moving back undoes it.
  scene->OnMouseMove(kCentre + QPoint(10, 0));
  scene->OnMouseMove(kCentre);
  EXPECT_NEAR(tool->GetYaw(), 1.0f, 1e-5f);
  // The camera looks along yaw and pitch from the eye.
  const Point3 look = Camera().target - Camera().eye;
  EXPECT_NEAR(look.x, 10.0f * std::sin(1.0f), 1e-3f);
  EXPECT_NEAR(look.z, 10.0f * std::cos(1.0f), 1e-3f);

  // Far down and far up: the pitch stops at 85 degrees either way.
  for (int i = 0; i < 10; ++i) scene->OnMouseMove(kCentre + QPoint(0, 100));
  EXPECT_NEAR(tool->GetPitch(), kWalkPitchLimit, 1e-5f);
  EXPECT_LT(Camera().target.y, Camera().eye.y);
  for (int i = 0; i < 20; ++i) scene->OnMouseMove(kCentre + QPoint(0, -100));
  EXPECT_NEAR(tool->GetPitch(), -kWalkPitchLimit, 1e-5f);

  // "LWViewInverted" turns the vertical the other way.
  settings.lwViewInverted = true;
  scene->OnMouseMove(kCentre + QPoint(0, -100));
  EXPECT_NEAR(tool->GetPitch(), -kWalkPitchLimit + 0.5f, 1e-5f);
}

TEST_F(PanoramaToolTest, KeysTurnAtTheTurnSpeedAndStayWithinThePitchLimit) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int yaw, pitch;  // directions
  };
  const std::vector<Case> cases = {
      {"right arrow", {kKeyRight}, 1, 0},
      {"left arrow", {kKeyLeft}, -1, 0},
      {"A", {0x41}, -1, 0},
      {"D over A", {0x41, 0x44}, 1, 0},
      {"down arrow", {kKeyDown}, 0, 1},
      {"up arrow", {kKeyUp}, 0, -1},
      {"W", {0x57}, 0, 1},
      {"S over W", {0x57, 0x53}, 0, -1},
      {"none", {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->Flags().SetWalkthroughRunning(true);
    PanoramaTool* tool = StartAndRender();
    ASSERT_NE(tool, nullptr);
    const float yaw = tool->GetYaw(), pitch = tool->GetPitch();
    for (int key : c.keys) Press(key);
    Frame(0.25f);
    for (int key : c.keys) Release(key);
    EXPECT_NEAR(tool->GetYaw() - yaw, c.yaw * kTurn * 0.25f, 1e-4f);
    EXPECT_NEAR(tool->GetPitch() - pitch, c.pitch * kTurn * 0.25f, 1e-4f);
    scene->Tools().DestroyTool();
  }
  // Held long, the keys stop at the mouse's limit too.
  PanoramaTool* tool = StartAndRender();
  Press(kKeyDown);
  for (int i = 0; i < 40; ++i) Frame(0.1f);
  Release(kKeyDown);
  EXPECT_NEAR(tool->GetPitch(), kWalkPitchLimit, 1e-5f);
}

TEST_F(PanoramaToolTest, EveryKeyIsTakenAndEscapeEndsTheWalkthrough) {
  PanoramaTool* tool = StartAndRender();
  ASSERT_NE(tool, nullptr);
  const Point3 target = Camera().target;
  for (int key : {0x42, 0x5A, static_cast<int>(kKeyReturn), static_cast<int>(kKeyDelete)}) {
    EXPECT_TRUE(scene->OnKeyDown(key));
    EXPECT_TRUE(scene->OnKeyUp(key));
  }
  EXPECT_EQ(scene->Tools().GetTool(), tool);
  EXPECT_FLOAT_EQ(Camera().target.x, target.x);
  // F1 toggles the full help; F5 takes a screen shot.
  EXPECT_TRUE(scene->OnKeyDown(kKeyF1));
  EXPECT_TRUE(settings.lwHelpOverlay);
  EXPECT_TRUE(scene->OnKeyDown(kKeyF1));
  EXPECT_FALSE(settings.lwHelpOverlay);
  settings.printBW = true;
  EXPECT_TRUE(scene->OnKeyDown(0x74));
  EXPECT_EQ(services.shots, 1);
  EXPECT_TRUE(settings.printBW);

  EXPECT_TRUE(scene->OnKeyDown(kKeyEscape));
  EXPECT_FALSE(scene->IsWalkthroughRunning());
  // The switch happens on the next frame, never inside the key handler.
  EXPECT_EQ(scene->Tools().GetTool(), tool);
  Frame();
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
}

TEST(WalkHint, FadesBetween3And575SecondsAndDoesNotComeBack) {
  struct Case {
    float seconds, alpha;
  };
  const std::vector<Case> cases = {
      {0.0f, 1.0f}, {2.99f, 1.0f}, {3.0f, 1.0f}, {4.375f, 0.5f}, {5.5f, 0.0909f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_NEAR(WalkHintAlpha(c.seconds), c.alpha, 1e-3f);
  }
  EXPECT_LE(WalkHintAlpha(5.75f), 0.0f);

  WalkHelpPictures pictures;
  EXPECT_NEAR(pictures.HintAlpha(4.375f), 0.5f, 1e-4f);
  EXPECT_TRUE(pictures.IsHintShown());
  EXPECT_FLOAT_EQ(pictures.HintAlpha(6.0f), 0.0f);
  EXPECT_FALSE(pictures.IsHintShown());
  // Off for good, even at a time it would show.
  EXPECT_FLOAT_EQ(pictures.HintAlpha(1.0f), 0.0f);
}

TEST_F(PanoramaToolTest, TheHintCountsFromTheStart) {
  PanoramaTool* tool = StartAndRender();  // 0.7 s after the first frame
  ASSERT_NE(tool, nullptr);
  EXPECT_FLOAT_EQ(tool->HintAlphaNow(), 1.0f);
  gClockMs += 3775;  // 4.375 s from the start
  EXPECT_NEAR(tool->HintAlphaNow(), 0.5f, 1e-3f);
  gClockMs += 2000;
  EXPECT_FLOAT_EQ(tool->HintAlphaNow(), 0.0f);
  EXPECT_FALSE(tool->IsHintShown());
}

// ---------------------------------------------------------------------------
// The view's faces

TEST_F(PanoramaToolTest, TheViewsFacesPutTheCameraAndSettingsBack) {
  // The null device renders nothing: no picture is reported written, and
  // what the capture changed comes back.
  view->SetSlotCamera(View::kSlotTopDown, {600, 500, 600}, {600, 0, 600}, false);
  settings.perspFov = 45.0f;
  settings.lwType = 2;
  const CameraSlot before = Camera();
  const int slot = view->GetActiveSlot();
  const int depth = view->GetHistoryDepth();
  QStringList files;
  const QString prefix = app.CustomDataFolder() + QStringLiteral("panorama");
  ASSERT_TRUE(QDir().mkpath(app.CustomDataFolder()));
  EXPECT_TRUE(view->RenderPanoramaFaces({300, 60, 300}, files, prefix, 1, 64, nullptr));
  EXPECT_TRUE(files.isEmpty());
  EXPECT_EQ(view->GetActiveSlot(), slot);
  EXPECT_EQ(view->GetHistoryDepth(), depth);
  EXPECT_FLOAT_EQ(Camera().eye.y, before.eye.y);
  EXPECT_FLOAT_EQ(Camera().target.x, before.target.x);
  EXPECT_FLOAT_EQ(settings.perspFov, 45.0f);
  EXPECT_EQ(settings.lwType, 2);
}

}  // namespace
