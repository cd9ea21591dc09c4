// Photo plants: growth with the design's plant growth up to the mature age,
// the default size from the mature age, placement and turning on the
// photograph, names and information from the picture's resource entry, the
// plant's keys (with the old single "Size") and damaged values.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <vector>

#include "core/control.h"
#include "core/proprecord.h"
#include "core/resourceinfo.h"
#include "core/scene.h"
#include "objects/photo/photoplant.h"
#include "objects/plants/plantdefaults.h"
#include "photo/photofakes.h"
#include "platform/textfile.h"
#include "support/fakeapp.h"
#include "support/stubobjectscene.h"

namespace {

// The design's plant growth and the materials-list option.
class GrowthSettings : public PlantSettingsSource {
 public:
  GrowthSettings() : previous_(SetPlantSettingsSource(this)) {}
  ~GrowthSettings() override { SetPlantSettingsSource(previous_); }
  float GetPlantGrowth() const override { return growth; }
  bool GetPlantBotanicalNamesInList() const override { return false; }

  float growth = 0.0f;

 private:
  PlantSettingsSource* previous_;
};

const QString kTen = QStringLiteral("data\\plant_picture\\ten.tga");
const QString kFifteen = QStringLiteral("data\\plant_picture\\fifteen.tga");
const QString kEight = QStringLiteral("data\\plant_picture\\eight.tga");
const QString kFour = QStringLiteral("data\\plant_picture\\four.tga");
const QString kYoung = QStringLiteral("data\\plant_picture\\young.tga");
const QString kShort = QStringLiteral("data\\plant_picture\\short.tga");
const QString kNoInfo = QStringLiteral("data\\plant_picture\\unknown.tga");

class PhotoPlantTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString path = app.programFolder + "data/plant_picture/plants.inf";
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(platform::EncodeText(
        QStringLiteral("Filename\tCategory\tBotanical Name\tZones\tMature Age\tMature Height\r\n"
                       "ten.tga\tShrubs\tBuxus sempervirens\t1,2,3,4,5,6,7,8,9,10,11\t10\t60\r\n"
                       "fifteen.tga\tTrees\tAcer rubrum\t3,4,5\t15\t600\r\n"
                       "eight.tga\tShrubs\tRosa rugosa\t2,3\t8\t60\r\n"
                       "four.tga\tPerennials\tHosta\t1,2,3\t4\t18\r\n"
                       "young.tga\tAnnuals\tZinnia elegans\t1,2,3\t0.5\t12\r\n"
                       "short.tga\tAnnuals\tTagetes\t5\r\n"),
        platform::TextEncoding::kUtf16LeBom));
    file.close();
    ASSERT_TRUE(info.LoadFile("data\\plant_picture\\plants.inf"));
    previousInfo_ = SetPlantResourceInfo(&info);
    // Half as wide as high, filling its texture.
    for (const QString& picture : {kTen, kFifteen, kEight, kFour, kYoung, kShort, kNoInfo})
      renderer.textures.insert(picture, TextureOf(64, 128, 64, 128));
  }
  void TearDown() override { SetPlantResourceInfo(previousInfo_); }

  // A plant of the picture placed with its middle at the point.
  void Place(PhotoPlant& plant, const QString& picture, const Point3& at = Point3(100, 0, 100)) {
    PropRecordList defaults;
    defaults.Add(PropRecord(PhotoShape::kPropTexture, picture, kUITexture, QString(), QString()));
    plant.InitAt(at, &defaults);
  }

  FakeApp app;
  StubObjectScene scene;
  RecordingPhotoRenderer renderer;
  FakePhotoEnvironment environment;
  GrowthSettings settings;
  ResourceInfo info;

 private:
  ResourceInfo* previousInfo_ = nullptr;
};

