#pragma once
// The program's options: one object that gathers three stores behind one
// set of fields.
//
// - Per-user options live in the profile, section "Settings". Reset reads
//   them again; each profile-backed setter writes its key at once (bools as
//   0 or 1, floats kept as integers).
// - Machine-wide tuning values come from "options.ini", section "Options",
//   in the program folder (read only; ReadOptionInt and its siblings).
// - The design's own options are the "[Settings]" block of the design file,
//   written by Save and read by Load inside the scene's save and open.
//
// There is one object, created at start-up once the main frame, document
// and view exist; GetSettings() reaches it from everywhere. Most callers
// read the public fields directly; the getters below carry the rules that
// a plain field cannot (device tests, clamps, the active view).
//
// Values are clamped when they are read or set, never when they are
// saved. Values read from a design are outside input: numbers that would
// index a table or divide (preset indices, scales, sizes, counts) are
// checked, and a bad one leaves the field at its default.

#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/resource.h"
#include "geometry/point.h"

class CubeTexture;
class Device;
class PersistStream;
class Texture;

// ---- options.ini, section "Options", in the program folder. A missing
// file or key gives the default.

// The value read as an integer (the Windows profile rules: a value that
// does not start with a number reads as 0).
int ReadOptionInt(const QString& key, int defaultValue);
// The value as text, at most 1023 characters.
QString ReadOptionString(const QString& key, const QString& defaultValue);
// The value read as a number; the default goes through its "%f" text.
float ReadOptionFloat(const QString& key, float defaultValue);
// "x,y,z"; components that are not given keep the default's.
Point3 ReadOptionVector(const QString& key, const Point3& defaultValue);

// One of the six lighting moods of a design ("TimeOfDay"): the sky's
// pictures, the sun and the light colours. The six records are made and
// applied by the time-of-day presets; a default record is empty.
struct TimeOfDayPreset {
  TimeOfDayPreset() = default;
  // A preset with its sun angle given in degrees; the sun direction is
  // derived from it.
  TimeOfDayPreset(const QString& name, const QString& pictureExtension, float sunAngleDegrees,
                  bool daylight, bool night, const Point3& ambientColor, const Point3& sunColor,
                  const QString& sound, float lightLevel, float rampStart, float rampEnd,
                  float rampFloor);

  QString name;  // also the file-name stem of the sky pictures and maps
  QString pictureExtension = QStringLiteral("jpg");
  float sunAngle = 0.0f;  // radians
  bool daylight = false;
  bool night = false;
  Point3 sunDirection;
  Point3 ambientColor;
  Point3 sunColor;
  QString sound;  // the stored path of the ambient sound file
  float lightLevel = 1.0f;
  float rampStart = 0.0f;
  float rampEnd = 1.0f;
  float rampFloor = 0.0f;
};

// The lighting of the photo design objects ("PhotoTimeOfDay" picks one).
struct PhotoLightPreset {
  uint32_t ambientColor = 0xFFFFFFFFu;
  bool lights = false;
  bool shadows = true;
  Point2 shadowAngles{-0.61086524f, 0.34906584f};  // radians (-35 and 20 degrees)
  float shadowIntensity = 0.25f;
};

// The design's background photograph: whether it is drawn and the
// photograph's stored path (empty: the default picture). Kept in the
// design's "[Settings]" block as "BackPicEnabled" and "BackPicTex"; only
// the photo edition draws it, and there the switch is always on.
struct BackPictureRecord {
  bool enabled = false;
  QString path;
};

// What a plant search looks for: parts of the two names (empty: any name),
// the plant types (Annuals, Perennials, Water Garden, Trees, Shrubs,
// Tropical, Cactus) and the planting zones 1 to 11. Everything is selected
// when made.
struct PlantSearchCriteria {
  static constexpr int kTypeCount = 7;
  static constexpr int kZoneCount = 11;
  QString commonName;
  QString botanicalName;
  std::array<bool, kTypeCount> types;
  bool allTypes = true;
  std::array<bool, kZoneCount> zones;
  bool allZones = true;

  PlantSearchCriteria() {
    types.fill(true);
    zones.fill(true);
  }
};

