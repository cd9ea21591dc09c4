/*
 * Connects the plan objects to the running program: their fonts, the compass fields, the placing
 * of the compass on a reset and the making of a symbol holder. InstallPlanServices registers small
 * adapters and remembers what most of them replaced; UninstallPlanServices puts that back. The
 * adapters look up the App, the current Settings or the control table when they are called, so
 * they can be registered before those exist.
 */
#include "app/planservices.h"

#include "app/app.h"
#include "app/settings.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/scenehooks.h"
#include "objects/plan/compass.h"
#include "objects/plan/planfonts.h"

namespace {

// The App's font list; the bare list ("Arial" at 0) before the App exists.
class AppPlanFonts final : public PlanFonts {
 public:
  int FindFont(const QString& name, const QString& fallback) const override {
    const App* app = App::Get();
    return app ? app->FindFont(name, fallback) : 0;
  }
  QString GetFontName(int index) const override {
    const App* app = App::Get();
    // Without an App each index gives the same name, in step with FindFont, which then answers 0
    // for each name.
    return app ? app->GetFontName(index) : QStringLiteral("Arial");
  }
};

// The compass fields of one Settings object.
class SettingsCompass final : public CompassSettings {
 public:
  // Keeps only a reference, so the Settings must outlive this object. PlaceCompassOnReset meets
  // that by using it as a local for a single call.
  explicit SettingsCompass(Settings& settings) : settings_(settings) {}
  Point3 GetPosition() const override { return settings_.compassPos; }
  void SetPosition(const Point3& position) override { settings_.compassPos = position; }
  float GetSize() const override { return settings_.compassSize; }
  void SetSize(float size) override { settings_.compassSize = size; }
  float GetAngle() const override { return settings_.compassAngle; }
  void SetAngle(float degrees) override { settings_.compassAngle = degrees; }
  Point2 GetDrawingExtent() const override { return settings_.GetDrawingExtent(); }
  bool IsRunFlagOn() const override { return settings_.GetRunFlag(); }
  bool IsRenderingHighRes() const override { return settings_.renderingHighRes; }

 private:
  Settings& settings_;
};

// The compass fields of the current Settings (GetSettings); while there
// are none, the values of a reset and nothing is kept.
class CurrentSettingsCompass final : public CompassSettings {
 public:
  Point3 GetPosition() const override {
    // Asked anew in each method and never stored, so a change of the current Settings needs no new
    // registration.
    const Settings* settings = GetSettings();
    return settings ? settings->compassPos : Point3();
  }
  void SetPosition(const Point3& position) override {
    if (Settings* settings = GetSettings()) settings->compassPos = position;
  }
  float GetSize() const override {
    const Settings* settings = GetSettings();
    return settings ? settings->compassSize : 1.0f;
  }
  void SetSize(float size) override {
    if (Settings* settings = GetSettings()) settings->compassSize = size;
  }
  float GetAngle() const override {
    const Settings* settings = GetSettings();
    return settings ? settings->compassAngle : 0.0f;
  }
  void SetAngle(float degrees) override {
    if (Settings* settings = GetSettings()) settings->compassAngle = degrees;
  }
  Point2 GetDrawingExtent() const override {
    const Settings* settings = GetSettings();
    return settings ? settings->GetDrawingExtent() : Point2();
  }
  bool IsRunFlagOn() const override {
    const Settings* settings = GetSettings();
    return settings && settings->GetRunFlag();
  }
  bool IsRenderingHighRes() const override {
    const Settings* settings = GetSettings();
    return settings && settings->renderingHighRes;
  }
};

// The scene's symbol holder for a new design: a plan symbol made through the
// creator registry by class id.
Control* MakeSymbolHolder() {
  // Without a current table the result is null, so the caller has to be ready for no holder.
  ControlTable* table = ControlTable::Current();
  return table ? table->CreateControl(kClassCadSymbol) : nullptr;
}

// A settings reset puts the compass beside the drawing again.
void PlaceCompassOnReset(Settings& settings) {
  // Works on the Settings handed in, which need not be the one GetSettings returns; the registered
  // compass adapter could reach only the latter.
  SettingsCompass compass(settings);
  ResetCompassPlacement(compass);
}

// The adapters are registered by address, so they live together in one heap object that stays put
// until uninstalling. The placement function has no previous value here: it is simply cleared at
// the end.
struct Registration {
  AppPlanFonts fonts;
  CurrentSettingsCompass compass;
  PlanFonts* previousFonts = nullptr;
  CompassSettings* previousCompass = nullptr;
  SymbolHolderMaker previousSymbolHolderMaker = nullptr;
};

// Also serves as the mark of being installed: null means that nothing is registered.
Registration* gRegistration = nullptr;

}  // namespace

void InstallPlanServices() {
  // A second call must change nothing. It would otherwise record our own adapters as the previous
  // ones, and uninstalling would put back pointers to a deleted object.
  if (gRegistration) return;
  gRegistration = new Registration;
  gRegistration->previousFonts = SetPlanFonts(&gRegistration->fonts);
  gRegistration->previousCompass = SetCompassSettings(&gRegistration->compass);
  SetCompassPlacementFunction(&PlaceCompassOnReset);
  gRegistration->previousSymbolHolderMaker = SetSymbolHolderMaker(&MakeSymbolHolder);
}

void UninstallPlanServices() {
  if (!gRegistration) return;
  // Undone in the reverse order of installing. The delete has to come last, because until then the
  // registered pointers lead into gRegistration.
  SetSymbolHolderMaker(gRegistration->previousSymbolHolderMaker);
  SetCompassPlacementFunction(nullptr);
  SetCompassSettings(gRegistration->previousCompass);
  SetPlanFonts(gRegistration->previousFonts);
  delete gRegistration;
  // Back to null, so that the services can be installed again and a repeated uninstall does
  // nothing.
  gRegistration = nullptr;
}
