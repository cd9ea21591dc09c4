// House lights: the add tool's defaults, which edits remake the light
// effects and which only store, the lamps following the fixture along the
// wall, the area of influence drawn in the plan, and the design-file keys
// with the older form that named a wattage.
#include "objects/buildings/buildinglight.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/proprecord.h"
#include "core/objectiterator.h"
#include "objects/plan/cadsymbol.h"
#include "support/scopededition.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/stubobjectscene.h"
#include "support/wallhostfakes.h"

namespace {

const QString kLightPath = QString::fromLatin1(BuildingLight::kDefaultModel);

// One lamp per fixture, at the model's placement, pointing down; the
// effects made and the areas drawn are recorded.
class FakeLightEffects : public LightEffectsService {
 public:
  FakeLightEffects() : previous_(SetLightEffectsService(this)) {}
  ~FakeLightEffects() override { SetLightEffectsService(previous_); }

  void CollectLights(Model& model, std::vector<LightRecord>& out) override {
    LightRecord lamp;
    lamp.position = FakeModels::Of(model)->root.GetTranslation();
    lamp.direction = Point3(0, -1, 0);
    out.push_back(lamp);
  }
  void CreateLightEffects(Object&, Model&, const LightSettings& settings) override {
    made.push_back(settings);
  }
  void DrawInfluence(RenderContext&, const std::vector<LightRecord>& lights, uint32_t colour,
                     float range, float beamRadians) override {
    drawn.push_back({lights, colour, range, beamRadians});
  }

  struct Area {
    std::vector<LightRecord> lights;
    uint32_t colour;
    float range;
    float beamRadians;
  };
  std::vector<LightSettings> made;
  std::vector<Area> drawn;

 private:
  LightEffectsService* previous_ = nullptr;
};

class BuildingLightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.Register(GetCreatorBuildingLight());
    registry_.Register(&buildingCreator_);
    table_ = std::make_unique<ControlTable>(registry_);
    previousTable_ = ControlTable::SetCurrent(table_.get());
    previousArray_ = SetSceneObjectArray(&sceneObjects_);
    // A lantern 6 wide, 12 high and 6 deep, its back on the wall plane.
    models_.boxes[kLightPath.toLower()] = BoundingBox(Point3(-3, 0, -6), Point3(3, 12, 0));
    // A wall along x from 0 to 240.
    building_ = static_cast<TestBuilding*>(table_->CreateControl(kClassBuilding));
    building_->outline = {{1, Point3(0, 0, 0)}, {2, Point3(240, 0, 0)}};
    sceneObjects_.push_back(building_);
  }
  void TearDown() override {
    table_->DestroyAll();
    SetSceneObjectArray(previousArray_);
    ControlTable::SetCurrent(previousTable_);
  }

  BuildingLight* Make() {
    return static_cast<BuildingLight*>(table_->CreateControl(kClassBuildingLight));
  }
  // A light from the add tool's defaults, on the wall at plan x.
  BuildingLight* Placed(float x, const PropRecordList& defaults = BuildingLight::ClassPropList()) {
    BuildingLight* light = Make();
    light->InitAt(Point3(x, 0, 0), defaults);
    light->AttachTo(Point3(x, 0, 0), 0, WallHost::kNoWallPoint, nullptr);
    return light;
  }

  FakeApp app_;
  StubObjectScene scene_;
  FakeModels models_;
  FakeLightEffects effects_;
  CreatorRegistry registry_;
  ClassCreator<TestBuilding> buildingCreator_;
  std::unique_ptr<ControlTable> table_;
  ControlTable* previousTable_ = nullptr;
  std::vector<Object*> sceneObjects_;
  const std::vector<Object*>* previousArray_ = nullptr;
  TestBuilding* building_ = nullptr;
};