// The fields of the settings, read directly. The store of each is noted:
// the profile (P), the design (D) or options.ini (O). Unless a key is given,
// it is the field's name (keys are compared without regard to case); the
// fields without a store live for the run only.
// The plan's extent for a drawing size at a print scale: each axis of
// drawing x world / paper, kept within 120..18000 inches. A scale that
// cannot divide counts as 120:1.
Point2 DrawingExtentFromSize(const Point2& drawing, float paper, float world);

struct SettingsFields {
  static constexpr int kTimeOfDayCount = 6;
  static constexpr int kPhotoPresetCount = 2;
  static constexpr int kCustomColorCount = 16;
  // "cvid" as a four-character code.
  static constexpr uint32_t kDefaultMovieCodec = 0x64697663u;

  // Movie and render-to-file.
  QSize fullScreenRes{0, 0};           // D "FullScreenRes"; 0,0 = the desktop
  QSize movieRes{640, 480};            // D "MovieRes"
  int movieRenderQuality = 2;          // D 0 low, 1 medium, 2 high
  uint32_t movieCodec = kDefaultMovieCodec;  // D "MovieCodec"
  float movieFps = 30.0f;              // D "MovieFps"
  int movieBitrate = 20000;            // D "MovieBitrate", kilobits per second
  QSize renderToFileRes{1024, 1024};   // D, read only
  int renderToFileQuality = 2;         // D, read only
  int renderToFileStyle = 0;           // D, 0..7 (0 Normal)
  int shadowQuality = 2;               // D 0 none, 1 low, 2 medium, 3 high

  // Walkthrough.
  bool fullScreenLivewalk = true;      // P "FullScreenLivewalk"
  Point2 lwViewFactors{0.005f, 0.005f};  // D
  bool lwViewInverted = false;         // P
  float lwViewWalkHeight = 60.0f;      // D, inches
  float lwViewWalkSpeed = 144.0f;      // P (as an integer)
  float lwViewWalkAccel = 180.0f;      // P
  float lwViewHeightSpeed = 48.0f;     // P
  float lwViewHeightAccel = 180.0f;    // P
  float lwViewTurnSpeed = 60.0f;       // P
  QString lwCameraName;                // D "LWCameraName"
  bool lwViewAutoLevel = false;        // P
  bool lwViewStrafe = false;           // P
  int lwType = 0;                      // D 0 standard, 1 along the camera, 2 panorama

  // Snapping, grid and sound.
  bool autoDim = true;                 // D
  bool angleSnap = true;               // D
  bool showGrid = true;                // D
  bool disableGridSnapWhenHidden = true;  // D
  float gridSize = 24.0f;              // D, inches
  int gridMajorLines = 5;              // D
  int snapTolerance = 25;              // P and D, pixels
  uint32_t gridColor = 0x80B8DBFEu;    // D
  uint32_t gridMajorColor = 0xFFB8DBFEu;  // D
  float angleSnapSize = 1.5707964f;    // D, radians
  float angleSnapTolerance = 0.08726646f;  // radians
  bool snapEnabled = true;             // D
  uint32_t snapTypes = 0xFFFFFFBFu;    // D
  bool showSnapTips = true;            // D
  QString ambientSound = QStringLiteral("Default");  // D

  int soundVolume = 10;                // D, 0..100
  std::vector<QString> ambientSounds;  // the choices of the environment dialog
  bool metric = false;                 // P "Metric"
  int timeOfDay = 1;                   // D, preset index 0..5
  std::array<TimeOfDayPreset, kTimeOfDayCount> timeOfDayPresets;

  // Environment and hardware.
  int windAmt = 2;                     // D 0..3
  int wildlifeAmt = 2;                 // D 0..3
  bool fireEnabled = true;             // D
  bool lwHelpOverlay = true;           // the walkthrough's help overlay
  bool autoBackupEnabled = true;       // P
  int autoBackupFreq = 10;             // P, minutes
  bool hwAccelAllowed = true;          // P
  bool coronas = true;                 // P
  bool antiAliasing = false;           // P, default by device quality
  bool gamma = true;                   // P
  bool advancedLighting = true;        // P, default by device quality
  bool bumpMapping = false;            // P, default by device quality
  bool showIntro = true;               // P
  float terrainRes = 6.0f;             // D
  bool renderTerrainDetail = true;     // D
  bool terrainOverheadLighting = true;  // D, default from O "OverheadTerrainLighting"

