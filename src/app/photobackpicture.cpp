#include "app/photobackpicture.h"

#include <memory>

#include "app/app.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/scene.h"
#include "core/scenebackpicture.h"
#include "geometry/point.h"
#include "objects/terrain/terrain.h"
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
  Texture* GetPicture(const QString& path) override {
    App* app = App::Get();
    if (!app) return BackPictureHost::GetPicture(path);
    return app->GetTexture(path, App::kTextureUncompressed | App::kTexturePadded);
  }
  void SetPrintScales(float world, float paper) override {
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
    return settings == nullptr || settings->GetBackPicture().enabled;
  }
  void SetBackPicture(bool enabled, const QString& path) override {
    if (Settings* settings = GetSettings()) settings->SetBackPicture({enabled, path});
  }
  void SetPhotoTimeOfDay(int preset) override {
    if (Settings* settings = GetSettings()) settings->SetPhotoTimeOfDay(preset);
  }
  int GetPhotoTimeOfDay() const override {
    const Settings* settings = GetSettings();
    return settings ? settings->photoTimeOfDay : 0;
  }
  bool UseImprovedWater() const override {
    const Settings* settings = GetSettings();
    return settings != nullptr && settings->UseImprovedWater();
  }
};

AppScenePhotoSettings& TheScenePhotoSettings() {
  static AppScenePhotoSettings settings;
  return settings;
}

ScenePhotoSettings*& PreviousScenePhotoSettings() {
  static ScenePhotoSettings* previous = nullptr;
  return previous;
}

}  // namespace photobackpicture_detail

void InstallPhotoBackPicture() {
  namespace detail = photobackpicture_detail;
  InstallBackPictureFactory(std::make_shared<detail::AppBackPictureHost>());
  detail::PreviousScenePhotoSettings() = SetScenePhotoSettings(&detail::TheScenePhotoSettings());
}

void UninstallPhotoBackPicture() {
  namespace detail = photobackpicture_detail;
  InstallBackPictureFactory(nullptr);
  SetScenePhotoSettings(detail::PreviousScenePhotoSettings());
  detail::PreviousScenePhotoSettings() = nullptr;
}
