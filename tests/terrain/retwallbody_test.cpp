// The retaining wall's body as the wall asks for it: what it hands the
// body maker to sweep, the model and fill it keeps, bounds, picking and its
// lines in the materials list.

#include "objects/terrain/retwallbody.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/renderbatch.h"
#include "core/scene.h"
#include "geometry/clipflags.h"
#include "geometry/curve.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "objects/terrain/retwall.h"
#include "objects/terrain/retwallsteps.h"
#include "support/fakeapp.h"
#include "support/scenecmdfixture.h"

namespace {

// Hands out tokens for models and fills and records what it is asked. A
// model "holds meshes" once a build had runs; its box is then `box`.
class FakeBodyMaker : public RetWallBodyMaker {
 public:
  // The pointer handed out is only the address of a member char, so it may be compared but never
  // followed. Walls built by one fake share the same token, while a second fake gives a different
  // one. `models` counts takes less releases, so it shows what is still outstanding.
  Model* TakeModel(const QString& name) override {
    names.push_back(name);
    ++models;
    return reinterpret_cast<Model*>(&modelToken_);
  }
  void ReleaseModel(Model*) override { --models; }
  FillMesh* CreateFill() override {
    ++fills;
    return reinterpret_cast<FillMesh*>(&fillToken_);
  }
  void DeleteFill(FillMesh*) override { --fills; }
  // The sweep is copied, so a test can read it after the wall has changed or gone. Nothing is
  // written to the model or fill, which are mere tokens.
  void Build(RetWall&, const RetWallSweep& sweep, Model&, FillMesh&) override {
    sweeps.push_back(sweep);
  }
  // The answer follows the last sweep recorded by this maker, whichever wall it came from, because
  // the models cannot be told apart. With no sweep yet, or one without runs, it returns false and
  // leaves `out` untouched.
  bool GetModelBounds(Model&, BoundingBox& out) override {
    if (sweeps.empty() || sweeps.back().runs.empty()) return false;
    out = box;
    return true;
  }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  // A distance of zero switches the model hit off. Otherwise the hit is reported whatever the ray,
  // without naming `owner`; the picking test still expects the wall as the hit object, so the wall
  // has to supply that itself.
  void PickModel(Model&, PickContext& context, Object& owner) override {
    if (modelHitDistance > 0.0f)
      context.ReportHit(nullptr, context.origin, Point3(0, 1, 0), modelHitDistance, -1, 7);
  }
  int PartIdOf(const RenderMaterial&) const override { return 0; }
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}
  void CollectResources(RetWall&, Model&, std::vector<Resource*>&) override {}

  std::vector<QString> names;
  std::vector<RetWallSweep> sweeps;
  int models = 0;
  int fills = 0;
  // The top of 70 differs on purpose from the 60 that a default wall reaches by itself, so a test
  // can tell which of the two boxes it was given.
  BoundingBox box{Point3(-5, -1, -5), Point3(5, 70, 5)};
  float modelHitDistance = 0.0f;

 private:
  char modelToken_ = 0;
  char fillToken_ = 0;
};

// Registers a fake maker for the life of the guard.
class MakerGuard {
 public:
  // Takes null too, which leaves no maker registered. The previous maker is put back on
  // destruction, so nested guards must end in reverse order, as locals do.
  explicit MakerGuard(RetWallBodyMaker* maker) : previous_(SetMaker<RetWallBodyMaker>(maker)) {}
  ~MakerGuard() { SetMaker<RetWallBodyMaker>(previous_); }

 private:
  RetWallBodyMaker* previous_;
};

const std::vector<Point3> kStraight = {Point3(0, 0, 0), Point3(100, 0, 0)};
const std::vector<Point3> kSquare = {Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 0, 100),
                                     Point3(0, 0, 100)};

