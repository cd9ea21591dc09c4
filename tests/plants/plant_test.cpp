// Plants: growth from the starting age and the design's plant growth into a
// size, the default starting ages, scaling the age, the names, picking in
// plan through the symbol, the keys, the materials-list line and the
// regrowth when the design's growth changes.

#include "objects/plants/plant.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/lmapmgr.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "core/resourceinfo.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "core/sceneobjectlist.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "objects/general/picture.h"
#include "general/accessoryfakes.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plants/plantdefaults.h"
#include "plan/fakeplanrenderer.h"
#include "platform/textfile.h"
#include "support/fakeapp.h"
#include "support/savedalone.h"
#include "support/savedlines.h"
#include "support/scopededition.h"
#include "support/stubaccessorymodels.h"
#include "util/materialslist.h"

namespace {

constexpr float kTolerance = 0.001f;

const QString kOak = QStringLiteral("data\\plant\\oak.qvm");       // 20 years, 600"
const QString kFern = QStringLiteral("data\\plant\\fern.qvm");     // 2 years, height 0
const QString kTiny = QStringLiteral("data\\plant\\tiny.qvm");     // 100 years, 40"
const QString kNoInfo = QStringLiteral("data\\plant\\nothing.qvm");  // no entry
const QString kPalm = QStringLiteral("data\\plant_picture\\Bottle Palm.tga");

// Models standing on the origin; each file's natural size is its entry in
// `sizes` (10 x 30 x 10 for any other).
struct FileModel {
  QString file;
  Matrix4 root;
};

class FileModels : public StubAccessoryModels {
 public:
  static FileModel& Of(Model& model) { return *reinterpret_cast<FileModel*>(&model); }
  Model* TakeModel(const QString& path, bool) override { return Make(path); }
  Model* TakeNamedModel(const QString& name) override { return Make(name); }
  QString GetFileName(Model& model) override { return Of(model).file; }
  void PrepareModel(Model& model) override { Of(model).root = Matrix4(); }
  void PlaceModel(Model& model, const Matrix4& root, bool) override {
    Of(model).root = root;
    // A build places the model where the plant stands; only the first
    // also places it unmoved, to measure it.
    if (!(root == Matrix4())) ++placedBuilds;
  }
  Matrix4 GetRootMatrix(Model& model) override { return Of(model).root; }
  BoundingBox GetBounds(Model& model, bool) override {
    const Point3 size = sizes.value(Of(model).file, Point3(10, 30, 10));
    BoundingBox box(Point3(-size.x / 2, 0, -size.z / 2), Point3(size.x / 2, size.y, size.z / 2));
    box.Transform(Of(model).root);
    return box;
  }

  void SetMeshLighting(Model& model, int mode) override { lighting[Of(model).file] = mode; }
  // The bake's step: the lighting mode and the pose it finds.
  void AddToLightmap(Model& model, LMapMgr& builder) override {
    bakeSteps.push_back({builder.CurrentMode(), Of(model).root});
  }

  struct BakeStep {
    int mode;
    Matrix4 root;
  };
  std::vector<BakeStep> bakeSteps;
  int placedBuilds = 0;
  QHash<QString, Point3> sizes;
  // The meshes' lighting mode asked for, by file.
  QHash<QString, int> lighting;

 private:
  Model* Make(const QString& file) {
    models_.push_back(std::make_unique<FileModel>());
    models_.back()->file = file;
    return reinterpret_cast<Model*>(models_.back().get());
  }
  std::vector<std::unique_ptr<FileModel>> models_;
};

// The design's plant growth and the materials-list option.
class FakePlantSettings : public PlantSettingsSource {
 public:
  FakePlantSettings() : previous_(SetPlantSettingsSource(this)) {}
  ~FakePlantSettings() override { SetPlantSettingsSource(previous_); }
  float GetPlantGrowth() const override { return growth; }
  bool GetPlantBotanicalNamesInList() const override { return botanicalNames; }
  Point3 GetSunDirection() const override { return sun; }

  Point3 sun;
  float growth = 0.0f;
  bool botanicalNames = false;

 private:
  PlantSettingsSource* previous_;
};

class PlantTest : public testing::Test {
 protected:
  PlantTest() : table(registry) {
    ControlCreator* creators[] = {GetCreatorScene(), GetCreatorCadSymbol(), GetCreatorPlant()};
    RegisterAllCreators(registry, creators);
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    models.sizes.insert(kOak, Point3(100, 300, 100));
    models.sizes.insert(kFern, Point3(40, 20, 40));
    models.sizes.insert(kTiny, Point3(10, 10, 10));
    models.sizes.insert(kNoInfo, Point3(50, 100, 50));
    planRenderer.pictureWidth = 64;
    planRenderer.pictureHeight = 64;
    GetPlantDefaults().Clear();
  }
  ~PlantTest() override {
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    SetPlantResourceInfo(previousInfo_);
    GetPlantDefaults().Clear();
  }

  void SetUp() override {
    const QString path = app.programFolder + "data/plant/plants.inf";
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(platform::EncodeText(
        QStringLiteral("Filename\tCategory\tBotanical Name\tZones\tMature Age\tMature Height\r\n"
        "oak.qvm\tTrees\tQuercus robur\t1,2,3,4,5,6,7,8,9,10,11\t20\t600\r\n"
        "fern.qvm\tPerennials\tDryopteris filix-mas\t3,4\t2\t0\r\n"
        "tiny.qvm\tPerennials\tSagina subulata\t4,5\t100\t40\r\n"),
        platform::TextEncoding::kUtf16LeBom));
    file.close();
    ASSERT_TRUE(info.LoadFile("data\\plant\\plants.inf"));
    previousInfo_ = SetPlantResourceInfo(&info);
  }

  Plant* NewPlant(const QString& model, const Point3& position = Point3(),
                  float elevation = 0.0f) {
    auto* plant = static_cast<Plant*>(table.CreateControl(kClassPlant));
    plant->Setup(model, position, elevation);
    scene->AddObject(*plant, true);
    return plant;
  }
  // A plant of the starting age (months) set directly.
  Plant* PlantAged(const QString& model, float months, bool noLimits = false) {
    Plant* plant = NewPlant(model);
    plant->SetStartingAge(months);
    plant->SetNoLimits(noLimits);
    plant->Rebuild();
    return plant;
  }

