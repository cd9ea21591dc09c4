// The design's own options: the "[Settings]" block of the design file.
//
// The block is read key by key in writing order; a key that is not the
// next line keeps the field's value (the defaults, since every open starts
// with a reset). Values that would index a table or divide, and sizes and
// counts that would make work or memory grow without bound, are checked:
// a bad one leaves the field as it was.

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <functional>

#include "app/app.h"
#include "app/printerdefaults.h"
#include "app/settings.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "util/edition.h"

namespace {

// The largest side of a movie frame or a rendered picture.
constexpr int kMaxPictureSide = 16384;
// The most sheets along either side of a fitted print.
constexpr int kMaxFitPages = 100;
// The number of picture styles of rendered pictures (0 is Normal).
constexpr int kRenderStyleCount = 8;
// A design's size before the drawing size existed, in inches.
constexpr float kOldTerrainSize = 2688.0f;

// Both ends are inclusive, so a field that indexes a table of N entries is checked against N - 1,
// as Load does with kTimeOfDayCount - 1.
bool InRange(int value, int low, int high) { return value >= low && value <= high; }
// Infinity and NaN fail along with zero and negatives, so a field checked with this can be used as
// a divisor.
bool Positive(float value) { return std::isfinite(value) && value > 0.0f; }
bool Finite(const Point2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool Finite(const Point3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Readers that keep the field when the value read fails the check.
class CheckedReader {
 public:
  // Holds the caller's stream by reference and shares its read position. Checked reads and direct
  // stream reads can therefore be mixed freely, as long as together they follow the writing order.
  explicit CheckedReader(PersistStream& stream) : stream_(stream) {}

  // The old value serves twice: as the default for a key that is not next, and as the value put
  // back when the check fails. The check also runs on a default, but failing there only restores
  // the same number.
  void Int(const char* key, int& field, const std::function<bool(int)>& valid) {
    const int before = field;
    stream_.ReadInt(key, field, before);
    if (!valid(field)) field = before;
  }
  // Rejects instead of clamping: with limits 0 to 3 and a field of 2, a stored 7 leaves 2, not 3.
  void Range(const char* key, int& field, int low, int high) {
    Int(key, field, [=](int v) { return InRange(v, low, high); });
  }
  // Passes whatever was read to the check, NaN included. A check made only of comparisons, such as
  // v > 0 && v < 180, still rejects NaN because every such comparison with it is false.
  void Float(const char* key, float& field, const std::function<bool(float)>& valid) {
    const float before = field;
    stream_.ReadFloat(key, field, before);
    if (!valid(field)) field = before;
  }
  void AnyFloat(const char* key, float& field) {
    Float(key, field, [](float v) { return std::isfinite(v); });
  }
  // The two numbers stand or fall together. They are read into locals, and the field changes only
  // when both pass: a stored 20000 by 600 against a limit of 16384 leaves width and height alike
  // untouched.
  void Pair(const char* key, QSize& field, int low, int high) {
    int32_t first = field.width();
    int32_t second = field.height();
    stream_.ReadIntPair(key, first, second, first, second);
    if (InRange(first, low, high) && InRange(second, low, high)) field = QSize(first, second);
  }
  // With positive set, both coordinates must be above zero; otherwise being finite is enough. One
  // bad coordinate restores the whole point.
  void Point(const char* key, Point2& field, bool positive) {
    const Point2 before = field;
    stream_.ReadPoint2(key, field, before);
    if (!Finite(field) || (positive && !(field.x > 0.0f && field.y > 0.0f))) field = before;
  }
  // Unlike the other readers this one has two fallbacks: an absent key gives def, while a value
  // that is not finite gives back what the field held before the call.
  void Point(const char* key, Point3& field, const Point3& def) {
    const Point3 before = field;
    stream_.ReadPoint3(key, field, def);
    if (!Finite(field)) field = before;
  }

 private:
  PersistStream& stream_;
};

}  // namespace

// The order of these writes is part of the format, because Load finds a key only when it is the
// next line. A new key has to go in at the same place in both functions.
void Settings::Save(PersistStream& stream) const {
  // The header line carries the block version, which Load compares with 400, 500 and 600 to choose
  // how older blocks are treated.
  stream.WriteInt("[Settings]", kBlockVersion);
  stream.WriteIntPair("FullScreenRes", fullScreenRes.width(), fullScreenRes.height());
  stream.WriteIntPair("MovieRes", movieRes.width(), movieRes.height());
  stream.WriteUInt("MovieCodec", movieCodec);
  stream.WriteInt("ShadowQuality", shadowQuality);
  stream.WritePoint2("LWViewFactors", lwViewFactors);
  stream.WriteFloat("LWViewWalkHeight", lwViewWalkHeight);
  stream.WriteInt("LWType", lwType);
  stream.WriteString("LWCameraName", lwCameraName);
  stream.WriteBool("AutoDim", autoDim);
  stream.WriteBool("AngleSnap", angleSnap);
  stream.WriteBool("SnapEnabled", snapEnabled);
  stream.WriteUInt("SnapTypes", snapTypes);
  stream.WriteBool("ShowSnapTips", showSnapTips);
  stream.WriteFloat("GridSize", gridSize);
  stream.WriteFloat("AngleSnapSize", angleSnapSize);
  stream.WriteBool("ShowGrid", showGrid);
  stream.WriteString("AmbientSound", ambientSound);
  stream.WriteInt("SoundVolume", soundVolume);
  stream.WriteInt("TimeOfDay", timeOfDay);
  stream.WriteInt("WindAmt", windAmt);
  stream.WriteInt("WildlifeAmt", wildlifeAmt);
  stream.WriteFloat("TerrainRes", terrainRes);
  stream.WritePoint3("CompassPos", compassPos);
  stream.WriteFloat("CompassAngle", compassAngle);
  stream.WriteFloat("CompassSize", compassSize);
  stream.WriteFloat("PrintScaleWorld", printScaleWorld);
  stream.WriteFloat("PrintScalePaper", printScalePaper);
  stream.WriteUInt("GridColor", gridColor);
  stream.WriteInt("PlantGrowth", plantGrowth);
  // Load reads these two keys under the same edition test, so within one edition the written and
  // expected lines agree.
  if (IsPhotoEdition()) {
    stream.WriteBool("BackPicEnabled", backPicture.enabled);
    stream.WriteString("BackPicTex", backPicture.path);
  }
  stream.WritePoint2("DrawingSize", drawingSize);
  // The member is an integer and only 1 is stored as true. Load turns the flag back into 1 or 0.
  stream.WriteBool("Portrait", portrait == 1);
  stream.WriteUInt("GridMajorColor", gridMajorColor);
  stream.WriteInt("MovieRenderQuality", movieRenderQuality);
  stream.WriteInt("GridMajorLines", gridMajorLines);
  stream.WriteInt("PrinterOutput", printerOutput);
  stream.WriteIntPair("PrinterOutputFitPages", printerOutputFitPages.width(),
                      printerOutputFitPages.height());
  stream.WriteBool("PrintBW", printBW);
  stream.WriteBool("PrintGrid", printGrid);
  stream.WriteBool("PrintCropMarks", printCropMarks);
  stream.WriteInt("PrintQuality", printQuality);
  stream.WriteInt("PhotoTimeOfDay", photoTimeOfDay);
  // Keys are grouped by preset, not by field: all five for preset 0 ("PhotoAmbientColor0" to
  // "PhotoShadowIntensity0") come before the first for preset 1. The loop in Load depends on this
  // grouping.
  for (int i = 0; i < kPhotoPresetCount; ++i) {
    const PhotoLightPreset& preset = photoPresets[i];
    const QByteArray n = QByteArray::number(i);
    stream.WriteUInt(QByteArray("PhotoAmbientColor" + n), preset.ambientColor);
    stream.WriteBool(QByteArray("PhotoLights" + n), preset.lights);
    stream.WriteBool(QByteArray("PhotoShadows" + n), preset.shadows);
    stream.WritePoint2(QByteArray("PhotoShadowAngles" + n), preset.shadowAngles);
    stream.WriteFloat(QByteArray("PhotoShadowIntensity" + n), preset.shadowIntensity);
  }
  stream.WriteBool("FireEnabled", fireEnabled);
  stream.WritePoint3("RulerOrigin", rulerOrigin);
  stream.WriteBool("RenderTerrainDetail", renderTerrainDetail);
  stream.WriteFloat("TerrainMaterialSize", terrainMaterialSize);
  stream.WriteFloat("TerrainMaterialAngle", terrainMaterialAngle);
  stream.WriteBool("PrintTerrain", printTerrain);
  stream.WriteFloat("PerspFov", perspFov);
  stream.WriteBool("PlanShadowsEnabled", planShadowsEnabled);
  // Hundredths, rounded: truncation would lose a hundredth on values such
  // as 0.29 that a float holds a little below.
  stream.WriteInt("PlanShadowOffset", static_cast<int32_t>(std::lround(planShadowOffset * 100.0f)));
  stream.WriteInt("PlanShadowDarkness", planShadowDarkness);
  stream.WriteBool("PlanShadowsUseCustomDir", planShadowsUseCustomDir);
  stream.WriteInt("PlanShadowsCustomDir", planShadowsCustomDir);
  stream.WriteInt("RenderToFileStyle", renderToFileStyle);
  stream.WriteFloat("MovieFps", movieFps);
  stream.WriteBool("DisableGridSnapWhenHidden", disableGridSnapWhenHidden);
  stream.WriteBool("DisableInactiveLayers", disableInactiveLayers);
  stream.WriteInt("SnapTolerance", snapTolerance);
  stream.WriteBool("SoftenRegionEdges", softenRegionEdges);
  stream.WriteInt("MovieBitrate", movieBitrate);
  stream.WriteBool("TerrainOverheadLighting", terrainOverheadLighting);
}

// The result tells only whether the header was found. Without one the reads and the adjustments at
// the end still run, with the version left at 0, so the branches for old blocks apply.
bool Settings::Load(PersistStream& stream) {
  // Without a header the stream goes back to where it was, for the blocks
  // that follow; every key then keeps its value.
  DataStream* data = stream.Stream();
  const uint32_t start = data->Tell();
  int32_t version = 0;
  const bool found = stream.SkipToKey("[Settings]");
  if (found) {
    // The version sits on the header line itself, so this reads the same key the search has just
    // stopped at.
    stream.ReadInt("[Settings]", version, 0);
  } else {
    data->Seek(start);
  }

  CheckedReader read(stream);
  // Targets for keys that Save does not write but a design may contain. They must still be read:
  // an unread line would stay the next one, and the keys after it would not be found.
  bool unusedBool = false;
  int32_t unusedInt = 0;
  QString unusedText;

  // Zero is allowed here because QSize(0, 0) is a value this function itself assigns for blocks
  // below version 600. The movie size below starts at 1.
  read.Pair("FullScreenRes", fullScreenRes, 0, kMaxPictureSide);
  read.Pair("MovieRes", movieRes, 1, kMaxPictureSide);
  stream.ReadUInt("MovieCodec", movieCodec, movieCodec);
  read.Range("ShadowQuality", shadowQuality, 0, 3);
  read.Point("LWViewFactors", lwViewFactors, false);
  read.AnyFloat("LWViewWalkHeight", lwViewWalkHeight);
  stream.ReadBool("LWCameraEnabled", unusedBool, false);
  stream.ReadInt("LWCameraIndex", unusedInt, 0);
  read.Range("LWType", lwType, 0, 2);
  // The default is an empty string, not the current value, so an absent key clears the camera
  // name.
  stream.ReadString("LWCameraName", lwCameraName, QString());
  stream.ReadString("PanoramaName", unusedText, QString());
  stream.ReadBool("AutoDim", autoDim, autoDim);
  stream.ReadBool("AngleSnap", angleSnap, angleSnap);
  // Before version 500 a single "GridSnap" flag stood in this place. It goes into snapEnabled, and
  // the snap types and tips keep their values.
  if (version >= 500) {
    stream.ReadBool("SnapEnabled", snapEnabled, snapEnabled);
    stream.ReadUInt("SnapTypes", snapTypes, snapTypes);
    stream.ReadBool("ShowSnapTips", showSnapTips, showSnapTips);
  } else {
    stream.ReadBool("GridSnap", snapEnabled, snapEnabled);
  }

  read.Float("GridSize", gridSize, Positive);
  read.Float("AngleSnapSize", angleSnapSize, Positive);
  stream.ReadBool("ShowGrid", showGrid, showGrid);
  stream.ReadString("AmbientSound", ambientSound, ambientSound);
  {
    // The volume is clamped where most numbers are rejected: 150 becomes 100 and -5 becomes 0.
    int32_t volume = soundVolume;
    stream.ReadInt("SoundVolume", volume, volume);
    soundVolume = std::clamp(volume, 0, 100);
  }
  // Read into a local so that the member changes through SetTimeOfDay, after the whole block has
  // been read. An absent or bad value passes the current time of day on.
  int designTimeOfDay = timeOfDay;
  read.Range("TimeOfDay", designTimeOfDay, 0, kTimeOfDayCount - 1);
  read.Range("WindAmt", windAmt, 0, 3);
  read.Range("WildlifeAmt", wildlifeAmt, 0, 3);
  // Needed only by the branch for the earliest revisions below. If the key is absent there, the
  // drawing size becomes 2688 / 120 = 22.4 on each side.
  float terrainSize = kOldTerrainSize;
  read.Float("TerrainSize", terrainSize, Positive);
  // Set before the read so that an absent or rejected value gives 6, whatever the field held
  // earlier.
  terrainRes = 6.0f;
  read.Float("TerrainRes", terrainRes, Positive);
  stream.ReadBool("PerspLocked", unusedBool, false);
  read.Point("CompassPos", compassPos, compassPos);
  read.AnyFloat("CompassAngle", compassAngle);
  read.Float("CompassSize", compassSize, Positive);
  read.Float("PrintScaleWorld", printScaleWorld, Positive);
  read.Float("PrintScalePaper", printScalePaper, Positive);
  stream.ReadUInt("GridColor", gridColor, gridColor);
  stream.ReadInt("PlantGrowth", plantGrowth, plantGrowth);
  if (IsPhotoEdition()) {
    // An absent key switches the picture off and empties its path; it does not keep the current
    // ones.
    stream.ReadBool("BackPicEnabled", backPicture.enabled, false);
    stream.ReadString("BackPicTex", backPicture.path, QString());
  }
  read.Point("DrawingSize", drawingSize, true);
  // An absent key counts as false, which makes the design landscape (portrait 0) further down.
  bool portraitRead = false;
  stream.ReadBool("Portrait", portraitRead, false);
  stream.ReadUInt("GridMajorColor", gridMajorColor, gridMajorColor);
  read.Range("MovieRenderQuality", movieRenderQuality, 0, 2);
  read.Int("GridMajorLines", gridMajorLines, [](int v) { return v >= 1; });
  read.Range("PrinterOutput", printerOutput, 0, 2);
  read.Pair("PrinterOutputFitPages", printerOutputFitPages, 1, kMaxFitPages);
  stream.ReadBool("PrintBW", printBW, printBW);
  stream.ReadBool("PrintGrid", printGrid, printGrid);
  stream.ReadBool("PrintCropMarks", printCropMarks, printCropMarks);
  read.Range("PrintQuality", printQuality, 0, 2);
  read.Range("PhotoTimeOfDay", photoTimeOfDay, 0, kPhotoPresetCount - 1);
  for (int i = 0; i < kPhotoPresetCount; ++i) {
    PhotoLightPreset& preset = photoPresets[i];
    const QByteArray n = QByteArray::number(i);
    stream.ReadUInt(QByteArray("PhotoAmbientColor" + n), preset.ambientColor, preset.ambientColor);
    stream.ReadBool(QByteArray("PhotoLights" + n), preset.lights, preset.lights);
    stream.ReadBool(QByteArray("PhotoShadows" + n), preset.shadows, preset.shadows);
    // The pointer from constData() stays valid for the call, since the temporary array lives until
    // the end of the full expression.
    read.Point(QByteArray("PhotoShadowAngles" + n).constData(), preset.shadowAngles, false);
    read.AnyFloat(QByteArray("PhotoShadowIntensity" + n).constData(), preset.shadowIntensity);
  }
  stream.ReadBool("FireEnabled", fireEnabled, fireEnabled);
  // Here an absent key moves the origin to a default Point3, whereas "CompassPos" above keeps its
  // current value.
  read.Point("RulerOrigin", rulerOrigin, Point3());
  stream.ReadBool("RenderTerrainDetail", renderTerrainDetail, renderTerrainDetail);
  read.Float("TerrainMaterialSize", terrainMaterialSize, Positive);
  read.AnyFloat("TerrainMaterialAngle", terrainMaterialAngle);
  stream.ReadBool("PrintTerrain", printTerrain, printTerrain);
  read.Pair("RenderToFileRes", renderToFileRes, 1, kMaxPictureSide);
  read.Range("RenderToFileQuality", renderToFileQuality, 0, 2);
  // Both ends are excluded: the tangent of half the angle is zero at 0 and has no finite value at
  // 180.
  read.Float("PerspFov", perspFov, [](float v) { return v > 0.0f && v < 180.0f; });
  stream.ReadBool("PlanShadowsEnabled", planShadowsEnabled, planShadowsEnabled);
  // The offset travels as whole hundredths, so 0.29 is stored as 29 and comes back as 29 / 100.
  // The current value takes the same path when the key is absent: 0.125 becomes 13 and then 0.13.
  int32_t shadowOffset = static_cast<int32_t>(std::lround(planShadowOffset * 100.0f));
  stream.ReadInt("PlanShadowOffset", shadowOffset, shadowOffset);
  stream.ReadInt("PlanShadowDarkness", planShadowDarkness, planShadowDarkness);
  stream.ReadBool("PlanShadowsUseCustomDir", planShadowsUseCustomDir, planShadowsUseCustomDir);
  stream.ReadInt("PlanShadowsCustomDir", planShadowsCustomDir, planShadowsCustomDir);
  read.Range("RenderToFileStyle", renderToFileStyle, 0, kRenderStyleCount - 1);
  read.Float("MovieFps", movieFps, [](float v) { return v > 0.0f && v <= 1000.0f; });
  stream.ReadBool("DisableGridSnapWhenHidden", disableGridSnapWhenHidden,
                  disableGridSnapWhenHidden);
  stream.ReadBool("DisableInactiveLayers", disableInactiveLayers, disableInactiveLayers);
  stream.ReadInt("SnapTolerance", snapTolerance, snapTolerance);
  stream.ReadBool("SoftenRegionEdges", softenRegionEdges, softenRegionEdges);
  read.Int("MovieBitrate", movieBitrate, [](int v) { return v > 0; });
  stream.ReadBool("TerrainOverheadLighting", terrainOverheadLighting, terrainOverheadLighting);

  // The top byte is forced to 0x80 whatever was stored, so 0xFF336699 becomes 0x80336699. The
  // major lines get 0xFF there and keep their lower three bytes too.
  gridColor = (gridColor & 0x00FFFFFFu) | 0x80000000u;
  gridMajorColor |= 0xFF000000u;
  portrait = portraitRead ? 1 : 0;
  planShadowOffset = static_cast<float>(shadowOffset) / 100.0f;

  SetTimeOfDay(designTimeOfDay);
  // These two lines override whatever the block held, so they have to follow the reads. They also
  // take effect when no header was found.
  if (version < 400) soundVolume = 30;
  if (version < 600) fullScreenRes = QSize(0, 0);
  // The printer defaults follow the design's orientation. Settings can also be loaded without an
  // application object, and then this step is skipped.
  if (App* app = App::Get()) app->GetPrinterDefaults().SetPrinterOrientation(portrait);

  // Designs of the earliest revisions: plan scale and size from the
  // terrain's size, the grid shown when snapping was on, zoom reversed.
  if (stream.FileVersion() % 100 == 2) {
    printScaleWorld = 120.0f;
    printScalePaper = 1.0f;
    showGrid = snapEnabled;
    reverseZoom = true;
    drawingSize = Point2(terrainSize / 120.0f, terrainSize / 120.0f);
  }
  // Whatever the design held, a photo design opens with the edition's
  // fixed grid and snapping and its photograph shown.
  if (IsPhotoEdition()) ApplyPhotoFixedSettings();
  return found;
}
