// Patios and decks carrying accents through the rendering layer's meshes:
// the accent's pieces cut into the "top" part with the accent's materials,
// kept through rebuilds, and listed in the materials list as the
// support's accent lines.
#include "render/attachedmeshes.h"

#include <gtest/gtest.h>

#include <QString>
#include <map>
#include <vector>

#include "geometry/attachedmeshes.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/deckbody.h"
#include "objects/paving/accent.h"
#include "objects/paving/accentbody.h"
#include "objects/paving/patio.h"
#include "objects/paving/patiobody.h"
#include "render/bodies/accent_maker.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/deck_maker.h"
#include "render/mesh.h"
#include "render/meshpick.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "support/scenecmdfixture.h"
#include "support/squareaccent.h"
#include "util/materialslist.h"

namespace {

// Runs patios and decks through the real body makers on a null device and measures what an accent
// does to their meshes. SetUp swaps the global device, makers and mesh gatherer for the test's
// own, and TearDown puts the earlier ones back. A test adds a support and an accent, calls
// LateStep to have the accent cut in, then reads areas from the "top" part and, in two of the
// tests, the materials list. Moves and rebuilds follow, each with another LateStep before the next
// measurement.
class SupportAccentsRenderTest : public SceneCommandTest {
 protected:
  SupportAccentsRenderTest() {
    StartScene({GetCreatorPatio(), GetCreatorAccentShape(), GetCreatorDeck()});
  }
  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    // Setting null hands back the maker installed so far and leaves the slot empty for the
    // registration below; the returned pointer is kept for TearDown.
    previousPatio_ = SetMaker<PatioBodyMaker>(nullptr);
    previousDeck_ = SetMaker<DeckBodyMaker>(nullptr);
    previousAccent_ = SetMaker<AccentBodyMaker>(nullptr);
    previousGatherer_ = SetAttachedMeshGatherer(nullptr);
    RegisterBodyMaker<PatioBodyMaker>();
    RegisterBodyMaker<DeckBodyMaker>();
    RegisterBodyMaker<AccentBodyMaker>();
    RegisterAttachedMeshes();
  }
  void TearDown() override {
    // The base goes first, while this test's device, makers and gatherer are still installed. The
    // rest undoes SetUp in reverse, and the earlier makers return only after the test's own are
    // unregistered.
    SceneCommandTest::TearDown();
    UnregisterAttachedMeshes();
    UnregisterBodyMaker<AccentBodyMaker>();
    UnregisterBodyMaker<DeckBodyMaker>();
    UnregisterBodyMaker<PatioBodyMaker>();
    SetAttachedMeshGatherer(previousGatherer_);
    SetMaker<AccentBodyMaker>(previousAccent_);
    SetMaker<DeckBodyMaker>(previousDeck_);
    SetMaker<PatioBodyMaker>(previousPatio_);
    SetDevice(previousDevice_);
  }

  AccentShape* AddAccent(float x0, float z0, float side) {
    return AddSquareAccent(table, *scene, x0, z0, side);
  }

  // Needed after an accent is added or moved, or its support rebuilt, before areas are measured
  // again.
  void LateStep() { scene->GetObjectList().ClearTransientFlags(); }

  // A 120-inch square patio without coping, added to the scene.
  Patio* AddPlainPatio() {
    auto* patio = static_cast<Patio*>(table.CreateControl(kClassPatio));
    const std::vector<Point3> points = SquareCorners(0, 0, 120);
    PatioSettings settings;
    // Without coping the whole square is paving, so the tests can expect 120 * 120 = 14400 square
    // inches.
    settings.copingType = Patio::kCopingNone;
    patio->InitFromPoints(points, LineKinds(points.size()), settings);
    scene->AddObject(*patio, true);
    return patio;
  }