  FakeApp app;
  FileModels models;
  accessoryfakes::FakeEffects effects;
  FakePlanRenderer planRenderer;
  FakePlantSettings settings;
  ResourceInfo info;
  CreatorRegistry registry;
  ControlTable table;
  Scene* scene = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
  ResourceInfo* previousInfo_ = nullptr;
};

// ---- The card that stands in far away.

TEST_F(PlantTest, AModelPlantOffersItsLibraryCardForFarAway) {
  const QString cardFile = app.programFolder + "data/plant_picture/oak.tga";
  QDir().mkpath(QFileInfo(cardFile).path());
  QFile file(cardFile);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("card");
  file.close();
  const struct {
    const char* what;
    QString model;
    QString card;
  } cases[] = {
      {"a model with a card", kOak, QStringLiteral("data\\plant_picture\\oak.tga")},
      {"a model without one", kTiny, QString()},
      {"a picture plant", kPalm, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NewPlant(c.model)->FarCard(), c.card);
  }
}

TEST_F(PlantTest, APlantsMeshesAreLitPerVertexInTheBake) {
  NewPlant(kOak);
  EXPECT_EQ(models.lighting.value(kOak, -1), Plant::kPlantMeshLighting);
}

// ---- The light bake.

// A bake's manager in one pass, with a stack of lighting modes.
class FakeBake : public LMapMgr {
 public:
  explicit FakeBake(int pass) : pass_(pass) {}
  int Phase() const override { return pass_; }
  bool StopRequested() const override { return false; }
  int CurrentMode() const override { return modes.back(); }
  void AddExpectedCounts(int, int) override {}
  void AddBounds(const BoundingBox&) override {}
  Point3 LightAt(const Point3&, const Point3&) override { return Point3(1, 1, 1); }
  void PushMode(int mode) override { modes.push_back(mode); }
  void PopMode() override { modes.pop_back(); }

  std::vector<int> modes{0};

