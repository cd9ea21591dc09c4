/*
 * Checks rows of plants by building them from outline points, editing them through numbered
 * properties and reading back the plants they placed. A row owns its line and a set of plant
 * kinds, and its plants are derived from these, so nearly every test changes the row and then
 * looks at GetPlants. Plant addresses show whether a row was planted again, while positions and
 * Looks show whether the outcome is alike. Other tests put the row in a scene to follow the plant
 * registry, the drawing order and the materials list. The last ones lay a row on sloping ground
 * and change default options shared by the whole class.
 */
#include "objects/plants/plantrow.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/pickcontext.h"
#include "geometry/random.h"
#include "util/materialslist.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantfill.h"
#include "plan/fakeplanrenderer.h"
#include "plants/plantsetfixture.h"
#include "support/viewrenderer.h"
#include "support/savedlines.h"

namespace {

using plantset::Looks;
using plantset::PlantSetTest;

const QString kRose = QStringLiteral("data\\shrub\\Rose.qvm");
const QString kFern = QStringLiteral("data\\plant\\Fern.qvm");

class PlantRowTest : public PlantSetTest {};

// The plants' plan positions (x, z).
std::vector<Point2> PlanPositions(const PlantRow& row) {
  // Point2 has no z, so its y member holds the plant's z; the checks on y further down compare
  // depths in plan, not heights.
  std::vector<Point2> out;
  for (const Plant* plant : row.GetPlants()) out.emplace_back(plant->GetPos().x, plant->GetPos().z);
  return out;
}

// One line or loop with the spacing and plan positions expected from it. The spacing is expected
// even where no plant or a single plant is placed.
struct SpacingCase {
  const char* name;
  std::vector<Point3> points;
  bool closed;
  int count;
  float spacing;
  std::vector<Point2> positions;
};

TEST_F(PlantRowTest, PlacesPlantsAtEvenSpacingAlongOpenAndClosedLines) {
  const std::vector<Point3> line{Point3(0, 0, 0), Point3(100, 0, 0)};
  // A square of 50: a loop of 200 inches, drawn the way a closed row
  // keeps it (facing up).
  const std::vector<Point3> square{Point3(0, 0, 0), Point3(0, 0, 50), Point3(50, 0, 50),
                                   Point3(50, 0, 0)};
  // An open line divides its length by one less than the count, 100 / 4 = 25, and with two plants
  // or fewer the spacing is the whole length. A loop has no second end, so it divides by the
  // count, 200 / 5 = 40. Measured round the square, the plants stand at 0, 40, 80, 120 and 160: 80
  // is one side of 50 and 30 along the next, giving (30, 50), and 160 is three sides and 10 more,
  // giving (40, 0).
  const std::vector<SpacingCase> cases = {
      {"open line, 5 plants end to end", line, false, 5, 25.0f,
       {{0, 0}, {25, 0}, {50, 0}, {75, 0}, {100, 0}}},
      {"open line, 2 plants at the ends", line, false, 2, 100.0f, {{0, 0}, {100, 0}}},
      {"open line, 1 plant at the start", line, false, 1, 100.0f, {{0, 0}}},
      {"open line, no plant", line, false, 0, 100.0f, {}},
      {"loop of 200, 5 plants", square, true, 5, 40.0f,
       {{0, 0}, {0, 40}, {30, 50}, {50, 30}, {40, 0}}},
      {"loop of 200, 4 plants", square, true, 4, 50.0f, {{0, 0}, {0, 50}, {50, 50}, {50, 0}}},
  };
  for (const SpacingCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlantRow* row = MakeRow(c.points, c.closed, c.count);
    EXPECT_NEAR(row->GetSpacing(), c.spacing, 1e-3f);
    const std::vector<Point2> got = PlanPositions(*row);
    // Stops the case on a wrong count, since the loop below indexes the expected positions by the
    // number of plants found.
    ASSERT_EQ(got.size(), c.positions.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.positions[i].x, 1e-3f) << "plant " << i;
      EXPECT_NEAR(got[i].y, c.positions[i].y, 1e-3f) << "plant " << i;
    }
  }
}

