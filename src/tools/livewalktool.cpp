/*
 * Turns held keys and mouse movement into a first-person camera that follows the walk surface.
 * Activate takes the eye, heading and pitch from the view; after that the tool's own copies lead
 * and the view is written from them. Update reads the held keys each frame and OnMouseMove changes
 * the angles, and both go through Move, which finds the eye's height with GroundHeight and hands
 * the result to ApplyCamera. The walk height lives in the settings, not in the tool. Movie
 * recording and a followed camera path suspend the walking input.
 */
#include "tools/livewalktool.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/settings.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/angles.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/random.h"
#include "render/device.h"
#include "render/rendercontext.h"
#include "tools/tooldialogs.h"
#include "util/appservices.h"
#include "util/edition.h"
#include "util/framevalues.h"

namespace {

// Virtual keys of the letters and function keys the tool reads.
constexpr int kKeyA = 0x41;
constexpr int kKeyD = 0x44;
constexpr int kKeyS = 0x53;
constexpr int kKeyV = 0x56;
constexpr int kKeyW = 0x57;
constexpr int kKeyF5 = 0x74;
constexpr int kKeyF6 = 0x75;

// The pitch levels out at 60 degrees a second while walking.
constexpr float kAutoLevelSpeed = 1.0471976f;
// The software device refines a picture once the camera rested this long.
constexpr uint32_t kRefineDelayMs = 250;
constexpr float kSameCamera = 0.00001f;
// The walk-surface pick: the ground, water, and what the filter accepts.
constexpr uint32_t kWalkPickFlags =
    PickContext::kFiltered | PickContext::kGround | PickContext::kWater;
constexpr int kPerspectiveViewKind = 1;
// Fish food: five pellets from 6 inches below the eye, each thrown at
// (0, 48, 120) inches a second in the view's direction, scattered by up to
// 5 degrees each way.
constexpr int kPellets = 5;
constexpr float kPelletDrop = 6.0f;
// In radians, because it is added to the angles from WalkAnglesOf before the matrix is turned.
constexpr float kPelletScatter = 5.0f * kDegreesToRadians;

View* CurrentView() { return GetView(); }

Device* CurrentDevice() {
  View* view = CurrentView();
  return view != nullptr ? view->GetDevice() : nullptr;
}

void RedrawView() {
  if (View* view = CurrentView()) view->SetRedraw();
  if (Scene* scene = GetScene()) scene->SetRedraw();
}

// Ground and water are missing from this list because the pick asks for them through its own
// flags.
bool IsWalkable(const Object* object) {
  if (object == nullptr) return false;
  for (int classId : {kClassDeck, kClassDeckStairs, kClassPool, kClassPoolDecking, kClassPatio,
                      kClassPatioStairs, kClassPond}) {
    if (object->IsKindOf(classId)) return true;
  }
  return false;
}

bool SameCamera(const Point3& a, const Point3& b) { return a.IsNear(b, kSameCamera); }

bool IsRecordingMovie() {
  const Scene* scene = GetScene();
  return scene != nullptr && scene->Walkthrough().IsRecordingMovie();
}

// A camera path is being followed (the walk keys and the mouse rest).
bool FollowsCamera() {
  const Settings* settings = GetSettings();
  return settings != nullptr && settings->lwType != 0;
}

}  // namespace

LivewalkTool::LivewalkTool(int id, uint32_t serial) : ToolOfKind(id, serial) {
  // Paired with the call in the destructor, which lets the display sleep again.
  GetSceneFrame().KeepDisplayAwake(true);
}

LivewalkTool::~LivewalkTool() {
  // During shutdown the selection is left alone; the pictures and the display are still released
  // below.
  if (!GetAppServices()->IsShuttingDown()) {
    if (Scene* scene = GetScene()) {
      std::vector<Object*> objects;
      for (const ControlRef& ref : savedSelection_) {
        // A saved reference that no longer yields an object is skipped, so the rest of the
        // selection still comes back.
        if (Object* object = ref.GetObject()) objects.push_back(object);
      }
      if (!objects.empty()) scene->SelectObjects(objects);
    }
  }
  pictures_.Release();
  GetSceneFrame().KeepDisplayAwake(false);
}