 private:
  int pass_;
};

// The card's corners (BuildPictureCardFaces: x within ±5 × aspect, y 0 to
// 10, z 0) as the matrix places them.
BoundingBox PlacedCard(const Matrix4& root, float aspect) {
  BoundingBox box;
  for (float x : {-5.0f * aspect, 5.0f * aspect}) {
    for (float y : {0.0f, 10.0f}) box.Extend(Point3::Transform(Point3(x, y, 0), root));
  }
  return box;
}

enum class BakePose { kAsPlaced, kFlat, kToTheSun, kOwnHeading };

TEST_F(PlantTest, PlantsAreLitInTheirOwnModesAndPicturesArePosedForTheBake) {
  using enum BakePose;
  const Point3 highSun(0.1f, -0.99f, 0.0f);
  Point3 lowSun(-1.0f, -0.5f, 0.0f);
  lowSun.Normalize();
  const struct {
    const char* what;
    QString model;
    Point3 sun;
    bool facing;
    float tilt;
    bool cardHasMesh;
    BakePose pose;
  } cases[] = {
      {"a model plant is never posed", kOak, highSun, true, 0, true, kAsPlaced},
      {"an upright picture under a low sun", kPalm, lowSun, false, 0, true, kAsPlaced},
      {"a facing picture turns to a low sun", kPalm, lowSun, true, 0, true, kToTheSun},
      {"an upright picture lies flat under a high sun", kPalm, highSun, false, 0, true, kFlat},
      {"a facing picture lies flat under a high sun", kPalm, highSun, true, 0, true, kFlat},
      {"a tilted picture stays as it is", kPalm, highSun, false, 10, true, kAsPlaced},
      {"a card without a mesh keeps its heading", kPalm, highSun, false, 0, false, kOwnHeading},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings.sun = c.sun;
    effects.cardHasMesh = c.cardHasMesh;
    effects.bound.clear();
    models.bakeSteps.clear();
    Plant* plant = NewPlant(c.model, Point3(100, 0, 50), 6.0f);
    plant->SetProp(Plant::kPropFacing, c.facing ? QStringLiteral("1") : QStringLiteral("0"));
    plant->SetProp(Plant::kPropTilt, QString::number(c.tilt));
    plant->SetProp(Accessory::kPropAngleY, QStringLiteral("30"));
    const Matrix4 placed = plant->GetMatrix();
    const bool picture = c.model == kPalm;

    FakeBake prepare(0);
    plant->AddToLightmap(prepare);
    ASSERT_EQ(models.bakeSteps.size(), 1u);
    EXPECT_EQ(models.bakeSteps[0].mode, picture ? 4 : 3);
    EXPECT_EQ(prepare.modes, std::vector<int>{0});
    const Matrix4 posed = models.bakeSteps[0].root;
    const Point3 size = plant->GetSize();
    const float aspect = 2.0f;  // the fake cards' width over height
    const BoundingBox card = PlacedCard(posed, aspect);
    switch (c.pose) {
      case kAsPlaced:
        EXPECT_EQ(posed, placed);
        break;
      case kFlat:
        // Square, as wide as the plant, at half its height above its base.
        EXPECT_NEAR(card.max.y - card.min.y, 0.0f, kTolerance);
        EXPECT_NEAR(card.min.y, 6.0f + size.y * 0.5f, kTolerance);
        EXPECT_NEAR(card.max.x - card.min.x, size.x, kTolerance);
        EXPECT_NEAR(card.max.z - card.min.z, size.x, kTolerance);
        EXPECT_NEAR((card.min.x + card.max.x) * 0.5f, 100.0f, kTolerance);
        EXPECT_NEAR((card.min.z + card.max.z) * 0.5f, 50.0f, kTolerance);
        EXPECT_EQ(effects.bound, std::vector<QString>{Plant::kPlantShadowPicture});
        break;
      case kToTheSun:
      case kOwnHeading: {
        const float angle = c.pose == kToTheSun
                                ? AngleInGroundPlanePlus90(c.sun)
                                : -30.0f * kDegreesToRadians;
        Matrix4 expected = Matrix4::Scaling(size.x / (10 * aspect), size.y / 10,
                                            size.z / (10 * aspect));
        expected.RotateY(angle);
        expected.AddTranslationXYZ(100, 6, 50);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(posed.m[i], expected.m[i], kTolerance) << i;
        break;
      }
    }

    // When the bake finishes, a picture under a high sun gets its picture
    // back and stands as placed again.
    effects.bound.clear();
    FakeBake finish(2);
    plant->AddToLightmap(finish);
    const bool restores = c.pose == kFlat ||
                          c.pose == kOwnHeading;
    EXPECT_EQ(effects.bound, restores ? std::vector<QString>{plant->GetPath()}
                                      : std::vector<QString>{});
    if (restores) EXPECT_EQ(models.bakeSteps.back().root, placed);
  }
}

TEST_F(PlantTest, APictureGetsItsPictureBackWhenTheWalkthroughPlacesEffects) {
  for (const bool high : {false, true}) {
    SCOPED_TRACE(high ? "high sun" : "low sun");
    settings.sun = high ? Point3(0, -1, 0) : Point3(-1, 0, 0);
    effects.bound.clear();
    NewPlant(kPalm)->CreateEffects();
    NewPlant(kOak)->CreateEffects();
    EXPECT_EQ(effects.bound.size(), high ? 1u : 0u);
  }
}

// ---- The photo edition's symbol and legend records.

// The panel of a photo plant: the symbol's records before the model, the
// legend's key and size before the custom-plant button, which moves to 41.
TEST_F(PlantTest, ThePhotoEditionListsTheSymbolAndLegendRecords) {
  ScopedEdition edition(Edition::Photo);
  Plant* plant = NewPlant(kOak);
  PropRecordList list;
  plant->GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  const auto at = [&](int id) {
    return static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
  };
  const std::vector<int> symbolOrder = {35, 40, 36, 37, 38, 39, Plant::kPropModel};
  for (size_t i = 1; i < symbolOrder.size(); ++i) {
    EXPECT_EQ(at(symbolOrder[i]), at(symbolOrder[i - 1]) + 1) << symbolOrder[i];
  }
  ASSERT_GE(ids.size(), 3u);
  EXPECT_EQ(std::vector<int>(ids.end() - 3, ids.end()), (std::vector<int>{33, 34, 41}));
  EXPECT_EQ(list.Get(Plant::kPropKey)->type, kUIString);
  EXPECT_EQ(list.Get(Plant::kPropSize)->type, kUIListBoxString);

  // The add tool's list: tabs, the default symbol switch on, the generic
  // symbol and no transparency, before the model.
  const PropRecordList& defaults = Plant::ClassPropList();
  std::vector<int> defaultIds;
  for (const PropRecord& record : defaults.Records()) defaultIds.push_back(record.id);
  const auto model = std::find(defaultIds.begin(), defaultIds.end(), Plant::kPropModel);
  ASSERT_NE(model, defaultIds.end());
  EXPECT_EQ(std::vector<int>(model - 4, model), (std::vector<int>{35, 40, 36, 38}));
  EXPECT_TRUE(defaults.GetBool(Plant::kPropUseDefaultSymbol, false));
  EXPECT_EQ(defaults.GetString(Plant::kPropSymbol, QString()),
            QString::fromLatin1(Plant::kGenericSymbol));
}

TEST_F(PlantTest, ThePhotoEditionsKeySizeScaleAndTransparency) {
  ScopedEdition edition(Edition::Photo);
  Plant* plant = NewPlant(kOak);
  plant->SetProp(Plant::kPropKey, QStringLiteral("QR"));
  plant->SetProp(Plant::kPropSize, QStringLiteral("5 gal."));
  QString out;
  plant->GetProp(Plant::kPropKey, out);
  EXPECT_EQ(out, QStringLiteral("QR"));
  EXPECT_EQ(GetPlantDefaults().GetSize(kOak), QStringLiteral("5 gal."));
  // One line feed empties them, in the plant and in the model's defaults.
  plant->SetProp(Plant::kPropKey, QStringLiteral("\n"));
  plant->SetProp(Plant::kPropSize, QStringLiteral("\n"));
  EXPECT_TRUE(plant->GetPlantKey().isEmpty());
  EXPECT_TRUE(plant->GetPlantSize().isEmpty());
  EXPECT_TRUE(GetPlantDefaults().GetSize(kOak).isEmpty());

  // The symbol's width: the larger of x and z times the scale.
  plant->SetProp(Plant::kPropSymbolScale, QStringLiteral("50"));
  const Point3 size = plant->GetSize();
  EXPECT_FLOAT_EQ(plant->GetSymbolWidth(), std::max(size.x, size.z) * 0.5f);
  plant->SetProp(Plant::kPropSymbolTransparency, QStringLiteral("40"));
  ASSERT_NE(plant->GetSymbol(), nullptr);
  EXPECT_FLOAT_EQ(plant->GetSymbol()->GetTransparency(), 40.0f);
  // Read-only records change nothing.
  plant->SetProp(Plant::kPropSymbolWidth, QStringLiteral("999"));
  EXPECT_FLOAT_EQ(plant->GetSymbolScale(), 50.0f);
}

// The panels read a model's defaults without adding an entry: the flag is
// on and the key comes from the library's botanical name until the user
// sets them.
TEST_F(PlantTest, AModelsDefaultSymbolFlagAndKeyAreReadWithoutAnEntry) {
  PlantDefaults& defaults = GetPlantDefaults();
  EXPECT_TRUE(defaults.GetUseDefaultSymbol(kOak));
  EXPECT_EQ(defaults.GetKey(kOak), MakePlantKey(QStringLiteral("Quercus robur")));
  EXPECT_TRUE(defaults.GetKey(kNoInfo).isEmpty());
  EXPECT_TRUE(defaults.Entries().empty());

  // Setting the scale of a model without an entry adds one with the
  // table's defaults.
  defaults.SetSymbolScale(kFern, 150.0f);
  ASSERT_EQ(defaults.Entries().size(), 1u);
  EXPECT_FLOAT_EQ(defaults.Entries().front()->symbolScale, 150.0f);
  EXPECT_TRUE(defaults.GetUseDefaultSymbol(kFern));

  defaults.SetUseDefaultSymbol(kOak, 0);
  defaults.SetKey(kOak, QStringLiteral("OAK"));
  EXPECT_FALSE(defaults.GetUseDefaultSymbol(kOak));
  EXPECT_EQ(defaults.GetKey(kOak), QStringLiteral("OAK"));
  // An entry with an empty key falls back to the library's.
  defaults.SetKey(kOak, QString());
  EXPECT_EQ(defaults.GetKey(kOak), MakePlantKey(QStringLiteral("Quercus robur")));
}

// Turning the default symbol on and undoing it brings back the symbol shown
// before, through the path kept with the old value.
TEST_F(PlantTest, UndoingTheDefaultSymbolSwitchBringsTheChosenSymbolBack) {
  ScopedEdition edition(Edition::Photo);
  Plant* plant = NewPlant(kPalm);
  const QString chosen = QStringLiteral("data\\symbol\\plant\\Chosen.tga");
  plant->SetProp(Plant::kPropUseDefaultSymbol, QStringLiteral("0"));
  plant->SetProp(Plant::kPropSymbol, chosen);
  ASSERT_EQ(plant->GetSymbol()->GetPath(), chosen);

  QString before;
  BlobList blocks;
  plant->GetProp(Plant::kPropUseDefaultSymbol, before, &blocks);
  plant->SetProp(Plant::kPropUseDefaultSymbol, QStringLiteral("1"));
  EXPECT_NE(plant->GetSymbol()->GetPath(), chosen);
  // Meanwhile another plant of the model remembered another symbol.
  GetPlantDefaults().SetSymbol(plant->GetModelName(),
                               QStringLiteral("data\\symbol\\plant\\Other.tga"));
  plant->SetProp(Plant::kPropUseDefaultSymbol, before, &blocks);
  EXPECT_FALSE(plant->GetUseDefaultSymbol());
  EXPECT_EQ(plant->GetSymbol()->GetPath(), chosen);
}

// The photo edition keeps each plant's symbol settings and legend texts in
// the design; the full edition reads past them.
TEST_F(PlantTest, ThePhotoEditionsPlantKeysRoundTrip) {
  const QString symbolFile = app.programFolder + "data/symbol/plant/Chosen.tga";
  QDir().mkpath(QFileInfo(symbolFile).path());
  QFile file(symbolFile);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("symbol");
  file.close();
  const QString chosen = QStringLiteral("data\\symbol\\plant\\Chosen.tga");

  QStringList lines;
  {
    ScopedEdition edition(Edition::Photo);
    Plant* plant = NewPlant(kPalm);
    plant->SetProp(Plant::kPropUseDefaultSymbol, QStringLiteral("0"));
    plant->SetProp(Plant::kPropSymbol, chosen);
    plant->SetProp(Plant::kPropSymbolTransparency, QStringLiteral("25"));
    plant->SetProp(Plant::kPropKey, QStringLiteral("BP"));
    plant->SetProp(Plant::kPropSize, QStringLiteral("#5"));
    lines = SavedLines(*plant);
    for (const char* key : {"Symbol=", "UseDefSym=0", "SymTransp=", "PlantKey=BP", "PlantSize=#5"})
      EXPECT_TRUE(lines.join('\n').contains(QLatin1String(key))) << key;

    GetPlantDefaults().Clear();
    auto* copy = static_cast<Plant*>(table.CreateControl(kClassPlant));
    LoadLines(*copy, lines);
    EXPECT_EQ(copy->GetSymbol()->GetPath(), chosen);
    EXPECT_FALSE(copy->GetUseDefaultSymbol());
    EXPECT_FLOAT_EQ(copy->GetSymbolTransparency(), 25.0f);
    EXPECT_EQ(copy->GetPlantKey(), QStringLiteral("BP"));
    EXPECT_EQ(copy->GetPlantSize(), QStringLiteral("#5"));
  }
  // A symbol file that is gone: the default symbol, with the switch on.
  {
    ScopedEdition edition(Edition::Photo);
    QFile::remove(symbolFile);
    auto* gone = static_cast<Plant*>(table.CreateControl(kClassPlant));
    LoadLines(*gone, lines);
    EXPECT_TRUE(gone->GetUseDefaultSymbol());
    EXPECT_NE(gone->GetSymbol()->GetPath(), chosen);
  }
  // The full edition writes none of the keys.
  const QStringList pro = SavedLines(*NewPlant(kPalm));
  EXPECT_FALSE(pro.join('\n').contains(QLatin1String("PlantKey=")));
}

// ---- Growth.

TEST_F(PlantTest, GrowsFromItsAgeIntoASize) {
  const struct {
    const char* what;
    QString model;
    float startingAge;
    float growth;
    bool noLimits;
    float age;     // current age, months
    float height;  // inches
  } cases[] = {
      {"young oak", kOak, 12, 0, false, 12, 30},
      {"grown oak", kOak, 12, 108, false, 120, 300},
      // The floor: never younger than 3 months, never lower than 12" when
      // the mature height is 60" or more.
      {"seedling oak", kOak, 1, 0, false, 3, 12},
      // The cap: 1.5 x the mature age without "Ignore growth limits".
      {"old oak", kOak, 12, 10000, false, 360, 900},
      // With it the plant keeps growing; its sides stop at 1200".
      {"ancient oak", kOak, 12, 10000, true, 10012, 1200},
      // A mature height below 60" never shrinks below half an inch.
      {"tiny", kTiny, 1, 0, false, 3, 0.5f},
      // No information entry: 240 months and 240 inches at maturity.
      {"no entry", kNoInfo, 24, 0, false, 24, 24},
      // A mature height of 0 takes the model's own height (20").
      {"fern", kFern, 24, 0, false, 24, 20},
  };
  for (const auto& c : cases) {
    settings.growth = c.growth;
    Plant* plant = PlantAged(c.model, c.startingAge, c.noLimits);
    EXPECT_NEAR(plant->GetCurrentAge(), c.age, kTolerance) << c.what;
    EXPECT_NEAR(plant->GetSize().y, c.height, kTolerance) << c.what;
    // Growing never changes the proportions.
    const Point3 natural = plant->GetNaturalSize();
    EXPECT_NEAR(plant->GetSize().x / plant->GetSize().y, natural.x / natural.y, kTolerance)
        << c.what;
  }
}

TEST_F(PlantTest, MatureValuesComeFromTheInformationEntry) {
  const struct {
    QString model;
    float matureAge;
    float matureHeight;
  } cases[] = {
      {kOak, 240, 600},
      {kNoInfo, 240, 240},
      {kFern, 24, 20},
      {kTiny, 1200, 40},
  };
  for (const auto& c : cases) {
    Plant* plant = NewPlant(c.model);
    EXPECT_FLOAT_EQ(plant->GetMatureAge(), c.matureAge) << c.model.toStdString();
    EXPECT_FLOAT_EQ(plant->GetMatureHeight(), c.matureHeight) << c.model.toStdString();
  }
}

TEST_F(PlantTest, NewPlantsStartAtTheirDefaultAge) {
  GetPlantDefaults().SetStartAge(QStringLiteral("data\\tree\\fern.qvm"), 6.0f);  // same name
  const struct {
    QString model;
    float startingAge;
  } cases[] = {
      // A model plant starts at the age it has its model's own height.
      {kOak, 120},     // 300" of 600" at 240 months
      {kNoInfo, 100},  // 100" of 240" at 240 months
      {kTiny, 300},    // 10" of 40" at 1200 months
      // The plant defaults' starting age of the model wins.
      {kFern, 6},
      // A picture plant: three quarters of its mature age, at most 10
      // years.
      {kPalm, 120},
  };
  for (const auto& c : cases) {
    Plant* plant = NewPlant(c.model);
    EXPECT_FLOAT_EQ(plant->GetStartingAge(), c.startingAge) << c.model.toStdString();
  }
  EXPECT_TRUE(NewPlant(kPalm)->IsPicturePlant());
  EXPECT_FALSE(NewPlant(kOak)->IsPicturePlant());
}

TEST_F(PlantTest, StartingAgeFromThePanelIsRememberedForTheModel) {
  Plant* plant = NewPlant(kOak);
  plant->SetProp(Plant::kPropStartingAge, QStringLiteral("5"));
  EXPECT_FLOAT_EQ(plant->GetStartingAge(), 60.0f);
  EXPECT_FLOAT_EQ(GetPlantDefaults().GetStartAge(kOak), 60.0f);
  EXPECT_NEAR(plant->GetSize().y, 150.0f, kTolerance);
  // The next oak starts there too; 0 years is held at 3 months.
  EXPECT_FLOAT_EQ(NewPlant(kOak)->GetStartingAge(), 60.0f);
  plant->SetProp(Plant::kPropStartingAge, QStringLiteral("0"));
  EXPECT_FLOAT_EQ(plant->GetStartingAge(), 3.0f);
}

TEST_F(PlantTest, RegrowsWhenTheDesignsGrowthChanges) {
  Plant* plant = PlantAged(kOak, 12);
  ASSERT_NEAR(plant->GetSize().y, 30.0f, kTolerance);
  settings.growth = 120;
  scene->Document().OnGrowthChanged();
  EXPECT_NEAR(plant->GetCurrentAge(), 132.0f, kTolerance);
  EXPECT_NEAR(plant->GetSize().y, 330.0f, kTolerance);
}

// ---- Scaling.

TEST_F(PlantTest, ScalingChangesTheAgeNotTheProportions) {
  const struct {
    float startingAge;
    float factor;  // added scale of the scale tool
    float expected;
  } cases[] = {
      {24, 1, 48},       // twice the size: twice the age
      {24, -0.5f, 12},   // half
      {1000, 1, 1200},   // capped at 100 years
      {24, -0.99f, 3},   // held at 3 months
  };
  for (const auto& c : cases) {
    Plant* plant = PlantAged(kOak, c.startingAge);
    Point3 start;
    plant->GetScale(start);
    ASSERT_FLOAT_EQ(start.x, c.startingAge);
    plant->Scale(Matrix4(), Point3(0, 0, 0), Point3(10, 0, 0), start,
                 Point3(c.factor, c.factor, c.factor));
    EXPECT_FLOAT_EQ(plant->GetStartingAge(), c.expected) << c.startingAge << " " << c.factor;
    EXPECT_FLOAT_EQ(GetPlantDefaults().GetStartAge(kOak), c.expected);
    EXPECT_NEAR(plant->GetPos().x, 10.0f * (1.0f + c.factor), kTolerance);
    EXPECT_NEAR(plant->GetSize().x / plant->GetSize().y, 100.0f / 300.0f, kTolerance);
  }
}

// ---- Names.

TEST_F(PlantTest, CustomNamesAndTheirDefaults) {
  Plant* plant = NewPlant(kOak);
  QString common, botanical, zones, category, defaultCommon, defaultBotanical;
  float age = 0, height = 0;
  ASSERT_TRUE(plant->GetPlantInfo(&common, &botanical, &zones, &age, &height, &category,
                                  &defaultCommon, &defaultBotanical));
  EXPECT_EQ(common, "oak");
  EXPECT_EQ(botanical, "Quercus robur");
  EXPECT_EQ(defaultCommon, "oak");
  EXPECT_EQ(category, "Trees");
  EXPECT_EQ(plant->GetPlantKey(), "QURO");

  struct Edit {
    const char* value;  // common, botanical, default common, default botanical
    const char* custCommon;
    const char* custBotanical;
  };
  const Edit edits[] = {
      {"Red Oak\nQuercus robur\noak\nQuercus robur", "Red Oak", ""},
      {"Red Oak\nQuercus rubra\noak\nQuercus robur", "Red Oak", "Quercus rubra"},
      // Typing the default back (in any case) clears the custom name.
      {"OAK\nquercus ROBUR\noak\nQuercus robur", "", ""},
      {"Red Oak\n\noak\nQuercus robur", "Red Oak", ""},
      // Empty parts leave a name alone; only four parts are used.
      {"\n\noak\nQuercus robur", "Red Oak", ""},
      {"Pin Oak\nQuercus", "Red Oak", ""},
  };
  for (const Edit& e : edits) {
    plant->SetProp(Plant::kPropNames, QString::fromUtf8(e.value));
    EXPECT_EQ(plant->GetCustomCommon(), e.custCommon) << e.value;
    EXPECT_EQ(plant->GetCustomBotanical(), e.custBotanical) << e.value;
  }
  // The names are the model's: kept in the plant defaults and taken by the
  // next plant of the model.
  EXPECT_EQ(GetPlantDefaults().Find(kOak)->common, "Red Oak");
  EXPECT_EQ(NewPlant(kOak)->GetCustomCommon(), "Red Oak");
  QString names;
  plant->GetProp(Plant::kPropNames, names);
  EXPECT_EQ(names, "Red Oak\nQuercus robur\noak\nQuercus robur");

  // A model without an entry: the file's name, nothing else.
  Plant* other = NewPlant(kNoInfo);
  EXPECT_FALSE(other->GetPlantInfo(&common, &botanical, &zones, &age, &height, &category,
                                   &defaultCommon, &defaultBotanical));
  EXPECT_EQ(common, "nothing");
  EXPECT_TRUE(botanical.isEmpty());
  EXPECT_FLOAT_EQ(age, 0.0f);
  EXPECT_TRUE(other->GetPlantKey().isEmpty());
}

TEST_F(PlantTest, MaterialsListLine) {
  Plant* plant = NewPlant(kOak);
  plant->SetProp(Plant::kPropNames, QStringLiteral("Red Oak\nQuercus robur\noak\nQuercus robur"));
  GetPlantDefaults().GetEntry(kOak).size = QStringLiteral("15 gal");
  NewPlant(kOak);  // takes the size
  NewPlant(kNoInfo);
  const struct {
    bool botanicalNames;
    std::vector<QString> lines;
  } cases[] = {
      {false, {"Red Oak", "Red Oak - 15 gal", "nothing"}},
      {true, {"Red Oak - Quercus robur", "Red Oak - Quercus robur - 15 gal", "nothing"}},
  };
  for (const auto& c : cases) {
    settings.botanicalNames = c.botanicalNames;
    MaterialsList list;
    scene->Materials().BuildMaterialsList(list, false, false);
    ASSERT_EQ(list.Categories().size(), 1u);
    EXPECT_EQ(list.Categories()[0].name, "Landscaping - Plants");
    std::vector<QString> lines;
    for (const MaterialsItem& item : list.Categories()[0].items) {
      lines.push_back(item.kindDescription);
      EXPECT_EQ(item.unitName, "Plant");
      EXPECT_FLOAT_EQ(item.quantity, 1.0f);
    }
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, c.lines);
  }
}

