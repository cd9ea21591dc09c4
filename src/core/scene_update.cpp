// The scene's frame: the per-frame update, drawing a view, walkthrough
// movies and the end of the walkthrough; the property panel rebuilt from
// the selection, the tools' command strings and placement snapping.

#include <QFile>

#include "core/scene.h"

#include "core/panelrequest.h"
#include "core/scenebackpicture.h"
#include "geometry/clipflags.h"
#include "platform/cformat.h"
#include "util/appservices.h"
#include "util/edition.h"
#include "util/paths.h"
#include "util/timer.h"

namespace {

Scene::LivewalkStarter gLivewalkStarter = nullptr;

// The advanced flags of a followed camera that a recording keeps.
constexpr uint32_t kCameraViewFlags = kAdvTopDown | kAdvPerspective;

}  // namespace

Scene::LivewalkStarter Scene::SetLivewalkStarter(LivewalkStarter starter) {
  LivewalkStarter previous = gLivewalkStarter;
  gLivewalkStarter = starter;
  return previous;
}

// ---- The frame update.

bool Scene::UpdateFrame() {
  // The photo edition's water reflects in every view, not only during the
  // walkthrough: its render state is made again whenever it is missing.
  if (IsPhotoEdition() && GetScenePhotoSettings().UseImprovedWater()) {
    SceneEnvironment& environment = GetSceneEnvironment();
    if (!environment.HasWalkthroughState()) environment.CreateWalkthroughState();
  }
  overlays_.ResetSelectionCounts();
  // The movie takes the frame the viewport presented last, before the
  // camera moves on; a failed frame ends the walkthrough, and the movie is
  // finished below.
  if (movieFrameDrawn_) {
    movieFrameDrawn_ = false;
    if (walkthrough_) CheckMovieFrame();
  }
  if (walkthrough_) {
    SetRedraw();
  } else if (movie_) {
    FinishMovie();
  } else {
    CheckAutoBackup();
  }

  if (changed_) {
    UpdatePropertyPanel();
    SetRedraw();
    GetSceneFrame().UpdateTitleAndMenus();
    changed_ = false;
  }
  CheckDeferredRebuild();

  // An object that raises another's surface marks it, and the marked one
  // updates in a further pass; at most three passes a frame, so that
  // objects that keep marking each other cannot stall the frame.
  bool hover = false;
  for (int pass = 0; pass < 3; ++pass) {
    FlushPendingObjects();
    if (tool_ && toolRef_.Get() != tool_) tool_ = nullptr;
    // A switch the tool's own update asks for (a walkthrough that ends
    // itself) is posted like one asked for during its input.
    if (tool_) {
      ++toolInputDepth_;
      tool_->Update();
      --toolInputDepth_;
    }
    list_.UpdateAll();
    if (walkthrough_) GetSceneEnvironment().UpdateEffects();
    const bool again = !walkthrough_ && list_.AnyFlag(kObjectRaisedChanged);
    list_.ClearTransientFlags();
    // The tool's update may have ended it.
    if (tool_ && toolRef_.Get() != tool_) tool_ = nullptr;
    SceneToolHooks* hooks = GetSceneToolHooks();
    if (tool_ && hooks) {
      ++toolInputDepth_;
      hover = hooks->CheckHover(*tool_);
      --toolInputDepth_;
    } else {
      hover = false;
    }
    if (!again) break;
  }
  return hover;
}

// ---- Drawing.

