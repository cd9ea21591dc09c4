// The Livewalk tool driven through the scene during the walkthrough with a
// stepped clock and frame time: the walk speed ramp, strafing against
// turning, the eye over walkable objects, rising and sinking, the mouse
// resting after a screen shot, fish food, the viewpoints, the software
// device's still picture, and the keys it takes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/settings.h"
#include "app/view.h"
#include "boxhit.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/angles.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "ui/testview.h"
#include "tools/livewalktool.h"
#include "tools/tooldialogs.h"
#include "util/framevalues.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr float kStep = 0.1f;  // seconds a frame
constexpr int kKeyA = 0x41;
constexpr int kKeyD = 0x44;
constexpr int kKeyF5 = 0x74;
constexpr int kKeyV = 0x56;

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

// A box standing on the ground, of any class: the walk filter decides
// whether the eye climbs onto it.
class Platform : public Object {
 public:
  Platform(int id, uint32_t serial, int classId) : Object(id, serial), classId_(classId) {
    SetFlags(kObjectUser, true);
  }
  int GetClassId() const override { return classId_; }
  BoundingBox GetBounds() const override { return box; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  void HitTest(PickContext& context) override {
    if (context.Accepts(this)) ReportBoxHit(context, this, box);
  }
  BoundingBox box;

 private:
  int classId_;
};

class FakeServices : public WalkthroughServices {
 public:
  FakeServices() { previous_ = SetWalkthroughServices(this); }
  ~FakeServices() override { SetWalkthroughServices(previous_); }
  void TakeScreenshot() override { ++shots; }
  void PlayAmbientSound(Control&, const QString& sound) override { sounds.append(sound); }
  void LaunchFishFood(const Point3& position, const Point3& velocity) override {
    pellets.push_back({position, velocity});
  }
  struct Pellet {
    Point3 position, velocity;
  };
  int shots = 0;
  QStringList sounds;
  std::vector<Pellet> pellets;

 private:
  WalkthroughServices* previous_ = nullptr;
};

// The viewpoints dialog: on OK the chosen camera is the active slot's.
class Viewpoints : public ToolEntryDialogs {
 public:
  Viewpoints() { previous_ = SetToolEntryDialogs(this); }
  ~Viewpoints() override { SetToolEntryDialogs(previous_); }
  bool AskAngleDistance(float&, float&) override { return false; }
  bool AskFilletDistance(bool, float&) override { return false; }
  bool AskOverlayDistance(float, float&) override { return false; }
  bool EditViewpoints() override {
    ++asked;
    if (ok) GetView()->SetSlotCamera(View::kSlotPerspective, eye, target, false);
    return ok;
  }
  bool ok = true;
  Point3 eye, target;
  int asked = 0;

