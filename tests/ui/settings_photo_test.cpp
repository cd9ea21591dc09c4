// The settings as the photo edition holds them: its fixed grid and snap
// values after every reset and load, the back picture's record in the
// design block, the photo lighting (light direction and colours) and the
// few rules that differ from the full edition. Cases that run in both
// editions also show the full edition keeps its own values.

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <cmath>
#include <vector>

#include "app/settings.h"
#include "app/view.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "platform/profile.h"
#include "support/fakeapp.h"
#include "util/edition.h"

namespace {

// The value is pi/4, which is 45 degrees; the 1.5707964 used for the full edition is pi/2, or 90
// degrees.
constexpr float kQuarterTurn = 0.7853982f;

// The tolerance is absolute, so expected values rounded to four decimals, as in the light
// directions, still pass.
void ExpectNear(const Point3& actual, const Point3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

QStringList Lines(const DynMemStream& memory) {
  // The memory holds UTF-16 text, so its size in bytes is halved to get the length in code units.
  // The length is passed explicitly, which means no terminating zero is needed.
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(memory.Data()),
                                          static_cast<qsizetype>(memory.Content().size() / 2));
  // Skipping empty parts drops the empty string that follows the last line break.
  return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QStringList SavedLines(const Settings& settings) {
  DynMemStream memory;
  {
    // The second argument is false for saving and true for loading, as in LoadLines. The inner
    // block ends the writer before the memory is read.
    PersistStream writer(&memory, false, false);
    settings.Save(writer);
  }
  return Lines(memory);
}

// The keys of the lines, in order.
QStringList Keys(const QStringList& lines) {
  QStringList keys;
  // Only the text before the first '=' is kept, so a further '=' in a value does no harm, and
  // "[Settings]=600" becomes "[Settings]".
  for (const QString& line : lines) keys.append(line.section(QLatin1Char('='), 0, 0));
  return keys;
}

// Makes the process the given edition for the scope; the full edition
// afterwards.
class EditionScope {
 public:
  explicit EditionScope(Edition edition) { SetCurrentEdition(edition); }
  // The edition found at the start is not remembered, so these scopes do not nest: once an inner
  // one ends, the rest of the outer one runs as the full edition.
  ~EditionScope() { SetCurrentEdition(Edition::Pro); }
  // A copy would switch the edition back when it is destroyed, while the first scope is still in
  // use.
  EditionScope(const EditionScope&) = delete;
  EditionScope& operator=(const EditionScope&) = delete;
};

class SettingsPhotoTest : public testing::Test {
 protected:
  SettingsPhotoTest() {
    static int run = 0;
    previousProfile_ = platform::GetProfile().DisplayName();
    // The counter gives each test of the run a profile name of its own, so values that one test
    // writes, such as "Metric" or "PlanSelectedColor", do not reach the next.
    platform::SetProfileName(QStringLiteral("Hortane Photo Settings Test %1").arg(++run));
    // SetView hands back the view it replaces; the destructor puts it back. The tests themselves
    // run without a current view.
    previousView_ = SetView(nullptr);
  }
  ~SettingsPhotoTest() override {
    SetCurrentEdition(Edition::Pro);
    SetView(previousView_);
    platform::SetProfileName(previousProfile_);
  }

  void WriteOptions(const QString& text) {
    // Opening for writing only truncates the file, so each call replaces all the options. The file
    // is closed when the helper returns, which puts the text on disk before a Settings made
    // afterwards reads it.
    QFile file(app.ProgramFolder() + QStringLiteral("options.ini"));
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
  }

  bool LoadLines(Settings& settings, const QStringList& lines) {
    DynMemStream memory;
    for (const QString& line : lines) memory.WriteLine(line);
    // Writing leaves the position at the end, so without the rewind the reader would find nothing
    // to load.
    memory.Rewind();
    PersistStream reader(&memory, true, false);
    return settings.Load(reader);
  }

  FakeApp app;

 private:
  QString previousProfile_;
  View* previousView_ = nullptr;
};

// ---------------------------------------------------------------------------
// Defaults and resets

TEST_F(SettingsPhotoTest, EachEditionsDefaults) {
  // A metric user and an options file that asks for a near water fade: the
  // photo edition's grid and fade stay fixed, the flow scale still counts.
  platform::GetProfile().WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("Metric"), 1);
  // The options and the metric flag have to be written before the first Settings is made, since
  // the constructed values are checked as well. In the full edition the fade start of 10 becomes
  // 10 x 12 = 120.
  WriteOptions(QStringLiteral("[Options]\nImprovedWaterFadeStart=10\nWaterFlowRateScale=1.5\n"));

  struct Case {
    Edition edition;
    float gridSize;
    bool snapEnabled;
    bool angleSnap;
    float angleSnapSize;
    bool showGrid;
    bool autoDim;
    bool backPictureOn;
    uint32_t planEditColor;  // add-shape, selected and highlighted
    float fadeStart;
  };
  const std::vector<Case> cases = {
      {Edition::Photo, 4.0f, false, false, kQuarterTurn, false, false, true, 0xFFFFFFFFu,
       18000.0f},
      {Edition::Pro, Settings::kMetricGridSize, true, true, 1.5707964f, true, true, false,
       0xFF000000u, 120.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition == Edition::Photo ? "photo" : "full");
    // The edition must be set before the Settings is constructed, because the constructor takes
    // its defaults from it.
    EditionScope edition(c.edition);
    Settings settings;
    // The constructor's values and those of a later reset are the same.
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "constructed" : "reset");
      if (pass == 1) {
        // The fields are moved off their expected values first; otherwise a Reset that did nothing
        // would pass. For the flags the opposite of the expected value is used.
        settings.gridSize = 99.0f;
        settings.snapEnabled = !c.snapEnabled;
        settings.showGrid = !c.showGrid;
        settings.backPicture.enabled = false;
        settings.Reset();
      }
      EXPECT_FLOAT_EQ(settings.gridSize, c.gridSize);
      EXPECT_EQ(settings.snapEnabled, c.snapEnabled);
      EXPECT_EQ(settings.angleSnap, c.angleSnap);
      EXPECT_FLOAT_EQ(settings.angleSnapSize, c.angleSnapSize);
      EXPECT_EQ(settings.showGrid, c.showGrid);
      EXPECT_EQ(settings.autoDim, c.autoDim);
      EXPECT_TRUE(settings.disableGridSnapWhenHidden);
      EXPECT_EQ(settings.backPicture.enabled, c.backPictureOn);
      EXPECT_TRUE(settings.backPicture.path.isEmpty());
      EXPECT_EQ(settings.planAddShapeColor, c.planEditColor);
      EXPECT_EQ(settings.planSelectedColor, c.planEditColor);
      EXPECT_EQ(settings.planHighlightedColor, c.planEditColor);
      EXPECT_EQ(settings.planAutoDimColor, 0xFF000000u);
      EXPECT_EQ(settings.photoTimeOfDay, 0);
      // No time of day has been chosen yet, so this is the starting direction, straight along z in
      // both editions.
      ExpectNear(settings.GetPhotoLightDirection(), Point3(0.0f, 0.0f, 1.0f));
      EXPECT_FLOAT_EQ(settings.improvedWaterFadeStart, c.fadeStart);
      // The fade always spans 144 from its start: 18000 to 18144 in the photo edition, 120 to 264
      // in the full one.
      EXPECT_FLOAT_EQ(settings.improvedWaterFadeEnd, c.fadeStart + 144.0f);
      EXPECT_FLOAT_EQ(settings.waterFlowRateScale, 1.5f);
    }
  }
}

