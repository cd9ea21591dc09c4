#include "app/appenvironment.h"

#include <QApplication>
#include <cmath>

#include "app/app.h"
#include "app/appwin.h"
#include "app/livewalkwin.h"
#include "app/viewport.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/controltable.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "objects/general/livewalkcamera.h"
#include "render/environment/effect.h"
#include "render/environment/fireeffect.h"
#include "render/environment/lighteffect.h"
#include "render/environment/livewalkstate.h"
#include "render/environment/lightbake.h"
#include "render/environment/skybox.h"
#include "app/appwalkthrough.h"
#include "render/environment/particleemitter.h"
#include "render/environment/soundsystem.h"
#include "render/environment/waterrippleemitter.h"
#include "render/environment/wildlife.h"
#include "util/appservices.h"
#include "platform/stringtable.h"
#include "objects/general/accessory.h"
#include "objects/plan/cadobject.h"
#include "objects/plants/cadplantlegend.h"
#include "objects/plants/plantdefaults.h"
#include "objects/plants/renderplantsymbols.h"

namespace {

class AppSceneEnvironment : public SceneEnvironment {
 public:
  // The plant defaults of the custom-data folder, read when a scene is made.
  void LoadPlantDefaults() override { GetPlantDefaults().Load(); }
  bool LoadEffectLibrary() override { return GetSceneEffectLibrary().Load(); }
  void InitSystemObject(Object& object) override {
    if (auto* sky = dynamic_cast<Skybox*>(&object)) sky->LoadFaces();
  }
  // The scene's plant registry keeps the plan-symbol renderer's list.
  void AddPlantSymbol(Object& renderer, Object& plant) override {
    EnqueuePlantSymbol(renderer, plant);
  }
  void RemovePlantSymbol(Object& renderer, Object& plant) override {
    DequeuePlantSymbol(renderer, plant);
  }
  void UpdatePlantSymbol(Object& renderer, Object& plant) override {
    RepositionPlantSymbol(renderer, plant);
  }
  // A plant change moves every plant legend's refresh 2 seconds ahead.
  void RefreshLegend(Object& legend) override {
    if (auto* table = dynamic_cast<CadPlantLegend*>(&legend)) table->ScheduleRefresh();
  }
  // A pending table waits for the scene's deferred rebuild, which builds
  // it when it runs.
  void PostponeLegend(Object& legend) override {
    auto* table = dynamic_cast<CadPlantLegend*>(&legend);
    if (table && table->IsRefreshPending()) table->ScheduleRefresh();
  }
  bool RunLegendRefresh(Object& legend) override {
    auto* table = dynamic_cast<CadPlantLegend*>(&legend);
    if (!table || !table->IsRefreshPending() || table->IsHidden()) return false;
    table->Rebuild();
    return !table->IsRefreshPending();
  }
  bool IsMouseHeld() const override { return QApplication::mouseButtons() != Qt::NoButton; }
  // Placement snaps a new accessory to the snap points of the accessories
  // already in the design: the scene reads each one's model through here.
  bool GetAccessoryModel(Object& accessory, QString& fileName, BoundingBox& bounds,
                         Matrix4& transform) override {
    return GetAccessorySnapModel(accessory, fileName, bounds, transform);
  }

  // ---- The walkthrough start.

  LivewalkOptions GetLivewalkOptions() const override {
    LivewalkOptions options;
    RefreshWalkthroughSettings();
    const Settings* settings = GetSettings();
    if (!settings) return options;
    options.walkthroughType = settings->lwType;
    options.cameraName = settings->lwCameraName;
    options.shadowQuality = settings->shadowQuality;
    options.fullScreen = settings->fullScreenLivewalk;
    options.wildlifeAmount = settings->wildlifeAmt;
    options.timeOfDay = settings->timeOfDay;
    options.improvedWater = settings->UseImprovedWater();
    options.sunDirection = settings->GetSunDirection();
    options.sunColour = settings->GetSunColor();
    options.ambientColour = settings->GetAmbientColor();
    return options;
  }
  void SetWalkthroughType(int type) override {
    if (Settings* settings = GetSettings()) settings->lwType = type;
  }
  void InitSound() override {
    if (!SoundSystem::HasDevice()) GetSoundSystem().Init();
  }
  bool PushWalkthroughView(int id) override {
    View* view = GetView();
    if (!view) return false;
    const int before = view->GetHistoryDepth();
    view->PushSlotToHistory(View::kSlotPerspective, false, id);
    return view->GetHistoryDepth() > before;
  }
  Object* FindCameraPath(const QString& name, std::vector<Object*>& listed) override {
    std::vector<ControlRef> cameras;
    ListCamerasByName(cameras);
    for (const ControlRef& ref : cameras) {
      if (Object* camera = ref.GetObject<Object>()) listed.push_back(camera);
    }
    const int found = FindCameraByName(cameras, name);
    return found >= 0 ? cameras[static_cast<size_t>(found)].GetObject<Object>() : nullptr;
  }
  void SetCameraPathActive(Object& camera, bool on) override {
    if (auto* path = dynamic_cast<LivewalkCamera*>(&camera)) path->SetActive(on);
  }
  // The manager is made through the registry and destroyed at once; a
  // program without its class builds no lightmaps.
  bool BuildLightmaps(const LightmapRequest& request, ProgressDlg*) override {
    ControlTable* table = ControlTable::Current();
    Control* control = table ? table->CreateControl(kClassLMapMgr) : nullptr;
    auto* manager = dynamic_cast<LightmapManager*>(control);
    if (!manager) {
      if (control) table->DestroyControl(control);
      return true;
    }
    LightingSetup setup;
    setup.shadowQuality = request.mode;
    setup.sunDirection = request.sunDirection;
    setup.sunColour = request.sunColour;
    setup.ambientColour = request.ambientColour;
    manager->SetLighting(setup);
    const bool built = manager->Build(platform::LoadString(request.titleId));
    table->DestroyControl(manager);
    return built;
  }

