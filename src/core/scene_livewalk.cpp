// The scene's walkthrough (SceneWalkthrough): its start, the running
// effects, the stop and the movie recorded meanwhile.
//
// The start prepares the scene in a fixed order: the sound, the view's
// perspective camera, the camera path to follow, the objects' effects and
// walkthrough set-up, four warm-up rounds, the lightmaps (a build the user
// cancels undoes the start), the walkthrough tool, the animals and the
// water state, and finally the bars, full screen and the objects' "ready".
// Everything above the model is reached through the scene's environment
// and frame hooks.

#include "core/scenewalkthrough.h"

#include <cmath>
#include <vector>

#include "core/designfile.h"
#include "core/scene.h"
#include "util/appservices.h"
#include "util/framevalues.h"
#include "util/paths.h"
#include "util/timer.h"

namespace {

SceneWalkthrough::LivewalkStarter gLivewalkStarter = nullptr;

// The advanced flags that draw a followed camera or camera path in every
// view; the walkthrough and a recording keep the object's own and put them
// back at the end.
constexpr uint32_t kCameraViewFlags = kAdvTopDown | kAdvPerspective;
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

SceneWalkthrough::SceneWalkthrough(Scene& scene) : scene_(scene) {}

SceneWalkthrough::~SceneWalkthrough() = default;

SceneWalkthrough::LivewalkStarter SceneWalkthrough::SetLivewalkStarter(LivewalkStarter starter) {
  LivewalkStarter previous = gLivewalkStarter;
  gLivewalkStarter = starter;
  return previous;
}

bool SceneWalkthrough::StartLivewalkFor(Scene& scene) {
  return scene.Walkthrough().StartLivewalk(false, nullptr);
}

bool SceneWalkthrough::StartLivewalk(bool prepareOnly, ProgressDlg* progress) {
  if (scene_.IsWalkthroughRunning()) return false;
  SceneFrame& frame = GetSceneFrame();
  SceneEnvironment& environment = GetSceneEnvironment();
  WaitCursor wait;
  environment.InitSound();
  scene_.Selection().HighlightObjects({});

  // The view looks through its perspective camera for the walk: the first
  // entry is given back by the stop, the second when the start returns.
  PopViewHistory();
  const int pendingId = NextViewHistoryId();
  if (environment.PushWalkthroughView(pendingId)) viewHistoryId_ = pendingId;
  const int returnId = NextViewHistoryId();
  const bool returnPushed = environment.PushWalkthroughView(returnId);

  LivewalkOptions options = environment.GetLivewalkOptions();
  livewalkCamera_ = ControlRef();
  if (!prepareOnly && options.walkthroughType == kWalkCameraPath) {
    UnhideType(scene_.GetObjectList().Filter(), kClassLivewalkCamera);
    std::vector<Object*> cameras;
    Object* active = environment.FindCameraPath(options.cameraName, cameras);
    for (Object* camera : cameras) {
      if (camera && camera != active) environment.SetCameraPathActive(*camera, false);
    }
    if (active) {
      environment.SetCameraPathActive(*active, true);
      if (active->TakesPartInLayers() && scene_.GetLayers().IsValidIndex(active->GetLayer())) {
        scene_.GetLayers().SetHidden(active->GetLayer(), false);
        scene_.GetLayers().SetLocked(active->GetLayer(), false);
      }
      if (!livewalkCameraFlagsSaved_) {
        livewalkCameraFlags_ = active->GetAdvFlags() & kCameraViewFlags;
        livewalkCameraFlagsSaved_ = true;
      }
      active->SetAdvFlags(active->GetAdvFlags() | kCameraViewFlags);
      active->UpdateVisibility();
      livewalkCamera_.Set(active);
    } else {
      // The configured path is not in the design: the free walk.
      options.walkthroughType = kWalkFree;
      environment.SetWalkthroughType(kWalkFree);
    }
  }

  scene_.SetRedraw();
  frame.RepaintNow();
  environment.MuteEffects();

  AppLog("*** Starting Livewalk ***");
  scene_.Flags().SetWalkthroughRunning(true);
  livewalkStartFrame_ = GetFrameCounter();
  SetSavedWindowPlacement(frame.GetWindowPlacement());
  environment.ResetAnimals();

  scene_.GetObjectList().CreateEffectsAll();
  scene_.GetObjectList().LivewalkStartAll();

  // Warm-up: the followed path stands still meanwhile.
  Object* camera = livewalkCamera_.GetObject();
  if (camera) environment.SetCameraPathActive(*camera, false);
  for (int round = 0; round < kWarmUpRounds; ++round) {
    scene_.GetObjectList().UpdateAll();
    scene_.GetObjectList().ClearTransientFlags();
    environment.UpdateEffects();
  }
  scene_.FlushPendingObjects();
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
      scene_.Flags().SetWalkthroughRunning(false);
      livewalkStartFrame_ = 0;
      DeleteActors();
      environment.ClearEffects();
      scene_.GetObjectList().LivewalkEndAll();
      scene_.GetObjectList().ClearLightmapsAll();
    }
  }

  if (!cancelled) {
    if (!prepareOnly) {
      scene_.SetTool(options.walkthroughType == kWalkPanorama ? kClassPanoramaTool
                                                               : kClassLivewalkTool);
      if (options.timeOfDay != kEveningPreset) {
        std::vector<Object*> butterflies;
        environment.SpawnButterflies(ButterflyCount(options.wildlifeAmount), butterflies);
        if (!GetAppServices()->IsShuttingDown()) {
          for (Object* butterfly : butterflies) scene_.AddObject(butterfly, false);
        }
        environment.SpawnBirds();
      }
      scene_.FlushPendingObjects();
    }
    environment.ReleaseWalkthroughState();
    if (options.improvedWater) {
      AppLog("Water reflections enabled");
      environment.CreateWalkthroughState();
    }
    scene_.FlushPendingObjects();
  }

  if (cancelled) {
    if (returnPushed) frame.PopViewHistory(returnId);
    scene_.Flags().SetWalkthroughRunning(false);
    AppLog("*** Livewalk Canceled ***");
    livewalkStartFrame_ = 0;
    scene_.SetRedraw();
    PopViewHistory();
    // The camera path's flags and the animals as before the start.
    EndLivewalkStart();
    if (!prepareOnly) environment.UnmuteEffects();
    return false;
  }

  frame.ShowControlBars(false);
  if (options.fullScreen) environment.SetFullscreen(true);
  scene_.GetObjectList().LivewalkReadyAll();
  if (prepareOnly || options.walkthroughType == kWalkPanorama) {
    livewalkWarmUp_ = true;
    for (int i = 0; i < kSettleFrames; ++i) {
      FrameValuesWriter::AdvanceFrame(kSettleStep);
      scene_.GetObjectList().UpdateAll();
      scene_.GetObjectList().ClearTransientFlags();
      environment.UpdateEffects();
      scene_.FlushPendingObjects();
    }
    livewalkWarmUp_ = false;
    if (!prepareOnly) environment.UnmuteEffects();
  } else {
    environment.UnmuteEffects();
  }
  if (returnPushed) frame.PopViewHistory(returnId);
  return true;
}