float LivewalkTool::SinceStart() const {
  // This time drives the help pictures. It stays 0 until the first input, so their clock does not
  // run while the user has done nothing.
  return started_ ? static_cast<float>(ToolNowMs() - startMs_) / 1000.0f : 0.0f;
}

void LivewalkTool::MarkStarted() {
  if (started_) return;
  started_ = true;
  startMs_ = ToolNowMs();
}

void LivewalkTool::Activate() {
  Tool::Activate();
  // Without settings the defaults of the members stay in force.
  if (const Settings* settings = GetSettings()) {
    strafe_ = settings->lwViewStrafe;
    baseWalkSpeed_ = settings->lwViewWalkSpeed;
    walkAccel_ = settings->lwViewWalkAccel;
    baseHeightSpeed_ = settings->lwViewHeightSpeed;
    heightAccel_ = settings->lwViewHeightAccel;
    turnSpeed_ = settings->lwViewTurnSpeed * kDegreesToRadians;
  }
  walkSpeed_ = baseWalkSpeed_;
  heightSpeed_ = baseHeightSpeed_;

  if (const View* view = CurrentView()) {
    const CameraSlot& slot = view->GetSlot(view->GetActiveSlot());
    // Seeding the last camera with the view's own keeps the first CheckHover from taking it for a
    // movement.
    lastEye_ = slot.eye;
    lastTarget_ = slot.target;
    lastChangeMs_ = ToolNowMs();
    Point3 eye = slot.eye;
    const Settings* settings = GetSettings();
    const Scene* scene = GetScene();
    if (const Object* terrain = scene != nullptr ? scene->GetTerrain() : nullptr) {
      const BoundingBox box = terrain->GetBounds();
      // An empty box has its minimum above its maximum, and std::clamp is undefined for such
      // limits.
      if (box.min.x <= box.max.x && box.min.z <= box.max.z) {
        eye.x = std::clamp(eye.x, box.min.x, box.max.x);
        eye.z = std::clamp(eye.z, box.min.z, box.max.z);
      }
    }
    // The walk starts at the walking height above the ground under the eye
    // (asked from the ground plane: the eye may be far above any reach).
    eye.y = GroundHeight(Point3(eye.x, 0.0f, eye.z)) +
            (settings != nullptr ? settings->lwViewWalkHeight : 60.0f);
    // This sets the tool's eye alone. The view keeps its camera until the first Move applies the
    // new one.
    eyeSnapshot_ = eye;
    WalkAnglesOf(slot.target - slot.eye, yaw_, pitch_);
    pitch_ = std::clamp(pitch_, -kWalkPitchLimit, kWalkPitchLimit);
  }

  if (Scene* scene = GetScene()) {
    // The selection has to be collected before DeselectAll; the destructor selects these objects
    // again.
    std::vector<Object*> selected;
    scene->CollectSelected(selected, true);
    for (Object* object : selected) savedSelection_.emplace_back(object);
    scene->DeselectAll();
  }
  // The photo edition loads the F1 hint alone: it has no help overlay.
  pictures_.Load(IsPhotoEdition() ? QString() : QStringLiteral("data\\ui\\lw_help.tga"));
  look_.Reset();

  const Settings* settings = GetSettings();
  const QString sound = settings != nullptr ? settings->GetAmbientSound(true) : QString();
  if (settings != nullptr && settings->soundVolume > 0 && !sound.isEmpty()) {
    GetWalkthroughServices().PlayAmbientSound(*this, sound);
  }
}

