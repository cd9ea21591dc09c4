// The deck as the materials list, the picking code, the renderer's material
// binding and the scene's accent notices see it, over a recording maker.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <vector>

#include "core/objectmaterial.h"
#include "geometry/attachedmeshes.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/planoutline.h"
#include "geometry/shape.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/deckbody.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/sceneobjectlist.h"
#include "support/materialbindings.h"
#include "support/savedalone.h"
#include "support/scenecmdfixture.h"
#include "support/viewrenderer.h"
#include "util/materialslist.h"

namespace {

// A deck maker without meshes: the model is a token, builds report what
// the test sets, and picking the model finds a hit at a set distance.
class RecordingDeckMaker : public DeckBodyMaker {
 public:
  // Installs itself as the deck maker and keeps the one it replaced, which the destructor puts
  // back. The recorder therefore has to outlive every build the test wants counted.
  RecordingDeckMaker() : previous_(SetMaker<DeckBodyMaker>(this)) {}
  ~RecordingDeckMaker() override { SetMaker<DeckBodyMaker>(previous_); }

  // Every deck gets the same non-null address. It is a token and not a Model, so nothing may read
  // through it, and ReleaseModel has nothing to free.
  Model* TakeModel(const QString&) override { return reinterpret_cast<Model*>(&token_); }
  void ReleaseModel(Model*) override {}
  FillMesh* CreateFill() override { return nullptr; }
  void DeleteFill(FillMesh*) override {}
  // Makes nothing: it counts the call as a full or a surface build and hands back whatever the
  // test left in result. Tests zero a counter just before the step they measure.
  DeckBuildResult Build(Deck&, Model&, bool full) override {
    (full ? fullBuilds : surfaceBuilds)++;
    return result;
  }
  // The parts are the addresses of three plain ints. SetPartVisible recognises a part by comparing
  // addresses, so the ints' values play no role.
  DeckModelParts FindParts(Model&) override {
    DeckModelParts parts;
    parts.top = &top;
    parts.body = &body;
    parts.frame = &frame;
    return parts;
  }
  void SetPartVisible(void* part, bool visible) override {
    if (part == &body) bodyShown = visible;
    if (part == &frame) frameShown = visible;
    if (part == &top) topShown = visible;
  }
  void BuildFill(FillMesh&, const std::vector<Point3>&, bool) override {}
  bool GetModelBounds(Model&, BoundingBox& out) override {
    out = modelBox;
    return true;
  }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  // The pick is counted even when no hit follows, so a test can tell "the model was not asked"
  // from "the model was missed". A hit is placed along the ray: from y 200 straight down, a
  // distance of 50 gives y 150.
  void PickModel(Model&, PickContext& context, Object& owner) override {
    ++modelPicks;
    if (modelHitDistance > 0.0f)
      context.ReportHit(&owner, context.origin + context.direction * modelHitDistance,
                        Point3(0, 1, 0), modelHitDistance, 3, 0);
  }
  void AddToRenderBatch(Model&, RenderBatch&) override {}
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}
  void CollectResources(Deck&, Model&, std::vector<Resource*>&) override {}
  // The material pointer stands for its part id.
  int PartIdOf(const RenderMaterial& material) const override {
    return static_cast<int>(reinterpret_cast<intptr_t>(&material));
  }
  Model* TakeBalusterModel(const QString&) override { return nullptr; }
  std::unique_ptr<AccessoryMaterials> CreateMaterials() override { return nullptr; }
  QString CapName(int) override { return QString(); }
  int FindCap(const QString&) override { return 0; }
  QString CapNamesText() override { return QString(); }
  QString TrimName(int) override { return QString(); }
  int FindTrim(const QString&) override { return 0; }
  QString TrimNamesText() override { return QString(); }
  QString TopRailNamesText() override { return QString(); }
  QString BottomRailNamesText() override { return QString(); }
  // Hands over the areas whose id was asked for, in the order the test listed them. Two entries
  // with the same id both go out, so adding them up is left to the caller.
  void CollectSurfaceAreas(Model&, const std::vector<int>& ids,
                           std::vector<DeckSurfaceArea>& out) override {
    for (const DeckSurfaceArea& area : areas)
      if (std::find(ids.begin(), ids.end(), area.id) != ids.end()) out.push_back(area);
  }
  // Fails when either index is past its count and then leaves both names untouched. Names count
  // from one, so index 0 gives "Top 1"; with topProfiles at 0 even index 0 fails.
  bool GetRailProfileNames(int topIndex, int bottomIndex, QString& top,
                           QString& bottom) override {
    if (topIndex >= topProfiles || bottomIndex >= bottomProfiles) return false;
    top = QStringLiteral("Top %1").arg(topIndex + 1);
    bottom = QStringLiteral("Bottom %1").arg(bottomIndex + 1);
    return true;
  }

