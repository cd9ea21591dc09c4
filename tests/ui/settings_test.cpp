// The program's settings: the design's "[Settings]" block written and read
// back, bad design values, old blocks, the profile-backed options and their
// clamps, folder memories and options.ini's tuning values.

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "app/settings.h"
#include "app/view.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "platform/profile.h"
#include "render/device.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"

namespace {

// The profile section that holds the options. The design block's header uses the same word, but
// that block lives in a stream and not in the profile.
const QString kSection = QStringLiteral("Settings");

// The lines of a stream's text.
QStringList Lines(const DynMemStream& memory) {
  // The stream holds UTF-16 text, so the byte count is halved to get the number of characters.
  // Skipping empty parts drops the piece left after the last line end, which keeps one list entry
  // per saved line.
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(memory.Data()),
                                          static_cast<qsizetype>(memory.Content().size() / 2));
  return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Most tests below compare whole blocks through this text instead of field by field, so a setting
// that changes unexpectedly is noticed as long as it is saved with the design.
QStringList SavedLines(const Settings& settings) {
  DynMemStream memory;
  {
    // The inner scope ends the writer before the stream's text is read.
    PersistStream writer(&memory, false, false);
    settings.Save(writer);
  }
  return Lines(memory);
}

// A stream holding the lines.
void Fill(DynMemStream& memory, const QStringList& lines) {
  for (const QString& line : lines) memory.WriteLine(line);
  // Writing leaves the position at the end; without the rewind a reader would find no lines.
  memory.Rewind();
}

// Gives each test its own program folder through FakeApp, its own profile name and no current
// view. Tests write the profile or options.ini first and construct Settings afterwards, since
// construction is when both are read.
class SettingsTest : public testing::Test {
 protected:
  SettingsTest() {
    // Numbers the profiles within this process, so what one test's setters store does not become
    // another test's starting values.
    static int run = 0;
    previousProfile_ = platform::GetProfile().DisplayName();
    platform::SetProfileName(QStringLiteral("Hortane Settings Test %1").arg(++run));
    previousView_ = SetView(nullptr);
  }
  // Restores the view and profile name saved by the constructor, so tests of other fixtures in the
  // same process find them as they were.
  ~SettingsTest() override {
    SetView(previousView_);
    platform::SetProfileName(previousProfile_);
  }

  // Asks for the current profile on each call, so it follows the name set in the constructor.
  platform::Profile& Profile() { return platform::GetProfile(); }

