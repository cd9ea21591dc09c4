// Landscape lights: the keys after the accessory's (and the older form
// that named a wattage), which edits make the lamps due again and which
// only store, the panel's rows and the add tool's defaults, the set-up from
// those defaults, the lamps read at the next update and lit only in the
// walkthrough, the area of influence in the plan, and the materials line.
#include "objects/general/light.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "lightfakes.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "util/materialslist.h"

namespace {

using lightfakes::FakeLightEffects;
using lightfakes::FileModels;

const QString kPathLight = QStringLiteral("data\\light\\Light174.qvm");
const QString kBollard = QStringLiteral("data\\light\\Light52.qvm");

// The keys a light writes after the accessory's, in their order.
const QStringList kLightKeys = {"Version", "Color",    "Range",    "BeamAngle",
                                "CastShadows", "ShowCone", "AddCorona"};

class LightTest : public testing::Test {
 protected:
  LightTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(GetCreatorAccessory());
    registry.Register(GetCreatorLight());
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  }
  ~LightTest() override {
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  Light* Make() { return static_cast<Light*>(table.CreateControl(kClassLight)); }
  // A light set up from the defaults at the point, its lamps read.
  Light* Placed(const Point3& at, const PropRecordList& defaults = Light::ClassPropList(),
                bool add = false) {
    Light* light = Make();
    light->SetupAt(at, defaults);
    if (add) scene->AddObject(*light, true);
    light->Update();
    return light;
  }

  FakeApp app;
  FileModels models;
  FakeLightEffects effects;
  CreatorRegistry registry;
  ControlTable table;
  Scene* scene = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
};

QString Title(int formatId) {
  return platform::LoadString(formatId).replace(QStringLiteral("%s"),
                                                platform::LoadString(6456));
}

std::vector<int> Ids(const PropRecordList& list) {
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  return ids;
}

QString Prop(const Light& light, int id) {
  QString out;
  light.GetProp(id, out);
  return out;
}

TEST_F(LightTest, IsAnAccessoryOfItsOwnClass) {
  Light* light = Make();
  EXPECT_EQ(light->GetClassName(), "Light");
  EXPECT_TRUE(light->IsKindOf(kClassLight));
  EXPECT_TRUE(light->IsKindOf(kClassAccessory));
  EXPECT_TRUE(light->IsKindOf(kClassObject));
  EXPECT_FALSE(light->IsKindOf(kClassStreetLight));
  EXPECT_EQ(light->GetPanelRequest({light}).kind, kClassLight);
  EXPECT_FLOAT_EQ(light->GetCoronaScale(), 1.0f);
  EXPECT_FLOAT_EQ(light->GetIntensityScale(), 1.0f);
}

// Every setting the light keeps comes back from its keys, which follow the
// accessory's in their fixed order.
TEST_F(LightTest, KeysFollowTheAccessoryKeysAndReadBack) {
  struct Case {
    const char* name;
    QString colour, range, beam, shadows, cone, corona;
  };
  const Case cases[] = {
      {"defaults", "4294967295", "36", "90", "0", "1", "1"},
      {"everything changed", "2150852300", "250.5", "35", "1", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Light* light = Placed(Point3(12.5f, 0, -40.25f));
    light->SetProp(Light::kPropColour, c.colour);
    light->SetProp(Light::kPropRange, c.range);
    light->SetProp(Light::kPropBeamAngle, c.beam);
    light->SetProp(Light::kPropShadows, c.shadows);
    light->SetProp(Light::kPropShowCone, c.cone);
    light->SetProp(Light::kPropCorona, c.corona);
    light->SetProp(Accessory::kPropElevation, QStringLiteral("6.5"));
    const QStringList saved = SavedLines(*light);
    ASSERT_GE(saved.size(), kLightKeys.size());
    const QStringList tail = saved.mid(saved.size() - kLightKeys.size());
    for (int i = 0; i < kLightKeys.size(); ++i)
      EXPECT_TRUE(tail[i].startsWith(kLightKeys[i] + u'=')) << tail[i].toStdString();
    EXPECT_EQ(tail[0], QStringLiteral("Version=100"));
    EXPECT_EQ(tail[1], QStringLiteral("Color=") + c.colour);
    EXPECT_TRUE(saved.contains(QStringLiteral("Path=") + kPathLight));

    Light* reopened = Make();
    LoadLines(*reopened, saved);
    EXPECT_EQ(SavedLines(*reopened), saved);
    EXPECT_EQ(reopened->GetModelName(), kPathLight);
    EXPECT_EQ(Prop(*reopened, Light::kPropColour), c.colour);
    EXPECT_FLOAT_EQ(reopened->GetRange(), c.range.toFloat());
    EXPECT_FLOAT_EQ(reopened->GetBeamAngle(), c.beam.toFloat());
    EXPECT_EQ(reopened->CastsShadows(), c.shadows == "1");
    EXPECT_EQ(reopened->ShowsCone(), c.cone == "1");
    EXPECT_EQ(reopened->AddsCorona(), c.corona == "1");
    // The lamps are read as the load ends.
    EXPECT_FALSE(reopened->EffectsDirty());
    EXPECT_EQ(reopened->GetLightRecords().size(), 1u);
  }
}

// Files written before the light kept its settings hold a colour and a
// wattage; what follows them is not the light's. A damaged reach or beam
// keeps the default.
TEST_F(LightTest, OlderAndDamagedKeysKeepTheDefaults) {
  const QStringList accessoryKeys = [&] {
    QStringList lines = SavedLines(*Placed(Point3(0, 0, 0)));
    return lines.mid(0, lines.size() - kLightKeys.size());
  }();
  struct Case {
    const char* name;
    QStringList lightLines;
    uint32_t colour;
    float range, beam;
    bool shadows, cone, corona;
  };
  const Case cases[] = {
      {"colour and wattage",
       {"Color=4278190335", "Wattage=75.000000", "Range=200.000000", "CastShadows=1"},
       0xFF0000FFu, 36.0f, 90.0f, false, true, true},
      {"nothing of the light", {}, 0u, 36.0f, 90.0f, false, true, true},
      {"version 100, reach and beam not numbers",
       {"Version=100", "Color=4294967295", "Range=nan", "BeamAngle=inf", "CastShadows=1",
        "ShowCone=0", "AddCorona=0"},
       0xFFFFFFFFu, 36.0f, 90.0f, true, false, false},
      {"version 100, settings missing", {"Version=100", "Color=16711680"}, 0x00FF0000u, 36.0f,
       90.0f, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Light* light = Make();
    LoadLines(*light, accessoryKeys + c.lightLines);
    EXPECT_EQ(light->GetModelName(), kPathLight);
    EXPECT_EQ(light->GetColour(), c.colour);
    EXPECT_FLOAT_EQ(light->GetRange(), c.range);
    EXPECT_FLOAT_EQ(light->GetBeamAngle(), c.beam);
    EXPECT_EQ(light->CastsShadows(), c.shadows);
    EXPECT_EQ(light->ShowsCone(), c.cone);
    EXPECT_EQ(light->AddsCorona(), c.corona);
    // Saved again in today's form.
    EXPECT_TRUE(SavedLines(*light).contains(QStringLiteral("Version=100")));
  }
}

// Reach, beam, colour and shadows change the lamps' effects, which are
// made again at the next update; the corona and the area of influence
// are only stored.
TEST_F(LightTest, OnlyTheLampSettingsMakeTheEffectsDue) {
  struct Case {
    int id;
    const char* text;
    bool due;
    const char* readBack;
  };
  const Case cases[] = {
      {Light::kPropRange, "120", true, "120.000000"},
      {Light::kPropBeamAngle, "45", true, "45.000000"},
      {Light::kPropColour, "4278255360", true, "4278255360"},
      {Light::kPropShadows, "1", true, "1"},
      {Light::kPropCorona, "0", false, "0"},
      {Light::kPropShowCone, "0", false, "0"},
  };
  Light* light = Placed(Point3(0, 0, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    light->Update();
    ASSERT_FALSE(light->EffectsDirty());
    light->SetProp(c.id, QString::fromLatin1(c.text));
    EXPECT_EQ(light->EffectsDirty(), c.due);
    EXPECT_EQ(Prop(*light, c.id), QString::fromLatin1(c.readBack));
  }
  // The accessory's own edits move the fixture: its lamps are due too.
  light->Update();
  light->SetProp(Accessory::kPropElevation, QStringLiteral("24"));
  EXPECT_TRUE(light->EffectsDirty());
  EXPECT_EQ(Prop(*light, Accessory::kPropElevation), QStringLiteral("24.000000"));
}

// The add tool's options: the accessory's options without "Align to
// terrain", the picker over the light folder on the path light, then the
// light's values; the area of influence is not among them.
TEST_F(LightTest, DefaultListHoldsTheLightValuesAfterTheAccessoryOptions) {
  const PropRecordList& defaults = Light::ClassPropList();
  EXPECT_EQ(Ids(defaults), (std::vector<int>{17, 3, 4, 6, 18, 19, 20, 21, 23}));
  EXPECT_EQ(defaults.At(0).value, Title(6438));
  const PropRecord* picker = defaults.Get(Accessory::kPropModel);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->value, kPathLight);
  EXPECT_EQ(picker->type, kUIModel);
  EXPECT_EQ(picker->extra, QStringLiteral("data\\light\\"));
  EXPECT_EQ(picker->flags, platform::LoadString(5319));
  EXPECT_EQ(picker->context, kClassLight);
  EXPECT_EQ(picker->param, 0);
  EXPECT_EQ(defaults.GetFloat(Light::kPropRange, 0), 36.0f);
  EXPECT_EQ(defaults.GetFloat(Light::kPropBeamAngle, 0), 90.0f);
  EXPECT_EQ(defaults.GetInt64(Light::kPropColour, 0), 0xFFFFFFFFu);
  EXPECT_TRUE(defaults.GetBool(Light::kPropCorona, false));
  EXPECT_FALSE(defaults.GetBool(Light::kPropShadows, true));
  // The accessory's own defaults are untouched.
  EXPECT_NE(Accessory::ClassPropList().Get(Accessory::kPropAlign), nullptr);
}

// The panel: "Edit Landscape Light", the light's rows between "Elevation"
// and "Advanced", no terrain alignment, and size sliders that end at 120.
TEST_F(LightTest, PanelPutsTheLightRowsBeforeTheAdvancedGroup) {
  Light* light = Placed(Point3(0, 0, 0));
  PropRecordList list;
  light->GetProps(list);
  EXPECT_EQ(Ids(list), (std::vector<int>{17, 3, 4, 6, 18, 19, 20, 21, 22, 23, 7, 8, 10, 9, 11, 12,
                                         13, 14, 15}));
  EXPECT_EQ(list.At(0).value, Title(6445));
  const PropRecord* picker = list.Get(Accessory::kPropModel);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->value, kPathLight);
  EXPECT_EQ(picker->extra, QStringLiteral("data\\light\\"));
  EXPECT_EQ(picker->param, 16);
  for (int id : {Accessory::kPropWidth, Accessory::kPropHeight, Accessory::kPropDepth}) {
    SCOPED_TRACE(id);
    const PropFloatOptions options = list.Get(id)->ParseFloatOptions();
    EXPECT_FLOAT_EQ(options.sliderMaximum, 120.0f);
    EXPECT_FLOAT_EQ(options.maximum, Accessory::kMaxSize);
    EXPECT_EQ(list.Get(id)->value, Prop(*light, id));
  }
  const PropFloatOptions range = list.Get(Light::kPropRange)->ParseFloatOptions();
  EXPECT_EQ(range.kind, 1);
  EXPECT_FLOAT_EQ(range.minimum, 12.0f);
  EXPECT_FLOAT_EQ(range.maximum, 480.0f);
  const PropFloatOptions beam = list.Get(Light::kPropBeamAngle)->ParseFloatOptions();
  EXPECT_EQ(beam.kind, 3);
  EXPECT_FLOAT_EQ(beam.minimum, 10.0f);
  EXPECT_FLOAT_EQ(beam.maximum, 120.0f);
  EXPECT_EQ(list.Get(Light::kPropColour)->type, kUIColor);
  EXPECT_EQ(list.Get(Light::kPropShowCone)->type, kUICheckbox);
}

// A new light takes every value of the defaults it is given; a list
// without the area of influence shows it.
TEST_F(LightTest, SetupTakesTheDefaults) {
  PropRecordList defaults = Light::ClassPropList();
  defaults.SetValue(Accessory::kPropModel, kBollard);
  defaults.SetValue(Accessory::kPropElevation, QStringLiteral("3"));
  defaults.SetValue(Light::kPropColour, QStringLiteral("4294901760"));
  defaults.SetValue(Light::kPropRange, QStringLiteral("96"));
  defaults.SetValue(Light::kPropBeamAngle, QStringLiteral("40"));
  defaults.SetValue(Light::kPropCorona, QStringLiteral("0"));
  defaults.SetValue(Light::kPropShadows, QStringLiteral("1"));
  Light* light = Placed(Point3(30, 0, 60), defaults);
  EXPECT_EQ(light->GetModelName(), kBollard);
  EXPECT_FLOAT_EQ(light->GetElevation(), 3.0f);
  EXPECT_EQ(light->GetPos().x, 30.0f);
  EXPECT_EQ(light->GetPos().z, 60.0f);
  EXPECT_EQ(light->GetSize(), Point3(10, 30, 10));
  EXPECT_EQ(light->GetAngles(), Point3());
  EXPECT_FALSE(light->GetAlignToTerrain());
  EXPECT_EQ(light->GetColour(), 0xFFFF0000u);
  EXPECT_FLOAT_EQ(light->GetRange(), 96.0f);
  EXPECT_FLOAT_EQ(light->GetBeamAngle(), 40.0f);
  EXPECT_FALSE(light->AddsCorona());
  EXPECT_TRUE(light->CastsShadows());
  EXPECT_TRUE(light->ShowsCone());
  defaults.Add(PropRecord(Light::kPropShowCone, QStringLiteral("0"), kUICheckbox, QString(),
                          QString()));
  EXPECT_FALSE(Placed(Point3(), defaults)->ShowsCone());
}

// The lamps follow the fixture at every update that is due; their effects
// are made only while the walkthrough runs, with the light's settings, and
// the model is taken afresh once the walkthrough is over.
TEST_F(LightTest, LampsAreLitOnlyInTheWalkthrough) {
  Light* light = Placed(Point3(24, 0, 48), Light::ClassPropList(), true);
  ASSERT_EQ(light->GetLightRecords().size(), 1u);
  EXPECT_EQ(light->GetLightRecords()[0].position, Point3(24, 0, 48));
  EXPECT_TRUE(effects.made.empty());
  light->SetProp(Accessory::kPropElevation, QStringLiteral("10"));
  light->Update();
  EXPECT_EQ(light->GetLightRecords()[0].position, Point3(24, 10, 48));
  EXPECT_TRUE(effects.made.empty());

  light->SetProp(Light::kPropColour, QStringLiteral("4278255360"));
  light->SetProp(Light::kPropBeamAngle, QStringLiteral("60"));
  scene->Flags().SetWalkthroughRunning(true);
  const int takenBefore = models.taken;
  light->CreateEffects();
  ASSERT_EQ(effects.made.size(), 1u);
  const LightSettings& made = effects.made[0].settings;
  EXPECT_EQ(effects.made[0].file, kPathLight);
  EXPECT_EQ(made.colour, 0xFF00FF00u);
  EXPECT_FLOAT_EQ(made.range, 36.0f);
  EXPECT_NEAR(made.beamRadians, 1.0471976f, 1e-6f);
  EXPECT_TRUE(made.addCorona);
  EXPECT_FALSE(made.castShadows);
  EXPECT_FLOAT_EQ(made.intensityScale, 1.0f);
  EXPECT_FLOAT_EQ(made.coronaScale, 1.0f);
  EXPECT_EQ(models.taken, takenBefore);
  EXPECT_FALSE(light->EffectsDirty());

  scene->Flags().SetWalkthroughRunning(false);
  light->OnLivewalkEnd();
  EXPECT_EQ(effects.made.size(), 1u);
  EXPECT_EQ(models.taken, takenBefore + 1);
  EXPECT_EQ(light->GetModelName(), kPathLight);
  // Nothing more to undo: later rebuilds keep the model.
  light->SetProp(Light::kPropRange, QStringLiteral("90"));
  light->Update();
  EXPECT_EQ(models.taken, takenBefore + 1);
}

// The area of influence shows round a selected light that shows it, in
// the light's colour at alpha 100, reaching its range in its beam.
TEST_F(LightTest, AreaOfInfluenceIsDrawnForASelectedLight) {
  struct Case {
    const char* name;
    bool selected;
    bool showCone;
    bool drawn;
  };
  const Case cases[] = {
      {"selected, shown", true, true, true},
      {"selected, not shown", true, false, false},
      {"not selected", false, true, false},
  };
  alignas(16) unsigned char storage[64] = {};
  auto& context = *reinterpret_cast<RenderContext*>(storage);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Light* light = Placed(Point3(0, 0, 0));
    light->SetProp(Light::kPropColour, QStringLiteral("%1").arg(0x803366CCu));
    light->SetProp(Light::kPropBeamAngle, QStringLiteral("60"));
    light->SetProp(Light::kPropRange, QStringLiteral("100"));
    light->SetProp(Light::kPropShowCone, c.showCone ? QStringLiteral("1") : QStringLiteral("0"));
    light->SetFlags(kObjectSelected, c.selected);
    effects.drawn.clear();
    light->DrawPlanOutline(context);
    ASSERT_EQ(effects.drawn.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    EXPECT_EQ(effects.drawn[0].colour, 0x643366CCu);
    EXPECT_EQ(effects.drawn[0].lamps, 1u);
    EXPECT_FLOAT_EQ(effects.drawn[0].range, 100.0f);
    EXPECT_NEAR(effects.drawn[0].beamRadians, 1.0471976f, 1e-6f);
  }
}

TEST_F(LightTest, MaterialsListHasALandscapeLightLine) {
  Placed(Point3(0, 0, 0), Light::ClassPropList(), true);
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, false);
  int lines = 0;
  for (const MaterialsCategory& category : list.Categories()) {
    for (const MaterialsItem& entry : category.items) {
      ++lines;
      EXPECT_EQ(entry.category, platform::LoadString(6066));
      EXPECT_EQ(entry.kindDescription, platform::LoadString(6456));
      EXPECT_EQ(entry.source, kPathLight);
      EXPECT_FLOAT_EQ(entry.quantity, 1.0f);
    }
  }
  EXPECT_EQ(lines, 1);
}

}  // namespace