class RetWallBodyTest : public testing::Test {
 protected:
  // Initialising the wall already builds it, so the maker holds a sweep on return and tests can
  // read `sweeps.back()` without calling Rebuild. Each wall gets its own id, and each point is a
  // plain line point.
  std::unique_ptr<RetWall> MakeWall(const std::vector<Point3>& points, bool closed,
                                    RetWallSettings settings = RetWallSettings()) {
    auto wall = std::make_unique<RetWall>(++nextId_, 1);
    wall->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine), closed, settings);
    return wall;
  }
  // Sets each control point's height and rebuilds.
  static void SetHeights(RetWall& wall, const std::vector<float>& heights) {
    Curve& curve = *wall.GetShape()->curves[0];
    // Stops at the shorter of the two lists: surplus heights are ignored and surplus points keep
    // the height they had.
    for (size_t i = 0; i < heights.size() && i < curve.points.size(); ++i)
      curve.points[i].params[RetWall::kParamHeight] = heights[i];
    wall.Rebuild(true);
  }

  FakeApp app_;
  FakeBodyMaker maker_;
  // Declared after `maker_` so that it is destroyed first; the registration is gone before the
  // maker it points to.
  MakerGuard guard_{&maker_};
  int nextId_ = 0;
};

TEST_F(RetWallBodyTest, TheWallSweepsItsWholeTopLineOrEachLevelPiece) {
  struct Case {
    const char* name;
    std::vector<Point3> points;
    bool closed;
    bool stepped;
    std::vector<float> heights;
    size_t runs;
  };
  const std::vector<Point3> three = {Point3(0, 0, 0), Point3(100, 0, 0), Point3(200, 0, 0)};
  // In "two steps" vertex 0 starts a run at 60 and vertex 1 one at 30, while the last point's 90
  // starts none, giving 2. In "closed two levels" one run covers the 40s from vertex 0 to 2 and
  // the other the 80s from vertex 2 round to 0. Without `stepped`, heights of 60, 30, 60 still
  // make a single run.
  const Case cases[] = {
      {"straight", kStraight, false, false, {60, 60}, 1},
      {"square", kSquare, true, false, {60, 60, 60, 60}, 1},
      {"unstepped heights", three, false, false, {60, 30, 60}, 1},
      // An open wall's last point starts no piece of its own.
      {"a step at the end", three, false, true, {60, 60, 30}, 1},
      {"two steps", three, false, true, {60, 30, 90}, 2},
      {"closed one level", kSquare, true, true, {40, 40, 40, 40}, 1},
      {"closed two levels", kSquare, true, true, {40, 40, 80, 80}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RetWallSettings settings;
    settings.stepped = c.stepped;
    auto wall = MakeWall(c.points, c.closed, settings);
    SetHeights(*wall, c.heights);
    // This refers into the maker's vector, so nothing may build a wall while it is in use: another
    // push could move the elements.
    const RetWallSweep& sweep = maker_.sweeps.back();
    ASSERT_EQ(sweep.runs.size(), c.runs);
    if (!c.stepped) {
      EXPECT_EQ(sweep.runs[0].points, wall->GetTopLine());
      EXPECT_EQ(sweep.runs[0].cornerKinds, wall->GetCornerKinds());
      EXPECT_EQ(sweep.runs[0].closed, c.closed);
      continue;
    }
    // The plan outline shows the steps: a vertex on each side of one.
    if (c.runs > 1) EXPECT_GT(wall->GetShape()->outline.points.size(), wall->GetTopLine().size());
    // The expected pieces come from the same splitter, fed with the wall's own line, corners and
    // width. This checks that the wall passes them on unchanged; the splitter's geometry has its
    // own tests.
    const std::vector<RetWallPiece> pieces = SplitSteppedWall(
        wall->GetTopLine(), wall->GetCornerKinds(), c.closed, false, wall->GetWidth());
    ASSERT_EQ(pieces.size(), sweep.runs.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(sweep.runs[i].points, pieces[i].points);
      EXPECT_EQ(sweep.runs[i].closed, pieces[i].closed);
    }
  }
}

TEST_F(RetWallBodyTest, SweepsCarryTheWallsSectionAndBottom) {
  RetWallSettings settings;
  settings.width = 16.0f;
  settings.elevation = -12.0f;
  settings.copingType = RetWall::kCopingFlat;
  settings.copingHeight = 3.0f;
  settings.copingOverhang = 1.5f;
  auto wall = MakeWall(kStraight, false, settings);
  const RetWallSweep& sweep = maker_.sweeps.back();
  EXPECT_FLOAT_EQ(sweep.width, 16.0f);
  EXPECT_FLOAT_EQ(sweep.bottom, -12.0f);
  EXPECT_EQ(sweep.capKind, RetWall::kCopingFlat);
  EXPECT_FLOAT_EQ(sweep.capHeight, 3.0f);
  EXPECT_FLOAT_EQ(sweep.capOverhang, 1.5f);
  EXPECT_EQ(maker_.names.back(), wall->GetModelName());
  EXPECT_TRUE(wall->GetModelName().startsWith(QLatin1String("RetWall")));
}

TEST_F(RetWallBodyTest, AWallOfOnePointSweepsNothingAndKeepsNoBox) {
  auto wall = MakeWall({Point3(10, 0, 10)}, false);
  // Build is still called for a single point, only with an empty run list. The assertion comes
  // first because `back()` on an empty vector is undefined.
  ASSERT_FALSE(maker_.sweeps.empty());
  EXPECT_TRUE(maker_.sweeps.back().runs.empty());
  // The model's box (which it has not) does not stand in for the wall's.
  EXPECT_NE(wall->GetBounds().max.y, maker_.box.max.y);
}

TEST_F(RetWallBodyTest, TheBoundsAreTheModelsGrownOverTheCutArea) {
  auto wall = MakeWall(kStraight, false);
  EXPECT_EQ(wall->GetBounds().min, maker_.box.min);
  EXPECT_EQ(wall->GetBounds().max, maker_.box.max);

  RetWallSettings cutting;
  cutting.cutTerrain = true;
  auto cutter = MakeWall(kStraight, false, cutting);
  // Growth is sideways only. The model's box spans -5 to 5 in x and z, and the checks want it past
  // 100 on the sides tested, while y must stay at -1 and 70.
  const BoundingBox box = cutter->GetBounds();
  EXPECT_FLOAT_EQ(box.min.y, maker_.box.min.y);
  EXPECT_FLOAT_EQ(box.max.y, maker_.box.max.y);
  // The cut radius (the outline's length) and some cells around it.
  EXPECT_LT(box.min.x, -100.0f);
  EXPECT_GT(box.max.z, 100.0f);
}

TEST_F(RetWallBodyTest, TheBodyIsGivenBackOnceAndRemadeByANewMaker) {
  {
    auto wall = MakeWall(kStraight, false);
    wall->Rebuild(true);
    // Two builds have run by now, one from initialising and one from Rebuild, yet just one model
    // and one fill may be outstanding.
    EXPECT_EQ(maker_.models, 1);
    EXPECT_EQ(maker_.fills, 1);
    EXPECT_NE(wall->GetModel(), nullptr);
    EXPECT_NE(wall->GetDraper(), nullptr);

    // Both are declared after the wall, so at the end of the block `swap` restores `maker_`,
    // `other` goes, and the wall goes last, still holding a body made by `other`.
    FakeBodyMaker other;
    MakerGuard swap(&other);
    wall->Rebuild(true);
    EXPECT_EQ(other.models, 1);
    EXPECT_EQ(other.sweeps.size(), 1u);
  }
  // The first maker was no longer registered when the wall went: its model
  // is not handed back to it.
  EXPECT_EQ(maker_.models, 1);

  // The count starts at the 1 left over from the block above, rises to 2 with this wall and must
  // return to 1. A body given back twice would leave 0.
  auto wall = MakeWall(kStraight, false);
  wall.reset();
  EXPECT_EQ(maker_.models, 1);
  EXPECT_EQ(maker_.fills, 1);
}

TEST(RetWallBodyBareTest, WithoutAMakerAWallHasNoBodyButKeepsItsBox) {
  FakeApp app;
  // A plain TEST is used because the fixture would register its own fake maker.
  MakerGuard none(nullptr);
  RetWall wall(1, 1);
  wall.InitFromPoints(kStraight, {kPointLine, kPointLine}, false, RetWallSettings());
  EXPECT_EQ(wall.GetModel(), nullptr);
  EXPECT_EQ(wall.GetDraper(), nullptr);
  // The wall works out and keeps its sweep even when there is nobody to build it.
  EXPECT_EQ(wall.GetLastSweep().runs.size(), 1u);
  EXPECT_FLOAT_EQ(wall.GetBounds().max.y, 60.0f);
  ScreenRect rect;
  EXPECT_FALSE(wall.GetScreenRect(rect, 0));
}

// ---- Picking.

// The main view for the life of the guard: an orthographic eye at the
// origin looking along +z, 200 inches onto 200 pixels, so that (x, y, z)
// shows at pixel (100 + x, 100 - y).
class EyeAlongZ : public MainViewSource {
 public:
  EyeAlongZ() : previous_(SetMainView(this)) {
    MakeOrthoMatrix(view_.projection, 100, 1, 1, 1000);
    // Needs the projection set just above. The view matrix is left as constructed, which keeps the
    // eye at the origin.
    view_.viewProjection = view_.view * view_.projection;
    view_.viewport = ScreenRect(0, 0, 200, 200);
  }
  ~EyeAlongZ() override { SetMainView(previous_); }
  const ProjectionContext& Projection() const override { return view_; }
  int ActiveCameraSlot() const override { return 2; }

 private:
  MainViewSource* previous_;
  ProjectionContext view_;
};

TEST_F(RetWallBodyTest, PicksFindTheOutlineNearTheRayAndThenTheModel) {
  EyeAlongZ eye;
  // A wall running away from the eye along z, its top (the outline) at
  // y = 60.
  auto wall = MakeWall({Point3(0, 0, 50), Point3(0, 0, 150)}, false);
  struct Case {
    float rayX;
    int viewKind;
    float modelHit;
    bool hit;
    int subObject;
  };
  // The wall runs along the view direction, so its whole top line falls on pixel (100, 40). A ray
  // at x = 3 shows at (103, 40), 3 pixels away and within reach; one at x = 12 is 12 pixels away
  // and misses.
  const Case cases[] = {
      {3.0f, 1, 0.0f, true, 0},     // within 8 pixels of the outline
      {12.0f, 1, 0.0f, false, 0},   // too far
      {3.0f, 2, 0.0f, false, 0},    // the outline is picked in perspective picks only
      {12.0f, 1, 20.0f, true, -1},  // the model's hit is the wall's
      {12.0f, 2, 20.0f, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.rayX << " kind " << c.viewKind);
    maker_.modelHitDistance = c.modelHit;
    // A fresh context for each case, so that a hit from the case before cannot carry over.
    PickContext context;
    context.Init(Point3(c.rayX, 60, 1), Point3(c.rayX, 60, 1001), PickContext::kEverything,
                 nullptr, nullptr, nullptr, c.viewKind);
    wall->HitTest(context);
    EXPECT_EQ(context.hasHit, c.hit);
    if (!c.hit) continue;
    EXPECT_EQ(context.hitObject, wall.get());
    EXPECT_EQ(context.hitSubObject, c.subObject);
  }
}

// ---- The materials list.

class RetWallListTest : public SceneCommandTest {
 protected:
  // The wall's creator has to be in the scene's table before AddWall can create a wall by its
  // class id.
  RetWallListTest() { StartScene({GetCreatorRetWall()}); }

  RetWall* AddWall(const std::vector<Point3>& points, bool closed, uint32_t capKind) {
    auto* wall = static_cast<RetWall*>(table.CreateControl(kClassRetWall));
    RetWallSettings settings;
    settings.copingType = capKind;
    wall->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine), closed,
                         settings);
    scene->AddObject(*wall, true);
    return wall;
  }

  // The item of the description ("Retaining Wall", ...) in "Building".
  static const MaterialsItem* Find(const MaterialsList& list, const char* description) {
    // Returns the first match, as a pointer into `list` that is good only while the list lives
    // unchanged, or null if there is none.
    for (const MaterialsCategory& category : list.Categories())
      for (const MaterialsItem& item : category.items)
        if (category.name == QLatin1String("Building") &&
            item.kindDescription == QLatin1String(description))
          return &item;
    return nullptr;
  }
};

