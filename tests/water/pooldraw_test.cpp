// The pools' drawing over a recording maker: which pool leads (a hidden
// first pool hands the lead on), the opening marking before the scene's
// objects, which passes draw water, the walkthrough and printing rebuilds
// with the later pools (no water while printing), transparency that leaves
// no water, the floor marked for rebuilding by accent changes, and the
// material each part-material id binds (the plan view's finish rule).

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <vector>

#include "core/classes.h"
#include "core/datastream.h"
#include "core/objectiterator.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "core/viewmaterial.h"
#include "geometry/shape.h"
#include "objects/water/pool.h"
#include "objects/water/poolbody.h"
#include "objects/water/poollist.h"
#include "support/fakeapp.h"
#include "support/materialbindings.h"
#include "support/stubobjectscene.h"
#include "support/viewrenderer.h"

namespace {

// A maker without meshes: models and bodies are tokens, the shell's
// outlines are the pool's own points, and every water and drawing call is
// recorded.
class DrawMaker : public PoolBodyMaker {
 public:
  DrawMaker() : previous_(SetMaker<PoolBodyMaker>(this)) {}
  ~DrawMaker() override { SetMaker<PoolBodyMaker>(previous_); }

  struct Body {
    bool water = false;
    int sheets = 0;
  };
  struct Mask {
    const Pool* pool;
    bool mark;
  };

  Model* TakeModel(const QString&) override {
    tokens_.push_back(std::make_unique<int>(0));
    return reinterpret_cast<Model*>(tokens_.back().get());
  }
  void ReleaseModel(Model*) override {}
  PoolBody* CreateBody() override {
    bodies_.push_back(std::make_unique<Body>());
    return reinterpret_cast<PoolBody*>(bodies_.back().get());
  }
  void DeleteBody(PoolBody*) override {}
  void BuildShell(Pool&, PoolBody&, Model&, const PoolShellRequest& request,
                  PoolShellResult& result) override {
    result.innerOutline = request.points;
    result.cutOutline = request.points;
    // Infinity edges carry water only in the walkthrough.
    if (request.negEdgeWater != 0) {
      result.edgeLines = edgeLines;
      result.edgeTopLines = edgeTopLines;
      result.edgeBottomLines = edgeBottomLines;
    }
    if (request.measure) {
      result.perimeter = 480.0f;
      result.area = 9000.0f;
      result.perimeterLines = {request.points};
    }
  }
  void BuildWater(Pool&, PoolBody& body, const PoolWaterSetup&) override {
    Of(body).water = true;
  }
  void DeleteWater(PoolBody& body) override { Of(body).water = false; }
  bool HasWater(const PoolBody& body) const override {
    return reinterpret_cast<const Body&>(body).water;
  }
  void DrawHoleMask(Pool& pool, PoolBody&, RenderContext&, bool mark) override {
    masks.push_back({&pool, mark});
  }
  void DrawWater(Pool& pool, PoolBody&, RenderContext&) override { waterDraws.push_back(&pool); }
  int BuildEdgeSheets(Pool& pool, PoolBody& body, const PoolSheetRequest& request) override {
    sheetRequests.push_back({&pool, request});
    Of(body).sheets = static_cast<int>(request.edges.size());
    return Of(body).sheets;
  }
  void DeleteEdgeSheets(PoolBody& body) override { Of(body).sheets = 0; }
  int EdgeSheetCount(const PoolBody& body) const override {
    return reinterpret_cast<const Body&>(body).sheets;
  }
  void DrawEdgeSheets(PoolBody& body, RenderContext&) override {
    sheetDraws += Of(body).sheets;
  }
  PoolPassInfo DescribePass(RenderContext&) override { return pass; }
  void DrawWaterArea(PoolBody&, RenderContext&) override { ++waterAreaDraws; }
  void DrawPlanLine(RenderContext&, const std::vector<Point3>& points, bool closed, int32_t type,
                    float width, int32_t corner, uint32_t colour, float height) override {
    lines.push_back({points.size(), closed, type, width, corner, colour, height});
  }
  // The material pointer stands for its part id.
  int PartIdOf(const RenderMaterial& material) const override {
    return static_cast<int>(reinterpret_cast<intptr_t>(&material));
  }

