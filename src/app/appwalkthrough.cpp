#include "app/appwalkthrough.h"

#include <QString>
#include <memory>

#include "app/progressdlg.h"
#include "app/settings.h"
#include "app/view.h"
#include "render/environment/corona.h"
#include "render/environment/effect.h"
#include "render/environment/lmapmgr.h"
#include "render/environment/skybox.h"
#include "render/environment/soundsystem.h"
#include "render/water.h"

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

bool gInstalled = false;

}  // namespace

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
  RefreshWalkthroughSettings();
}

void RemoveAppWalkthroughServices() {
  if (!gInstalled) return;
  gInstalled = false;
  GetSoundSystem().Shutdown();
  SetSoundVolumeSource({});
  SetSkySwitchFunction(nullptr);
  SetBakeProgressFactory({});
  SetEffectConditionSource(nullptr);
  if (&GetSkyboxEnvironment() == &TheSkyEnvironment()) SetSkyboxEnvironment(nullptr);
}
