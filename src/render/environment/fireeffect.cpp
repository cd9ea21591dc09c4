/*
 * Plays a textured flame on a quad and flickers the light that may come with it. Setup reads the
 * definition and creates the light, Step varies the light's intensity, and Draw queues a
 * DeferredRenderFireEffect that later calls Render under the saved world matrix. Render advances
 * the frame, gets the transform from QuadMatrix and the corners from BuildQuad, then draws the
 * fan. The light is held by a reference that may go dead, so its users go through GetLight.
 */
#include "render/environment/fireeffect.h"

#include <algorithm>
#include <cmath>

#include "core/object.h"
#include "core/textkv.h"
#include "geometry/angles.h"
#include "geometry/color.h"
#include "geometry/random.h"
#include "render/device.h"
#include "render/environment/lighteffect.h"
#include "render/texture.h"
#include "util/framevalues.h"

namespace {

constexpr float kQuarterPi = 0.7853982f;

// The local quad: x from -0.5 to 0.5, y from 0 (the foot) to 1.
struct QuadCorner {
  Point3 at;
  float u, v;
};
// In fan order around the quad; v is 1 at the foot and 0 at the top, so the picture stands
// upright.
constexpr QuadCorner kCorners[4] = {{{-0.5f, 0.0f, 0.0f}, 0.0f, 1.0f},
                                    {{-0.5f, 1.0f, 0.0f}, 0.0f, 0.0f},
                                    {{0.5f, 1.0f, 0.0f}, 1.0f, 0.0f},
                                    {{0.5f, 0.0f, 0.0f}, 1.0f, 1.0f}};

// Length of one row's first three elements, which is the matrix's scale along that local axis.
float RowLength(const Matrix4& m, int row) {
  return Point3(m(row, 0), m(row, 1), m(row, 2)).Length();
}

}  // namespace

FireEffect::FireEffect(int id, uint32_t serial) : Effect(id, serial), phase_(Random(0.0f, 1.0f)) {}

FireEffect::~FireEffect() = default;

void FireEffect::Setup(const EffectDefinition& definition, const Point3& position,
                       const Point3& /*direction*/) {
  Point3 offset;
  definition.GetPoint3("Pos", offset, Point3());
  Point2 size;
  definition.GetPoint2("Size", size, Point2());
  float fps = 0.0f;
  definition.GetFloat("TexAnimFps", fps, 0.0f);
  definition.Lookup("Texture", textureName_, QString());
  definition.GetFloat("Alpha", alpha_, 1.0f);
  definition.GetBool("Facing", facing_, true);
  QString lightName;
  definition.Lookup("LightEffect", lightName, QString());

  position_ = offset + position;
  width_ = size.x;
  height_ = size.y;
  // Written as a negation so that NaN also falls back to 1. A rate of 25 gives 0.04 seconds a
  // frame, a missing rate gives 1 second, and the division below cannot meet zero.
  if (!(fps > 1.0f)) fps = 1.0f;
  frameInterval_ = 1.0f / fps;
  LoadTextureFrames(textureName_, frames_);

  if (lightName.isEmpty()) return;
  Point3 direction(0.0f, 0.0f, -1.0f);
  if (Object* owner = GetOwner().GetObject()) {
    Matrix4 turn = owner->GetMatrix();
    // Without its translation the matrix only turns and scales the direction; the normalising
    // below removes the scale.
    turn.SetTranslation(Point3());
    direction = TransformCoord(direction, turn);
    direction.Normalize();
  }
  Effect* made = AddSceneEffect(lightName, position_, direction, nullptr);
  // A name that leads to another kind of effect leaves the fire without a light.
  if (!made || !made->IsKindOf(kClassLightEffect)) return;
  auto* light = static_cast<LightEffect*>(made);
  light_ = light->GetRef();
  light->SetDistances(1.0f, 2.0f * std::max(width_, height_));
  light->SetCastShadows(false);
  // Kept as the fixed base for Step. Scaling the current intensity instead would make the changes
  // pile up from frame to frame.
  baseLightIntensity_ = light->GetEffectiveIntensity();
}

LightEffect* FireEffect::GetLight() const {
  Control* control = light_.Get();
  return control && control->IsKindOf(kClassLightEffect) ? static_cast<LightEffect*>(control)
                                                         : nullptr;
}

float FireEffect::Flicker(float time) {
  // The sum runs from 0 to 2 and is cut at 1, so the light stays at full strength for part of the
  // time. At time 0 both halves are 0.5, giving 1.
  const float f = (std::sin(28.0f * time) + 1.0f) / 2.0f + (std::sin(32.0f * time) + 1.0f) / 2.0f;
  return std::min(f, 1.0f);
}

bool FireEffect::Step() {
  if (LightEffect* light = GetLight()) {
    const float f = Flicker(phase_ + GetElapsedTime());
    // With a base of 2 and a factor of 0.5 this sets (0.165 + 0.66) * 2 = 1.65.
    light->SetIntensity((0.33f * f + 0.66f) * baseLightIntensity_);
  }
  return true;
}

bool FireEffect::GetLightCorona() const {
  const LightEffect* light = GetLight();
  return light && light->AddsCorona();
}

void FireEffect::SetLightCorona(bool on) {
  if (LightEffect* light = GetLight()) light->SetAddCorona(on);
}