TEST_F(RetWallListTest, WallsListTheirLengthAndACapLineOnlyWithACap) {
  struct Case {
    const char* name;
    std::vector<Point3> points;
    bool closed;
    uint32_t capKind;
    float length;
  };
  // Each side is 100 long: the closed square counts four sides, 400, and the open one leaves out
  // the closing side, 300.
  const Case cases[] = {
      {"open with a cap", kStraight, false, RetWall::kCopingBullnose, 100.0f},
      {"closed with a cap", kSquare, true, RetWall::kCopingRoughCut, 400.0f},
      {"no cap", kSquare, false, RetWall::kCopingNone, 300.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RetWall* wall = AddWall(c.points, c.closed, c.capKind);
    MaterialsList list;
    scene->Materials().BuildMaterialsList(list, false, true);
    // The gathering list must be unset again once the build returns.
    EXPECT_EQ(scene->Materials().GatheringMaterialsList(), nullptr);
    const MaterialsItem* body = Find(list, "Retaining Wall");
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->quantity, c.length, 0.01f);
    EXPECT_EQ(body->kind, 1);
    EXPECT_EQ(body->source, QString::fromLatin1(RetWall::kWallTexture));
    const MaterialsItem* cap = Find(list, "Retaining Wall Cap");
    EXPECT_EQ(cap != nullptr, c.capKind != RetWall::kCopingNone);
    if (cap) {
      EXPECT_NEAR(cap->quantity, c.length, 0.01f);
      EXPECT_EQ(cap->source, QString::fromLatin1(RetWall::kCapTexture));
    }
    // Without this the next case would also list this wall, and its length could be found in place
    // of the expected one.
    scene->DetachObject(*wall, true);
  }
}