TEST_F(PlantRowTest, EnabledKindsTakeTurnsAndDisablingAllKeepsTheLine) {
  PlantRow* row = MakeRow({Point3(0, 0, 0), Point3(100, 0, 0)}, false, 5);
  // Kind 1 becomes a rose; kind 3 is a fern and enabled.
  row->SetProp(PlantRow::kPropModel, kRose);
  // The property counts kinds from zero, so "2" selects kind 3. The model and enabled edits that
  // follow go to the current kind, so the choice has to come first.
  row->SetProp(PlantRow::kPropCurrentPlant, QStringLiteral("2"));
  row->SetProp(PlantRow::kPropModel, kFern);
  row->SetProp(PlantRow::kPropEnabled, QStringLiteral("1"));

  // Kind 2 stays disabled and is passed over: five places shared by two enabled kinds give rose,
  // fern, rose, fern, rose.
  std::vector<QString> models;
  for (const Plant* plant : row->GetPlants()) models.push_back(plant->GetModelName());
  EXPECT_EQ(models, (std::vector<QString>{kRose, kFern, kRose, kFern, kRose}));
  EXPECT_EQ(row->GetKindListItems().at(1), QStringLiteral("2 (disabled)"));
  EXPECT_EQ(row->GetKindListItems().at(2), QStringLiteral("3"));
  QString assets;
  row->GetAssetName(assets);
  // Each enabled kind adds its file name once, without the folder and with a colon after it,
  // however many plants use it.
  EXPECT_EQ(assets, QStringLiteral("Rose.qvm:Fern.qvm:"));

  // Kinds 1 and 3, counted from zero, are the two still enabled. Without them no plant is left,
  // but the two outline points remain and still give valid bounds.
  for (const char* kind : {"0", "2"}) {
    row->SetProp(PlantRow::kPropCurrentPlant, QString::fromLatin1(kind));
    row->SetProp(PlantRow::kPropEnabled, QStringLiteral("0"));
  }
  EXPECT_TRUE(row->GetPlants().empty());
  EXPECT_EQ(row->GetShape()->outline.Count(), 2);
  EXPECT_TRUE(row->GetBounds().IsValid());
}

TEST_F(PlantRowTest, ReplantingAndReloadingGiveTheSameLooks) {
  PlantRow* row = MakeRow({Point3(0, 0, 0), Point3(80, 0, 30), Point3(160, 0, 0)}, false, 7);
  const auto before = Looks(row->GetPlants());
  // Kept for its address only; once the row has been replanted this pointer must not be read
  // through.
  const Plant* firstBefore = row->GetPlants().front();

  // An unrelated draw from the shared generator does not change the row.
  SetRandomSeed(12345);
  row->Replant();
  EXPECT_NE(row->GetPlants().front(), firstBefore);  // new plants ...
  EXPECT_EQ(Looks(row->GetPlants()), before);        // ... that look the same
  // Headings of 3-D plants are drawn, not copied.
  EXPECT_NE(before[0].heading, before[1].heading);

  // The placed plants are not saved; a loaded row rebuilds them alike.
  Object* copy = CloneObject(*row);
  ASSERT_NE(copy, nullptr);
  auto* loaded = static_cast<PlantRow*>(copy);
  EXPECT_EQ(Looks(loaded->GetPlants()), before);
  EXPECT_EQ(loaded->GetNumPlants(), 7);
}

