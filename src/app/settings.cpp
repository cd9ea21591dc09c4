/*
 * Loads the program's options, keeps them in one object and writes changes back to the profile.
 * Reset builds the values in layers: defaults that depend on edition and device, the stored
 * profile over them, then the overrides of the command line, the metric grid and the photo
 * edition. The profile-backed setters change the field and write its key at once, while setters
 * such as SetGridColor change only the object. The Use... getters join the user's wish with what
 * the device can do, and the colour getters choose by the view's mode. The values from options.ini
 * are read before the first Reset, which carries the water values over.
 */
#include "app/settings.h"
#include "app/winhelpers.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/app.h"
#include "app/printerdefaults.h"
#include "app/view.h"
#include "platform/profile.h"
#include "render/cubetexture.h"
#include "render/device.h"
#include "render/gldevice.h"
#include "render/texture.h"
#include "util/appservices.h"
#include "util/edition.h"

namespace {

// The object GetSettings hands out: set by the constructor, null before the first one and after
// its destruction.
Settings* g_settings = nullptr;
// Called from SetDefaults, so a function set later takes effect at the next Reset.
CompassPlacementFunction g_compassPlacement = nullptr;

const QString kSection = QStringLiteral("Settings");

// The folder memory keys of the folder kinds 0 to 17.
const char* const kLastDirKeys[kFolderKindCount] = {
    "LastDir_Material",  "LastDir_Picture",     "LastDir_Screenshot",    "LastDir_Movie",
    "LastDir_Scene",     "LastDir_SampleScene", "LastDir_Model",         "LastDir_MatList",
    "LastDir_PriceList", "LastDir_CustomData",  "LastDir_Personal",      "LastDir_Shape",
    "LastDir_Symbol",    "LastDir_CommonData",  "LastDir_AutoBackup",    "LastDir_PlantLegend",
    "LastDir_ProductLegend", "LastDir_GenericText",
};

// Guards the index into kLastDirKeys; the folder functions below test it before they touch the
// table.
bool IsFolderKind(int kind) { return kind >= 0 && kind < kFolderKindCount; }

platform::Profile& Profile() { return platform::GetProfile(); }

int ProfileInt(const char* key, int defaultValue) {
  return Profile().GetProfileInt(kSection, QLatin1String(key), defaultValue);
}
bool ProfileBool(const char* key, bool defaultValue) {
  return ProfileInt(key, defaultValue ? 1 : 0) != 0;
}
uint32_t ProfileColor(const char* key, uint32_t defaultValue) {
  // The profile holds signed numbers, so a colour such as 0xFFFFFFFF travels as -1 and comes back
  // with the same bits.
  return static_cast<uint32_t>(ProfileInt(key, static_cast<int>(defaultValue)));
}
void WriteInt(const char* key, int value) {
  Profile().WriteProfileInt(kSection, QLatin1String(key), value);
}
void WriteBool(const char* key, bool value) { WriteInt(key, value ? 1 : 0); }

// A walkthrough speed: kept as a whole number, read with the current value
// (truncated) as the default. A negative number is no speed; the default
// stays then.
float ProfileSpeed(const char* key, float current) {
  const int value = ProfileInt(key, static_cast<int>(current));
  return value < 0 ? current : static_cast<float>(value);
}

// The device's overall quality level (0 Low, 1 Medium, 2 High); Low
// without a device.
int DeviceQuality() {
  const Device* device = GetDevice();
  return device ? device->QualityLevel() : 0;
}

bool UsableDevice() {
  const Device* device = GetDevice();
  return device && !device->IsLowEnd();
}

// The size of the desktop window; empty when there is no screen.
QSize DesktopSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().size() : QSize(0, 0);
}

// A drawing side within the edition's least extent and 18000.
float ClampExtent(float value) {
  const auto least = static_cast<float>(MinDrawingExtent());
  // std::clamp lets a NaN through, since each comparison with it is false, so it is caught first.
  if (std::isnan(value)) return least;
  return std::clamp(value, least, static_cast<float>(kMaxDrawingExtent));
}

