/*
 * Swims a pond fish: it wanders, chases food, turns away from obstacles and leaves the scene once
 * outside its water. Setup picks a model, a place and a size, and must succeed before the fish is
 * used. Update runs once a frame; at decision times it calls SeekFood or Wander to set the target
 * speed and heading, then Swim checks the way ahead, moves the actual values towards the targets
 * and calls SwimBy to place the model. Fish see one another through HitTest, which answers the
 * rays sent by Probe.
 */
#include "render/environment/fish.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/scene.h"
#include "geometry/angles.h"
#include "geometry/pickcontext.h"
#include "geometry/random.h"
#include "render/environment/fishfood.h"
#include "render/environment/fishpopulation.h"
#include "render/environment/wildlifeanim.h"
#include "render/model.h"
#include "render/part.h"
#include "util/framevalues.h"

namespace {

constexpr float kTwoPiF = 6.2831855f;
constexpr float kQuarterPi = 0.7853982f;
// Stands for "nothing hit" in Probe, so it must stay above any distance a probe can measure.
constexpr float kNever = 9999999.0f;
// Steering: decisions every quarter second, food turned to first when it
// lies 15 degrees or more off the heading.
constexpr float kDecisionInterval = 0.25f;
constexpr float kTurnFirst = 0.2617994f;
// Food is left alone this long after an avoidance began.
constexpr float kAvoidMemory = 2.0f;
constexpr float kAppetiteGain = 0.01f;
constexpr float kBite = 0.1f;
constexpr float kEatDisturbance = 0.1f;
constexpr float kAnimBlend = 0.2f;
constexpr int kPlaceTries = 100;
// The obstacle probe: the ground and what the filter accepts, as another
// fish's probe (view kind 4).
constexpr uint32_t kProbeFlags = PickContext::kFiltered | PickContext::kGround;
constexpr int kProbeKind = 4;
// A fish whose model gives no bounds (its model could not be had) keeps
// the size of a middling koi.
constexpr Point3 kNominalSize{8.0f, 4.0f, 24.0f};

// Setup draws its index from 0 to 6, so that range must change with this list.
const char16_t* const kModels[] = {u"fish_gold.qvm",   u"fish_hi.qvm",     u"fish_ki.qvm",
                                   u"fish_kohaku.qvm", u"fish_shiro.qvm",  u"fish_tashio.qvm",
                                   u"fish_tancho.qvm"};
const QString kFolder = QStringLiteral("data\\wildlife\\fish\\");

float Now() { return GetElapsedTime(); }

// The value moved towards the target at the rate for one frame, not past it.
float Approach(float value, float target, float rate) {
  return StepTowards(value, target, target >= value ? rate : -rate);
}

}  // namespace

FishWater::~FishWater() = default;

// The kAnim constants index this list, so its order must match them. An index outside 0 to 3 is
// clamped to the nearest end.
const QString& Fish::AnimPath(int which) {
  static const std::array<QString, 4> paths = {
      kFolder + QStringLiteral("fish_idle.qva"), kFolder + QStringLiteral("fish_swim_slow.qva"),
      kFolder + QStringLiteral("fish_swim_fast.qva"), kFolder + QStringLiteral("fish_eat.qva")};
  return paths[static_cast<size_t>(std::clamp(which, 0, 3))];
}

Fish::Fish(int id, uint32_t serial) : Actor(id, serial) {}

Fish::~Fish() = default;

// Gives the scale range for a pond whose shorter side is m, or false when the pond is too small
// for a fish with this index: two fish fit below 60, four below 180, and there is no limit from
// there on. A side of 120 gives t = 0.5 and a range of 0.5 to 0.8. The ranges meet at 60 and 180
// without a jump.
bool Fish::ScaleRange(float m, int index, float& low, float& high) {
  if (m < 36.0f) return false;
  if (m < 60.0f) {
    if (index >= 2) return false;
    low = 0.4f;
    high = 0.6f;
    return true;
  }
  if (m < 180.0f) {
    if (index >= 4) return false;
    const float t = (m - 60.0f) / 120.0f;
    low = 0.4f + 0.2f * t;
    high = 0.6f + 0.4f * t;
    return true;
  }
  low = 0.6f;
  high = 1.0f;
  return true;
}