  // Library, compass and plants.
  int plantZoneMap = -1;               // P, -1 none
  Point3 compassPos;                   // D
  float compassSize = 1.0f;            // D
  float compassAngle = 0.0f;           // D, degrees
  int plantGrowth = 0;                 // D, months
  bool highlighting = true;            // P
  bool anisotropicFiltering = false;   // P, default by device quality
  bool renderSceneStats = false;       // P

  // Printing.
  float printScaleWorld = 120.0f;      // D
  float printScalePaper = 1.0f;        // D
  Point2 drawingSize{25.0f, 25.0f};    // D, paper inches
  int printerOutput = 1;               // D 0 at scale, 1 one sheet, 2 fitted to pages
  QSize printerOutputFitPages{1, 1};   // D
  bool printGrid = false;              // D
  bool printCropMarks = true;          // D
  int printQuality = 2;                // D 0..2
  int portrait = 1;                    // D "Portrait": 1 portrait, 0 landscape
  bool printBW = false;                // D
  bool printTerrain = true;            // D

  // Photo lighting and colours.
  // D: daylight without the objects' lights, and dusk with them.
  std::array<PhotoLightPreset, kPhotoPresetCount> photoPresets{
      PhotoLightPreset{}, PhotoLightPreset{0xFF646464u, true, false}};
  int photoTimeOfDay = 0;              // D 0..1
  // The light direction of the editing views in the photo edition, from
  // the current photo preset's shadow angles (SetPhotoTimeOfDay).
  Point3 photoLightDirection{0.0f, 0.0f, 1.0f};
  // D "BackPicEnabled", "BackPicTex".
  BackPictureRecord backPicture;
  std::array<uint32_t, kCustomColorCount> customColors{};  // P "CustomColors"
  uint32_t addShapeColor = 0xFFFFFFFFu;       // P, 3-D view
  uint32_t selectedColor = 0xFFFFFFFFu;       // P, 3-D view
  uint32_t highlightedColor = 0xFFFFFFFFu;    // P, 3-D view
  uint32_t autoDimColor = 0xFFFFFFFFu;        // P, 3-D view
  uint32_t planBackColor = 0xFFFFFFFFu;       // P
  uint32_t planAddShapeColor = 0xFF000000u;   // P
  uint32_t planSelectedColor = 0xFF000000u;   // P
  uint32_t planHighlightedColor = 0xFF000000u;  // P
  uint32_t planAutoDimColor = 0xFF000000u;    // P

  // Interface.
  bool reverseZoom = false;            // P
  bool showRulers = true;              // P
  bool showHelpBar = true;             // P
  bool showToolLabels = true;          // P
  Point3 rulerOrigin;                  // D
  float terrainMaterialSize = 72.0f;   // D, inches
  float terrainMaterialAngle = 0.0f;   // D, degrees
  // Off when a model preview could not be rendered; preview windows and the
  // library browser turn it on again.
  bool previewsEnabled = true;

  // The editing light (outside the walkthrough), and whether its colours
  // replace the preset's; the flag of a high-resolution render under way.
  Point3 editLightDirection{0.0f, 0.0f, 1.0f};
  Point3 editLightAmbient{0.4f, 0.4f, 0.4f};
  Point3 editLightDirect{0.6f, 0.6f, 0.6f};
  bool useEditLightColors = false;
  bool renderingHighRes = false;

  float perspFov = 60.0f;              // D, degrees
  float printDimLineWidth = 0.01f;     // P (thousandths), 0.0001..1 paper inches
  float printDimTextHeight = 0.125f;   // P (thousandths), 0.001..1
  bool planShadowsEnabled = true;      // D
  float planShadowOffset = 5.0f;       // D (written x 100)
  int planShadowDarkness = 45;         // D
  bool planShadowsUseCustomDir = true;  // D
  int planShadowsCustomDir = 315;      // D, degrees

  bool accessoryLOD = true;            // P "AccessoryLOD"
  int autoDimFontIndex = 0;            // from the font name
  int autoDimFontHeight = 18;          // P
  QString autoDimFontName = QStringLiteral("Arial");  // P
  QString logoPath;
  int logoSizeIndex = 2;               // 0..4
  int logoPosition = 7;
  int logoPercentage = 30;             // 0..80
  int logoDisplayMask = 0;             // bit 0, 1, 2: the logo dialog's three boxes

