// The time-of-day presets: the six lighting moods of a design with their
// options.ini colours, the environment maps and sky of the preset in use,
// the sun queries, the photo light presets and the ambient-sound choices.

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/settings.h"
#include "core/filemgr.h"
#include "core/scene.h"
#include "geometry/matrix4.h"
#include "render/cubetexture.h"
#include "render/texture.h"
#include "render/water.h"
#include "util/edition.h"
#include "util/paths.h"

namespace {

SkySwitchFunction g_skySwitch = nullptr;

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr int kDefaultTimeOfDay = 1;

const QString kAmbientSoundFolder = QStringLiteral("data\\sound\\ambient\\");

// One row of the preset table.
struct PresetValues {
  const char* name;
  const char* extension;
  float sunAngle;  // degrees
  bool daylight;
  bool night;
  Point3 ambient;
  Point3 sun;
  const char* sound;  // file name in the ambient-sound folder
  float lightLevel;
  float rampStart;
  float rampEnd;
  float rampFloor;
};

// Sunrise and sunset are warm and low, the day presets bright and neutral;
// in the evening the lights carry the scene.
const PresetValues kPresets[SettingsFields::kTimeOfDayCount] = {
    {"sunrise", "jpg", 25.0f, false, false, {0.17f, 0.15f, 0.15f}, {0.6f, 0.5f, 0.5f},
     "morning birds.wav", 1.0f, 0.0f, 0.8f, 0.0f},
    {"morning", "jpg", 45.0f, true, false, {0.4f, 0.4f, 0.4f}, {0.6f, 0.6f, 0.6f},
     "morning birds.wav", 0.0f, 0.05f, 0.925f, 0.0f},
    {"noon", "jpg", 89.0f, true, false, {0.4f, 0.4f, 0.4f}, {0.6f, 0.6f, 0.6f}, "country.wav",
     0.0f, 0.05f, 0.925f, 0.0f},
    {"afternoon", "jpg", 135.0f, true, false, {0.4f, 0.4f, 0.4f}, {0.6f, 0.6f, 0.6f},
     "wind bell.wav", 0.0f, 0.05f, 0.925f, 0.0f},
    {"sunset", "jpg", 155.0f, false, false, {0.17f, 0.15f, 0.15f}, {0.6f, 0.5f, 0.5f},
     "bird chimes.wav", 1.0f, 0.0f, 0.8f, 0.0f},
    {"evening", "png", 135.0f, false, true, {0.2f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f}, "frogs.wav",
     1.0f, 0.05f, 0.9f, 0.05f},
};

// A colour component limited to 0..1; a value that is no number keeps the
// built-in one.
float ColorComponent(float value, float builtIn) {
  if (std::isnan(value)) return builtIn;
  return std::clamp(value, 0.0f, 1.0f);
}

Point3 ColorOption(const QString& key, const Point3& builtIn) {
  const Point3 read = ReadOptionVector(key, builtIn);
  return Point3(ColorComponent(read.x, builtIn.x), ColorComponent(read.y, builtIn.y),
                ColorComponent(read.z, builtIn.z));
}

// The cube map of the stored path when its own file loaded; a cube that
// fell back to the default picture is not held, so the renderer goes
// without it.
CubeTexture* LoadedCubeMap(App& app, const QString& path) {
  CubeTexture* cube = app.Resources().GetCubeTexture(path);
  if (!cube) return nullptr;
  cube->Use();
  return cube->IsLoadedFromOwnFile() ? cube : nullptr;
}

}  // namespace

void SetSkySwitchFunction(SkySwitchFunction function) { g_skySwitch = function; }

TimeOfDayPreset::TimeOfDayPreset(const QString& name, const QString& pictureExtension,
                                 float sunAngleDegrees, bool daylight, bool night,
                                 const Point3& ambientColor, const Point3& sunColor,
                                 const QString& sound, float lightLevel, float rampStart,
                                 float rampEnd, float rampFloor)
    : name(name),
      pictureExtension(pictureExtension),
      sunAngle(sunAngleDegrees * kRadiansPerDegree),
      daylight(daylight),
      night(night),
      ambientColor(ambientColor),
      sunColor(sunColor),
      sound(sound),
      lightLevel(lightLevel),
      rampStart(rampStart),
      rampEnd(rampEnd),
      rampFloor(rampFloor) {
  // The light comes along -x turned about z by the sun's angle: low in the
  // east at sunrise, overhead at noon, low in the west at sunset.
  Matrix4 rotation;
  rotation.SetIdentity();
  rotation.RotateZ(sunAngle);
  sunDirection = TransformNormal(Point3(-1.0f, 0.0f, 0.0f), rotation);
  sunDirection.Normalize();
}

// ---------------------------------------------------------------------------
// The preset table