void LivewalkTool::Update() {
  if (IsRecordingMovie()) {
    // The movie drives the camera.
    if (Device* device = CurrentDevice()) device->DropStillFrame();
    return;
  }
  // Each direction is -1, 0 or 1. When opposite keys are held together, the one tested first wins.
  int forward = 0, up = 0, turn = 0, strafe = 0;
  if (!FollowsCamera()) {
    if (IsKeyDown(kKeyUp) || IsKeyDown(kKeyW)) {
      forward = 1;
    } else if (IsKeyDown(kKeyDown) || IsKeyDown(kKeyS)) {
      forward = -1;
    }
    // The right button overrides the keys: with S held as well the walk still goes forward.
    if (IsKeyDown(kKeyRButton)) forward = 1;
    if (IsKeyDown(kKeyNumpadAdd) || IsKeyDown(kKeyPlusEquals)) {
      up = 1;
    } else if (IsKeyDown(kKeyNumpadSubtract) || IsKeyDown(kKeyMinus)) {
      up = -1;
    }
    if (IsKeyDown(kKeyLeft)) {
      turn = -1;
    } else if (IsKeyDown(kKeyRight)) {
      turn = 1;
    }
    if (IsKeyDown(kKeyA)) {
      strafe = -1;
    } else if (IsKeyDown(kKeyD)) {
      strafe = 1;
    }
    // The arrows strafe when exactly one of the strafe option and Shift
    // says so.
    if (strafe_ != IsKeyDown(kKeyShift) && turn != 0) {
      if (strafe == 0) strafe = turn;
      turn = 0;
    }
  }

  // Without input both ramps reset, so the next key press starts at the base speed again. A
  // followed camera path also ends here, since no key was read.
  if (forward == 0 && up == 0 && turn == 0 && strafe == 0) {
    walkSpeed_ = baseWalkSpeed_;
    walkRamping_ = false;
    heightSpeed_ = baseHeightSpeed_;
    heightRamping_ = false;
    return;
  }
  MarkStarted();
  const uint32_t now = ToolNowMs();
  const float step = GetFrameStep();

  // The first frame only stamps the time. The speed stays at its base for kRampDelayMs and then
  // grows with the frame time. Going straight from plus to minus keeps the ramp, because up never
  // passes through 0.
  if (up != 0) {
    if (!heightRamping_) {
      heightRamping_ = true;
      heightRampStartMs_ = now;
      heightSpeed_ = baseHeightSpeed_;
    } else if (now - heightRampStartMs_ >= kRampDelayMs) {
      heightSpeed_ += heightAccel_ * step;
    }
    if (Settings* settings = GetSettings()) {
      // The speed itself has no cap here; the height does. At 48 inches a second a frame of 1/60
      // second changes the height by 0.8 inch.
      settings->lwViewWalkHeight =
          std::clamp(settings->lwViewWalkHeight + static_cast<float>(up) * step * heightSpeed_,
                     kMinWalkHeight, kMaxWalkHeight);
    }
  } else {
    heightSpeed_ = baseHeightSpeed_;
    heightRamping_ = false;
  }

  if (forward != 0 || strafe != 0) {
    if (!walkRamping_) {
      walkRamping_ = true;
      walkRampStartMs_ = now;
      walkSpeed_ = baseWalkSpeed_;
    } else if (now - walkRampStartMs_ >= kRampDelayMs) {
      // With a base of 144 and an acceleration of 180 the speed is 324 one second after the delay
      // and stops at 1152 after 5.6 seconds. Walking and strafing share this ramp, so changing
      // direction without a pause keeps the speed.
      walkSpeed_ = std::min(walkSpeed_ + walkAccel_ * step, kMaxSpeedFactor * baseWalkSpeed_);
    }
  } else {
    walkSpeed_ = baseWalkSpeed_;
    walkRamping_ = false;
  }

  if (turn != 0) yaw_ = WrapAngle(yaw_ + static_cast<float>(turn) * turnSpeed_ * step);
  // Also needed when the direction is zero: Move is what brings a new walk height or heading to
  // the camera.
  Move(Point3(static_cast<float>(strafe), 0.0f, static_cast<float>(forward)));
}

