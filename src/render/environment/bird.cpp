/*
 * Runs a bird through a cycle: waiting out of sight, flying in to a perch, sitting there and
 * flying off again. Update hands over to the step of the present state; the steps move the bird
 * along a spline, write its placement into the model's root matrix and change animations by a
 * timer or by the time an animation has left. The perch is reserved when an approach begins and
 * kept until Hide gives it back, because both flight paths are built from it. A startled bird does
 * not begin an approach and leaves its perch at once.
 */
#include "render/environment/bird.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/scene.h"
#include "geometry/angles.h"
#include "geometry/clipflags.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/queries.h"
#include "geometry/random.h"
#include "render/environment/effect.h"
#include "render/environment/placementlist.h"
#include "render/environment/waterrippleemitter.h"
#include "render/environment/wildlife.h"
#include "render/environment/wildlifeanim.h"
#include "render/model.h"
#include "util/framevalues.h"

namespace {

constexpr float kQuarterPi = 0.7853982f;
constexpr int kSamplesPerSegment = 32;
// The landing's water test reaches this far above and below the bird.
constexpr float kWaterProbe = 24.0f;
constexpr float kRippleAmount = 0.1f;
constexpr float kRippleRate = 2.0f;
constexpr float kBlend = 0.5f;
constexpr float kPrepLandBlend = 1.0f;
// Near the end of an animation: at most this much of it remains.
constexpr float kAnimNearEnd = 0.5f;
constexpr int kFoodPickKind = 6;
// The landing's water test picks as the scene's ordinary picks do.
constexpr int kLandingPickKind = 2;

const QString kFolder = QStringLiteral("data\\wildlife\\bird\\");
// Indexed by the Bird animation constants, so the order must match them; the six idles have to
// stay together, as they are drawn with kIdle0 + 0 to 5.
const char* const kAnimNames[Bird::kAnimCount] = {
    "bird_idle0.qva", "bird_idle1.qva",   "bird_idle2.qva",     "bird_idle3.qva",
    "bird_idle4.qva", "bird_idle5.qva",   "bird_takeoff.qva",   "fly.qva",
    "glide.qva",      "bird_prepland.qva", "bird_land.qva"};

float Now() { return GetElapsedTime(); }

float Sign(float v) { return std::fabs(v) < 0.00001f ? 0.0f : (v > 0.0f ? 1.0f : -1.0f); }

// The angle turned towards the target the short way round by at most
// `rate`, never past it.
float TurnTowards(float angle, float target, float rate) {
  // From 3.0 towards -3.0 radians the short way is about +0.28, so the goal handed on is 3.28 and
  // the angle grows past pi instead of swinging back through 0.
  const float difference = AngleDifference(angle, target);
  return StepTowards(angle, angle + difference, Sign(difference) * rate);
}

}  // namespace

Bird::Bird(int id, uint32_t serial) : Actor(id, serial) {
  // Picked before Setup, which names the model file by it; the scale and the animation paths
  // follow the same value.
  kind_ = static_cast<Kind>(RandomInt(0, 2));
}

Bird::~Bird() = default;

float Bird::KindScale(Kind kind) {
  switch (kind) {
    case kJay: return 0.06f;
    case kRobin: return 0.05f;
    default: return 0.04f;
  }
}

QString Bird::KindName(Kind kind) {
  switch (kind) {
    case kJay: return QStringLiteral("jay");
    case kRobin: return QStringLiteral("robin");
    default: return QStringLiteral("sparrow");
  }
}

// Names that begin with bird_ are shared by the kinds; the others get the kind in front, so kFly
// for a jay gives jay_fly.qva. An index out of range is clamped: -1 gives bird_idle0.qva.
QString Bird::AnimPath(Kind kind, int which) {
  const QString name = QString::fromLatin1(kAnimNames[std::clamp(which, 0, kAnimCount - 1)]);
  if (name.startsWith(QLatin1String("bird_"), Qt::CaseInsensitive)) return kFolder + name;
  return kFolder + KindName(kind) + u'_' + name;
}

// Runs in take-off order from the perch at the origin, rising along y and moving out along z; an
// approach uses it reversed.
const std::vector<Point3>& Bird::PathTemplate() {
  static const std::vector<Point3> points = {
      {0, 0, 0},       {0, 24, 12},      {0, 48, 36},      {0, 84, 96},
      {0, 204, 180},   {0, 324, 312},    {0, 396, 528},    {0, 564, 1236}};
  return points;
}

void Bird::Setup() {
  SetModel(kFolder + KindName(kind_) + QStringLiteral(".qvm"));
  Hide();
}

void Bird::ReleasePerch() {
  PlacementList* perches = GetWalkthroughPerches();
  // A perch that the present list does not own is merely forgotten, not handed to a list that does
  // not know it.
  if (perches && perches->Owns(perch_)) perches->Release(this, perch_);
  perch_ = nullptr;
}

