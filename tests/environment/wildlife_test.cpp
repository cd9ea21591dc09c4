// Birds, butterflies, fish and fish food of the walkthrough: how many are
// spawned, where they may go, perches, and how fish meet their food.

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "geometry/clipflags.h"
#include "geometry/pickcontext.h"
#include "geometry/random.h"
#include "render/environment/bird.h"
#include "render/environment/butterfly.h"
#include "render/environment/fish.h"
#include "render/environment/fishfood.h"
#include "render/environment/fishpopulation.h"
#include "render/environment/placementlist.h"
#include "render/environment/wildlife.h"
#include "render/nulldevice.h"
#include "support/fakeapp.h"
#include "util/framevalues.h"

namespace {

// A pond from (0, 0) to (side, depth) in plan with its water at 50 over a
// basin: the ground is 10 high inside and climbs to 60 over the last 60
// inches to the edge. Disturbances are recorded.
class SquareWater : public FishWater {
 public:
  // A square pond, so both sides share one length; the second constructor is for the cases where
  // width and depth differ.
  explicit SquareWater(float side) : side_(side), depth_(side) {}
  SquareWater(float side, float depth) : side_(side), depth_(depth) {}
  Object* GetObject() override { return nullptr; }
  bool Contains(const Point3& p) const override {
    return p.x > 0.0f && p.x < side_ && p.z > 0.0f && p.z < depth_;
  }
  BoundingBox OutlineBounds() const override {
    return BoundingBox(Point3(0.0f, 0.0f, 0.0f), Point3(side_, 0.0f, depth_));
  }
  float WaterLevel() const override { return 50.0f; }
  float WaveHeight(const Point3&) const override { return wave; }
  // Records are kept in call order, so the last element is the latest disturbance.
  void Disturb(const Point3& p, float amount) override { disturbed.push_back({p, amount}); }
  // The distance to the nearest edge sets the height: 60 at the edge, 35 at 30 inside, 10 from 60
  // inwards. The ground meets the water level of 50 at 12 inches from the edge, so a strip of that
  // width along the bank is dry although Contains() still counts it as pond.
  float GroundHeight(const Point3& p) const override {
    const float edge = std::min(std::min(p.x, side_ - p.x), std::min(p.z, depth_ - p.z));
    return std::max(10.0f, 60.0f - 50.0f * edge / 60.0f);
  }

  struct Splash {
    Point3 point;
    float amount;
  };
  std::vector<Splash> disturbed;
  float wave = 0.0f;

 private:
  float side_;
  float depth_;
};

// The pond's bank as the scene's picks meet it: a segment leaving the
// square from inside is stopped where it crosses the edge, facing inwards.
class Bank : public Object {
 public:
  // The bank borrows the group class id, which New<Bank>() passes to the table; the creator
  // registered in SetUp must answer to the same id.
  static constexpr int kClassId = kClassGroup;
  Bank(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return kClassId; }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  // Reaches 10 beyond the sides, so that points on the edge lie well within the bounds and not on
  // their border.
  BoundingBox GetBounds() const override {
    return BoundingBox(Point3(-10.0f, -100.0f, -10.0f), Point3(side + 10.0f, 200.0f, side + 10.0f));
  }
  // Solves for the crossing with each side as a fraction t of the segment from origin to end. From
  // x = 230 to x = 254 with the side at 240, t is 10 / 24, about 0.42.
  void HitTest(PickContext& context) override {
    if (!context.Accepts(this)) return;
    const Point3 a = context.origin;
    const Point3 b = context.end;
    struct Side {
      int axis;
      float at;
      Point3 normal;
    };
    const Side sides[4] = {{0, 0.0f, {1, 0, 0}},
                           {0, side, {-1, 0, 0}},
                           {2, 0.0f, {0, 0, 1}},
                           {2, side, {0, 0, -1}}};
    for (const Side& s : sides) {
      const float pa = s.axis == 0 ? a.x : a.z;
      const float pb = s.axis == 0 ? b.x : b.z;
      // A segment parallel to this side never crosses it, and the division below would be by zero.
      if (pa == pb) continue;
      const float t = (s.at - pa) / (pb - pa);
      if (t < 0.0f || t > 1.0f) continue;
      // Only on the way out.
      const float out = (pb - pa) * (s.axis == 0 ? s.normal.x : s.normal.z);
      // The normals point inwards, so this product is negative for a segment heading out.
      // Something already outside can therefore come in without being stopped.
      if (out >= 0.0f) continue;
      // The sides count as endless planes: neither the height nor the position along the side is
      // checked. Near a corner a segment can cross two of them, and both hits are reported with
      // their distances.
      const Point3 hit = a + (b - a) * t;
      context.ReportHit(this, hit, s.normal, Point3::Distance(a, hit), -1, 0);
    }
  }
  float side = 240.0f;
};

// A main view whose eye stands at a point, looking along +z.
class EyeView : public MainViewSource {
 public:
  explicit EyeView(const Point3& eye) {
    // The view is a pure translation by minus the eye, without rotation, so the view axes stay
    // those of the world.
    projection_.view = Matrix4::Translation(-eye.x, -eye.y, -eye.z);
    // The former view is kept and put back by the destructor, so these objects must end in the
    // reverse order of their creation.
    previous_ = SetMainView(this);
  }
  ~EyeView() override { SetMainView(previous_); }
  int ActiveCameraSlot() const override { return 2; }
  const ProjectionContext& Projection() const override { return projection_; }