TEST_F(RetWallListTest, OnlyObjectsThatAskToBeListedAreListedAndOnlyWhileGathering) {
  RetWall* listed = AddWall(kStraight, false, RetWall::kCopingNone);
  RetWall* unlisted = AddWall(kSquare, true, RetWall::kCopingNone);
  unlisted->SetAdvFlags(unlisted->GetAdvFlags() & ~kAdvMaterialList);
  MaterialsList list;
  // Outside a gathering nothing is added anywhere.
  listed->AddToMaterialsList();
  scene->Materials().BuildMaterialsList(list, false, true);
  ASSERT_EQ(list.Categories().size(), 1u);
  ASSERT_EQ(list.Categories()[0].items.size(), 1u);
  // Just the straight wall's 100 may show, counted once; neither the earlier direct call nor the
  // square's 400 adds to it.
  EXPECT_NEAR(list.Categories()[0].items[0].quantity, 100.0f, 0.01f);
}

// ---- The walkthrough's render batch.

// Records the models handed to a batch build.
class RecordingGroups : public RenderBatchGroups {
 public:
  // Holds a reference to the batch maker's vector, so the record survives the groups, but the
  // maker must outlive them.
  explicit RecordingGroups(std::vector<Model*>& models) : models_(models) {}
  bool AddModel(Model& model) override {
    models_.push_back(&model);
    return true;
  }
  bool AddMesh(Mesh&, const Matrix4&) override { return false; }
  bool AddBillboard(Model&) override { return false; }
  void Finish() override {}
  void Draw(RenderContext&) override {}
  bool IsEmpty() const override { return models_.empty(); }

