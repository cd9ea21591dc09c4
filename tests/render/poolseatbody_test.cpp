// Pool seats and stairs built through the rendering layer's maker: the pool
// they find, the height they take from it, the parts their edges and bands
// carry, the solid kept for the pool's shell, and the surfaces measured for
// the materials list.
#include "render/bodies/poolseat_maker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/objectiterator.h"
#include "geometry/curve.h"
#include "objects/water/pool.h"
#include "objects/water/poolbody.h"
#include "objects/water/poollist.h"
#include "objects/water/poolseat.h"
#include "objects/water/poolseatbody.h"
#include "render/bodies/bodymakers.h"
#include "render/bodies/pool_maker.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/poolshell.h"
#include "support/fakeapp.h"

namespace {

// Sets up a small scene of pools, seats and stairs. The table owns the objects, while objects_
// lists them for the scene by plain pointer. A test that wants a seat to find a pool makes the
// pool first.
class PoolSeatBodyTest : public testing::Test {
 protected:
  void SetUp() override {
    // The models are built against a null device, so these tests need no graphics hardware.
    previousDevice_ = SetDevice(&device_);
    previousPoolMaker_ = SetMaker<PoolBodyMaker>(nullptr);
    previousSeatMaker_ = SetMaker<PoolSeatBodyMaker>(nullptr);
    RegisterBodyMaker<PoolBodyMaker>();
    RegisterBodyMaker<PoolSeatBodyMaker>();
    registry_.Register(GetCreatorPool());
    registry_.Register(GetCreatorPoolSeat());
    registry_.Register(GetCreatorPoolStairs());
    previousTable_ = ControlTable::SetCurrent(&table_);
    // The scene gets the address of the vector, not its contents, so objects added later are seen
    // without another call.
    previousObjects_ = SetSceneObjectArray(&objects_);
    ClearScenePools();
  }
  void TearDown() override {
    // The objects are destroyed first, while the device, the makers and the table they were built
    // with are still in place.
    table_.DestroyAll();
    SetSceneObjectArray(previousObjects_);
    ClearScenePools();
    ControlTable::SetCurrent(previousTable_);
    UnregisterBodyMaker<PoolSeatBodyMaker>();
    UnregisterBodyMaker<PoolBodyMaker>();
    SetMaker<PoolSeatBodyMaker>(previousSeatMaker_);
    SetMaker<PoolBodyMaker>(previousPoolMaker_);
    SetDevice(previousDevice_);
  }

  // Makes a pool 240 by 120 with a corner at the origin. It must be in objects_ before the scene's
  // pool list is asked for anew, so that the list can take it in.
  Pool& MakePool() {
    const std::vector<Point3> outline{Point3(0, 0, 0), Point3(240, 0, 0), Point3(240, 0, 120),
                                      Point3(0, 0, 120)};
    Pool& pool = *static_cast<Pool*>(table_.CreateControl(kClassPool));
    objects_.push_back(&pool);
    pool.InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine));
    GetScenePools(true);
    return pool;
  }

  // A 48 by 36 outline from (x, z).
  template <class T>
  T& Make(float x, float z) {
    // Make(10, 10) covers x 10 to 58 and z 10 to 46. The class id comes from T, so the cast
    // matches the kind of object created.
    const std::vector<Point3> outline{Point3(x, 0, z), Point3(x + 48, 0, z),
                                      Point3(x + 48, 0, z + 36), Point3(x, 0, z + 36)};
    T& object = *static_cast<T*>(table_.CreateControl(T::kClassId));
    objects_.push_back(&object);
    object.InitFromPoints(outline, std::vector<int32_t>(outline.size(), kPointLine));
    return object;
  }

  // Gathers the render classes of the whole model's meshes as a set. It tells whether a part is
  // present, not how many meshes carry it.
  static std::set<int> PartsOf(Model& model) {
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    std::set<int> parts;
    for (Mesh* mesh : meshes) parts.insert(mesh->Material().RenderClass());
    return parts;
  }

  FakeApp app_;
  NullDevice device_;
  Device* previousDevice_ = nullptr;
  PoolBodyMaker* previousPoolMaker_ = nullptr;
  PoolSeatBodyMaker* previousSeatMaker_ = nullptr;
  CreatorRegistry registry_;
  ControlTable table_{registry_};
  ControlTable* previousTable_ = nullptr;
  std::vector<Object*> objects_;
  const std::vector<Object*>* previousObjects_ = nullptr;
};