// The two summary flags are worked out from the lists, whatever the caller put in them: a single
// type switched off makes allTypes false.
PlantSearchCriteria WithAllFlags(const PlantSearchCriteria& criteria) {
  PlantSearchCriteria copy = criteria;
  copy.allTypes = std::all_of(copy.types.begin(), copy.types.end(), [](bool on) { return on; });
  copy.allZones = std::all_of(copy.zones.begin(), copy.zones.end(), [](bool on) { return on; });
  return copy;
}

}  // namespace

Settings* GetSettings() { return g_settings; }

void SetCompassPlacementFunction(CompassPlacementFunction function) {
  g_compassPlacement = function;
}

// ---------------------------------------------------------------------------
// Life cycle

Settings::Settings()
    : libraryPlantSearch_(std::make_unique<PlantSearchCriteria>()),
      designPlantSearch_(std::make_unique<PlantSearchCriteria>()),
      runRecord_(std::make_unique<RunRecord>()) {
  // Set before Reset, so GetSettings already answers while Reset calls the compass function and
  // other outside code.
  g_settings = this;
  // Must come before Reset: SetDefaults saves and restores the water values rather than setting
  // them.
  ReadWaterOptions();
  // What the device reads of options.ini, once: it is copied every frame.
  envMapInPlanOption_ = ReadOptionInt(QStringLiteral("EnvMapInPlan"), 0) > 0;
  maxTextureSizeOption_ = ReadOptionInt(QStringLiteral("MaxTextureSize"), 2048);
  Reset();
}

Settings::~Settings() {
  // A Settings made later has taken the pointer over; destroying the older one must not clear it.
  if (g_settings == this) g_settings = nullptr;
}

void Settings::ReadWaterOptions() {
  // The fade of the improved water's effects: the start in feet, kept in
  // inches; the fade runs over the next 144 inches.
  float start = ReadOptionFloat(QStringLiteral("ImprovedWaterFadeStart"), 36.0f) * 12.0f;
  if (std::isnan(start)) start = 432.0f;
  // At least six feet: an option of 3 feet gives 36 inches, is raised to 72, and the fade then
  // ends at 216.
  improvedWaterFadeStart = std::clamp(start, 72.0f, 9999999.0f);
  improvedWaterFadeEnd = improvedWaterFadeStart + 144.0f;
  const float scale = ReadOptionFloat(QStringLiteral("WaterFlowRateScale"), 1.0f);
  // NaN needs its own test because std::clamp would pass it on; other values stay between half and
  // double the normal rate.
  waterFlowRateScale = std::isnan(scale) ? 1.0f : std::clamp(scale, 0.5f, 2.0f);
  // A photo design is seen from above at the photograph's scale: its water
  // keeps the full effects out to the largest plan.
  if (IsPhotoEdition()) {
    improvedWaterFadeStart = 18000.0f;
    improvedWaterFadeEnd = improvedWaterFadeStart + 144.0f;
  }
}

void Settings::SetDefaults() {
  // What lives for the whole run survives: the codec chosen for this run,
  // the preset table, the ambient-sound choices, options.ini's water
  // values and the back picture's record (a reset only switches it on).
  const uint32_t codec = movieCodec;
  BackPictureRecord picture = std::move(backPicture);
  auto presets = std::move(timeOfDayPresets);
  auto sounds = std::move(ambientSounds);
  const float fadeStart = improvedWaterFadeStart;
  const float fadeEnd = improvedWaterFadeEnd;
  const float flowScale = waterFlowRateScale;
  // Assigns only the base part, which puts its fields back to their initial values at once.
  // Members of Settings itself, such as the plant searches and the run record, are not touched. A
  // new field of SettingsFields that must survive a reset has to be saved above and put back
  // below.
  static_cast<SettingsFields&>(*this) = SettingsFields();
  movieCodec = codec;
  timeOfDayPresets = std::move(presets);
  ambientSounds = std::move(sounds);
  improvedWaterFadeStart = fadeStart;
  improvedWaterFadeEnd = fadeEnd;
  waterFlowRateScale = flowScale;
  backPicture = std::move(picture);

  if (IsPhotoEdition()) {
    // Angle snapping starts off, and the plan's editing colours are white
    // so they show on a photograph.
    angleSnap = false;
    planAddShapeColor = 0xFFFFFFFFu;
    planSelectedColor = 0xFFFFFFFFu;
    planHighlightedColor = 0xFFFFFFFFu;
  }

  // Runs after the plain defaults, so it can replace them, and before Reset reads the profile.
  if (g_compassPlacement) g_compassPlacement(*this);

  // These are only starting values; ReadProfile replaces them where the user has stored a choice.
  // At quality 1 antialiasing starts on, while improved water, edge effects, anisotropic filtering
  // and bump mapping start off. No device counts as quality 0.
  const int quality = DeviceQuality();
  improvedWater = quality == 2;
  regionEdgeEffects = quality == 2;
  anisotropicFiltering = quality == 2;
  bumpMapping = quality == 2;
  antiAliasing = quality >= 1;
  advancedLighting = quality >= 0;
}