void SceneWalkthrough::EndLivewalkStart() {
  if (Object* camera = livewalkCamera_.GetObject(); camera && livewalkCameraFlagsSaved_) {
    camera->SetAdvFlags((camera->GetAdvFlags() & ~kCameraViewFlags) | livewalkCameraFlags_);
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

Effect* SceneWalkthrough::AddEffect(const QString& name, const Point3& position,
                                    const Point3& direction, const Control* owner) {
  return GetSceneEnvironment().AddEffect(name, position, direction, owner);
}

void SceneWalkthrough::AttachEffect(Effect* effect, const Control* owner) {
  if (effect) GetSceneEnvironment().AttachEffect(*effect, owner);
}

void SceneWalkthrough::RemoveEffectsOf(const Control* owner) {
  GetSceneEnvironment().RemoveEffectsOf(owner);
}

void SceneWalkthrough::RemoveEffect(Effect* effect) {
  if (effect) GetSceneEnvironment().RemoveEffect(*effect);
}

// ---- Movies.

bool SceneWalkthrough::StartMovieRecording(const QString& path, const MovieOptions* options,
                                           Object* camera) {
  const MovieKind kind = GetFileType(path) == kFileAvi ? MovieKind::kAvi : MovieKind::kWmv;
  MovieRecorderMaker maker = GetMovieRecorderMaker();
  std::unique_ptr<MovieRecorder> recorder = maker ? maker(kind) : nullptr;
  const uint32_t cameraFlags = camera ? camera->GetAdvFlags() & kCameraViewFlags : 0;

  // A movie already at the name stays until the new one replaces it whole:
  // the recorder writes under a temporary name of its own.
  if (!recorder || !recorder->Begin(path, options, camera)) {
    const bool reported = recorder && recorder->HasReportedFailure();
    recorder.reset();
    StopLivewalk();
    if (!reported) GetSceneFrame().MessageBox(6193, QString(), kMessageBoxError);
    return false;
  }
  // The walkthrough start sees the recording (its frame step follows the
  // movie's frame rate).
  movie_ = std::move(recorder);
  moviePath_ = path;
  movieFrameDrawn_ = false;
  movieAborted_ = false;
  movieCamera_.Set(camera);
  movieCameraFlags_ = cameraFlags;
  if (gLivewalkStarter && gLivewalkStarter(scene_)) {
    GetSceneEnvironment().MuteEffects();
    return true;
  }
  movie_->Abandon();
  movie_.reset();
  moviePath_.clear();
  movieCamera_ = ControlRef();
  return false;
}

void SceneWalkthrough::CheckMovieFrame() {
  if (!movie_ || !scene_.IsWalkthroughRunning() || GetSceneEnvironment().IsDeviceOffscreen()) {
    return;
  }
  // A failed frame ends the walkthrough; the next update finishes the movie.
  if (!movie_->TakeFrame()) StopLivewalk();
}

void SceneWalkthrough::AbortMovie() {
  if (!movie_ || !scene_.IsWalkthroughRunning()) return;
  movieAborted_ = true;
  movie_->ShowAbortMessage();
}

void SceneWalkthrough::TakeDrawnMovieFrame() {
  if (!movieFrameDrawn_) return;
  movieFrameDrawn_ = false;
  if (scene_.IsWalkthroughRunning()) CheckMovieFrame();
}

void SceneWalkthrough::AbandonMovie() {
  if (!movie_) return;
  movie_->Abandon();
  movie_.reset();
}

void SceneWalkthrough::FinishMovie() {
  SceneFrame& frame = GetSceneFrame();
  frame.KeepDisplayAwake(true);
  std::unique_ptr<MovieRecorder> recorder = std::move(movie_);
  const QString path = moviePath_;
  moviePath_.clear();
  movieFrameDrawn_ = false;
  const bool cancelled = movieAborted_ || recorder->IsCancelled();
  movieAborted_ = false;
  const bool written = recorder->Finish();
  if (cancelled) {
    recorder->ShowAbortMessage();
    recorder.reset();
  } else {
    const int seconds = static_cast<int>((GetTimeMs() - recorder->GetStartTimeMs()) / 1000);
    const int frames = recorder->GetFrameCount();
    const float framesPerSecond = recorder->GetFramesPerSecond();
    const double length = recorder->GetLength();
    const int64_t fileSize = recorder->GetFileSize();
    const bool reported = recorder->HasReportedFailure();
    recorder.reset();
    if (!written) {
      if (!reported) frame.MessageBox(6172, path, kMessageBoxError);
    } else {
      frame.ShowMovieDone(path, frames, seconds, framesPerSecond, length, fileSize);
    }
  }
  frame.KeepDisplayAwake(false);
}

// ---- The end of the walkthrough.

void SceneWalkthrough::PopViewHistory() {
  if (viewHistoryId_ == 0) return;
  GetSceneFrame().PopViewHistory(viewHistoryId_);
  viewHistoryId_ = 0;
}

void SceneWalkthrough::Release() {
  movie_.reset();
  GetSceneEnvironment().ReleaseWalkthroughState();
  PopViewHistory();
}

void SceneWalkthrough::DeleteActors() {
  for (Object* object : scene_.GetObjectList().UpdateOrder()) {
    if (object && object->IsKindOf(kClassActor)) scene_.DeleteObject(*object, false);
  }
}

void SceneWalkthrough::StopLivewalk() {
  if (!scene_.IsWalkthroughRunning()) return;
  SceneFrame& frame = GetSceneFrame();
  SceneEnvironment& environment = GetSceneEnvironment();
  environment.MuteEffects();
  AppLog("*** Stopping Livewalk ***");

  scene_.Flags().SetWalkthroughRunning(false);
  EndLivewalkStart();
  if (Object* camera = movieCamera_.GetObject()) {
    camera->SetAdvFlags((camera->GetAdvFlags() & ~kCameraViewFlags) | movieCameraFlags_);
  }
  movieCamera_ = ControlRef();

  DeleteActors();
  environment.ClearEffects();
  scene_.GetObjectList().LivewalkEndAll();
  scene_.GetObjectList().ClearLightmapsAll();
  environment.ReleaseWalkthroughState();

  const bool fullScreen = frame.IsFullScreenWalkthrough();
  if (fullScreen) environment.SetFullscreen(false);
  PopViewHistory();
  frame.ShowControlBars(true);
  scene_.SetTool(kClassMoveTool);
  if (fullScreen && frame.GetWindowPlacement() != savedPlacement_) {
    frame.SetWindowPlacement(savedPlacement_);
  }
  frame.ActivateViewCamera();
  environment.UnmuteEffects();
}