// ---- Plan.

TEST_F(PlantTest, PickedInPlanThroughItsSymbolAtItsBase) {
  Plant* plant = PlantAged(kOak, 120);  // 100" wide
  plant->SetProp(Plant::kPropElevation, QStringLiteral("10"));
  plant->Move(Matrix4(), Point3(0, 10, 0), Point3(200, 0, 100), false, false);
  CadSymbol* symbol = plant->GetSymbol();
  ASSERT_NE(symbol, nullptr);
  ASSERT_TRUE(symbol->HasPicture());
  EXPECT_NEAR(symbol->GetSize().x, 100.0f, kTolerance);
  EXPECT_NEAR(plant->GetSymbolElevation(), 310.0f, kTolerance);

  const struct {
    Point3 from, to;
    int kind;
    bool hit;
  } cases[] = {
      {Point3(230, 500, 120), Point3(230, -500, 120), 2, true},
      {Point3(230, 500, 120), Point3(230, -500, 120), 1, true},
      // Outside the symbol, or by another pick, nothing.
      {Point3(300, 500, 100), Point3(300, -500, 100), 2, false},
      {Point3(230, 500, 120), Point3(230, -500, 120), 3, false},
      // A ray that ends above the plant's base does not reach it.
      {Point3(230, 500, 120), Point3(230, 20, 120), 2, false},
  };
  for (const auto& c : cases) {
    PickContext pick;
    pick.Init(c.from, c.to, PickContext::kFiltered, nullptr, nullptr, nullptr, c.kind);
    plant->HitTest(pick);
    EXPECT_EQ(pick.hasHit, c.hit) << c.from.x << " kind " << c.kind;
    if (pick.hasHit) {
      EXPECT_EQ(pick.hitObject, plant);
      EXPECT_NEAR(pick.hitPoint.y, 10.0f, kTolerance);
      EXPECT_NEAR(pick.bestDistance, 490.0f, kTolerance);
    }
  }
  // The bounds take the symbol in, squared about their centre.
  const BoundingBox bounds = plant->GetBounds();
  EXPECT_NEAR(bounds.max.x - bounds.min.x, bounds.max.z - bounds.min.z, kTolerance);
  EXPECT_GE(bounds.max.x - bounds.min.x, 100.0f);
}