void Settings::Reset() {
  // Has to precede ReadProfile, which uses the fields' current values as defaults for missing
  // keys.
  SetDefaults();
  ReadProfile();

  App* app = App::Get();
  // Looked up after the profile is read, because the font name may come from there.
  autoDimFontIndex = app ? app->FindFont(autoDimFontName, QStringLiteral("Arial")) : 0;
  // Holds for this run only: the field is changed directly and the stored choice stays as it was.
  if (app && app->GetCmdLine().windowedWalkthrough) fullScreenLivewalk = false;
  if (metric) gridSize = kMetricGridSize;
  if (renderSceneStats) {
    // Only switches the device's statistics on; a reset with the option off leaves the device as
    // it is.
    if (Device* device = GetDevice()) device->Settings().frameStats = true;
  }

  // Uses the setter rather than the field so that the preset belonging to the index is applied
  // too.
  SetTimeOfDay(1);
  if (IsPhotoEdition()) ApplyPhotoFixedSettings();
  terrainOverheadLighting = ReadOptionInt(QStringLiteral("OverheadTerrainLighting"), 1) > 0;
}

void Settings::ReadProfile() {
  // Where a field is its own default, a missing key leaves it as SetDefaults made it.
  metric = ProfileBool("Metric", metric);
  lwViewInverted = ProfileBool("LWViewInverted", lwViewInverted);
  lwViewAutoLevel = ProfileBool("LWViewAutoLevel", lwViewAutoLevel);
  autoBackupFreq = ProfileInt("AutoBackupFreq", autoBackupFreq);
  autoBackupEnabled = ProfileBool("AutoBackupEnabled", autoBackupEnabled);
  hwAccelAllowed = ProfileBool("HWAccelAllowed", hwAccelAllowed);
  coronas = ProfileBool("Coronas", coronas);
  gamma = ProfileBool("Gamma", gamma);
  showNavWheel = ProfileBool("ShowNavWheel", showNavWheel);
  advancedLighting = ProfileBool("AdvancedLighting", advancedLighting);
  bumpMapping = ProfileBool("BumpMapping", bumpMapping);
  antiAliasing = ProfileBool("AntiAliasing", antiAliasing);
  anisotropicFiltering = ProfileBool("AnisotropicFiltering", anisotropicFiltering);
  showIntro = ProfileBool("ShowIntro", showIntro);
  highlighting = ProfileBool("Highlighting", highlighting);
  sortPlantsByBot = ProfileBool("SortPlantsByBot", sortPlantsByBot);
  plantZoneMap = ProfileInt("PlantZoneMap", plantZoneMap);
  lwViewWalkSpeed = ProfileSpeed("LWViewWalkSpeed", lwViewWalkSpeed);
  lwViewWalkAccel = ProfileSpeed("LWViewWalkAccel", lwViewWalkAccel);
  lwViewHeightSpeed = ProfileSpeed("LWViewHeightSpeed", lwViewHeightSpeed);
  lwViewHeightAccel = ProfileSpeed("LWViewHeightAccel", lwViewHeightAccel);
  lwViewTurnSpeed = ProfileSpeed("LWViewTurnSpeed", lwViewTurnSpeed);
  lwViewStrafe = ProfileBool("LWViewStrafe", lwViewStrafe);
  renderSceneStats = ProfileBool("RenderSceneStats", renderSceneStats);
  reverseZoom = ProfileBool("ReverseZoom", reverseZoom);
  showRulers = ProfileBool("ShowRulers", showRulers);
  showHelpBar = ProfileBool("ShowHelpBar", showHelpBar);
  showToolLabels = ProfileBool("ShowToolLabels", showToolLabels);
  fullScreenLivewalk = ProfileBool("FullScreenLivewalk", fullScreenLivewalk);
  accessoryLOD = ProfileBool("AccessoryLOD", accessoryLOD);
  // Kept in thousandths of a paper inch.
  printDimLineWidth =
      std::clamp(static_cast<float>(ProfileInt("PrintDimLineWidth", 10)) / 1000.0f, 0.0001f, 1.0f);
  // The default of 125 gives 0.125 inch. A stored 0 or a negative number is raised to 0.001, so
  // the height stays above zero.
  printDimTextHeight =
      std::clamp(static_cast<float>(ProfileInt("PrintDimTextHeight", 125)) / 1000.0f, 0.001f, 1.0f);
  autoDimFontHeight = ProfileInt("AutoDimFontHeight", autoDimFontHeight);
  autoDimFontName =
      Profile().GetProfileString(kSection, QStringLiteral("AutoDimFontName"), autoDimFontName);
  addShapeColor = ProfileColor("AddShapeColor", addShapeColor);
  selectedColor = ProfileColor("SelectedColor", selectedColor);
  highlightedColor = ProfileColor("HighlightedColor", highlightedColor);
  autoDimColor = ProfileColor("AutoDimColor", autoDimColor);
  planBackColor = ProfileColor("PlanBackColor", planBackColor);
  mlIncHiddenLayers = ProfileBool("ML_IncHiddenLayers", mlIncHiddenLayers);
  mlPlantBotNames = ProfileBool("ML_PlantBotNames", mlPlantBotNames);
  mlIncProductInfo = ProfileBool("ML_IncProductInfo", mlIncProductInfo);
  snapTolerance = ProfileInt("SnapTolerance", snapTolerance);
  improvedWater = ProfileBool("ImprovedWater", improvedWater);
  regionEdgeEffects = ProfileBool("RegionEdgeEffects", regionEdgeEffects);
  // The stored width is limited here as well as in SetPropDlgWidth, since the profile may hold a
  // number that did not pass through the setter.
  propDlgWidth = std::clamp(ProfileInt("PropDlgWidth", propDlgWidth), kMinPropDlgWidth,
                            kMaxPropDlgWidth);
  planAddShapeColor = ProfileColor("PlanAddShapeColor", planAddShapeColor);
  planSelectedColor = ProfileColor("PlanSelectedColor", planSelectedColor);
  planHighlightedColor = ProfileColor("PlanHighlightedColor", planHighlightedColor);
  planAutoDimColor = ProfileColor("PlanAutoDimColor", planAutoDimColor);

  // The colour dialog's colours: taken only when all 16 are there.
  QByteArray colors;
  // The length test also protects the loop: each colour takes four bytes, so fewer than 64 would
  // be read past the end.
  if (Profile().GetProfileBinary(kSection, QStringLiteral("CustomColors"), &colors) &&
      colors.size() == kCustomColorCount * 4) {
    // The byte order is fixed, whatever the machine's own: colour 3 is in bytes 12 to 15, lowest
    // byte first.
    for (int i = 0; i < kCustomColorCount; ++i)
      customColors[i] = qFromLittleEndian<uint32_t>(colors.constData() + i * 4);
  }
}