TEST(PhotoPlantGrowth, TheFactorFollowsTheAgeUpToMaturity) {
  const struct {
    float start, mature, growth, factor;
  } cases[] = {
      {12, 120, 0, 1},      // drawn at its stored size
      {12, 120, 108, 10},   // grown to maturity
      {12, 120, 500, 10},   // no further
      {0, 120, 0, 1},       // a newborn counts as 3 months
      {2, 120, 9, 4},       // 3 months, then 12
      {200, 120, 24, 1},    // placed older than mature: already full grown
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(PhotoPlantGrowthFactor(c.start, c.mature, c.growth), c.factor)
        << c.start << " " << c.mature << " " << c.growth;
  }
}

TEST_F(PhotoPlantTest, ANewPlantStandsWithItsMiddleOnTheClickedPoint) {
  PhotoPlant plant(1, 1);
  Place(plant, kTen);  // mature at 10 years: 40 half-high
  EXPECT_FLOAT_EQ(plant.GetSizeX(), 40.0f);
  EXPECT_FLOAT_EQ(plant.GetSizeY(), 40.0f);
  const BoundingBox bounds = plant.GetBounds();
  EXPECT_NEAR(bounds.Size().x, 40.0f, 1e-3f);  // 2 x aspect 0.5 x 40
  EXPECT_NEAR(bounds.Size().z, 80.0f, 1e-3f);
  EXPECT_NEAR(bounds.Center().x, 100.0f, 1e-3f);
  EXPECT_NEAR(bounds.Center().z, 100.0f, 1e-3f);
  // The position is the middle of the bottom edge.
  EXPECT_NEAR(plant.GetPosition().z, 60.0f, 1e-3f);
  Point3 anchor;
  plant.GetAnchorPoint(anchor);
  EXPECT_NEAR(anchor.z, 60.0f, 1e-3f);

  // Bottom-left, bottom-right, top-left, top-right with their picture
  // corners, drawn as one strip.
  const struct {
    float x, z, u, v;
  } corners[] = {{80, 60, 0, 1}, {120, 60, 1, 1}, {80, 140, 0, 0}, {120, 140, 1, 0}};
  ASSERT_EQ(plant.GetVertices().size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const PhotoVertex& v = plant.GetVertices()[i];
    EXPECT_NEAR(v.position.x, corners[i].x, 1e-3f) << i;
    EXPECT_NEAR(v.position.z, corners[i].z, 1e-3f) << i;
    EXPECT_FLOAT_EQ(v.position.y, 0.0f);
    EXPECT_FLOAT_EQ(v.u, corners[i].u) << i;
    EXPECT_FLOAT_EQ(v.v, corners[i].v) << i;
  }
  EXPECT_EQ(plant.GetIndices(), (std::vector<uint16_t>{0, 2, 1, 3}));

  // Flipped across: left and right trade their picture columns.
  plant.SetProp(PhotoShape::kPropFlipHoriz, QStringLiteral("1"));
  EXPECT_FLOAT_EQ(plant.GetVertices()[0].u, 1.0f);
  EXPECT_FLOAT_EQ(plant.GetVertices()[1].u, 0.0f);
}

TEST_F(PhotoPlantTest, TheDefaultSizeComesFromTheMatureAge) {
  const struct {
    const QString* picture;
    float matureMonths;
    float size;
  } cases[] = {
      {&kFifteen, 180, 60}, {&kTen, 120, 40}, {&kEight, 96, 40}, {&kFour, 48, 20},
      // Below a year is raised to a year.
      {&kYoung, 12, 20},
      // No usable entry: 30 years.
      {&kShort, 360, 60}, {&kNoInfo, 360, 60},
  };
  for (const auto& c : cases) {
    PhotoPlant plant(1, 1);
    Place(plant, *c.picture);
    EXPECT_FLOAT_EQ(plant.GetMatureAge(), c.matureMonths) << c.picture->toStdString();
    EXPECT_FLOAT_EQ(plant.GetSizeX(), c.size) << c.picture->toStdString();
    EXPECT_FLOAT_EQ(plant.GetSizeY(), c.size) << c.picture->toStdString();
  }
}