void Bird::RemoveRipples() {
  if (Control* control = ripples_.Get();
      control && control->IsKindOf(kClassWaterRippleEmitter)) {
    GetSceneEffectList().Remove(static_cast<Effect*>(control));
  }
  ripples_ = ControlRef();
}

// Ends a cycle and also serves as its start from Setup. Clearing the path makes FollowPath return
// false until a new one is built.
void Bird::Hide() {
  ReleasePerch();
  state_ = kWaiting;
  stateStart_ = Now();
  StopCreatureAnim(*this);
  nextEvent_ = Now() + Random(10.0f, 30.0f);
  path_.clear();
}

// The meaning of nextEvent_ depends on the state: the time to set out while waiting, the time to
// leave while perched. Both flights set it to kNever, as they end by distance.
void Bird::Update() {
  Actor::Update();
  switch (state_) {
    case kWaiting:
      if (nextEvent_ <= Now()) BeginApproach();
      break;
    case kApproaching: ApproachStep(); break;
    case kPerched: PerchedStep(); break;
    case kFlyingAway: FlyAwayStep(); break;
  }
}

void Bird::BeginApproach() {
  RemoveRipples();
  landed_ = false;
  // Has to be cleared before IsStartled is asked below, since that returns true for as long as the
  // flag is set.
  startled_ = false;
  ReleasePerch();
  PlacementList* perches = GetWalkthroughPerches();
  perch_ = perches ? perches->Reserve(this) : nullptr;
  if (!perch_ || IsStartled()) {
    // Gives back a perch that may just have been reserved and draws a new wait.
    Hide();
    return;
  }
  state_ = kApproaching;
  stateStart_ = Now();
  nextEvent_ = kNever;
  PlayAnimTimed(kFly, true, kBlend, 1.0f, 3.0f);
  BuildFlightPath(true);
  // Takes the first step now: the bird is drawn from here on, and would otherwise show at its old
  // place.
  ApproachStep();
}

void Bird::PlayAnimTimed(int which, bool loop, float blend, float minWait, float maxWait) {
  PlayCreatureAnim(*this, AnimPath(kind_, which), loop, blend);
  // Passing kNever switches the timer off; the next change then depends on the animation's
  // remaining time or on the flight.
  nextAnimChange_ = minWait < kNever ? Now() + Random(minWait, maxWait) : kNever;
}

// The reset comes first, so an early return leaves an empty path. FollowPath then reports the end
// at once: an approach goes straight to landing, a departure to Hide.
void Bird::BuildFlightPath(bool approach) {
  path_.clear();
  pathLength_ = 0.0f;
  travelled_ = 0.0f;
  segment_ = 0;
  segmentStart_ = 0.0f;
  PlacementList* perches = GetWalkthroughPerches();
  if (!perches || !perches->Owns(perch_)) return;
  const Perch& perch = *perch_;

  std::vector<float> headings;
  for (int k = 0; k < 4; ++k) {
    // Bit k stands for direction k: a mask of 5 (binary 0101) offers headings 0 and 2.
    if (perch.openDirections & (1u << k)) headings.push_back(PerchHeading(perch, k));
  }
  if (headings.empty()) return;
  float heading = headings.front();
  if (approach) {
    heading = headings[static_cast<size_t>(RandomInt(0, static_cast<int>(headings.size()) - 1))];
  } else {
    // Leaving, the bird takes the open heading that needs the smallest turn from where it faces;
    // on a tie the earlier one stays. Arriving, any open heading may be drawn.
    float best = std::fabs(AngleDifference(heading_, heading));
    for (float h : headings) {
      const float turn = std::fabs(AngleDifference(heading_, h));
      if (turn < best) {
        best = turn;
        heading = h;
      }
    }
  }
  const float sx = Random(0.75f, 1.25f);
  const float sy = Random(0.75f, 1.25f);
  // Scaled, turned, then moved, so the template's origin falls on the perch whatever the stretch.
  // The height factor puts the far end between 423 and 705 above the perch (564 times 0.75 to
  // 1.25).
  Matrix4 matrix = Matrix4::Scaling(sx, sy, 1.0f);
  matrix.RotateY(heading);
  matrix.AddTranslation(perch.position);

  std::vector<Point3> points = PathTemplate();
  if (approach) std::reverse(points.begin(), points.end());
  SplineThroughPoints(points, nullptr, path_, false, &matrix, nullptr, kSamplesPerSegment);
  pathLength_ = PolylineLengthOf(path_, false);
}