  // Returned by every build until changed, so a test sets it before the step that builds.
  DeckBuildResult result;
  // The model's parts and whether each is shown.
  int top = 0, body = 0, frame = 0;
  bool topShown = true, bodyShown = true, frameShown = true;
  // Matches the 120 by 96 outline that AddDeck draws; a test that needs the box and the outline to
  // differ changes it and rebuilds.
  BoundingBox modelBox{Point3(0, 0, 0), Point3(120, 40, 96)};
  std::vector<DeckSurfaceArea> areas;
  int topProfiles = 2;
  int bottomProfiles = 2;
  // Zero or less means that picking the model reports no hit.
  float modelHitDistance = 0.0f;
  int fullBuilds = 0;
  int surfaceBuilds = 0;
  int modelPicks = 0;

 private:
  int token_ = 0;
  DeckBodyMaker* previous_;
};

// An accent object (a paving shape) with bounds of its own.
class AccentStandIn : public Object {
 public:
  // The box is fixed at construction and SetMatrix does nothing, so a test places an accent by
  // choosing its box.
  AccentStandIn(int id, const BoundingBox& box) : Object(id, 1), box_(box) {}
  int GetClassId() const override { return kClassAccentShape; }
  BoundingBox GetBounds() const override { return box_; }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}

 private:
  BoundingBox box_;
};

// The maker is a member, so it is constructed before the constructor's body runs. StartScene and
// everything after it therefore already find the recording maker installed.
class DeckDrawTest : public SceneCommandTest {
 protected:
  DeckDrawTest() { StartScene({GetCreatorDeck()}); }

  // A 120 x 96 deck with every edge railed, 30 above flat ground.
  Deck* AddDeck() {
    // Takes the deck from creation to a built object in the scene. Of the maker's result it sets
    // surfaceAbove alone, so railing lengths and skirting areas that a test set beforehand still
    // reach the build.
    auto* deck = static_cast<Deck*>(table.CreateControl(kClassDeck));
    Shape shape;
    const std::vector<Point3> corners{Point3(0, 0, 0), Point3(120, 0, 0), Point3(120, 0, 96),
                                      Point3(0, 0, 96)};
    shape.SetFromPoints(Matrix4(), corners, std::vector<int32_t>(corners.size(), kPointLine),
                        true);
    deck->SetStyleName(QString());
    deck->SetProp(Deck::kPropElevation, QStringLiteral("30"));
    // Has to be in place before the deck is first built. With the elevation of 30 it puts the
    // decking at y 30, the height the plan picks expect to meet.
    maker.result.surfaceAbove = 0.0f;  // flat ground at 0
    deck->InitFromShape(shape, kClassCadShape, nullptr);
    scene->AddObject(*deck, true);
    return deck;
  }

  struct Line {
    QString item;
    QString source;
    float quantity;
  };
  // Flattens the scene's list into lines, in the list's own order, and checks on the way that each
  // stands under "Building". The whole scene is listed, so a deck left from an earlier case would
  // add its lines too.
  std::vector<Line> MaterialsLines() {
    MaterialsList list;
    scene->Materials().BuildMaterialsList(list, false, true);
    std::vector<Line> lines;
    for (const MaterialsCategory& category : list.Categories())
      for (const MaterialsItem& item : category.items) {
        EXPECT_EQ(category.name, QStringLiteral("Building"));
        lines.push_back({item.kindDescription, item.source, item.quantity});
      }
    return lines;
  }

  RecordingDeckMaker maker;
};