// False means the pond has no valid outline, no spot was found or there is no room for this index;
// the fish is then only partly set up.
bool Fish::Setup(FishWater& water, FishPopulation* population, int index) {
  water_ = &water;
  population_ = population;
  SetModel(kFolder + QString::fromUtf16(kModels[RandomInt(0, 6)]));
  if (Model* model = GetModel()) {
    std::vector<Part*> parts;
    model->CollectParts(parts);
    for (Part* part : parts) {
      if (!part) continue;
      if (part->Name().compare(QLatin1String("BoundBox"), Qt::CaseInsensitive) == 0) {
        // The first such part is kept for HitTest, which shows it for the length of a pick;
        // otherwise these parts stay hidden.
        if (!boundBox_) boundBox_ = part;
        part->SetVisible(false);
      } else if (part->Name().compare(QLatin1String("Body"), Qt::CaseInsensitive) == 0) {
        part->SetFlag(Part::kUnpickable, true);
      }
    }
  }
  const BoundingBox bounds = GetBounds();
  size_ = bounds.IsValid() ? bounds.Size() : kNominalSize;
  // Half the unscaled height plus 1 below the surface. For the nominal height of 4 and a water
  // level of 0 that is -3, and the ground must then lie below -7.
  const float y = water.WaterLevel() - size_.y * 0.5f - 1.0f;

  const BoundingBox area = water.OutlineBounds();
  if (!area.IsValid()) return false;
  bool placed = false;
  // The outline's box may hold points outside the pond, so random points are tried until one is in
  // the water and deep enough; the limit stops the search in a pond too shallow.
  for (int attempt = 0; attempt < kPlaceTries && !placed; ++attempt) {
    const Point3 p(Random(area.min.x, area.max.x), y, Random(area.min.z, area.max.z));
    if (water.Contains(p) && water.GroundHeight(p) < y - size_.y) {
      position_ = p;
      placed = true;
    }
  }
  if (!placed) return false;

  const Point3 extent = area.Size();
  float low = 0.0f, high = 0.0f;
  if (!ScaleRange(std::min(extent.x, extent.z), index, low, high)) return false;
  scale_ = Random(low, high);
  // The size, which sets the probe's reach, shrinks to half at most, even for a fish drawn at
  // scale 0.4.
  size_ = size_ * std::max(scale_, 0.5f);
  // Smaller fish speed up more quickly: scale 0.6 gives 4.8 and 18, scale 1 gives 4 and 15.
  slowAcceleration_ = 4.0f + 2.0f * (1.0f - scale_);
  fastAcceleration_ = 15.0f + 7.5f * (1.0f - scale_);

  speed_ = targetSpeed_ = kCruiseSpeed;
  heading_ = targetHeading_ = Random(0.0f, kTwoPiF);
  // Random starts keep the fish of a pond from deciding in the same frame.
  nextDecision_ = Now() + Random(0.0f, 1.0f);
  nextSpeedChange_ = Now() + Random(0.0f, 3.0f);
  SwimBy(0.0f);
  return true;
}

void Fish::Update() {
  // The pond's population and the scene may both step a fish: once a frame.
  const uint32_t frame = GetFrameCounter();
  // The flag is needed because the first frame's number may equal the initial lastFrame_.
  if (updated_ && lastFrame_ == frame) return;
  updated_ = true;
  lastFrame_ = frame;

  Actor::Update();
  const float step = GetFrameStep();
  appetite_ = std::min(appetite_ + kAppetiteGain * step, 1.0f);
  if (eating_ && CreatureAnimRemaining(*this) <= 0.0f) eating_ = false;
  if (!water_) return;

  bool decided = false;
  if (!eating_ && nextDecision_ < Now()) {
    decided = true;
    nextDecision_ = Now() + kDecisionInterval;
    if (!SeekFood()) Wander();
  }
  if (!water_->Contains(position_)) {
    // Out of its pond: the fish leaves the walkthrough.
    LeavePopulation();
    // The links are cleared first, and the return follows at once because the fish may no longer
    // exist after this call.
    if (Scene* scene = GetScene()) scene->DeleteObject(*this, false);
    return;
  }
  Swim(decided);
}

