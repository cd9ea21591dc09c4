// The scene's frame: the per-frame update, drawing a view, and the property
// panel rebuilt from the selection.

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
  walkthrough_.TakeDrawnMovieFrame();
  if (IsWalkthroughRunning()) {
    SetRedraw();
  } else if (walkthrough_.IsRecordingMovie()) {
    walkthrough_.FinishMovie();
  } else {
    document_.CheckAutoBackup();
  }

  if (changed_) {
    UpdatePropertyPanel();
    SetRedraw();
    GetSceneFrame().UpdateTitleAndMenus();
    changed_ = false;
  }
  deferredRebuild_.Check();

  // An object that raises another's surface marks it, and the marked one
  // updates in a further pass; at most three passes a frame, so that
  // objects that keep marking each other cannot stall the frame.
  bool hover = false;
  for (int pass = 0; pass < 3; ++pass) {
    FlushPendingObjects();
    // A switch the tool's own update asks for (a walkthrough that ends
    // itself) is posted like one asked for during its input.
    tools_.Run([](Control& tool) {
      tool.Update();
      return false;
    });
    list_.UpdateAll();
    if (IsWalkthroughRunning()) GetSceneEnvironment().UpdateEffects();
    const bool again = !IsWalkthroughRunning() && list_.AnyFlag(kObjectRaisedChanged);
    list_.ClearTransientFlags();
    // The tool's update may have ended it.
    SceneToolHooks* hooks = GetSceneToolHooks();
    hover = hooks && tools_.Run([hooks](Control& tool) { return hooks->CheckHover(tool); });
    if (!again) break;
  }
  return hover;
}

// ---- Drawing.

void Scene::Render(RenderContext& context) {
  if (changeLock_ > 0) return;
  SceneFrame& frame = GetSceneFrame();
  SceneRenderer& renderer = GetSceneRenderer();
  const bool plan = flags_.GetActiveViewKind() == kObjectViewPlan;
  const bool immediate = frame.IsImmediateUpdate();
  const bool panoramaWalk = IsWalkthroughRunning() && frame.GetWalkthroughType() == 2;

  // The photograph goes first, under everything else: in the plan view
  // (camera slot 0) and in ordinary passes only.
  SceneBackPicture* backPicture = document_.GetBackPicture();
  if (backPicture && GetScenePhotoSettings().IsBackPictureEnabled() &&
      renderer.GetPassKind(context) == 0) {
    const MainViewSource* view = GetMainView();
    if (!view || view->ActiveCameraSlot() == 0) backPicture->Draw(context);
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
    if (Object* terrain = GetTerrain()) renderer.DrawTerrainOverlay(context, *terrain);
  }
  renderer.FlushDeferred(context);
  if (IsWalkthroughRunning() && !renderer.IsIdPass(context) && !renderer.IsOverlayCheck(context) &&
      !panoramaWalk) {
    renderer.DrawEffects(context);
    renderer.FlushDeferred(context);
  }
  if (!renderer.IsIdPass(context) && !renderer.IsOverlayCheck(context)) {
    renderer.DrawLogo(context);
  }
  if (!renderer.IsIdPass(context) && !renderer.IsOffscreen(context) &&
      !walkthrough_.IsRecordingMovie()) {
    DrawOverlays(context);
  }
  if (Control* holder = overlays_.GetSymbolHolder()) holder->Draw(&context);
  if (!IsWalkthroughRunning() && frame.ShowsStatistics() && !renderer.IsOverlayCheck(context) &&
      (overlays_.GetSelectionTriangles() != 0 || overlays_.GetSelectionVertices() != 0)) {
    renderer.DrawScreenText(
        context, 20, 20,
        platform::CFormat("Selection: %d tris, %d verts", overlays_.GetSelectionTriangles(),
                          overlays_.GetSelectionVertices()));
  }
  if (renderer.DrawsToScreen(context)) {
    frame.ClearOneFrameRequest();
    if (IsWalkthroughRunning() && walkthrough_.IsRecordingMovie() &&
        !renderer.IsIdPass(context) && !renderer.IsOverlayCheck(context)) {
      walkthrough_.MarkMovieFrameDrawn();
    }
  }
}

void Scene::DrawOverlays(RenderContext& context) {
  SceneRenderer& renderer = GetSceneRenderer();
  if (IsWalkthroughRunning() && GetSceneFrame().GetWalkthroughType() == 2) {
    if (Control* tool = tools_.LiveTool()) tool->Draw(&context);
    return;
  }
  // Forget a tool that was ended elsewhere (its class no longer counts).
  tools_.LiveTool();
  if (!IsWalkthroughRunning()) {
    if (!IsSubObjectMode()) {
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
  if (Control* tool = tools_.GetTool()) tool->Draw(&context);
  renderer.FlushDeferred(context);

  overlays_.Draw(context, renderer);
}

// ---- The property panel.

void Scene::UpdatePropertyPanel() {
  SceneFrame& frame = GetSceneFrame();
  Control* tool = tools_.LiveTool();
  SceneToolHooks* hooks = GetSceneToolHooks();
  // A tool that works on something else keeps the panel and only refreshes
  // its values. Without a tool nothing else is being worked on: the panel
  // follows the selection.
  if (tool && (!hooks || !hooks->UsesSelection(*tool))) {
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
    flags_.SetSubObjectMode(false);
    frame.ShowPanel(mixed ? PanelRequest::Mixed(objects) : PanelRequest::Empty());
  }
  tools_.SyncToolWithEditMode();
}