TEST_F(PhotoPlantTest, ItGrowsWithThePlantGrowthOnItsBottomEdge) {
  PhotoPlant plant(1, 1);
  Place(plant, kTen);
  const float bottom = plant.GetBounds().min.z;

  // The scene's growth event rebuilds; other events do not.
  settings.growth = 54.0f;  // 12 -> 66 months: x 5.5
  plant.OnNotify(nullptr, MakeNotifyCode(kClassScene + 1, Scene::kEventGrowthChanged), nullptr,
                 0);
  EXPECT_NEAR(plant.GetBounds().Size().z, 80.0f, 1e-3f);
  plant.OnNotify(nullptr, MakeNotifyCode(kClassScene, Scene::kEventGrowthChanged), nullptr, 0);
  EXPECT_NEAR(plant.GetBounds().Size().z, 440.0f, 1e-2f);
  EXPECT_NEAR(plant.GetBounds().min.z, bottom, 1e-3f);
  EXPECT_NEAR(plant.GetBounds().Center().x, 100.0f, 1e-3f);

  // Beyond maturity it stops; the stored size stays the starting one.
  settings.growth = 1000.0f;
  plant.Rebuild();
  EXPECT_NEAR(plant.GetBounds().Size().z, 800.0f, 1e-2f);
  EXPECT_FLOAT_EQ(plant.GetSizeY(), 40.0f);

  // An older starting age grows less.
  settings.growth = 24.0f;
  plant.SetProp(PhotoPlant::kPropStartingAge, QStringLiteral("4"));  // 48 -> 72 months
  EXPECT_FLOAT_EQ(plant.GetStartingAge(), 48.0f);
  EXPECT_NEAR(plant.GetBounds().Size().z, 120.0f, 1e-2f);
}

TEST_F(PhotoPlantTest, MovingTurningAndScalingKeepItInThePhotoPlane) {
  PhotoPlant plant(1, 1);
  Place(plant, kTen);

  plant.Move(Matrix4(), Point3(100, 0, 60), Point3(10, 7, -20), false, false);
  EXPECT_NEAR(plant.GetPosition().x, 110.0f, 1e-4f);
  EXPECT_FLOAT_EQ(plant.GetPosition().y, 0.0f);
  EXPECT_NEAR(plant.GetBounds().min.z, 40.0f, 1e-3f);

  // A quarter turn about its own middle: 80 across, 40 high, same middle.
  const Point3 centre = plant.GetBounds().Center();
  plant.Rotate(Matrix4(), plant.GetPosition(), plant.GetPosition(), 0.0f, 1.5707964f);
  EXPECT_FLOAT_EQ(plant.GetAngle(), 1.5707964f);
  EXPECT_NEAR(plant.GetBounds().Size().x, 80.0f, 1e-2f);
  EXPECT_NEAR(plant.GetBounds().Size().z, 40.0f, 1e-2f);
  EXPECT_NEAR(plant.GetBounds().Center().x, centre.x, 1e-2f);
  EXPECT_NEAR(plant.GetBounds().Center().z, centre.z, 1e-2f);

  Point3 scale;
  plant.GetScale(scale);
  EXPECT_EQ(scale, Point3(40, 1, 40));
  plant.Scale(Matrix4(), Point3(), Point3(), scale, Point3(0.5f, 3.0f, 1.0f));
  EXPECT_FLOAT_EQ(plant.GetSizeX(), 60.0f);
  EXPECT_FLOAT_EQ(plant.GetSizeY(), 80.0f);

  // A shrunken plant is never drawn smaller than 1.
  plant.Scale(Matrix4(), Point3(), Point3(), scale, Point3(-1.0f, 0.0f, -1.0f));
  plant.Rotate(Matrix4(), plant.GetPosition(), plant.GetPosition(), 0.0f, 0.0f);
  EXPECT_NEAR(plant.GetBounds().Size().z, 2.0f, 1e-3f);
}