  // The plan areas of the top part's upward faces by part id.
  static std::map<int, float> TopAreas(Model& model) {
    // A model without a "top" part gives an empty map, which reads as zero for every id.
    std::map<int, float> areas;
    Part* top = model.FindPart(QStringLiteral("top"));
    if (!top) return areas;
    std::vector<MaterialsListEntry> entries;
    // Meshes add their areas to entries prepared beforehand, so a part id left out of this list
    // would read as zero whatever the meshes hold.
    for (int id : {27, 30, 39, 7}) entries.push_back(MaterialsListEntry{id, 0, {}});
    for (const Mesh* mesh : top->Meshes()) mesh->AddToMaterialsList(entries, Matrix4());
    for (const MaterialsListEntry& entry : entries)
      for (const MaterialsListArea& area : entry.areas) areas[entry.materialId] += area.area;
    return areas;
  }

  // The materials list's lines: item -> (source, quantity).
  std::map<QString, std::pair<QString, float>> MaterialsLineKinds() {
    MaterialsList list;
    scene->Materials().BuildMaterialsList(list, false, true);
    std::map<QString, std::pair<QString, float>> lines;
    for (const MaterialsCategory& category : list.Categories())
      for (const MaterialsItem& item : category.items) {
        // A new line starts at quantity zero. Items of the same kind add up across categories,
        // while the source is that of the last one met.
        auto& line = lines[item.kindDescription];
        line.first = item.source;
        line.second += item.quantity;
      }
    return lines;
  }

  // The global device points at this member from SetUp on, so TearDown has to restore the earlier
  // one before the fixture is destroyed.
  NullDevice device_;
  Device* previousDevice_ = nullptr;
  PatioBodyMaker* previousPatio_ = nullptr;
  DeckBodyMaker* previousDeck_ = nullptr;
  AccentBodyMaker* previousAccent_ = nullptr;
  AttachedMeshGatherer* previousGatherer_ = nullptr;
};

TEST_F(SupportAccentsRenderTest, APatioCutsTheAccentIntoItsPavingMeshes) {
  Patio* patio = AddPlainPatio();
  ASSERT_NE(patio->GetModel(), nullptr);
  const float plain = TopAreas(*patio->GetModel())[Patio::kPavingPart];
  ASSERT_NEAR(plain, 14400.0f, 0.5f);

  // Covers x 30 to 50 and z 40 to 60, wholly inside the patio, so exactly 20 * 20 = 400 leaves the
  // paving.
  AccentShape* accent = AddAccent(30, 40, 20);
  LateStep();
  // Round 0 measures the first cut, rounds 1 and 2 the rebuilds at heights 3 and 4 set at the end
  // of the round before.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::map<int, float> areas = TopAreas(*patio->GetModel());
    EXPECT_NEAR(areas[Patio::kPavingPart], plain - 400.0f, 0.5f);
    EXPECT_NEAR(areas[AccentSurface::kFillPart], 400.0f, 0.5f);
    Part* top = patio->GetModel()->FindPart(QStringLiteral("top"));
    ASSERT_NE(top, nullptr);
    for (const Mesh* mesh : top->Meshes()) {
      if (mesh->Material().RenderClass() != AccentSurface::kFillPart) continue;
      // The piece sits in the patio's model, yet its material belongs to the accent. Its top must
      // follow the patio's height as that changes.
      EXPECT_EQ(mesh->Material().Owner(), accent->GetRef());
      EXPECT_NEAR(mesh->Bounds().max.y, patio->GetTop(), 1e-3f);
    }
    const auto lines = MaterialsLineKinds();
    // Stops here if the line is missing, since at() below would throw.
    ASSERT_TRUE(lines.count(QStringLiteral("Patio Accent")));
    EXPECT_EQ(lines.at(QStringLiteral("Patio Accent")).first,
              accent->GetMaterial().GetMainMaterial().GetTextureName());
    EXPECT_NEAR(lines.at(QStringLiteral("Patio Accent")).second, 400.0f, 0.5f);
    EXPECT_NEAR(lines.at(QStringLiteral("Patio")).second, plain - 400.0f, 0.5f);
    EXPECT_FALSE(lines.count(QStringLiteral("Accent"))) << "a carried accent lists nothing itself";
    // A rebuild makes the paving anew; the accent stays cut in.
    patio->SetProp(Patio::kPropHeight, QStringLiteral("%1").arg(3 + round));
    LateStep();
  }
}