  // Materials list and the rest.
  bool mlIncHiddenLayers = true;       // P "ML_IncHiddenLayers"
  bool mlPlantBotNames = false;        // P "ML_PlantBotNames"
  bool mlIncProductInfo = true;        // P "ML_IncProductInfo"
  bool showNavWheel = true;            // P
  bool improvedWater = false;          // P, default by device quality
  float improvedWaterFadeStart = 432.0f;  // O "ImprovedWaterFadeStart" (feet), inches
  float improvedWaterFadeEnd = 576.0f;    // start + 144 inches
  bool regionEdgeEffects = false;      // P, default by device quality
  bool disableInactiveLayers = false;  // D
  int propDlgWidth = 160;              // P, 156..260
  bool softenRegionEdges = false;      // D
  float waterFlowRateScale = 1.0f;     // O "WaterFlowRateScale", 0.5..2
  bool sortPlantsByBot = false;        // P
};

class Settings : public SettingsFields {
 public:
  static constexpr int kLogoSizeCount = 5;
  // The "[Settings]" block's version.
  static constexpr int32_t kBlockVersion = 600;
  // One metre in inches: the grid of metric designs.
  static constexpr float kMetricGridSize = 39.37008f;
  static constexpr int kMinPropDlgWidth = 156;
  static constexpr int kMaxPropDlgWidth = 260;
  static constexpr int kMaxLogoPercentage = 80;

  // Builds the object, publishes it as the program's settings and resets it.
  Settings();
  // Frees what the object owns; the program's pointer is cleared when it
  // is this object.
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // Every field to its default, then the profile's and options.ini's values,
  // then time-of-day preset 1. Run by the constructor, for every new design
  // and before a design is opened.
  void Reset();

  // Writes the "[Settings]" block.
  void Save(PersistStream& stream) const;
  // Reads the "[Settings]" block: skips forward to its header. Without one
  // the stream is left where it was and the design's fields keep their
  // values, except the orientation (landscape), the sound volume (30) and
  // the full-screen resolution (0,0), as for the oldest blocks. Returns
  // whether the header was found.
  bool Load(PersistStream& stream);

  // ---- Profile-backed setters: store the value and write it at once.
  void SetMetric(bool on);
  void SetLWViewInverted(bool on);
  void SetLWViewAutoLevel(bool on);
  void SetAutoBackupEnabled(bool on);
  void SetAutoBackupFreq(int minutes);
  void SetHighlighting(bool on);
  void SetSortPlantsByBot(bool on);
  void SetHWAccelAllowed(bool on);
  // Clamped to 156..260 first.
  void SetPropDlgWidth(int width);
  void SetCoronas(bool on);
  void SetGamma(bool on);
  void SetShowNavWheel(bool on);
  void SetAdvancedLighting(bool on);
  void SetBumpMapping(bool on);
  void SetAntiAliasing(bool on);
  void SetAnisotropicFiltering(bool on);
  void SetImprovedWater(bool on);
  void SetRegionEdgeEffects(bool on);
  void SetReverseZoom(bool on);
  void SetShowRulers(bool on);
  void SetShowHelpBar(bool on);
  void SetShowToolLabels(bool on);
  void SetShowIntro(bool on);
  void SetPlantZoneMap(int map);
  void SetRenderSceneStats(bool on);
  void SetFullScreenLivewalk(bool on);
  void SetMLIncHiddenLayers(bool on);
  void SetMLPlantBotNames(bool on);
  void SetMLIncProductInfo(bool on);
  // The 16 colours of the colour dialog, as 64 bytes under "CustomColors".
  void SetCustomColors(const uint32_t (&colors)[kCustomColorCount]);

  // ---- Other setters (no profile write).
  // The photo edition keeps automatic dimensions off whatever is asked.
  void SetAutoDim(bool on);
  void SetRenderTerrainDetail(bool on) { renderTerrainDetail = on; }
  void SetPrintBW(bool on) { printBW = on; }
  // Grid colour: the colour with alpha 0x80; major colour: alpha 0xFF.
  void SetGridColor(uint32_t color);
  // 1 portrait, anything else landscape; also applied to the default printer.
  void SetPortrait(int portrait);
  // The desktop's own size is stored as 0,0 (the desktop size).
  void SetFullScreenRes(int width, int height);
  // Clamped to 0..80.
  void SetLogoPercentage(int percentage);
  void SetLogoPath(const QString& path) { logoPath = path; }
  void SetLWCameraName(const QString& name) { lwCameraName = name; }
  // Copy the criteria and work out their two "all" flags.
  void SetLibraryPlantSearch(const PlantSearchCriteria& criteria);
  void SetDesignPlantSearch(const PlantSearchCriteria& criteria);
  // Stores the design's time-of-day preset (0..5; other values are
  // ignored) and applies it.
  void SetTimeOfDay(int index);