TEST_F(PlantTest, SymbolFollowsWidthScaleAndHeading) {
  Plant* plant = PlantAged(kOak, 120);
  plant->SetSymbolScale(50.0f);
  plant->SetProp(Accessory::kPropElevation, QStringLiteral("0"));
  EXPECT_NEAR(plant->GetSymbol()->GetSize().x, 50.0f, kTolerance);
  EXPECT_NEAR(plant->GetSymbol()->GetAngleDegrees(), plant->GetAngles().y, kTolerance);
}

// ---- Facing the viewer.

// The camera of the perspective view; nothing else of the picture maker is
// used by plants.
class FakeCamera : public PictureBodyMaker {
 public:
  FakeCamera() : previous_(SetMaker<PictureBodyMaker>(this)) {}
  ~FakeCamera() override { SetMaker<PictureBodyMaker>(previous_); }
  Model* TakeModel(const QString&) override { return nullptr; }
  void ReleaseModel(Model*) override {}
  bool DescribePicture(const QString&, PictureImage&) override { return false; }
  void Build(Model&, const QString&, const std::vector<Vertex>&, const std::vector<uint16_t>&,
             const PictureMeshOptions&) override {}
  void Place(Model&, const Matrix4&) override {}
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  bool GetCamera(RenderContext&, Point3& outEye, Point3& outTarget) override {
    outEye = eye;
    outTarget = target;
    return true;
  }
  void QueueFootprint(RenderContext&, const std::vector<Point3>&) override {}
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}

  Point3 eye{0, 100, -500};
  Point3 target{300, 0, 0};

 private:
  PictureBodyMaker* previous_;
};

