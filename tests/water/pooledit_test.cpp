// Editing a pool: which shape the sub-object operations reach in each edit
// mode, the edge stepping of the coping and infinity-edge tools, the
// vertical move that changes the pool's height, mirroring both shapes, and
// the water pick against the water's own outline.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "geometry/shape.h"
#include "objects/water/pool.h"
#include "objects/water/poolbody.h"
#include "support/fakeapp.h"

namespace {

class PointEditMode : public ShapeSceneFlags {
 public:
  PointEditMode() : previous_(SetShapeSceneFlags(this)) {}
  ~PointEditMode() override { SetShapeSceneFlags(previous_); }
  bool IsPointEditMode() const override { return true; }

 private:
  const ShapeSceneFlags* previous_;
};

// The water's outline is the shell builder's: this one hands back the
// outline inset by the wall width, as a square pool's shell would.
class InsetMaker : public PoolBodyMaker {
 public:
  InsetMaker() : previous_(SetMaker<PoolBodyMaker>(this)) {}
  ~InsetMaker() override { SetMaker<PoolBodyMaker>(previous_); }

  Model* TakeModel(const QString&) override { return reinterpret_cast<Model*>(&modelBytes_); }
  PoolBody* CreateBody() override { return reinterpret_cast<PoolBody*>(&bodyBytes_); }
  void BuildShell(Pool& pool, PoolBody&, Model&, const PoolShellRequest& request,
                  PoolShellResult& result) override {
    result.cutOutline = request.points;
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    float y = 0.0f;
    for (const Point3& p : request.points) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
      y = p.y;
    }
    const float w = pool.WallWidth();
    result.innerOutline = {Point3(minX + w, y, minZ + w), Point3(maxX - w, y, minZ + w),
                           Point3(maxX - w, y, maxZ - w), Point3(minX + w, y, maxZ - w)};
  }

 private:
  PoolBodyMaker* previous_;
  int modelBytes_ = 0;
  int bodyBytes_ = 0;
};

// Water picks take the scene's water objects; the scene's services say
// which those are.
class WaterPickServices : public PickServices {
 public:
  WaterPickServices() : previous_(SetPickServices(this)) {}
  ~WaterPickServices() override { SetPickServices(previous_); }
  uint32_t ObjectFlags(const Object& object) const override { return object.GetFlags(); }
  bool IsWaterObject(const Object& object) const override { return object.IsKindOf(kClassPool); }

 private:
  PickServices* previous_;
};

// A pick kind that takes the water but not the outline's points.
constexpr int kNoOutlinePick = 0;

// A square pool of the given side with its corner at the origin.
std::vector<Point3> Square(float side) {
  return {Point3(0, 0, 0), Point3(side, 0, 0), Point3(side, 0, side), Point3(0, 0, side)};
}

class PoolEditTest : public testing::Test {
 protected:
  std::unique_ptr<Pool> MakePool(float side = 240.0f) {
    auto pool = std::make_unique<Pool>(++nextId_, 1);
    const std::vector<Point3> points = Square(side);
    pool->InitFromPoints(points, std::vector<int32_t>(points.size(), kPointLine));
    return pool;
  }

  static int32_t OutlineId(int index) { return MakeSubObjectId(Pool::kOutlineShapeId, 0, index); }
  static int32_t DepthId(int index) { return MakeSubObjectId(Pool::kDepthShapeId, 0, index); }

  static const std::vector<CurvePoint>& Points(const Shape& shape) {
    return shape.curves.at(0)->points;
  }
  static float EdgeKind(const Pool& pool, int index) {
    return Points(pool.GetOutline()).at(index).params[Pool::kParamEdgeKind];
  }
  static void SetEdgeKind(Pool& pool, int index, float kind) {
    pool.GetOutline().curves.at(0)->points.at(index).params[Pool::kParamEdgeKind] = kind;
  }

  FakeApp app_;
  PointEditMode pointEdit_;
  int nextId_ = 0;
};

// ---- Edit modes and the shapes.