 private:
  ProjectionContext projection_;
  MainViewSource* previous_ = nullptr;
};

// Fixture that gives each test its own device, control table and random seed, and puts the
// previous global ones back afterwards. Objects made through the table belong to it; tests hold
// plain pointers, which are valid until the table deletes the object.
class WildlifeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    for (ControlCreator* creator : WildlifeCreators()) registry_.Register(creator);
    registry_.Register(GetCreatorScene());
    registry_.Register(&bankCreator_);
    // The table is built on the registry once the creators are in, and made current before
    // ResetWildlife() runs.
    table_ = std::make_unique<ControlTable>(registry_);
    previousTable_ = ControlTable::SetCurrent(table_.get());
    seed_ = GetRandomSeed();
    // A fixed seed makes spawn places, delays and flights repeat from run to run; the seed found
    // before is restored in TearDown.
    SetRandomSeed(11);
    FrameValuesWriter::Reset();
    ResetWildlife();
  }

  void TearDown() override {
    // The order matters: wildlife and population go while the objects they point to still exist,
    // then the table destroys those objects while it is still the current one.
    DeleteWildlife();
    population_.reset();
    table_->DestroyAll();
    FrameValuesWriter::Reset();
    SetRandomSeed(seed_);
    // The current table is switched back before table_ is freed, so the global pointer never
    // refers to a destroyed table.
    ControlTable::SetCurrent(previousTable_);
    table_.reset();
    SetDevice(previousDevice_);
  }

  Scene* MakeScene() {
    scene_ = static_cast<Scene*>(table_->CreateControl(kClassScene));
    return scene_;
  }

  // Objects of one class in the scene's update order. The list may hold null entries, and the
  // class id is compared before the cast. Needs MakeScene() first, and newly added objects have to
  // be flushed into the scene before they are counted.
  template <class T>
  std::vector<T*> InScene() const {
    std::vector<T*> out;
    for (Object* object : scene_->GetObjectList().UpdateOrder()) {
      if (object && object->GetClassId() == T::kClassId) out.push_back(static_cast<T*>(object));
    }
    return out;
  }

  template <class T>
  T* New() {
    return static_cast<T*>(table_->CreateControl(T::kClassId));
  }

  // Frames of 0.1 s for the time given, running the step after each.
  template <class Step>
  static void Run(float seconds, Step step) {
    // Rounds instead of truncating, since 0.1 has no exact float value and a quotient just under a
    // whole number would lose a frame. 1.5 seconds give 15 frames.
    const int frames = static_cast<int>(std::lround(seconds / 0.1f));
    for (int i = 0; i < frames; ++i) {
      FrameValuesWriter::AdvanceFrame(0.1f);
      step();
    }
  }

  // A fish in a big pond, then moved to the point facing the heading,
  // with its first decision due.
  Fish* FishAt(SquareWater& water, const Point3& at, float heading) {
    // The population is kept in the fixture because the fish is handed a plain pointer to it. The
    // caller's water has to outlive both.
    population_ = std::make_unique<FishPopulation>(water);
    Fish* fish = New<Fish>();
    // EXPECT and not ASSERT, because ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(fish->Setup(water, population_.get(), 0));
    fish->SetPosition(at);
    fish->SetHeading(heading);
    return fish;
  }

  // A piece of food floating on the population's pond at the point.
  FishFood* FoodAt(const Point3& at) {
    FishFood* food = New<FishFood>();
    // Thrown without speed and landed at once, so the piece floats without a fall being simulated.
    // population_ must be set before this is called.
    food->Throw(at, Point3(0.0f, 0.0f, 0.0f));
    food->LandOn(*population_, at);
    return food;
  }

  NullDevice device_;
  FakeApp app_;
  CreatorRegistry registry_;
  ClassCreator<Bank> bankCreator_;
  std::unique_ptr<ControlTable> table_;
  std::unique_ptr<FishPopulation> population_;
  // Owned by the table; null until MakeScene() is called.
  Scene* scene_ = nullptr;

 private:
  Device* previousDevice_ = nullptr;
  ControlTable* previousTable_ = nullptr;
  uint32_t seed_ = 0;
};