  struct Line {
    size_t points;
    bool closed;
    int32_t type;
    float width;
    int32_t corner;
    uint32_t colour;
    float height;
  };
  PoolPassInfo pass;
  // The falling edges the shell gives in the walkthrough (fall profile,
  // edge line, outward directions).
  std::vector<std::vector<Point3>> edgeLines;
  std::vector<std::vector<Point3>> edgeTopLines;
  std::vector<std::vector<Point3>> edgeBottomLines;
  struct SheetRequest {
    const Pool* pool;
    PoolSheetRequest request;
  };
  std::vector<SheetRequest> sheetRequests;
  int sheetDraws = 0;
  std::vector<Mask> masks;
  std::vector<Line> lines;
  int waterAreaDraws = 0;
  std::vector<const Pool*> waterDraws;

 private:
  static Body& Of(PoolBody& body) { return reinterpret_cast<Body&>(body); }
  PoolBodyMaker* previous_;
  std::vector<std::unique_ptr<int>> tokens_;
  std::vector<std::unique_ptr<Body>> bodies_;
};

// An accent object with bounds of its own.
class AccentStandIn : public Object {
 public:
  AccentStandIn(int id, const BoundingBox& box) : Object(id, 1), box_(box) {}
  int GetClassId() const override { return kClassAccentShape; }
  BoundingBox GetBounds() const override { return box_; }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}

 private:
  BoundingBox box_;
};

constexpr uint32_t kShownInEveryView = 0x18;

class PoolDrawTest : public ::testing::Test {
 protected:
  PoolDrawTest() { previousArray_ = SetSceneObjectArray(&objects_); }
  ~PoolDrawTest() override {
    SetSceneObjectArray(previousArray_);
    ClearScenePools();
  }

  // A rectangular pool in the scene with its corner at (x, z).
  Pool* AddPool(float x, float z, float width, float depth) {
    auto pool = std::make_unique<Pool>(++nextId_, 1);
    const std::vector<Point3> points{Point3(x, 0, z), Point3(x + width, 0, z),
                                     Point3(x + width, 0, z + depth), Point3(x, 0, z + depth)};
    pool->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine));
    objects_.push_back(pool.get());
    pools_.push_back(std::move(pool));
    GetScenePools(true);
    pools_.back()->UpdateVisibility();
    return pools_.back().get();
  }
  static void Hide(Pool& pool) {
    pool.SetAdvFlags(pool.GetAdvFlags() & ~kShownInEveryView);
    pool.UpdateVisibility();
  }
  RenderContext& Context() { return *reinterpret_cast<RenderContext*>(contextBytes_); }
  void SendRenderPass(Pool& pool) {
    pool.OnNotify(nullptr, MakeNotifyCode(Scene::kClassId, Scene::kEventRenderPass), &Context(),
                  4);
  }

  FakeApp app_;
  StubObjectScene scene_;
  DrawMaker maker_;
  ViewRenderer renderer_{kObjectViewPerspective};
  std::vector<Object*> objects_;
  std::vector<std::unique_ptr<Pool>> pools_;

 private:
  const std::vector<Object*>* previousArray_ = nullptr;
  int nextId_ = 0;
  alignas(16) char contextBytes_[64] = {};
};