TEST_F(SupportAccentsRenderTest, AnAccentMovedAboutLeavesThePlainPavingWhereItWas) {
  Patio* patio = AddPlainPatio();
  ASSERT_NE(patio->GetModel(), nullptr);
  const float plain = TopAreas(*patio->GetModel())[Patio::kPavingPart];
  ASSERT_NEAR(plain, 14400.0f, 0.5f);

  // Each move takes the accent out of the paving and cuts it in anew
  // without a rebuild of the patio between; the last leaves the patio.
  struct Step {
    float x;
    // Accent area expected inside the patio, in square inches.
    float inset;
  };
  AccentShape* accent = AddAccent(30, 40, 20);
  LateStep();
  // Offsets count from the accent's first place, not from the previous step: -30 puts it at x 0 to
  // 20, flush with the patio's edge, and 1000 takes it clear of the patio.
  for (const Step& step : {Step{20, 400}, Step{-30, 400}, Step{40, 400}, Step{1000, 0}}) {
    SCOPED_TRACE(step.x);
    accent->SetMatrix(Matrix4::Translation(step.x, 0, 0));
    LateStep();
    std::map<int, float> areas = TopAreas(*patio->GetModel());
    // Compared with the uncut area each time, so a hole left at an earlier place would show as
    // missing paving.
    EXPECT_NEAR(areas[Patio::kPavingPart], plain - step.inset, 0.5f);
    EXPECT_NEAR(areas[AccentSurface::kFillPart], step.inset, 0.5f);
  }
  // A rebuild after the accent left keeps the paving whole.
  patio->SetProp(Patio::kPropHeight, QStringLiteral("5"));
  LateStep();
  EXPECT_NEAR(TopAreas(*patio->GetModel())[Patio::kPavingPart], plain, 0.5f);
}

TEST_F(SupportAccentsRenderTest, ADeckCarriesTheAccentInItsDecking) {
  auto* deck = static_cast<Deck*>(table.CreateControl(kClassDeck));
  Shape shape;
  shape.SetFromPoints(Matrix4(), SquareCorners(0, 0, 144), LineKinds(4), true);
  deck->SetStyleName(QString());
  deck->SetProp(Deck::kPropElevation, QStringLiteral("30"));
  deck->InitFromShape(shape, kClassDeck, nullptr);
  scene->AddObject(*deck, true);
  ASSERT_NE(deck->GetModel(), nullptr);
  // Tells a missing part from a missing cut, as TopAreas would report zero for both.
  ASSERT_NE(deck->GetModel()->FindPart(QStringLiteral("top")), nullptr);

  AccentShape* accent = AddAccent(30, 40, 20);
  LateStep();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Must stay at one after the rebuild: the accent is neither dropped nor entered twice.
    EXPECT_EQ(deck->AccentContributors().size(), 1u);
    EXPECT_NEAR(TopAreas(*deck->GetModel())[AccentSurface::kFillPart], 400.0f, 0.5f);
    const auto lines = MaterialsLineKinds();
    ASSERT_TRUE(lines.count(QStringLiteral("Deck Accent")));
    EXPECT_EQ(lines.at(QStringLiteral("Deck Accent")).first,
              accent->GetMaterial().GetMainMaterial().GetTextureName());
    EXPECT_NEAR(lines.at(QStringLiteral("Deck Accent")).second, 400.0f, 0.5f);
    deck->Rebuild();
    LateStep();
  }
}

}  // namespace