void Bird::StepAngles() {
  // The limit grows with the frame step, so turning does not depend on the frame rate: a step of
  // 0.02 allows about 0.063 radians.
  const float rate = kPi * GetFrameStep();
  heading_ = TurnTowards(heading_, targetHeading_, rate);
  pitch_ = TurnTowards(pitch_, targetPitch_, rate);
}

// Moves one frame along the path and returns true while some of it is left. The frame that reaches
// the end still places the bird there, then returns false.
bool Bird::FollowPath(bool approach) {
  if (path_.empty()) return false;
  const float length = pathLength_;
  size_ = 1.0f;
  // Speed changes linearly between kEndSpeed at the perch and kCruiseSpeed further out. kEndSpeed
  // must be above 0, or a departing bird would not start and an arriving one would not quite get
  // there.
  float v = kCruiseSpeed;
  const float quarter = length / 4.0f;
  if (approach) {
    if (travelled_ > length - kSlowDown)
      v = kEndSpeed + (length - travelled_) / kSlowDown * (kCruiseSpeed - kEndSpeed);
    // Grows from nothing over the first quarter: on a path of 1600, at 200 travelled, the size is
    // 0.5. A departure shrinks the same way over the last quarter.
    if (travelled_ < quarter && quarter > 0.0f) size_ = travelled_ / quarter;
  } else {
    if (travelled_ < kSpeedUp) v = kEndSpeed + travelled_ / kSpeedUp * (kCruiseSpeed - kEndSpeed);
    if (travelled_ > length - quarter && quarter > 0.0f) size_ = (length - travelled_) / quarter;
  }
  speed_ = v;
  // Capped so that the end is met exactly, which the return value tests.
  travelled_ = std::min(travelled_ + v * GetFrameStep(), length);
  StepAngles();
  AdvanceAlongPolyline(path_, travelled_, position_, segment_, segmentStart_, false);

  const bool nearEnd = approach && travelled_ > length - kSlowDown;
  if (!nearEnd && travelled_ < length - kLookAhead) {
    Point3 ahead;
    // Copies, so that looking ahead does not move the cursor that the next frame continues from.
    int segment = segment_;
    float start = segmentStart_;
    AdvanceAlongPolyline(path_, travelled_ + kLookAhead, ahead, segment, start, false);
    const Point3 direction = ahead - position_;
    targetHeading_ = AngleInGroundPlanePlus90(direction);
    targetPitch_ = std::clamp(ElevationAngle(direction), -kQuarterPi, kQuarterPi);
  } else {
    // Levels out for the landing and keeps the last target heading, as there is too little path
    // left to look ahead on.
    targetPitch_ = 0.0f;
  }
  UpdateMatrix();
  return length > travelled_;
}

void Bird::UpdateMatrix() {
  // The lower bound keeps the scale above 0 at the far end of the path: a jay goes from 0.006 to
  // 0.06.
  const float s = std::clamp(size_, 0.1f, 1.0f) * KindScale(kind_);
  Matrix4 matrix = Matrix4::Scaling(s, s, s);
  matrix.RotateY(kPi);
  // Pitch is applied before heading, so the bird tilts about its own side axis whichever way it
  // flies.
  matrix.RotateX(pitch_);
  matrix.RotateY(heading_);
  matrix.AddTranslation(position_);
  if (Model* model = GetModel()) model->SetRootMatrix(matrix);
}

// Has three phases: in flight, the one frame of touching down, and waiting for the landing
// animation to end, after which Land takes over.
void Bird::ApproachStep() {
  if (FollowPath(true)) {
    if (nextAnimChange_ <= Now() || CreatureAnimRemaining(*this) <= 0.0f) {
      int which = kFly;
      // Glide does not follow itself: if it is playing when the timer runs out, the bird goes back
      // to fly.
      if (pitch_ > 0.0f && RandomInt(0, 1) == 0 &&
          !IsCreatureAnimPlaying(*this, AnimPath(kind_, kGlide))) {
        which = kGlide;
      }
      PlayCreatureAnim(*this, AnimPath(kind_, which), true, kBlend);
      nextAnimChange_ = Now() + Random(1.0f, 3.0f);
    } else if (pathLength_ - travelled_ < kSlowDown &&
               !IsCreatureAnimPlaying(*this, AnimPath(kind_, kPrepLand))) {
      // Without a timer, so that no fly or glide is drawn again before touchdown.
      PlayAnimTimed(kPrepLand, true, kPrepLandBlend, kNever, kNever);
    }
    return;
  }
  if (!landed_) {
    PlayAnimTimed(kLand, false, kBlend, kNever, kNever);
    // Keeps later frames from starting the landing animation and the water test again.
    landed_ = true;
    if (Scene* scene = GetScene()) {
      // Looks straight down through the landing point; ripples are made only if what was hit is
      // water.
      PickContext context;
      context.Init(position_ + Point3(0.0f, kWaterProbe, 0.0f),
                   position_ - Point3(0.0f, kWaterProbe, 0.0f), PickContext::kWater, {}, {}, this,
                   kLandingPickKind);
      scene->Picking().PickObjects(context);
      if (context.hasHit && context.hitObject && context.hitKind == PickContext::kWaterKind) {
        ripples_.Set(CreateWaterRipple(context.hitPoint, kRippleAmount, kRippleRate,
                                       context.hitObject, this));
      }
    }
    return;
  }
  if (CreatureAnimRemaining(*this) <= 0.0f) Land();
}