// ---- Spawning.

TEST_F(WildlifeTest, SpawnCountsFollowTheWildlifeAmount) {
  struct Case {
    int amount, birds, butterflies, fish;
  };
  MakeScene();
  // Amounts outside 0 to 3, here 4 and -1, have to give no animals instead of the nearest valid
  // count.
  for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 2, 2, 2}, Case{2, 8, 4, 4}, Case{3, 16, 6, 6},
                        Case{4, 0, 0, 0}, Case{-1, 0, 0, 0}}) {
    SCOPED_TRACE(c.amount);
    EXPECT_EQ(BirdCount(c.amount), c.birds);
    EXPECT_EQ(ButterflyCount(c.amount), c.butterflies);
    EXPECT_EQ(FishPopulation::FishCount(c.amount), c.fish);

    SpawnBirds(c.amount);
    std::vector<Object*> butterflies;
    SpawnButterflies(ButterflyCount(c.amount), butterflies);
    scene_->FlushPendingObjects();
    const std::vector<Bird*> birds = InScene<Bird>();
    EXPECT_EQ(static_cast<int>(birds.size()), c.birds);
    EXPECT_EQ(static_cast<int>(butterflies.size()), c.butterflies);
    // Birds start out of sight and come after 10 to 30 seconds.
    for (Bird* bird : birds) {
      EXPECT_EQ(bird->GetState(), Bird::kWaiting);
      EXPECT_GE(bird->GetNextEvent(), GetElapsedTime() + 10.0f);
      EXPECT_LE(bird->GetNextEvent(), GetElapsedTime() + 30.0f);
      // What a case spawned is removed again, or the counts of the next case would include it.
      scene_->DeleteObject(*bird, false);
    }
    for (Object* butterfly : butterflies) table_->QueueControlDeletion(butterfly);
    scene_->FlushPendingObjects();
    table_->ProcessControlDeletions();
  }
}