void Fish::LeavePopulation() {
  population_ = nullptr;
  water_ = nullptr;
}

void Fish::Wander() {
  targetHeading_ = heading_;
  steeringToFood_ = false;
  if (nextSpeedChange_ <= Now()) {
    nextSpeedChange_ = Now() + Random(3.0f, 6.0f);
    // Switches between cruising and resting; a dash left over from chasing food also ends in a
    // rest.
    targetSpeed_ = targetSpeed_ > 0.0f ? 0.0f : kCruiseSpeed;
  }
}

// Steers towards the nearest food and eats it within reach. False, when avoiding, not hungry or
// without food, lets Wander decide instead.
bool Fish::SeekFood() {
  if (avoiding_ || Now() - avoidStart_ < kAvoidMemory || appetite_ < kHungry) return false;
  if (!population_) return false;
  float distance = 0.0f, angle = 0.0f;
  FishFood* food = population_->NearestFood(position_, forward_, distance, angle);
  if (!food) return false;

  Point3 centre;
  food->GetCenter(centre);
  const Point3 offset = centre - position_;
  // The sign tells on which side the food lies. Facing +z with food towards +x gives a positive
  // side, and a growing heading turns towards +x. Food almost in line gives 0 and keeps the
  // heading.
  const float side = offset.x * forward_.z - offset.z * forward_.x;
  const float sign = std::fabs(side) < 0.00001f ? 0.0f : (side > 0.0f ? 1.0f : -1.0f);
  heading_ = WrapAngle(heading_);
  targetHeading_ = heading_ + sign * angle;
  steeringToFood_ = true;
  // Makes the next decision due on the following frame, so a chase is corrected faster than the
  // usual quarter second.
  nextDecision_ = Now();

  if (std::fabs(targetHeading_ - heading_) >= kTurnFirst) {
    targetSpeed_ = 0.0f;
  } else if (distance <= kBiteDistance) {
    eating_ = true;
    PlayAnimOnce(kAnimEat, false, kAnimBlend);
    food->SetEaten();
    appetite_ = std::max(appetite_ - kBite, 0.0f);
    food->Remove();
    // Uses the centre fetched earlier, since the food must not be touched after Remove.
    if (water_) water_->Disturb(centre, kEatDisturbance);
  } else {
    targetSpeed_ = kDashSpeed;
  }
  return true;
}

void Fish::PlayAnimOnce(int which, bool loop, float blend) {
  const float remaining = CreatureAnimRemaining(*this);
  // A one-shot animation still running is left to finish, so swimming requests do not cut off a
  // bite. A looping or finished one may be replaced.
  if (remaining != kAnimLooping && remaining != 0.0f) return;
  if (IsCreatureAnimPlaying(*this, AnimPath(which))) return;
  PlayCreatureAnim(*this, AnimPath(which), loop, blend);
}

// Distance to the first obstacle along a level ray at the angle from the heading, two body lengths
// long; the nominal fish looks 48 ahead. Plants are ignored.
float Fish::Probe(float angle) {
  Scene* scene = GetScene();
  if (!scene) return kNever;
  const float a = heading_ + angle;
  const Point3 direction(std::sin(a), 0.0f, std::cos(a));
  const Point3 end = position_ + direction * (2.0f * size_.z);
  PickContext context;
  context.Init(position_, end, kProbeFlags,
               [](const PickContext&, Object* object) {
                 return object && !object->IsKindOf(kClassPlant);
               },
               {}, this, kProbeKind);
  scene->Picking().PickObjects(context);
  return context.hasHit ? context.bestDistance : kNever;
}