// ---------------------------------------------------------------------------
// Profile-backed setters

void Settings::SetMetric(bool on) {
  // The grid size stays as it is here; Reset puts in the metric one.
  metric = on;
  WriteBool("Metric", on);
}
void Settings::SetLWViewInverted(bool on) {
  lwViewInverted = on;
  WriteBool("LWViewInverted", on);
}
void Settings::SetLWViewAutoLevel(bool on) {
  lwViewAutoLevel = on;
  WriteBool("LWViewAutoLevel", on);
}
void Settings::SetAutoBackupEnabled(bool on) {
  autoBackupEnabled = on;
  WriteBool("AutoBackupEnabled", on);
}
void Settings::SetAutoBackupFreq(int minutes) {
  autoBackupFreq = minutes;
  WriteInt("AutoBackupFreq", minutes);
}
void Settings::SetHighlighting(bool on) {
  highlighting = on;
  WriteBool("Highlighting", on);
}
void Settings::SetSortPlantsByBot(bool on) {
  sortPlantsByBot = on;
  WriteBool("SortPlantsByBot", on);
}
void Settings::SetHWAccelAllowed(bool on) {
  hwAccelAllowed = on;
  WriteBool("HWAccelAllowed", on);
}
void Settings::SetPropDlgWidth(int width) {
  propDlgWidth = std::clamp(width, kMinPropDlgWidth, kMaxPropDlgWidth);
  // Writes the limited width, not the argument, so field and profile agree.
  WriteInt("PropDlgWidth", propDlgWidth);
}
void Settings::SetCoronas(bool on) {
  coronas = on;
  WriteBool("Coronas", on);
}
void Settings::SetGamma(bool on) {
  gamma = on;
  WriteBool("Gamma", on);
}
void Settings::SetShowNavWheel(bool on) {
  showNavWheel = on;
  WriteBool("ShowNavWheel", on);
}
void Settings::SetAdvancedLighting(bool on) {
  advancedLighting = on;
  WriteBool("AdvancedLighting", on);
}
void Settings::SetBumpMapping(bool on) {
  bumpMapping = on;
  WriteBool("BumpMapping", on);
}
// Stores the wish even when the device cannot fulfil it. UseAntiAliasing asks the device at each
// call, so the choice takes effect again on a better one.
void Settings::SetAntiAliasing(bool on) {
  antiAliasing = on;
  WriteBool("AntiAliasing", on);
}
void Settings::SetAnisotropicFiltering(bool on) {
  anisotropicFiltering = on;
  WriteBool("AnisotropicFiltering", on);
}
void Settings::SetImprovedWater(bool on) {
  improvedWater = on;
  WriteBool("ImprovedWater", on);
}
void Settings::SetRegionEdgeEffects(bool on) {
  regionEdgeEffects = on;
  WriteBool("RegionEdgeEffects", on);
}
void Settings::SetReverseZoom(bool on) {
  reverseZoom = on;
  WriteBool("ReverseZoom", on);
}
void Settings::SetShowRulers(bool on) {
  showRulers = on;
  WriteBool("ShowRulers", on);
}
void Settings::SetShowHelpBar(bool on) {
  showHelpBar = on;
  WriteBool("ShowHelpBar", on);
}
void Settings::SetShowToolLabels(bool on) {
  showToolLabels = on;
  WriteBool("ShowToolLabels", on);
}
void Settings::SetShowIntro(bool on) {
  showIntro = on;
  WriteBool("ShowIntro", on);
}
void Settings::SetPlantZoneMap(int map) {
  plantZoneMap = map;
  WriteInt("PlantZoneMap", map);
}
void Settings::SetRenderSceneStats(bool on) {
  renderSceneStats = on;
  WriteBool("RenderSceneStats", on);
}
void Settings::SetFullScreenLivewalk(bool on) {
  fullScreenLivewalk = on;
  WriteBool("FullScreenLivewalk", on);
}
void Settings::SetMLIncHiddenLayers(bool on) {
  mlIncHiddenLayers = on;
  WriteBool("ML_IncHiddenLayers", on);
}
void Settings::SetMLPlantBotNames(bool on) {
  mlPlantBotNames = on;
  WriteBool("ML_PlantBotNames", on);
}
void Settings::SetMLIncProductInfo(bool on) {
  mlIncProductInfo = on;
  WriteBool("ML_IncProductInfo", on);
}