void LivewalkTool::Move(const Point3& direction) {
  const Settings* settings = GetSettings();
  const float step = GetFrameStep();
  const bool horizontal = direction.x != 0.0f || direction.z != 0.0f;
  if (horizontal && settings != nullptr && settings->lwViewAutoLevel) {
    const float level = kAutoLevelSpeed * step;
    // Stops at level instead of swinging past it: with a pitch of 0.01 and a frame of 1/60 second
    // the step is about 0.017, and max gives 0.
    pitch_ = pitch_ > 0.0f ? std::max(0.0f, pitch_ - level) : std::min(0.0f, pitch_ + level);
  }
  Point3 eye = eyeSnapshot_;
  if (horizontal) {
    Matrix4 turn;
    turn.SetIdentity();
    // Only the heading turns the step. Looking up or down therefore neither slows the walk nor
    // lifts the eye.
    turn.RotateY(yaw_);
    eye = eye + TransformNormal(direction, turn) * (walkSpeed_ * step);
  }
  const float walkHeight = settings != nullptr ? settings->lwViewWalkHeight : 60.0f;
  // The surface is looked up at the new place but from the old eye height, which is replaced here.
  // A miss counts as height 0, so the eye then stands at the walk height itself.
  eye.y = GroundHeight(eye) + walkHeight;
  eye.x = std::clamp(eye.x, kEyeMin, kEyeMaxPlan);
  eye.y = std::clamp(eye.y, kEyeMin, kEyeMaxHeight);
  eye.z = std::clamp(eye.z, kEyeMin, kEyeMaxPlan);
  eyeSnapshot_ = eye;
  ApplyCamera();
}

void LivewalkTool::ApplyCamera() {
  const Point3 target = eyeSnapshot_ + WalkLookDirection(yaw_, pitch_);
  if (View* view = CurrentView()) {
    view->SetCameraEye(eyeSnapshot_, false);
    view->SetCameraTarget(target, true);
  }
  // Recording the camera just set keeps CheckHover from seeing it as a change made elsewhere, and
  // the new time restarts the wait before refining.
  lastEye_ = eyeSnapshot_;
  lastTarget_ = target;
  lastChangeMs_ = ToolNowMs();
  if (Device* device = CurrentDevice()) device->DropStillFrame();
  RedrawView();
}

float LivewalkTool::GroundHeight(const Point3& point) {
  Scene* scene = GetScene();
  if (scene == nullptr) return 0.0f;
  PickContext context;
  // The ray is vertical and centred on the point: for a height of 60 it runs from 3660 down to
  // -3540.
  context.Init(point + Point3(0.0f, kPickReach, 0.0f), point - Point3(0.0f, kPickReach, 0.0f),
               kWalkPickFlags,
               [](const PickContext&, Object* object) { return IsWalkable(object); }, nullptr,
               nullptr, kPerspectiveViewKind);
  scene->Picking().PickObjects(context);
  return context.hasHit ? context.hitPoint.y : 0.0f;
}

bool LivewalkTool::CheckHover() {
  if (const View* view = CurrentView()) {
    const CameraSlot& slot = view->GetSlot(view->GetActiveSlot());
    const bool same = SameCamera(slot.eye, lastEye_) && SameCamera(slot.target, lastTarget_);
    Device* device = CurrentDevice();
    const uint32_t now = ToolNowMs();
    if (device != nullptr && device->IsLowEnd() && !IsRecordingMovie()) {
      if (same) {
        // Pass 0 means that no still frame is under way, so a resting camera starts one capture
        // and not another on each call.
        if (device->GetStillFramePass() == 0 && now - lastChangeMs_ > kRefineDelayMs) {
          device->CaptureStillFrame();
        }
      } else {
        // The view's camera was changed without ApplyCamera. The rest period starts anew and the
        // still frame, which shows the old camera, is dropped.
        lastEye_ = slot.eye;
        lastTarget_ = slot.target;
        lastChangeMs_ = now;
        device->DropStillFrame();
      }
    } else if (!same) {
      lastEye_ = slot.eye;
      lastTarget_ = slot.target;
      lastChangeMs_ = now;
    }
  }
  return Tool::CheckHover();
}

float LivewalkTool::HintAlphaNow() {
  return pictures_.HintAlpha(SinceStart());
}

