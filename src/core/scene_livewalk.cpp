// The start of the walkthrough and the scene's running effects.
//
// The start prepares the scene in a fixed order: the sound, the view's
// perspective camera, the camera path to follow, the objects' effects and
// walkthrough set-up, four warm-up rounds, the lightmaps (a build the user
// cancels undoes the start), the walkthrough tool, the animals and the
// water state, and finally the bars, full screen and the objects' "ready".
// Everything above the model is reached through the scene's environment
// and frame hooks.

#include "core/scene.h"

#include <cmath>

#include "core/designfile.h"
#include "util/appservices.h"
#include "util/framevalues.h"

namespace {

// The advanced flags that draw a camera path in every view while it is
// followed.
constexpr uint32_t kCameraPathViewFlags = kAdvTopDown | kAdvPerspective;
// Rounds of object and effect updates before the lightmaps are built.
constexpr int kWarmUpRounds = 4;
// Simulated frames of a prepare-only or panorama start, and their step.
constexpr int kSettleFrames = 120;
constexpr float kSettleStep = 0.1f;
// The walkthrough types of the settings.
constexpr int kWalkFree = 0;
constexpr int kWalkCameraPath = 1;
constexpr int kWalkPanorama = 2;
// The time-of-day preset without butterflies (evening).
constexpr int kEveningPreset = 5;

// View-history entries of the walkthrough start, numbered program-wide.
int NextViewHistoryId() {
  static int counter = 0;
  return ++counter;
}

int ButterflyCount(int wildlifeAmount) {
  switch (wildlifeAmount) {
    case 1: return 2;
    case 2: return 4;
    case 3: return 6;
    default: return 0;
  }
}

Point3 Normalized(const Point3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length <= 0.0f) return Point3(0.0f, -1.0f, 0.0f);
  return Point3(v.x / length, v.y / length, v.z / length);
}