void Settings::SetCustomColors(const uint32_t (&colors)[kCustomColorCount]) {
  // The same layout ReadProfile expects, four bytes for each colour. A change of size or byte
  // order here must be made there too, or the stored colours are passed over or misread.
  QByteArray bytes(kCustomColorCount * 4, '\0');
  for (int i = 0; i < kCustomColorCount; ++i) {
    customColors[i] = colors[i];
    qToLittleEndian<uint32_t>(colors[i], bytes.data() + i * 4);
  }
  Profile().WriteProfileBinary(kSection, QStringLiteral("CustomColors"), bytes);
}

// ---------------------------------------------------------------------------
// Other setters

void Settings::SetAutoDim(bool on) { autoDim = on && !IsPhotoEdition(); }

void Settings::SetGridColor(uint32_t color) {
  // The incoming top byte is replaced in both colours: 0x00112233 gives 0x80112233 for the grid
  // and 0xFF112233 for its major lines.
  gridColor = (color & 0x00FFFFFFu) | 0x80000000u;
  gridMajorColor = color | 0xFF000000u;
}

void Settings::SetPortrait(int value) {
  portrait = value;
  // The printer defaults keep an orientation of their own, so they are told as well; without an
  // App only the field changes.
  if (App* app = App::Get()) app->GetPrinterDefaults().SetPrinterOrientation(value);
}