TEST_F(WildlifeTest, FishPerPondFollowThePondsSize) {
  struct Case {
    float width, depth;
    int amount;
    // Compared for equality, so this is the exact number expected and not just a limit.
    int most;
    float low, high;
  };
  // Amount 2 allows four fish, yet the pond 50 wide gets two, and the one 30 by 30 gets none even
  // at amount 3. The pond of 400 by 300 gets the full six.
  for (const Case& c : {Case{50, 300, 2, 2, 0.4f, 0.6f}, Case{100, 100, 2, 4, 0.4667f, 0.7334f},
                        Case{30, 30, 3, 0, 0, 0}, Case{400, 300, 3, 6, 0.6f, 1.0f},
                        Case{400, 300, 0, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.depth);
    SquareWater water(c.width, c.depth);
    FishPopulation population(water);
    population.Spawn(c.amount);
    const std::vector<Fish*> fish = population.LiveFish();
    EXPECT_EQ(static_cast<int>(fish.size()), c.most);
    for (Fish* f : fish) {
      // The limits in the table are rounded, such as 0.4667, hence the small margin.
      EXPECT_GE(f->GetFishScale(), c.low - 1e-3f);
      EXPECT_LE(f->GetFishScale(), c.high + 1e-3f);
      EXPECT_TRUE(water.Contains(f->GetPosition()));
      // Under the water, above the ground.
      EXPECT_LT(f->GetPosition().y, water.WaterLevel());
      EXPECT_GT(f->GetPosition().y, water.GroundHeight(f->GetPosition()));
    }
  }
}

// ---- Perches.

TEST_F(WildlifeTest, ReservedPerchesStayApartAndComeFreeAgain) {
  PlacementList perches;
  EXPECT_EQ(perches.Reserve(nullptr), nullptr);
  // Two perches 30 apart, a third 100 from both.
  for (const Point3& p : {Point3(0, 0, 0), Point3(30, 0, 0), Point3(0, 0, 100)}) {
    Perch perch;
    perch.position = p;
    perch.openDirections = 1;
    perches.Add(perch);
  }
  // Made-up addresses that serve as identities only. The test relies on Reserve() and Release()
  // comparing and storing the pointer without looking into the bird.
  auto* a = reinterpret_cast<Bird*>(0x10);
  auto* b = reinterpret_cast<Bird*>(0x20);
  auto* c = reinterpret_cast<Bird*>(0x30);
  Perch* first = perches.Reserve(a);
  Perch* second = perches.Reserve(b);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->occupant, a);
  EXPECT_EQ(second->occupant, b);
  // Holds whichever perch came first. After one of the close pair, its neighbour at 30 is ruled
  // out and the far one is left; after the far one, either of the pair will do.
  EXPECT_GE(Point3::Distance(first->position, second->position), PlacementList::kMinSpacing);
  // The third perch lies within 48 of a taken one: no room for a third bird.
  EXPECT_EQ(perches.Reserve(c), nullptr);
  perches.Release(b, second);
  EXPECT_EQ(second->occupant, nullptr);
  Perch* third = perches.Reserve(c);
  ASSERT_NE(third, nullptr);
  EXPECT_GE(Point3::Distance(first->position, third->position), PlacementList::kMinSpacing);
}

TEST_F(WildlifeTest, PerchPointsWithoutASurfaceNearGiveNoPerch) {
  // An empty scene: nothing lies under the point.
  MakeScene();
  PlacementList perches;
  perches.AddNearGround(nullptr, Point3(0.0f, 30.0f, 0.0f));
  EXPECT_EQ(perches.Count(), 0);
}

// ---- Birds.

TEST_F(WildlifeTest, BirdFliesInLandsOnItsPerchAndLeavesAlongAnOpenHeading) {
  MakeScene();
  Perch perch;
  perch.position = Point3(100.0f, 20.0f, 100.0f);
  perch.baseHeading = 0.5f;
  perch.openDirections = 4;  // only base + pi
  // This is the only perch in the list, so the bird has no other to choose, and At(0) below refers
  // to it.
  GetWalkthroughPerches()->Add(perch);
  const Point3 place = perch.position;

  Bird* bird = New<Bird>();
  bird->Setup();
  ASSERT_EQ(bird->GetState(), Bird::kWaiting);
  // Makes the wait end now; otherwise the bird would come only after its random 10 to 30 seconds.
  bird->SetNextEvent(GetElapsedTime());
  FrameValuesWriter::AdvanceFrame(0.1f);
  bird->Update();
  ASSERT_EQ(bird->GetState(), Bird::kApproaching);
  ASSERT_NE(bird->GetPerch(), nullptr);

  // The path ends on the perch and stays within the scaled template's reach.
  const std::vector<Point3>& path = bird->GetPath();
  ASSERT_FALSE(path.empty());
  EXPECT_LT(Point3::Distance(path.back(), place), 0.01f);
  // Both lengths at the largest scale, 1545 + 705 = 2250: the bound when they add up in one
  // direction.
  const float reach = 1236.0f * 1.25f + 564.0f * 1.25f;
  float slowest = Bird::kCruiseSpeed;
  Run(60.0f, [&] {
    // Once the bird has landed, the remaining frames only advance the clock. Updating it further
    // could use up its time on the perch before the checks below.
    if (bird->GetState() != Bird::kApproaching) return;
    bird->Update();
    EXPECT_LE(Point3::Distance(bird->GetPosition(), place), reach);
    EXPECT_GE(bird->GetPosition().y, place.y - 1.0f);
    slowest = std::min(slowest, bird->GetSpeed());
  });
  ASSERT_EQ(bird->GetState(), Bird::kPerched);
  EXPECT_LT(Point3::Distance(bird->GetPosition(), place), 0.01f);
  // It slowed to near its end speed over the last stretch.
  EXPECT_LT(slowest, 10.0f);

  // Its time on the perch runs out: it leaves along the one open heading.
  bird->SetNextEvent(GetElapsedTime());
  FrameValuesWriter::AdvanceFrame(0.1f);
  bird->Update();
  ASSERT_EQ(bird->GetState(), Bird::kFlyingAway);
  const Point3 away = bird->GetPath().back() - place;
  // Headings are measured from +z towards +x, hence x before z.
  const float heading = std::atan2(away.x, away.z);
  // The cosine of the difference ignores whole turns: atan2 gives about -2.64 where 0.5 + pi is
  // 3.64, and both mean the same direction. The tolerance allows about 0.045 radians.
  EXPECT_NEAR(std::cos(heading - (0.5f + 3.14159265f)), 1.0f, 1e-3f);
  Run(60.0f, [&] {
    if (bird->GetState() == Bird::kFlyingAway) bird->Update();
  });
  EXPECT_EQ(bird->GetState(), Bird::kWaiting);
  // Leaving must also free the perch for another bird.
  EXPECT_EQ(GetWalkthroughPerches()->At(0).occupant, nullptr);
}