 private:
  ToolEntryDialogs* previous_ = nullptr;
};

// The software device's still picture, as a state the tool reads and sets.
class StillDevice : public NullDevice {
 public:
  StillDevice() : NullDevice(true) {}
  int GetStillFramePass() const override { return state; }
  void CaptureStillFrame() override {
    ++captures;
    state = 2;
  }
  void DropStillFrame() override { state = 0; }
  int state = 0;
  int captures = 0;
};

class LivewalkToolTest : public testing::Test {
 protected:
  LivewalkToolTest() : table(registry) {
    previousFrame_ = SetSceneFrame(&frame);
    previousHooks_ = SetSceneToolHooks(&hooks);
    registry.Register(GetCreatorScene());
    for (ControlCreator* creator : SystemStandInCreators()) registry.Register(creator);
    registry.Register(&moveTool);
    registry.Register(&decks);
    registry.Register(&boxes);
    std::vector<ControlCreator*> tools;
    AppendLivewalkToolCreators(tools);
    for (ControlCreator* creator : tools) registry.Register(creator);
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    scene->Init(true);

    previousView_ = SetView(nullptr);
    auto device = std::make_unique<StillDevice>();
    device->SetLowEnd(false);
    this->device = device.get();
    view = MakeTestView(kWidth, kHeight, std::move(device));
    Look({600, 100, 350}, {600, 100, 950});

    settings.lwHelpOverlay = false;
    ClearHeldKeys();
    gClockMs = 1000;
    SetToolClock(&TestClock);
    FrameValuesWriter::Reset();
    scene->Flags().SetWalkthroughRunning(true);
  }
  ~LivewalkToolTest() override {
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

  void Look(const Point3& eye, const Point3& target) {
    view->SetSlotCamera(View::kSlotPerspective, eye, target, false);
    view->UpdateTransforms();
  }
  LivewalkTool* Start() {
    scene->Flags().SetWalkthroughRunning(true);
    return dynamic_cast<LivewalkTool*>(scene->SetTool(kClassLivewalkTool));
  }
  void Frame() {
    gClockMs += static_cast<uint32_t>(std::lround(kStep * 1000.0f));
    FrameValuesWriter::AdvanceFrame(kStep);
    table.DeliverPostedEvents();
    scene->UpdateFrame();
  }
  // The frames with the keys held.
  void Hold(const std::vector<int>& keys, int frames) {
    for (int key : keys) scene->OnKeyDown(key);
    for (int i = 0; i < frames; ++i) Frame();
    for (int key : keys) scene->OnKeyUp(key);
  }
  Platform* AddPlatform(int classId, const Point3& min, const Point3& max) {
    auto* platform = static_cast<Platform*>(table.CreateControl(classId));
    platform->box = BoundingBox(min, max);
    scene->AddObject(platform, true);
    return platform;
  }
  QPoint Centre() const {
    const ScreenRect rect = view->GetViewState().viewport;
    return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }
  const CameraSlot& Camera() const { return view->GetSlot(view->GetActiveSlot()); }

  FakeApp app;
  Settings settings;
  CreatorRegistry registry;
  ControlTable table;
  TestToolCreator moveTool{kClassMoveTool};
  ClassIdCreator<Platform> decks{kClassDeck};
  ClassIdCreator<Platform> boxes{kClassBoxObj};
  SceneFrame frame;
  Hooks hooks;
  FakeServices services;
  Scene* scene = nullptr;
  std::unique_ptr<View> view;
  StillDevice* device = nullptr;

 private:
  SceneFrame* previousFrame_ = nullptr;
  SceneToolHooks* previousHooks_ = nullptr;
  ControlTable* previousTable_ = nullptr;
  View* previousView_ = nullptr;
};

// ---------------------------------------------------------------------------
// Walking

TEST_F(LivewalkToolTest, HoldingAKeyKeepsTheBaseSpeedForHalfASecondThenSpeedsUpToEightTimes) {
  LivewalkTool* tool = Start();
  ASSERT_NE(tool, nullptr);
  scene->OnKeyDown(kKeyUp);
  // The frame number (1 = the first with the key held) and the speed of
  // that frame: 144 for 0.5 s, then 18 more a frame (180 a second), at most
  // 1,152.
  struct Case {
    int frame;
    float speed;
  };
  const std::vector<Case> cases = {{1, 144}, {5, 144}, {6, 162}, {10, 234},
                                   {60, 1134}, {61, 1152}, {70, 1152}};
  int frame = 0;
  float travelled = 0.0f;
  float previousZ = tool->GetEye().z;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    while (frame < c.frame) {
      Frame();
      ++frame;
      travelled += tool->GetWalkSpeed() * kStep;
    }
    EXPECT_NEAR(tool->GetWalkSpeed(), c.speed, 0.01f);
  }
  // Straight ahead (+z) by the speed of every frame.
  EXPECT_NEAR(tool->GetEye().z - previousZ, travelled, 0.5f);
  EXPECT_NEAR(tool->GetEye().x, 600.0f, 1e-3f);
  EXPECT_NEAR(Camera().eye.z, tool->GetEye().z, 1e-3f);

  // Letting go: the next frame is back at the base speed.
  scene->OnKeyUp(kKeyUp);
  Frame();
  EXPECT_FLOAT_EQ(tool->GetWalkSpeed(), 144.0f);
  previousZ = tool->GetEye().z;
  Hold({kKeyUp}, 1);
  EXPECT_NEAR(tool->GetEye().z - previousZ, 14.4f, 1e-2f);
}

TEST_F(LivewalkToolTest, ArrowsTurnOrStrafeByTheStrafeOptionAndShift) {
  struct Case {
    const char* name;
    bool strafeOption;
    std::vector<int> keys;
    int turn;    // -1 left, +1 right, 0 none
    int strafe;  // -1 left (-x), +1 right (+x)
  };
  const std::vector<Case> cases = {
      {"left turns", false, {kKeyLeft}, -1, 0},
      {"right turns", false, {kKeyRight}, 1, 0},
      {"shift left strafes", false, {kKeyShift, kKeyLeft}, 0, -1},
      {"option: left strafes", true, {kKeyLeft}, 0, -1},
      {"option: right strafes", true, {kKeyRight}, 0, 1},
      {"option: shift left turns", true, {kKeyShift, kKeyLeft}, -1, 0},
      {"A strafes left", false, {kKeyA}, 0, -1},
      {"D strafes right", true, {kKeyD}, 0, 1},
  };
  const float turnStep = 60.0f * 0.017453292f * kStep;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.lwViewStrafe = c.strafeOption;
    Look({600, 100, 350}, {600, 100, 950});  // looking along +z
    LivewalkTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    const Point3 eye = tool->GetEye();
    const float yaw = tool->GetYaw();
    Hold(c.keys, 1);
    EXPECT_NEAR(tool->GetYaw() - yaw, c.turn * turnStep, 1e-4f);
    if (c.strafe != 0) {
      EXPECT_NEAR(tool->GetEye().x - eye.x, c.strafe * 14.4f, 1e-2f);
      EXPECT_NEAR(tool->GetEye().z, eye.z, 1e-2f);
    } else {
      EXPECT_NEAR(tool->GetEye().x, eye.x, 1e-3f);
    }
    scene->Tools().DestroyTool();
  }
}