TEST_F(PoolDrawTest, TheFirstShownPoolDrawsEveryShownPoolAndAHiddenOneDrawsNothing) {
  scene_.viewKind = kObjectViewPerspective;
  // The larger pool comes first in the list.
  Pool* first = AddPool(0, 0, 300, 200);
  Pool* second = AddPool(400, 0, 100, 100);
  ASSERT_EQ(GetScenePools().front(), first);
  std::vector<Model*> drawn;
  renderer_.onModelDraw = [&](Model& model) { drawn.push_back(&model); };

  second->Draw(&Context());
  EXPECT_TRUE(drawn.empty()) << "only the lead draws";
  first->Draw(&Context());
  EXPECT_EQ(drawn, (std::vector<Model*>{first->GetModel(), second->GetModel()}));

  Hide(*first);
  drawn.clear();
  maker_.masks.clear();
  first->Draw(&Context());
  EXPECT_TRUE(drawn.empty());
  second->Draw(&Context());
  EXPECT_EQ(drawn, (std::vector<Model*>{second->GetModel()}));
  // Its opening is reset before its model is drawn.
  ASSERT_EQ(maker_.masks.size(), 1u);
  EXPECT_EQ(maker_.masks[0].pool, second);
  EXPECT_FALSE(maker_.masks[0].mark);
}

// Before the scene draws its objects the lead marks the opening of every
// shown pool, last pool first, on view, refraction and shadow passes.
TEST_F(PoolDrawTest, TheLeadMarksTheShownPoolsOpeningsBeforeTheSceneDraws) {
  Pool* first = AddPool(0, 0, 300, 200);
  Pool* second = AddPool(400, 0, 100, 100);
  Pool* third = AddPool(600, 0, 50, 50);
  Hide(*second);
  struct Case {
    int kind;
    bool marks;
  };
  for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, true}}) {
    SCOPED_TRACE(c.kind);
    maker_.pass.kind = c.kind;
    maker_.masks.clear();
    for (Pool* pool : {third, second, first}) SendRenderPass(*pool);
    if (!c.marks) {
      EXPECT_TRUE(maker_.masks.empty());
      continue;
    }
    ASSERT_EQ(maker_.masks.size(), 2u);
    EXPECT_EQ(maker_.masks[0].pool, third);
    EXPECT_EQ(maker_.masks[1].pool, first);
    EXPECT_TRUE(maker_.masks[0].mark && maker_.masks[1].mark);
  }
}