TEST_F(WildlifeTest, ViewerComingCloseStartlesAPerchedBird) {
  struct Case {
    Point3 eyeOffset;  // from the perch
    bool startled;
  };
  // Low eyes count in plan only; high ones in space.
  for (const Case& c : {Case{{20, 100, 20}, true}, Case{{40, 0, 0}, false},
                        Case{{0, 300, 0}, false}, Case{{10, 190, 10}, true}}) {
    SCOPED_TRACE(testing::Message() << c.eyeOffset.x << "," << c.eyeOffset.y);
    // Drops the perch and its occupant from the case before, so that the new bird finds a single
    // free perch.
    ResetWildlife();
    Perch perch;
    perch.position = Point3(0.0f, 0.0f, 0.0f);
    perch.openDirections = 1;
    GetWalkthroughPerches()->Add(perch);
    Bird* bird = New<Bird>();
    bird->Setup();
    bird->SetNextEvent(GetElapsedTime());
    Run(60.0f, [&] {
      if (bird->GetState() != Bird::kPerched) bird->Update();
    });
    ASSERT_EQ(bird->GetState(), Bird::kPerched);
    // Puts the bird's own departure far off, so that flying away in the next frame can only be due
    // to the viewer.
    bird->SetNextEvent(GetElapsedTime() + 1000.0f);
    // Set up only after the landing, so the eye plays no part in the approach, and undone at the
    // end of each round.
    EyeView view(perch.position + c.eyeOffset);
    FrameValuesWriter::AdvanceFrame(0.1f);
    bird->Update();
    EXPECT_EQ(bird->GetState() == Bird::kFlyingAway, c.startled);
  }
}

// ---- Butterflies.

TEST_F(WildlifeTest, ButterfliesStayInTheirArea) {
  const BoundingBox area(Point3(0.0f, 0.0f, 0.0f), Point3(240.0f, 72.0f, 120.0f));
  for (int i = 0; i < 4; ++i) {
    Butterfly* butterfly = New<Butterfly>();
    // Each butterfly gets a different value here, 0 to 2.1 in steps of 0.7, so the bounds are
    // tried from several starts.
    butterfly->Place(area, Point3(120.0f, 30.0f, 60.0f), 0.7f * static_cast<float>(i), 40.0f,
                     12.0f);
    float lowest = 1e9f, highest = -1e9f;
    Run(60.0f, [&] {
      butterfly->Update();
      const Point3& p = butterfly->GetPosition();
      EXPECT_GE(p.x, area.min.x);
      EXPECT_LE(p.x, area.max.x);
      EXPECT_GE(p.z, area.min.z);
      EXPECT_LE(p.z, area.max.z);
      lowest = std::min(lowest, p.y);
      highest = std::max(highest, p.y);
    });
    // The delay has run out within the minute, so the checks above also covered the time after it.
    EXPECT_LE(butterfly->GetDelay(), 0.0f);
    // Between 6 and 72 over the (empty) ground, give or take a step.
    EXPECT_GT(lowest, 0.0f);
    // One step at 48 a second lasts 0.1 s and covers 4.8, so the height may pass 72 and reach just
    // under 76.8 before it is corrected.
    EXPECT_LT(highest, 72.0f + 48.0f * 0.1f);
  }
}