void Settings::BuildTimeOfDayPresets() {
  presetTableBuilt_ = true;
  BuildAmbientSoundList();
  for (int i = 0; i < kTimeOfDayCount; ++i) {
    const PresetValues& row = kPresets[i];
    timeOfDayPresets[i] = TimeOfDayPreset(
        QLatin1String(row.name), QLatin1String(row.extension), row.sunAngle, row.daylight,
        row.night, row.ambient, row.sun, kAmbientSoundFolder + QLatin1String(row.sound),
        row.lightLevel, row.rampStart, row.rampEnd, row.rampFloor);
  }
  // The machine's own colours for a preset: "Env_<name>_A" (ambient) and
  // "Env_<name>_D" (sun) as "r,g,b".
  for (TimeOfDayPreset& preset : timeOfDayPresets) {
    const QString prefix = QStringLiteral("Env_") + preset.name;
    preset.ambientColor = ColorOption(prefix + QStringLiteral("_A"), preset.ambientColor);
    preset.sunColor = ColorOption(prefix + QStringLiteral("_D"), preset.sunColor);
  }
}

const TimeOfDayPreset& Settings::CurrentTimeOfDayPreset() const {
  const int index = timeOfDay >= 0 && timeOfDay < kTimeOfDayCount ? timeOfDay : kDefaultTimeOfDay;
  return timeOfDayPresets[index];
}

void Settings::ApplyTimeOfDayPreset() {
  // The table is made once, before the first preset is applied (the
  // constructor's reset); resets keep it.
  if (!presetTableBuilt_) BuildTimeOfDayPresets();
  const TimeOfDayPreset& preset = CurrentTimeOfDayPreset();
  // The water reflects the sky of the time of day.
  GetWaterSettings().waterPicture =
      QStringLiteral("data\\envmap\\") + preset.name + QStringLiteral("_env.jpg");

  if (g_skySwitch) {
    const Scene* scene = GetScene();
    if (scene && scene->GetObjectList().FirstOfKind(kClassSkybox)) g_skySwitch(preset);
  }

  App* app = App::Get();
  if (!app) {
    // Nothing to load from without the application.
    presetCubeMap_.Release();
    sharedCubeMap_.Release();
    whiteCubeMap_.Release();
    skyPicture_.Release();
    return;
  }
  if (!IsPhotoEdition()) {
    presetCubeMap_ = LoadedCubeMap(
        *app, QStringLiteral("data\\envmap\\") + preset.name + QStringLiteral("_env.dds"));
  }
  sharedCubeMap_ = LoadedCubeMap(*app, QStringLiteral("data\\envmap\\cube_env.dds"));
  // In the photo edition every time of day reflects the shared cube map.
  if (IsPhotoEdition()) presetCubeMap_ = sharedCubeMap_;
  whiteCubeMap_ = LoadedCubeMap(*app, QStringLiteral("data\\default\\default_white_env.dds"));
  // Held whatever its state: a missing picture draws the texture's
  // stand-in.
  skyPicture_ = app->Resources().GetTexture(QStringLiteral("data\\envmap\\") + preset.name +
                                            QStringLiteral("_env.jpg"));
}

// ---------------------------------------------------------------------------
// Queries

Point3 Settings::GetSunDirection() const {
  Matrix4 rotation;
  rotation.SetIdentity();
  rotation.RotateY(compassAngle * kRadiansPerDegree);
  Point3 direction = TransformNormal(CurrentTimeOfDayPreset().sunDirection, rotation);
  direction.Normalize();
  return direction;
}

// The photo edition lights its views with the current photo preset's
// colour over a fixed grey ambient.
Point3 Settings::GetSunColor() const {
  if (IsPhotoEdition()) {
    const uint32_t color = GetPhotoLightPreset(-1).ambientColor;
    return Point3(static_cast<float>((color >> 16) & 0xFFu) / 255.0f,
                  static_cast<float>((color >> 8) & 0xFFu) / 255.0f,
                  static_cast<float>(color & 0xFFu) / 255.0f);
  }
  return CurrentTimeOfDayPreset().sunColor;
}

Point3 Settings::GetAmbientColor() const {
  if (IsPhotoEdition()) return Point3(0.4f, 0.4f, 0.4f);
  return CurrentTimeOfDayPreset().ambientColor;
}

QString Settings::GetAmbientSound(bool resolve) const {
  if (resolve) {
    if (ambientSound.compare(QStringLiteral("default"), Qt::CaseInsensitive) == 0)
      return CurrentTimeOfDayPreset().sound;
    if (ambientSound.compare(QStringLiteral("none"), Qt::CaseInsensitive) == 0) return QString();
  }
  return ambientSound;
}

const PhotoLightPreset& Settings::GetPhotoLightPreset(int index) const {
  if (index == -1) index = photoTimeOfDay;
  if (index < 0 || index >= kPhotoPresetCount) index = 0;
  return photoPresets[index];
}

void Settings::BuildAmbientSoundList() {
  ambientSounds.clear();
  QStringList files;
  if (SuperFileMgr* manager = GetSuperFileMgr())
    manager->ListFilesOfType(kFileSound, kAmbientSoundFolder, files);

  // A file found in more than one place (a folder and a data pack) is one
  // choice.
  std::vector<QString> names;
  for (const QString& file : files) {
    const QString name = GetFileName(file);
    const bool known = std::any_of(names.begin(), names.end(), [&](const QString& other) {
      return other.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (!name.isEmpty() && !known) names.push_back(name);
  }
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });

  ambientSounds.reserve(names.size() + 2);
  ambientSounds.push_back(QStringLiteral("None"));
  ambientSounds.push_back(QStringLiteral("Default"));
  ambientSounds.insert(ambientSounds.end(), names.begin(), names.end());
}