void Bird::Land() {
  state_ = kPerched;
  stateStart_ = Now();
  targetPitch_ = 0.0f;
  nextEvent_ = Now() + Random(6.0f, 30.0f);
  PlayCreatureAnim(*this, AnimPath(kind_, kIdle0 + RandomInt(0, 5)), false, kBlend);
  nextAnimChange_ = kNever;
  // Runs the first perched step in the same frame, so a bird startled on the way in takes off
  // again immediately.
  PerchedStep();
}

void Bird::PerchedStep() {
  StepAngles();
  UpdateMatrix();
  // Changes with half a second left, the length of the cross-fade, so one idle runs into the next
  // without a frozen pose between.
  if (nextAnimChange_ <= Now() || CreatureAnimRemaining(*this) <= kAnimNearEnd) {
    PlayCreatureAnim(*this, AnimPath(kind_, kIdle0 + RandomInt(0, 5)), false, kBlend);
    nextAnimChange_ = kNever;
  }
  if (nextEvent_ <= Now() || IsStartled()) TakeOff();
}

void Bird::TakeOff() {
  RemoveRipples();
  state_ = kFlyingAway;
  stateStart_ = Now();
  nextEvent_ = kNever;
  PlayCreatureAnim(*this, AnimPath(kind_, kTakeOff), false, kBlend);
  nextAnimChange_ = kNever;
  // Needs the perch, which is therefore still held here and released by Hide at the end of the
  // flight.
  BuildFlightPath(false);
  FlyAwayStep();
}

void Bird::FlyAwayStep() {
  if (!FollowPath(false)) {
    Hide();
  } else if (CreatureAnimRemaining(*this) <= kAnimNearEnd) {
    // Take-off plays once; near its end the looping fly takes over for the rest of the flight.
    PlayAnimTimed(kFly, true, kBlend, kNever, kNever);
  }
}

// The answer sticks: once true it holds until BeginApproach clears it, even if the viewer goes
// away. Without a view, or with a view matrix that has no inverse, it is false for this call.
bool Bird::IsStartled() {
  if (startled_) return true;
  const MainViewSource* view = GetMainView();
  if (!view) return false;
  Matrix4 inverse;
  if (!InvertMatrix(view->Projection().view, &inverse)) return false;
  // The inverse of the view matrix maps the viewer's origin into the scene, so its translation is
  // the eye point.
  const Point3 eye = inverse.GetTranslation();
  Point3 v = position_ - eye;
  // For a low eye the height difference is dropped, so someone walking beneath a high perch can
  // startle the bird by ground distance alone.
  if (eye.y < kLowEye) v.y = 0.0f;
  startled_ = v.x * v.x + v.y * v.y + v.z * v.z < kStartleDistance * kStartleDistance;
  return startled_;
}

void Bird::Draw(RenderContext* context) {
  if (state_ != kWaiting) Actor::Draw(context);
}

void Bird::HitTest(PickContext& context) {
  // A waiting bird is out of sight: nothing meets it.
  if (context.viewKind != kFoodPickKind || state_ == kWaiting || !context.Accepts(this)) return;
  const BoundingBox bounds = GetBounds();
  const BoundingBox& box = context.segmentBox;
  // A cheap rejection before the exact ray test: the boxes miss each other as soon as they are
  // apart on one axis.
  if (!bounds.IsValid() || bounds.min.x > box.max.x || box.min.x > bounds.max.x ||
      bounds.min.y > box.max.y || box.min.y > bounds.max.y || bounds.min.z > box.max.z ||
      box.min.z > bounds.max.z) {
    return;
  }
  Point3 hit;
  if (!IntersectRayBox(bounds, context.origin, context.direction, context.range, &hit)) return;
  context.ReportHit(this, hit, Point3(0.0f, 1.0f, 0.0f), Point3::Distance(context.origin, hit), -1,
                    0);
  // A hit also scares the bird: a perched one leaves at its next step, an arriving one finishes
  // its landing first.
  startled_ = true;
}

ControlCreator* GetCreatorBird() {
  // Made at the first call and shared by later ones; callers must not delete it.
  static ClassCreator<Bird> creator;
  return &creator;
}