TEST_F(SettingsPhotoTest, ProfileColoursStillWinOverThePhotoDefaults) {
  // The profile stores an int, so the colour goes in as the negative number with the same bits,
  // and has to come back as the same unsigned value.
  platform::GetProfile().WriteProfileInt(QStringLiteral("Settings"),
                                         QStringLiteral("PlanSelectedColor"),
                                         static_cast<int>(0xFF00FF00u));
  EditionScope edition(Edition::Photo);
  Settings settings;
  EXPECT_EQ(settings.planSelectedColor, 0xFF00FF00u);
  // Only the selected colour is in the profile, so the add-shape colour keeps the photo edition's
  // white.
  EXPECT_EQ(settings.planAddShapeColor, 0xFFFFFFFFu);
}

TEST_F(SettingsPhotoTest, ResetKeepsThePhotographAndSwitchesItOn) {
  EditionScope edition(Edition::Photo);
  Settings settings;
  // The record is assigned directly because SetBackPicture would switch the picture on, and Reset
  // would then have nothing to show.
  settings.backPicture = BackPictureRecord{false, QStringLiteral("C:\\Photos\\yard.jpg")};
  settings.Reset();
  EXPECT_TRUE(settings.backPicture.enabled);
  EXPECT_EQ(settings.backPicture.path, QStringLiteral("C:\\Photos\\yard.jpg"));
}