// ---- Fish.

TEST_F(WildlifeTest, FishStayInsideTheirPond) {
  MakeScene();
  Bank* bank = New<Bank>();
  scene_->AddObject(*bank, true);
  // Pond and bank share one side length, so the edge where picks stop is the edge that Contains()
  // tests.
  SquareWater water(bank->side);
  population_ = std::make_unique<FishPopulation>(water);
  population_->Spawn(3);
  scene_->FlushPendingObjects();
  const std::vector<Fish*> fish = population_->LiveFish();
  ASSERT_EQ(fish.size(), 6u);
  std::vector<Point3> start;
  for (Fish* f : fish) start.push_back(f->GetPosition());
  Run(60.0f, [&] {
    // Deletions follow the update and the flush, so a fish that left during this frame is out of
    // the scene's lists before the table frees it.
    population_->Update();
    scene_->FlushPendingObjects();
    table_->ProcessControlDeletions();
  });
  const std::vector<Fish*> after = population_->LiveFish();
  EXPECT_EQ(after.size(), 6u);
  float moved = 0.0f;
  // Pairs each fish with its own start by index, which works because none has left and the order
  // is unchanged.
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_TRUE(water.Contains(after[i]->GetPosition()));
    moved = std::max(moved, Point3::Distance(after[i]->GetPosition(), start[i]));
  }
  // Without this, fish that never move would pass the test as well.
  EXPECT_GT(moved, 12.0f);
}

TEST_F(WildlifeTest, FishLeavingThePondLeavesTheScene) {
  MakeScene();
  SquareWater water(400.0f);
  population_ = std::make_unique<FishPopulation>(water);
  population_->Spawn(1);
  scene_->FlushPendingObjects();
  ASSERT_EQ(population_->LiveFish().size(), 2u);
  // No bank: wandering straight on, each fish swims out sooner or later.
  Run(600.0f, [&] {
    population_->Update();
    scene_->FlushPendingObjects();
    table_->ProcessControlDeletions();
  });
  EXPECT_TRUE(population_->LiveFish().empty());
  // The fish must be gone from the scene too, not just from the population's list.
  EXPECT_TRUE(InScene<Fish>().empty());
}

TEST_F(WildlifeTest, HungryFishTurnsToFoodAndEatsIt) {
  struct Case {
    const char* what;
    Point3 food;  // from the fish, which faces +z
    float appetite;
    bool eats;
    bool seeks;
    // Checked only for a fish that seeks without eating; in the other rows the value has no
    // effect.
    float targetSpeed;
    float turn;  // target heading - heading, sign only
  };
  // Food near but to the side gives a target speed of 0, so the fish turns on the spot; far food
  // straight ahead makes it dash. The last row differs from the first in appetite alone.
  for (const Case& c :
       {Case{"near ahead", {0, 0, 6}, 1.0f, true, true, 0.0f, 0.0f},
        Case{"far ahead", {0, 0, 60}, 1.0f, false, true, Fish::kDashSpeed, 0.0f},
        Case{"near, to the right", {5, 0, 5}, 1.0f, false, true, 0.0f, 1.0f},
        Case{"near, to the left", {-5, 0, 5}, 1.0f, false, true, 0.0f, -1.0f},
        Case{"not hungry", {0, 0, 6}, 0.2f, false, false, -1.0f, 0.0f}}) {
    SCOPED_TRACE(c.what);
    SquareWater water(1000.0f);
    const Point3 at(500.0f, 40.0f, 500.0f);
    Fish* fish = FishAt(water, at, 0.0f);
    fish->SetAppetite(c.appetite);
    FishFood* food = FoodAt(at + c.food);
    // Taken before the update, which may already turn the fish.
    const float heading = fish->GetHeading();
    // The first decision comes within a second.
    FrameValuesWriter::AdvanceFrame(1.05f);
    fish->Update();
    EXPECT_EQ(food->IsEaten(), c.eats);
    EXPECT_EQ(food->IsRemoved(), c.eats);
    EXPECT_EQ(fish->IsEating(), c.eats);
    if (c.eats) {
      EXPECT_NEAR(fish->GetAppetite(), c.appetite - 0.1f, 0.02f);
      ASSERT_FALSE(water.disturbed.empty());
      EXPECT_FLOAT_EQ(water.disturbed.back().amount, 0.1f);
      EXPECT_NEAR(water.disturbed.back().point.z, (at + c.food).z, 0.01f);
    } else if (c.seeks) {
      EXPECT_TRUE(fish->IsSteeringToFood());
      EXPECT_FLOAT_EQ(fish->GetTargetSpeed(), c.targetSpeed);
      const float turn = fish->GetTargetHeading() - heading;
      if (c.turn == 0.0f) EXPECT_NEAR(turn, 0.0f, 1e-4f);
      // Food at (5, 5) lies 45 degrees off the heading, pi / 4 = 0.7853982, positive towards +x.
      if (c.turn > 0.0f) EXPECT_NEAR(turn, 0.7853982f, 1e-3f);
      if (c.turn < 0.0f) EXPECT_NEAR(turn, -0.7853982f, 1e-3f);
    } else {
      EXPECT_FALSE(fish->IsSteeringToFood());
    }
    // The water is local to this round, so the population built on it, and then the fish and food,
    // must go before the next round.
    population_.reset();
    table_->DestroyAll();
  }
}

