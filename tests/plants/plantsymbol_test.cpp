// Plant plan symbols: which picture a plant shows, the names of symbol and
// blend pictures, the renderer's list sorted by symbol height, and the
// stencil levels and passes of its drawing, through a recording maker.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "objects/plan/cadsymbol.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantdefaults.h"
#include "objects/plants/plantsymbolmaker.h"
#include "objects/plants/renderplantsymbols.h"
#include "plan/fakeplanrenderer.h"
#include "plants/plantsymbolfakes.h"
#include "support/fakeapp.h"
#include "util/paths.h"

namespace {

const QString kMaple = QStringLiteral("data\\plant\\Maple.qvm");
const QString kFern = QStringLiteral("Custom Data\\plant\\Fern.qvm");
const QString kUnknown = QStringLiteral("data\\plant\\Missing.qvm");
const QString kShrub = QStringLiteral("data\\shrub\\Box.qvm");

// The maker of the rendering layer as the model sees it: renders write a
// small file (unless told to fail), blend pictures are records of their
// name, and the drawing is recorded call by call.
class RecordingSymbolMaker : public PlantSymbolMaker {
 public:
  struct Blend final : PlantBlendPicture {
    explicit Blend(int32_t serial) : serial(serial) {}
    int32_t SourceSerial() const override { return serial; }
    int32_t serial;
  };
  struct BlendRequest {
    QString name;
    bool force;
  };
  struct Quad {
    const CadSymbol* symbol;
    bool blend;
    int kind;
    int stencilPass;
    int reference;
    bool inactive;
    Matrix4 world;
  };

  RecordingSymbolMaker() : previous_(SetMaker<PlantSymbolMaker>(this)) {}
  ~RecordingSymbolMaker() override { SetMaker<PlantSymbolMaker>(previous_); }
  RecordingSymbolMaker(const RecordingSymbolMaker&) = delete;
  RecordingSymbolMaker& operator=(const RecordingSymbolMaker&) = delete;

  uint64_t GetMaterialKey(const Accessory&) override { return materialKey; }
  bool RenderModelFromAbove(Model&, const QString& targetFile) override {
    renders.push_back(targetFile);
    if (!renderWrites) return false;
    QFile file(targetFile);
    return file.open(QIODevice::WriteOnly) && file.write("TGA") == 3;
  }
  int32_t GetPictureSerial(const CadSymbol&) override { return pictureSerial; }
  PlantBlendPicture* TakeBlendPicture(const QString& name, const CadSymbol&, bool force) override {
    blends.push_back({name, force});
    return new Blend(pictureSerial);
  }

  int GetViewKind(RenderContext&) override { return viewKind; }
  float GetEyeHeight(RenderContext&) override { return eyeHeight; }
  bool IsFullDetailOutput(RenderContext&) override { return fullDetail; }
  bool IsLowEnd() override { return lowEnd; }
  void BeginSymbols(RenderContext&) override { ++begins; }
  void SetWorldMatrix(RenderContext&, const Matrix4& matrix) override { world = matrix; }
  bool IsOnScreen(RenderContext&, const BoundingBox&) override { return onScreen; }
  void SetInactiveLayer(bool on) override { inactive = on; }
  void DrawSymbolQuad(RenderContext&, const CadSymbol& symbol, PlantBlendPicture* blend, int kind,
                      int stencilPass, int reference, float) override {
    quads.push_back({&symbol, blend != nullptr, kind, stencilPass, reference, inactive, world});
  }
  void EndSymbols(RenderContext&) override { ++ends; }

  // What the maker answers.
  uint64_t materialKey = 0;
  bool renderWrites = true;
  int32_t pictureSerial = 1;
  int viewKind = 0;
  float eyeHeight = 100.0f;
  bool fullDetail = false;
  bool lowEnd = false;
  bool onScreen = true;

  // What it was asked.
  std::vector<QString> renders;
  std::vector<BlendRequest> blends;
  std::vector<Quad> quads;
  int begins = 0;
  int ends = 0;