TEST_F(SettingsPhotoTest, SetBackPictureAlwaysSwitchesItOn) {
  EditionScope edition(Edition::Photo);
  Settings settings;
  // Two records arrive switched off and one switched on. The path must come back unchanged, be it
  // empty, absolute or relative.
  const std::vector<BackPictureRecord> records = {
      {false, QString()},
      {false, QStringLiteral("C:\\Photos\\front.jpg")},
      {true, QStringLiteral("data\\picture2\\background\\lawn.jpg")},
  };
  for (const BackPictureRecord& record : records) {
    SCOPED_TRACE(record.path.toStdString());
    settings.SetBackPicture(record);
    EXPECT_TRUE(settings.GetBackPicture().enabled);
    EXPECT_EQ(settings.GetBackPicture().path, record.path);
  }
}

// ---------------------------------------------------------------------------
// The design block

TEST_F(SettingsPhotoTest, BackPictureKeysSitBetweenPlantGrowthAndDrawingSize) {
  QStringList fullKeys;
  {
    Settings settings;
    // Taken before the EditionScope below, while the full edition is current, as the reference for
    // the photo edition's keys.
    fullKeys = Keys(SavedLines(settings));
  }
  EXPECT_FALSE(fullKeys.contains(QStringLiteral("BackPicEnabled")));
  EXPECT_FALSE(fullKeys.contains(QStringLiteral("BackPicTex")));

  EditionScope edition(Edition::Photo);
  Settings settings;
  settings.SetBackPicture({true, QStringLiteral("C:\\Photos\\back yard.jpg")});
  const QStringList lines = SavedLines(settings);
  const int at = static_cast<int>(lines.indexOf(QStringLiteral("BackPicEnabled=1")));
  // indexOf gives -1 for a missing line. Stopping unless the index is above 0 also keeps the
  // access to the line before it in range.
  ASSERT_GT(at, 0);
  EXPECT_TRUE(lines[at - 1].startsWith(QStringLiteral("PlantGrowth=")));
  EXPECT_EQ(lines[at + 1], QStringLiteral("BackPicTex=C:\\Photos\\back yard.jpg"));
  EXPECT_TRUE(lines[at + 2].startsWith(QStringLiteral("DrawingSize=")));

  // Every other key as the full edition writes it.
  QStringList photoKeys = Keys(lines);
  photoKeys.removeAll(QStringLiteral("BackPicEnabled"));
  photoKeys.removeAll(QStringLiteral("BackPicTex"));
  // With the two picture keys removed the lists must be equal in order too, so a key that moved
  // fails as well as one that is missing.
  EXPECT_EQ(photoKeys, fullKeys);

  Settings reloaded;
  // If loading left the path alone, this name would turn up in the lines saved below and the round
  // trip would fail.
  reloaded.backPicture.path = QStringLiteral("stale.jpg");
  ASSERT_TRUE(LoadLines(reloaded, lines));
  EXPECT_EQ(SavedLines(reloaded), lines);
}

TEST_F(SettingsPhotoTest, LoadForcesTheFixedSettings) {
  struct Case {
    const char* name;
    QStringList lines;
    QString path;
  };
  // Apart from AngleSnap, the grid and snap values here contradict the photo edition's fixed ones,
  // for example a grid of 24 against 4, so a value taken from the file would show.
  const QStringList snapping = {"[Settings]=600", "AutoDim=1", "AngleSnap=1", "SnapEnabled=1",
                                "GridSize=24", "AngleSnapSize=1.5707964", "ShowGrid=1",
                                "PlantGrowth=0"};
  const std::vector<Case> cases = {
      {"switched off", snapping + QStringList{"BackPicEnabled=0", "BackPicTex=C:\\a.jpg",
                                              "DrawingSize=25,25"},
       QStringLiteral("C:\\a.jpg")},
      {"without the back-picture keys: the default picture",
       snapping + QStringList{"DrawingSize=25,25"}, QString()},
      {"block header only", {"[Settings]=600"}, QString()},
  };
  EditionScope edition(Edition::Photo);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    // This picture must not survive a load: when the block has no picture keys, the path ends up
    // empty instead of staying "previous.jpg".
    settings.SetBackPicture({true, QStringLiteral("previous.jpg")});
    ASSERT_TRUE(LoadLines(settings, c.lines));
    EXPECT_FLOAT_EQ(settings.gridSize, 4.0f);
    EXPECT_FALSE(settings.snapEnabled);
    EXPECT_FLOAT_EQ(settings.angleSnapSize, kQuarterTurn);
    EXPECT_FALSE(settings.showGrid);
    EXPECT_FALSE(settings.autoDim);
    EXPECT_TRUE(settings.backPicture.enabled);
    EXPECT_EQ(settings.backPicture.path, c.path);
  }

  // Angle snapping is the design's own choice.
  Settings settings;
  // Angle snapping is off by default in the photo edition, so a true value here can only have come
  // from the loaded line.
  ASSERT_TRUE(LoadLines(settings, snapping));
  EXPECT_TRUE(settings.angleSnap);
}