void LivewalkTool::Draw(RenderContext* context) {
  if (context == nullptr || IsRecordingMovie() || FollowsCamera()) return;
  if (GetSceneRenderer().IsOffscreen(*context)) return;
  const Settings* settings = GetSettings();
  if (settings != nullptr && settings->renderingHighRes) return;
  // What the context has deferred must be drawn first, or it would land on top of the help
  // pictures.
  context->FlushDeferred();
  pictures_.Draw(*context, SinceStart());
}

// ---- Mouse.

bool LivewalkTool::OnLButtonDown(const QPoint& point) {
  cursor_ = point;
  // Set before the early returns, so that the press is noted even when no food is thrown.
  SetKeyDown(kKeyLButton, true);
  if (IsRecordingMovie() || FollowsCamera()) return true;
  const View* view = CurrentView();
  if (view == nullptr) return true;
  const CameraSlot& slot = view->GetSlot(view->GetActiveSlot());
  float heading = 0.0f, elevation = 0.0f;
  WalkAnglesOf(slot.target - slot.eye, heading, elevation);
  const Point3 from = eyeSnapshot_ - Point3(0.0f, kPelletDrop, 0.0f);
  for (int i = 0; i < kPellets; ++i) {
    Matrix4 turn;
    turn.SetIdentity();
    // The tilt comes before the heading, so it acts about the thrower's own sideways axis. Before
    // turning, the throw is about 129 inches a second, some 22 degrees above forward.
    turn.RotateX(elevation + Random(-kPelletScatter, kPelletScatter));
    turn.RotateY(heading + Random(-kPelletScatter, kPelletScatter));
    GetWalkthroughServices().LaunchFishFood(from,
                                            TransformNormal(Point3(0.0f, 48.0f, 120.0f), turn));
  }
  return true;
}

bool LivewalkTool::OnLButtonUp(const QPoint& point) {
  cursor_ = point;
  SetKeyDown(kKeyLButton, false);
  return true;
}

bool LivewalkTool::OnMButtonDown(const QPoint& point) {
  cursor_ = point;
  SetKeyDown(kKeyMButton, true);
  return true;
}

bool LivewalkTool::OnMButtonUp(const QPoint& point) {
  cursor_ = point;
  SetKeyDown(kKeyMButton, false);
  return true;
}

bool LivewalkTool::OnRButtonDown(const QPoint& point) {
  cursor_ = point;
  // The held state is the whole effect: Update reads it and walks forward until the release clears
  // it.
  SetKeyDown(kKeyRButton, true);
  return true;
}

bool LivewalkTool::OnRButtonUp(const QPoint& point) {
  cursor_ = point;
  SetKeyDown(kKeyRButton, false);
  return true;
}

bool LivewalkTool::OnMouseWheel(int /*lines*/) { return true; }

bool LivewalkTool::OnMouseMove(const QPoint& point) {
  cursor_ = point;
  if (shooting_ || FollowsCamera()) return true;
  const QPoint last = look_.GetPoint();
  // INT_MAX marks that no mouse point is known yet. Such a move, like one that repeats the last
  // point, does not apply the camera or start the clock.
  const bool first = last.x() == INT_MAX;
  if (first || point == last) {
    look_.Move(point, yaw_, pitch_);
    return true;
  }
  bool still = false;
  // Until the settle time has passed the move is handed on as still; the first move after it
  // clears the mark.
  if (settleUntil_ != 0) {
    if (ToolNowMs() < settleUntil_) {
      still = true;
    } else {
      settleUntil_ = 0;
    }
  }
  MarkStarted();
  // The zero direction keeps the eye in place and skips the automatic levelling, which would
  // otherwise fight the mouse.
  if (look_.Move(point, yaw_, pitch_, still)) Move(Point3());
  return true;
}

// ---- Keys.

