// Street lights: a light of their own class whose picker lists the street
// light folder on the cobra-head post, whose glow is twice a garden
// light's, whose settings and model come back from a saved design, and
// which each give a "Street Light" line under "Road".
#include "objects/general/streetlight.h"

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

const QString kFolder = QStringLiteral("data\\road\\light\\");
const QString kCobraHead = QStringLiteral("data\\road\\light\\Street Light7.qvm");
const QString kLantern = QStringLiteral("data\\road\\light\\Street Light3.qvm");

class StreetLightTest : public testing::Test {
 protected:
  StreetLightTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(GetCreatorAccessory());
    registry.Register(GetCreatorLight());
    registry.Register(GetCreatorStreetLight());
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  }
  ~StreetLightTest() override {
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  StreetLight* Place(const QString& model, const Point3& at, bool add = true) {
    PropRecordList defaults = StreetLight::ClassPropList();
    defaults.SetValue(Accessory::kPropModel, model);
    auto* light = static_cast<StreetLight*>(table.CreateControl(kClassStreetLight));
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
                                                platform::LoadString(8306));
}

std::vector<int> Ids(const PropRecordList& list) {
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  return ids;
}

void ExpectStreetPicker(const PropRecord* picker, const QString& value, int param) {
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->value, value);
  EXPECT_EQ(picker->type, kUIModel);
  EXPECT_EQ(picker->extra, kFolder);
  EXPECT_EQ(picker->flags, platform::LoadString(8105));
  EXPECT_EQ(picker->context, kClassStreetLight);
  EXPECT_EQ(picker->param, param);
}

TEST_F(StreetLightTest, IsALightOfItsOwnClassWithABiggerGlow) {
  StreetLight* light = Place(kCobraHead, Point3(0, 0, 0), false);
  EXPECT_EQ(light->GetClassName(), "StreetLight");
  for (int kind : {kClassStreetLight, kClassLight, kClassAccessory, kClassObject})
    EXPECT_TRUE(light->IsKindOf(kind)) << kind;
  EXPECT_FALSE(light->IsKindOf(kClassRoadAccessory));
  EXPECT_EQ(light->GetPanelRequest({light}).kind, kClassStreetLight);
  EXPECT_FLOAT_EQ(light->GetCoronaScale(), 2.0f);
  EXPECT_FLOAT_EQ(light->GetIntensityScale(), 1.0f);
  // The walkthrough's effects get the doubled glow.
  scene->Flags().SetWalkthroughRunning(true);
  light->CreateEffects();
  ASSERT_EQ(effects.made.size(), 1u);
  EXPECT_FLOAT_EQ(effects.made[0].settings.coronaScale, 2.0f);
  EXPECT_FLOAT_EQ(effects.made[0].settings.intensityScale, 1.0f);
  scene->Flags().SetWalkthroughRunning(false);
}

// The add tool's options: the light's defaults under "Add Street Light",
// the picker over the street light folder on the cobra head.
TEST_F(StreetLightTest, DefaultListPicksTheCobraHeadFromTheStreetLightFolder) {
  const PropRecordList& defaults = StreetLight::ClassPropList();
  EXPECT_EQ(Ids(defaults), (std::vector<int>{24, 3, 4, 6, 18, 19, 20, 21, 23}));
  EXPECT_EQ(defaults.At(0).type, kUITitle);
  EXPECT_EQ(defaults.At(0).value, Title(6438));
  ExpectStreetPicker(defaults.Get(Accessory::kPropModel), kCobraHead, 0);
  EXPECT_FLOAT_EQ(defaults.GetFloat(Light::kPropRange, 0), 36.0f);
  // The landscape light keeps its own picker.
  EXPECT_EQ(Light::ClassPropList().GetString(Accessory::kPropModel, QString()),
            QString::fromLatin1(Light::kDefaultModel));
}

// The panel: "Edit Street Light" and the light's rows, the picker over
// the street light folder offering "Edit Materials..." (16).
TEST_F(StreetLightTest, PanelListsTheLightRowsWithTheStreetPicker) {
  StreetLight* light = Place(kLantern, Point3(10, 0, 20));
  PropRecordList list;
  light->GetProps(list);
  PropRecordList lightRows;
  light->Light::GetProps(lightRows);
  ASSERT_EQ(list.Count(), lightRows.Count());
  EXPECT_EQ(list.At(0).id, StreetLight::kPropStreetTitle);
  EXPECT_EQ(list.At(0).value, Title(6445));
  for (int i = 1; i < list.Count(); ++i) EXPECT_EQ(list.At(i).id, lightRows.At(i).id);
  ExpectStreetPicker(list.Get(Accessory::kPropModel), kLantern, 16);
  // A list that already has its title gets no second one.
  PropRecordList titled;
  titled.Add(PropRecord(99, QStringLiteral("mine"), kUITitle, QString(), QString()));
  light->GetProps(titled);
  EXPECT_EQ(titled.At(0).id, 99);
  EXPECT_EQ(titled.Find(StreetLight::kPropStreetTitle), -1);
  EXPECT_EQ(titled.Find(Light::kPropLightTitle), -1);
}

TEST_F(StreetLightTest, SavingAndReopeningKeepsTheLightSettingsAndModel) {
  StreetLight* light = Place(kLantern, Point3(12.5f, 0, -40.25f), false);
  light->SetProp(Light::kPropRange, QStringLiteral("240"));
  light->SetProp(Light::kPropColour, QStringLiteral("4294960320"));
  light->SetProp(Light::kPropShowCone, QStringLiteral("0"));
  const QStringList saved = SavedLines(*light);
  auto* reopened = static_cast<StreetLight*>(table.CreateControl(kClassStreetLight));
  LoadLines(*reopened, saved);
  EXPECT_EQ(SavedLines(*reopened), saved);
  EXPECT_EQ(reopened->GetModelName(), kLantern);
  EXPECT_FLOAT_EQ(reopened->GetRange(), 240.0f);
  EXPECT_EQ(reopened->GetColour(), 4294960320u);
  EXPECT_FALSE(reopened->ShowsCone());
}

// One "Street Light" line per model under "Road", in plain numbers; not
// the landscape light's line.
TEST_F(StreetLightTest, MaterialsListHasAStreetLightLinePerModel) {
  Place(kCobraHead, Point3(0, 0, 0));
  Place(kLantern, Point3(100, 0, 0));
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, false);
  QStringList sources;
  for (const MaterialsCategory& category : list.Categories()) {
    for (const MaterialsItem& entry : category.items) {
      EXPECT_EQ(entry.category, platform::LoadString(7238));
      EXPECT_EQ(entry.kindDescription, platform::LoadString(8206));
      EXPECT_FLOAT_EQ(entry.quantity, 1.0f);
      sources.append(entry.source);
    }
  }
  sources.sort();
  EXPECT_EQ(sources, (QStringList{kLantern, kCobraHead}));
}

}  // namespace