void Fish::Swim(bool decided) {
  float b = targetSpeed_;
  float c = targetHeading_;
  if (decided) {
    bool fast = false;
    if (Probe(0.0f) < kNever) {
      if (!avoiding_) {
        // Turns away from the nearer obstacle: hits at 20 on the positive side and 35 on the other
        // give a negative turn. Equal results, such as two clear sides, turn positive. The choice
        // is kept until the way is clear, so the fish does not waver.
        avoidTurn_ = Probe(kQuarterPi) < Probe(-kQuarterPi) ? -kQuarterPi : kQuarterPi;
        avoiding_ = true;
        avoidStart_ = Now();
      }
      steeringToFood_ = false;
      b = 0.0f;
      c = heading_ + avoidTurn_;
    } else {
      avoiding_ = false;
      fast = b > kCruiseSpeed;
    }
    int which = kAnimIdle;
    if (b != 0.0f) {
      which = fast ? kAnimSwimFast : kAnimSwimSlow;
    } else if (heading_ != c) {
      which = kAnimSwimFast;
    }
    PlayAnimOnce(which, true, kAnimBlend);
  } else if (avoiding_) {
    b = 0.0f;
    // The target moves along with the heading, so the turn goes on until a decision finds the way
    // ahead free.
    c = heading_ + avoidTurn_;
  }
  targetSpeed_ = b;
  targetHeading_ = c;
  const float step = GetFrameStep();
  const float acceleration = b > kCruiseSpeed ? fastAcceleration_ : slowAcceleration_;
  speed_ = Approach(speed_, b, acceleration * step);
  heading_ = Approach(heading_, c, kQuarterPi * step);
  SwimBy(step * speed_);
}

void Fish::SwimBy(float distance) {
  Matrix4 matrix = Matrix4::Scaling(scale_, scale_, scale_);
  matrix.RotateY(heading_);
  Point3 forward = TransformNormal(Point3(0.0f, 0.0f, 1.0f), matrix);
  forward.y = 0.0f;
  const float length = std::sqrt(forward.x * forward.x + forward.z * forward.z);
  // Flattened and brought to length 1, so the model's scale does not alter the distance swum. A
  // zero length keeps the last direction.
  if (length > 0.0f) forward_ = Point3(forward.x / length, 0.0f, forward.z / length);
  position_ = position_ + forward_ * distance;
  matrix.AddTranslation(position_);
  if (Model* model = GetModel()) model->SetRootMatrix(matrix);
}

void Fish::SetPosition(const Point3& point) {
  position_ = point;
  SwimBy(0.0f);
}

void Fish::SetHeading(float heading) {
  // The target is set too, or the fish would start turning back to its old one.
  heading_ = targetHeading_ = heading;
  SwimBy(0.0f);
}

// Sets the fish cruising and puts off the next change of speed by 3 to 6 seconds, so Wander does
// not stop it sooner.
void Fish::Pause() {
  targetSpeed_ = kCruiseSpeed;
  nextSpeedChange_ = Now() + Random(3.0f, 6.0f);
}

void Fish::HitTest(PickContext& context) {
  // Answers fish probes alone; picks of other view kinds pass through the fish.
  if (context.viewKind != kProbeKind || !context.Accepts(this)) return;
  Model* model = GetModel();
  if (!model || !boundBox_) return;
  const float before = context.bestDistance;
  boundBox_->SetVisible(true);
  model->Pick(context, nullptr, this);
  // Reported only when the box was hit nearer than what the pick had already found.
  if (context.bestDistance < before) context.ReportObject(this);
  boundBox_->SetVisible(false);
}

ControlCreator* GetCreatorFish() {
  static ClassCreator<Fish> creator;
  return &creator;
}