 private:
  PlantSymbolMaker* previous_ = nullptr;
  Matrix4 world;
  bool inactive = false;
};

class PlantSymbolTest : public ::testing::Test {
 protected:
  PlantSymbolTest() {
    GetPlantDefaults().Clear();
    // A maple 40 wide and 60 high, a fern of the user's own 20 by 20, and
    // a box shrub 30 wide and 20 high.
    models.AddFile(kMaple, 40.0f, 60.0f);
    models.AddFile(kFern, 20.0f, 20.0f);
    models.AddFile(kShrub, 30.0f, 20.0f);
  }
  ~PlantSymbolTest() override { GetPlantDefaults().Clear(); }

  // A file below the program folder (a stored "data\..." path) or the
  // custom-data folder ("Custom Data\..."), written with the time given
  // (seconds before now).
  void WriteFile(const QString& stored, int secondsAgo = 0) {
    const QString real = RealPath(stored);
    QDir().mkpath(QFileInfo(real).absolutePath());
    QFile file(real);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << real.toStdString();
    file.write("x");
    file.flush();
    file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo),
                     QFileDevice::FileModificationTime);
  }
  QString RealPath(const QString& stored) const {
    QString path = stored;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString custom = QStringLiteral("Custom Data/");
    if (path.startsWith(custom)) return app.CustomDataFolder() + path.mid(custom.size());
    return app.programFolder + path;
  }
  // The rendered picture of a model name, as a plant's symbol stores it.
  QString CachedSymbol(const QString& name) const {
    return MakePathRelative(app.CustomDataFolder() + QStringLiteral("symbol/cache/") + name +
                            QStringLiteral(".tga"));
  }
  static QString Installed(const QString& name) {
    return QStringLiteral("data\\symbol\\plant\\") + name + QStringLiteral(".tga");
  }
  static QString SymbolPath(const Plant& plant) {
    return plant.GetSymbol() ? plant.GetSymbol()->GetPath() : QString();
  }

  FakeApp app;
  StubObjectScene scene;
  BoxPlantModels models;
  FakePlanRenderer planRenderer;
  RecordingSymbolMaker maker;
  PlantSymbolTable plants;
};

// ---- Choosing the picture.