// Water is drawn on view passes of the perspective view with the eye above
// it; pictures and prints show it only from the walkthrough.
TEST_F(PoolDrawTest, WaterIsDrawnOnlyOnViewPassesOfThePerspectiveAboveTheWater) {
  Pool* pool = AddPool(0, 0, 300, 200);
  ASSERT_LT(pool->WaterLevel(), 0.0f);
  struct Case {
    const char* name;
    int kind;
    int viewMode;
    bool offscreen;
    bool walkthrough;
    float eye;
    bool water;
  };
  const Case cases[] = {
      {"perspective view", 0, 2, false, false, 60, true},
      {"eye below the water", 0, 2, false, false, pool->WaterLevel() - 1, false},
      {"plan view", 0, 0, false, false, 60, false},
      {"refraction render", 1, 2, false, false, 60, false},
      {"shadow pass", 3, 2, false, false, 60, false},
      {"picture outside the walkthrough", 0, 2, true, false, 60, false},
      {"picture in the walkthrough", 0, 2, true, true, 60, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene_.walkthrough = c.walkthrough;
    maker_.pass = {c.kind, c.viewMode, c.offscreen, c.eye};
    maker_.waterDraws.clear();
    maker_.masks.clear();
    pool->DrawModel(Context());
    EXPECT_EQ(maker_.waterDraws.size(), c.water ? 1u : 0u);
    // The opening is reset on view and refraction passes.
    EXPECT_EQ(maker_.masks.size(), c.kind == 0 || c.kind == 1 ? 1u : 0u);
  }
  scene_.walkthrough = false;
}

TEST_F(PoolDrawTest, TransparencyAbove99LeavesNoWater) {
  Pool* pool = AddPool(0, 0, 300, 200);
  struct Case {
    const char* transparency;
    bool water;
  };
  maker_.pass = {0, 2, false, 60};
  for (const Case& c : {Case{"0", true}, Case{"99", true}, Case{"99.5", false},
                        Case{"100", false}, Case{"40", true}}) {
    SCOPED_TRACE(c.transparency);
    pool->SetProp(Pool::kPropTransparency, QString::fromLatin1(c.transparency));
    EXPECT_EQ(pool->HasWater(), c.water);
    maker_.waterDraws.clear();
    pool->DrawModel(Context());
    EXPECT_EQ(maker_.waterDraws.size(), c.water ? 1u : 0u);
  }
}

// Printing: the lead rebuilds every pool with the pools after it and
// without water; the end of printing brings each pool's water back. The
// walkthrough's start rebuilds them with the later pools and with water.
TEST_F(PoolDrawTest, PrintingLeavesNoWaterUntilItEndsAndTheWalkthroughKeepsIt) {
  Pool* first = AddPool(0, 0, 300, 200);
  Pool* second = AddPool(400, 0, 100, 100);
  ASSERT_TRUE(first->HasWater() && second->HasWater());

  second->BeginPrint();
  EXPECT_TRUE(second->HasWater()) << "only the lead rebuilds for printing";
  first->BeginPrint();
  for (Pool* pool : {first, second}) {
    EXPECT_FALSE(pool->HasWater());
    EXPECT_TRUE(pool->BuiltWithList());
  }
  for (Pool* pool : {first, second}) pool->EndPrint();
  for (Pool* pool : {first, second}) {
    EXPECT_TRUE(pool->HasWater());
    EXPECT_FALSE(pool->BuiltWithList());
  }

  // A hidden first pool hands the walkthrough's rebuild to the next one,
  // and the hidden pool is rebuilt too.
  Hide(*first);
  first->CreateEffects();
  EXPECT_FALSE(first->BuiltWithList());
  second->CreateEffects();
  for (Pool* pool : {first, second}) {
    EXPECT_TRUE(pool->HasWater());
    EXPECT_TRUE(pool->BuiltWithList());
  }
  second->OnLivewalkEnd();
  EXPECT_FALSE(second->BuiltWithList());
}

// A shown accent object over the pool, or one that already lies on its
// floor, marks the floor for rebuilding; others do not.
TEST_F(PoolDrawTest, AccentChangesOverThePoolMarkItsFloor) {
  Pool* pool = AddPool(0, 0, 300, 200);
  const BoundingBox bounds = pool->GetBounds();
  AccentStandIn over(900, BoundingBox(Point3(50, bounds.min.y, 50), Point3(80, 0, 80)));
  AccentStandIn away(901, BoundingBox(Point3(600, 0, 600), Point3(700, 0, 700)));
  const int code = MakeNotifyCode(Scene::kClassId, Scene::kEventGroundObjectChanged);
  pool->SetFloorDirty(false);
  pool->OnNotify(nullptr, code, &away, 4);
  EXPECT_FALSE(pool->FloorDirty());
  pool->OnNotify(nullptr, code, &over, 4);
  EXPECT_TRUE(pool->FloorDirty());
  pool->SetFloorDirty(false);
  over.SetAdvFlags(over.GetAdvFlags() & ~kShownInEveryView);
  over.UpdateVisibility();
  pool->OnNotify(nullptr, code, &over, 4);
  EXPECT_FALSE(pool->FloorDirty()) << "a hidden accent that is not on the floor";
}

QStringList MaterialLines(const QString& texture) {
  return {"Version=201", "Material=" + texture, "MatSize=48",  "MatAngle=0",
          "MatOffset=0,0", "Shininess=0",       "EnableBump=1"};
}

// Gives a view material a plan appearance of its own, as a design may
// carry: the plan picture and the plan line's type.
void LoadPlanView(ViewMaterial& material, bool customView, const QString& planTexture,
                  int lineType = 1) {
  const QString main = material.GetMainMaterial().GetTextureName();
  const QStringList lines =
      MaterialLines(main) + QStringList{"Version=1", "PlanView=1"} + MaterialLines(planTexture) +
      QStringList{QStringLiteral("CustomView=%1").arg(customView ? 1 : 0), "PlanTransp=0",
                  QStringLiteral("PlanLineStyle=%1,2.0000,1,4278190335").arg(lineType)};
  DynMemStream memory;
  for (const QString& line : lines) memory.WriteLine(line);
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  material.Load(reader);
}

void LoadFinish(Pool& pool, bool customView, const QString& planTexture) {
  LoadPlanView(pool.FinishMaterial(), customView, planTexture);
}

// The plan footprint: the outline in the finish's plan line and the outer
// outline in the coping's, each only with a custom plan view whose line
// draws; both closed, just above the pool's top.
TEST_F(PoolDrawTest, TheFootprintDrawsThePlanLinesOfTheCustomViews) {
  Pool* pool = AddPool(0, 0, 300, 200);
  struct Case {
    const char* name;
    bool finishView;
    int finishLine;
    bool copingView;
    int lines;
  };
  const Case cases[] = {
      {"no custom view", false, 1, false, 0},
      {"the finish's", true, 1, false, 1},
      {"the finish's without a line", true, 0, false, 0},
      {"both", true, 3, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadPlanView(pool->FinishMaterial(), c.finishView,
                 pool->FinishMaterial().GetMainMaterial().GetTextureName(), c.finishLine);
    LoadPlanView(pool->CopingMaterial(), c.copingView,
                 pool->CopingMaterial().GetMainMaterial().GetTextureName());
    maker_.lines.clear();
    pool->DrawFootprint(Context());
    ASSERT_EQ(static_cast<int>(maker_.lines.size()), c.lines);
    for (const DrawMaker::Line& line : maker_.lines) {
      EXPECT_TRUE(line.closed);
      EXPECT_FLOAT_EQ(line.height, pool->GetBounds().max.y + 1.0f);
      EXPECT_EQ(line.colour, 0xFF0000FFu);
    }
    if (c.lines > 0) EXPECT_EQ(maker_.lines[0].type, c.finishLine);
  }
}

// A selected pool that has been measured shows its water area and its
// perimeter lines (yellow, 3 wide, at its top); an unselected one, or one
// not measured, does not.
TEST_F(PoolDrawTest, ASelectedMeasuredPoolShowsItsWaterAreaAndPerimeter) {
  Pool* pool = AddPool(0, 0, 300, 200);
  pool->Select(true);
  maker_.lines.clear();
  pool->DrawPlanOutline(Context());
  EXPECT_EQ(maker_.waterAreaDraws, 0);
  EXPECT_TRUE(maker_.lines.empty());

  pool->CalculateInformation();
  ASSERT_GT(pool->WaterPerimeter(), 0.0f);
  pool->DrawPlanOutline(Context());
  EXPECT_EQ(maker_.waterAreaDraws, 1);
  ASSERT_EQ(maker_.lines.size(), 1u);
  const DrawMaker::Line& line = maker_.lines[0];
  EXPECT_EQ(line.type, 1);
  EXPECT_FLOAT_EQ(line.width, 3.0f);
  EXPECT_EQ(line.corner, 0);
  EXPECT_EQ(line.colour, 0xFFFFFF3Cu);
  EXPECT_FLOAT_EQ(line.height, pool->GetBounds().max.y);
  EXPECT_TRUE(line.closed);

  pool->Select(false);
  maker_.lines.clear();
  maker_.waterAreaDraws = 0;
  pool->DrawPlanOutline(Context());
  EXPECT_EQ(maker_.waterAreaDraws, 0);
  EXPECT_TRUE(maker_.lines.empty());
}

TEST_F(PoolDrawTest, EachPartIdBindsItsPoolMaterial) {
  MaterialBindings recorder;
  Pool* pool = AddPool(0, 0, 300, 200);
  const QString main = pool->FinishMaterial().GetMainMaterial().GetTextureName();
  const ObjectMaterial* finish = &pool->FinishMaterial().GetMainMaterial();
  const ObjectMaterial* wall = &pool->WallMaterial();
  const ObjectMaterial* edge = &pool->NegEdgeMaterial();
  struct Case {
    const char* name;
    int id;
    int view;
    bool edgeUsesWall;
    bool customView;
    bool distinctPlan;
    const ObjectMaterial* expected;
  };
  const Case cases[] = {
      {"coping", 1, kObjectViewPerspective, true, false, false,
       &pool->CopingMaterial().GetMainMaterial()},
      {"rough-cut coping", 42, kObjectViewPerspective, true, false, false,
       &pool->CopingMaterial().GetMainMaterial()},
      {"tile", 3, kObjectViewPerspective, true, false, false, &pool->TileMaterial()},
      {"finish", 4, kObjectViewPerspective, true, false, false, finish},
      {"wall", 10, kObjectViewPerspective, true, false, false, wall},
      {"edge with the wall's material", 23, kObjectViewPerspective, true, false, false, wall},
      {"edge with its own material", 23, kObjectViewPerspective, false, false, false, edge},
      {"another id", 7, kObjectViewPerspective, true, false, false, nullptr},
      {"plan, finish with its own plan picture: wall", 10, kObjectViewPlan, true, true, true,
       finish},
      {"plan, finish with its own plan picture: edge", 23, kObjectViewPlan, false, true, true,
       finish},
      {"plan, the plan picture is the main one", 10, kObjectViewPlan, true, true, false, wall},
      {"plan, no custom view", 23, kObjectViewPlan, false, false, true, edge},
      {"perspective, finish with its own plan picture", 10, kObjectViewPerspective, true, true,
       true, wall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene_.viewKind = c.view;
    pool->SetNegEdgeUseWall(c.edgeUsesWall);
    LoadFinish(*pool, c.customView,
               c.distinctPlan ? QStringLiteral("data\\pool\\finish\\Plan Blue.bmp") : main);
    recorder.bound.clear();
    alignas(16) static char state[16];
    pool->BindPartMaterial(reinterpret_cast<ShaderState*>(state),
                           reinterpret_cast<const RenderMaterial*>(static_cast<intptr_t>(c.id)));
    if (c.expected) {
      ASSERT_EQ(recorder.bound.size(), 1u);
      EXPECT_EQ(recorder.bound[0], c.expected);
    } else {
      EXPECT_TRUE(recorder.bound.empty());
    }
  }
}

// Records which owners' walkthrough effects the scene is asked to drop.
class EffectDrops : public SceneEnvironment {
 public:
  EffectDrops() : previous_(SetSceneEnvironment(this)) {}
  ~EffectDrops() override { SetSceneEnvironment(previous_); }
  void RemoveEffectsOf(const Control* owner) override { owners.push_back(owner); }
  std::vector<const Control*> owners;

 private:
  SceneEnvironment* previous_;
};

class FlowScale : public PoolEnvironment {
 public:
  explicit FlowScale(float scale) : scale_(scale), previous_(SetPoolEnvironment(this)) {}
  ~FlowScale() override { SetPoolEnvironment(previous_); }
  float FlowRateScale() override { return scale_; }

 private:
  float scale_;
  PoolEnvironment* previous_;
};

// The walkthrough's start gives a pool one falling sheet per infinity edge
// that carries water (its edge line and directions two points or more),
// in the water's colour with its opacity, at its flow level and the
// program's flow scale; none without water over the edges.
TEST_F(PoolDrawTest, ASpillOverPoolBuildsOneSheetPerFallingEdgeAndNoneWithout) {
  const std::vector<Point3> profile{Point3(0, 0, 0), Point3(2, -1, 0), Point3(4, -30, 0)};
  maker_.edgeLines = {profile, profile, profile};
  maker_.edgeTopLines = {{Point3(0, 0, 0), Point3(300, 0, 0)},
                         {Point3(300, 0, 0)},
                         {Point3(300, 0, 200), Point3(0, 0, 200)}};
  maker_.edgeBottomLines = {{Point3(0, 0, -1), Point3(0, 0, -1)},
                            {Point3(1, 0, 0), Point3(1, 0, 0)},
                            {Point3(0, 0, 1), Point3(0, 0, 1)}};
  FlowScale scale(1.5f);
  Pool* pool = AddPool(0, 0, 300, 200);
  pool->SetWaterColor(0xFF336699u);

  struct Case {
    const char* name;
    bool walkthrough;
    const char* transparency;
    int32_t level;
    int sheets;
  };
  const Case cases[] = {
      {"two falling edges", true, "40", 2, 2},
      {"outside the walkthrough no water falls", false, "40", 2, 0},
      {"flow level 0", true, "40", 0, 0},
      {"a flow level beyond 3", true, "40", 7, 0},
      {"transparency above 99", true, "99.5", 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app_.walkthrough = c.walkthrough;
    pool->SetProp(Pool::kPropTransparency, QString::fromLatin1(c.transparency));
    pool->SetNegEdgeWater(c.level);
    maker_.sheetRequests.clear();
    pool->CreateEffects();
    EXPECT_EQ(pool->EdgeSheetCount(), c.sheets);
    EXPECT_EQ(maker_.sheetRequests.size(), c.sheets > 0 ? 1u : 0u);
  }

  app_.walkthrough = true;
  pool->SetProp(Pool::kPropTransparency, QStringLiteral("40"));
  pool->SetNegEdgeWater(2);
  maker_.sheetRequests.clear();
  pool->CreateEffects();
  ASSERT_EQ(maker_.sheetRequests.size(), 1u);
  const PoolSheetRequest& request = maker_.sheetRequests[0].request;
  EXPECT_EQ(maker_.sheetRequests[0].pool, pool);
  // Opacity 0.6 of 255, cut to a whole number.
  EXPECT_EQ(request.colour, 0x99336699u);
  EXPECT_EQ(request.flowLevel, 2);
  EXPECT_FLOAT_EQ(request.flowRateScale, 1.5f);
  ASSERT_EQ(request.edges.size(), 2u);
  EXPECT_EQ(request.edges[0].line, maker_.edgeTopLines[0]);
  EXPECT_EQ(request.edges[1].line, maker_.edgeTopLines[2]);
  EXPECT_EQ(request.edges[1].directions, maker_.edgeBottomLines[2]);
  EXPECT_EQ(request.edges[1].profile, profile);
  app_.walkthrough = false;
}

// The sheets are drawn with the water in the walkthrough; the pool's next
// rebuild deletes them and has the scene drop the effects they started, as
// does leaving the scene's index.
TEST_F(PoolDrawTest, SheetsDrawInTheWalkthroughAndGoWithTheNextRebuild) {
  maker_.edgeLines = {{Point3(0, 0, 0), Point3(4, -30, 0)}};
  maker_.edgeTopLines = {{Point3(0, 0, 0), Point3(300, 0, 0)}};
  maker_.edgeBottomLines = {{Point3(0, 0, -1), Point3(0, 0, -1)}};
  EffectDrops drops;
  Pool* pool = AddPool(0, 0, 300, 200);
  pool->SetNegEdgeWater(3);
  app_.walkthrough = true;
  pool->CreateEffects();
  ASSERT_EQ(pool->EdgeSheetCount(), 1);

  maker_.pass = {0, 2, false, 60};
  pool->DrawModel(Context());
  EXPECT_EQ(maker_.sheetDraws, 0) << "the sheets belong to the walkthrough";
  scene_.walkthrough = true;
  pool->DrawModel(Context());
  EXPECT_EQ(maker_.sheetDraws, 1);
  maker_.pass = {2, 2, false, 60};
  pool->DrawModel(Context());
  EXPECT_EQ(maker_.sheetDraws, 1) << "a reflection render draws no sheet";

  drops.owners.clear();
  app_.walkthrough = false;
  scene_.walkthrough = false;
  pool->OnLivewalkEnd();
  EXPECT_EQ(pool->EdgeSheetCount(), 0);
  ASSERT_FALSE(drops.owners.empty());
  EXPECT_EQ(drops.owners.front(), pool);

  drops.owners.clear();
  pool->RemoveFromIndex();
  ASSERT_EQ(drops.owners.size(), 1u);
  EXPECT_EQ(drops.owners[0], pool);
}

}  // namespace