TEST_F(WildlifeTest, FloatingFoodBobsAndExpires) {
  SquareWater water(400.0f);
  population_ = std::make_unique<FishPopulation>(water);
  FishFood* food = FoodAt(Point3(100.0f, 50.0f, 100.0f));
  ASSERT_FALSE(food->IsFlying());
  // Landing disturbs the pond.
  ASSERT_EQ(water.disturbed.size(), 1u);
  EXPECT_FLOAT_EQ(water.disturbed[0].amount, 0.1f);
  // Calm water: 0.75 over the level; a wave lifts or lowers it.
  EXPECT_NEAR(food->GetPosition().y, 50.75f, 1e-4f);
  water.wave = 0.1f;
  FrameValuesWriter::AdvanceFrame(0.1f);
  food->Update();
  // Comes to about 51.25, close to the top of the bob, as sin 1.6 is almost 1.
  EXPECT_NEAR(food->GetPosition().y, 50.0f + (std::sin(1.6f) + 1.0f) / 2.0f + 0.25f, 1e-4f);

  // With the frame above, 119.1 seconds have passed and the piece is still there; at 120.6 it is
  // gone. Removal only marks the piece, so updating and asking it afterwards is still valid here.
  Run(119.0f, [&] { food->Update(); });
  EXPECT_FALSE(food->IsRemoved());
  Run(1.5f, [&] { food->Update(); });
  EXPECT_TRUE(food->IsRemoved());
}

TEST_F(WildlifeTest, AThirtySecondPieceOnAPondPushesOutTheOldest) {
  SquareWater water(400.0f);
  population_ = std::make_unique<FishPopulation>(water);
  std::vector<FishFood*> pieces;
  for (int i = 0; i < FishPopulation::kMaxFood; ++i) {
    pieces.push_back(FoodAt(Point3(10.0f + static_cast<float>(i), 50.0f, 10.0f)));
    // Shifts the expiries so that the earliest is neither first nor last in the list: piece 0 gets
    // 207, piece 23 gets 230, piece 24 gets 200 and piece 30 gets 206. Choosing by position
    // instead of expiry would fail.
    pieces.back()->SetExpiry(200.0f + static_cast<float>((i + 7) % FishPopulation::kMaxFood));
  }
  // Piece 24 expires first (expiry 200).
  FishFood* extra = FoodAt(Point3(100.0f, 50.0f, 100.0f));
  EXPECT_EQ(static_cast<int>(population_->ListedFood().size()), FishPopulation::kMaxFood);
  EXPECT_TRUE(pieces[24]->IsRemoved());
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i != 24) EXPECT_FALSE(pieces[i]->IsRemoved()) << i;
  }
  EXPECT_FALSE(extra->IsRemoved());

  // A piece that is already gone makes the room instead.
  pieces[3]->Remove();
  FishFood* another = FoodAt(Point3(120.0f, 50.0f, 100.0f));
  EXPECT_FALSE(another->IsRemoved());
  int live = 0;
  // Had a live piece been pushed out instead of the removed one, the count would be one short.
  for (FishFood* piece : population_->ListedFood()) live += piece->IsRemoved() ? 0 : 1;
  EXPECT_EQ(live, FishPopulation::kMaxFood);
}