// The wait cursor for the time of the start.
class WaitCursor {
 public:
  WaitCursor() { GetDesignFileHooks()->BeginWait(); }
  ~WaitCursor() { GetDesignFileHooks()->EndWait(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

bool Scene::StartLivewalkFor(Scene& scene) { return scene.StartLivewalk(false, nullptr); }

bool Scene::StartLivewalk(bool prepareOnly, ProgressDlg* progress) {
  if (walkthrough_) return false;
  SceneFrame& frame = GetSceneFrame();
  SceneEnvironment& environment = GetSceneEnvironment();
  WaitCursor wait;
  environment.InitSound();
  selection_.HighlightObjects({});

  // The view looks through its perspective camera for the walk: the first
  // entry is given back by the stop, the second when the start returns.
  if (viewHistoryId_ != 0) {
    frame.PopViewHistory(viewHistoryId_);
    viewHistoryId_ = 0;
  }
  const int pendingId = NextViewHistoryId();
  if (environment.PushWalkthroughView(pendingId)) viewHistoryId_ = pendingId;
  const int returnId = NextViewHistoryId();
  const bool returnPushed = environment.PushWalkthroughView(returnId);

  LivewalkOptions options = environment.GetLivewalkOptions();
  livewalkCamera_ = ControlRef();
  if (!prepareOnly && options.walkthroughType == kWalkCameraPath) {
    UnhideType(list_.Filter(), kClassLivewalkCamera);
    std::vector<Object*> cameras;
    Object* active = environment.FindCameraPath(options.cameraName, cameras);
    for (Object* camera : cameras) {
      if (camera && camera != active) environment.SetCameraPathActive(*camera, false);
    }
    if (active) {
      environment.SetCameraPathActive(*active, true);
      if (active->TakesPartInLayers() && layers_.IsValidIndex(active->GetLayer())) {
        layers_.SetHidden(active->GetLayer(), false);
        layers_.SetLocked(active->GetLayer(), false);
      }
      if (!livewalkCameraFlagsSaved_) {
        livewalkCameraFlags_ = active->GetAdvFlags() & kCameraPathViewFlags;
        livewalkCameraFlagsSaved_ = true;
      }
      active->SetAdvFlags(active->GetAdvFlags() | kCameraPathViewFlags);
      active->UpdateVisibility();
      livewalkCamera_.Set(active);
    } else {
      // The configured path is not in the design: the free walk.
      options.walkthroughType = kWalkFree;
      environment.SetWalkthroughType(kWalkFree);
    }
  }

  SetRedraw();
  frame.RepaintNow();
  environment.MuteEffects();

  AppLog("*** Starting Livewalk ***");
  walkthrough_ = true;
  livewalkStartFrame_ = GetFrameCounter();
  SetSavedWindowPlacement(frame.GetWindowPlacement());
  environment.ResetAnimals();

  list_.CreateEffectsAll();
  list_.LivewalkStartAll();

  // Warm-up: the followed path stands still meanwhile.
  Object* camera = livewalkCamera_.GetObject();
  if (camera) environment.SetCameraPathActive(*camera, false);
  for (int round = 0; round < kWarmUpRounds; ++round) {
    list_.UpdateAll();
    list_.ClearTransientFlags();
    environment.UpdateEffects();
  }
  FlushPendingObjects();
  if ((camera = livewalkCamera_.GetObject()) != nullptr) {
    environment.SetCameraPathActive(*camera, true);
  }

  bool cancelled = false;
  if (options.shadowQuality != 0) {
    LightmapRequest request;
    request.mode = options.shadowQuality;
    request.sunDirection = Normalized(options.sunDirection);
    request.sunColour = options.sunColour;
    request.ambientColour = options.ambientColour;
    if (!environment.BuildLightmaps(request, progress)) {
      cancelled = true;
      walkthrough_ = false;
      livewalkStartFrame_ = 0;
      DeleteActors();
      environment.ClearEffects();
      list_.LivewalkEndAll();
      list_.ClearLightmapsAll();
    }
  }

  if (!cancelled) {
    if (!prepareOnly) {
      SetTool(options.walkthroughType == kWalkPanorama ? kClassPanoramaTool : kClassLivewalkTool);
      if (options.timeOfDay != kEveningPreset) {
        std::vector<Object*> butterflies;
        environment.SpawnButterflies(ButterflyCount(options.wildlifeAmount), butterflies);
        if (!GetAppServices()->IsShuttingDown()) {
          for (Object* butterfly : butterflies) AddObject(butterfly, false);
        }
        environment.SpawnBirds();
      }
      FlushPendingObjects();
    }
    environment.ReleaseWalkthroughState();
    if (options.improvedWater) {
      AppLog("Water reflections enabled");
      environment.CreateWalkthroughState();
    }
    FlushPendingObjects();
  }

  if (cancelled) {
    if (returnPushed) frame.PopViewHistory(returnId);
    walkthrough_ = false;
    AppLog("*** Livewalk Canceled ***");
    livewalkStartFrame_ = 0;
    SetRedraw();
    if (viewHistoryId_ != 0) {
      frame.PopViewHistory(viewHistoryId_);
      viewHistoryId_ = 0;
    }
    // The camera path's flags and the animals as before the start.
    EndLivewalkStart();
    if (!prepareOnly) environment.UnmuteEffects();
    return false;
  }

  frame.ShowControlBars(false);
  if (options.fullScreen) environment.SetFullscreen(true);
  list_.LivewalkReadyAll();
  if (prepareOnly || options.walkthroughType == kWalkPanorama) {
    livewalkWarmUp_ = true;
    for (int i = 0; i < kSettleFrames; ++i) {
      FrameValuesWriter::AdvanceFrame(kSettleStep);
      list_.UpdateAll();
      list_.ClearTransientFlags();
      environment.UpdateEffects();
      FlushPendingObjects();
    }
    livewalkWarmUp_ = false;
    if (!prepareOnly) environment.UnmuteEffects();
  } else {
    environment.UnmuteEffects();
  }
  if (returnPushed) frame.PopViewHistory(returnId);
  return true;
}

void Scene::EndLivewalkStart() {
  if (Object* camera = livewalkCamera_.GetObject(); camera && livewalkCameraFlagsSaved_) {
    camera->SetAdvFlags((camera->GetAdvFlags() & ~kCameraPathViewFlags) | livewalkCameraFlags_);
    camera->UpdateVisibility();
  }
  livewalkCameraFlagsSaved_ = false;
  livewalkCameraFlags_ = 0;
  livewalkCamera_ = ControlRef();
  livewalkStartFrame_ = 0;
  livewalkWarmUp_ = false;
  GetSceneEnvironment().DeleteAnimals();
}

// ---- The running effects.

Effect* Scene::AddEffect(const QString& name, const Point3& position, const Point3& direction,
                         const Control* owner) {
  return GetSceneEnvironment().AddEffect(name, position, direction, owner);
}

void Scene::AttachEffect(Effect* effect, const Control* owner) {
  if (effect) GetSceneEnvironment().AttachEffect(*effect, owner);
}

void Scene::RemoveEffectsOf(const Control* owner) {
  GetSceneEnvironment().RemoveEffectsOf(owner);
}

void Scene::RemoveEffect(Effect* effect) {
  if (effect) GetSceneEnvironment().RemoveEffect(*effect);
}