TEST_F(PlantTest, FacingPicturePlantsTurnToThePerspectiveCamera) {
  FakeCamera camera;
  int storage = 0;
  RenderContext& context = *reinterpret_cast<RenderContext*>(&storage);
  Plant* palm = NewPlant(kPalm, Point3(100, 0, 50));
  Plant* oak = NewPlant(kOak, Point3(-100, 0, 50));
  const Matrix4 placedPalm = palm->GetMatrix();
  const Matrix4 placedOak = oak->GetMatrix();

  // In plan nothing turns.
  planRenderer.viewKind = kObjectViewPlan;
  palm->FaceViewer(context);
  EXPECT_TRUE(palm->GetMatrix().NearlyEquals(placedPalm, kTolerance));

  planRenderer.viewKind = kObjectViewPerspective;
  palm->FaceViewer(context);
  const Point3 size = palm->GetSize();
  const Point3 natural = palm->GetNaturalSize();
  Matrix4 expected = Matrix4::Scaling(size.x / natural.x, size.y / natural.y, size.z / natural.z);
  expected.RotateY(AngleInGroundPlanePlus90(camera.target - camera.eye));
  expected.AddTranslation(Point3(100, palm->GetPos().y + palm->GetElevation(), 50));
  EXPECT_TRUE(palm->GetMatrix().NearlyEquals(expected, kTolerance));

  // A model plant, and a picture that does not face the viewer, keep their
  // placement.
  oak->FaceViewer(context);
  EXPECT_TRUE(oak->GetMatrix().NearlyEquals(placedOak, kTolerance));
  palm->SetProp(Plant::kPropFacing, QStringLiteral("0"));
  const Matrix4 unturned = palm->GetMatrix();
  palm->FaceViewer(context);
  EXPECT_TRUE(palm->GetMatrix().NearlyEquals(unturned, kTolerance));
}

// ---- The plant registry.