TEST_F(PlantSymbolTest, ThePictureIsChosenInOrderOfPreference) {
  enum Expect { kGeneric, kInstalled, kCached, kRemembered };
  const QString remembered = QStringLiteral("data\\symbol\\plant\\Oak.tga");
  const struct Case {
    const char* label;
    QString model;
    bool useDefault;
    bool remember;
    bool installed;
    bool cached;
    bool modelNewerThanCache;
    bool renderWrites;
    Expect expect;
    bool renders;
  } cases[] = {
      {"installed symbol of a library model", kMaple, true, false, true, true, false, true,
       kInstalled, false},
      {"the cached render when nothing is installed", kMaple, true, false, false, true, false,
       true, kCached, false},
      {"rendered into the cache when neither exists", kMaple, true, false, false, false, false,
       true, kCached, true},
      {"the generic symbol when rendering fails", kMaple, true, false, false, false, false, false,
       kGeneric, true},
      {"the remembered symbol when the default one is off", kMaple, false, true, true, true,
       false, true, kRemembered, false},
      {"the generic symbol when the default is off and none is remembered", kMaple, false, false,
       true, true, false, true, kGeneric, false},
      {"the generic symbol for a plant without a model", kUnknown, true, false, true, true, false,
       true, kGeneric, false},
      {"a model of the user's own ignores installed symbols", kFern, true, false, true, true,
       false, true, kCached, false},
      {"a model of the user's own changed since its render is rendered again", kFern, true, false,
       true, true, true, true, kCached, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    GetPlantDefaults().Clear();
    maker.renders.clear();
    maker.renderWrites = c.renderWrites;
    const QString name = GetFileBaseName(c.model);
    QFile::remove(RealPath(Installed(name)));
    QFile::remove(RealPath(CachedSymbol(name)));
    QFile::remove(RealPath(c.model));
    if (c.installed) WriteFile(Installed(name));
    if (c.cached) WriteFile(CachedSymbol(name), 600);
    WriteFile(c.model, c.modelNewerThanCache ? 0 : 1200);
    if (!c.useDefault) GetPlantDefaults().SetUseDefaultSymbol(c.model, 0);
    if (c.remember) GetPlantDefaults().SetSymbol(c.model, remembered);

    Plant* plant = plants.AddPlant(c.model, Point3(100.0f, 0.0f, 100.0f));
    const QString expected[] = {QString::fromLatin1(kGenericPlantSymbol), Installed(name),
                                CachedSymbol(name), remembered};
    EXPECT_EQ(SymbolPath(*plant), expected[c.expect]);
    EXPECT_EQ(!maker.renders.empty(), c.renders);
    if (c.renders) {
      EXPECT_EQ(MakePathRelative(maker.renders.front()), CachedSymbol(name));
    }
  }
}

TEST_F(PlantSymbolTest, RowsAndFillsLookEachKindsPictureUpOnce) {
  // Nothing installed and rendering fails: every plant on its own would try
  // to render its model again.
  const QString name = GetFileBaseName(kMaple);
  QFile::remove(RealPath(Installed(name)));
  QFile::remove(RealPath(CachedSymbol(name)));
  WriteFile(kMaple, 1200);
  maker.renderWrites = false;
  maker.renders.clear();
  {
    const Plant::SymbolLookupScope placing;
    for (int i = 0; i < 3; ++i) plants.AddPlant(kMaple, Point3(100.0f * i, 0.0f, 100.0f));
    EXPECT_EQ(maker.renders.size(), 1u);
    // Other materials are another picture.
    maker.materialKey = 7;
    Plant* recoloured = plants.AddPlant(kMaple, Point3(400.0f, 0.0f, 100.0f));
    EXPECT_EQ(maker.renders.size(), 2u);
    EXPECT_EQ(SymbolPath(*recoloured), QString::fromLatin1(kGenericPlantSymbol));
  }
  // Once placing is over the disk is asked again.
  plants.AddPlant(kMaple, Point3(500.0f, 0.0f, 100.0f));
  EXPECT_EQ(maker.renders.size(), 3u);
}

TEST_F(PlantSymbolTest, RecolouredModelsHaveSymbolPicturesOfTheirOwn) {
  const struct {
    QString model;
    uint64_t key;
    const char* name;
  } names[] = {
      {kMaple, 0, "Maple"},
      {kMaple, 42, "Maple_42"},
      {QStringLiteral("data\\tree\\Red Oak.qvm"), 18446744073709551615ull,
       "Red Oak_18446744073709551615"},
      {QStringLiteral("Custom Data\\plant\\Fern.qvm|3"), 7, "Fern_7"},
  };
  for (const auto& n : names) {
    EXPECT_EQ(PlantSymbolFileName(n.model, n.key), QString::fromLatin1(n.name)) << n.name;
  }

  // A recoloured maple finds its own installed picture, not the plain one,
  // and renders its own picture when it has none.
  WriteFile(Installed(QStringLiteral("Maple")));
  maker.materialKey = 42;
  WriteFile(kMaple);
  Plant* plain = plants.AddPlant(kMaple, Point3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(SymbolPath(*plain), CachedSymbol(QStringLiteral("Maple_42")));
  ASSERT_EQ(maker.renders.size(), 1u);
  WriteFile(Installed(QStringLiteral("Maple_42")));
  EXPECT_EQ(plain->GetDefaultSymbolPath(), Installed(QStringLiteral("Maple_42")));
}

TEST_F(PlantSymbolTest, ARememberedSymbolIsKeptForTheModelOnlyWhenTheDefaultIsOff) {
  WriteFile(kMaple);
  WriteFile(Installed(QStringLiteral("Maple")));
  const QString chosen = QStringLiteral("data\\symbol\\plant\\Birch.tga");
  Plant* plant = plants.AddPlant(kMaple, Point3(0.0f, 0.0f, 0.0f));

  // While the default symbol is in use, a chosen picture is shown but not
  // remembered.
  plant->SetSymbol(chosen, true);
  EXPECT_EQ(SymbolPath(*plant), chosen);
  EXPECT_TRUE(GetPlantDefaults().GetSymbol(kMaple).isEmpty());

  plant->SetUseDefaultSymbol(false);
  plant->SetSymbol(chosen, false);
  EXPECT_TRUE(GetPlantDefaults().GetSymbol(kMaple).isEmpty());
  plant->SetSymbol(chosen, true);
  EXPECT_EQ(GetPlantDefaults().GetSymbol(kMaple), chosen);
  const PlantDefaultsEntry* entry = GetPlantDefaults().Find(kMaple);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->useDefaultSymbol, 0);
  // An empty path goes back to the default path, which is now the
  // remembered one.
  plant->SetSymbol(QString(), false);
  EXPECT_EQ(SymbolPath(*plant), chosen);
}

TEST_F(PlantSymbolTest, TheSymbolLiesOnTopOfThePlantAtItsScaledWidth) {
  WriteFile(kMaple);
  WriteFile(Installed(QStringLiteral("Maple")));
  Plant* plant = plants.AddPlant(kMaple, Point3(100.0f, 10.0f, 50.0f), 5.0f);
  plant->SetSymbolScale(50.0f);
  plant->SetSymbol(QString(), false);
  const CadSymbol* symbol = plant->GetSymbol();
  ASSERT_NE(symbol, nullptr);
  const Point3& size = plant->GetSize();
  EXPECT_FLOAT_EQ(plant->GetSymbolElevation(),
                  plant->GetPos().y + plant->GetElevation() + size.y);
  EXPECT_GT(size.y, 0.0f);
  EXPECT_FLOAT_EQ(symbol->GetPosition().x, 100.0f);
  EXPECT_FLOAT_EQ(symbol->GetPosition().y, plant->GetSymbolElevation());
  EXPECT_FLOAT_EQ(symbol->GetPosition().z, 50.0f);
  EXPECT_NEAR(symbol->GetSize().x, std::max(size.x, size.z) * 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(symbol->GetTransparency(), 0.0f);
  EXPECT_TRUE(symbol->KeepsProportions());
}

// ---- Blend pictures.

TEST_F(PlantSymbolTest, TheBlendPictureIsNamedAfterTheSymbolPicture) {
  const struct {
    const char* picture;
    const char* blend;
  } names[] = {
      {"data\\symbol\\plant\\Maple.tga", "data\\symbol\\plant\\Maple_$$$BLEND.tga"},
      {"Custom Data\\symbol\\cache\\Maple_42.tga",
       "Custom Data\\symbol\\cache\\Maple_42_$$$BLEND.tga"},
      {"data\\symbol\\v1.2\\Maple", "data\\symbol\\v1.2\\Maple_$$$BLEND"},
      {"pictures/a.b.png", "pictures/a.b_$$$BLEND.png"},
  };
  for (const auto& n : names) {
    EXPECT_EQ(PlantBlendPictureName(QString::fromLatin1(n.picture)), QString::fromLatin1(n.blend));
  }

  WriteFile(kMaple);
  WriteFile(Installed(QStringLiteral("Maple")));
  maker.blends.clear();
  Plant* plant = plants.AddPlant(kMaple, Point3(0.0f, 0.0f, 0.0f));
  ASSERT_FALSE(maker.blends.empty());
  EXPECT_EQ(maker.blends.back().name, QStringLiteral("data\\symbol\\plant\\Maple_$$$BLEND.tga"));
  EXPECT_FALSE(maker.blends.back().force);
  EXPECT_NE(plant->GetBlendPicture(), nullptr);
}

TEST_F(PlantSymbolTest, ABlendPictureIsMadeAgainWhenItsSymbolPictureWasReloaded) {
  WriteFile(kMaple);
  WriteFile(Installed(QStringLiteral("Maple")));
  RenderPlantSymbols* renderer = plants.AddRenderer();
  Plant* plant = plants.AddPlant(kMaple, Point3(0.0f, 0.0f, 0.0f));
  renderer->Enqueue(*plant);

  maker.blends.clear();
  renderer->Draw(&FakeRenderContext());
  EXPECT_TRUE(maker.blends.empty());

  maker.pictureSerial = 2;
  renderer->Draw(&FakeRenderContext());
  ASSERT_EQ(maker.blends.size(), 1u);
  EXPECT_TRUE(maker.blends[0].force);
  EXPECT_EQ(plant->GetBlendPicture()->SourceSerial(), 2);
}

// ---- The symbol list.

std::vector<Plant*> ListOf(const RenderPlantSymbols& renderer) {
  std::vector<Plant*> list;
  for (Plant* plant = renderer.GetHead(); plant && list.size() < 100;
       plant = plant->GetNextSymbol()) {
    list.push_back(plant);
  }
  return list;
}

// Every link agrees with its neighbour's, and the heights never fall.
void ExpectConsistent(const RenderPlantSymbols& renderer) {
  const std::vector<Plant*> list = ListOf(renderer);
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i]->GetPrevSymbol(), i ? list[i - 1] : nullptr);
    if (i) EXPECT_LE(list[i - 1]->GetSymbolElevation(), list[i]->GetSymbolElevation());
  }
}

