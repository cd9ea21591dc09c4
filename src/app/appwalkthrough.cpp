#include "app/appwalkthrough.h"

#include <QString>
#include <memory>

#include "app/progressdlg.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/controltable.h"
#include "core/objectiterator.h"
#include "core/scene.h"
#include "objects/general/livewalkcamera.h"
#include "render/environment/corona.h"
#include "render/environment/effect.h"
#include "render/environment/lightbake.h"
#include "render/environment/skybox.h"
#include "render/environment/sound.h"
#include "render/environment/soundeffect.h"
#include "render/environment/soundsystem.h"
#include "render/environment/wildlife.h"
#include "render/water.h"
#include "tools/panoramatool.h"

namespace {

class AppSkyboxEnvironment final : public SkyboxEnvironment {
 public:
  int GetTimeOfDay() const override {
    const Settings* settings = GetSettings();
    return settings ? settings->timeOfDay : SkyboxEnvironment::GetTimeOfDay();
  }
  SkyPreset GetPreset(int index) const override {
    const Settings* settings = GetSettings();
    if (!settings || index < 0 || index >= Settings::kTimeOfDayCount) return SkyboxEnvironment::GetPreset(index);
    const TimeOfDayPreset& preset = settings->timeOfDayPresets[static_cast<size_t>(index)];
    if (preset.name.isEmpty()) return SkyboxEnvironment::GetPreset(index);
    SkyPreset sky;
    sky.name = preset.name;
    sky.pictureExtension = preset.pictureExtension;
    sky.daylight = preset.daylight;
    sky.night = preset.night;
    return sky;
  }
  float GetCompassAngle() const override {
    const Settings* settings = GetSettings();
    return settings ? settings->compassAngle : 0.0f;
  }
  Point3 GetSunDirection() const override {
    const Settings* settings = GetSettings();
    return settings ? settings->GetSunDirection() : SkyboxEnvironment::GetSunDirection();
  }
  Point3 GetEyePosition() const override {
    const View* view = GetView();
    return view ? view->GetSlot(view->GetActiveSlot()).eye : Point3();
  }
};

AppSkyboxEnvironment& TheSkyEnvironment() {
  static AppSkyboxEnvironment environment;
  return environment;
}

}  // namespace

void RefreshWalkthroughSettings() {
  const Settings* settings = GetSettings();
  if (!settings) return;
  GetGlowSettings().coronas = settings->coronas;
  WaterSettings& water = GetWaterSettings();
  water.improvedWater = settings->UseImprovedWater();
  water.fadeStart = settings->improvedWaterFadeStart;
  water.fadeEnd = settings->improvedWaterFadeEnd;
}

namespace {

// Lights only at the times of day without daylight; fire as the design says.
EffectConditions CurrentConditions() {
  EffectConditions conditions;
  if (const Settings* settings = GetSettings()) {
    const int index = settings->timeOfDay;
    if (index >= 0 && index < Settings::kTimeOfDayCount) {
      conditions.daylight = settings->timeOfDayPresets[static_cast<size_t>(index)].daylight;
    }
    conditions.fireEnabled = settings->fireEnabled;
  }
  RefreshWalkthroughSettings();
  return conditions;
}

// The bake's progress in the program's progress dialog, cancellable.
class DialogBakeProgress final : public BakeProgress {
 public:
  explicit DialogBakeProgress(const QString& title) { dialog_.Show(title, &cancelled_); }
  void SetCaption(const QString& caption) override { dialog_.SetMessage(caption); }
  void SetRange(int, int high) override { dialog_.SetRange(high); }
  void SetPos(int position) override { dialog_.SetPos(position); }
  void PumpMessages() override { dialog_.PumpMessages(); }
  bool IsCancelled() const override { return cancelled_ || dialog_.IsCanceled(); }