TEST_F(WildlifeTest, ThrownFoodFallsBouncesAndVanishesWhenSlow) {
  MakeScene();
  Bank* bank = New<Bank>();
  scene_->AddObject(*bank, true);
  // Thrown hard at the bank's far side: it bounces back at a quarter speed.
  FishFood* food = New<FishFood>();
  // Starts 10 before the side at x = 240 and covers 24 in the frame, so the path crosses the bank.
  food->Throw(Point3(230.0f, 100.0f, 120.0f), Point3(240.0f, 0.0f, 0.0f));
  FrameValuesWriter::AdvanceFrame(0.1f);
  food->Update();
  // Falling adds 9.6 downwards in 0.1 s before the bounce; a quarter of that is left, -2.4. The
  // speed towards the bank is reversed as well as cut, from 240 to -60.
  EXPECT_FLOAT_EQ(food->GetVelocity().y, -9.6f * 0.25f);
  EXPECT_NEAR(food->GetVelocity().x, -60.0f, 1e-3f);
  // The piece is set 1 inch in front of the bank, at 239, so its next move starts from inside.
  EXPECT_NEAR(food->GetPosition().x, bank->side - 1.0f, 1e-3f);
  EXPECT_TRUE(food->IsFlying());

  // Too slow to fly on.
  FishFood* slow = New<FishFood>();
  // The upward 12 drops to 2.4 within the frame, and the piece vanishes in mid-air without having
  // hit anything.
  slow->Throw(Point3(100.0f, 100.0f, 100.0f), Point3(0.0f, 12.0f, 0.0f));
  FrameValuesWriter::AdvanceFrame(0.1f);
  slow->Update();
  EXPECT_TRUE(slow->IsRemoved());
}

TEST_F(WildlifeTest, FishOverlappingAtOneDepthArePushedApart) {
  SquareWater water(400.0f);
  population_ = std::make_unique<FishPopulation>(water);
  Fish* a = New<Fish>();
  Fish* b = New<Fish>();
  ASSERT_TRUE(a->Setup(water, population_.get(), 0));
  ASSERT_TRUE(b->Setup(water, population_.get(), 1));
  a->SetPosition(Point3(100.0f, 40.0f, 100.0f));
  b->SetPosition(Point3(103.0f, 40.5f, 100.0f));
  // Each fish counts as a circle with 0.4 of its longer side in plan as radius; r is the distance
  // at which the two circles just touch.
  const float r = 0.4f * std::max(a->GetSize().x, a->GetSize().z) +
                  0.4f * std::max(b->GetSize().x, b->GetSize().z);
  FishPopulation::Separate(*a, *b);
  EXPECT_NEAR(b->GetPosition().x - a->GetPosition().x, r, 0.2f);
  // The sum stays 100 + 103, so both fish were moved by the same amount in opposite directions.
  EXPECT_NEAR(a->GetPosition().x + b->GetPosition().x, 203.0f, 1e-3f);
  EXPECT_FLOAT_EQ(a->GetTargetSpeed(), Fish::kCruiseSpeed);

  // Different depths, or the very same spot: no overlap is left, no NaN.
  b->SetPosition(Point3(100.0f, 45.0f, 100.0f));
  FishPopulation::Separate(*a, *b);
  EXPECT_FLOAT_EQ(b->GetPosition().x, 100.0f);
  // With no distance between them there is no direction to push along, and normalizing it would
  // divide by zero. The fish must still end up apart.
  b->SetPosition(a->GetPosition());
  FishPopulation::Separate(*a, *b);
  EXPECT_FALSE(std::isnan(a->GetPosition().x));
  EXPECT_GT(Point3::Distance(a->GetPosition(), b->GetPosition()), 0.0f);
}

}  // namespace