TEST_F(PlantSymbolTest, TheListKeepsPlantsInOrderOfSymbolHeight) {
  WriteFile(kMaple);
  RenderPlantSymbols* renderer = plants.AddRenderer();
  const Point3 at(0.0f, 0.0f, 0.0f);
  Plant* mid = plants.AddPlant(kMaple, at, 40.0f);
  Plant* low = plants.AddPlant(kMaple, at, 0.0f);
  Plant* high = plants.AddPlant(kMaple, at, 80.0f);
  Plant* lowToo = plants.AddPlant(kMaple, at, 0.0f);
  Plant* between = plants.AddPlant(kMaple, at, 20.0f);
  for (Plant* plant : {mid, low, high, lowToo, between}) renderer->Enqueue(*plant);
  // Of two plants of one height, the later one comes first.
  EXPECT_EQ(ListOf(*renderer), (std::vector<Plant*>{lowToo, low, between, mid, high}));
  ExpectConsistent(*renderer);

  // Enqueuing a listed plant changes nothing.
  renderer->Enqueue(*mid);
  renderer->Enqueue(*lowToo);
  EXPECT_EQ(ListOf(*renderer), (std::vector<Plant*>{lowToo, low, between, mid, high}));

  // A plant raised above all others moves to the end, one lowered below
  // all to the front; one that still lies between its neighbours stays.
  low->SetProp(Accessory::kPropElevation, QStringLiteral("200"));
  renderer->Reposition(*low);
  high->SetProp(Accessory::kPropElevation, QStringLiteral("-50"));
  renderer->Reposition(*high);
  between->SetProp(Accessory::kPropElevation, QStringLiteral("30"));
  renderer->Reposition(*between);
  EXPECT_EQ(ListOf(*renderer), (std::vector<Plant*>{high, lowToo, between, mid, low}));
  ExpectConsistent(*renderer);

  // Removing the head, a middle and the last plant; removing an unlisted
  // plant changes nothing.
  renderer->Remove(*high);
  renderer->Remove(*between);
  renderer->Remove(*low);
  renderer->Remove(*low);
  EXPECT_EQ(ListOf(*renderer), (std::vector<Plant*>{lowToo, mid}));
  ExpectConsistent(*renderer);
  for (Plant* plant : {high, between, low}) {
    EXPECT_EQ(plant->GetNextSymbol(), nullptr);
    EXPECT_EQ(plant->GetPrevSymbol(), nullptr);
    EXPECT_FALSE(renderer->Holds(*plant));
  }
  // A removed plant can come back.
  renderer->Enqueue(*low);
  EXPECT_EQ(ListOf(*renderer), (std::vector<Plant*>{lowToo, mid, low}));
  renderer->Remove(*lowToo);
  renderer->Remove(*mid);
  renderer->Remove(*low);
  EXPECT_EQ(renderer->GetHead(), nullptr);
}