TEST_F(PlantRowTest, LargeRowsWaitForTheEndOfAnUpdate) {
  // The counts lie on either side of the limit: 29 plants are placed again on the move itself,
  // even inside an update, while 30 wait for its end.
  PlantRow* small = MakeRow({Point3(0, 0, 0), Point3(100, 0, 0)}, false, 29);
  PlantRow* large = MakeRow({Point3(0, 0, 0), Point3(100, 0, 0)}, false, 30);
  const Plant* smallFirst = small->GetPlants().front();
  const Plant* largeFirst = large->GetPlants().front();
  for (PlantRow* row : {small, large}) {
    row->BeginUpdate(0);
    Matrix4 moved;
    moved.AddTranslationXYZ(10.0f, 0.0f, 0.0f);
    row->SetMatrix(moved);
  }
  EXPECT_NE(small->GetPlants().front(), smallFirst);
  EXPECT_EQ(large->GetPlants().front(), largeFirst);
  EXPECT_FLOAT_EQ(large->GetPlants().front()->GetPos().x, 0.0f);
  // Ending the update does the postponed planting: the first plant, still at x = 0 just before,
  // then stands at 10.
  large->EndUpdate();
  small->EndUpdate();
  ASSERT_EQ(large->GetPlants().size(), 30u);
  EXPECT_FLOAT_EQ(large->GetPlants().front()->GetPos().x, 10.0f);
}

TEST_F(PlantRowTest, ThePlantRegistryFollowsTheRowInTheScene) {
  PlantRow* row = MakeRow({Point3(0, 0, 0), Point3(100, 0, 0)}, false, 4);
  EXPECT_TRUE(registry_.shown.empty());  // not in the scene yet

  scene->AddObject(*row, true);
  EXPECT_TRUE(row->IsRegistered());
  EXPECT_EQ(registry_.shown.size(), 4u);
  EXPECT_TRUE(registry_.Shows(row->GetPlants()));

  // A replant swaps the announced plants.
  row->SetProp(PlantRow::kPropNumPlants, QStringLiteral("6"));
  EXPECT_EQ(registry_.shown.size(), 6u);
  EXPECT_TRUE(registry_.Shows(row->GetPlants()));

  // Hidden rows show no plants in plan symbols and legends.
  HideType(scene->GetObjectList().Filter(), kClassPlantRow);
  // The row stays in the scene while its type is filtered out. It withdraws its plants on this
  // visibility pass and announces all six again on the next one, without being added a second
  // time.
  scene->GetObjectList().UpdateVisibilityAll();
  EXPECT_TRUE(registry_.shown.empty());
  UnhideType(scene->GetObjectList().Filter(), kClassPlantRow);
  scene->GetObjectList().UpdateVisibilityAll();
  EXPECT_EQ(registry_.shown.size(), 6u);

  scene->DetachObject(*row, true);
  EXPECT_TRUE(registry_.shown.empty());
  // These counters run over the whole test, so an unmatched call during the add, the replant, the
  // hiding, the showing or the removal would show up here.
  EXPECT_EQ(registry_.doubleAdds, 0);
  EXPECT_EQ(registry_.strayRemoves, 0);
  EXPECT_EQ(registry_.strayUpdates, 0);
}