TEST_F(PoolEditTest, TheModeChoosesTheOfferedShapeAndWhatMovesVertically) {
  auto pool = MakePool();
  struct Case {
    int32_t mode;
    bool depthShape;
    bool movesVertically;
    bool pointsMoveVertically;
  };
  const Case cases[] = {
      {Pool::kEditNone, false, true, false},
      {Pool::kEditOutlinePoints, false, false, false},
      {Pool::kEditCopingEdges, false, false, false},
      {Pool::kEditInfinityEdges, false, false, false},
      {Pool::kEditDepthPoints, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    pool->SetEditMode(c.mode);
    EXPECT_EQ(pool->GetShape(), c.depthShape ? &pool->GetDepthProfile() : &pool->GetOutline());
    EXPECT_EQ(pool->CanLift(), c.movesVertically);
    EXPECT_EQ(pool->HasSubObjectHeights(), c.pointsMoveVertically);
  }
}

TEST_F(PoolEditTest, InDepthModeTheIdsShapeBitsChooseTheShape) {
  auto pool = MakePool();
  pool->SetEditMode(Pool::kEditDepthPoints);
  const size_t outlinePoints = Points(pool->GetOutline()).size();
  const size_t depthPoints = Points(pool->GetDepthProfile()).size();
  ASSERT_EQ(depthPoints, 2u);

  // Selecting reaches the shape of the id, not the one the mode offers.
  pool->SelectSubObject(DepthId(1), true);
  pool->SelectSubObject(OutlineId(2), true);
  EXPECT_TRUE(pool->IsSubObjectSelected(DepthId(1)));
  EXPECT_TRUE(pool->IsSubObjectSelected(OutlineId(2)));
  EXPECT_FALSE(pool->IsSubObjectSelected(DepthId(0)));
  EXPECT_FALSE(pool->IsSubObjectSelected(OutlineId(1)));

  // Moving a depth point moves it in the profile; an outline id still
  // reaches the outline.
  std::unique_ptr<SubObjectInfo> start = pool->GetSubObjectInfo(DepthId(1));
  ASSERT_NE(start, nullptr);
  std::unique_ptr<SubObjectInfo> moved = pool->GetSubObjectInfo(DepthId(1));
  pool->TransformSubObject(*start, Matrix4::Translation(0.0f, 0.0f, 30.0f), *moved, false);
  pool->SetSubObjectInfo(*moved);
  Point3 depthPoint;
  pool->GetSubObjectPosition(depthPoint, DepthId(1));
  const auto* startPoint = dynamic_cast<const ShapeSubObjectInfo*>(start.get());
  ASSERT_NE(startPoint, nullptr);
  EXPECT_FLOAT_EQ(depthPoint.z, startPoint->point.position.z + 30.0f);
  Point3 corner;
  pool->GetSubObjectPosition(corner, OutlineId(2));
  EXPECT_FLOAT_EQ(corner.x, Points(pool->GetOutline())[2].position.x);
  EXPECT_FLOAT_EQ(corner.z, Points(pool->GetOutline())[2].position.z);

  // A point inserted on the depth segment goes into the profile.
  Point3 middle;
  pool->GetSubObjectPosition(middle, DepthId(0));
  middle.x += 60.0f;
  std::vector<uint8_t> inserted;
  pool->InsertSubObject(middle, DepthId(0), &inserted);
  ASSERT_EQ(Points(pool->GetDepthProfile()).size(), depthPoints + 1);
  EXPECT_EQ(Points(pool->GetOutline()).size(), outlinePoints);

  // Deleting a point of each shape takes one from each.
  std::vector<std::vector<uint8_t>> saved;
  pool->DeleteSubObjects({OutlineId(2), DepthId(1)}, &saved);
  EXPECT_EQ(Points(pool->GetOutline()).size(), outlinePoints - 1);
  EXPECT_EQ(Points(pool->GetDepthProfile()).size(), depthPoints);
  pool->RestoreCurves(saved);
  EXPECT_EQ(Points(pool->GetOutline()).size(), outlinePoints);
  EXPECT_EQ(Points(pool->GetDepthProfile()).size(), depthPoints + 1);

  pool->ClearSubSelection();
  EXPECT_FALSE(pool->IsSubObjectSelected(DepthId(1)));
  EXPECT_FALSE(pool->IsSubObjectSelected(OutlineId(2)));
}

// ---- Edge stepping.

TEST_F(PoolEditTest, EdgeToolsStepTheEdgeKindWithinTheModesRange) {
  auto pool = MakePool();
  struct Case {
    int32_t mode;
    float before;
    float after;
  };
  const Case cases[] = {
      // Infinity edges: plain coping, then the three infinity kinds, round.
      {Pool::kEditInfinityEdges, 1, 2},
      {Pool::kEditInfinityEdges, 2, 3},
      {Pool::kEditInfinityEdges, 3, 4},
      {Pool::kEditInfinityEdges, 4, 1},
      {Pool::kEditInfinityEdges, 0, 1},
      // Coping edges: on and off; an infinity edge loses its coping.
      {Pool::kEditCopingEdges, 0, 1},
      {Pool::kEditCopingEdges, 1, 0},
      {Pool::kEditCopingEdges, 2, 0},
      {Pool::kEditCopingEdges, 4, 0},
      // Outside the coping mode the infinity range holds.
      {Pool::kEditNone, 4, 1},
      {Pool::kEditNone, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.before);
    pool->SetEditMode(c.mode);
    SetEdgeKind(*pool, 1, c.before);
    pool->CycleEdgeValue(Pool::kParamEdgeKind, OutlineId(1));
    EXPECT_EQ(EdgeKind(*pool, 1), c.after);
  }
}

TEST_F(PoolEditTest, EdgeToolsNeverChangeTheDepthProfile) {
  auto pool = MakePool();
  pool->SetEditMode(Pool::kEditInfinityEdges);
  const std::vector<CurvePoint> before = Points(pool->GetDepthProfile());
  pool->CycleEdgeValue(Pool::kParamEdgeKind, DepthId(0));
  const std::vector<CurvePoint>& after = Points(pool->GetDepthProfile());
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(after[i].params[Pool::kParamEdgeKind], before[i].params[Pool::kParamEdgeKind]);
}

// ---- Moving.

TEST_F(PoolEditTest, AVerticalMoveSetsTheHeightWithinItsRangeAndSnapsNearTheGround) {
  // A pool 400 across snaps within 6 (a tenth of its largest side, at most
  // 6); a small pool within 2.
  const BoundingBox large(Point3(0, -60, 0), Point3(400, 0, 300));
  const BoundingBox small(Point3(0, -10, 0), Point3(15, 0, 12));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float anchor, offset;
    bool snap;
    const BoundingBox* bounds;
    float height;
  };
  const Case cases[] = {
      {0, 3, true, &large, 0},    // within the snap distance
      {0, 7, true, &large, 7},    // beyond it
      {0, 3, false, &large, 3},   // no snapping asked
      {10, -8, true, &large, 0},  // down to 2
      {0, 3, true, &small, 3},    // a small pool snaps within 2 only
      {0, 1.5f, true, &small, 0},     {20, -50, false, &large, 0},  // never below the ground
      {500, 300, false, &large, 600},                               // nor above 600
      {0, nan, true, &large, 0},  // a broken offset keeps it on the ground
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.anchor << " + " << c.offset);
    EXPECT_EQ(Pool::LiftedHeight(c.anchor, c.offset, c.snap, *c.bounds), c.height);
  }
}