TEST_F(PlantSymbolTest, ALongListPlacesEveryPlantWhereAWalkFromTheHeadWould) {
  // A list long enough to be cut into runs: plants enqueued, raised and
  // lowered (several at once before any is repositioned, as a plant fill
  // does, so that the list is out of order for a while), repositioned and
  // removed, against a plain list that walks from its head every time.
  WriteFile(kMaple);
  RenderPlantSymbols* renderer = plants.AddRenderer();
  std::vector<Plant*> all;
  for (int i = 0; i < 300; ++i)
    all.push_back(plants.AddPlant(kMaple, Point3(), static_cast<float>((i * 37) % 11) * 10.0f));
  std::vector<Plant*> model;
  auto modelReposition = [&](Plant* plant) {
    const auto at = std::find(model.begin(), model.end(), plant);
    if (at == model.end()) return;
    const float e = plant->GetSymbolElevation();
    const float lower = at == model.begin() ? -1e30f : (*std::prev(at))->GetSymbolElevation();
    const float higher = std::next(at) == model.end() ? 1e30f : (*std::next(at))->GetSymbolElevation();
    if (lower <= e && e <= higher) return;
    model.erase(at);
    const auto place = std::find_if(model.begin(), model.end(), [&](const Plant* other) {
      return other->GetSymbolElevation() >= e;
    });
    model.insert(place, plant);
  };
  auto listed = [&] {
    std::vector<Plant*> list;
    for (Plant* plant = renderer->GetHead(); plant && list.size() <= all.size();
         plant = plant->GetNextSymbol()) {
      list.push_back(plant);
    }
    return list;
  };
  uint32_t seed = 7;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (Plant* plant : all) {
    renderer->Enqueue(*plant);
    if (std::find(model.begin(), model.end(), plant) == model.end()) {
      model.insert(model.begin(), plant);
      modelReposition(plant);
    }
  }
  ASSERT_EQ(listed(), model);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::vector<Plant*> changed;
    for (uint32_t k = 0, n = 1 + next(4); k < n; ++k) {
      Plant* plant = all[next(static_cast<uint32_t>(all.size()))];
      plant->SetProp(Accessory::kPropElevation, QString::number(static_cast<int>(next(13)) * 10 - 20));
      changed.push_back(plant);
    }
    for (Plant* plant : changed) {
      renderer->Reposition(*plant);
      modelReposition(plant);
    }
    if (round % 5 == 0) {
      Plant* plant = all[next(static_cast<uint32_t>(all.size()))];
      renderer->Remove(*plant);
      model.erase(std::remove(model.begin(), model.end(), plant), model.end());
    }
    if (round % 7 == 0) {
      Plant* plant = all[next(static_cast<uint32_t>(all.size()))];
      renderer->Enqueue(*plant);
      if (std::find(model.begin(), model.end(), plant) == model.end()) {
        model.insert(model.begin(), plant);
        modelReposition(plant);
      }
    }
    ASSERT_EQ(listed(), model);
  }
  for (Plant* plant : all) renderer->Remove(*plant);
  EXPECT_EQ(renderer->GetHead(), nullptr);
}

