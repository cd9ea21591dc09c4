/*
 * Holds a light's placement, cone, distance range and colour, answers how strongly it lights a
 * surface point or whether it can reach a box, and makes and draws its optional glow. SetAngles
 * turns the angles into the cosines and cone terms that the queries read, and a dirty flag has
 * GetBounds rebuild the box on demand. The second half is a light service: for a fixture it drops
 * the owner's old lights, makes new ones from the model's effect parts, applies the owner's
 * settings and tints the glass parts.
 */
#include "render/environment/lighteffect.h"

#include <algorithm>
#include <cmath>

#include "core/object.h"
#include "core/textkv.h"
#include "geometry/angles.h"
#include "geometry/matrix4.h"
#include "render/device.h"
#include "render/environment/corona.h"
#include "render/environment/fireeffect.h"
#include "render/lightcones.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendermaterial.h"

namespace {

constexpr float kTiny = 0.00001f;
constexpr const char* kCoronaFolder = "data\\ui\\";

bool BoxesOverlap(const BoundingBox& a, const BoundingBox& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

}  // namespace

LightShadowSource::~LightShadowSource() = default;

LightEffect::LightEffect(int id, uint32_t serial)
    : Effect(id, serial),
      coronaTexture_(QString::fromLatin1(kCoronaFolder) +
                     QString::fromLatin1(kDefaultCoronaPicture)) {
  // Derives the cone terms from the default angles: an outer angle of 90 degrees has a half angle
  // of 45, so coneInvSin_ becomes about 1.414 instead of its initial 1.
  SetAngles(innerAngle_, outerAngle_);
}

LightEffect::~LightEffect() = default;

void LightEffect::Setup(const EffectDefinition& definition, const Point3& position,
                        const Point3& direction) {
  Point3 offset;
  definition.GetPoint3("Pos", offset, Point3());
  colour_ = Point3();
  definition.GetPoint3("Color", colour_, Point3());
  float inner = 0.0f;
  float outer = 0.0f;
  definition.GetAngle("OuterInner", inner, 0.0f);
  definition.GetAngle("OuterAngle", outer, 0.0f);
  float nearDistance = 0.0f;
  float farDistance = 0.0f;
  definition.GetFloat("NearDist", nearDistance, 0.0f);
  definition.GetFloat("FarDist", farDistance, 0.0f);
  definition.GetBool("CastShadows", castShadows_, false);
  QString lightType;
  definition.Lookup("LightType", lightType, QString());
  QString picture;
  definition.Lookup("CoronaTex", picture, QString::fromLatin1(kDefaultCoronaPicture));
  definition.GetBool("CoronaUsesAngles", coronaUsesAngles_, false);
  definition.GetBool("AddCorona", addCorona_, true);

  coronaTexture_ = QString::fromLatin1(kCoronaFolder) + picture;
  position_ = offset + position;
  direction_ = direction;
  // With no angles or distances in the definition the limits still apply: the cone becomes 0 and 1
  // degree, the distances 0 and 1.
  SetAngles(inner, outer);
  SetDistances(nearDistance, farDistance);
  type_ = lightType.compare(QLatin1String("Point"), Qt::CaseInsensitive) == 0 ? kPoint : kSpot;
  boundsDirty_ = true;
}

void LightEffect::Init(int type, const Point3& position, const Point3& direction,
                       const Point3& colour, float innerAngle, float outerAngle,
                       float nearDistance, float farDistance, bool addCorona, bool castShadows) {
  type_ = type;
  position_ = position;
  direction_ = direction;
  colour_ = colour;
  nearDistance_ = nearDistance;
  farDistance_ = farDistance;
  addCorona_ = addCorona;
  castShadows_ = castShadows;
  // Comes last because it also marks the bounds dirty, which the plain assignments above do not.
  SetAngles(innerAngle, outerAngle);
}

void LightEffect::SetType(int type) {
  type_ = type;
  // The type chooses between the cone's box and the all-round box in UpdateBounds.
  boundsDirty_ = true;
}

void LightEffect::SetAngles(float inner, float outer) {
  innerAngle_ = std::max(inner, 0.0f);
  // The extra degree keeps the two half-angle cosines apart, since GetLightAt divides by their
  // difference. An inner angle of 30 degrees with an outer of 20 gives an outer of 31.
  outerAngle_ = std::max(outer, innerAngle_ + kOneDegree);
  cosHalfInner_ = std::cos(innerAngle_ * 0.5f);
  cosHalfOuter_ = std::cos(outerAngle_ * 0.5f);
  const float half = std::max(outerAngle_, kOneDegree) * 0.5f;
  const float sine = std::sin(half);
  const float cosine = std::cos(half);
  coneInvSin_ = 1.0f / sine;
  coneSinSquared_ = sine * sine;
  coneCosSquared_ = cosine * cosine;
  boundsDirty_ = true;
}

void LightEffect::SetDistances(float nearDistance, float farDistance) {
  nearDistance_ = std::max(nearDistance, 0.0f);
  // Far stays beyond near, so the falloff has no zero span: near 10 and far 5 give far 11.
  farDistance_ = std::max(farDistance, nearDistance_ + 1.0f);
  boundsDirty_ = true;
}

void LightEffect::SetIntensity(float value) {
  intensity_ = value;
  if (corona_) corona_->SetMaxIntensity(value);
}

void LightEffect::SetCoronaSize(float value) {
  coronaSize_ = value;
  if (corona_) corona_->SetSize(value);
}

float LightEffect::GetEffectiveIntensity() const {
  const float lightFactor = CurrentEffectConditions().daylight ? 0.0f : 1.0f;
  return intensity_ * lightFactor;
}

bool LightEffect::Step() {
  // The glow is made once. Afterwards SetIntensity and SetCoronaSize are the setters here that
  // pass a change on to it; new angles or a new colour are not forwarded.
  if (!GetGlowSettings().coronas || !addCorona_ || corona_) return true;
  float intensity = GetEffectiveIntensity();
  if (intensity <= 0.0f) return true;
  float inner = 0.0f;
  float outer = 0.0f;
  if (type_ == kSpot && coronaUsesAngles_) {
    inner = innerAngle_;
    outer = outerAngle_;
    // A glow with a cone is half as strong again, up to 1: 0.4 becomes 0.6, and 0.8 would be 1.2
    // and is capped.
    intensity = std::min(1.5f * intensity, 1.0f);
  }
  Object* owner = GetOwner().GetObject();
  corona_ = std::make_unique<Corona>(coronaTexture_, position_, direction_, inner, outer,
                                     coronaSize_, kCoronaFarDistance, colour_,
                                     owner ? owner->GetRef() : ControlRef());
  corona_->SetMaxIntensity(intensity);
  return true;
}

void LightEffect::Draw(RenderContext* context) {
  if (corona_ && context) corona_->Draw(*context);
}

void LightEffect::UpdateBounds() {
  bounds_.Clear();
  const float reach = farDistance_;
  // A cone wider than a half-space reaches behind its light as well: its
  // box is the one all round.
  if (type_ == kSpot && outerAngle_ <= kPi) {
    Matrix4 facing;
    MakeFacingMatrix(facing, position_, position_ + direction_, Point3(0.0f, 1.0f, 0.0f));
    // In the light's own frame the box starts at the light and runs forward along z. It takes the
    // full reach sideways whatever the cone's angle, so it is roomy for a narrow cone but holds
    // the whole half-sphere in front.
    BoundingBox cone(Point3(-reach, -reach, 0.0f), Point3(reach, reach, reach));
    cone.Transform(facing);
    bounds_ = cone;
  } else {
    const Point3 extent(reach, reach, reach);
    bounds_ = BoundingBox(position_ - extent, position_ + extent);
  }
  boundsDirty_ = false;
}

const BoundingBox& LightEffect::GetBounds() {
  if (boundsDirty_) UpdateBounds();
  return bounds_;
}

float LightEffect::GetLightAt(const Point3& point, const Point3& normal, bool applyNormal,
                              LightShadowSource* shadows, bool soft) const {
  if (type_ != kSpot) return 0.0f;
  Point3 towardsPoint = point - position_;
  const float distance = towardsPoint.Length();
  towardsPoint.Normalize();
  // Full strength up to the near distance, none from the far distance on.
  const float span = nearDistance_ - farDistance_;
  // Both differences are negative inside the range. With near 24 and far 48, a distance of 36
  // gives -12 / -24 = 0.5, and 12 gives 1.5, cut to 1 below. Init may leave near equal to far; the
  // light then ends sharply at that distance.
  float amount = span != 0.0f ? (distance - farDistance_) / span
                              : (distance < farDistance_ ? 1.0f : 0.0f);
  // Written as a negated comparison so that a NaN also counts as no light.
  if (!(amount >= kTiny)) return 0.0f;
  amount = std::min(amount, 1.0f);

  const float facing = towardsPoint.Negate().Dot(normal);
  const bool lit = facing > 0.0f;
  const float facingLit = std::max(facing, 0.0f);
  if (applyNormal) {
    if (!lit) return soft ? amount * 0.25f : 0.0f;
    // The soft floor equals the quarter that back faces get, so the light does not jump where a
    // surface turns edge-on.
    amount *= soft ? std::max(facing, 0.25f) : facing;
  }

  const float cosine = direction_.Dot(towardsPoint);
  // Runs from 0 at the outer edge to 1 at the inner one. Inner 60 and outer 90 degrees give
  // cosines 0.866 and 0.707, so a cosine of 0.8 yields about 0.58. direction_ has to be of unit
  // length for this; it is not normalised here.
  const float cone = (cosine - cosHalfOuter_) / (cosHalfInner_ - cosHalfOuter_);
  if (!(cone >= kTiny)) return 0.0f;
  float result = amount * std::min(cone, 1.0f);

  if (lit && shadows && castShadows_) {
    const float shadow = shadows->Shadow(point, facingLit, this);
    // A full shadow still leaves up to half the light on grazing surfaces: facing 0.6 and shadow
    // 0.5 give 0.2 + 0.5 = 0.7, while facing 0.8 in full shadow gives 0.1.
    const float light = std::min((1.0f - facingLit) * 0.5f + (1.0f - shadow), 1.0f);
    result *= soft ? std::max(light, 0.5f) : light;
  }
  return result < kTiny ? 0.0f : result;
}

bool LightEffect::MayLight(const Point3& point, const Point3& normal) const {
  if (type_ == kDirectional) return true;
  const float span = nearDistance_ - farDistance_;
  // Leaves slack beyond the far distance, as callers test a few points for a whole triangle: with
  // near 24 and far 48 the cut is at 52.8. The facing test below has slack too, to nearly 96
  // degrees. The cone is not looked at.
  if (span != 0.0f && ((point - position_).Length() - farDistance_) / span < -0.2f) return false;
  Point3 towardsLight = position_ - point;
  towardsLight.Normalize();
  return towardsLight.Dot(normal) >= -0.1f;
}

bool LightEffect::IntersectsBox(const BoundingBox& box) {
  if (type_ == kDirectional) return true;
  if (!BoxesOverlap(box, GetBounds())) return false;
  const Point3 centre = box.Center();
  // From here on the sphere around the box stands in for it, so the answer may be true for a box
  // the light just misses.
  const float radius = (box.min - centre).Length();
  if (farDistance_ < (position_ - centre).Length() - radius) return false;
  // A cone of half a right angle or more is no convex cone: the distance
  // test above is all there is to it.
  if (std::max(outerAngle_, kOneDegree) * 0.5f >= kHalfPi) return true;
  Point3 axis = direction_;
  axis.Normalize();
  return SphereIntersectsCone(centre, radius, position_, axis, coneInvSin_, coneSinSquared_,
                              coneCosSquared_);
}

bool SphereIntersectsCone(const Point3& centre, float radius, const Point3& apex,
                          const Point3& axis, float invSin, float sinSquared, float cosSquared) {
  // The cone moved back along its axis so that its surface lies `radius`
  // outside the original one: the sphere's centre must lie in it.
  const Point3 back = apex - axis * (radius * invSin);
  Point3 d = centre - back;
  float along = axis.Dot(d);
  // The squared comparison avoids a root but would also accept the mirrored cone, so the sign is
  // tested first.
  if (along <= 0.0f || along * along < d.Dot(d) * cosSquared) return false;
  // In the widened cone: behind the apex only the sphere around the apex
  // is inside.
  d = centre - apex;
  along = axis.Dot(d);
  const float lengthSquared = d.Dot(d);
  // True when the centre lies within 90 degrees minus the half angle of the backward axis. There
  // the apex is the cone's nearest point, so its distance decides.
  if (along < 0.0f && along * along >= lengthSquared * sinSquared) {
    return lengthSquared <= radius * radius;
  }
  return true;
}

ControlCreator* GetCreatorLightEffect() {
  static CreatorLightEffect creator;
  return &creator;
}

void CollectModelLightEffects(Model& model, std::vector<ModelLightInfo>& out) {
  std::vector<EffectPart> parts;
  CollectEffectParts(model, parts);
  const EffectLibrary& library = GetSceneEffectLibrary();
  for (const EffectPart& part : parts) {
    const EffectDefinition* definition = library.Find(part.name);
    if (!definition) continue;
    QString type;
    definition->Lookup("Type", type, QString());
    if (type.compare(QLatin1String("Light"), Qt::CaseInsensitive) != 0) continue;
    ModelLightInfo info;
    info.name = part.name;
    info.position = part.position;
    info.normal = part.normal;
    // Read straight from the definition, without the limits of SetAngles and SetDistances, and
    // with defaults of their own where Setup falls back to 0.
    definition->GetAngle("OuterAngle", info.outerAngle, kHalfPi);
    definition->GetFloat("FarDist", info.farDistance, 48.0f);
    QString lightType;
    definition->Lookup("LightType", lightType, QString());
    info.type = lightType.compare(QLatin1String("Point"), Qt::CaseInsensitive) == 0
                    ? LightEffect::kPoint
                    : LightEffect::kSpot;
    out.push_back(info);
  }
}

// ---- The light objects' effects.

namespace {

// Parts named "glass" glow in the light's colour: halved on the hardware
// device, translucent when the colour is.
void TintGlassParts(Model& model, uint32_t colour) {
  Device* device = GetDevice();
  uint32_t tint = colour;
  // The mask drops the bits that the shift carries in from the neighbouring channel, and the top
  // byte is kept: 0xFF8040FF becomes 0xFF40207F.
  if (!device || !device->IsLowEnd()) tint = (colour & 0xFF000000u) | ((colour >> 1) & 0x007F7F7Fu);
  const int kind = (colour >> 24) < 255 ? 17 : 1;
  std::vector<Part*> glass;
  std::vector<Part*> stack;
  if (Part* root = model.RootPart()) stack.push_back(root);
  while (!stack.empty()) {
    Part* part = stack.back();
    stack.pop_back();
    // Children are visited whether or not their parent matches, but each part is chosen by its own
    // name.
    if (part->Name().contains(QLatin1String("glass"), Qt::CaseInsensitive)) glass.push_back(part);
    for (Part* child : part->Children()) stack.push_back(child);
  }
  for (Part* part : glass) {
    part->SetCastsShadows(false, false);
    for (Mesh* mesh : part->Meshes()) {
      mesh->CreateVertexLightBuffer(false);
      mesh->SetLightingMode(0);
      StreamBuffer* stream = mesh->EditColourStream();
      if (!stream || !mesh->Vertices()) continue;
      mesh->Material().SetShaderKind(kind, false);
      std::vector<uint32_t>& colours = stream->Edit();
      colours.assign(mesh->Vertices()->Items().size(), tint);
    }
  }
}

// The planning views' service (lamps read from the definitions, cones in
// the plan) with the walkthrough's effects added.
class WalkthroughLightService final : public LightConeService {
 public:
  void CreateLightEffects(Object& owner, Model& model, const LightSettings& settings) override;
  LightEffectsService* previous = nullptr;
  bool registered = false;
};

void WalkthroughLightService::CreateLightEffects(Object& owner, Model& model,
                                                 const LightSettings& settings) {
  // Guide geometry of the fixture stays out of the walkthrough.
  std::vector<Part::FoundPart> placements;
  model.FindPartsByPrefix(QStringLiteral("placement"), placements);
  for (const Part::FoundPart& entry : placements) {
    entry.part->SetVisible(false);
    entry.part->SetFlag(Part::kUnpickable, true);
  }
  // Lights are dark by day.
  if (CurrentEffectConditions().daylight) return;
  model.SetLightmapped(false);

  EffectList& list = GetSceneEffectList();
  // The lights made for this owner before go: made again, they would
  // shine twice.
  for (int i = list.Count() - 1; i >= 0; --i) {
    Effect* effect = list.At(i);
    if (effect->IsKindOf(kClassLightEffect) && effect->GetOwner() == owner.GetRef()) {
      list.Remove(effect);
    }
  }

  const uint32_t argb = settings.colour;
  const Point3 colour(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                      (argb & 0xFF) / 255.0f);
  const float lightFactor = CurrentEffectConditions().daylight ? 0.0f : 1.0f;
  const float range = settings.range;
  const float beam = settings.beamRadians;

  std::vector<EffectPart> parts;
  CollectEffectParts(model, parts);
  const EffectLibrary& library = GetSceneEffectLibrary();
  std::vector<ModelLightInfo> made;
  for (const EffectPart& part : parts) {
    // Fires and other effects of the fixture were made with it (as an
    // accessory's effects); only its flames' glow follows the light.
    if (library.FindType(part.name).compare(QLatin1String("Light"), Qt::CaseInsensitive) != 0)
      continue;
    Effect* effect = AddSceneEffect(part.name, part.position, part.normal, &owner);
    if (!effect || !effect->IsKindOf(kClassLightEffect)) continue;
    auto* light = static_cast<LightEffect*>(effect);
    light->SetColour(colour);
    // Full strength up to half the range, and a full-strength core of half the beam: range 100 and
    // beam 60 degrees give 50 to 100 and 30 to 60.
    light->SetDistances(range / 2, range);
    light->SetAngles(beam / 2, beam);
    light->SetCastShadows(settings.castShadows);
    // The settings can switch a glow off but not add one that the definition declines.
    light->SetAddCorona(light->AddsCorona() && settings.addCorona);
    // Scales what the new light starts with, 0.4 by default, so a scale of 1.5 gives 0.6. The old
    // lights were removed above, so the factors do not pile up over repeated calls.
    light->SetIntensity(settings.intensityScale * light->GetIntensity() * lightFactor);
    light->SetCoronaSize(settings.coronaScale * light->GetCoronaSize());
    ModelLightInfo info;
    info.name = part.name;
    info.position = light->GetPosition();
    info.normal = light->GetDirection();
    info.type = light->GetType();
    info.farDistance = light->GetFarDistance();
    info.outerAngle = light->GetOuterAngle();
    made.push_back(info);
  }
  for (int i = 0; i < list.Count(); ++i) {
    Effect* effect = list.At(i);
    if (effect->IsKindOf(kClassFireEffect) && effect->GetOwner() == owner.GetRef()) {
      auto* fire = static_cast<FireEffect*>(effect);
      fire->SetLightCorona(fire->GetLightCorona() && settings.addCorona);
    }
  }

  // A lone lamp shining all round lights the surfaces through four spots
  // along the level axes.
  if (made.size() == 1 && made.front().type == LightEffect::kPoint) {
    const ModelLightInfo& lamp = made.front();
    for (const Point3& direction : {Point3(0, 0, 1), Point3(0, 0, -1), Point3(1, 0, 0),
                                    Point3(-1, 0, 0)}) {
      Effect* effect = AddSceneEffect(lamp.name, lamp.position, direction, &owner);
      if (!effect || !effect->IsKindOf(kClassLightEffect)) continue;
      auto* spot = static_cast<LightEffect*>(effect);
      // The spots share the lamp's definition, which makes point lights, so the type is changed
      // afterwards. Their own glow is switched off below because the lamp already has one.
      spot->SetType(LightEffect::kSpot);
      spot->SetChanged(true);
      spot->SetColour(colour);
      spot->SetDistances(range / 2, range);
      spot->SetAngles(beam / 2, beam);
      spot->SetCastShadows(settings.castShadows);
      spot->SetAddCorona(false);
    }
  }
  TintGlassParts(model, argb);
}

WalkthroughLightService& TheLightService() {
  static WalkthroughLightService service;
  return service;
}

}  // namespace

void RegisterWalkthroughLights() {
  WalkthroughLightService& service = TheLightService();
  // A second registration would store this service as its own predecessor.
  if (service.registered) return;
  service.previous = SetLightEffectsService(&service);
  service.registered = true;
}

void UnregisterWalkthroughLights() {
  WalkthroughLightService& service = TheLightService();
  if (!service.registered) return;
  // Puts the earlier service back only while this one is still active, so one installed later is
  // not displaced.
  if (GetLightEffectsService() == &service) SetLightEffectsService(service.previous);
  service.previous = nullptr;
  service.registered = false;
}