TEST_F(PoolEditTest, MovingUpChangesTheHeightAndTheAnchorFollows) {
  auto pool = MakePool(400.0f);
  Point3 anchor;
  pool->GetAnchor(anchor);
  EXPECT_EQ(anchor.y, 0.0f);
  EXPECT_FLOAT_EQ(anchor.x, 200.0f);
  const Matrix4 start = pool->GetMatrix();
  pool->Move(start, anchor, Point3(0.0f, 12.0f, 0.0f), true, true);
  EXPECT_EQ(pool->Height(), 12.0f);
  pool->GetAnchor(anchor);
  EXPECT_EQ(anchor.y, 12.0f);
  // The outline stays where it was.
  EXPECT_EQ(pool->GetMatrix().GetTranslation().x, start.GetTranslation().x);
  pool->Move(start, anchor, Point3(0.0f, -9.0f, 0.0f), true, true);
  EXPECT_EQ(pool->Height(), 0.0f);
}

TEST_F(PoolEditTest, MirroringTurnsEachShapeOnceWhicheverTheModeOffers) {
  for (int32_t mode : {Pool::kEditNone, Pool::kEditDepthPoints}) {
    SCOPED_TRACE(mode);
    auto pool = MakePool();
    pool->SetEditMode(mode);
    const Point3 outlineBefore = Points(pool->GetOutline())[1].position;
    const Point3 depthBefore = Points(pool->GetDepthProfile())[1].position;
    Matrix4 mirror;
    mirror.m[0] = -1.0f;
    pool->BakeTransform(mirror);
    EXPECT_FLOAT_EQ(Points(pool->GetOutline())[1].position.x, -outlineBefore.x);
    EXPECT_FLOAT_EQ(Points(pool->GetDepthProfile())[1].position.x, -depthBefore.x);
  }
}