// Counts the plan-symbol renderer's announcements per plant.
class CountingEnvironment : public SceneEnvironment {
 public:
  CountingEnvironment() : previous_(SetSceneEnvironment(this)) {}
  ~CountingEnvironment() override { SetSceneEnvironment(previous_); }
  void AddPlantSymbol(Object&, Object& plant) override { ++added[&plant]; }
  void RemovePlantSymbol(Object&, Object& plant) override { ++removed[&plant]; }
  void UpdatePlantSymbol(Object&, Object& plant) override { ++updated[&plant]; }

  QHash<const Object*, int> added, removed, updated;

 private:
  SceneEnvironment* previous_;
};

TEST_F(PlantTest, AnnouncedToThePlanSymbolRendererOnceEach) {
  CountingEnvironment environment;
  ControlCreator* standIn = GetSystemStandInCreator(kClassRenderPlantSymbols);
  ASSERT_NE(standIn, nullptr);
  registry.Register(standIn);
  auto* renderer = static_cast<Object*>(table.CreateControl(kClassRenderPlantSymbols));
  scene->AddObject(*renderer, true);

  Plant* plant = NewPlant(kOak);
  EXPECT_EQ(environment.added.value(plant), 1);
  EXPECT_TRUE(plant->IsIndexed());
  plant->AddToIndex();  // already there: not announced again
  EXPECT_EQ(environment.added.value(plant), 1);
  const int updates = environment.updated.value(plant);
  plant->SetProp(Plant::kPropStartingAge, QStringLiteral("3"));
  EXPECT_GT(environment.updated.value(plant), updates);

  scene->DetachObject(*plant, true);
  EXPECT_EQ(environment.removed.value(plant), 1);
  EXPECT_FALSE(plant->IsIndexed());
  table.DestroyControl(plant);
  EXPECT_EQ(environment.removed.value(plant), 1);

  // A plant destroyed while indexed (as the plants of rows and fills are,
  // outside the object list) leaves the renderer's list on the way.
  environment.added.clear();  // the new plant may take the old one's place
  environment.removed.clear();
  auto* other = static_cast<Plant*>(table.CreateControl(kClassPlant));
  other->Setup(kFern, Point3(), 0.0f);
  other->AddToIndex();
  ASSERT_TRUE(other->IsIndexed());
  EXPECT_EQ(environment.added.value(other), 1);
  table.DestroyControl(other);
  EXPECT_EQ(environment.removed.value(other), 1);

  // Closing the design deletes the whole list at once, the renderer among
  // the plants: nothing is announced from the half-deleted list.
  environment.removed.clear();
  NewPlant(kOak);
  NewPlant(kFern);
  scene->GetObjectList().DeleteAll();
  EXPECT_TRUE(environment.removed.isEmpty());
}

// ---- Keys.

TEST_F(PlantTest, KeysRoundTrip) {
  Plant* plant = PlantAged(kOak, 30, true);
  plant->SetProp(Plant::kPropNames, QStringLiteral("Red Oak\nQuercus robur\noak\nQuercus robur"));
  plant->SetProp(Plant::kPropFacing, QStringLiteral("0"));
  const QStringList lines = SavedLines(*plant);
  ASSERT_GE(lines.size(), 9);
  EXPECT_EQ(lines.mid(0, 9),
            (QStringList{"#100#Version=100", "StartingAge=30.000000", "Facing=0",
                         "Tilt=0.000000", "FlipHoriz=0", "FlipVert=0", "NoLimits=1",
                         "#100#CustCommon=Red Oak", "#100#CustBot="}));

  auto* copy = static_cast<Plant*>(table.CreateControl(kClassPlant));
  LoadLines(*copy, lines);
  EXPECT_FLOAT_EQ(copy->GetStartingAge(), 30.0f);
  EXPECT_TRUE(copy->GetNoLimits());
  EXPECT_FALSE(copy->GetFacing());
  EXPECT_EQ(copy->GetCustomCommon(), "Red Oak");
  EXPECT_EQ(WithoutControlRefs(SavedLines(*copy)), WithoutControlRefs(lines));

  // Older files kept the symbol and the per-model values with the plant:
  // they are read and passed over; a symbol file that is missing gives the
  // default symbol.
  QStringList old = lines;
  old.insert(9, "Symbol=data\\symbol\\gone.tga");
  old.insert(10, "UseDefSym=0");
  old.insert(11, "SymScale=50.000000");
  old.insert(12, "SymTransp=10.000000");
  old.insert(13, "PlantKey=XXXX");
  old.insert(14, "PlantSize=big");
  auto* older = static_cast<Plant*>(table.CreateControl(kClassPlant));
  LoadLines(*older, old);
  EXPECT_FLOAT_EQ(older->GetStartingAge(), 30.0f);
  EXPECT_EQ(older->GetPlantKey(), "QURO");
  EXPECT_TRUE(older->GetPlantSize().isEmpty());
  EXPECT_TRUE(older->GetUseDefaultSymbol());
  EXPECT_FLOAT_EQ(older->GetSymbolScale(), 100.0f);
  EXPECT_EQ(WithoutControlRefs(SavedLines(*older)), WithoutControlRefs(lines));
}

// A plant read for an opened design is built once, by the open's update
// pass, and filed at its stored place until then. An edit before the pass
// builds it, and the pass then leaves it. A plant aligned to the ground
// (which tilts by its last placing) and a plant read any other way are
// built as they are read. Every way ends in the same plant.
TEST_F(PlantTest, APlantReadForAnOpenIsBuiltOnceByTheUpdate) {
  struct Case {
    const char* name;
    bool opening;
    bool aligned;
    bool editBeforeTheUpdate;
    int buildsBeforeTheUpdate;
    int buildsByTheUpdate;
  };
  const Case cases[] = {{"opened design", true, false, false, 0, 1},
                        {"opened design, edited before the update", true, false, true, 1, 0},
                        {"opened design, aligned to the ground", true, true, false, 1, 0},
                        {"any other read", false, false, false, 1, 0}};
  const Point3 place(120, 0, 48);
  for (const Case& c : cases) {
    Plant* source = NewPlant(kOak, place, 6.0f);
    source->SetProp(Accessory::kPropAlign, QString::number(c.aligned ? 1 : 0));
    DynMemStream memory;
    SaveAlone(source, memory);
    SceneObjectList loaded;
    const int before = models.placedBuilds;
    auto* plant = static_cast<Plant*>(ReadAlone(memory, loaded, c.opening));
    ASSERT_NE(plant, nullptr) << c.name;
    EXPECT_EQ(plant->BuildPending(), c.opening && !c.aligned) << c.name;
    if (plant->BuildPending()) {
      const BoundingBox filed = plant->GetBounds();
      EXPECT_EQ(filed.min, Point3(120, 6, 48)) << c.name;
      EXPECT_EQ(filed.max, Point3(120, 6, 48)) << c.name;
    }
    // Every edit ends in a rebuild.
    if (c.editBeforeTheUpdate) plant->Rebuild();
    EXPECT_EQ(models.placedBuilds - before, c.buildsBeforeTheUpdate) << c.name;
    loaded.UpdateAll();
    EXPECT_EQ(models.placedBuilds - before, c.buildsBeforeTheUpdate + c.buildsByTheUpdate)
        << c.name;
    EXPECT_FALSE(plant->BuildPending()) << c.name;
    EXPECT_EQ(plant->GetSize(), source->GetSize()) << c.name;
    EXPECT_EQ(plant->GetAngles(), source->GetAngles()) << c.name;
    const Matrix4 root = models.GetRootMatrix(*plant->GetModel());
    EXPECT_TRUE(root == models.GetRootMatrix(*source->GetModel())) << c.name;
    loaded.DeleteAll();
  }
}