void Settings::SetFullScreenRes(int width, int height) {
  // The desktop's own size is kept as 0 by 0, which GetFullScreenRes turns back into the desktop's
  // size at the time of the call. The choice therefore follows a later change of the desktop.
  if (QSize(width, height) == DesktopSize()) {
    fullScreenRes = QSize(0, 0);
  } else {
    fullScreenRes = QSize(width, height);
  }
}

void Settings::SetLogoPercentage(int percentage) {
  logoPercentage = std::clamp(percentage, 0, kMaxLogoPercentage);
}

void Settings::SetLibraryPlantSearch(const PlantSearchCriteria& criteria) {
  *libraryPlantSearch_ = WithAllFlags(criteria);
}

void Settings::SetDesignPlantSearch(const PlantSearchCriteria& criteria) {
  *designPlantSearch_ = WithAllFlags(criteria);
}

// Reset calls this after the profile and the metric grid, so the grid size of 4 wins over the
// metric one.
void Settings::ApplyPhotoFixedSettings() {
  gridSize = 4.0f;
  snapEnabled = false;
  angleSnapSize = 0.7853982f;  // 45 degrees
  showGrid = false;
  autoDim = false;
  backPicture.enabled = true;
}

void Settings::SetBackPicture(const BackPictureRecord& record) {
  backPicture = record;
  // The record's own flag does not count: setting a picture switches it on.
  backPicture.enabled = true;
}

void Settings::SetPhotoTimeOfDay(int index) {
  // A number outside the table is ignored; the index and the light direction both stay as they
  // were.
  if (index < 0 || index >= kPhotoPresetCount) return;
  photoTimeOfDay = index;
  // (0, 0, 1) turned about x by the vertical angle, then about y by the
  // horizontal one.
  const Point2& angles = photoPresets[index].shadowAngles;
  const float horizontal = angles.x;
  const float vertical = angles.y;
  // The result has length 1. Both angles 0 give (0, 0, 1), and a vertical angle of a quarter turn
  // gives (0, -1, 0) whatever the horizontal one.
  photoLightDirection = Point3(std::cos(vertical) * std::sin(horizontal), -std::sin(vertical),
                               std::cos(vertical) * std::cos(horizontal));
}

void Settings::SetPhotoLightPreset(const PhotoLightPreset& preset, int index) {
  // -1 stands for the preset in use.
  if (index == -1) index = photoTimeOfDay;
  if (index < 0 || index >= kPhotoPresetCount) return;
  // Changes the table only. The light direction is worked out in SetPhotoTimeOfDay, so a change to
  // the preset in use shows there after the next call of it.
  photoPresets[index] = preset;
}

