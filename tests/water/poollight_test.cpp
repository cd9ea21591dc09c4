// Pool lights: a landscape light with its own class, picker, panel title
// and materials line, dimmer effects with a larger glow, the pool-light
// move tool in place of the move tool, a tilt-and-heading orientation
// without a pivot, and a second "Version" key that tells whether a file's
// angles still follow the accessory's rule.
#include "objects/water/poollight.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "general/lightfakes.h"
#include "geometry/angles.h"
#include "geometry/matrix4.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "util/materialslist.h"

namespace {

using lightfakes::FakeLightEffects;
using lightfakes::FileModels;

const QString kFolder = QStringLiteral("data\\pool\\light\\");
const QString kFirst = QStringLiteral("data\\pool\\light\\Pool Light1.qvm");
const QString kSecond = QStringLiteral("data\\pool\\light\\Pool Light2.qvm");

class PoolLightTest : public testing::Test {
 protected:
  PoolLightTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(GetCreatorAccessory());
    registry.Register(GetCreatorLight());
    registry.Register(GetCreatorPoolLight());
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  }
  ~PoolLightTest() override {
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  PoolLight* Make(const QString& model, const Point3& at, bool add = true) {
    PropRecordList defaults = PoolLight::ClassPropList();
    defaults.SetValue(Accessory::kPropModel, model);
    auto* light = static_cast<PoolLight*>(table.CreateControl(kClassPoolLight));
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
                                                platform::LoadString(6528));
}

std::vector<int> Ids(const PropRecordList& list) {
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  return ids;
}

void ExpectPoolPicker(const PropRecord* picker, const QString& value, int param) {
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->value, value);
  EXPECT_EQ(picker->type, kUIModel);
  EXPECT_EQ(picker->extra, kFolder);
  EXPECT_EQ(picker->flags, QStringLiteral("Pool Lights"));
  EXPECT_EQ(picker->context, kClassPoolLight);
  EXPECT_EQ(picker->param, param);
}