void Scene::Render(RenderContext& context) {
  if (changeLock_ > 0) return;
  SceneFrame& frame = GetSceneFrame();
  SceneRenderer& renderer = GetSceneRenderer();
  const bool plan = activeViewKind_ == kObjectViewPlan;
  const bool immediate = frame.IsImmediateUpdate();
  const bool panoramaWalk = walkthrough_ && frame.GetWalkthroughType() == 2;

  // The photograph goes first, under everything else: in the plan view
  // (camera slot 0) and in ordinary passes only.
  if (backPicture_ && GetScenePhotoSettings().IsBackPictureEnabled() &&
      renderer.GetPassKind(context) == 0) {
    const MainViewSource* view = GetMainView();
    if (!view || view->ActiveCameraSlot() == 0) backPicture_->Draw(context);
  }

  if (Control* aux = overlays_.GetAuxDrawControl();
      aux && immediate && plan && renderer.DrawsToScreen(context)) {
    aux->Draw(&context);
  }
  if (!panoramaWalk) {
    SendEvent(kEventRenderPass, &context, 4);
    list_.DrawAll(&context);
  }
  if (immediate && plan) {
    if (Object* terrain = FindTerrain()) renderer.DrawTerrainOverlay(context, *terrain);
  }
  renderer.FlushDeferred(context);
  if (walkthrough_ && !renderer.IsIdPass(context) && !renderer.IsOverlayCheck(context) &&
      !panoramaWalk) {
    renderer.DrawEffects(context);
    renderer.FlushDeferred(context);
  }
  if (!renderer.IsIdPass(context) && !renderer.IsOverlayCheck(context)) {
    renderer.DrawLogo(context);
  }
  if (!renderer.IsIdPass(context) && !renderer.IsOffscreen(context) && !movie_) {
    DrawOverlays(context);
  }
  if (Control* holder = overlays_.GetSymbolHolder()) holder->Draw(&context);
  if (!walkthrough_ && frame.ShowsStatistics() && !renderer.IsOverlayCheck(context) &&
      (overlays_.GetSelectionTriangles() != 0 || overlays_.GetSelectionVertices() != 0)) {
    renderer.DrawScreenText(
        context, 20, 20,
        platform::CFormat("Selection: %d tris, %d verts", overlays_.GetSelectionTriangles(),
                          overlays_.GetSelectionVertices()));
  }
  if (renderer.DrawsToScreen(context)) {
    frame.ClearOneFrameRequest();
    if (walkthrough_ && movie_ && !renderer.IsIdPass(context) &&
        !renderer.IsOverlayCheck(context)) {
      movieFrameDrawn_ = true;
    }
  }
}

void Scene::DrawOverlays(RenderContext& context) {
  SceneRenderer& renderer = GetSceneRenderer();
  if (tool_ && toolRef_.Get() != tool_) tool_ = nullptr;
  if (walkthrough_ && GetSceneFrame().GetWalkthroughType() == 2) {
    if (tool_) tool_->Draw(&context);
    return;
  }
  if (!walkthrough_) {
    if (!subObjectMode_) {
      for (const ControlRef& ref : selection_.HighlightedObjects()) {
        Object* object = ref.GetObject();
        if (!object || !object->HasFlags(kObjectHighlighted) || object->IsSelected()) continue;
        if (object->ShowsSelectionOutline()) object->DrawPlanOutline(context);
      }
    }
    std::vector<Object*> selected;
    list_.CollectSelected(selected, true);
    for (Object* object : selected) {
      if (object->ShowsSelectionOutline()) object->DrawPlanOutline(context);
    }
  }
  if (tool_) tool_->Draw(&context);
  renderer.FlushDeferred(context);

  overlays_.Draw(context, renderer);
}

// ---- Movies.

bool Scene::StartMovieRecording(const QString& path, const MovieOptions* options, Object* camera) {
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
  if (gLivewalkStarter && gLivewalkStarter(*this)) {
    GetSceneEnvironment().MuteEffects();
    return true;
  }
  movie_->Abandon();
  movie_.reset();
  moviePath_.clear();
  movieCamera_ = ControlRef();
  return false;
}

void Scene::CheckMovieFrame() {
  if (!movie_ || !walkthrough_ || GetSceneEnvironment().IsDeviceOffscreen()) return;
  // A failed frame ends the walkthrough; the next update finishes the movie.
  if (!movie_->TakeFrame()) StopLivewalk();
}

void Scene::AbortMovie() {
  if (!movie_ || !walkthrough_) return;
  movieAborted_ = true;
  movie_->ShowAbortMessage();
}