void Settings::SetTimeOfDay(int index) {
  if (index < 0 || index >= kTimeOfDayCount) return;
  timeOfDay = index;
  ApplyTimeOfDayPreset();
}

// ---------------------------------------------------------------------------
// Getters

int Settings::GetPropDlgWidth() {
  // Reads the profile and not the field, with 160 as the width when nothing is stored.
  return std::clamp(ProfileInt("PropDlgWidth", 160), kMinPropDlgWidth, kMaxPropDlgWidth);
}

bool Settings::GetShowToolLabels() { return ProfileInt("ShowToolLabels", 1) != 0; }

// Multisampling itself is chosen by the device when it makes its buffers
// (and dropped when the card refuses it); a device that is not the
// low-end one can try.
bool Settings::DeviceSupportsAntiAliasing() { return UsableDevice(); }

bool Settings::UseAntiAliasing() const { return antiAliasing && DeviceSupportsAntiAliasing(); }

bool Settings::DeviceSupportsAnisotropy() {
  if (!UsableDevice()) return false;
  // MaxAnisotropy is asked of an HwDevice only; another kind of device makes the cast null and
  // counts as unable. A maximum of 1 means no anisotropic filtering.
  const auto* hardware = dynamic_cast<const HwDevice*>(GetDevice());
  return hardware && hardware->MaxAnisotropy() > 1;
}

bool Settings::UseAnisotropicFiltering() const {
  return anisotropicFiltering && DeviceSupportsAnisotropy();
}

bool Settings::LevelAllowsAntiAliasing(int level) {
  // Level 1 allows antialiasing in the full edition but not in the photo edition, which asks for
  // level 2.
  return IsPhotoEdition() ? level == 2 : level > 0;
}

bool Settings::DeviceIsHighQuality() { return GetDevice() && DeviceQuality() > 1; }

bool Settings::UseImprovedWater() const { return improvedWater && DeviceIsHighQuality(); }

bool Settings::UseRegionEdgeEffects() const { return regionEdgeEffects && DeviceIsHighQuality(); }

namespace {
// The plan colours apply while the view shows the plan (mode 0).
bool ViewShowsPlan() {
  const View* view = GetView();
  // Without a view the answer is false, so the colour getters fall back to the colours used
  // outside the plan.
  return view && view->GetMode() == 0;
}
}  // namespace

uint32_t Settings::GetAddShapeColor() const {
  return ViewShowsPlan() ? planAddShapeColor : addShapeColor;
}
uint32_t Settings::GetSelectedColor() const {
  return ViewShowsPlan() ? planSelectedColor : selectedColor;
}
uint32_t Settings::GetHighlightedColor() const {
  return ViewShowsPlan() ? planHighlightedColor : highlightedColor;
}
uint32_t Settings::GetAutoDimColor() const {
  return ViewShowsPlan() ? planAutoDimColor : autoDimColor;
}

Point2 DrawingExtentFromSize(const Point2& drawing, float paper, float world) {
  // A scale that cannot divide counts as the default 120:1.
  float scale = world / paper;
  // The test is written as a negation so that a NaN paper size fails it too. A paper size of 0 has
  // already made the scale infinite or NaN, and that is replaced before use.
  if (!(paper > 0.0f) || !std::isfinite(scale)) scale = 120.0f;
  // At 120:1 a side of 200 would become 24000 and is cut to 18000. A world size of 0 or below
  // passes the test above and ends at the least extent.
  return Point2(ClampExtent(drawing.x * scale), ClampExtent(drawing.y * scale));
}

Point2 Settings::GetDrawingExtent() const {
  return DrawingExtentFromSize(drawingSize, printScalePaper, printScaleWorld);
}

