// The time-of-day presets: the table of the six moods, their options.ini
// colours, the sun and light colours of the preset in use, the ambient
// sound and its choices, the photo light presets and the environment
// references without an application.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <vector>

#include "app/settings.h"
#include "app/view.h"
#include "core/filemgr.h"
#include "platform/profile.h"
#include "support/fakeapp.h"

namespace {

// Compares each component within 1e-4, which absorbs the six-decimal rounding of the directions in
// the tables below. The trace names the value, since one row often checks several points through
// this same function.
void ExpectNear(const Point3& actual, const Point3& expected, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Gives each test a FakeApp for its program folder, a profile name of its own and no current view.
// Settings objects are built inside the tests, not here, so that a test can first write
// options.ini or install a file manager, both of which take effect while the object is
// constructed.
class SettingsPresetsTest : public testing::Test {
 protected:
  SettingsPresetsTest() {
    // The counter lives as long as the process, so every test in this run gets a different profile
    // name and does not read values that an earlier one stored.
    static int run = 0;
    previousProfile_ = platform::GetProfile().DisplayName();
    platform::SetProfileName(QStringLiteral("Hortane Presets Test %1").arg(++run));
    previousView_ = SetView(nullptr);
  }
  // Puts back the view and the profile name found by the constructor. This body runs before the
  // members are destroyed, so app still exists while both are restored.
  ~SettingsPresetsTest() override {
    SetView(previousView_);
    platform::SetProfileName(previousProfile_);
  }

  // Replaces the whole file, so a second call leaves nothing of the first text. Call it before
  // constructing the Settings that should see the text. A failed assertion here returns from this
  // helper only; the calling test goes on.
  void WriteOptions(const QString& text) {
    QFile file(app.ProgramFolder() + QStringLiteral("options.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
  }

  // An empty file under the program folder (folders made as needed).
  void Touch(const QString& relative) {
    // The relative path is appended as it is, so ProgramFolder() has to end with a separator.
    const QString path = app.ProgramFolder() + relative;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  FakeApp app;

 private:
  QString previousProfile_;
  View* previousView_ = nullptr;
};

// ---------------------------------------------------------------------------
// The preset table

TEST_F(SettingsPresetsTest, TableHoldsTheSixMoods) {
  // One expected preset per row. The direction follows from the angle as (-cos, -sin, 0): sunrise
  // has 0.43633231 radians, which is 25 degrees, giving (-0.906308, -0.422618, 0). A changed angle
  // therefore needs a changed direction as well.
  struct Row {
    const char* name;
    const char* extension;
    float sunAngle;  // radians
    bool daylight, night;
    Point3 ambient, sun;
    const char* sound;
    float lightLevel, rampStart, rampEnd, rampFloor;
    Point3 direction;  // the way the light travels
  };
  // The order is part of what is tested: a row's position is the number that SetTimeOfDay takes,
  // so sunrise is 0, morning 1 and evening 5. Other tests here rely on these numbers.
  const std::vector<Row> rows = {
      {"sunrise", "jpg", 0.43633231f, false, false, {0.17f, 0.15f, 0.15f}, {0.6f, 0.5f, 0.5f},
       "data\\sound\\ambient\\morning birds.wav", 1, 0, 0.8f, 0, {-0.906308f, -0.422618f, 0}},
      {"morning", "jpg", 0.78539816f, true, false, {0.4f, 0.4f, 0.4f}, {0.6f, 0.6f, 0.6f},
       "data\\sound\\ambient\\morning birds.wav", 0, 0.05f, 0.925f, 0,
       {-0.707107f, -0.707107f, 0}},
      {"noon", "jpg", 1.5533430f, true, false, {0.4f, 0.4f, 0.4f}, {0.6f, 0.6f, 0.6f},
       "data\\sound\\ambient\\country.wav", 0, 0.05f, 0.925f, 0, {-0.017452f, -0.999848f, 0}},
      {"afternoon", "jpg", 2.3561945f, true, false, {0.4f, 0.4f, 0.4f}, {0.6f, 0.6f, 0.6f},
       "data\\sound\\ambient\\wind bell.wav", 0, 0.05f, 0.925f, 0, {0.707107f, -0.707107f, 0}},
      {"sunset", "jpg", 2.7052603f, false, false, {0.17f, 0.15f, 0.15f}, {0.6f, 0.5f, 0.5f},
       "data\\sound\\ambient\\bird chimes.wav", 1, 0, 0.8f, 0, {0.906308f, -0.422618f, 0}},
      {"evening", "png", 2.3561945f, false, true, {0.2f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f},
       "data\\sound\\ambient\\frogs.wav", 1, 0.05f, 0.9f, 0.05f, {0.707107f, -0.707107f, 0}},
  };
  Settings settings;
  // Has to stop the test on a mismatch, because the loop uses the row index to reach into the
  // preset table.
  ASSERT_EQ(rows.size(), settings.timeOfDayPresets.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    const Row& row = rows[i];
    const TimeOfDayPreset& preset = settings.timeOfDayPresets[i];
    EXPECT_EQ(preset.name, QLatin1String(row.name));
    EXPECT_EQ(preset.pictureExtension, QLatin1String(row.extension));
    EXPECT_NEAR(preset.sunAngle, row.sunAngle, 1e-6f);
    EXPECT_EQ(preset.daylight, row.daylight);
    EXPECT_EQ(preset.night, row.night);
    // Colours are compared exactly, as they are plain constants here, while the angle and the
    // computed direction get a tolerance.
    EXPECT_EQ(preset.ambientColor, row.ambient);
    EXPECT_EQ(preset.sunColor, row.sun);
    EXPECT_EQ(preset.sound, QLatin1String(row.sound));
    EXPECT_FLOAT_EQ(preset.lightLevel, row.lightLevel);
    EXPECT_FLOAT_EQ(preset.rampStart, row.rampStart);
    EXPECT_FLOAT_EQ(preset.rampEnd, row.rampEnd);
    EXPECT_FLOAT_EQ(preset.rampFloor, row.rampFloor);
    ExpectNear(preset.sunDirection, row.direction, "direction");
  }
}

// A preset outside the table starts with black sun, no name and no sound, but with the "jpg"
// extension that every row except evening uses, and with full light level and ramp end.
TEST_F(SettingsPresetsTest, DefaultRecordIsEmpty) {
  const TimeOfDayPreset preset;
  EXPECT_TRUE(preset.name.isEmpty());
  EXPECT_EQ(preset.pictureExtension, QStringLiteral("jpg"));
  EXPECT_EQ(preset.sunColor, Point3(0, 0, 0));
  EXPECT_TRUE(preset.sound.isEmpty());
  EXPECT_FLOAT_EQ(preset.lightLevel, 1.0f);
  EXPECT_FLOAT_EQ(preset.rampEnd, 1.0f);
}

// ---------------------------------------------------------------------------
// options.ini colours

TEST_F(SettingsPresetsTest, OptionsColoursReplaceAndAreClamped) {
  // The _A keys set the ambient colour and the _D keys the sun colour, with the preset name
  // matched in any case. Components are clamped to 0..1 one by one, so noon's 2,0.5,-1 becomes
  // 1,0.5,0. Sunset gives only its first component and keeps 0.5,0.5 for the others.
  WriteOptions(QStringLiteral("[Options]\r\n"
                              "Env_noon_A=2,0.5,-1\r\n"
                              "ENV_SUNSET_D=0.3\r\n"          // the rest stays built in
                              "Env_evening_A=0.1,0.2,0.3\r\n"
                              "Env_morning_D=7,0.25,0.75\r\n"
                              "Env_sunrise_A=\r\n"));          // nothing given: built in
  Settings settings;
  struct Case {
    int preset;
    Point3 ambient, sun;
  };
  // Presets are listed by index. Afternoon (3) has no key in the file and shows that the other
  // lines do not spill over into it.
  const std::vector<Case> cases = {
      {0, {0.17f, 0.15f, 0.15f}, {0.6f, 0.5f, 0.5f}},
      {1, {0.4f, 0.4f, 0.4f}, {1.0f, 0.25f, 0.75f}},
      {2, {1.0f, 0.5f, 0.0f}, {0.6f, 0.6f, 0.6f}},
      {3, {0.4f, 0.4f, 0.4f}, {0.6f, 0.6f, 0.6f}},
      {4, {0.17f, 0.15f, 0.15f}, {0.3f, 0.5f, 0.5f}},
      {5, {0.1f, 0.2f, 0.3f}, {0.2f, 0.2f, 0.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    ExpectNear(settings.timeOfDayPresets[c.preset].ambientColor, c.ambient, "ambient");
    ExpectNear(settings.timeOfDayPresets[c.preset].sunColor, c.sun, "sun");
  }
}

TEST_F(SettingsPresetsTest, OptionsColoursAreReadOncePerObject) {
  // The object is built before the file exists. Had Reset() or SetTimeOfDay() read the file again,
  // noon's ambient colour would be 0.9 instead of the built-in 0.4.
  Settings settings;
  WriteOptions(QStringLiteral("[Options]\r\nEnv_noon_A=0.9,0.9,0.9\r\n"));
  settings.Reset();
  settings.SetTimeOfDay(2);
  ExpectNear(settings.GetAmbientColor(), Point3(0.4f, 0.4f, 0.4f), "kept after reset");
}

// ---------------------------------------------------------------------------
// The preset in use

TEST_F(SettingsPresetsTest, SunAndColoursFollowThePresetAndCompass) {
  struct Case {
    int preset;
    float compassAngle;  // degrees
    Point3 direction, sun, ambient;
  };
  // With a preset direction that has no z part, the turn gives x·cos(a), the same y, and -x·sin(a)
  // as z. Sunrise at 90 degrees: x = -0.906308 becomes 0 and z becomes 0.906308. Sunset at -90
  // degrees reaches the same direction from the opposite side. The colours do not depend on the
  // compass.
  const std::vector<Case> cases = {
      {0, 0.0f, {-0.906308f, -0.422618f, 0}, {0.6f, 0.5f, 0.5f}, {0.17f, 0.15f, 0.15f}},
      // The compass turns the sun about the vertical.
      {0, 90.0f, {0, -0.422618f, 0.906308f}, {0.6f, 0.5f, 0.5f}, {0.17f, 0.15f, 0.15f}},
      {0, 180.0f, {0.906308f, -0.422618f, 0}, {0.6f, 0.5f, 0.5f}, {0.17f, 0.15f, 0.15f}},
      {2, 0.0f, {-0.017452f, -0.999848f, 0}, {0.6f, 0.6f, 0.6f}, {0.4f, 0.4f, 0.4f}},
      {4, -90.0f, {0, -0.422618f, 0.906308f}, {0.6f, 0.5f, 0.5f}, {0.17f, 0.15f, 0.15f}},
      {5, 0.0f, {0.707107f, -0.707107f, 0}, {0.2f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f}},
  };
  Settings settings;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.preset << " at " << c.compassAngle);
    settings.SetTimeOfDay(c.preset);
    settings.compassAngle = c.compassAngle;
    EXPECT_EQ(settings.timeOfDay, c.preset);
    ExpectNear(settings.GetSunDirection(), c.direction, "direction");
    // The direction must stay a unit vector after the turn; this tolerance is tighter than the one
    // used for the components.
    EXPECT_NEAR(settings.GetSunDirection().Length(), 1.0f, 1e-5f);
    ExpectNear(settings.GetSunColor(), c.sun, "sun");
    ExpectNear(settings.GetAmbientColor(), c.ambient, "ambient");
  }
}

// Two rules apply to a bad index. SetTimeOfDay ignores it and keeps the preset already in use,
// here 4, while the getters read a bad value already in the field as preset 1, morning.
TEST_F(SettingsPresetsTest, BadPresetIndicesFallBackToMorning) {
  Settings settings;
  EXPECT_EQ(settings.timeOfDay, 1);  // after the reset
  settings.SetTimeOfDay(4);
  for (int bad : {-1, 6, 1000}) {
    settings.SetTimeOfDay(bad);
    EXPECT_EQ(settings.timeOfDay, 4) << bad;
  }
  // A field written directly with a bad index reads as the default preset.
  for (int bad : {-3, 6}) {
    settings.timeOfDay = bad;
    ExpectNear(settings.GetSunColor(), Point3(0.6f, 0.6f, 0.6f), "sun");
    ExpectNear(settings.GetSunDirection(), Point3(-0.707107f, -0.707107f, 0), "direction");
    // The word "Default" is resolved through the preset in use, so it shows that the sound falls
    // back to morning together with the colours.
    settings.ambientSound = QStringLiteral("Default");
    EXPECT_EQ(settings.GetAmbientSound(true),
              QStringLiteral("data\\sound\\ambient\\morning birds.wav"));
  }
}

TEST_F(SettingsPresetsTest, AmbientSoundResolvesDefaultAndNone) {
  struct Case {
    const char* stored;
    bool resolve;
    const char* expected;
  };
  // With resolve set, "Default" becomes the preset's own sound and "None" an empty string, both in
  // any case. Other names pass through unchanged. Without resolve the stored text comes back as it
  // is.
  const std::vector<Case> cases = {
      {"Default", true, "data\\sound\\ambient\\frogs.wav"},
      {"dEFAULT", true, "data\\sound\\ambient\\frogs.wav"},
      {"Default", false, "Default"},
      {"NONE", true, ""},
      {"None", false, "None"},
      {"country.wav", true, "country.wav"},
      {"country.wav", false, "country.wav"},
      {"", true, ""},
  };
  Settings settings;
  // Evening is chosen because its frogs.wav differs from the sound of the morning preset that a
  // new object starts with.
  settings.SetTimeOfDay(5);
  for (const Case& c : cases) {
    settings.ambientSound = QString::fromUtf8(c.stored);
    EXPECT_EQ(settings.GetAmbientSound(c.resolve), QString::fromUtf8(c.expected))
        << c.stored << " resolve " << c.resolve;
  }
}

TEST_F(SettingsPresetsTest, PhotoLightPresetByIndex) {
  Settings settings;
  settings.photoPresets[1].shadowIntensity = 0.75f;  // tells the second apart
  struct Case {
    int index;
    int photoTimeOfDay;
    float expectedIntensity;
  };
  // Index 0 or 1 picks that preset whatever photoTimeOfDay says, and -1 means the one named by
  // photoTimeOfDay. So {1, 0} gives 0.75 and {-1, 1} gives 0.75 too, while {2, 1} gives the first
  // preset's 0.25 and not that of photoTimeOfDay.
  const std::vector<Case> cases = {
      {0, 1, 0.25f}, {1, 0, 0.75f}, {-1, 0, 0.25f}, {-1, 1, 0.75f},
      // Outside the two: the first.
      {2, 1, 0.25f}, {-2, 1, 0.25f}, {-1, 7, 0.25f}, {-1, -5, 0.25f},
  };
  for (const Case& c : cases) {
    settings.photoTimeOfDay = c.photoTimeOfDay;
    EXPECT_FLOAT_EQ(settings.GetPhotoLightPreset(c.index).shadowIntensity, c.expectedIntensity)
        << c.index << " with " << c.photoTimeOfDay;
  }
  // The defaults come back at every reset.
  settings.Reset();
  EXPECT_EQ(settings.GetPhotoLightPreset(1).ambientColor, 0xFF646464u);
  EXPECT_TRUE(settings.GetPhotoLightPreset(1).lights);
  EXPECT_FALSE(settings.GetPhotoLightPreset(1).shadows);
  EXPECT_EQ(settings.GetPhotoLightPreset(0).ambientColor, 0xFFFFFFFFu);
}

// ---------------------------------------------------------------------------
// Sky and environment without an application

int g_skySwitches = 0;
// The hook is a plain function pointer and can carry no state, so the count is kept in a global.
void CountSkySwitch(const TimeOfDayPreset&) { ++g_skySwitches; }

TEST_F(SettingsPresetsTest, WithoutApplicationNothingIsHeldOrSwitched) {
  // Starts from zero even if the test is repeated within one process.
  g_skySwitches = 0;
  SetSkySwitchFunction(&CountSkySwitch);
  Settings settings;
  for (int preset = 0; preset < SettingsFields::kTimeOfDayCount; ++preset) {
    settings.SetTimeOfDay(preset);
    EXPECT_EQ(settings.GetPresetCubeMap(), nullptr);
    EXPECT_EQ(settings.GetSharedCubeMap(), nullptr);
    EXPECT_EQ(settings.GetWhiteCubeMap(), nullptr);
    EXPECT_EQ(settings.GetSkyPicture(), nullptr);
  }
  // The hook outlives this test unless it is removed, and later tests would then go on counting.
  SetSkySwitchFunction(nullptr);
  EXPECT_EQ(g_skySwitches, 0);  // no scene, so no sky box
}

// ---------------------------------------------------------------------------
// The ambient-sound choices

TEST_F(SettingsPresetsTest, AmbientSoundListFromTheDataFolder) {
  struct Case {
    const char* what;
    std::vector<const char*> files;  // under the program folder
    std::vector<const char*> expected;
  };
  // "None" and "Default" come first, then the .wav files directly in the ambient folder, with the
  // extension in any case. The text file, the subfolder and the file one level up are left out. A
  // sort that respects case would put "Country.wav" ahead of "bird chimes.WAV".
  const std::vector<Case> cases = {
      {"no folder", {}, {"None", "Default"}},
      {"sounds sorted without regard to case",
       {"data/sound/ambient/frogs.wav", "data/sound/ambient/Country.wav",
        "data/sound/ambient/bird chimes.WAV", "data/sound/ambient/readme.txt",
        "data/sound/ambient/sub/rain.wav", "data/sound/other.wav"},
       {"None", "Default", "bird chimes.WAV", "Country.wav", "frogs.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeApp fresh;
    for (const char* file : c.files) {
      const QString path = fresh.ProgramFolder() + QLatin1String(file);
      ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SuperFileMgr files;
    // The manager must be current before Settings is constructed, because the list is already
    // checked right after construction.
    SetSuperFileMgr(&files);
    Settings settings;
    std::vector<QString> expected;
    for (const char* name : c.expected) expected.push_back(QString::fromUtf8(name));
    EXPECT_EQ(settings.ambientSounds, expected);
    // Built again on demand, and kept across a reset.
    settings.BuildAmbientSoundList();
    // The same expected list after the rebuild shows that building replaces the old entries
    // instead of appending to them.
    settings.Reset();
    EXPECT_EQ(settings.ambientSounds, expected);
    // Cleared inside the loop, since the manager is a local that is destroyed at the end of each
    // pass.
    SetSuperFileMgr(nullptr);
  }
}

TEST_F(SettingsPresetsTest, AmbientSoundListWithoutFileManager) {
  // The sound file does exist, so its absence from the list comes from the missing file manager
  // and not from an empty folder.
  Touch(QStringLiteral("data/sound/ambient/frogs.wav"));
  SetSuperFileMgr(nullptr);
  Settings settings;
  EXPECT_EQ(settings.ambientSounds,
            (std::vector<QString>{QStringLiteral("None"), QStringLiteral("Default")}));
}

}  // namespace
