#include "objects/plants/plantfill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/commandhistory.h"
#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/pickcontext.h"
#include "geometry/queries.h"
#include "geometry/random.h"
#include "objects/plants/explodeplantcmds.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantdefaults.h"
#include "plants/plantsetfixture.h"
#include "support/savedlines.h"
#include "support/scopededition.h"

namespace {

using plantset::Looks;
using plantset::ObjectPickServices;
using plantset::PlantSetTest;
using plantset::Rectangle;

const QString kWide = QStringLiteral("data\\tree\\Wide Oak.qvm");
const QString kFern = QStringLiteral("data\\plant\\Fern.qvm");

// A level deck over the whole plan that vertical picks meet at its height.
class Deck : public Object {
 public:
  static constexpr int kClassId = kClassBoxObj;
  Deck(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override {
    return BoundingBox(Point3(-5000, height, -5000), Point3(5000, height, 5000));
  }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  void HitTest(PickContext& context) override {
    if (!context.Accepts(this) || context.direction.y == 0.0f) return;
    const float t = (height - context.origin.y) / context.direction.y;
    if (t < 0.0f) return;
    const Point3 at(context.origin.x, height, context.origin.z);
    context.ReportHit(this, at, Point3(0, 1, 0), t, -1, 0);
  }
  float height = 0.0f;
};

class PlantFillTest : public PlantSetTest {
 protected:
  PlantFillTest() {
    // An oak 60 wide; the default shrub is 4 wide.
    models.AddFile(kWide, BoundingBox(Point3(-30, 0, -30), Point3(30, 120, 30)));
  }
};

bool OnGrid(float value, float origin, float spacing) {
  const float cells = (value - origin) / spacing;
  return std::fabs(cells - std::round(cells)) < 1e-3f;
}

TEST_F(PlantFillTest, TheSameSeedGivesTheSameFillAlsoAfterLoading) {
  const auto outline = Rectangle(0, 0, 300, 200);
  PlantFill* first = MakeFill(outline, 60, 17);
  PlantFill* second = MakeFill(outline, 60, 17);
  ASSERT_GT(first->GetPlants().size(), 40u);
  EXPECT_EQ(Looks(first->GetPlants()), Looks(second->GetPlants()));

  // Another user of the shared generator between refills changes nothing.
  const auto before = Looks(first->GetPlants());
  SetRandomSeed(999);
  first->Refill();
  EXPECT_EQ(Looks(first->GetPlants()), before);

  auto* loaded = Make<PlantFill>();
  LoadLines(*loaded, SavedLines(*first));
  EXPECT_EQ(Looks(loaded->GetPlants()), before);

  // Another seed, another fill.
  first->SetProp(PlantFill::kPropSeed, QStringLiteral("18"));
  EXPECT_NE(Looks(first->GetPlants()), before);
}

TEST_F(PlantFillTest, SeedZeroAndSpaceEvenlyKeepPlantsOnTheGrid) {
  const auto outline = Rectangle(0, 0, 200, 200);
  struct Case {
    const char* name;
    int seed;
    bool evenly;
    bool onGrid;
  };
  const Case cases[] = {{"seed 0", 0, false, true},
                        {"space evenly", 9, true, true},
                        {"jittered", 9, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantFill* fill = MakeFill(outline, 100, c.seed);
    fill->SetProp(PlantFill::kPropSpaceEvenly,
                  c.evenly ? QStringLiteral("1") : QStringLiteral("0"));
    ASSERT_FALSE(fill->GetPlants().empty());
    const float spacing = fill->GetSpacing();
    EXPECT_NEAR(spacing, 20.0f, 1e-3f);  // sqrt(200 * 200 / 100)
    const Point3 origin = fill->GetPlants().front()->GetPos();
    bool allOnGrid = true;
    for (const Plant* plant : fill->GetPlants()) {
      allOnGrid = allOnGrid && OnGrid(plant->GetPos().x, origin.x, spacing) &&
                  OnGrid(plant->GetPos().z, origin.z, spacing);
    }
    EXPECT_EQ(allOnGrid, c.onGrid);
    // Mirrors and headings stay random whatever the jitter.
    bool headingsDiffer = false;
    bool mirrorsDiffer = false;
    const Plant& first = *fill->GetPlants().front();
    for (const Plant* plant : fill->GetPlants()) {
      headingsDiffer = headingsDiffer || plant->GetAngles().y != first.GetAngles().y;
      mirrorsDiffer = mirrorsDiffer || plant->GetFlipHoriz() != first.GetFlipHoriz();
    }
    EXPECT_TRUE(mirrorsDiffer);
    EXPECT_TRUE(headingsDiffer);
  }
}

TEST_F(PlantFillTest, CountsFollowTheMaximumTheGridAndTheWidestPlant) {
  struct Case {
    const char* name;
    std::vector<Point3> outline;
    int maxPlants;
    QString model;
    int expected;  // -1: fewer than the maximum
  };
  const std::vector<Case> cases = {
      // The grid holds 7 x 7 free cells: thinned to the maximum of 48, one
      // plant a cell for a maximum of 50.
      {"thinned", Rectangle(0, 0, 300, 300), 48, QString(), 48},
      {"one a cell", Rectangle(0, 0, 300, 300), 50, QString(), 49},
      // Half the oak's width (30) is above the area spacing (10).
      {"wide plants", Rectangle(0, 0, 100, 100), 100, kWide, -1},
      // Below an inch across: measured as an inch wide.
      {"narrow", Rectangle(0, 0, 100, 0.5f), 10, QString(), -1},
      // Fewer than three points enclose nothing.
      {"two points", {Point3(0, 0, 0), Point3(100, 0, 0)}, 10, QString(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantFill* fill = MakeFill(c.outline, c.maxPlants, 3);
    if (!c.model.isEmpty()) fill->SetProp(PlantFill::kPropModel, c.model);
    const int count = static_cast<int>(fill->GetPlants().size());
    if (c.expected >= 0) {
      EXPECT_EQ(count, c.expected);
    } else {
      EXPECT_LT(count, c.maxPlants);
    }
    PropRecordList list;
    fill->GetProps(list);
    EXPECT_EQ(list.Get(PlantFill::kPropTotal)->value, QString::number(count));
  }
}

TEST_F(PlantFillTest, PlantsNextToTheEdgeAreNeverPushedOutside) {
  // An L-shaped outline with jitter on.
  const std::vector<Point3> outline{Point3(0, 0, 0),     Point3(240, 0, 0), Point3(240, 0, 80),
                                    Point3(80, 0, 80),   Point3(80, 0, 240),
                                    Point3(0, 0, 240)};
  for (int seed : {1, 5, 42}) {
    SCOPED_TRACE(seed);
    PlantFill* fill = MakeFill(outline, 120, seed);
    ASSERT_FALSE(fill->GetPlants().empty());
    for (const Plant* plant : fill->GetPlants()) {
      const Point3 p = plant->GetPos();
      EXPECT_TRUE(IsPointInPlanPolygon(outline, Point2(p.x, p.z))) << p.x << ", " << p.z;
    }
  }
}

TEST_F(PlantFillTest, KindChoiceDoesNotRefillButKindEditsDo) {
  PlantFill* fill = MakeFill(Rectangle(0, 0, 150, 150), 40, 2);
  const auto before = Looks(fill->GetPlants());
  const Plant* firstBefore = fill->GetPlants().front();

  fill->SetProp(PlantFill::kPropCurrentPlant, QStringLiteral("9"));
  EXPECT_EQ(fill->GetCurrentKind(), 7);
  fill->SetProp(PlantFill::kPropLineStyle, QStringLiteral("3,2.0,1,4278190335"));
  EXPECT_EQ(fill->GetPlants().front(), firstBefore);

  // Kind 8 enabled with a fern: the fill now mixes both.
  fill->SetProp(PlantFill::kPropEnabled, QStringLiteral("1"));
  fill->SetProp(PlantFill::kPropModel, kFern);
  EXPECT_NE(Looks(fill->GetPlants()), before);
  bool ferns = false;
  bool shrubs = false;
  for (const Plant* plant : fill->GetPlants()) {
    ferns = ferns || plant->GetModelName() == kFern;
    shrubs = shrubs || plant->GetModelName() == QString::fromLatin1(PlantFill::kTemplateModel);
  }
  EXPECT_TRUE(ferns && shrubs);

  // No kind enabled: no plants and no spacing, the outline stays.
  for (const char* kind : {"0", "7"}) {
    fill->SetProp(PlantFill::kPropCurrentPlant, QString::fromLatin1(kind));
    fill->SetProp(PlantFill::kPropEnabled, QStringLiteral("0"));
  }
  EXPECT_TRUE(fill->GetPlants().empty());
  EXPECT_EQ(fill->GetSpacing(), 0.0f);
  EXPECT_EQ(fill->GetShape()->outline.Count(), 4);
}

// Hortane Photo shows the current kind's symbol and legend records: the
// symbol's after "Enabled", the legend's last; edits go to the kind's plant
// and the fill's plants follow.
TEST_F(PlantFillTest, ThePhotoEditionEditsTheKindsSymbolAndLegend) {
  ScopedEdition edition(Edition::Photo);
  PlantFill* fill = MakeFill(Rectangle(0, 0, 150, 150), 40, 2);
  PropRecordList list;
  fill->GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  const auto enabled = std::find(ids.begin(), ids.end(), PlantFill::kPropEnabled);
  ASSERT_NE(enabled, ids.end());
  EXPECT_EQ(std::vector<int>(enabled + 1, enabled + 8),
            (std::vector<int>{29, 34, 30, 31, 32, 33, PlantFill::kPropModel}));
  EXPECT_EQ(std::vector<int>(ids.end() - 2, ids.end()), (std::vector<int>{35, 36}));

  fill->SetProp(35, QStringLiteral("SH"));
  fill->SetProp(36, QStringLiteral("1 gal."));
  ASSERT_FALSE(fill->GetPlants().empty());
  for (const Plant* plant : fill->GetPlants()) {
    EXPECT_EQ(plant->GetPlantKey(), QStringLiteral("SH"));
    EXPECT_EQ(plant->GetPlantSize(), QStringLiteral("1 gal."));
  }
  QString key;
  fill->GetProp(35, key);
  EXPECT_EQ(key, QStringLiteral("SH"));
  // The full edition's ids up to 28 are unchanged.
  fill->SetProp(PlantFill::kPropMaxPlants, QStringLiteral("3"));
  EXPECT_LE(fill->GetPlants().size(), 3u);
  // The key and size went to the model's plant defaults, which outlive the
  // test.
  GetPlantDefaults().Clear();
}

TEST_F(PlantFillTest, DamagedCountsAndHugeOutlinesStayBounded) {
  PlantFill* fill = MakeFill(Rectangle(0, 0, 100, 100), 20, 1);
  const QStringList lines = SavedLines(*fill);
  const qsizetype at = lines.indexOf(QStringLiteral("MaxPlants=20"));
  ASSERT_GE(at, 0);
  const struct {
    const char* stored;
    int count;
  } cases[] = {{"-7", 0}, {"0", 0}, {"1", 1}, {"2000000000", PlantKinds::kMaxPlacedPlants}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    QStringList damaged = lines;
    damaged[at] = QStringLiteral("MaxPlants=") + QString::fromLatin1(c.stored);
    auto* loaded = Make<PlantFill>();
    LoadLines(*loaded, damaged);
    EXPECT_EQ(loaded->GetMaxPlants(), c.count);
    EXPECT_LE(static_cast<int>(loaded->GetPlants().size()), c.count);
  }

  // A thin diagonal strip over a mile each way: its bounding box would ask
  // for a grid of billions of cells.
  const std::vector<Point3> strip{Point3(0, 0, 0), Point3(100000, 0, 99999),
                                  Point3(100000, 0, 100000), Point3(0, 0, 1)};
  PlantFill* thin = MakeFill(strip, 300, 4);
  // (Against the outline the fill works on: at these distances from the
  // origin the strip's drawn corners and its outline differ in the last
  // digits.)
  const std::vector<Point3>& placedIn = thin->GetShape()->outline.points;
  for (const Plant* plant : thin->GetPlants()) {
    const Point3 p = plant->GetPos();
    EXPECT_TRUE(IsPointInPlanPolygon(placedIn, Point2(p.x, p.z))) << p.x << ", " << p.z;
  }
  EXPECT_LE(thin->GetPlants().size(), 300u);
}

TEST_F(PlantFillTest, AMovedFillIsRefilledAtOnceOrWhenItsUpdateEnds) {
  for (const bool inUpdate : {false, true}) {
    SCOPED_TRACE(inUpdate ? "inside an update" : "outside an update");
    PlantFill* fill = MakeFill(Rectangle(0, 0, 100, 100), 12, 1);
    ASSERT_FALSE(fill->GetPlants().empty());
    const Plant* first = fill->GetPlants().front();
    if (inUpdate) fill->BeginUpdate(0);
    Matrix4 moved;
    moved.AddTranslationXYZ(500.0f, 0.0f, 0.0f);
    fill->SetMatrix(moved);
    if (inUpdate) {
      // Dragging does not scatter again on every step...
      EXPECT_EQ(fill->GetPlants().front(), first);
      fill->EndUpdate();
    }
    // ...the plants stand inside the moved outline once the move is done.
    ASSERT_FALSE(fill->GetPlants().empty());
    for (const Plant* plant : fill->GetPlants()) {
      EXPECT_GE(plant->GetPos().x, 500.0f);
      EXPECT_LE(plant->GetPos().x, 600.0f);
    }
  }
}

TEST_F(PlantFillTest, HidingTheFillTakesItsPlantsOutOfTheRegistry) {
  PlantFill* fill = MakeFill(Rectangle(0, 0, 100, 100), 12, 1);
  scene->AddObject(*fill, true);
  EXPECT_EQ(registry_.shown.size(), fill->GetPlants().size());
  EXPECT_TRUE(registry_.Shows(fill->GetPlants()));

  HideType(scene->GetObjectList().Filter(), kClassPlantFill);
  scene->GetObjectList().UpdateVisibilityAll();
  EXPECT_TRUE(registry_.shown.empty());
  // A refill while hidden announces nothing.
  fill->SetProp(PlantFill::kPropSeed, QStringLiteral("2"));
  EXPECT_TRUE(registry_.shown.empty());
  UnhideType(scene->GetObjectList().Filter(), kClassPlantFill);
  scene->GetObjectList().UpdateVisibilityAll();
  EXPECT_TRUE(registry_.Shows(fill->GetPlants()));
  EXPECT_EQ(registry_.shown.size(), fill->GetPlants().size());

  scene->DetachObject(*fill, true);
  EXPECT_TRUE(registry_.shown.empty());
  EXPECT_EQ(registry_.doubleAdds + registry_.strayRemoves + registry_.strayUpdates, 0);
}

TEST_F(PlantFillTest, ExplodeSwapsFillsAndTheirPlantsBackAndForth) {
  PlantFill* fill = MakeFill(Rectangle(0, 0, 120, 120), 9, 3);
  PlantFill* empty = MakeFill(Rectangle(200, 0, 300, 100), 9, 3);
  empty->SetProp(PlantFill::kPropEnabled, QStringLiteral("0"));
  PlantRow* row = MakeRow({Point3(0, 0, 200), Point3(100, 0, 200)}, false, 3);
  for (Object* object : std::vector<Object*>{fill, empty, row}) scene->AddObject(*object, true);
  const auto looks = Looks(fill->GetPlants());
  const size_t count = fill->GetPlants().size();
  ASSERT_GT(count, 0u);

  // Over a row alone there is nothing for the fill command to do.
  EXPECT_FALSE(ExplodePlantFillCmd(std::vector<Object*>{row}).HasSources());

  ExecuteCmd(std::make_unique<ExplodePlantFillCmd>(std::vector<Object*>{fill, empty, row}));
  EXPECT_FALSE(InScene(fill));
  EXPECT_FALSE(InScene(empty));  // no plants, and still gone
  EXPECT_TRUE(InScene(row));
  const std::vector<Object*> plants = Selected();
  ASSERT_EQ(plants.size(), count);
  std::vector<Plant*> placed;
  for (Object* object : plants) {
    ASSERT_TRUE(object->IsKindOf(kClassPlant));
    placed.push_back(static_cast<Plant*>(object));
  }
  EXPECT_EQ(Looks(placed), looks);
  // The copies are announced as plants of their own; the fill's are not.
  EXPECT_TRUE(registry_.Shows(placed));
  EXPECT_FALSE(registry_.Shows(fill->GetPlants()));

  history.Undo();
  EXPECT_TRUE(InScene(fill));
  EXPECT_TRUE(InScene(empty));
  for (Object* plant : plants) EXPECT_FALSE(InScene(plant));
  EXPECT_TRUE(registry_.Shows(fill->GetPlants()));
  EXPECT_FALSE(registry_.Shows(placed));

  history.Redo();
  EXPECT_EQ(Selected(), plants);  // the same copies, not new ones
  EXPECT_EQ(registry_.doubleAdds + registry_.strayRemoves, 0);

  // Dropped while applied: the fills go with the command.
  const ControlRef fillRef(fill);
  history.Clear();
  Collect();
  EXPECT_EQ(fillRef.Get(), nullptr);
  for (Object* plant : plants) EXPECT_TRUE(InScene(plant));
}

TEST_F(PlantFillTest, RowsAndFillsFollowASurfaceThatChangesUnderThem) {
  ObjectPickServices picks;
  static ClassCreator<Deck> deckCreator;
  registry.Register(&deckCreator);
  auto* deck = Make<Deck>();
  deck->SetFlags(kObjectRaisedSurface, true);
  deck->height = 30.0f;
  scene->AddObject(*deck, true);

  PlantFill* fill = MakeFill(Rectangle(0, 0, 100, 100), 9, 2);
  PlantRow* row = MakeRow({Point3(0, 0, 200), Point3(100, 0, 200)}, false, 4);
  const struct {
    Object* owner;
    const std::vector<Plant*>* plants;
  } sets[] = {{fill, &fill->GetPlants()}, {row, &row->GetPlants()}};
  for (const auto& set : sets) {
    SCOPED_TRACE(set.owner->GetClassName().toStdString());
    scene->AddObject(*set.owner, true);
    ASSERT_FALSE(set.plants->empty());
    for (const Plant* plant : *set.plants) EXPECT_NEAR(plant->GetPos().y, 30.0f, 1e-3f);
    set.owner->ClearTransientFlags();
  }

  deck->height = 36.0f;
  for (const auto& set : sets) {
    SCOPED_TRACE(set.owner->GetClassName().toStdString());
    const std::vector<Plant*> before = *set.plants;
    const float top = set.owner->GetBounds().max.y;
    // Nothing moves until the change under the owner is marked.
    set.owner->Update();
    EXPECT_NEAR(set.plants->front()->GetPos().y, 30.0f, 1e-3f);
    set.owner->SetFlags(kObjectSurfaceChanged, true);
    set.owner->Update();
    // The same plants, standing on the raised deck, still announced.
    EXPECT_EQ(*set.plants, before);
    for (const Plant* plant : *set.plants) EXPECT_NEAR(plant->GetPos().y, 36.0f, 1e-3f);
    // The bounds rise with the plants (the outline itself lies on the
    // terrain, here at 0).
    EXPECT_NEAR(set.owner->GetBounds().max.y, top + 6.0f, 1e-3f);
    EXPECT_TRUE(registry_.Shows(*set.plants));
  }
}

// A placement reads every copy of a kind from one text of its template:
// each copy is a plant of its own, the same in every saved line as a clone
// made on its own, and a change to one copy reaches neither the template
// nor the copies read after it. In both editions (the photo edition saves
// each plant's symbol).
TEST_F(PlantFillTest, CopiesReadFromOneTextAreThoseOfSeparateClones) {
  for (const Edition edition : {Edition::Pro, Edition::Photo}) {
    SCOPED_TRACE(edition == Edition::Pro ? "full edition" : "photo edition");
    ScopedEdition scoped(edition);
    PlantFill* fill = MakeFill(Rectangle(0, 0, 300, 200), 12, 5);
    ASSERT_FALSE(fill->GetPlants().empty());
    // A placed plant, turned and mirrored, serves as the template.
    const Plant& source = *fill->GetPlants().back();
    const QStringList sourceLines = WithoutControlRefs(SavedLines(const_cast<Plant&>(source)));
    const QStringList clone =
        WithoutControlRefs(SavedLines(*PlantKinds::CloneTemplate(source)));
    PlantKinds::TemplateCopies copies;
    std::vector<Plant*> made;
    for (int i = 0; i < 3; ++i) {
      Plant* copy = copies.Copy(source);
      ASSERT_NE(copy, nullptr);
      for (const Plant* earlier : made) EXPECT_NE(copy, earlier);
      EXPECT_NE(copy, &source);
      EXPECT_EQ(WithoutControlRefs(SavedLines(*copy)), clone) << "copy " << i;
      copy->SetFlipHoriz(!copy->GetFlipHoriz());
      made.push_back(copy);
    }
    EXPECT_EQ(WithoutControlRefs(SavedLines(const_cast<Plant&>(source))), sourceLines);
    GetPlantDefaults().Clear();
  }
}

}  // namespace