void FireEffect::Draw(RenderContext* context) {
  Device* device = GetDevice();
  if (!context || (device && device->GetGreyFlag())) return;
  const Point3 at = TransformCoord(position_, context->WorldMatrix());
  const float depth = (context->EyePosition() - at).Length();
  context->AddDeferred(new DeferredRenderFireEffect(*this, context->WorldMatrix(), depth,
                                                    device && device->GetGreyFlag()));
}

Matrix4 FireEffect::QuadMatrix(const Point3& cameraDirection, const Matrix4* ownerMatrix,
                               bool* mirrored) const {
  Matrix4 quad = Matrix4::Scaling(width_, height_, 1.0f);
  if (facing_) {
    Point3 look = cameraDirection;
    look.Normalize();
    // The tilt grows with the elevation up to an eighth of a turn: an elevation of 45 degrees
    // tilts by 22.5, and negative ones do not tilt at all.
    const float tilt = std::max(ElevationAngle(look) / kHalfPi, 0.0f) * kQuarterPi;
    quad = quad * Matrix4::RotationX(tilt) * Matrix4::RotationY(AngleInGroundPlanePlus90(look));
  }
  if (mirrored) *mirrored = false;
  if (!ownerMatrix) {
    quad.AddTranslation(position_);
    return quad;
  }
  const Matrix4& m = *ownerMatrix;
  if (facing_) {
    // Scaled with its owner, standing upright at the fire's place.
    const float scale = std::max({RowLength(m, 0), RowLength(m, 1), RowLength(m, 2)});
    // Multiplied in front, so the scale acts on the flat quad before tilt and turn. Row lengths
    // are not negative, so a mirrored owner does not mirror a facing flame and mirrored stays
    // false.
    quad = Matrix4::Scaling(scale, scale, 1.0f) * quad;
    quad.AddTranslation(position_);
    return quad;
  }
  // Fixed to the owner: placed in its own space, then turned with it.
  Matrix4 inverse;
  // A matrix without an inverse, such as one with a zero scale, leaves the flame unturned at its
  // position.
  if (!InvertMatrix(m, &inverse)) {
    quad.AddTranslation(position_);
    return quad;
  }
  const Point3 local =
      TransformCoord(position_, inverse) - TransformCoord(m.GetTranslation(), inverse);
  // The position is taken into the owner's space so that multiplying by m brings the foot back to
  // position_, with the quad turned and scaled about it.
  quad.AddTranslation(local);
  quad = quad * m;
  if (mirrored) *mirrored = m.IsMirrored();
  return quad;
}

void FireEffect::BuildQuad(const Matrix4& quad, bool reverse, Vertex out[4]) const {
  const uint32_t colour = ColorToArgb(Color4(1.0f, 1.0f, 1.0f, alpha_));
  for (int i = 0; i < 4; ++i) {
    // Walking the corners backwards flips the winding; each corner keeps its own texture
    // coordinates.
    const QuadCorner& corner = kCorners[reverse ? 3 - i : i];
    const Point3 p = TransformCoord(corner.at, quad);
    out[i] = Vertex{p.x, p.y, p.z, colour, corner.u, corner.v};
  }
}

void FireEffect::Render(RenderContext& context) {
  Device* device = GetDevice();
  if (!device) return;
  const float now = GetElapsedTime();
  // Moves on by one frame at most per call, so slow drawing slows the flame rather than skipping
  // pictures.
  if (now - lastFrameTime_ >= frameInterval_) {
    lastFrameTime_ = now;
    if (!frames_.empty()) currentFrame_ = (currentFrame_ + 1) % static_cast<int>(frames_.size());
  }
  const Matrix4& inverseView = context.GetCamera().InverseView();
  // The third row of the inverse view matrix is the camera's viewing axis in world space.
  const Point3 look(inverseView(2, 0), inverseView(2, 1), inverseView(2, 2));
  Object* owner = GetOwner().GetObject();
  Matrix4 ownerMatrix;
  if (owner) ownerMatrix = owner->GetMatrix();
  bool ownerMirrored = false;
  const Matrix4 quad = QuadMatrix(look, owner ? &ownerMatrix : nullptr, &ownerMirrored);
  Vertex vertices[4];
  // Mirroring by the view and by the owner cancel out; the winding is reversed when just one of
  // them mirrors.
  BuildQuad(quad, context.ViewMatrix().IsMirrored() != ownerMirrored, vertices);

  device->SetModelUV(Matrix4(), Matrix4());
  device->SetDiffuseColor(1.0f, 1.0f, 1.0f, 1.0f);
  device->SetTexture0(frames_.empty() ? nullptr : frames_[currentFrame_].Get());
  device->SetRenderKind(kRenderKind);
  device->DrawFan24(vertices, 4);
}

ControlCreator* GetCreatorFireEffect() {
  static CreatorFireEffect creator;
  return &creator;
}

// Holds the fire by reference, so the fire must outlive the queued entry; the world matrix is
// copied.
DeferredRenderFireEffect::DeferredRenderFireEffect(FireEffect& fire, const Matrix4& world,
                                                   float depth, bool grey)
    : fire_(fire), world_(world) {
  depthKey = depth;
  greyFlag = grey;
}

void DeferredRenderFireEffect::Draw(RenderContext& context) {
  context.PushMatrix(world_, true);
  fire_.Render(context);
  context.PopMatrix();
}