void Scene::FinishMovie() {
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

void Scene::DeleteActors() {
  for (Object* object : list_.UpdateOrder()) {
    if (object && object->IsKindOf(kClassActor)) DeleteObject(*object, false);
  }
}

void Scene::StopLivewalk() {
  if (!walkthrough_) return;
  SceneFrame& frame = GetSceneFrame();
  SceneEnvironment& environment = GetSceneEnvironment();
  environment.MuteEffects();
  AppLog("*** Stopping Livewalk ***");

  walkthrough_ = false;
  EndLivewalkStart();
  if (Object* camera = movieCamera_.GetObject()) {
    camera->SetAdvFlags((camera->GetAdvFlags() & ~kCameraViewFlags) | movieCameraFlags_);
  }
  movieCamera_ = ControlRef();

  DeleteActors();
  environment.ClearEffects();
  list_.LivewalkEndAll();
  list_.ClearLightmapsAll();
  environment.ReleaseWalkthroughState();

  const bool fullScreen = frame.IsFullScreenWalkthrough();
  if (fullScreen) environment.SetFullscreen(false);
  if (viewHistoryId_ != 0) {
    frame.PopViewHistory(viewHistoryId_);
    viewHistoryId_ = 0;
  }
  frame.ShowControlBars(true);
  SetTool(kClassMoveTool);
  if (fullScreen && frame.GetWindowPlacement() != savedPlacement_) {
    frame.SetWindowPlacement(savedPlacement_);
  }
  frame.ActivateViewCamera();
  environment.UnmuteEffects();
}

// ---- The property panel.

void Scene::UpdatePropertyPanel() {
  SceneFrame& frame = GetSceneFrame();
  if (tool_ && toolRef_.Get() != tool_) tool_ = nullptr;
  SceneToolHooks* hooks = GetSceneToolHooks();
  // A tool that works on something else keeps the panel and only refreshes
  // its values. Without a tool nothing else is being worked on: the panel
  // follows the selection.
  if (tool_ && (!hooks || !hooks->UsesSelection(*tool_))) {
    frame.RefreshPanelValues();
    return;
  }

  // The selected objects outside groups, in list order; a second class
  // makes the selection mixed.
  std::vector<Object*> selected;
  CollectSelected(selected, true);
  std::vector<Object*> objects;
  bool mixed = false;
  for (Object* object : selected) {
    if (object->GetLink().GetIndex() != -1) continue;
    if (!objects.empty() && object->GetClassId() != objects.front()->GetClassId()) mixed = true;
    objects.push_back(object);
  }

  if (!objects.empty() && !mixed) {
    const int classId = objects.front()->GetClassId();
    if (frame.HasPanel() && frame.GetPanelClassId() == classId && !frame.IsPanelBusy()) {
      frame.SetPanelObjects(objects);
    } else {
      frame.ShowPanel(objects.front()->GetPanelRequest(objects));
    }
  } else {
    SetSubObjectMode(false);
    frame.ShowPanel(mixed ? PanelRequest::Mixed(objects) : PanelRequest::Empty());
  }
  SyncToolWithEditMode();
}

int Scene::MapToolCommandString(int toolClassId, int stringId) {
  std::vector<Object*> selected;
  CollectSelected(selected, false);
  if (selected.empty()) return stringId;
  const int classId = selected.front()->GetClassId();
  for (const Object* object : selected) {
    if (object->GetClassId() != classId) return stringId;
  }
  return selected.back()->MapCommandString(toolClassId, stringId);
}

// ---- Placement snapping.

bool Scene::FindSnapPlacement(const QString& modelFile, const Matrix4& transform,
                              const BoundingBox& bounds, Matrix4& out) {
  const std::vector<Placement>* records = FindPlacements(modelFile);
  if (!records) return false;
  constexpr float kMargin = 6.0f;
  constexpr float kMaxDistanceSquared = 36.0f * 36.0f;
  const Point3 low = bounds.min - Point3(kMargin, kMargin, kMargin);
  const Point3 high = bounds.max + Point3(kMargin, kMargin, kMargin);
  const Point3 origin = transform.GetTranslation();

  SceneEnvironment& environment = GetSceneEnvironment();
  float best = kFarDistanceSquared;
  const Placement* bestRecord = nullptr;
  Matrix4 bestModel;
  FlushPendingObjects();
  for (Object* object : list_.UpdateOrder()) {
    if (!object || !object->IsKindOf(kClassAccessory)) continue;
    QString file;
    BoundingBox modelBounds;
    Matrix4 modelTransform;
    if (!environment.GetAccessoryModel(*object, file, modelBounds, modelTransform)) continue;
    file = GetFileNameOfEntry(file);
    const Placement* record = nullptr;
    for (const Placement& candidate : *records) {
      if (candidate.target.compare(file, Qt::CaseInsensitive) == 0) {
        record = &candidate;
        break;
      }
    }
    if (!record) continue;
    if (modelBounds.min.x > high.x || modelBounds.max.x < low.x || modelBounds.min.y > high.y ||
        modelBounds.max.y < low.y || modelBounds.min.z > high.z || modelBounds.max.z < low.z) {
      continue;
    }
    const Point3 point = Point3::Transform(record->transform.GetTranslation(), modelTransform);
    const float distance = point.DistanceSquared(origin);
    if (distance < best) {
      best = distance;
      bestRecord = record;
      bestModel = modelTransform;
    }
  }
  if (!bestRecord || best > kMaxDistanceSquared) return false;
  out = bestRecord->transform * bestModel;
  return true;
}