TEST_F(PlantRowTest, PanelRecordsFollowTheCurrentKind) {
  PlantRow* row = MakeRow({Point3(0, 0, 0), Point3(100, 0, 0)}, false, 3);
  row->SetProp(PlantRow::kPropModel, kRose);
  // Copies the pointers, so the later comparison proves that the very same plants are still there,
  // not just similar ones.
  const std::vector<const Plant*> before(row->GetPlants().begin(), row->GetPlants().end());

  // Choosing another kind shows it without replanting; out-of-range
  // choices are held to the eight kinds.
  row->SetProp(PlantRow::kPropCurrentPlant, QStringLiteral("12"));
  // Kinds are indexed 0 to 7: a choice of 12 ends at 7, and -3 ends at 0.
  EXPECT_EQ(row->GetCurrentKind(), 7);
  row->SetProp(PlantRow::kPropCurrentPlant, QStringLiteral("-3"));
  EXPECT_EQ(row->GetCurrentKind(), 0);
  EXPECT_EQ(std::vector<const Plant*>(row->GetPlants().begin(), row->GetPlants().end()), before);

  PropRecordList list;
  row->GetProps(list);
  ASSERT_NE(list.Get(PlantRow::kPropModel), nullptr);
  EXPECT_EQ(list.Get(PlantRow::kPropModel)->value, kRose);
  // The model record comes from the kind's plant, yet it carries the row's class as its context.
  EXPECT_EQ(list.Get(PlantRow::kPropModel)->context, kClassPlantRow);
  for (int id : {PlantRow::kPropNames, PlantRow::kPropStartingAge, PlantRow::kPropCurrentAge,
                 PlantRow::kPropZones, PlantRow::kPropAngle, PlantRow::kPropFacing}) {
    EXPECT_NE(list.Get(id), nullptr) << id;
  }
  // The label has one comma for each of the eight kinds.
  EXPECT_EQ(list.Get(PlantRow::kPropCurrentPlant)->label.count(QLatin1Char(',')), 8);

  // A template edit reaches the plants.
  row->SetProp(PlantRow::kPropStartingAge, QStringLiteral("4"));
  QString age;
  row->GetProp(PlantRow::kPropStartingAge, age);
  EXPECT_NEAR(age.toFloat(), 4.0f, 1e-4f);
  // The property and the plant use different units, a factor of 12 apart: 4 entered on the panel
  // is 48 on each plant and reads back as 4.
  for (const Plant* plant : row->GetPlants()) EXPECT_NEAR(plant->GetStartingAge(), 48.0f, 1e-3f);
}