void ExpectNear(const Point3& a, const Point3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

Point3 Direction(float x, float y, float z) {
  Point3 v(x, y, z);
  v.Normalize();
  return v;
}

// The line of a key, by its place among the lines with that key.
int NthLine(const QStringList& lines, const QString& key, int nth) {
  for (int i = 0; i < lines.size(); ++i) {
    if (lines[i].startsWith(key + QLatin1Char('=')) && nth-- == 0) return i;
  }
  return -1;
}

TEST_F(PoolLightTest, IsADimmerLightWithALargerGlow) {
  PoolLight* light = Make(kFirst, Point3(0, 0, 0), false);
  EXPECT_EQ(light->GetClassName(), "PoolLight");
  for (int kind : {kClassPoolLight, kClassLight, kClassAccessory, kClassObject})
    EXPECT_TRUE(light->IsKindOf(kind)) << kind;
  EXPECT_FALSE(light->IsKindOf(kClassStreetLight));
  EXPECT_EQ(light->GetPanelRequest({light}).kind, kClassPoolLight);
  // The walkthrough's effects are made at 35 % with twice the glow.
  scene->Flags().SetWalkthroughRunning(true);
  light->CreateEffects();
  ASSERT_EQ(effects.made.size(), 1u);
  EXPECT_FLOAT_EQ(effects.made[0].settings.intensityScale, 0.35f);
  EXPECT_FLOAT_EQ(effects.made[0].settings.coronaScale, 2.0f);
  scene->Flags().SetWalkthroughRunning(false);
}

TEST_F(PoolLightTest, OnlyTheMoveToolIsSubstituted) {
  PoolLight* light = Make(kFirst, Point3(0, 0, 0), false);
  const struct {
    int tool;
    int expected;
  } cases[] = {{kClassMoveTool, kClassMovePoolLightTool},
               {kClassRotateTool, 0},
               {kClassSelectTool, 0},
               {kClassMovePoolLightTool, 0},
               {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(light->SubstituteTool(c.tool), c.expected) << c.tool;
}

TEST_F(PoolLightTest, DefaultListAndPanelUseThePoolLightFolder) {
  const PropRecordList& defaults = PoolLight::ClassPropList();
  EXPECT_EQ(Ids(defaults), (std::vector<int>{24, 3, 4, 6, 18, 19, 20, 21, 23}));
  EXPECT_EQ(defaults.At(0).value, Title(6438));
  ExpectPoolPicker(defaults.Get(Accessory::kPropModel), kFirst, 0);
  EXPECT_EQ(Light::ClassPropList().GetString(Accessory::kPropModel, QString()),
            QString::fromLatin1(Light::kDefaultModel));

  PoolLight* light = Make(kSecond, Point3(10, 0, 20));
  PropRecordList list;
  light->GetProps(list);
  PropRecordList lightRows;
  light->Light::GetProps(lightRows);
  ASSERT_EQ(list.Count(), lightRows.Count());
  EXPECT_EQ(list.At(0).id, PoolLight::kPropPoolLightTitle);
  EXPECT_EQ(list.At(0).value, Title(6445));
  for (int i = 1; i < list.Count(); ++i) EXPECT_EQ(list.At(i).id, lightRows.At(i).id);
  ExpectPoolPicker(list.Get(Accessory::kPropModel), kSecond, 16);
}

// The tilt (x) and the heading (z) aim the fixture's up axis; the y angle
// turns the fixture about its own axis first. The model turns about its
// origin, which stays at the placement point.
TEST_F(PoolLightTest, ModelMatrixTiltsThenHeadsWithoutAPivot) {
  PoolLight* light = Make(kFirst, Point3(0, 0, 0));
  const Point3 at(40, 12, -30);
  const struct {
    Point3 angles;
    Point3 up;
  } cases[] = {
      {{0, 0, 0}, {0, 1, 0}},
      {{0, 75, 0}, {0, 1, 0}},  // a turn about its own axis keeps the aim
      {{90, 0, 0}, {0, 0, -1}},
      {{90, 0, 90}, {1, 0, 0}},
      {{90, 0, -90}, {-1, 0, 0}},
      {{90, 0, 180}, {0, 0, 1}},
      {{45, 30, 0}, Direction(0, 1, -1)},
      {{-45, 0, 90}, Direction(-1, 1, 0)},
  };
  for (const auto& c : cases) {
    light->Place(at, c.angles);
    const Matrix4 root = FileModels::Of(*light->GetModel()).root;
    ExpectNear(TransformNormal(Point3(0, 1, 0), root), c.up, "up axis");
    ExpectNear(TransformCoord(Point3(0, 0, 0), root), at, "origin");
    ExpectNear(light->GetAngles(), c.angles, "angles");
    EXPECT_FLOAT_EQ(light->GetElevation(), at.y);
  }
  // The y angle is applied before the tilt: it turns the fixture's front.
  light->Place(at, Point3(0, 90, 0));
  const Point3 front = TransformNormal(Point3(0, 0, 1), FileModels::Of(*light->GetModel()).root);
  ExpectNear(front, Point3(-1, 0, 0), "front");
}

TEST_F(PoolLightTest, SavesTwoVersionsAndReopensUnchanged) {
  PoolLight* light = Make(kSecond, Point3(12.5f, 0, -40.25f), false);
  light->Place(Point3(12.5f, -20, -40.25f), Point3(90, 0, -45));
  light->SetProp(Light::kPropRange, QStringLiteral("60"));
  light->SetProp(Light::kPropColour, QStringLiteral("4294960320"));
  const QStringList saved = SavedLines(*light);
  // The light's "Version" (100) after the accessory's, then the pool
  // light's (300) as the last key.
  const int light100 = NthLine(saved, QStringLiteral("Version"), 1);
  ASSERT_GE(light100, 0);
  EXPECT_EQ(saved[light100], QStringLiteral("Version=100"));
  EXPECT_EQ(saved.last(), QStringLiteral("Version=300"));
  EXPECT_EQ(NthLine(saved, QStringLiteral("Version"), 2), saved.size() - 1);

  auto* reopened = static_cast<PoolLight*>(table.CreateControl(kClassPoolLight));
  LoadLines(*reopened, saved);
  EXPECT_EQ(SavedLines(*reopened), saved);
  ExpectNear(reopened->GetAngles(), Point3(90, 0, -45), "angles");
  EXPECT_FLOAT_EQ(reopened->GetRange(), 60.0f);
  EXPECT_EQ(reopened->GetModelName(), kSecond);
}

// Files written before the pool light had its own orientation: the angles
// are converted once, so that the fixture aims where it aimed before, with
// the y angle 0; saving again marks them converted.
TEST_F(PoolLightTest, OlderFilesHaveTheirAnglesConvertedOnce) {
  PoolLight* light = Make(kFirst, Point3(0, 0, 0), false);
  const Point3 oldAngles[] = {{90, 0, 0}, {30, 0, 0}, {90, 40, 0}, {0, 0, 90}, {60, -120, 0}};
  for (const Point3& old : oldAngles) {
    QStringList lines = SavedLines(*light);
    lines.removeLast();  // no second "Version"
    const int anglesLine = NthLine(lines, QStringLiteral("Angles"), 0);
    ASSERT_GE(anglesLine, 0);
    lines[anglesLine] = QStringLiteral("Angles=%1,%2,%3").arg(old.x).arg(old.y).arg(old.z);
    // Where the old rule aimed the fixture's up axis.
    Matrix4 rotation;
    rotation.RotateZ(old.z * kDegreesToRadians);
    rotation.RotateX(-old.x * kDegreesToRadians);
    rotation.RotateY(-old.y * kDegreesToRadians);
    const Point3 aim = TransformNormal(Point3(0, 1, 0), rotation);

    auto* reopened = static_cast<PoolLight*>(table.CreateControl(kClassPoolLight));
    LoadLines(*reopened, lines);
    EXPECT_FLOAT_EQ(reopened->GetAngles().y, 0.0f);
    const Matrix4 root = FileModels::Of(*reopened->GetModel()).root;
    ExpectNear(TransformNormal(Point3(0, 1, 0), root), aim, "aim kept");

    // Saved again: the new angles with the second "Version"; reading that
    // converts nothing.
    const QStringList again = SavedLines(*reopened);
    EXPECT_EQ(again.last(), QStringLiteral("Version=300"));
    auto* third = static_cast<PoolLight*>(table.CreateControl(kClassPoolLight));
    LoadLines(*third, again);
    ExpectNear(third->GetAngles(), reopened->GetAngles(), "no second conversion");
  }
  // A file with an older second "Version" is converted too.
  QStringList lines = SavedLines(*light);
  lines.last() = QStringLiteral("Version=200");
  const int anglesLine = NthLine(lines, QStringLiteral("Angles"), 0);
  lines[anglesLine] = QStringLiteral("Angles=90,25,0");
  auto* reopened = static_cast<PoolLight*>(table.CreateControl(kClassPoolLight));
  LoadLines(*reopened, lines);
  EXPECT_FLOAT_EQ(reopened->GetAngles().y, 0.0f);
}

TEST_F(PoolLightTest, MaterialsListHasAPoolLightLinePerModel) {
  Make(kFirst, Point3(0, 0, 0));
  Make(kSecond, Point3(100, 0, 0));
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, false);
  QStringList sources;
  for (const MaterialsCategory& category : list.Categories()) {
    for (const MaterialsItem& entry : category.items) {
      EXPECT_EQ(entry.category, QStringLiteral("Pool"));
      EXPECT_EQ(entry.kindDescription, QStringLiteral("Pool Light"));
      EXPECT_FLOAT_EQ(entry.quantity, 1.0f);
      sources.append(entry.source);
    }
  }
  sources.sort();
  EXPECT_EQ(sources, (QStringList{kFirst, kSecond}));
}

}  // namespace