TEST_F(LivewalkToolTest, TheEyeClimbsOntoWalkableObjectsAndComesDownAfter) {
  struct Case {
    const char* name;
    int classId;
    float onTop;  // the eye's height over the platform
  };
  // Walking +z at 1,000 inches a second from z = 350 over a platform from
  // z = 400 to 800, 30 inches high.
  const std::vector<Case> cases = {{"deck", kClassDeck, 90.0f}, {"plain box", kClassBoxObj, 60.0f}};
  settings.lwViewWalkSpeed = 1000.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Look({600, 100, 350}, {600, 100, 950});
    Platform* platform = AddPlatform(c.classId, {400, 0, 400}, {800, 30, 800});
    LivewalkTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    scene->OnKeyDown(kKeyUp);
    Frame();  // z = 450: on the platform
    EXPECT_NEAR(tool->GetEye().z, 450.0f, 0.5f);
    EXPECT_NEAR(tool->GetEye().y, c.onTop, 1e-3f);
    EXPECT_NEAR(Camera().eye.y, c.onTop, 1e-3f);
    for (int i = 0; i < 4; ++i) Frame();  // z = 850: off it
    scene->OnKeyUp(kKeyUp);
    EXPECT_NEAR(tool->GetEye().z, 850.0f, 0.5f);
    EXPECT_NEAR(tool->GetEye().y, 60.0f, 1e-3f);
    scene->Tools().DestroyTool();
    scene->DeleteObject(platform, true);
  }
}