  // ---- Photo edition.

  // Copies the record and turns its switch on whatever it held: the photo
  // edition's back picture cannot be switched off.
  void SetBackPicture(const BackPictureRecord& record);
  const BackPictureRecord& GetBackPicture() const { return backPicture; }
  // Makes photo preset 0 (day) or 1 (night) current and derives the photo
  // light direction from its shadow angles. Another index leaves the
  // settings as they were.
  void SetPhotoTimeOfDay(int index);
  // Copies the record into photo preset 0 or 1; -1 takes "PhotoTimeOfDay".
  // Another index is ignored.
  void SetPhotoLightPreset(const PhotoLightPreset& preset, int index);
  Point3 GetPhotoLightDirection() const { return photoLightDirection; }

  // ---- The time-of-day preset in use ("TimeOfDay"; an index outside the
  // table counts as the default, 1).

  // Its sun direction (the way the light travels) turned about the
  // vertical by the compass angle.
  Point3 GetSunDirection() const;
  Point3 GetSunColor() const;
  Point3 GetAmbientColor() const;
  // The stored "AmbientSound" name. Resolved, "Default" (any case) gives
  // the preset's own sound path and "None" (any case) an empty text.
  QString GetAmbientSound(bool resolve) const;
  // The photo light preset of the index; -1 takes "PhotoTimeOfDay". An
  // index outside the two gives the first.
  const PhotoLightPreset& GetPhotoLightPreset(int index) const;
  // The ambient-sound choices: "None", "Default", then the sound files of
  // "data\sound\ambient\" of every search location, each name once, in
  // name order without regard to case.
  void BuildAmbientSoundList();

  // The environment of the preset in use, null without an application; a
  // cube map whose file is missing is null too (the sky picture is held
  // anyway and draws its stand-in).
  CubeTexture* GetPresetCubeMap() const { return presetCubeMap_.Get(); }
  CubeTexture* GetSharedCubeMap() const { return sharedCubeMap_.Get(); }
  CubeTexture* GetWhiteCubeMap() const { return whiteCubeMap_.Get(); }
  Texture* GetSkyPicture() const { return skyPicture_.Get(); }

  // ---- Getters with a rule.

  // Read from the profile each time, without a Settings object (the main
  // window asks while it is being built): "PropDlgWidth" (default 160)
  // clamped to 156..260, and "ShowToolLabels" (default on).
  static int GetPropDlgWidth();
  static bool GetShowToolLabels();

  // The option is on and the current device can do it: a device that is
  // not the low-end one (and, for filtering, reports anisotropy).
  bool UseAntiAliasing() const;
  static bool DeviceSupportsAntiAliasing();
  bool UseAnisotropicFiltering() const;
  static bool DeviceSupportsAnisotropy();
  // The option is on and the device's quality level is High.
  bool UseImprovedWater() const;
  bool UseRegionEdgeEffects() const;
  static bool DeviceIsHighQuality();
  // The hardware dialog's thresholds for a quality level (0 Low, 1 Medium,
  // 2 High).
  // Anti-aliasing comes with levels 1 and 2; in the photo edition with
  // level 2 only.
  static bool LevelAllowsAntiAliasing(int level);
  static bool LevelAllowsAdvancedLighting(int level) { return level >= 0; }
  static bool LevelIsHigh(int level) { return level == 2; }

  // Copies what the device reads of the options into its own record: the
  // quality options as the device can use them, "EnvMapInPlan", "PrintBW",
  // "Gamma", the wind, the texture-size option and the current preset's
  // daytime flag and gamma ramp. Cheap: the frame calls it before drawing.
  void CopyToDevice(Device& device) const;

  // The plan colour while the view shows the plan, else the 3-D colour.
  uint32_t GetAddShapeColor() const;
  uint32_t GetSelectedColor() const;
  uint32_t GetHighlightedColor() const;
  uint32_t GetAutoDimColor() const;