QSize Settings::GetFullScreenRes() const {
  if (const Device* device = GetDevice()) {
    // Such a device gets one of two fixed sizes: a stored width of 640 gives 640 by 480, and any
    // other, such as 1920, gives 800 by 600.
    if (device->IsLowEnd() || device->VideoMemoryClass() == 0)
      return fullScreenRes.width() == 640 ? QSize(640, 480) : QSize(800, 600);
  }
  const QSize desktop = DesktopSize();
  const int width = fullScreenRes.width();
  const int height = fullScreenRes.height();
  // A stored size counts only while it fits the present desktop: on 1920 by 1080, a choice of 1280
  // by 720 is kept and 2560 by 1440 becomes the desktop's size. The 0 by 0 of SetFullScreenRes
  // fails the width test and ends at the desktop too. With no screen the result is 0 by 0.
  if (width > 0 && width <= desktop.width() && height >= 0 && height <= desktop.height()) {
    return height == 0 ? desktop : fullScreenRes;
  }
  return desktop;
}

QString Settings::GetLogoPath(bool* flag) const {
  if (flag) *flag = false;
  return logoPath;
}

int Settings::GetLogoPercentage() const { return std::min(logoPercentage, kMaxLogoPercentage); }

int Settings::GetLogoPosition(bool* forced) {
  // The option is read at the first call and kept, so a later edit of options.ini does not show
  // during the run.
  if (!logoBottomOnlyRead_) {
    logoBottomOnly_ = ReadOptionInt(QStringLiteral("LogoBottomOnly"), 0);
    logoBottomOnlyRead_ = true;
  }
  if (logoBottomOnly_ > 0) {
    // Written only when the position is forced; the caller sets its variable to false beforehand.
    if (forced) *forced = true;
    // Replaces the stored position as well, so the user's earlier choice is gone from the object.
    logoPosition = 1;
  }
  return logoPosition;
}

float Settings::GetLogoSize() const {
  // The five sizes are read together at the first call and kept from then on.
  if (!logoSizesRead_) {
    static const char* const kKeys[kLogoSizeCount] = {"LogoSize_VerySmall", "LogoSize_Small",
                                                      "LogoSize_Medium", "LogoSize_Large",
                                                      "LogoSize_ExtraLarge"};
    static const float kDefaults[kLogoSizeCount] = {5.0f, 10.0f, 20.0f, 30.0f, 40.0f};
    for (int i = 0; i < kLogoSizeCount; ++i)
      logoSizes_[i] = ReadOptionFloat(QLatin1String(kKeys[i]), kDefaults[i]);
    logoSizesRead_ = true;
  }
  // An index outside the table takes the default size (Medium).
  const int index = logoSizeIndex >= 0 && logoSizeIndex < kLogoSizeCount ? logoSizeIndex : 2;
  // The table holds percentages: the default Medium of 20 gives 0.2.
  return logoSizes_[index] / 100.0f;
}

// ---------------------------------------------------------------------------
// Folder memories

QString Settings::GetLastDir(int kind) {
  if (!IsFolderKind(kind)) return QString();
  const QString folder = Profile().GetProfileString(kSection, QLatin1String(kLastDirKeys[kind]));
  // With nothing remembered, the application's own folder for the kind is the answer.
  return folder.isEmpty() ? GetAppServices()->GetFolderPath(kind) : folder;
}

void Settings::SetLastDir(int kind, const QString& folder) {
  // An empty folder is ignored, so it cannot wipe out the remembered one.
  if (!IsFolderKind(kind) || folder.isEmpty()) return;
  Profile().WriteProfileString(kSection, QLatin1String(kLastDirKeys[kind]), folder);
}

int Settings::GetFilterIndex(int kind, int defaultIndex) {
  // Filter numbers count from 1, so a default of 0 or less comes back as 1, also for an unknown
  // kind.
  if (!IsFolderKind(kind)) return std::max(defaultIndex, 1);
  // The key is built on the folder's: kind 3 uses "LastDir_Movie_filter". SetFilterIndex must
  // build it the same way.
  const QString key = QLatin1String(kLastDirKeys[kind]) + QStringLiteral("_filter");
  return std::max(Profile().GetProfileInt(kSection, key, defaultIndex), 1);
}

void Settings::SetFilterIndex(int kind, int index) {
  if (!IsFolderKind(kind)) return;
  const QString key = QLatin1String(kLastDirKeys[kind]) + QStringLiteral("_filter");
  Profile().WriteProfileInt(kSection, key, std::max(index, 1));
}