TEST_F(LivewalkToolTest, TheWalkStartsAtTheWalkHeightOverTheGroundUnderTheEye) {
  struct Case {
    const char* name;
    float eyeHeight;  // the camera's height before the walk
    bool platform;    // a deck 30 inches high under the eye
    float expected;
  };
  const Case cases[] = {{"bare ground", 100.0f, false, 60.0f},
                        {"on a deck", 100.0f, true, 90.0f},
                        {"on a deck, seen from high above", 9000.0f, true, 90.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Look({600, c.eyeHeight, 350}, {600, c.eyeHeight, 950});
    Platform* platform =
        c.platform ? AddPlatform(kClassDeck, {500, 0, 300}, {700, 30, 400}) : nullptr;
    LivewalkTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    // Before any step is taken.
    EXPECT_NEAR(tool->GetEye().y, c.expected, 1e-3f);
    scene->Tools().DestroyTool();
    if (platform) scene->DeleteObject(platform, true);
  }
}

TEST_F(LivewalkToolTest, PlusAndMinusChangeTheWalkHeightWithinItsLimits) {
  struct Case {
    const char* name;
    int key;
    int frames;
    float height;
  };
  const std::vector<Case> cases = {
      {"keypad plus", kKeyNumpadAdd, 1, 64.8f},
      {"plus key", kKeyPlusEquals, 1, 64.8f},
      {"minus key", kKeyMinus, 1, 55.2f},
      // 48 a second for 0.5 s, then faster: far past the floor.
      {"held minus", kKeyNumpadSubtract, 40, 12.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.lwViewWalkHeight = 60.0f;
    LivewalkTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    Hold({c.key}, c.frames);
    EXPECT_NEAR(settings.lwViewWalkHeight, c.height, 1e-3f);
    EXPECT_NEAR(tool->GetEye().y, c.height, 1e-3f);
    scene->Tools().DestroyTool();
  }
}

// ---------------------------------------------------------------------------
// Mouse and keys

TEST_F(LivewalkToolTest, MouseMovesRestForASecondAfterAScreenShot) {
  LivewalkTool* tool = Start();
  ASSERT_NE(tool, nullptr);
  const QPoint centre = Centre();
  scene->OnMouseMove(centre);
  scene->OnMouseMove(centre + QPoint(10, 0));
  EXPECT_NEAR(tool->GetYaw(), 0.05f, 1e-5f);

  settings.printBW = true;
  EXPECT_TRUE(scene->OnKeyDown(kKeyF5));
  EXPECT_EQ(services.shots, 1);
  EXPECT_TRUE(settings.printBW);
  gClockMs += 900;
  scene->OnMouseMove(centre);
  scene->OnMouseMove(centre + QPoint(15, 0));
  EXPECT_NEAR(tool->GetYaw(), 0.05f, 1e-5f);
  gClockMs += 200;
  scene->OnMouseMove(centre);
  EXPECT_NEAR(tool->GetYaw(), 0.05f - 0.075f, 1e-5f);
}

TEST_F(LivewalkToolTest, MovesDuringTheRestDoNotAddUpOnTheRefinedPicture) {
  // The software device shows a refined picture once the camera rests; it
  // keeps it for small moves, which add up until one is large enough. Moves
  // during the rest after a screen shot count as none and must not be
  // added up into a turn after it.
  device->SetLowEnd(true);
  LivewalkTool* tool = Start();
  ASSERT_NE(tool, nullptr);
  for (int i = 0; i < 4; ++i) Frame();
  ASSERT_EQ(device->state, 2);
  const QPoint centre = Centre();
  scene->OnMouseMove(centre);
  EXPECT_TRUE(scene->OnKeyDown(kKeyF5));
  scene->OnKeyUp(kKeyF5);
  scene->OnMouseMove(centre + QPoint(8, 0));
  EXPECT_FLOAT_EQ(tool->GetYaw(), 0.0f);
  EXPECT_EQ(device->state, 2);
  // After the rest only the 12 pixels from there turn the view.
  gClockMs += 1100;
  scene->OnMouseMove(centre + QPoint(20, 0));
  EXPECT_NEAR(tool->GetYaw(), 12 * 0.005f, 1e-5f);
  EXPECT_EQ(device->state, 0);
}

TEST_F(LivewalkToolTest, EveryKeyIsTakenAndOnlyTheListedOnesAct) {
  LivewalkTool* tool = Start();
  ASSERT_NE(tool, nullptr);
  const Point3 eye = tool->GetEye();
  for (int key : {0x42, 0x5A, 0x31, static_cast<int>(kKeyReturn), static_cast<int>(kKeyDelete),
                  static_cast<int>(kKeyBack)}) {
    EXPECT_TRUE(scene->OnKeyDown(key));
    Frame();
    EXPECT_TRUE(scene->OnKeyUp(key));
  }
  EXPECT_EQ(scene->Tools().GetTool(), tool);
  EXPECT_FLOAT_EQ(tool->GetEye().z, eye.z);
  EXPECT_FLOAT_EQ(tool->GetYaw(), 0.0f);
  // The buttons and the wheel are taken too.
  EXPECT_TRUE(scene->OnMButtonDown(Centre()));
  EXPECT_TRUE(scene->OnMButtonUp(Centre()));
  EXPECT_TRUE(scene->OnMouseWheel(3));
  EXPECT_TRUE(scene->OnRButtonUp(Centre()));

  // The hint waits for the first input, then fades.
  EXPECT_FLOAT_EQ(tool->HintAlphaNow(), 1.0f);
  EXPECT_TRUE(scene->OnKeyDown(kKeyF1));
  EXPECT_TRUE(settings.lwHelpOverlay);
  EXPECT_TRUE(scene->OnKeyUp(kKeyF1));

  EXPECT_TRUE(scene->OnKeyDown(kKeyEscape));
  EXPECT_FALSE(scene->IsWalkthroughRunning());
  EXPECT_EQ(scene->Tools().GetTool(), tool);  // replaced on the next frame
  Frame();
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
}

TEST_F(LivewalkToolTest, ALeftPressThrowsFiveFishFoodPelletsAlongTheView) {
  struct Case {
    int lwType;
    size_t pellets;
  };
  // Looking along +x: the pellets fly (120, 48, 0) give or take 5 degrees.
  Look({600, 100, 600}, {1000, 100, 600});
  const Point3 nominal(120.0f, 48.0f, 0.0f);
  for (const Case& c : {Case{0, 5}, Case{1, 0}}) {
    SCOPED_TRACE(c.lwType);
    settings.lwType = c.lwType;
    services.pellets.clear();
    LivewalkTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(scene->OnLButtonDown(Centre()));
    EXPECT_TRUE(scene->OnLButtonUp(Centre()));
    ASSERT_EQ(services.pellets.size(), c.pellets);
    for (const FakeServices::Pellet& pellet : services.pellets) {
      EXPECT_NEAR(pellet.position.y, tool->GetEye().y - 6.0f, 1e-3f);
      EXPECT_NEAR(pellet.velocity.Length(), nominal.Length(), 1e-2f);
      const float cosine = pellet.velocity.Dot(nominal) / (nominal.Length() * nominal.Length());
      EXPECT_GT(cosine, std::cos(7.5f * 0.017453292f));
    }
    scene->Tools().DestroyTool();
  }
  settings.lwType = 0;
}

TEST_F(LivewalkToolTest, TheChosenViewpointBecomesTheWalkersEyeAndHeight) {
  Viewpoints dialog;
  AddPlatform(kClassDeck, {800, 0, 400}, {1000, 30, 800});
  struct Case {
    const char* name;
    int key;
    bool ok;
  };
  for (const Case& c : {Case{"V, OK", kKeyV, true}, Case{"F6, OK", 0x75, true},
                        Case{"V, cancelled", kKeyV, false}}) {
    SCOPED_TRACE(c.name);
    settings.lwViewWalkHeight = 60.0f;
    Look({600, 100, 350}, {600, 100, 950});
    LivewalkTool* tool = Start();
    ASSERT_NE(tool, nullptr);
    const Point3 before = tool->GetEye();
    dialog.ok = c.ok;
    // Over the deck, looking along +x and a little down.
    dialog.eye = Point3(900, 200, 500);
    dialog.target = Point3(1000, 190, 500);
    EXPECT_TRUE(scene->OnKeyDown(c.key));
    scene->OnKeyUp(c.key);
    if (c.ok) {
      EXPECT_NEAR(settings.lwViewWalkHeight, 170.0f, 1e-3f);
      EXPECT_NEAR(tool->GetEye().x, 900.0f, 1e-3f);
      EXPECT_NEAR(tool->GetEye().y, 200.0f, 1e-3f);
      EXPECT_NEAR(tool->GetYaw(), 1.5707964f, 1e-4f);
      EXPECT_GT(tool->GetPitch(), 0.0f);
    } else {
      EXPECT_FLOAT_EQ(settings.lwViewWalkHeight, 60.0f);
      EXPECT_FLOAT_EQ(tool->GetEye().x, before.x);
    }
    // Mouse moves rest for half a second.
    const float yaw = tool->GetYaw();
    scene->OnMouseMove(Centre());
    scene->OnMouseMove(Centre() + QPoint(10, 0));
    EXPECT_FLOAT_EQ(tool->GetYaw(), yaw);
    gClockMs += 600;
    scene->OnMouseMove(Centre());
    EXPECT_NEAR(tool->GetYaw(), WrapAngle(yaw - 0.05f), 1e-4f);
    scene->Tools().DestroyTool();
  }
}

TEST_F(LivewalkToolTest, TheSoftwareDeviceRefinesTheResultingPictureOnceTheCameraRests) {
  device->SetLowEnd(true);
  LivewalkTool* tool = Start();
  ASSERT_NE(tool, nullptr);
  Hold({kKeyUp}, 1);
  EXPECT_EQ(device->captures, 0);
  Frame();  // 0.1 s at rest
  Frame();  // 0.2 s
  EXPECT_EQ(device->captures, 0);
  Frame();  // 0.3 s: refined once
  Frame();
  EXPECT_EQ(device->captures, 1);
  EXPECT_EQ(device->state, 2);
  // A small mouse move keeps the refined picture; a larger one drops it.
  const QPoint centre = Centre();
  scene->OnMouseMove(centre);
  scene->OnMouseMove(centre + QPoint(5, 3));
  EXPECT_EQ(device->state, 2);
  EXPECT_FLOAT_EQ(tool->GetYaw(), 0.0f);
  scene->OnMouseMove(centre + QPoint(15, 0));
  EXPECT_EQ(device->state, 0);
  EXPECT_NEAR(tool->GetYaw(), 0.075f, 1e-5f);
}

}  // namespace
