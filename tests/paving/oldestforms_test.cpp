// Patios, patio stairs and edgings of the oldest forms kept one texture for
// the 3-D and the plan view: the plan material must come out of the file as
// the main one, with its transform rebuilt, and follow the main texture
// once the design is saved and read again.

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "core/control.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/viewmaterial.h"
#include "objects/paving/edging.h"
#include "objects/paving/patio.h"
#include "objects/paving/patiostairs.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"

namespace {

const QString kBrick = QStringLiteral("data\\region\\brick12.jpg");
const QString kStone = QStringLiteral("data\\retwall\\stone12.jpg");

// A saved object's lines with everything from its "Version" line up to its
// outline or path (the first "Xform" after it) replaced by the oldest form's
// keys.
QStringList OldestForm(const QStringList& saved, const QString& versionLine,
                       const QStringList& oldKeys) {
  const int version = saved.indexOf(versionLine);
  int shape = -1;
  for (int i = version + 1; version >= 0 && i < saved.size(); ++i) {
    if (saved[i].startsWith(QLatin1String("Xform="))) {
      shape = i;
      break;
    }
  }
  if (version < 0 || shape < 0) return {};
  return saved.mid(0, version) + QStringList{QStringLiteral("Version=0")} + oldKeys +
         saved.mid(shape);
}

// The plan material is the main one: texture, size, angle and the
// transform built from them; and it is no plan appearance of the design's
// own.
void ExpectPlanIsMain(const ViewMaterial& material, const QString& texture, float size,
                      float angle) {
  const ObjectMaterial& main = material.GetMainMaterial();
  const ObjectMaterial& plan = material.GetPlanMaterial();
  EXPECT_EQ(main.GetTextureName(), texture);
  EXPECT_FLOAT_EQ(main.GetSize(), size);
  EXPECT_FLOAT_EQ(main.GetAngle(), angle);
  EXPECT_EQ(plan.GetTextureName(), texture);
  EXPECT_FLOAT_EQ(plan.GetSize(), size);
  EXPECT_FLOAT_EQ(plan.GetAngle(), angle);
  EXPECT_TRUE(plan.GetTextureMatrix() == main.GetTextureMatrix());
  EXPECT_TRUE(plan.GetSecondMatrix() == main.GetSecondMatrix());
  EXPECT_FALSE(material.HasPlanView());
}

std::vector<Point3> Square(float side) {
  return {Point3(0, 0, 0), Point3(side, 0, 0), Point3(side, 0, side), Point3(0, 0, side)};
}

class OldestFormsTest : public testing::Test {
 protected:
  std::unique_ptr<Patio> MakePatio() {
    auto patio = std::make_unique<Patio>(++nextId_, 1);
    const std::vector<Point3> points = Square(120);
    patio->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine),
                          PatioSettings());
    return patio;
  }

  // An oldest-form patio of the brick texture, 30 inches a repeat, turned
  // 45 degrees.
  QStringList OldestPatio() {
    auto patio = MakePatio();
    return OldestForm(SavedLines(*patio), QStringLiteral("Version=301"),
                      {"Texture=" + kBrick, "Elevation=2.000000", "Height=4.000000",
                       "MatSize=30.000000", "MatAngle=45.000000"});
  }

  FakeApp app;
  int nextId_ = 100;
};

TEST_F(OldestFormsTest, APatioPavesItsPlanWithItsTexture) {
  const QStringList lines = OldestPatio();
  ASSERT_FALSE(lines.isEmpty());
  Patio patio(++nextId_, 1);
  LoadLines(patio, lines);
  ExpectPlanIsMain(patio.GetPavingMaterial(), kBrick, 30.0f, 45.0f);

  // Saved as a design of today's form, it carries no plan appearance; read
  // back, the plan shows the paving texture again.
  const QStringList saved = SavedLines(patio);
  EXPECT_FALSE(saved.contains(QStringLiteral("PlanView=1")));
  Patio copy(++nextId_, 1);
  LoadLines(copy, saved);
  EXPECT_EQ(copy.GetPavingMaterial().GetPlanMaterial().GetTextureName(), kBrick);
  EXPECT_FLOAT_EQ(copy.GetPavingMaterial().GetMainMaterial().GetSize(), 30.0f);
  EXPECT_FLOAT_EQ(copy.GetPavingMaterial().GetMainMaterial().GetAngle(), 45.0f);
}

TEST_F(OldestFormsTest, StairsOnAPatioTakeItsPavingInBothViews) {
  // The patio comes first in the file; the stairs name it by the reference
  // it was stored under.
  const QStringList patioLines = OldestPatio();
  ASSERT_FALSE(patioLines.isEmpty());
  const QStringList stairsLines{
      "Index=-1",   "Magic=0",      "Xform=1,0,0,0,0,1,0,0,0,0,1,0,60,0,0,1",
      "Width=48.000000", "Rise=6.000000", "Run=12.000000", "AutoHeight=1", "Height=4.000000",
      "Index=7",    "Magic=99",     "ID=0",  "Dist=0.000000"};
  DynMemStream memory;
  for (const QString& line : patioLines + stairsLines) memory.WriteLine(line);
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  Patio patio(++nextId_, 1);
  patio.Load(reader);
  reader.RegisterLoadedControl(ControlRef(7, 99), &patio);
  PatioStairs stairs(++nextId_, 1);
  stairs.Load(reader);

  // The texture and its size come from the patio; the angle does not.
  ExpectPlanIsMain(stairs.GetMaterial(), kBrick, 30.0f, 0.0f);
}

TEST_F(OldestFormsTest, AnEdgingShowsItsTextureInThePlan) {
  Edging source(++nextId_, 1);
  source.InitFromPoints({Point3(0, 0, 0), Point3(96, 0, 0)}, {kPointLine, kPointLine}, false,
                        Edging::ClassPropList());
  const QStringList lines =
      OldestForm(SavedLines(source), QStringLiteral("Version=101"),
                 {"Upright=1", "Level=0", "Texture=" + kStone, "UseCap=1", "CapTexture=x"});
  ASSERT_FALSE(lines.isEmpty());
  Edging edging(++nextId_, 1);
  LoadLines(edging, lines);
  const ObjectMaterial& main = edging.GetMaterial().GetMainMaterial();
  ExpectPlanIsMain(edging.GetMaterial(), kStone, main.GetSize(), main.GetAngle());
}

}  // namespace