bool LivewalkTool::OnKeyDown(int key) {
  // Update polls this state each frame, so walking needs no case in the switch below.
  SetKeyDown(key, true);
  switch (key) {
    case kKeyEscape:
      if (Scene* scene = GetScene()) {
        // A movie being recorded is dropped (the user is told once).
        scene->Walkthrough().AbortMovie();
        scene->Walkthrough().StopLivewalk();
      }
      break;
    case kKeyF1:
      if (Settings* settings = GetSettings()) settings->lwHelpOverlay = !settings->lwHelpOverlay;
      RedrawView();
      break;
    case kKeyF5:
      TakeScreenshot();
      break;
    case kKeyV:
    case kKeyF6:
      EditViewpoints();
      break;
    default:
      break;
  }
  return true;
}

bool LivewalkTool::OnKeyUp(int key) {
  SetKeyDown(key, false);
  return true;
}

void LivewalkTool::TakeScreenshot() {
  SceneEnvironment& environment = GetSceneEnvironment();
  environment.MuteEffects();
  Settings* settings = GetSettings();
  const bool printBW = settings != nullptr && settings->printBW;
  // Black-and-white printing is switched off for the shot and the saved value is put back
  // afterwards.
  if (settings != nullptr) settings->SetPrintBW(false);
  if (View* view = CurrentView()) {
    if (Viewport* viewport = view->GetViewport()) viewport->HideViewCursor();
  }
  // Mouse moves that arrive while the picture is taken are ignored by OnMouseMove, so they cannot
  // turn the camera.
  shooting_ = true;
  GetWalkthroughServices().TakeScreenshot();
  shooting_ = false;
  if (Settings* again = GetSettings()) again->SetPrintBW(printBW);
  look_.RestoreCursor();
  environment.UnmuteEffects();
  // The lower limit of 1 matters because 0 means that no settle time is set, and the sum could
  // wrap to 0.
  settleUntil_ = std::max<uint32_t>(ToolNowMs() + kShotSettleMs, 1);
}

void LivewalkTool::EditViewpoints() {
  SceneEnvironment& environment = GetSceneEnvironment();
  environment.MuteEffects();
  Device* device = CurrentDevice();
  const bool fullScreen = device != nullptr && device->IsFullscreen();
  // The dialog is shown outside full screen. The mode returns below whether the dialog was
  // accepted or cancelled.
  if (fullScreen) environment.SetFullscreen(false);

  ToolEntryDialogs* dialogs = GetToolEntryDialogs();
  if (dialogs != nullptr && dialogs->EditViewpoints()) {
    if (View* view = CurrentView()) {
      // A copy, because the slots of the view may be written below while these values are still
      // needed.
      const CameraSlot slot = view->GetSlot(view->GetActiveSlot());
      // The walk goes on in the perspective view whatever view was chosen.
      if (view->GetActiveSlot() != View::kSlotPerspective) {
        view->SetSlotCamera(View::kSlotPerspective, slot.eye, slot.target, false);
      }
      WalkAnglesOf(slot.target - slot.eye, yaw_, pitch_);
      pitch_ = std::clamp(pitch_, -kWalkPitchLimit, kWalkPitchLimit);
      // A viewpoint under the walk surface would give a height below the
      // walk height's floor: the limits of the height keys hold here too.
      if (Settings* settings = GetSettings()) {
        // The height is worked back from the chosen eye, so that Move arrives at it again: an eye
        // at 200 over a surface at 140 gives 60. An eye below the surface gets 12.
        settings->lwViewWalkHeight =
            std::clamp(slot.eye.y - GroundHeight(slot.eye), kMinWalkHeight, kMaxWalkHeight);
      }
      // Move starts from this eye, so it must be set first.
      eyeSnapshot_ = slot.eye;
      Move(Point3());
    }
  }

  if (fullScreen) {
    environment.SetFullscreen(true);
    GetSceneFrame().RepaintNow();
  }
  look_.RestoreCursor();
  environment.UnmuteEffects();
  settleUntil_ = std::max<uint32_t>(ToolNowMs() + kViewpointSettleMs, 1);
}

// ---- Creator.

void AppendLivewalkToolCreators(std::vector<ControlCreator*>& out) {
  // Static, so the pointer handed out stays valid after the call returns.
  static ClassCreator<LivewalkTool> livewalk;
  out.push_back(&livewalk);
}