  // ---- The running effects.

  void UpdateEffects() override {
    GetSceneEffectList().Update();
    FollowCamera();
  }
  void ClearEffects() override { GetSceneEffectList().Clear(); }
  void MuteEffects() override { GetSoundSystem().MuteEffects(); }
  void UnmuteEffects() override { GetSoundSystem().UnmuteEffects(); }
  Effect* AddEffect(const QString& name, const Point3& position, const Point3& direction,
                    const Control* owner) override {
    return AddSceneEffect(name, position, direction, owner);
  }
  void AttachEffect(Effect& effect, const Control* owner) override {
    AttachSceneEffect(&effect, owner);
  }
  void RemoveEffectsOf(const Control* owner) override {
    GetSceneEffectList().RemoveEffectsOf(owner);
  }
  void RemoveEffect(Effect& effect) override { GetSceneEffectList().Remove(&effect); }

  // ---- The walkthrough's birds, butterflies and fish.

  void ResetAnimals() override { ResetWildlife(); }
  void SpawnButterflies(int count, std::vector<Object*>& out) override {
    ::SpawnButterflies(count, out);
  }
  void SpawnBirds() override { ::SpawnBirds(GetLivewalkOptions().wildlifeAmount); }
  void DeleteAnimals() override { DeleteWildlife(); }

  // ---- The screen.

  // The walkthrough takes the view's input from its start (full screen
  // comes last in the start) and gives it back with the walkthrough state
  // at the stop.
  void SetFullscreen(bool on) override {
    if (on) {
      Attach();
      window_.ShowAtLivewalkSize();
    } else {
      window_.Hide();
    }
  }
  // The reflecting water's passes, drawn through the scene.
  void CreateWalkthroughState() override {
    state_ = std::make_unique<LivewalkState>();
    state_->SetSceneRenderer([](RenderContext& context) {
      if (Scene* scene = GetScene()) scene->Render(context);
    });
    if (const Settings* settings = GetSettings()) state_->SetFieldOfView(settings->perspFov);
  }
  bool HasWalkthroughState() const override { return state_ != nullptr; }
  void OnDeviceLost() override {
    if (state_) state_->ReleaseAll();
  }
  void ReleaseWalkthroughState() override {
    if (state_) {
      state_->Release();
      state_.reset();
    }
    const Scene* scene = GetScene();
    if (scene && scene->IsWalkthroughRunning()) {
      // The start releases an old state before it makes its own: the walk
      // takes the input from here on.
      Attach();
    } else {
      window_.Detach();
    }
  }

  LivewalkWin& Window() { return window_; }

 private:
  void Attach() {
    App* app = App::Get();
    View* view = GetView();
    if (!app || !view || !view->GetViewport()) return;
    window_.Attach(app->GetMainFrame(), view->GetViewport(), &app->GetInputDispatcher());
  }
  // The listener stands at the eye of the view's active camera, facing its
  // target.
  static void FollowCamera() {
    const View* view = GetView();
    if (!view) return;
    const CameraSlot& slot = view->GetSlot(view->GetActiveSlot());
    Point3 front = slot.target - slot.eye;
    const float length = std::sqrt(front.x * front.x + front.y * front.y + front.z * front.z);
    if (length <= 0.0f) return;
    front = Point3(front.x / length, front.y / length, front.z / length);
    GetSoundSystem().SetListener(slot.eye, front, Point3(0.0f, 1.0f, 0.0f));
  }

  LivewalkWin window_;
  std::unique_ptr<LivewalkState> state_;
};

void ScheduleSceneRebuild() {
  if (Scene* scene = GetScene()) scene->DeferredRebuild().Schedule();
}

AppSceneEnvironment& TheEnvironment() {
  static AppSceneEnvironment environment;
  return environment;
}

}  // namespace

void InstallAppSceneEnvironment() {
  if (&GetSceneEnvironment() != &TheEnvironment()) SetSceneEnvironment(&TheEnvironment());
  SceneWalkthrough::SetLivewalkStarter(&SceneWalkthrough::StartLivewalkFor);
  // The plan annotations and the placement tools ask for the scene's
  // deferred rebuild through the model's scheduler.
  SetPlanRebuildScheduler(&ScheduleSceneRebuild);
}

void RemoveAppSceneEnvironment() {
  TheEnvironment().Window().Detach();
  if (&GetSceneEnvironment() == &TheEnvironment()) SetSceneEnvironment(nullptr);
  SceneWalkthrough::SetLivewalkStarter(nullptr);
  // A registration that came after ours stays.
  const PlanRebuildScheduler previous = SetPlanRebuildScheduler(nullptr);
  if (previous != &ScheduleSceneRebuild) SetPlanRebuildScheduler(previous);
}

LivewalkWin* GetLivewalkWin() {
  return &GetSceneEnvironment() == &TheEnvironment() ? &TheEnvironment().Window() : nullptr;
}