TEST_F(PoolEditTest, SetMatrixMovesBothShapes) {
  auto pool = MakePool();
  const Matrix4 moved = Matrix4::Translation(50.0f, 0.0f, -20.0f);
  pool->SetMatrix(moved);
  EXPECT_EQ(pool->GetOutline().xform.GetTranslation().x, 50.0f);
  EXPECT_EQ(pool->GetDepthProfile().xform.GetTranslation().z, -20.0f);
  EXPECT_EQ(pool->GetMatrix().GetTranslation().x, 50.0f);
}

// ---- Picking the water.

TEST_F(PoolEditTest, TheWaterIsHitOnlyInsideTheWatersOutline) {
  InsetMaker maker;
  WaterPickServices services;
  auto pool = MakePool(240.0f);
  ASSERT_EQ(pool->InnerOutline().size(), 4u);
  const float level = pool->WaterLevel();
  struct Case {
    float x, z;
    bool water;
  };
  const Case cases[] = {
      {120, 120, true},   // the middle
      {12, 120, true},    // just inside the wall (9 thick)
      {4, 120, false},    // over the wall: inside the outline, outside the water
      {-30, 120, false},  // beside the pool
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
    PickContext context;
    context.Init(Point3(c.x, level + 200.0f, c.z), Point3(c.x, level - 400.0f, c.z),
                 PickContext::kWater, nullptr, nullptr, nullptr, kNoOutlinePick);
    pool->HitTest(context);
    const bool waterHit = context.hasHit && context.hitKind == PickContext::kWaterKind;
    EXPECT_EQ(waterHit, c.water);
    if (waterHit) {
      EXPECT_EQ(context.hitObject, pool.get());
      EXPECT_EQ(context.hitSubObject, -1);
      EXPECT_FLOAT_EQ(context.hitPoint.y, level);
      EXPECT_FLOAT_EQ(context.bestDistance, 200.0f);
    }
  }
}

TEST_F(PoolEditTest, AWaterPickWithoutTheWaterFlagIsAPlainHit) {
  InsetMaker maker;
  auto pool = MakePool(240.0f);
  const float level = pool->WaterLevel();
  PickContext context;
  context.Init(Point3(120, level + 100.0f, 120), Point3(120, level - 100.0f, 120),
               PickContext::kEverything, nullptr, nullptr, nullptr, kNoOutlinePick);
  pool->HitTest(context);
  ASSERT_TRUE(context.hasHit);
  EXPECT_EQ(context.hitKind, 0);
  EXPECT_EQ(context.hitObject, pool.get());
}

// ---- Life cycle.

TEST_F(PoolEditTest, ModeSelectionAndUpdatesClearTheInformation) {
  // Each of these clears the measured values; the count of measurements
  // is not the point, only that a stale figure never survives.
  auto pool = MakePool();
  auto measured = [&] { pool->AddFinishArea(10.0f); };
  measured();
  pool->SetEditMode(Pool::kEditOutlinePoints);
  EXPECT_EQ(pool->FinishArea(), 0.0f);
  measured();
  pool->SetEditMode(Pool::kEditOutlinePoints);  // the same mode: kept
  EXPECT_EQ(pool->FinishArea(), 10.0f);
  pool->BeginUpdate(0);
  EXPECT_EQ(pool->FinishArea(), 0.0f);
  pool->EndUpdate();
  measured();
  pool->Select(true);
  EXPECT_EQ(pool->FinishArea(), 0.0f);
}

}  // namespace