TEST_F(PhotoPlantTest, NamesComeFromTheEntryAndCustomNamesOverrideThem) {
  PhotoPlant plant(1, 1);
  Place(plant, kTen);
  QString lines;
  plant.GetProp(PhotoPlant::kPropNames, lines);
  EXPECT_EQ(lines, "ten\nBuxus sempervirens\nten\nBuxus sempervirens");

  plant.SetProp(PhotoPlant::kPropNames, "Box\nBuxus\nten\nBuxus sempervirens");
  EXPECT_EQ(plant.GetCustomCommon(), "Box");
  EXPECT_EQ(plant.GetCustomBotanical(), "Buxus");
  plant.GetProp(PhotoPlant::kPropNames, lines);
  EXPECT_EQ(lines, "Box\nBuxus\nten\nBuxus sempervirens");

  // Back to the library's name (in any case) clears the custom one; an
  // empty line leaves it; any other count of lines changes nothing.
  plant.SetProp(PhotoPlant::kPropNames, "TEN\n\nten\nBuxus sempervirens");
  EXPECT_EQ(plant.GetCustomCommon(), "");
  EXPECT_EQ(plant.GetCustomBotanical(), "Buxus");
  plant.SetProp(PhotoPlant::kPropNames, "Other\nBuxus sempervirens\nten");
  EXPECT_EQ(plant.GetCustomCommon(), "");
  EXPECT_EQ(plant.GetCustomBotanical(), "Buxus");

  // Without a usable entry only the file title is known.
  PhotoPlant unknown(2, 2);
  Place(unknown, kNoInfo);
  unknown.SetProp(PhotoPlant::kPropNames, "Mystery\nPlanta\nunknown\n");
  QString common = "x", title;
  EXPECT_FALSE(unknown.GetPlantInfo(&common, nullptr, nullptr, nullptr, &title, nullptr));
  EXPECT_EQ(common, "");
  EXPECT_EQ(title, "unknown");
}

TEST_F(PhotoPlantTest, ThePanelShowsAgesZonesAndThePlantPicker) {
  const struct {
    const QString* picture;
    const char* zones;
  } cases[] = {{&kTen, "all"}, {&kFour, "1,2,3"}};
  for (const auto& c : cases) {
    PhotoPlant plant(1, 1);
    Place(plant, *c.picture);
    PropRecordList list;
    plant.GetProps(list);
    std::vector<int> ids;
    for (const PropRecord& record : list.Records()) ids.push_back(record.id);
    EXPECT_EQ(ids, (std::vector<int>{11, 3, 4, 6, 7, 5, 13, 14, 12, 17, 18, 16, 15, 19}));
    EXPECT_EQ(list.GetString(PhotoPlant::kPropZones, QString()), c.zones);
    const PropRecord* picker = list.Get(PhotoShape::kPropTexture);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->value, *c.picture);
    EXPECT_EQ(picker->extra, QString::fromLatin1(PhotoPlant::kPictureFolders));
  }

  // Starting ages read in whole years, half a year rounding up.
  PhotoPlant plant(1, 1);
  Place(plant, kTen);
  const struct {
    const char* set;
    const char* read;
  } ages[] = {{"1.5", "2"}, {"2.4", "2"}, {"0", "0"}};
  for (const auto& a : ages) {
    plant.SetProp(PhotoPlant::kPropStartingAge, a.set);
    QString out;
    plant.GetProp(PhotoPlant::kPropStartingAge, out);
    EXPECT_EQ(out, a.read) << a.set;
  }
  // A value that is no number leaves the age alone.
  plant.SetProp(PhotoPlant::kPropStartingAge, "nan");
  EXPECT_FLOAT_EQ(plant.GetStartingAge(), 0.0f);
}