// A deck read for an opened design leaves its build to the open's update
// pass (which comes after the house and the ground it meets are in place)
// and is built there once; it ends as a deck read any other way (and built
// as it is read) does.
TEST_F(DeckDrawTest, ADeckReadForAnOpenIsBuiltOnceByTheUpdate) {
  Deck* source = AddDeck();
  DynMemStream memory;
  SaveAlone(source, memory);
  // Each case reads the same saved deck into a list of its own with the build count back at zero,
  // so the count covers that one read and its update.
  for (const ReadCase& c : kReadCases) {
    SceneObjectList loaded;
    maker.fullBuilds = 0;
    auto* deck = static_cast<Deck*>(ReadAlone(memory, loaded, c.opening));
    ASSERT_NE(deck, nullptr) << c.name;
    EXPECT_EQ(maker.fullBuilds, c.buildsWhenRead) << c.name;
    EXPECT_EQ(deck->NeedsRebuild(), c.opening) << c.name;
    // The count is not reset between the read and the update. The total must be one in both cases,
    // so a deck that was built while read and then built again here would show as 2.
    loaded.UpdateAll();
    EXPECT_EQ(maker.fullBuilds, 1) << c.name;
    EXPECT_FALSE(deck->NeedsRebuild()) << c.name;
    const BoundingBox built = deck->GetBounds();
    const BoundingBox expected = source->GetBounds();
    EXPECT_EQ(built.min, expected.min) << c.name;
    EXPECT_EQ(built.max, expected.max) << c.name;
    loaded.DeleteAll();
  }
}