TEST_F(PoolSeatBodyTest, SeatAndStairsInAPoolHangFromItsTop) {
  Pool& pool = MakePool();
  ASSERT_NE(pool.GetCutSolid(), nullptr);
  // Both outlines lie wholly inside the pool: the seat spans x 10 to 58 and z 10 to 46, the stairs
  // x 150 to 198 and z 40 to 76.
  PoolSeat& seat = Make<PoolSeat>(10, 10);
  PoolStairs& stairs = Make<PoolStairs>(150, 40);
  for (PoolSeatBase* object : {static_cast<PoolSeatBase*>(&seat),
                               static_cast<PoolSeatBase*>(&stairs)}) {
    SCOPED_TRACE(object->GetClassName().toStdString());
    EXPECT_EQ(object->PoolRef(), ControlRef(&pool));
    EXPECT_EQ(object->GetLivePool(), &pool);
    EXPECT_NEAR(object->GetReferenceHeight(), pool.TopLevel(), 1e-3f);
    // The whole outline is level, 12 below the pool's top, although it was given at height 0.
    for (const Point3& p : object->GetShape()->outline.points)
      EXPECT_NEAR(p.y, pool.TopLevel() - 12.0f, 1e-3f);
    EXPECT_FALSE(object->GetPlanLines().empty());
    ASSERT_NE(object->GetModel(), nullptr);
    // The edge of each top belongs to the finish without a nosing band.
    const std::set<int> parts = PartsOf(*object->GetModel());
    EXPECT_TRUE(parts.count(PoolSeatBase::kFinishPart));
    EXPECT_FALSE(parts.count(1));
    EXPECT_FALSE(parts.count(PoolSeatBase::kNosingPart));
    // The solid and the model are there for the pool's shell.
    PoolShellAttachment attachment;
    EXPECT_TRUE(GetPoolSeatAttachment(*object, attachment));
    EXPECT_FALSE(attachment.solid.empty());
    EXPECT_FALSE(attachment.meshes.empty());
    // The model reaches below the top, down toward the floor.
    EXPECT_LT(object->GetBounds().min.y, pool.TopLevel() - 12.0f);
  }
  // Three steps, each a rise below the one before.
  std::vector<float> levels;
  // One point stands for each plan line's height. Lines without points are passed over, since
  // front() needs at least one.
  for (const auto& line : stairs.GetPlanLines())
    if (!line.empty()) levels.push_back(line.front().y);
  std::sort(levels.begin(), levels.end());
  // Heights that differ by less than 0.001 count as one level, so several lines at the same step
  // do not add to the count.
  levels.erase(std::unique(levels.begin(), levels.end(),
                           [](float a, float b) { return std::fabs(a - b) < 1e-3f; }),
               levels.end());
  // Must stop the test on failure, because the lines below index up to levels[2].
  ASSERT_EQ(levels.size(), 3u);
  // Sorted upwards, levels[2] is the top step. Measured from the pool's top it lies at -12 and the
  // next step at -19.
  EXPECT_NEAR(levels[2] - levels[1], 7.0f, 1e-3f);
  EXPECT_NEAR(levels[2], pool.TopLevel() - 12.0f, 1e-3f);
}

