/*
 * Flutters a butterfly model over the scene at random, one small step per frame. Setup picks the
 * model, the flight area, a start point and the speeds; the area must be filled in, there or by
 * Place, before Update runs, because Fly tests its steps against it. Fly either takes the step or
 * turns and stays put for that frame. Position and heading reach the model through UpdateMatrix,
 * and drawing waits until the delay has run out.
 */
#include "render/environment/butterfly.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "core/scene.h"
#include "core/scenequeries.h"
#include "geometry/angles.h"
#include "geometry/random.h"
#include "render/environment/wildlifeanim.h"
#include "render/model.h"
#include "util/framevalues.h"

namespace {

constexpr float kTwoPiF = 6.2831855f;
constexpr float kBlend = 0.2f;
const QString kFolder = QStringLiteral("data\\wildlife\\butterfly\\");
// Setup draws an index from 0 to 5 into this table, so its range must change along with the number
// of entries.
const char* const kModels[] = {"charaxes.qvm", "ideopsis.qvm", "loxolomia.qvm",
                               "monarch.qvm",  "morpho.qvm",   "tiger.qvm"};

QString FlyingAnim() { return kFolder + QStringLiteral("butterfly_flying.qva"); }

// The topmost surface under the point, the butterfly itself left out.
float SurfaceUnder(const Point3& p, Object* self, bool withWater) {
  return GetSurfaceHeight(p, nullptr, nullptr, nullptr, self, kSurfaceAny, nullptr,
                          withWater ? PickContext::kWater : 0u);
}

// The bounds of the scene's shown objects (the walkthrough's creatures
// left out) within the terrain's plan extent; the terrain's bounds when
// that is empty.
BoundingBox FlightArea() {
  BoundingBox area;
  Scene* scene = GetScene();
  if (!scene) return area;
  for (Object* object : scene->GetObjectList().UpdateOrder()) {
    if (!object || object->IsHidden() || object->IsKindOf(kClassActor)) continue;
    const BoundingBox bounds = object->GetBounds();
    if (!bounds.IsValid()) continue;
    area.Extend(bounds.min);
    area.Extend(bounds.max);
  }
  const Object* terrain = scene->GetTerrain();
  const BoundingBox ground = terrain ? terrain->GetBounds() : BoundingBox();
  if (ground.IsValid()) {
    // Only the plan extent is cut to the terrain; the heights still come from the objects. With no
    // valid terrain bounds the area stays uncut.
    area.min.x = std::max(area.min.x, ground.min.x);
    area.min.z = std::max(area.min.z, ground.min.z);
    area.max.x = std::min(area.max.x, ground.max.x);
    area.max.z = std::min(area.max.z, ground.max.z);
    if (!area.IsValid()) area = ground;
  }
  return area;
}

}  // namespace

Butterfly::Butterfly(int id, uint32_t serial) : Actor(id, serial) {
  delay_ = Random(0.0f, 1.0f);
}

Butterfly::~Butterfly() = default;

void Butterfly::Setup() {
  SetModel(kFolder + QString::fromLatin1(kModels[RandomInt(0, 5)]));
  area_ = FlightArea();
  // A design with nothing in it: a spot at the origin.
  if (!area_.IsValid()) area_ = BoundingBox(Point3(), Point3());
  area_.max.y += kHighest;
  const Point3 c = area_.Center();
  const Point3 s = area_.Size();
  // The start lies in the middle half of the area: a side running from 0 to 400 gives 100 to 300.
  // Both x and z must be set before the surface below is looked up.
  position_.x = Random(c.x - s.x / 4.0f, c.x + s.x / 4.0f);
  position_.z = Random(c.z - s.z / 4.0f, c.z + s.z / 4.0f);
  position_.y = SurfaceUnder(position_, this, true) + Random(kLowest, kHighest);
  heading_ = Random(-kTwoPiF, kTwoPiF);
  forwardSpeed_ = Random(24.0f, 48.0f);
  // Gives 12 to 24, so the first flight climbs.
  verticalSpeed_ = Random(0.75f, 1.0f) * 48.0f - 24.0f;
  UpdateMatrix();
}

// Leaves the model and the appearance delay as they were.
void Butterfly::Place(const BoundingBox& area, const Point3& position, float heading,
                      float forwardSpeed, float verticalSpeed) {
  area_ = area;
  position_ = position;
  heading_ = heading;
  forwardSpeed_ = forwardSpeed;
  verticalSpeed_ = verticalSpeed;
  UpdateMatrix();
}

void Butterfly::Update() {
  Actor::Update();
  if (delay_ > 0.0f) {
    delay_ -= GetFrameStep();
    if (delay_ < 0.0f) {
      delay_ = 0.0f;
      mode_ = kModeFlying;
      PlayCreatureAnim(*this, FlyingAnim(), true, kBlend);
      flightStart_ = GetElapsedTime();
    }
  }
  if (mode_ == kModeFlying) Fly();
}

void Butterfly::Fly() {
  const float step = GetFrameStep();
  const Point3 velocity(std::sin(heading_) * forwardSpeed_, verticalSpeed_,
                        std::cos(heading_) * forwardSpeed_);
  const Point3 candidate = position_ + velocity * step;
  const float h = SurfaceUnder(candidate, this, false);
  BoundingBox bounds = area_;
  // Replaces the top of a copy, so the stored area keeps its own height.
  bounds.max.y = kCeiling;
  const bool inside = candidate.x >= bounds.min.x && candidate.x <= bounds.max.x &&
                      candidate.y >= bounds.min.y && candidate.y <= bounds.max.y &&
                      candidate.z >= bounds.min.z && candidate.z <= bounds.max.z;
  // The surface is sampled at the next point but compared with the present height, so higher
  // ground ahead turns the butterfly before it enters. The model keeps its old matrix until a step
  // succeeds.
  if (h > position_.y || !inside) {
    heading_ = WrapAngle(heading_ + Random(-kTwoPiF, kTwoPiF));
    return;
  }
  // Drawn once per successful step, so reversals come more often at higher frame rates.
  if (RandomInt(0, 25) == 0) verticalSpeed_ = -verticalSpeed_;
  const float clearance = position_.y - h;
  // Runs after the random reversal and overrides it outside the height band. At height 100 over a
  // surface at 96 the clearance is 4, so the speed becomes 18 to 24 upwards, starting with the
  // next step.
  if (clearance < kLowest) {
    verticalSpeed_ = Random(0.75f, 1.0f) * 24.0f;
  } else if (clearance > kHighest) {
    verticalSpeed_ = Random(0.75f, 1.0f) * -24.0f;
  }
  position_ = candidate;
  UpdateMatrix();
}

void Butterfly::UpdateMatrix() {
  Matrix4 matrix = Matrix4::RotationY(heading_);
  // Added after the rotation, so the model turns about its own origin and not the world's.
  matrix.AddTranslation(position_);
  if (Model* model = GetModel()) model->SetRootMatrix(matrix);
}

void Butterfly::Draw(RenderContext* context) {
  if (delay_ <= 0.0f) Actor::Draw(context);
}

ControlCreator* GetCreatorButterfly() {
  static ClassCreator<Butterfly> creator;
  return &creator;
}