TEST_F(BuildingLightTest, ANewLightTakesTheAddToolsDefaults) {
  const PropRecordList& defaults = BuildingLight::ClassPropList();
  // The options hold no "Show area of influence": a new light shows it.
  EXPECT_EQ(defaults.Get(BuildingLight::kPropShowCone), nullptr);
  EXPECT_EQ(defaults.Get(WallObject::kPropTitle), nullptr);
  ASSERT_NE(defaults.Get(BuildingLight::kPropLightTitle), nullptr);

  BuildingLight* light = Placed(60.0f);
  EXPECT_EQ(light->GetHost(), building_);
  EXPECT_EQ(light->GetPath(), kLightPath);
  EXPECT_FLOAT_EQ(light->GetElevation(), 70.0f);
  EXPECT_FLOAT_EQ(light->GetMatrix().GetTranslation().y, 70.0f);
  EXPECT_EQ(light->GetLightColour(), 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(light->GetRange(), 36.0f);
  EXPECT_FLOAT_EQ(light->GetBeamAngle(), 90.0f);
  EXPECT_TRUE(light->AddsCorona());
  EXPECT_TRUE(light->ShowsCone());
  EXPECT_FALSE(light->CastsShadows());
  EXPECT_FLOAT_EQ(light->GetMinSize(), 4.0f);
  EXPECT_FLOAT_EQ(light->GetMaxSize(), 48.0f);

  // Options changed before drawing become the new light's.
  PropRecordList options = defaults;
  options.SetValue(BuildingLight::kPropRange, QStringLiteral("120"));
  options.SetValue(BuildingLight::kPropShadows, QStringLiteral("1"));
  options.Add(PropRecord(BuildingLight::kPropShowCone, QStringLiteral("0"), kUICheckbox,
                         QString(), QString()));
  BuildingLight* custom = Placed(120.0f, options);
  EXPECT_FLOAT_EQ(custom->GetRange(), 120.0f);
  EXPECT_TRUE(custom->CastsShadows());
  EXPECT_FALSE(custom->ShowsCone());

  // The panel: the light's title in place of the wall object's, the light
  // library's picker in the model's place, then the light's rows.
  PropRecordList list;
  light->GetProps(list);
  EXPECT_EQ(list.Get(WallObject::kPropTitle), nullptr);
  const PropRecord* model = list.Get(WallObject::kPropModel);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->context, kClassBuildingLight);
  EXPECT_LT(list.Find(WallObject::kPropModel), list.Find(WallObject::kPropWidth));
  for (int id : {BuildingLight::kPropRange, BuildingLight::kPropBeamAngle,
                 BuildingLight::kPropColour, BuildingLight::kPropCorona,
                 BuildingLight::kPropShowCone, BuildingLight::kPropShadows}) {
    EXPECT_GT(list.Find(id), list.Find(WallObject::kPropElevation)) << id;
  }
  // Resizing keeps the light's own limits.
  light->SetProp(WallObject::kPropWidth, QStringLiteral("200"));
  light->Scale(light->GetMatrix(), Point3(), Point3(), Point3(1, 1, 1), Point3(10, 10, 10));
  EXPECT_FLOAT_EQ(light->GetSize().x, 48.0f);
}

// Hortane Photo: a light carries the light symbol.
class PhotoBuildingLightTest : public BuildingLightTest {
 protected:
  void SetUp() override {
    SetCurrentEdition(Edition::Photo);
    registry_.Register(GetCreatorCadSymbol());
    BuildingLightTest::SetUp();
  }
  void TearDown() override {
    BuildingLightTest::TearDown();
    SetCurrentEdition(Edition::Pro);
  }
};