TEST_F(PlantSymbolTest, TheRendererLeavesNoPlantLinkedIntoItWhenItGoes) {
  WriteFile(kMaple);
  RenderPlantSymbols* renderer = plants.AddRenderer();
  Plant* a = plants.AddPlant(kMaple, Point3(), 0.0f);
  Plant* b = plants.AddPlant(kMaple, Point3(), 10.0f);
  renderer->Enqueue(*a);
  renderer->Enqueue(*b);
  plants.table.DestroyControl(renderer);
  for (Plant* plant : {a, b}) {
    EXPECT_EQ(plant->GetNextSymbol(), nullptr);
    EXPECT_EQ(plant->GetPrevSymbol(), nullptr);
  }
}

// ---- Drawing.

TEST(PlantSymbolLevelsTest, ASymbolMoreThan48InchesAboveTheLevelBaseStartsANewLevel) {
  const struct {
    std::vector<float> elevations;
    std::vector<int> levels;
  } cases[] = {
      {{0.0f, 48.0f}, {1, 1}},
      {{0.0f, 49.0f}, {1, 2}},
      // The base is the first symbol of the level, not the last one.
      {{10.0f, 40.0f, 55.0f, 70.0f, 104.0f}, {1, 1, 2, 2, 3}},
      {{-20.0f, 0.0f, 30.0f}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    float base = 0.0f;
    int level = 1;
    std::vector<int> levels;
    for (float elevation : c.elevations) {
      levels.push_back(RenderPlantSymbols::NextLevel(elevation, base, level));
    }
    EXPECT_EQ(levels, c.levels);
  }
}

TEST(PlantSymbolLevelsTest, SymbolsShrinkAwayAsTheCameraRises) {
  // A plant 30 inches wide: full size below 1200 inches, gone from 1500.
  const struct {
    float height;
    float scale;
  } cases[] = {{0.0f, 1.0f},    {1199.0f, 1.0f}, {1200.0f, 1.0f}, {1350.0f, 0.5f},
               {1499.0f, 1.0f / 300.0f}, {1500.0f, 0.0f}, {4000.0f, 0.0f}};
  for (const auto& c : cases) {
    EXPECT_NEAR(RenderPlantSymbols::DistanceScale(c.height, 30.0f), c.scale, 1e-4f) << c.height;
  }
  EXPECT_EQ(RenderPlantSymbols::DistanceScale(0.0f, 0.0f), 0.0f);
}

class PlantSymbolDrawTest : public PlantSymbolTest {
 protected:
  // Shrubs 20 high: the lowest symbols lie in the first level.
  PlantSymbolDrawTest() {
    WriteFile(kShrub);
    WriteFile(Installed(QStringLiteral("Box")));
    renderer = plants.AddRenderer();
  }
  Plant* Add(float elevation, float x = 0.0f) {
    Plant* plant = plants.AddPlant(kShrub, Point3(x, 0.0f, 0.0f), elevation);
    renderer->Enqueue(*plant);
    return plant;
  }
  // The passes drawn: kind, stencil operation and reference per quad.
  std::vector<std::vector<int>> Passes() const {
    std::vector<std::vector<int>> out;
    for (const auto& q : maker.quads) out.push_back({q.kind, q.stencilPass, q.reference});
    return out;
  }
  void Draw() {
    maker.quads.clear();
    renderer->Draw(&FakeRenderContext());
  }

  RenderPlantSymbols* renderer = nullptr;
};

TEST_F(PlantSymbolDrawTest, EachSymbolDrawsItsBlendItsPictureAndItsMarkAtItsLevel) {
  const int keep = kPlantStencilKeep;
  const int replace = kPlantStencilReplace;
  Plant* first = Add(0.0f);
  Plant* second = Add(20.0f, 30.0f);
  Draw();
  // Within one level the second picture passes only where the first has
  // not marked (reference 0 against the mark 1); its blend passes there.
  EXPECT_EQ(Passes(), (std::vector<std::vector<int>>{{91, keep, 1},
                                                     {92, keep, 0},
                                                     {93, replace, 1},
                                                     {91, keep, 1},
                                                     {92, keep, 0},
                                                     {93, replace, 1}}));
  ASSERT_EQ(maker.quads.size(), 6u);
  EXPECT_EQ(maker.quads[0].symbol, first->GetSymbol());
  EXPECT_TRUE(maker.quads[0].blend);
  EXPECT_FALSE(maker.quads[1].blend);
  EXPECT_EQ(maker.quads[3].symbol, second->GetSymbol());
  EXPECT_EQ(maker.begins, 1);
  EXPECT_EQ(maker.ends, 1);

  // Five feet higher, the second symbol is on a level of its own and draws
  // its picture over the first one's mark.
  second->SetProp(Accessory::kPropElevation, QStringLiteral("60"));
  renderer->Reposition(*second);
  Draw();
  EXPECT_EQ(Passes(), (std::vector<std::vector<int>>{{91, keep, 1},
                                                     {92, keep, 0},
                                                     {93, replace, 1},
                                                     {91, keep, 2},
                                                     {92, keep, 1},
                                                     {93, replace, 2}}));

  // The software device draws no marks.
  maker.lowEnd = true;
  Draw();
  EXPECT_EQ(Passes(), (std::vector<std::vector<int>>{
                          {91, keep, 1}, {92, keep, 0}, {91, keep, 2}, {92, keep, 1}}));
}

TEST_F(PlantSymbolDrawTest, OnlyVisibleSymbolsOfActiveLayersDrawInFull) {
  Plant* hidden = Add(0.0f);
  Plant* shown = Add(10.0f);
  hidden->SetFlags(kObjectHidden, true);
  Draw();
  ASSERT_EQ(maker.quads.size(), 3u);
  EXPECT_EQ(maker.quads[0].symbol, shown->GetSymbol());
  EXPECT_FALSE(maker.quads[0].inactive);

  // A plant of a disabled layer draws its picture once, dimmed, and marks
  // nothing; the next plant draws in full again.
  Plant* active = Add(20.0f);
  scene.disableInactiveLayers = true;
  scene.currentLayer = 1;
  active->SetLayer(1);
  Draw();
  EXPECT_EQ(Passes(), (std::vector<std::vector<int>>{{86, kPlantStencilKeep, 1},
                                                     {91, kPlantStencilKeep, 1},
                                                     {92, kPlantStencilKeep, 0},
                                                     {93, kPlantStencilReplace, 1}}));
  ASSERT_EQ(maker.quads.size(), 4u);
  EXPECT_TRUE(maker.quads[0].inactive);
  EXPECT_EQ(maker.quads[0].symbol, shown->GetSymbol());
  EXPECT_FALSE(maker.quads[1].inactive);
  scene.disableInactiveLayers = false;

  // Off screen: nothing.
  maker.onScreen = false;
  Draw();
  EXPECT_TRUE(maker.quads.empty());
  maker.onScreen = true;

  // Only the plan and top-down views draw symbols.
  for (int view : {0, 1, 2}) {
    maker.viewKind = view;
    maker.begins = 0;
    Draw();
    EXPECT_EQ(maker.begins, view == 2 ? 0 : 1) << view;
    EXPECT_EQ(maker.quads.empty(), view == 2) << view;
  }
}

TEST_F(PlantSymbolDrawTest, HighAboveThePlantTheSymbolShrinksAboutItsPosition) {
  Plant* plant = Add(0.0f, 100.0f);
  const float width = plant->GetWidth();
  const float far = RenderPlantSymbols::kFarFactor * width;
  const struct {
    float eye;
    bool fullDetail;
    bool drawn;
    float scale;
  } cases[] = {{0.5f * far, false, true, 1.0f},
               {0.9f * far, false, true, 0.5f},
               {far, false, false, 0.0f},
               {far, true, true, 1.0f}};
  for (const auto& c : cases) {
    maker.eyeHeight = c.eye;
    maker.fullDetail = c.fullDetail;
    Draw();
    ASSERT_EQ(!maker.quads.empty(), c.drawn) << c.eye;
    if (!c.drawn) continue;
    // The plant's own position stays; a point 10 inches off moves in by
    // the scale.
    const Point3 centre = Point3::Transform(Point3(100.0f, 7.0f, 0.0f), maker.quads[0].world);
    const Point3 off = Point3::Transform(Point3(110.0f, 7.0f, 10.0f), maker.quads[0].world);
    EXPECT_NEAR(centre.x, 100.0f, 0.01f);
    EXPECT_NEAR(centre.z, 0.0f, 0.01f);
    EXPECT_NEAR(off.x - 100.0f, 10.0f * c.scale, 0.01f);
    EXPECT_NEAR(off.z, 10.0f * c.scale, 0.01f);
    EXPECT_NEAR(off.y, 7.0f, 0.01f);
  }
}

}  // namespace
