/*
 * Connects the scene's background picture and photo options to the application's settings, texture
 * manager, terrain and view. Two adapter classes do the forwarding. They keep no state and ask for
 * the settings, scene or view again on each call, so a missing one leads to a fallback value or a
 * skipped action. InstallPhotoBackPicture puts both in place and remembers the photo settings
 * registered before; UninstallPhotoBackPicture puts those back.
 */
#include "app/photobackpicture.h"

#include <QFileInfo>
#include <memory>

#include "app/app.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/filemgr.h"
#include "core/scene.h"
#include "core/scenebackpicture.h"
#include "geometry/point.h"
#include "objects/terrain/terrain.h"
#include "platform/messagebox.h"
#include "render/backpicture.h"

namespace photobackpicture_detail {

class AppBackPictureHost final : public BackPictureHost {
 public:
  bool IsEnabled() const override {
    const Settings* settings = GetSettings();
    return settings && settings->GetBackPicture().enabled;
  }
  QString PicturePath() const override {
    const Settings* settings = GetSettings();
    return settings ? settings->GetBackPicture().path : QString();
  }
  // A picture that cannot be read is not put in the default picture's
  // place: the user is told which one and why, and the picture shown so
  // far stays, with the design's size.
  Texture* GetPicture(const QString& path) override {
    App* app = App::Get();
    // Without an application there is no texture manager and no message box, so the base class
    // supplies the picture.
    if (!app) return BackPictureHost::GetPicture(path);
    const QString real = NormalizeConfinedPath(path);
    // An empty reason means the path passed both tests. The file is looked up just when the path
    // resolved, so the message names one cause.
    QString reason;
    if (real.isEmpty()) {
      reason = QStringLiteral(
          "it lies outside the folders pictures are read from (the program's data folder and "
          "the Custom Data folder)");
    } else if (!QFileInfo(real).isFile()) {
      reason = QStringLiteral("the file does not exist");
    }
    if (reason.isEmpty()) {
      return app->Resources().GetTexture(
          path, AppResources::kTextureUncompressed | AppResources::kTexturePadded);
    }
    const QString message = QStringLiteral("The background picture \"%1\" cannot be used: %2.")
                                .arg(path, reason);
    app->Log(message);
    app->MessageBoxText(message, platform::kMbOk | platform::kMbIconWarning);
    return nullptr;
  }
  void SetPrintScales(float world, float paper) override {
    // Both scales are stored together; without settings they are dropped.
    if (Settings* settings = GetSettings()) {
      settings->printScaleWorld = world;
      settings->printScalePaper = paper;
    }
  }
  void SetDrawingSize(const Point2& size) override {
    if (Settings* settings = GetSettings()) settings->drawingSize = size;
  }
  Point2 GetDrawingExtent() const override {
    const Settings* settings = GetSettings();
    return settings ? settings->GetDrawingExtent() : Point2();
  }
  void SetTerrainLot(const Point2& extent) override {
    Scene* scene = GetScene();
    // The cast gives null for a missing terrain as well as for one of another class, and the lot
    // size is then left alone.
    if (auto* terrain = scene ? dynamic_cast<Terrain*>(scene->GetTerrain()) : nullptr) {
      terrain->SetLotSize(extent.x, extent.y);
    }
  }
  void ZoomViewsToTerrain() override {
    if (View* view = GetView()) view->ZoomToExtents(true);
  }
  void SetModified() override {
    if (Scene* scene = GetScene()) scene->SetModified();
  }
};

// What the scene asks of the design settings in the photo edition.
class AppScenePhotoSettings final : public ScenePhotoSettings {
 public:
  bool IsBackPictureEnabled() const override {
    const Settings* settings = GetSettings();
    // Missing settings count as enabled here, whereas AppBackPictureHost::IsEnabled answers false
    // in that case.
    return settings == nullptr || settings->GetBackPicture().enabled;
  }
  void SetBackPicture(bool enabled, const QString& path) override {
    // The whole record is replaced, so the switch and the path change together.
    if (Settings* settings = GetSettings()) settings->SetBackPicture({enabled, path});
  }
  void SetPhotoTimeOfDay(int preset) override {
    if (Settings* settings = GetSettings()) settings->SetPhotoTimeOfDay(preset);
  }
  int GetPhotoTimeOfDay() const override {
    const Settings* settings = GetSettings();
    // The fallback 0 is the value the environment dialog uses for day.
    return settings ? settings->photoTimeOfDay : 0;
  }
  bool UseImprovedWater() const override {
    const Settings* settings = GetSettings();
    return settings != nullptr && settings->UseImprovedWater();
  }
};

// A function-local static is built on first use and lives until the program ends, so the address
// registered at installation stays valid.
AppScenePhotoSettings& TheScenePhotoSettings() {
  static AppScenePhotoSettings settings;
  return settings;
}

// Returns a reference to the pointer itself, so that installing and uninstalling can both assign
// to the one slot.
ScenePhotoSettings*& PreviousScenePhotoSettings() {
  static ScenePhotoSettings* previous = nullptr;
  return previous;
}

}  // namespace photobackpicture_detail

// Pair this with UninstallPhotoBackPicture: there is a single slot for the earlier settings, and a
// second installation overwrites it.
void InstallPhotoBackPicture() {
  namespace detail = photobackpicture_detail;
  InstallBackPictureFactory(std::make_shared<detail::AppBackPictureHost>());
  detail::PreviousScenePhotoSettings() = SetScenePhotoSettings(&detail::TheScenePhotoSettings());
}

void UninstallPhotoBackPicture() {
  namespace detail = photobackpicture_detail;
  InstallBackPictureFactory(nullptr);
  // The earlier settings must be registered again before the slot is cleared, or they would be
  // lost. If there were none, null is registered.
  SetScenePhotoSettings(detail::PreviousScenePhotoSettings());
  detail::PreviousScenePhotoSettings() = nullptr;
}