TEST_F(PhotoBuildingLightTest, ANewLightTakesTheLightSymbol) {
  const QString symbol = QString::fromLatin1(BuildingLight::kSymbolName);
  EXPECT_EQ(BuildingLight::ClassPropList().GetString(WallObject::kPropSymbol, QString()), symbol);
  BuildingLight* light = Placed(60.0f);
  EXPECT_EQ(light->GetSymbolPath(), symbol);
  // An empty symbol asked for later is the light symbol too; another one
  // is kept.
  light->SetProp(WallObject::kPropSymbol, QString());
  EXPECT_EQ(light->GetSymbolPath(), symbol);
  EXPECT_EQ(light->GetDefaultSymbol(QStringLiteral("data\\symbol\\other\\Lamp.sym")),
            QStringLiteral("data\\symbol\\other\\Lamp.sym"));
  {
    ScopedEdition pro(Edition::Pro);
    EXPECT_EQ(BuildingLight::ClassPropList().Get(WallObject::kPropSymbol), nullptr);
  }
}

TEST_F(BuildingLightTest, LightEditsRemakeTheEffectsAndDisplayEditsOnlyStore) {
  struct Case {
    int id;
    const char* text;
    bool remade;
  };
  const std::vector<Case> cases = {
      {BuildingLight::kPropRange, "100.000000", true},
      {BuildingLight::kPropBeamAngle, "45.000000", true},
      {BuildingLight::kPropColour, "4278190335", true},
      {BuildingLight::kPropShadows, "1", true},
      {BuildingLight::kPropCorona, "0", false},
      {BuildingLight::kPropShowCone, "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    BuildingLight* light = Placed(60.0f);
    effects_.made.clear();
    light->SetProp(c.id, QString::fromLatin1(c.text));
    QString back;
    light->GetProp(c.id, back);
    EXPECT_EQ(back, QString::fromLatin1(c.text));
    ASSERT_EQ(effects_.made.size(), c.remade ? 1u : 0u);
    if (c.remade) {
      // The effects get the light's settings, the beam in radians.
      const LightSettings& made = effects_.made.front();
      EXPECT_EQ(made.colour, light->GetLightColour());
      EXPECT_FLOAT_EQ(made.range, light->GetRange());
      EXPECT_NEAR(made.beamRadians, light->GetBeamAngle() * 0.017453292f, 1e-6f);
      EXPECT_EQ(made.castShadows, light->CastsShadows());
    }
  }

  // The walkthrough's start makes the effects of the current settings.
  BuildingLight* light = Placed(60.0f);
  light->SetProp(BuildingLight::kPropCorona, QStringLiteral("0"));
  effects_.made.clear();
  light->OnLivewalkStart();
  ASSERT_EQ(effects_.made.size(), 1u);
  EXPECT_FALSE(effects_.made.front().addCorona);
  EXPECT_EQ(light->GetPath(), kLightPath);
}

TEST_F(BuildingLightTest, LampsFollowTheFixtureAlongTheWall) {
  BuildingLight* light = Placed(60.0f);
  ASSERT_EQ(light->GetLightRecords().size(), 1u);
  EXPECT_FLOAT_EQ(light->GetLightRecords()[0].position.x, 60.0f);

  Matrix4 moved = light->GetMatrix();
  moved.SetTranslation(Point3(150, 0, 30));
  light->SetMatrix(moved);
  ASSERT_EQ(light->GetLightRecords().size(), 1u);
  EXPECT_FLOAT_EQ(light->GetLightRecords()[0].position.x, 150.0f);
  EXPECT_FLOAT_EQ(light->GetLightRecords()[0].position.y, 70.0f);

  // Without the effects there is nothing to read the lamps with.
  SetLightEffectsService(nullptr);
  light->SetMatrix(light->GetMatrix());
  EXPECT_TRUE(light->GetLightRecords().empty());
  SetLightEffectsService(&effects_);
}

TEST_F(BuildingLightTest, TheAreaOfInfluenceShowsForASelectedLightThatAsksForIt) {
  struct Case {
    const char* name;
    bool selected;
    bool showCone;
    bool drawn;
  };
  const std::vector<Case> cases = {
      {"selected, shown", true, true, true},
      {"selected, not shown", true, false, false},
      {"not selected", false, true, false},
  };
  alignas(16) unsigned char storage[64] = {};
  auto& context = *reinterpret_cast<RenderContext*>(storage);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildingLight* light = Placed(60.0f);
    light->SetProp(BuildingLight::kPropColour, QStringLiteral("%1").arg(0x803366CCu));
    light->SetProp(BuildingLight::kPropBeamAngle, QStringLiteral("60"));
    light->SetProp(BuildingLight::kPropShowCone, c.showCone ? QStringLiteral("1")
                                                            : QStringLiteral("0"));
    light->SetFlags(kObjectSelected, c.selected);
    effects_.drawn.clear();
    light->DrawPlanOutline(context);
    ASSERT_EQ(effects_.drawn.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    const FakeLightEffects::Area& area = effects_.drawn.front();
    // The light's colour at alpha 100, whatever the colour's own alpha.
    EXPECT_EQ(area.colour, 0x643366CCu);
    EXPECT_FLOAT_EQ(area.range, 36.0f);
    EXPECT_NEAR(area.beamRadians, 60.0f * 0.017453292f, 1e-6f);
    ASSERT_EQ(area.lights.size(), 1u);
    EXPECT_FLOAT_EQ(area.lights[0].position.x, 60.0f);
  }
}

TEST_F(BuildingLightTest, KeysComeFirstAndReadBackToTheSameLight) {
  BuildingLight* light = Placed(60.0f);
  light->SetProp(BuildingLight::kPropColour, QStringLiteral("4278255360"));
  light->SetProp(BuildingLight::kPropRange, QStringLiteral("48"));
  light->SetProp(BuildingLight::kPropBeamAngle, QStringLiteral("30"));
  light->SetProp(BuildingLight::kPropShadows, QStringLiteral("1"));
  light->SetProp(BuildingLight::kPropShowCone, QStringLiteral("0"));
  light->SetProp(BuildingLight::kPropCorona, QStringLiteral("0"));
  const QStringList lines = SavedLines(*light);
  ASSERT_GT(lines.size(), 7);
  EXPECT_EQ(lines.mid(0, 7),
            QStringList({"Version=100", "LightColor=4278255360", "Range=48.000000",
                         "BeamAngle=30.000000", "CastShadows=1", "ShowCone=0", "AddCorona=0"}));
  // The wall object's keys follow, from the Object base keys on.
  const QStringList wallLines = lines.mid(7);
  EXPECT_TRUE(wallLines.contains(QStringLiteral("Version=101")));

  BuildingLight* copy = Make();
  LoadLines(*copy, lines);
  EXPECT_EQ(copy->GetHost(), building_);
  EXPECT_EQ(SavedLines(*copy), lines);

  // Older lights: a colour and a wattage; the rest takes the defaults. A
  // light without a colour is black; numbers that are not finite are not
  // taken.
  struct Case {
    const char* name;
    QStringList head;
    uint32_t colour;
  };
  const std::vector<Case> cases = {
      {"version 99", {"Version=99", "LightColor=4278255360", "Wattage=60"}, 0xFF00FF00u},
      {"no version", {"LightColor=16711680", "Wattage=100"}, 0x00FF0000u},
      {"no colour", {"Version=100"}, 0u},
      // A damaged file's numbers leave the light's own.
      {"damaged numbers", {"Version=100", "LightColor=255", "Range=nan", "BeamAngle=inf"}, 255u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildingLight* old = Make();
    LoadLines(*old, c.head + wallLines);
    EXPECT_EQ(old->GetLightColour(), c.colour);
    EXPECT_FLOAT_EQ(old->GetRange(), 36.0f);
    EXPECT_FLOAT_EQ(old->GetBeamAngle(), 90.0f);
    EXPECT_TRUE(old->ShowsCone());
    EXPECT_EQ(old->GetHost(), building_);
    EXPECT_EQ(old->GetPath(), kLightPath);
  }
}

}  // namespace