  // Overwrites the file completely. Settings objects that already exist keep what they read, so a
  // test that writes twice has to build a new object to see the second text.
  void WriteOptions(const QString& text) {
    QFile file(app.ProgramFolder() + QStringLiteral("options.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
  }

  // Loads the lines into the settings; returns whether the header was found.
  bool LoadLines(Settings& settings, const QStringList& lines) {
    // The stream lasts only for this call. Tests that need to read on after the block, or to read
    // the file version first, build their own stream and reader.
    DynMemStream memory;
    Fill(memory, lines);
    PersistStream reader(&memory, true, false);
    return settings.Load(reader);
  }

  FakeApp app;

 private:
  QString previousProfile_;
  View* previousView_ = nullptr;
};

// ---------------------------------------------------------------------------
// The design block

TEST_F(SettingsTest, DesignBlockComesBackAsWritten) {
  Settings settings;
  // The saved text of an untouched object, taken before any change, is what the loop further down
  // compares against.
  const QStringList defaults = SavedLines(settings);

  // Every design value away from its default.
  settings.fullScreenRes = QSize(1280, 720);
  settings.movieRes = QSize(1920, 1080);
  settings.movieCodec = 0x34363248u;
  settings.shadowQuality = 3;
  settings.lwViewFactors = Point2(0.01f, 0.02f);
  settings.lwViewWalkHeight = 66.5f;
  settings.lwType = 2;
  // The accented letter shows that text outside ASCII survives the saving and loading.
  settings.lwCameraName = QStringLiteral("Front walk é");
  settings.autoDim = false;
  settings.angleSnap = false;
  settings.snapEnabled = false;
  settings.snapTypes = 0x0000000Fu;
  settings.showSnapTips = false;
  settings.gridSize = 12.5f;
  settings.angleSnapSize = 0.785398f;
  settings.showGrid = false;
  settings.ambientSound = QStringLiteral("frogs.wav");
  settings.soundVolume = 77;
  settings.timeOfDay = 4;
  settings.windAmt = 0;
  settings.wildlifeAmt = 3;
  settings.terrainRes = 12.0f;
  settings.compassPos = Point3(100.0f, 2.0f, -30.0f);
  settings.compassAngle = 45.0f;
  settings.compassSize = 80.0f;
  settings.printScaleWorld = 240.0f;
  settings.printScalePaper = 2.0f;
  // The setter is used because it also derives the major line colour and replaces the alpha given
  // here.
  settings.SetGridColor(0x00102030u);
  settings.plantGrowth = 36;
  settings.drawingSize = Point2(11.0f, 17.0f);
  settings.portrait = 0;
  settings.movieRenderQuality = 0;
  settings.gridMajorLines = 10;
  settings.printerOutput = 2;
  settings.printerOutputFitPages = QSize(3, 2);
  settings.printBW = true;
  settings.printGrid = true;
  settings.printCropMarks = false;
  settings.printQuality = 1;
  settings.photoTimeOfDay = 1;
  // The flags are inverted rather than set to fixed values, so they differ from the defaults in
  // both presets even though the presets' defaults differ from each other.
  for (PhotoLightPreset& preset : settings.photoPresets) {
    preset.ambientColor = 0xFF112233u;
    preset.lights = !preset.lights;
    preset.shadows = !preset.shadows;
    preset.shadowAngles = Point2(0.5f, -0.25f);
    preset.shadowIntensity = 0.75f;
  }
  settings.fireEnabled = false;
  settings.rulerOrigin = Point3(12.0f, 0.0f, 24.0f);
  settings.renderTerrainDetail = false;
  settings.terrainMaterialSize = 96.0f;
  settings.terrainMaterialAngle = 30.0f;
  settings.printTerrain = false;
  settings.perspFov = 45.0f;
  settings.planShadowsEnabled = false;
  settings.planShadowOffset = 0.29f;
  settings.planShadowDarkness = 60;
  settings.planShadowsUseCustomDir = false;
  settings.planShadowsCustomDir = 90;
  settings.renderToFileStyle = 7;
  settings.movieFps = 24.0f;
  settings.disableGridSnapWhenHidden = false;
  settings.disableInactiveLayers = true;
  settings.snapTolerance = 12;
  settings.softenRegionEdges = true;
  settings.movieBitrate = 8000;
  settings.terrainOverheadLighting = false;

  const QStringList written = SavedLines(settings);
  // Must stop the test on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(written.size(), defaults.size());
  EXPECT_EQ(written.front(), QStringLiteral("[Settings]=600"));
  // Each line after the header has to differ from its default. Whoever adds a value to the saved
  // block must also change it in the list above, or this loop fails; otherwise a value that is
  // saved but never loaded would go unnoticed. The header is the same in both texts, so the loop
  // starts at 1.
  for (int i = 1; i < written.size(); ++i)
    EXPECT_NE(written[i], defaults[i]) << written[i].toStdString();

  Settings reloaded;
  EXPECT_TRUE(LoadLines(reloaded, written));
  // The fresh object starts with defaults that differ in every line, so equal text means that each
  // saved key was read back.
  EXPECT_EQ(SavedLines(reloaded), written);
  // A few fields are checked directly as well, since equal text alone proves only that saving and
  // loading agree with each other.
  EXPECT_EQ(reloaded.timeOfDay, 4);
  EXPECT_FLOAT_EQ(reloaded.planShadowOffset, 0.29f);
  EXPECT_EQ(reloaded.lwCameraName, QStringLiteral("Front walk é"));
}

TEST_F(SettingsTest, DesignWithoutBlockKeepsDefaultsAndLeavesStreamForNextBlock) {
  Settings settings;
  // Set away from 0,0 so that the check below can tell that a load without a block resets the size
  // instead of leaving it alone.
  settings.fullScreenRes = QSize(1024, 768);
  const QStringList defaults = SavedLines(settings);

  DynMemStream memory;
  Fill(memory, {QStringLiteral("[Layers]=2"), QStringLiteral("Name=Ground")});
  PersistStream reader(&memory, true, false);
  EXPECT_FALSE(settings.Load(reader));
  int32_t layers = 0;
  // A load that does not find its header must not use up the line it looked at, or the next block
  // in the design would be lost.
  EXPECT_TRUE(reader.ReadInt("[Layers]", layers, 0));
  EXPECT_EQ(layers, 2);

  // Only what the oldest blocks lack changes.
  EXPECT_EQ(settings.portrait, 0);
  // 30 is the volume given to designs too old to store one. It differs from the 10 that a current
  // block without the key gets.
  EXPECT_EQ(settings.soundVolume, 30);
  EXPECT_EQ(settings.fullScreenRes, QSize(0, 0));
  // The expected text is the earlier one with just three lines replaced, so a change to any other
  // saved setting makes the comparison fail.
  QStringList expected = defaults;
  for (QString& line : expected) {
    if (line.startsWith(QStringLiteral("FullScreenRes=")))
      line = QStringLiteral("FullScreenRes=0,0");
    if (line.startsWith(QStringLiteral("Portrait="))) line = QStringLiteral("Portrait=0");
    if (line.startsWith(QStringLiteral("SoundVolume="))) line = QStringLiteral("SoundVolume=30");
  }
  EXPECT_EQ(SavedLines(settings), expected);
}

TEST_F(SettingsTest, OlderBlocks) {
  struct Case {
    const char* name;
    QStringList lines;
    bool snapEnabled;
    uint32_t snapTypes;
    int soundVolume;
    QSize fullScreenRes;
  };
  // The number in the header decides which keys count. At 450 the full-screen size is ignored and
  // GridSnap=0 turns snapping off, but volume 55 is taken. At 350 the stored volume 80 is ignored
  // too and becomes 30. At 600 the size and the snap keys are read, and the missing volume gives
  // the default 10. 0xFFFFFFBF is every snap type except bit 6.
  const std::vector<Case> cases = {
      {"before snap types: GridSnap turns snapping off, keeps types and tips",
       {"[Settings]=450", "FullScreenRes=800,600", "GridSnap=0", "SoundVolume=55"},
       false, 0xFFFFFFBFu, 55, QSize(0, 0)},
      {"before sound volumes: 30",
       {"[Settings]=350", "GridSnap=1", "SoundVolume=80"}, true, 0xFFFFFFBFu, 30, QSize(0, 0)},
      {"current block keeps its full-screen size",
       {"[Settings]=600", "FullScreenRes=800,600", "SnapEnabled=0", "SnapTypes=5"}, false, 5u,
       10, QSize(800, 600)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    ASSERT_TRUE(LoadLines(settings, c.lines));
    EXPECT_EQ(settings.snapEnabled, c.snapEnabled);
    EXPECT_EQ(settings.snapTypes, c.snapTypes);
    EXPECT_TRUE(settings.showSnapTips);
    EXPECT_EQ(settings.soundVolume, c.soundVolume);
    EXPECT_EQ(settings.fullScreenRes, c.fullScreenRes);
  }
}

TEST_F(SettingsTest, EarliestRevisionTakesPlanFromTerrainSize) {
  Settings settings;
  DynMemStream memory;
  // The print scale and drawing size in the block are deliberately misleading: for file version
  // 102 they are ignored and worked out from TerrainSize. The scale becomes 120 to 1, and 1200 /
  // 120 gives a drawing of 10 by 10 instead of 30 by 30.
  Fill(memory, {"FileVersion=102", "[Settings]=600", "SnapEnabled=0", "TerrainSize=1200",
                "PrintScaleWorld=48", "PrintScalePaper=1", "DrawingSize=30,30"});
  PersistStream reader(&memory, true, false);
  // The version has to be read before the block. The header says 600 as in a current design, so
  // only the file version tells Load to take the old path.
  ASSERT_EQ(reader.ReadFileVersion(), 102u);
  ASSERT_TRUE(settings.Load(reader));
  EXPECT_FLOAT_EQ(settings.printScaleWorld, 120.0f);
  EXPECT_FLOAT_EQ(settings.printScalePaper, 1.0f);
  EXPECT_EQ(settings.drawingSize, Point2(10.0f, 10.0f));
  // The block has no ShowGrid key, yet the grid ends up hidden, although it is shown by default.
  EXPECT_FALSE(settings.showGrid);
  EXPECT_TRUE(settings.reverseZoom);
}

// Values that would index a table, divide or make work without bound fall
// back to the default; a few ranges are clamped.
TEST_F(SettingsTest, BadDesignValues) {
  struct Case {
    const char* line;
    const char* expectedLine;  // null: the block saves as the defaults do
  };
  // Most rows lie just outside what is accepted, such as PhotoTimeOfDay=2 for two presets, or
  // would divide by zero. 1e39 is too large for a float. The last three rows are adjusted instead
  // of dropped: the volume is clamped to 0..100, and the grid colour 0xFF0000FF keeps its colour
  // but gets alpha 0x80, which is 2147483903.
  const std::vector<Case> cases = {
      {"TimeOfDay=9", nullptr},
      {"TimeOfDay=-1", nullptr},
      {"PhotoTimeOfDay=2", nullptr},
      {"PrintScalePaper=0", nullptr},
      {"PrintScalePaper=-4", nullptr},
      {"PrintScaleWorld=1e39", nullptr},
      {"GridSize=0", nullptr},
      {"AngleSnapSize=-1.5", nullptr},
      {"GridMajorLines=0", nullptr},
      {"PrinterOutputFitPages=0,3", nullptr},
      {"PrinterOutputFitPages=100000,100000", nullptr},
      {"MovieRes=100000,100000", nullptr},
      {"MovieRes=0,480", nullptr},
      {"RenderToFileStyle=8", nullptr},
      {"ShadowQuality=7", nullptr},
      {"LWType=3", nullptr},
      {"WindAmt=-1", nullptr},
      {"MovieRenderQuality=3", nullptr},
      {"PrinterOutput=5", nullptr},
      {"DrawingSize=0,25", nullptr},
      {"PerspFov=180", nullptr},
      {"MovieFps=0", nullptr},
      {"MovieBitrate=-5", nullptr},
      {"TerrainMaterialSize=0", nullptr},
      {"CompassSize=-2", nullptr},
      {"TerrainRes=0", nullptr},
      {"FullScreenRes=-1,-1", nullptr},
      {"SoundVolume=500", "SoundVolume=100"},
      {"SoundVolume=-5", "SoundVolume=0"},
      {"GridColor=4278190335", "GridColor=2147483903"},
  };
  // What a block with no keys gives (a design without "Portrait" is landscape).
  Settings settings;
  ASSERT_TRUE(LoadLines(settings, {"[Settings]=600"}));
  const QStringList defaults = SavedLines(settings);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Clears what the previous row left behind, so each row is judged from the same starting
    // point.
    settings.Reset();
    ASSERT_TRUE(LoadLines(settings, {"[Settings]=600", c.line}));
    QStringList expected = defaults;
    if (c.expectedLine) {
      // The equals sign is kept in the key so that a longer key beginning with the same letters
      // does not match.
      const QString key = QString::fromLatin1(c.expectedLine).section(u'=', 0, 0) + u'=';
      for (QString& line : expected) {
        if (line.startsWith(key)) line = QString::fromLatin1(c.expectedLine);
      }
    }
    EXPECT_EQ(SavedLines(settings), expected);
    const Point2 extent = settings.GetDrawingExtent();
    // Whatever the bad value was, the width of the drawing must stay between 120 and 18000, the
    // limits that GetDrawingExtent applies.
    EXPECT_TRUE(extent.x >= 120.0f && extent.x <= 18000.0f);
  }
}

// ---------------------------------------------------------------------------
// Profile

TEST_F(SettingsTest, SettersWriteAtOnceAndResetReadsThemBack) {
  {
    // This object is gone before the second one is built, so the values checked at the end can
    // only have come from the profile.
    Settings settings;
    settings.SetMetric(true);
    settings.SetShowRulers(false);
    settings.SetPlantZoneMap(4);
    settings.SetAutoBackupFreq(25);
    settings.SetMLPlantBotNames(true);
    settings.SetAntiAliasing(true);
    // Read while the object is still alive, which shows that the setter itself stores the value.
    // The fallback -1 tells a missing entry from a stored 0.
    EXPECT_EQ(Profile().GetProfileInt(kSection, QStringLiteral("ShowRulers"), -1), 0);
    EXPECT_EQ(Profile().GetProfileInt(kSection, QStringLiteral("ML_PlantBotNames"), -1), 1);

    // A design value goes back to its default; profile values survive.
    settings.lwCameraName = QStringLiteral("Gate");
    settings.Reset();
    EXPECT_TRUE(settings.lwCameraName.isEmpty());
    EXPECT_FALSE(settings.showRulers);
  }
  Settings settings;
  EXPECT_TRUE(settings.metric);
  // The grid size was never set here. It follows from the metric option found in the profile when
  // the object is built.
  EXPECT_FLOAT_EQ(settings.gridSize, Settings::kMetricGridSize);
  EXPECT_FALSE(settings.showRulers);
  EXPECT_EQ(settings.plantZoneMap, 4);
  EXPECT_EQ(settings.autoBackupFreq, 25);
  EXPECT_TRUE(settings.mlPlantBotNames);
  EXPECT_TRUE(settings.antiAliasing);
}

TEST_F(SettingsTest, ProfileValuesAreClampedWhenRead) {
  struct Case {
    const char* key;
    int stored;
    std::function<double(const Settings&)> field;
    double expected;
  };
  // Dialog widths are held to 156..260. Line widths and text heights are stored as whole
  // thousandths: 20 reads as 0.02, 5000 would be 5 and is cut to 1, and 0 is raised to a small
  // positive minimum. A turn speed of -1 gives 60.
  const std::vector<Case> cases = {
      {"PropDlgWidth", 100, [](const Settings& s) { return s.propDlgWidth; }, 156},
      {"PropDlgWidth", 300, [](const Settings& s) { return s.propDlgWidth; }, 260},
      {"PropDlgWidth", 200, [](const Settings& s) { return s.propDlgWidth; }, 200},
      {"PrintDimLineWidth", 0, [](const Settings& s) { return s.printDimLineWidth; }, 0.0001f},
      {"PrintDimLineWidth", 5000, [](const Settings& s) { return s.printDimLineWidth; }, 1},
      {"PrintDimLineWidth", 20, [](const Settings& s) { return s.printDimLineWidth; }, 0.02f},
      {"PrintDimTextHeight", 0, [](const Settings& s) { return s.printDimTextHeight; }, 0.001f},
      {"PrintDimTextHeight", 250, [](const Settings& s) { return s.printDimTextHeight; }, 0.25f},
      {"LWViewWalkSpeed", 200, [](const Settings& s) { return s.lwViewWalkSpeed; }, 200},
      {"LWViewTurnSpeed", -1, [](const Settings& s) { return s.lwViewTurnSpeed; }, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << c.stored);
    // Written straight to the profile, past the setters, so that it is the reading side that has
    // to deal with the value.
    Profile().WriteProfileInt(kSection, QLatin1String(c.key), c.stored);
    Settings settings;
    EXPECT_FLOAT_EQ(static_cast<float>(c.field(settings)), static_cast<float>(c.expected));
  }

  // Colours are kept as signed numbers.
  Profile().WriteProfileInt(kSection, QStringLiteral("PlanSelectedColor"), -16776961);
  Profile().WriteProfileInt(kSection, QStringLiteral("PropDlgWidth"), 1000);
  // The static getter applies the same limits without needing an object, here 1000 to 260.
  EXPECT_EQ(Settings::GetPropDlgWidth(), 260);
  Settings settings;
  EXPECT_EQ(settings.planSelectedColor, 0xFF0000FFu);
  // The setter clamps before it stores, so the profile itself receives 156 and not 10.
  settings.SetPropDlgWidth(10);
  EXPECT_EQ(Profile().GetProfileInt(kSection, QStringLiteral("PropDlgWidth"), 0), 156);

  EXPECT_TRUE(Settings::GetShowToolLabels());
  settings.SetShowToolLabels(false);
  EXPECT_FALSE(Settings::GetShowToolLabels());
}

TEST_F(SettingsTest, CustomColorsNeedAllSixteen) {
  uint32_t colors[Settings::kCustomColorCount];
  // The multiples differ for all entries and stay small enough not to carry between bytes (the
  // sixteenth is 0x00102030), so swapped or shifted colours would show up.
  for (int i = 0; i < Settings::kCustomColorCount; ++i) colors[i] = 0x00010203u * (i + 1);
  {
    Settings settings;
    settings.SetCustomColors(colors);
  }
  {
    Settings settings;
    for (int i = 0; i < Settings::kCustomColorCount; ++i)
      EXPECT_EQ(settings.customColors[i], colors[i]);
  }
  // 60 bytes hold only fifteen four-byte colours. The entry is rejected as a whole and every
  // colour reads as 0; a partial copy would leave 0x7F7F7F7F in the first fifteen.
  Profile().WriteProfileBinary(kSection, QStringLiteral("CustomColors"), QByteArray(60, '\x7F'));
  Settings settings;
  for (uint32_t color : settings.customColors) EXPECT_EQ(color, 0u);
}

TEST_F(SettingsTest, FolderMemories) {
  // With nothing stored yet, the application's own folder for that kind is returned.
  EXPECT_EQ(Settings::GetLastDir(kFolderScene), app.GetFolderPath(kFolderScene));
  Settings::SetLastDir(kFolderScene, QStringLiteral("/home/someone/designs/"));
  // An empty path is ignored and the remembered folder stays.
  Settings::SetLastDir(kFolderScene, QString());
  EXPECT_EQ(Settings::GetLastDir(kFolderScene), QStringLiteral("/home/someone/designs/"));
  EXPECT_EQ(Profile().GetProfileString(kSection, QStringLiteral("LastDir_Scene")),
            QStringLiteral("/home/someone/designs/"));
  // The count is one past the last folder kind and gives an empty path.
  EXPECT_TRUE(Settings::GetLastDir(kFolderKindCount).isEmpty());

  // The second argument is returned only while nothing is stored. Filters count from 1, so a
  // stored 0 is read as 1, and the setter turns -2 into 1 before writing it.
  EXPECT_EQ(Settings::GetFilterIndex(kFolderModel, 3), 3);
  Profile().WriteProfileInt(kSection, QStringLiteral("LastDir_Model_filter"), 0);
  EXPECT_EQ(Settings::GetFilterIndex(kFolderModel, 3), 1);
  Settings::SetFilterIndex(kFolderModel, -2);
  EXPECT_EQ(Profile().GetProfileInt(kSection, QStringLiteral("LastDir_Model_filter"), 9), 1);
  Settings::SetFilterIndex(kFolderModel, 4);
  EXPECT_EQ(Settings::GetFilterIndex(kFolderModel, 1), 4);
}

// ---------------------------------------------------------------------------
// options.ini

TEST_F(SettingsTest, OptionsOverrideBuiltInValues) {
  {
    // There is no options.ini yet, so these are the built-in values that the second half is
    // compared with.
    Settings settings;
    EXPECT_TRUE(settings.terrainOverheadLighting);
    EXPECT_FLOAT_EQ(settings.improvedWaterFadeStart, 432.0f);
    EXPECT_FLOAT_EQ(settings.improvedWaterFadeEnd, 576.0f);
    EXPECT_FLOAT_EQ(settings.waterFlowRateScale, 1.0f);
    EXPECT_FLOAT_EQ(settings.GetLogoSize(), 0.2f);
  }
  // The lower-case section name is accepted. The flow rate 5 is cut to 2, and the logo size is a
  // percentage, so 50 becomes 0.5. A fade start of 1 gives 72, and the end moves along to 216,
  // keeping the built-in distance of 144 (576 - 432).
  WriteOptions(QStringLiteral("[options]\r\nOverheadTerrainLighting=0\r\n"
                              "ImprovedWaterFadeStart=1\r\nWaterFlowRateScale=5\r\n"
                              "LogoSize_Medium=50\r\nLogoBottomOnly=1\r\n"
                              "Env_Noon_A=2, 0.5\r\n"));
  Settings settings;
  EXPECT_FALSE(settings.terrainOverheadLighting);
  EXPECT_FLOAT_EQ(settings.improvedWaterFadeStart, 72.0f);
  EXPECT_FLOAT_EQ(settings.improvedWaterFadeEnd, 216.0f);
  EXPECT_FLOAT_EQ(settings.waterFlowRateScale, 2.0f);
  EXPECT_FLOAT_EQ(settings.GetLogoSize(), 0.5f);
  settings.logoSizeIndex = 9;  // outside the table: the medium size
  EXPECT_FLOAT_EQ(settings.GetLogoSize(), 0.5f);
  bool forced = false;
  // With LogoBottomOnly set, the stored position does not matter: the getter returns 1 and reports
  // through its argument that the choice was forced.
  settings.logoPosition = 5;
  EXPECT_EQ(settings.GetLogoPosition(&forced), 1);
  EXPECT_TRUE(forced);

  // Components that are not given keep the default's.
  EXPECT_EQ(ReadOptionVector(QStringLiteral("ENV_NOON_A"), Point3(0.1f, 0.2f, 0.3f)),
            Point3(2.0f, 0.5f, 0.3f));
  EXPECT_EQ(ReadOptionVector(QStringLiteral("Missing"), Point3(0.1f, 0.2f, 0.3f)),
            Point3(0.1f, 0.2f, 0.3f));

  WriteOptions(QStringLiteral("[Options]\r\nWaterFlowRateScale=0.1\r\n"));
  // A new object is needed to see the rewritten file. The lower limit of the flow rate is 0.5,
  // against the upper limit of 2 above.
  EXPECT_FLOAT_EQ(Settings().waterFlowRateScale, 0.5f);
}

// ---------------------------------------------------------------------------
// Rules of setters and getters

TEST_F(SettingsTest, GridColorForcesAlpha) {
  struct Case {
    uint32_t color, grid, major;
  };
  for (const Case& c : std::vector<Case>{{0x00112233u, 0x80112233u, 0xFF112233u},
                                         {0xFFABCDEFu, 0x80ABCDEFu, 0xFFABCDEFu},
                                         {0x7F000000u, 0x80000000u, 0xFF000000u}}) {
    Settings settings;
    settings.SetGridColor(c.color);
    EXPECT_EQ(settings.gridColor, c.grid);
    EXPECT_EQ(settings.gridMajorColor, c.major);
  }
}

TEST_F(SettingsTest, DrawingExtentAtPrintScale) {
  struct Case {
    Point2 size;
    float world, paper;
    Point2 expected;
  };
  // The extent is size × world / paper, held to 120..18000 on each axis. 25 × 48 / 2 gives 600 and
  // 10 × 48 / 2 gives 240. 0.5 × 120 is 60 and is raised to 120, while 1000 × 120 is cut to 18000.
  const std::vector<Case> cases = {
      {{1, 1}, 120, 1, {120, 120}},
      {{1000, 1000}, 120, 1, {18000, 18000}},
      {{25, 10}, 48, 2, {600, 240}},
      {{0.5f, 25}, 120, 1, {120, 3000}},
      {{25, 25}, 120, 0, {3000, 3000}},  // a scale that cannot divide counts as 120:1
  };
  Settings settings;
  for (const Case& c : cases) {
    settings.drawingSize = c.size;
    settings.printScaleWorld = c.world;
    settings.printScalePaper = c.paper;
    EXPECT_EQ(settings.GetDrawingExtent(), c.expected);
  }
}

TEST_F(SettingsTest, FullScreenResolutionAgainstTheDesktop) {
  // The expected sizes below come from the primary screen, which only holds while no device is
  // current.
  if (GetDevice()) GTEST_SKIP() << "a device of another test is still current";
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QSize desktop = screen->geometry().size();
  Settings settings;

  // Choosing exactly the desktop's size is stored as 0,0, and the getter turns that back into the
  // size of the desktop.
  settings.SetFullScreenRes(desktop.width(), desktop.height());
  EXPECT_EQ(settings.fullScreenRes, QSize(0, 0));
  EXPECT_EQ(settings.GetFullScreenRes(), desktop);

  struct Case {
    QSize stored, expected;
  };
  const QSize smaller(desktop.width() / 2, desktop.height() / 2);
  // The field is written directly to get past the setter. Only a size that is positive in both
  // directions and fits the desktop is used: a zero height, one pixel too many in width or
  // negative numbers all give the desktop size.
  for (const Case& c : std::vector<Case>{{smaller, smaller},
                                         {QSize(smaller.width(), 0), desktop},
                                         {desktop + QSize(1, 0), desktop},
                                         {QSize(-640, -480), desktop}}) {
    settings.fullScreenRes = c.stored;
    EXPECT_EQ(settings.GetFullScreenRes(), c.expected);
  }
}

TEST_F(SettingsTest, ShapeColoursFollowTheView) {
  Settings settings;
  // Four different colours, so that a getter taking the wrong one of them is noticed.
  settings.addShapeColor = 0xFF0000FFu;
  settings.planAddShapeColor = 0xFF00FF00u;
  settings.autoDimColor = 0xFF111111u;
  settings.planAutoDimColor = 0xFF222222u;
  EXPECT_EQ(settings.GetAddShapeColor(), 0xFF0000FFu);
  EXPECT_EQ(settings.GetAutoDimColor(), 0xFF111111u);
  // The design program never makes the plan slot active: its views keep
  // the 3-D colours.
  View view;
  SetView(&view);
  EXPECT_EQ(settings.GetAddShapeColor(), 0xFF0000FFu);
  EXPECT_EQ(settings.GetAutoDimColor(), 0xFF111111u);
  // The view is a local of this test and must not stay current after it is destroyed.
  SetView(nullptr);
}

TEST_F(SettingsTest, DeviceTakesTheOptionsAndThePresetRamp) {
  // Both keys are passed on to the device through Settings, so the file has to exist before the
  // object is built.
  WriteOptions(QStringLiteral("[Options]\r\nEnvMapInPlan=1\r\nMaxTextureSize=1024\r\n"));
  Settings settings;
  NullDevice device;
  settings.printBW = true;
  settings.gamma = false;
  settings.windAmt = 7;  // a damaged design's value
  struct Case {
    int preset;
    bool daytime;
    float black, white, lift;
  };
  // The three ramp numbers are the preset's start, end and floor, which arrive at the device as
  // black, white and lift. Sunrise does not count as daytime, just as its table entry is not
  // marked as daylight.
  const Case cases[] = {
      {0, false, 0.0f, 0.8f, 0.0f},     // sunrise
      {2, true, 0.05f, 0.925f, 0.0f},   // noon
      {5, false, 0.05f, 0.9f, 0.05f},   // evening
  };
  for (const Case& c : cases) {
    settings.SetTimeOfDay(c.preset);
    // The device holds a copy, so a change of preset reaches it only through another call.
    settings.CopyToDevice(device);
    const DeviceSettings& out = device.Settings();
    EXPECT_TRUE(out.hasSettings);
    EXPECT_EQ(out.daytimePreset, c.daytime) << c.preset;
    EXPECT_FLOAT_EQ(out.gammaBlack, c.black) << c.preset;
    EXPECT_FLOAT_EQ(out.gammaWhite, c.white) << c.preset;
    EXPECT_FLOAT_EQ(out.gammaLift, c.lift) << c.preset;
  }
  const DeviceSettings& out = device.Settings();
  EXPECT_TRUE(out.envMapInPlan);
  EXPECT_EQ(out.maxTextureSizeOption, 1024);
  EXPECT_TRUE(out.printBW);
  EXPECT_FALSE(out.gammaOption);
  // The damaged 7 is limited to 3 on its way to the device.
  EXPECT_EQ(out.windAmount, 3);
  // A device that cannot do them never gets the quality options.
  settings.antiAliasing = true;
  settings.anisotropicFiltering = true;
  settings.CopyToDevice(device);
  // Compared with what the capability functions report instead of a fixed answer, so the test
  // holds whether or not the features are supported.
  EXPECT_EQ(out.useAntiAliasing, Settings::DeviceSupportsAntiAliasing());
  EXPECT_EQ(out.useAnisotropicFiltering, Settings::DeviceSupportsAnisotropy());
}

TEST_F(SettingsTest, SmallSettersAndThePointer) {
  // Held by pointer so that the test can destroy the object midway. Construction makes it the
  // current settings, and destruction clears that pointer again.
  auto settings = std::make_unique<Settings>();
  EXPECT_EQ(GetSettings(), settings.get());

  for (auto [in, out] : std::vector<std::pair<int, int>>{{-3, 0}, {45, 45}, {81, 80}}) {
    settings->SetLogoPercentage(in);
    EXPECT_EQ(settings->GetLogoPercentage(), out);
  }

  PlantSearchCriteria criteria;
  // The summary flags are set to contradict the lists on purpose. Storing works them out anew: one
  // type switched off makes allTypes false, and untouched zones make allZones true. The search for
  // the design is kept separately and does not change.
  criteria.types[6] = false;
  criteria.allTypes = true;
  criteria.allZones = false;
  settings->SetLibraryPlantSearch(criteria);
  EXPECT_FALSE(settings->GetLibraryPlantSearch().allTypes);
  EXPECT_TRUE(settings->GetLibraryPlantSearch().allZones);
  EXPECT_TRUE(settings->GetDesignPlantSearch().allTypes);

  settings->SetTimeOfDay(5);
  // 6 is one past the last preset, so the call is ignored and 5 stays in use.
  settings->SetTimeOfDay(6);
  EXPECT_EQ(settings->timeOfDay, 5);
  EXPECT_FALSE(settings->GetRunFlag());

  settings.reset();
  EXPECT_EQ(GetSettings(), nullptr);
}

}  // namespace