TEST_F(SettingsPhotoTest, FullEditionKeepsTheDesignsGrid) {
  Settings settings;
  // AutoDim is on by default in the full edition, so the 0 shows that the loaded value wins over
  // the default.
  ASSERT_TRUE(LoadLines(settings, {"[Settings]=600", "AutoDim=0", "SnapEnabled=1", "GridSize=24",
                                   "ShowGrid=1"}));
  EXPECT_FLOAT_EQ(settings.gridSize, 24.0f);
  EXPECT_TRUE(settings.snapEnabled);
  EXPECT_TRUE(settings.showGrid);
  EXPECT_FALSE(settings.autoDim);
  EXPECT_FALSE(settings.backPicture.enabled);
}

// ---------------------------------------------------------------------------
// Rules that differ by edition

TEST_F(SettingsPhotoTest, AutoDimAndAntiAliasingLevels) {
  struct Case {
    Edition edition;
    bool autoDimAfterTurningOn;
    bool antiAliasingAtLevel[3];
  };
  const std::vector<Case> cases = {
      {Edition::Photo, false, {false, false, true}},
      {Edition::Pro, true, {false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition == Edition::Photo ? "photo" : "full");
    EditionScope edition(c.edition);
    Settings settings;
    // The photo edition ignores the request and stays off, even though the setter is called and
    // not just a file loaded.
    settings.SetAutoDim(true);
    EXPECT_EQ(settings.autoDim, c.autoDimAfterTurningOn);
    // The check is static, so its answer depends on the current edition and not on the settings
    // object. Level 1 is where the two editions differ.
    for (int level = 0; level < 3; ++level)
      EXPECT_EQ(Settings::LevelAllowsAntiAliasing(level), c.antiAliasingAtLevel[level]) << level;
  }
}

// ---------------------------------------------------------------------------
// Photo lighting

TEST_F(SettingsPhotoTest, LightDirectionFromThePresetsAngles) {
  struct Case {
    const char* name;
    Point2 angles;  // horizontal, vertical
    // The expected vectors follow (sin h * cos v, -sin v, cos h * cos v). For h = -35 and v = 20
    // degrees this gives -0.5736 * 0.9397 = -0.5390, then -0.3420, then 0.8192 * 0.9397 = 0.7698.
    // With v at 90 degrees cos v is 0, so the 0.3 of "straight down" has no effect.
    Point3 direction;
  };
  const std::vector<Case> cases = {
      {"the default angles", Point2(-0.61086524f, 0.34906584f),
       Point3(-0.5390f, -0.3420f, 0.7698f)},
      {"level, along z", Point2(0.0f, 0.0f), Point3(0.0f, 0.0f, 1.0f)},
      {"level, turned a quarter", Point2(1.5707964f, 0.0f), Point3(1.0f, 0.0f, 0.0f)},
      {"straight down", Point2(0.3f, 1.5707964f), Point3(0.0f, -1.0f, 0.0f)},
  };
  EditionScope edition(Edition::Photo);
  Settings settings;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int index = 0; index < SettingsFields::kPhotoPresetCount; ++index) {
      // The preset is read, changed and written back, so that only its angles differ. It is stored
      // before its index is chosen, so the choice picks up the new angles.
      PhotoLightPreset preset = settings.GetPhotoLightPreset(index);
      preset.shadowAngles = c.angles;
      settings.SetPhotoLightPreset(preset, index);
      settings.SetPhotoTimeOfDay(index);
      EXPECT_EQ(settings.photoTimeOfDay, index);
      ExpectNear(settings.GetPhotoLightDirection(), c.direction);
    }
  }
}