TEST_F(PlantRowTest, CountsFromDamagedFilesAreKeptWithinTheRowsLimits) {
  PlantRow* row = MakeRow({Point3(0, 0, 0), Point3(100, 0, 0)}, false, 3);
  const QStringList lines = SavedLines(*row);
  const qsizetype at = lines.indexOf(QStringLiteral("NumPlants=3"));
  // indexOf gives -1 when the line is absent, and that must not be used as an index into the
  // copied lines.
  ASSERT_GE(at, 0);
  // Two billion still fits a 32-bit int, so this case tests the upper limit and not a failed
  // number conversion. Negative counts become 0, and values within the limits, such as 500, are
  // kept as stored.
  const struct {
    const char* stored;
    int count;
  } cases[] = {
      {"2000000000", PlantKinds::kMaxPlacedPlants}, {"-5", 0}, {"1", 1}, {"0", 0}, {"500", 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    QStringList damaged = lines;
    damaged[at] = QStringLiteral("NumPlants=") + QString::fromLatin1(c.stored);
    auto* loaded = Make<PlantRow>();
    LoadLines(*loaded, damaged);
    EXPECT_EQ(loaded->GetNumPlants(), c.count);
    // A row places exactly its count, unlike a fill, for which the count is only a maximum.
    EXPECT_EQ(static_cast<int>(loaded->GetPlants().size()), c.count);
  }
}

// Draws the perspective view and records the deferred line and the plants'
// model draws.
class DrawRecord : public ViewRenderer {
 public:
  DrawRecord() : ViewRenderer(kObjectViewPerspective) {}
  void QueueDeferred(RenderContext&, float depthKey, Object& object, bool fill,
                     bool outline) override {
    // Only notes the request; nothing is drawn later from this list, so the test calls
    // DrawFootprint itself.
    deferred.push_back({&object, depthKey, fill, outline});
  }
  struct Entry {
    Object* object;
    float depthKey;
    bool fill;
    bool outline;
  };
  std::vector<Entry> deferred;
};

class CountingModels : public plantset::PlantModels {
 public:
  // Counts the call in place of drawing, which gives one draw for each plant shown.
  void Draw(Model&, RenderContext&) override { ++draws; }
  int draws = 0;
};

TEST_F(PlantRowTest, TheLineIsDrawnAfterThePlantsAndNotDuringTheWalkthrough) {
  CountingModels counting;  // registered over the fixture's models
  DrawRecord views;
  FakePlanRenderer plan;
  plan.viewKind = kObjectViewPerspective;
  PlantRow* row = MakeRow({Point3(0, 0, 0), Point3(100, 0, 0)}, false, 4);
  RenderContext& context = FakeRenderContext();

  row->Draw(&context);
  EXPECT_EQ(counting.draws, 4);
  // The row queues itself once, as outline without fill, while its four plants are drawn straight
  // away. The size is asserted because the checks below read entry 0.
  ASSERT_EQ(views.deferred.size(), 1u);
  EXPECT_EQ(views.deferred[0].object, row);
  EXPECT_TRUE(views.deferred[0].outline);
  EXPECT_FALSE(views.deferred[0].fill);
  EXPECT_FLOAT_EQ(views.deferred[0].depthKey, 1.0f);
  // The deferred entry draws the line in the row's style.
  row->DrawFootprint(context);
  ASSERT_EQ(plan.polylines.size(), 1u);
  EXPECT_EQ(plan.polylines[0].points.size(), 2u);
  EXPECT_EQ(plan.polylines[0].style.colour, row->GetLineStyle().colour);

  // During the walkthrough the four plants are drawn again, making 8, but no second line is
  // queued, so the list stays at one entry.
  scene->Flags().SetWalkthroughRunning(true);
  row->Draw(&context);
  scene->Flags().SetWalkthroughRunning(false);
  EXPECT_EQ(counting.draws, 8);
  EXPECT_EQ(views.deferred.size(), 1u);
}

TEST_F(PlantRowTest, EveryPlacedPlantIsOnTheMaterialsList) {
  PlantRow* row = MakeRow({Point3(0, 0, 0), Point3(100, 0, 0)}, false, 3);
  row->SetProp(PlantRow::kPropModel, kRose);
  PlantFill* fill = Make<PlantFill>();
  // One zero goes with each of the rectangle's four corners. The kind is left at its default,
  // which keeps the fill's plants apart from the roses by name.
  fill->InitFromPoints(plantset::Rectangle(0, 100, 60, 160), std::vector<int32_t>(4, 0));
  scene->AddObject(*row, true);
  scene->AddObject(*fill, true);
  ASSERT_FALSE(fill->GetPlants().empty());

  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, false);
  // Quantities are summed by description, so the totals hold however many lines the plants are
  // spread over. A name missing from the list reads as 0 and fails the comparison.
  std::map<QString, float> quantities;
  for (const MaterialsCategory& category : list.Categories()) {
    for (const MaterialsItem& item : category.items) {
      quantities[item.kindDescription] += item.quantity;
    }
  }
  // One plant a line, named after the model; the templates count nowhere.
  EXPECT_FLOAT_EQ(quantities[QStringLiteral("Rose")], 3.0f);
  EXPECT_FLOAT_EQ(quantities[QStringLiteral("Butterfly Bush")],
                  static_cast<float>(fill->GetPlants().size()));
}