TEST_F(DeckDrawTest, MaterialsListLines) {
  struct Case {
    const char* name;
    float railing;
    float skirting;
    int topProfiles;
    // In sorted order, because the items found are sorted before they are compared.
    std::vector<QString> items;
  };
  const std::vector<Case> cases = {
      {"decking, accents, railing and skirting", 432.0f, 600.0f, 2,
       {"Deck", "Deck Accent", "Deck Railing", "Deck Skirting"}},
      {"no railing", 0.0f, 600.0f, 2, {"Deck", "Deck Accent", "Deck Skirting"}},
      {"a top rail index past its profile set", 432.0f, 0.0f, 0, {"Deck", "Deck Accent"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    maker.result.railingLength = c.railing;
    maker.result.skirtingArea = c.skirting;
    // With no top profiles the lookup of the rail names fails, and the railing line is expected to
    // drop out although the railing is 432 long.
    maker.topProfiles = c.topProfiles;
    // The decking is 120 x 96 = 11520, and the accent flagged as owned by an object joins it:
    // 11520 + 200 = 11720. The unflagged 150 gets a "Deck Accent" line with its own texture. The
    // entry of area 0 must give no line, or the source check on "Deck Accent" would meet
    // empty.jpg.
    maker.areas = {
        {Deck::kPartDecking, 11520.0f, false, QStringLiteral("wood8.jpg")},
        // An accent surface owned by a scene object counts as decking.
        {30, 200.0f, true, QStringLiteral("brick.jpg")},
        {39, 150.0f, false, QStringLiteral("stone.jpg")},
        {30, 0.0f, false, QStringLiteral("empty.jpg")},
    };
    Deck* deck = AddDeck();
    std::vector<QString> items;
    for (const Line& line : MaterialsLines()) {
      items.push_back(line.item);
      if (line.item == QStringLiteral("Deck")) {
        EXPECT_FLOAT_EQ(line.quantity, 11520.0f + 200.0f);
      } else if (line.item == QStringLiteral("Deck Accent")) {
        EXPECT_EQ(line.source, QStringLiteral("stone.jpg"));
        EXPECT_FLOAT_EQ(line.quantity, 150.0f);
      } else if (line.item == QStringLiteral("Deck Railing")) {
        // The rail names come from the maker for index 0 of each set, counted from one.
        EXPECT_EQ(line.source, QStringLiteral("Top: Top 1, Bottom: Bottom 1, Balusters: Metal5"));
        EXPECT_FLOAT_EQ(line.quantity, c.railing);
      } else if (line.item == QStringLiteral("Deck Skirting")) {
        EXPECT_EQ(line.source, deck->GetSkirtingTexture());
        EXPECT_FLOAT_EQ(line.quantity, c.skirting);
      }
    }
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, c.items);
    // The next case adds its own deck and lists the whole scene, so this one has to go first.
    scene->DeleteObject(*deck, true);
  }
}

TEST_F(DeckDrawTest, PlanPicksMeetTheDeckingInsideTheOutlineOnly) {
  Deck* deck = AddDeck();
  // Any pick that reaches the model now reports a hit, so a case that must not use the model
  // cannot pass just because the model was missed.
  maker.modelHitDistance = 50.0f;
  struct Case {
    const char* name;
    int viewKind;
    Point3 at;  // where a vertical ray comes down
    bool hit;
    float hitY;
    bool model;
  };
  const std::vector<Case> cases = {
      {"plan, inside", 2, Point3(60, 0, 48), true, 30.0f, false},
      {"plan, outside the outline though inside the box", 7, Point3(119.5f, 0, 96.5f), false, 0,
       false},
      {"the plan kind that picks the model", 8, Point3(60, 0, 48), true, 200.0f - 50.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One unit wider than the outline in x and z, with the deck rebuilt afterwards. The ray at z
    // 96.5 then falls inside the box, which ends at 97, but beyond the outline, which ends at 96.
    maker.modelBox = BoundingBox(Point3(0, 0, 0), Point3(121, 40, 97));
    deck->Rebuild();
    maker.modelPicks = 0;
    PickContext context;
    // The ray runs down from y 200 to y -100. Meeting the decking gives y 30; meeting the model
    // gives 200 - 50 = 150, so the height tells which of the two was hit.
    context.Init(Point3(c.at.x, 200, c.at.z), Point3(c.at.x, -100, c.at.z),
                 PickContext::kFiltered, nullptr, nullptr,
                 nullptr, c.viewKind);
    deck->HitTest(context);
    EXPECT_EQ(context.hitObject == deck, c.hit);
    if (c.hit) EXPECT_NEAR(context.hitPoint.y, c.hitY, 0.001f);
    EXPECT_EQ(maker.modelPicks > 0, c.model);
  }
}

TEST_F(DeckDrawTest, EachPartIdBindsItsDeckMaterial) {
  MaterialBindings recorder;
  Deck* deck = AddDeck();
  struct Case {
    int id;
    bool defaultFascia;
    const ObjectMaterial* expected;
  };
  // The fascia appears twice because its material depends on the flag: the decking's main material
  // when the default is on, its own when off. A null means that the deck must bind nothing at all
  // for that part.
  const std::vector<Case> cases = {
      {Deck::kPartDecking, true, &deck->GetBoardsMaterial()},
      {Deck::kPartDeckingAlias, true, &deck->GetBoardsMaterial()},
      {Deck::kPartDeckingMaterial, true, &deck->GetDeckingMaterial().GetMainMaterial()},
      {Deck::kPartDeckingMaterialAlias2, true, &deck->GetDeckingMaterial().GetMainMaterial()},
      {Deck::kPartSkirting, true, &deck->GetSkirtingMaterial()},
      {Deck::kPartFascia, true, &deck->GetDeckingMaterial().GetMainMaterial()},
      {Deck::kPartFascia, false, &deck->GetFasciaMaterial()},
      {Deck::kPartSkirtingTrim, true, nullptr},
      {Deck::kPartRailing, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Set for every case, since all of them share one deck and would otherwise inherit the flag of
    // the case before.
    deck->SetProp(Deck::kPropDefaultFascia, c.defaultFascia ? QStringLiteral("1")
                                                            : QStringLiteral("0"));
    // Cleared after the property edit, so that what is recorded comes from the bind below alone.
    recorder.bound.clear();
    // Neither the state nor the material is read here: the recorder takes
    // the bind, and the maker reads the part id off the material pointer.
    alignas(16) static char state[16];
    deck->BindPartMaterial(reinterpret_cast<ShaderState*>(state), reinterpret_cast<const RenderMaterial*>(
                                       static_cast<intptr_t>(c.id)));
    if (c.expected) {
      ASSERT_EQ(recorder.bound.size(), 1u);
      EXPECT_EQ(recorder.bound[0], c.expected);
    } else {
      EXPECT_TRUE(recorder.bound.empty());
    }
  }
}

TEST_F(DeckDrawTest, ThePlanViewWithTheDeckingsOwnAppearanceDrawsTheSurfaceAlone) {
  struct Case {
    const char* name;
    int view;
    bool customView;
    bool hideDecking;
    bool bodyAndFrame;
  };
  // The body and frame are hidden when three things hold together: the plan view, a custom plan
  // appearance and decking that is not hidden. Each of the other rows breaks exactly one of them.
  const std::vector<Case> cases = {
      {"plan view, own plan appearance", kObjectViewPlan, true, false, false},
      {"plan view, hidden decking", kObjectViewPlan, true, true, true},
      {"plan view, the texture's appearance", kObjectViewPlan, false, false, true},
      {"perspective view", kObjectViewPerspective, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Deck* deck = AddDeck();
    {
      // The decking's plan appearance as a design gives it.
      DynMemStream memory;
      memory.WriteLine(QStringLiteral("PlanView=1"));
      memory.WriteLine(QStringLiteral("CustomView=%1").arg(c.customView ? 1 : 0));
      // Without going back to the start the reader would begin after the last line and find
      // neither key.
      memory.Rewind();
      PersistStream reader(&memory, true, false);
      deck->GetDeckingMaterial().Load(reader);
    }
    deck->SetProp(Deck::kPropHideDecking, c.hideDecking ? QStringLiteral("1") : QStringLiteral("0"));
    deck->Rebuild();
    ViewRenderer renderer(c.view);
    bool bodyShown = false, frameShown = false;
    // Visibility is noted at the moment the model is drawn. The deck shows its parts again
    // afterwards, so reading the maker's flags after the draw would give true in every case.
    renderer.onModelDraw = [&](Model&) {
      bodyShown = maker.bodyShown;
      frameShown = maker.frameShown;
    };
    alignas(16) static char context[16];
    deck->DrawOnTerrain(*reinterpret_cast<RenderContext*>(context), false);
    // Checked before the noted flags, which start as false: a draw that never happened would
    // otherwise pass for hidden parts in the first case.
    ASSERT_EQ(renderer.modelDraws, 1);
    EXPECT_EQ(bodyShown, c.bodyAndFrame);
    EXPECT_EQ(frameShown, c.bodyAndFrame);
    // Shown again after the draw.
    EXPECT_TRUE(maker.bodyShown);
    EXPECT_TRUE(maker.frameShown);
    scene->DeleteObject(*deck, true);
  }
}

TEST_F(DeckDrawTest, AccentChangesOverTheDeckRegatherTheDecking) {
  Deck* deck = AddDeck();
  // Inside the deck's 120 by 96 in x and z, while the other box starts at 500. The hidden accent
  // shares this box, so its flag is all that sets it apart from the one that counts.
  BoundingBox over(Point3(10, 0, 10), Point3(50, 2, 40));
  BoundingBox away(Point3(500, 0, 500), Point3(600, 2, 600));
  AccentStandIn onDeck(901, over);
  AccentStandIn farAway(902, away);
  AccentStandIn hidden(903, over);
  hidden.SetFlags(kObjectHidden, true);
  const int code = MakeNotifyCode(Scene::kClassId, Scene::kEventGroundObjectChanged);

  deck->OnNotify(scene, code, &farAway, 4);
  deck->OnNotify(scene, code, &hidden, 4);
  EXPECT_FALSE(deck->GetAccentFlag()) << "neither lies on the deck";
  deck->OnNotify(scene, code, &onDeck, 4);
  EXPECT_TRUE(deck->GetAccentFlag());
  maker.surfaceBuilds = 0;
  // Drops the flag, and remakes the surface when there are merged accents to take out. The
  // contributor list is empty here, so the flag goes without a build.
  deck->ClearTransientFlags();
  EXPECT_FALSE(deck->GetAccentFlag());
  EXPECT_EQ(maker.surfaceBuilds, 0) << "nothing was merged, so nothing to take out";

  // An accent merged before and moved away: the decking is made again
  // once, without it.
  deck->AccentContributors().push_back(farAway.GetRef());
  deck->OnNotify(scene, code, &farAway, 4);
  EXPECT_TRUE(deck->GetAccentFlag());
  deck->ClearTransientFlags();
  EXPECT_EQ(maker.surfaceBuilds, 1);
  EXPECT_TRUE(deck->AccentContributors().empty());
  // The first call emptied the list and dropped the flag, so a repeat must not build again.
  deck->ClearTransientFlags();
  EXPECT_EQ(maker.surfaceBuilds, 1);
}

// Records what the deck asks of the accent gathering; every call takes
// in the accent given (when set), as the gathering does for one lying on
// the decking.
class RecordingGatherer : public AttachedMeshGatherer {
 public:
  RecordingGatherer() : previous_(SetAttachedMeshGatherer(this)) {}
  ~RecordingGatherer() override { SetAttachedMeshGatherer(previous_); }

  // Notes what it was asked, then adds the accent unless none is set or it is already listed. True
  // means that the list grew; a repeated accent gives false and is not added twice.
  bool GatherIntoPart(Object&, Model&, const QString& partName,
                      const std::vector<const PlanOutline*>& solids, const BoundingBox& box,
                      float height, std::vector<ControlRef>& accents) override {
    ++gathers;
    part = partName;
    lastBox = box;
    lastHeight = height;
    solidCount = solids.size();
    // The point (60, 48) is the middle of the deck and (200, 48) lies past its edge at x 120.
    // Holding the first and not the second shows that the solid keeps the inside and not the
    // outside.
    insideKept = !solids.empty() && solids[0] && solids[0]->Contains(60, 48) &&
                 !solids[0]->Contains(200, 48);
    // Taken before the accent is added, so 0 shows that the deck emptied its list before gathering
    // again.
    listedBefore = accents.size();
    if (!accent || std::find(accents.begin(), accents.end(), accent->GetRef()) != accents.end())
      return false;
    accents.push_back(accent->GetRef());
    return true;
  }

  // Not owned; the test keeps it alive for as long as the gatherer may be called. Null means that
  // nothing is taken in.
  Object* accent = nullptr;
  int gathers = 0;
  QString part;
  BoundingBox lastBox;
  float lastHeight = 0.0f;
  size_t solidCount = 0;
  bool insideKept = false;
  size_t listedBefore = 0;

 private:
  AttachedMeshGatherer* previous_;
};

TEST_F(DeckDrawTest, AccentsAreGatheredIntoTheDeckingAfterEveryRebuild) {
  // Made before the deck, since the deck's first build already gathers.
  RecordingGatherer gatherer;
  // From y 29 to 31, so the box spans the decking at 30.
  BoundingBox over(Point3(10, 29, 10), Point3(50, 31, 40));
  AccentStandIn onDeck(904, over);
  gatherer.accent = &onDeck;
  Deck* deck = AddDeck();
  ASSERT_GE(gatherer.gathers, 1) << "the first build gathers";
  EXPECT_EQ(gatherer.part, QStringLiteral("top"));
  EXPECT_EQ(gatherer.solidCount, 1u);
  EXPECT_TRUE(gatherer.insideKept) << "the solid keeps the decking's inside";
  EXPECT_FLOAT_EQ(gatherer.lastHeight, deck->GetSurfaceHeight());
  EXPECT_EQ(gatherer.lastBox.min.x, deck->GetBounds().min.x);
  EXPECT_EQ(gatherer.lastBox.max.y, deck->GetBounds().max.y);
  ASSERT_EQ(deck->AccentContributors().size(), 1u);

  // A full rebuild makes plain decking: the accent is gathered into it
  // again at once, from an empty list, and with no second surface build.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Compared as a difference, because building the deck may have gathered more than once; each
    // rebuild must then add exactly one.
    const int gathers = gatherer.gathers;
    maker.surfaceBuilds = 0;
    deck->Rebuild();
    EXPECT_EQ(gatherer.gathers, gathers + 1);
    EXPECT_EQ(gatherer.listedBefore, 0u);
    EXPECT_EQ(deck->AccentContributors().size(), 1u);
    EXPECT_EQ(maker.surfaceBuilds, 0);
  }

  // A regather after a change puts the plain decking back first.
  deck->SetAccentFlag(true);
  maker.surfaceBuilds = 0;
  deck->ClearTransientFlags();
  EXPECT_EQ(maker.surfaceBuilds, 1);
  EXPECT_EQ(gatherer.listedBefore, 0u);
  EXPECT_EQ(deck->AccentContributors().size(), 1u);
  // The deck goes while the accent it lists and the gatherer still exist, as both are locals that
  // end with the test.
  scene->DeleteObject(*deck, true);
}

}  // namespace