TEST_F(PoolSeatBodyTest, BandsCarryTheirOwnParts) {
  // The returned pool is not needed: the stairs find it through the scene.
  MakePool();
  PoolStairs& stairs = Make<PoolStairs>(20, 20);
  stairs.SetProp(PoolStairs::kPropAddNosing, QStringLiteral("1"));
  stairs.SetProp(PoolStairs::kPropAddTile, QStringLiteral("1"));
  // The model is fetched after both properties are set, so that it shows the bands they ask for.
  const std::set<int> parts = PartsOf(*stairs.GetModel());
  EXPECT_TRUE(parts.count(PoolSeatBase::kNosingPart));
  EXPECT_TRUE(parts.count(PoolSeatBase::kTilePart));
  EXPECT_TRUE(parts.count(PoolSeatBase::kFinishPart));
  EXPECT_FALSE(parts.count(1));

  // Each surface measured under its part, with the texture it carries.
  std::vector<PoolSeatArea> areas;
  GetMaker<PoolSeatBodyMaker>()->CollectAreas(*stairs.GetModel(), areas);
  // A part may have several entries, so they are summed by part. The finish must come to more than
  // 40 x 30 = 1200, a little under the 48 x 36 = 1728 of the outline.
  float finish = 0.0f, nosing = 0.0f, tile = 0.0f;
  for (const PoolSeatArea& area : areas) {
    if (area.partId == PoolSeatBase::kFinishPart) finish += area.area;
    if (area.partId == PoolSeatBase::kNosingPart) nosing += area.area;
    if (area.partId == PoolSeatBase::kTilePart) tile += area.area;
  }
  // At least the top step's tread.
  EXPECT_GT(finish, 40.0f * 30.0f);
  EXPECT_GT(nosing, 0.0f);
  EXPECT_GT(tile, 0.0f);
}

TEST_F(PoolSeatBodyTest, OutsideEveryPoolTheyStandOnTheGroundWithoutASolid) {
  MakePool();
  // The seat starts at 600 on both axes, far beyond the pool's end at x 240 and z 120.
  PoolSeat& seat = Make<PoolSeat>(600, 600);
  EXPECT_TRUE(seat.PoolRef().IsNone());
  EXPECT_EQ(seat.GetLivePool(), nullptr);
  EXPECT_EQ(seat.GetSolid(), nullptr);
  // The height comes from the ground under it (at 0 here), not a pool.
  EXPECT_GE(seat.GetReferenceHeight(), 0.0f);
  EXPECT_LT(seat.GetReferenceHeight(), 12.0f);
  PoolShellAttachment attachment;
  // The result is not looked at, since only the empty solid matters here.
  GetPoolSeatAttachment(seat, attachment);
  EXPECT_TRUE(attachment.solid.empty());

  // Moved into the pool, it finds it; moved out again, it loses it.
  seat.SetMatrix(Matrix4::Translation(-580, 0, -580));
  // The shift by -580 puts the outline at x 20 to 68 and z 20 to 56, inside the pool.
  EXPECT_FALSE(seat.PoolRef().IsNone());
  EXPECT_NE(seat.GetSolid(), nullptr);
  // The identity matrix takes the seat back to 600, because the matrix applies to the outline as
  // first given and does not add to the last move.
  seat.SetMatrix(Matrix4());
  EXPECT_TRUE(seat.PoolRef().IsNone());
  EXPECT_EQ(seat.GetSolid(), nullptr);
}

TEST_F(PoolSeatBodyTest, OnlySeatsAndStairsHaveAnAttachment) {
  Pool& pool = MakePool();
  PoolShellAttachment attachment;
  // A leftover entry is put in first, so the empty solid below shows that the call clears the
  // attachment even when it returns false.
  attachment.solid.push_back(nullptr);
  EXPECT_FALSE(GetPoolSeatAttachment(pool, attachment));
  EXPECT_TRUE(attachment.solid.empty());
  EXPECT_TRUE(attachment.meshes.empty());
}

}  // namespace