 private:
  std::vector<Model*>& models_;
};

class RecordingBatchMaker : public RenderBatchMaker {
 public:
  RecordingBatchMaker() : previous_(SetMaker<RenderBatchMaker>(this)) {}
  ~RecordingBatchMaker() override { SetMaker<RenderBatchMaker>(previous_); }
  std::unique_ptr<RenderBatchGroups> MakeGroups() override {
    return std::make_unique<RecordingGroups>(models);
  }
  std::vector<Model*> models;

 private:
  RenderBatchMaker* previous_;
};

TEST_F(RetWallListTest, TheWalkthroughBatchTakesTheWallsModel) {
  FakeBodyMaker bodies;
  // Registered before the wall is added, since otherwise the wall would have no model for the
  // batch to take.
  MakerGuard guard(&bodies);
  RecordingBatchMaker batches;
  RetWall* wall = AddWall(kStraight, false, RetWall::kCopingBullnose);
  ASSERT_NE(wall->GetModel(), nullptr);
  RenderBatch batch(1000, 1);
  batch.OnLivewalkReady();
  // Comparing the whole vector also checks that the model is handed over once and that nothing
  // else is.
  EXPECT_EQ(batches.models, std::vector<Model*>{wall->GetModel()});
  EXPECT_TRUE(wall->HasFlags(kObjectNoWalkthroughDraw));
  // Ends the walkthrough while the batch maker and body maker are still registered.
  batch.OnLivewalkEnd();
}

}  // namespace