// Ground rising one inch per inch eastwards (y = x), met by vertical picks.
class SlopedGround : public Object {
 public:
  static constexpr int kClassId = kClassTerrain;
  SlopedGround(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override {
    return BoundingBox(Point3(-1000, -1000, -1000), Point3(1000, 1000, 1000));
  }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  // Handles vertical picks only: x and z are taken from the origin and the ray's sideways
  // direction is ignored. The ground's height there equals x, so a pick from (40, 100, 0) going
  // down with y = -1 has t = (40 - 100) / -1 = 60 and hits (40, 40, 0). A level ray is left out
  // before the division, and a negative t means the ground lies behind the origin.
  void HitTest(PickContext& context) override {
    if (!context.Accepts(this) || context.direction.y == 0.0f) return;
    const Point3& o = context.origin;
    const float t = (o.x - o.y) / context.direction.y;
    if (t < 0.0f) return;
    context.ReportHit(this, Point3(o.x, o.x, o.z), Point3(0, 1, 0), t, -1, 0);
  }
};

TEST_F(PlantRowTest, OnASlopeThePlantsAreEvenlySpacedInPlanToTheLinesEnd) {
  plantset::ObjectPickServices picks;
  // Static because the registry is given its address and belongs to the fixture, which outlives
  // this function's locals.
  static ClassCreator<SlopedGround> groundCreator;
  registry.Register(&groundCreator);
  auto* ground = Make<SlopedGround>();
  ground->SetFlags(kObjectGroundSurface, true);
  // The ground has to be in the scene before the row is made, since the row's line takes its
  // heights from it.
  scene->AddObject(*ground, true);

  PlantRow* row = MakeRow({Point3(0, 0, 0), Point3(100, 0, 0)}, false, 5);
  // The line lies on the slope: 100 inches in plan, about 141 along it.
  ASSERT_NEAR(row->GetShape()->outline.points.back().y, 100.0f, 0.5f);
  // Spacing comes from the length in plan, 100 / 4 = 25. Measured along the slope it would be
  // about 141 / 4 = 35, and the plants would not land at x = 0, 25, 50, 75 and 100.
  EXPECT_NEAR(row->GetSpacing(), 25.0f, 1e-3f);
  const std::vector<Point2> got = PlanPositions(*row);
  ASSERT_EQ(got.size(), 5u);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, 25.0f * static_cast<float>(i), 0.01f) << "plant " << i;
  }
}

TEST_F(PlantRowTest, NewRowsAndFillsTakeTheAddToolsOptions) {
  // The options panel edits the classes' default lists.
  PropRecordList& rowOptions = PlantRow::ClassPropList();
  PropRecordList& fillOptions = PlantFill::ClassPropList();
  // The default lists belong to the classes and outlast this test, so the old values are kept and
  // put back for the tests that run after it.
  const QString count = rowOptions.GetString(PlantRow::kPropNumPlants, QString());
  const QString maximum = fillOptions.GetString(PlantFill::kPropMaxPlants, QString());
  const QString seed = fillOptions.GetString(PlantFill::kPropSeed, QString());
  rowOptions.SetValue(PlantRow::kPropNumPlants, QStringLiteral("4"));
  fillOptions.SetValue(PlantFill::kPropMaxPlants, QStringLiteral("7"));
  fillOptions.SetValue(PlantFill::kPropSeed, QStringLiteral("33"));

  // Built with InitFromPoints directly, with no count or seed passed in, so the values checked
  // below can only come from the options.
  auto* row = Make<PlantRow>();
  row->InitFromPoints({Point3(0, 0, 0), Point3(100, 0, 0)}, {0, 0}, false);
  auto* fill = Make<PlantFill>();
  fill->InitFromPoints(plantset::Rectangle(0, 0, 200, 200), std::vector<int32_t>(4, 0));

  // The defaults are restored before the checks; the row and the fill keep the values they were
  // made with.
  rowOptions.SetValue(PlantRow::kPropNumPlants, count);
  fillOptions.SetValue(PlantFill::kPropMaxPlants, maximum);
  fillOptions.SetValue(PlantFill::kPropSeed, seed);

  EXPECT_EQ(row->GetNumPlants(), 4);
  EXPECT_EQ(row->GetPlants().size(), 4u);
  EXPECT_EQ(fill->GetMaxPlants(), 7);
  EXPECT_EQ(fill->GetRandomSeed(), 33);
  // Seven is an upper limit for the fill, whereas the row above must have exactly its four plants.
  EXPECT_LE(fill->GetPlants().size(), 7u);
}

}  // namespace