 private:
  bool cancelled_ = false;
  ProgressDlg dialog_;
};

void SwitchSky(const TimeOfDayPreset&) {
  if (const Settings* settings = GetSettings()) SetSceneSky(settings->timeOfDay);
}

// ---- What the walkthrough tools ask of the environment.

class AppWalkthroughServices final : public WalkthroughServices {
 public:
  // The ambient sound plays at full volume (the sound system's volume
  // setting scales it).
  static constexpr int kAmbientVolume = 100;

  // A sound effect made through the control table plays the sound looping
  // and is attached to the scene's effects with the tool as owner. Nothing
  // without a scene, a control table or the sound effect's class.
  void PlayAmbientSound(Control& owner, const QString& sound) override;
  // Every camera path of the scene is marked as not followed; the one
  // listed under the name (ignoring case) gives its preview pose's eye.
  bool FindWalkthroughCamera(const QString& name, Point3& eye) override;
  // A piece of fish food thrown from the eye.
  void LaunchFishFood(const Point3& position, const Point3& velocity) override {
    ThrowFishFood(position, velocity);
  }
};

AppWalkthroughServices& TheWalkthroughServices() {
  static AppWalkthroughServices services;
  return services;
}

bool gInstalled = false;

}  // namespace

void AppWalkthroughServices::PlayAmbientSound(Control& owner, const QString& sound) {
  Scene* scene = GetScene();
  ControlTable* table = ControlTable::Current();
  if (scene == nullptr || table == nullptr || sound.isEmpty()) return;
  Control* control = table->CreateControl(SoundEffect::kClassId);
  auto* effect = dynamic_cast<SoundEffect*>(control);
  if (effect == nullptr) {
    if (control != nullptr) table->DestroyControl(control);
    return;
  }
  // A name of the ambient list lies in the ambient folder; the preset's
  // sound is a full data path. Either is read through the data folders.
  effect->Play(AmbientSoundPath(sound), kAmbientVolume, 0.0f, true);
  // The scene's list owns it from here: it ends with the walkthrough's
  // effects, or with its owner's.
  scene->Walkthrough().AttachEffect(effect, &owner);
}

bool AppWalkthroughServices::FindWalkthroughCamera(const QString& name, Point3& eye) {
  // The walk stands at one place: no path is followed.
  SceneObjectIterator it;
  while (LivewalkCamera* camera = NextLivewalkCamera(it)) camera->SetActive(false);
  std::vector<ControlRef> cameras;
  ListCamerasByName(cameras);
  const int found = FindCameraByName(cameras, name);
  if (found < 0) return false;
  const auto* camera = cameras[static_cast<size_t>(found)].GetObject<LivewalkCamera>();
  if (camera == nullptr) return false;
  // Where the camera model stands on the path in the editor.
  eye = camera->GetCameraPose(-1);
  return true;
}

void InstallAppWalkthroughServices() {
  if (gInstalled) return;
  gInstalled = true;
  SetSkyboxEnvironment(&TheSkyEnvironment());
  SetEffectConditionSource(&CurrentConditions);
  SetBakeProgressFactory(
      [](const QString& title) -> std::unique_ptr<BakeProgress> {
        return std::make_unique<DialogBakeProgress>(title);
      });
  SetSkySwitchFunction(&SwitchSky);
  SetSoundVolumeSource([] {
    const Settings* settings = GetSettings();
    return settings ? settings->soundVolume : 10;
  });
  SetWalkthroughServices(&TheWalkthroughServices());
  RefreshWalkthroughSettings();
}

void RemoveAppWalkthroughServices() {
  if (!gInstalled) return;
  gInstalled = false;
  if (&GetWalkthroughServices() == &TheWalkthroughServices()) SetWalkthroughServices(nullptr);
  GetSoundSystem().Shutdown();
  SetSoundVolumeSource({});
  SetSkySwitchFunction(nullptr);
  SetBakeProgressFactory({});
  SetEffectConditionSource(nullptr);
  if (&GetSkyboxEnvironment() == &TheSkyEnvironment()) SetSkyboxEnvironment(nullptr);
}