TEST_F(PlantTest, MissingOrDamagedKeysReadAsTheirFallbacks) {
  // Read over a plant whose settings differ from the fallbacks: a missing
  // tilt or growth-limit key does not leave the value it had, a missing
  // facing key does.
  const auto changed = [&] {
    Plant* plant = PlantAged(kOak, 30, true);
    plant->SetProp(Plant::kPropTilt, QStringLiteral("30"));
    plant->SetProp(Plant::kPropFacing, QStringLiteral("0"));
    return plant;
  };
  const QStringList lines = SavedLines(*changed());
  const auto with = [&](const QString& key, const QString& value) {
    QStringList out;
    for (const QString& line : lines) {
      if (!line.startsWith(key + QLatin1Char('='))) {
        out << line;
      } else if (!value.isNull()) {
        out << key + QLatin1Char('=') + value;
      }
    }
    return out;
  };
  struct Case {
    const char* name;
    QStringList lines;
    float tilt;
    bool noLimits;
    bool facing;
  };
  const Case cases[] = {
      {"as saved", lines, 30.0f, true, false},
      {"no tilt", with("Tilt", QString()), 0.0f, true, false},
      {"tilt not a number", with("Tilt", "nan"), 0.0f, true, false},
      {"tilt beyond its range", with("Tilt", "120"), 89.0f, true, false},
      {"no growth limit switch", with("NoLimits", QString()), 30.0f, false, false},
      {"no facing switch", with("Facing", QString()), 30.0f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plant* reopened = changed();
    LoadLines(*reopened, c.lines);
    EXPECT_FLOAT_EQ(reopened->GetTilt(), c.tilt);
    EXPECT_EQ(reopened->GetNoLimits(), c.noLimits);
    EXPECT_EQ(reopened->GetFacing(), c.facing);
    EXPECT_FLOAT_EQ(reopened->GetStartingAge(), 30.0f);
  }
}

// ---- Properties.

TEST_F(PlantTest, PanelRowsAndTheAddToolsDefaults) {
  Plant* plant = PlantAged(kOak, 60);
  PropRecordList list;
  plant->GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  EXPECT_EQ(ids, (std::vector<int>{17, 3, 4, 6, 18, 20, 21, 19, 32, 23, 24, 22, 30, 31, 29, 26,
                                   28, 27, 25, 33}));
  EXPECT_EQ(list.Get(Plant::kPropZones)->value, "all");
  EXPECT_EQ(list.Get(Plant::kPropModel)->value, kOak);
  EXPECT_FLOAT_EQ(list.GetFloat(Plant::kPropStartingAge, 0.0f), 5.0f);

  const PropRecordList& defaults = Plant::ClassPropList();
  EXPECT_EQ(defaults.GetString(Plant::kPropModel, QString()), Plant::kDefaultModel);
  EXPECT_TRUE(defaults.GetBool(Plant::kPropFacing, false));
  EXPECT_EQ(defaults.Find(Accessory::kPropAlign), -1);
}

TEST_F(PlantTest, PictureOptionsRebuildThePicture) {
  Plant* palm = NewPlant(kPalm);
  const Point3 size = palm->GetSize();
  palm->SetFlipHoriz(true);
  EXPECT_TRUE(palm->GetFlipHoriz());
  palm->SetProp(Plant::kPropTilt, QStringLiteral("120"));
  EXPECT_FLOAT_EQ(palm->GetTilt(), 89.0f);
  // The picture's options keep the plant's age and size.
  EXPECT_NEAR(palm->GetSize().y, size.y, kTolerance);
  // A facing picture plant offers no second move handle in perspective.
  EXPECT_FALSE(palm->OffersSecondMoveHandle(kObjectViewPerspective));
  EXPECT_TRUE(palm->OffersSecondMoveHandle(kObjectViewPlan));
  EXPECT_TRUE(NewPlant(kOak)->OffersSecondMoveHandle(kObjectViewPerspective));
}

TEST_F(PlantTest, MirroringAPictureFlipsIt) {
  Plant* palm = NewPlant(kPalm, Point3(10, 0, 0));
  // A move (a paste at another place) leaves the picture as it is.
  palm->BakeTransform(Matrix4::Translation(5, 0, 0));
  EXPECT_FALSE(palm->GetFlipHoriz());
  EXPECT_NEAR(palm->GetPos().x, 15.0f, kTolerance);
  // A mirror flips it.
  palm->BakeTransform(Matrix4::Scaling(-1, 1, 1));
  EXPECT_TRUE(palm->GetFlipHoriz());
  EXPECT_NEAR(palm->GetPos().x, -15.0f, kTolerance);
}

TEST_F(PlantTest, CopyDefaultsToANewModel) {
  Plant* plant = PlantAged(kOak, 48);
  GetPlantDefaults().GetEntry(kOak).symbolScale = 80.0f;
  Plant::CopyDefaultsToModel(*plant, QStringLiteral("Custom Data\\plant\\my oak.qvm"));
  const PlantDefaultsEntry* entry = GetPlantDefaults().Find(QStringLiteral("my oak.qvm"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->key, "QURO");
  EXPECT_FLOAT_EQ(entry->startAge, 48.0f);
  EXPECT_FLOAT_EQ(entry->symbolScale, 80.0f);
  EXPECT_TRUE(entry->common.isEmpty());
}

}  // namespace