TEST_F(SettingsPhotoTest, DayAndNightDifferOnlyInColourLightsAndShadows) {
  EditionScope edition(Edition::Photo);
  Settings settings;
  settings.SetPhotoTimeOfDay(0);
  const Point3 dayDirection = settings.GetPhotoLightDirection();
  ExpectNear(settings.GetSunColor(), Point3(1.0f, 1.0f, 1.0f));
  ExpectNear(settings.GetAmbientColor(), Point3(0.4f, 0.4f, 0.4f));
  // The index -1 reads the preset of the current time of day, so the same call gives the day's
  // values here and the night's values below.
  EXPECT_FALSE(settings.GetPhotoLightPreset(-1).lights);
  EXPECT_TRUE(settings.GetPhotoLightPreset(-1).shadows);

  settings.SetPhotoTimeOfDay(1);
  ExpectNear(settings.GetPhotoLightDirection(), dayDirection);
  // 100 / 255 is about 0.392, close to the ambient 0.4 but further off than the tolerance of
  // 0.001, so mixing up the two colours would fail.
  ExpectNear(settings.GetSunColor(), Point3(100.0f / 255.0f, 100.0f / 255.0f, 100.0f / 255.0f));
  ExpectNear(settings.GetAmbientColor(), Point3(0.4f, 0.4f, 0.4f));
  EXPECT_TRUE(settings.GetPhotoLightPreset(-1).lights);
  EXPECT_FALSE(settings.GetPhotoLightPreset(-1).shadows);
}

TEST_F(SettingsPhotoTest, SunColourTakesTheChannelsInOrderAndDropsAlpha) {
  EditionScope edition(Edition::Photo);
  Settings settings;
  PhotoLightPreset preset;
  // The preset's ambientColor is what GetSunColor returns. The top byte 0x10 is dropped, and the
  // rest gives 0x33 = 51 / 255 = 0.2, 0x66 = 102 / 255 = 0.4 and 0x99 = 153 / 255 = 0.6; three
  // different values reveal swapped channels.
  preset.ambientColor = 0x10336699u;
  settings.SetPhotoLightPreset(preset, 0);
  settings.SetPhotoTimeOfDay(0);
  ExpectNear(settings.GetSunColor(), Point3(0.2f, 0.4f, 0.6f));
}

TEST_F(SettingsPhotoTest, FullEditionColoursComeFromTheTimeOfDay) {
  Settings settings;
  // In the photo edition this choice gives a sun colour of about 0.392; the full edition must not
  // take it from there.
  settings.SetPhotoTimeOfDay(1);
  // The morning preset, whatever the photo preset.
  ExpectNear(settings.GetSunColor(), Point3(0.6f, 0.6f, 0.6f));
  ExpectNear(settings.GetAmbientColor(), Point3(0.4f, 0.4f, 0.4f));
}

TEST_F(SettingsPhotoTest, PresetIndices) {
  EditionScope edition(Edition::Photo);
  Settings settings;
  PhotoLightPreset dusk;
  dusk.shadowIntensity = 0.9f;

  // -1 writes the current preset.
  settings.SetPhotoTimeOfDay(1);
  settings.SetPhotoLightPreset(dusk, -1);
  // Time of day 1 is current, so -1 means preset 1. Preset 0 keeps its default intensity of 0.25.
  EXPECT_FLOAT_EQ(settings.photoPresets[1].shadowIntensity, 0.9f);
  EXPECT_FLOAT_EQ(settings.photoPresets[0].shadowIntensity, 0.25f);

  // Indices outside the two change nothing.
  const Point3 direction = settings.GetPhotoLightDirection();
  // 2 is the first index past the end, and -2 lies just below the -1 that stands for the current
  // preset.
  for (int index : {2, -2, 100}) {
    SCOPED_TRACE(index);
    PhotoLightPreset other;
    // 0.5 differs from both 0.25 and 0.9, so a write that landed in either preset would be
    // noticed.
    other.shadowIntensity = 0.5f;
    settings.SetPhotoLightPreset(other, index);
    settings.SetPhotoTimeOfDay(index);
    EXPECT_EQ(settings.photoTimeOfDay, 1);
    ExpectNear(settings.GetPhotoLightDirection(), direction);
    EXPECT_FLOAT_EQ(settings.photoPresets[0].shadowIntensity, 0.25f);
    EXPECT_FLOAT_EQ(settings.photoPresets[1].shadowIntensity, 0.9f);
  }
}

}  // namespace