  // The plan's extent in inches: the drawing size at the print scale, each
  // axis limited to 120..18000.
  Point2 GetDrawingExtent() const;
  // The full-screen walkthrough size: on a low-end device or one with the
  // least video memory 640 x 480 or 800 x 600; else the stored size when
  // it fits the desktop, else the desktop's size.
  QSize GetFullScreenRes() const;

  // The logo overlay. The path (the flag, when given, is cleared).
  QString GetLogoPath(bool* flag = nullptr) const;
  int GetLogoDisplayMask() const { return logoDisplayMask; }
  int GetLogoPercentage() const;
  // The position; with "LogoBottomOnly" above 0 it is forced to 1 and the
  // flag (when given) is set.
  int GetLogoPosition(bool* forced = nullptr);
  // The logo's scale for the size index: "LogoSize_VerySmall" ...
  // "LogoSize_ExtraLarge" (5, 10, 20, 30, 40 percent) ÷ 100.
  float GetLogoSize() const;

  Point3 GetRulerOrigin() const { return rulerOrigin; }
  Point2 GetLWViewFactors() const { return lwViewFactors; }
  bool GetRunFlag() const { return runRecord_->flag; }

  const PlantSearchCriteria& GetLibraryPlantSearch() const { return *libraryPlantSearch_; }
  const PlantSearchCriteria& GetDesignPlantSearch() const { return *designPlantSearch_; }

  // Folder memories ("LastDir_" + kind, 0..17): the stored folder or, when
  // there is none, the kind's default folder; an empty folder is not
  // stored. The file dialog's filter index ("LastDir_" + kind + "_filter")
  // is at least 1.
  static QString GetLastDir(int kind);
  static void SetLastDir(int kind, const QString& folder);
  static int GetFilterIndex(int kind, int defaultIndex);
  static void SetFilterIndex(int kind, int index);

 private:
  // The flag and name of a run record: nothing sets the flag.
  struct RunRecord {
    bool flag = false;
    QString name;
  };

  void SetDefaults();
  void ReadProfile();
  // The grid and snap settings the photo edition holds fixed, and its
  // back picture switched on: every reset and every load end with them.
  void ApplyPhotoFixedSettings();
  void ReadWaterOptions();
  // The sky box, environment maps and sky picture of the current preset.
  void ApplyTimeOfDayPreset();
  // The six presets with their options.ini colours, and the ambient-sound
  // list: made once, before the first preset is applied.
  void BuildTimeOfDayPresets();
  const TimeOfDayPreset& CurrentTimeOfDayPreset() const;

  std::unique_ptr<PlantSearchCriteria> libraryPlantSearch_;
  std::unique_ptr<PlantSearchCriteria> designPlantSearch_;
  std::unique_ptr<RunRecord> runRecord_;
  // The environment of the current preset: its cube map, the shared cube
  // map, the white cube map and the sky picture.
  ResRef<CubeTexture> presetCubeMap_;
  ResRef<CubeTexture> sharedCubeMap_;
  ResRef<CubeTexture> whiteCubeMap_;
  ResRef<Texture> skyPicture_;
  bool presetTableBuilt_ = false;
  // Read from options.ini once per object.
  mutable bool logoSizesRead_ = false;
  mutable std::array<float, kLogoSizeCount> logoSizes_{};
  bool envMapInPlanOption_ = false;
  int maxTextureSizeOption_ = 2048;
  bool logoBottomOnlyRead_ = false;
  int logoBottomOnly_ = 0;
};

// The program's settings; null before start-up has made them and after
// they are gone.
Settings* GetSettings();

// The compass's own placement beside the drawing (it knows its picture):
// called by every reset once the compass fields are back at their
// defaults. The compass registers it; null: the compass stays at the
// origin with size 1.
using CompassPlacementFunction = void (*)(Settings& settings);
void SetCompassPlacementFunction(CompassPlacementFunction function);

// Switches the scene's sky box to a time-of-day preset (its face pictures
// take the preset's name and picture extension). The sky box registers it;
// it is called only while a scene with a sky box exists. Null: nothing.
using SkySwitchFunction = void (*)(const TimeOfDayPreset& preset);
void SetSkySwitchFunction(SkySwitchFunction function);