TEST_F(PhotoPlantTest, ItsKeysRoundTripBeforeTheShapesKeys) {
  settings.growth = 30.0f;
  PhotoPlant plant(1, 1);
  Place(plant, kEight);
  plant.Move(Matrix4(), Point3(50, 0, 20), Point3(), false, false);
  plant.Rotate(Matrix4(), plant.GetPosition(), plant.GetPosition(), 0.0f, 0.25f);
  plant.SetProp(PhotoPlant::kPropStartingAge, "2");
  plant.SetProp(PhotoPlant::kPropNames, "Rose\n\neight\nRosa rugosa");
  const QStringList lines = SaveLines(plant);
  const QStringList keys = KeysOfLines(lines);
  ASSERT_GE(keys.size(), 8);
  EXPECT_EQ(keys.mid(0, 8), (QStringList{"Version", "Pos", "SizeX", "SizeY", "Angle",
                                         "StartingAge", "CustCommon", "CustBot"}));
  EXPECT_TRUE(keys.contains("Texture"));

  PhotoPlant loaded(2, 2);
  LoadLines(loaded, lines);
  EXPECT_EQ(loaded.GetPosition(), plant.GetPosition());
  EXPECT_FLOAT_EQ(loaded.GetAngle(), 0.25f);
  EXPECT_FLOAT_EQ(loaded.GetSizeX(), 40.0f);
  EXPECT_FLOAT_EQ(loaded.GetStartingAge(), 24.0f);
  EXPECT_EQ(loaded.GetCustomCommon(), "Rose");
  EXPECT_EQ(loaded.GetTexture(), kEight);
  EXPECT_NEAR(loaded.GetBounds().Size().z, plant.GetBounds().Size().z, 1e-3f);
  EXPECT_NEAR(loaded.GetBounds().min.x, plant.GetBounds().min.x, 1e-3f);
}

TEST_F(PhotoPlantTest, OldAndDamagedKeysReadAsSoundValues) {
  PhotoPlant plant(1, 1);
  Place(plant, kTen);
  QStringList lines = SaveLines(plant);
  auto replace = [](QStringList list, const QString& key, const QString& value) {
    for (QString& line : list)
      if (line.section('=', 0, 0).endsWith(key)) line = line.section('=', 0, 0) + "=" + value;
    return list;
  };

  // A file with the old single size takes it on both axes.
  QStringList old = replace(lines, "SizeX", "30.000000");
  old.insert(2, "Size=30.000000");
  PhotoPlant legacy(2, 2);
  LoadLines(legacy, old);
  EXPECT_FLOAT_EQ(legacy.GetSizeX(), 30.0f);
  EXPECT_FLOAT_EQ(legacy.GetSizeY(), 30.0f);

  // Numbers that are no numbers give a plant of finite size where a new
  // plant would stand.
  QStringList damaged = replace(lines, "Pos", "nan,0,inf");
  damaged = replace(damaged, "SizeX", "inf");
  damaged = replace(damaged, "Angle", "nan");
  damaged = replace(damaged, "StartingAge", "-inf");
  PhotoPlant broken(3, 3);
  LoadLines(broken, damaged);
  EXPECT_EQ(broken.GetPosition(), Point3());
  EXPECT_FLOAT_EQ(broken.GetAngle(), 0.0f);
  EXPECT_FLOAT_EQ(broken.GetSizeX(), 40.0f);  // the default again
  EXPECT_TRUE(std::isfinite(broken.GetStartingAge()));
  const BoundingBox bounds = broken.GetBounds();
  for (float v : {bounds.min.x, bounds.min.z, bounds.max.x, bounds.max.z})
    EXPECT_TRUE(std::isfinite(v));
  for (const PhotoVertex& v : broken.GetVertices()) {
    EXPECT_TRUE(std::isfinite(v.position.x));
    EXPECT_TRUE(std::isfinite(v.position.z));
  }
}

TEST_F(PhotoPlantTest, ItDrawsItsQuadWithItsShadowOverTheShapesBefore) {
  PhotoPlant plant(1, 1);
  Place(plant, kTen);
  renderer.draws.clear();
  plant.Draw(&AnyRenderContext());
  ASSERT_EQ(renderer.draws.size(), 2u);
  EXPECT_EQ(renderer.draws[0].material.shaderKind, kPhotoShapeShadowShader);
  EXPECT_EQ(renderer.draws[1].material.shaderKind, kPhotoShapeShader);
  EXPECT_EQ(renderer.draws[1].depth, PhotoDepthTest::kAlways);
  EXPECT_EQ(renderer.draws[1].material.texture, kTen);
  EXPECT_EQ(renderer.draws[1].vertices.size(), 4u);
}

}  // namespace
