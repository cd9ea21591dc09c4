/*
 * Traces the arc of a water jet and, while the walkthrough runs, moves water along it in time with
 * an on/off rhythm. RebuildJet is the centre: it reloads the model, finds the nozzle, has
 * TraceJetArc compute the points, sizes the history to match and passes the points to the
 * registered body maker for the tube. Edits, re-indexing and the end of the walkthrough set
 * dirty_, which the next Update turns into a rebuild. During the walkthrough Update then shifts
 * the history, colours the tube from it, ripples the tube and lets UpdateTimer choose the state
 * that later steps will record.
 */
#include "objects/water/jumpingjet.h"

#include <algorithm>
#include <cmath>

#include "core/persist.h"
#include "core/proprecord.h"
#include "core/proptable.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "core/walkthroughstate.h"
#include "geometry/pickcontext.h"
#include "objects/water/jumpingjetbody.h"
#include "objects/water/waterprops.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/framevalues.h"
#include "util/units.h"

namespace {

JumpingJetEffects* gJetEffects = nullptr;
JetArcProbe gArcProbe;

constexpr int kTitleId = 17;
constexpr int kEditFormatId = 6445;  // "Edit %s"
constexpr int kAddFormatId = 6438;   // "Add %s"

// The arc: 0.025 s steps under 384 units/s².
constexpr float kGravityPerStep = 9.6f;
// 2399 steps of 0.025 s cap the flight at 59.975 s, so the trace ends even when the probe never
// hits and no terrain box limits it.
constexpr int kMaxArcSteps = 2399;
constexpr float kArcRadius = 0.8f;
constexpr float kArcHeightLimit = 3600.0f;
constexpr float kExitSpeedFactor = 4.0f;
// The arc's probe: water surfaces too, with the surface-drop pick kind.
constexpr uint32_t kArcPickFlags = PickContext::kWater;
constexpr int kArcPickKind = 8;
// The selection pick.
constexpr int kSelectionPickKind = 1;

const QString& Word() {
  static const QString word = QStringLiteral("Jumping Jet");
  return word;
}

QString Title(int formatId) {
  QString text = platform::LoadString(formatId);
  text.replace(QStringLiteral("%s"), Word());
  return text;
}

// Text that parses to an infinity or NaN becomes 0, which keeps such values out of the jet's
// numeric properties.
float ParseNumber(const QString& text) {
  const double value = platform::ParseCDouble(QStringView(text).trimmed());
  return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

// Parsing as a signed 64-bit number accepts both forms: "4294967295" and "-1" each give
// 0xFFFFFFFF. Text that is not a whole number gives opaque white too.
uint32_t ParseColour(const QString& text) {
  // Colours come as unsigned text; a negative number wraps as the add
  // tool's default of -1 (opaque white) does.
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok);
  return ok ? static_cast<uint32_t>(value) : 0xFFFFFFFFu;
}

// The default arc probe, used when SetArcProbe has set none. Without a scene it reports no hit.
// The hit object is passed on only for a water hit, so a null water with hit set means the arc
// landed on something else.
JetArcHit ProbeScene(const Point3& from, const Point3& to) {
  JetArcHit result;
  Scene* scene = GetScene();
  if (!scene) return result;
  PickContext context;
  context.Init(from, to, 0x90000 | kArcPickFlags, {}, {}, nullptr, kArcPickKind);
  scene->Picking().PickObjects(context);
  if (!context.hasHit) return result;
  result.hit = true;
  result.point = context.hitPoint;
  if (context.hitKind == PickContext::kWaterKind) result.water = context.hitObject;
  return result;
}

// Without a scene or a terrain this is a default box; TraceJetArc applies the plan limits only to
// a box that is valid.
BoundingBox TerrainBox() {
  Scene* scene = GetScene();
  Object* terrain = scene ? scene->GetTerrain() : nullptr;
  return terrain ? terrain->GetBounds() : BoundingBox();
}
}  // namespace

JumpingJetBodyMaker::~JumpingJetBodyMaker() = default;

JumpingJetEffects::~JumpingJetEffects() = default;

JumpingJetEffects* GetJumpingJetEffects() { return gJetEffects; }

// The pointer is stored, not owned: whoever registers the effects must register null or a
// successor before deleting them.
JumpingJetEffects* SetJumpingJetEffects(JumpingJetEffects* effects) {
  JumpingJetEffects* previous = gJetEffects;
  gJetEffects = effects;
  return previous;
}

// Each move uses the current velocity and gravity is taken off afterwards, so the first step runs
// at full exit speed. Straight up at flow rate 50 the speed is 200 units/s: the heights above the
// start are 0, then 5, then 9.76, since the second step moves at 190.4.
JetArc TraceJetArc(const Point3& start, const Point3& direction, float flowRate,
                   const BoundingBox& terrain, const JetArcProbe& probe) {
  JetArc arc;
  Point3 velocity = direction * (flowRate * kExitSpeedFactor);
  Point3 previous = start;
  Point3 current = start;
  const bool bounded = terrain.IsValid();
  for (;;) {
    // The first probe has no length, because previous and current both begin at the start. A hit
    // there gives an arc of one point and no steps. The hit is tested before the limits, so a
    // surface struck on the way out of the terrain still counts as a landing.
    const JetArcHit hit = probe ? probe(previous, current) : JetArcHit{};
    if (hit.hit) {
      arc.points.push_back(hit.point);
      arc.radii.push_back(kArcRadius);
      arc.hit = true;
      arc.water = hit.water;
      break;
    }
    const bool inside =
        (!bounded || (current.x >= terrain.min.x && current.x <= terrain.max.x &&
                      current.z >= terrain.min.z && current.z <= terrain.max.z)) &&
        current.y >= -kArcHeightLimit && current.y <= kArcHeightLimit;
    if (!inside) break;
    arc.points.push_back(current);
    arc.radii.push_back(kArcRadius);
    previous = current;
    current = current + velocity * JumpingJet::kStepSeconds;
    velocity.y -= kGravityPerStep;
    // An arc that ends on a hit has one more point than steps, as the hit point is added without a
    // move: 40 steps give 41 points. An arc that ends at a limit has as many points as steps.
    ++arc.steps;
    if (arc.steps >= kMaxArcSteps) break;
  }
  return arc;
}

void AdvanceJetHistory(std::vector<uint8_t>& history, float& historyTime, float now, bool on) {
  // Written as a negated comparison so that a NaN time also returns here. A historyTime in the
  // future, as during the start delay, leaves the history alone.
  if (history.empty() || !(now - historyTime >= JumpingJet::kStepSeconds)) return;
  const float steps = (now - historyTime) / JumpingJet::kStepSeconds;
  const size_t limit = history.size() - 1;
  // The step count is capped at 1e9 before the cast, since converting a float too large for size_t
  // is undefined.
  const size_t n = std::min(static_cast<size_t>(std::min(steps, 1e9f)), limit);
  if (n == 0) return;
  history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(n));
  history.insert(history.end(), n, on ? 255 : 0);
  // Time moves on by whole steps only, so the remainder counts towards the next call. With 0.06 s
  // passed, two steps are shifted, historyTime advances 0.05 s and 0.01 s stays. Adding the full
  // elapsed time instead would make the water lag at frame rates that do not divide evenly into
  // steps.
  historyTime += static_cast<float>(n) * JumpingJet::kStepSeconds;
}

JumpingJet::JumpingJet(int id, uint32_t serial) : Accessory(id, serial) {
  SetFlags(kObjectCanReceiveShadows, true);
  SetFlags(kObjectCanCastShadows | kObjectTypeCapability, false);
}

JumpingJet::~JumpingJet() { ReleaseBody(); }

void JumpingJet::SetArcProbe(JetArcProbe probe) { gArcProbe = std::move(probe); }

float JumpingJet::Now() { return GetElapsedTime(); }

// A body is usable only with the maker that created it, so a change of registration drops the old
// body and asks the new maker for one. body_ stays null when there is no maker or it creates none,
// and callers must test for that.
void JumpingJet::EnsureBody() {
  JumpingJetBodyMaker* maker = GetMaker<JumpingJetBodyMaker>();
  if (body_ && bodyMaker_ == maker) return;
  ReleaseBody();
  if (!maker) return;
  body_ = maker->CreateBody();
  bodyMaker_ = body_ ? maker : nullptr;
}

// The body is handed back only while its maker is still the registered one. Otherwise the pointers
// are just dropped, so that no call goes through a maker that has been replaced.
void JumpingJet::ReleaseBody() {
  if (body_ && bodyMaker_ && bodyMaker_ == GetMaker<JumpingJetBodyMaker>())
    bodyMaker_->DeleteBody(body_);
  body_ = nullptr;
  bodyMaker_ = nullptr;
}

bool JumpingJet::HasJet() const {
  return body_ && bodyMaker_ && bodyMaker_ == GetMaker<JumpingJetBodyMaker>() &&
         bodyMaker_->HasJet(*body_);
}

void JumpingJet::SetupAt(const Point3& position, float angle, float elevation, float onTime,
                         float offTime, float startDelay, float flowRate, uint32_t colour) {
  Setup(QString::fromLatin1(kModel), position, Point3(), Point3(angle, 0.0f, 0.0f), elevation,
        false, true);
  onTime_ = onTime;
  color_ = colour;
  offTime_ = offTime;
  startDelay_ = startDelay;
  flowRate_ = flowRate;
  RebuildJet();
}

// The references in splash_ are cleared along with the effects, so UpdateFlow does not go on
// steering a splash the scene has dropped.
void JumpingJet::RemoveOwnEffects() {
  GetSceneEnvironment().RemoveEffectsOf(this);
  splash_ = JetSplash();
}

// Starts from nothing each time, so it can be called in any state. The tube is cleared before
// SetModel because it sits inside the model's nozzle part. When the body, model or nozzle is
// absent, the point count, travel time and history stay empty and the jet shows no arc.
void JumpingJet::RebuildJet() {
  EnsureBody();
  if (body_) bodyMaker_->ClearJet(*body_);
  RemoveOwnEffects();
  SetModel(GetModelName().isEmpty() ? QString::fromLatin1(kModel) : GetModelName());

  Model* model = GetModel();
  JetNozzle nozzle;
  pointCount_ = 0;
  travelTime_ = 0.0f;
  history_.clear();
  if (body_ && model && bodyMaker_->TakeNozzle(*model, nozzle)) {
    const JetArcProbe& probe = gArcProbe ? gArcProbe : JetArcProbe(ProbeScene);
    const JetArc arc = TraceJetArc(nozzle.point, nozzle.direction, flowRate_, TerrainBox(), probe);
    // In the walkthrough the landing splashes: particles, ripples on water
    // and the splash sound.
    if (arc.hit && !arc.points.empty() && gJetEffects && WalkthroughRunningInScene())
      splash_ = gJetEffects->AddSplash(*this, arc.points.back(), arc.water, splashScale_ / 100.0f);
    // A tube needs at least three points. The history gets one byte per point, all dry, and must
    // keep that size because UpdateFlow turns it into the tube's alphas one for one.
    if (arc.points.size() > 2) {
      pointCount_ = static_cast<int32_t>(arc.points.size());
      travelTime_ = static_cast<float>(arc.steps) * kStepSeconds;
      history_.assign(arc.points.size(), 0);
      bodyMaker_->BuildJet(*body_, *model, nozzle, arc.points, arc.radii, color_);
      UpdateFlow();
    }
  }
  if (body_ && model) bodyMaker_->FinishModel(*model);
  on_ = true;
  dirty_ = false;
  const float t = Now();
  // All three clocks start at the end of the start delay. Rebuilt at 10 s with a delay of 2 s,
  // they read 12, and Update holds the jet back until then.
  startTime_ = lastSwitch_ = historyTime_ = startDelay_ + t;
  if (WalkthroughRunningInScene()) UpdateFlow();
  UpdateIndex();
}

// Outside the walkthrough the whole arc is coloured as full of water. In it, the history is
// advanced first and then shown, so the colours match the current time.
void JumpingJet::UpdateFlow() {
  Model* model = GetModel();
  if (!model || !bodyMaker_ || bodyMaker_ != GetMaker<JumpingJetBodyMaker>()) return;
  if (!WalkthroughRunningInScene()) {
    bodyMaker_->ColourArc(*model, color_, nullptr);
    return;
  }
  AdvanceJetHistory(history_, historyTime_, Now(), on_);
  std::vector<uint8_t> alphas(history_.size());
  // The newest state is last in the history but belongs at the nozzle, which is point 0, so the
  // order is reversed: {0, 0, 255, 255} becomes alphas {255, 255, 0, 0}. With 41 points, water
  // entering at the nozzle needs 40 more steps, 1 s, to reach the last point.
  for (size_t k = 0; k < history_.size(); ++k) alphas[k] = history_[history_.size() - 1 - k];
  if (!bodyMaker_->ColourArc(*model, color_, &alphas)) return;
  // The splash runs while the water reaches the arc's last point.
  const bool reaching = !alphas.empty() && alphas.back() != 0;
  if (gJetEffects) gJetEffects->SetReaching(splash_, reaching, splashVolume_);
}

// An off time of 0 keeps the jet running for good, and an on time of 0 keeps it off once it has
// stopped. Each phase is timed from the frame that noticed the switch: with an on time of 1 s
// begun at 5 s, a frame at 6.01 s starts the off phase at 6.01.
void JumpingJet::UpdateTimer() {
  const float t = Now();
  const float elapsed = t - lastSwitch_;
  if (on_) {
    if (elapsed > onTime_ && offTime_ > 0.0f) {
      on_ = false;
      lastSwitch_ = t;
    }
  } else if (elapsed >= offTime_ && onTime_ > 0.0f) {
    on_ = true;
    lastSwitch_ = t;
  }
}

void JumpingJet::Update() {
  Accessory::Update();
  if (HasFlags(kObjectTerrainChanged) || dirty_) RebuildJet();
  if (!WalkthroughRunningInScene() || !HasJet()) return;
  const float t = Now();
  if (startTime_ > 0.0f) {
    if (startTime_ > t) return;  // waiting for the start delay
    // Zero marks the delay as over. The clocks restart at the present frame, so time between the
    // planned start and this frame is not filled in as water.
    startTime_ = 0.0f;
    lastSwitch_ = historyTime_ = t;
  }
  // The flow is updated before the timer, so the steps that have just passed are recorded with the
  // state that held during them; a switch shows from the next shift on.
  UpdateFlow();
  bodyMaker_->Displace(*body_, displacementA_, displacementB_, -t);
  UpdateTimer();
}

void JumpingJet::Draw(RenderContext* context) {
  if (!context) return;
  if (Model* model = GetModel(); model && GetMaker<JumpingJetBodyMaker>())
    GetMaker<JumpingJetBodyMaker>()->QueueJet(*this, *model, *context);
  Object::Draw(context);
}

void JumpingJet::HitTest(PickContext& context) {
  if (!context.Accepts(this) || context.viewKind != kSelectionPickKind) return;
  Accessory::HitTest(context);
}

void JumpingJet::Save(PersistStream& stream) {
  Accessory::Save(stream);
  Props().Save(*this, stream);
}

void JumpingJet::Load(PersistStream& stream) {
  Accessory::Load(stream);
  Props().Load(*this, stream);
  // The arc depends on values read by both loads, so it is rebuilt only after them.
  RebuildJet();
}

void JumpingJet::AddToIndex() {
  Accessory::AddToIndex();
  dirty_ = true;
}

void JumpingJet::RemoveFromIndex() {
  Accessory::RemoveFromIndex();
  RemoveOwnEffects();
}

void JumpingJet::BeginUpdate(int flags) {
  Accessory::BeginUpdate(flags);
  RemoveOwnEffects();
}

void JumpingJet::OnLivewalkStart() {
  dirty_ = true;
  RebuildJet();
}

void JumpingJet::OnLivewalkEnd() {
  Accessory::OnLivewalkEnd();
  dirty_ = true;
}

// The arc is traced again here, once the base class has finished the placement, which also brings
// back the splash that BeginUpdate removed if the walkthrough is running.
int JumpingJet::EndUpdate() {
  const int count = Accessory::EndUpdate();
  RebuildJet();
  return count;
}

void JumpingJet::GetScale(Point3& out) const { out = Point3(flowRate_, flowRate_, flowRate_); }

// The factor is an offset from 1 and the largest axis decides. From a rate of 50, a factor of
// (0.2, 0, -0.5) gives 1.2 and so 60; shrinking one axis alone changes nothing. A rate that is not
// finite leaves the old one.
void JumpingJet::Scale(const Matrix4&, const Point3&, const Point3&, const Point3& startScale,
                       const Point3& factor) {
  const Point3 k = Point3(1.0f, 1.0f, 1.0f) + factor;
  const float largest = std::max({k.x, k.y, k.z});
  const float rate = startScale.x * largest;
  if (std::isfinite(rate)) flowRate_ = std::clamp(rate, kMinFlowRate, kMaxFlowRate);
  // Calls the base version directly, which does not set dirty_. The new rate reaches the arc at
  // the next RebuildJet, such as the one in EndUpdate.
  Accessory::Rebuild();
}

void JumpingJet::Rebuild() {
  Accessory::Rebuild();
  dirty_ = true;
}

const PropTable<JumpingJet>& JumpingJet::Props() {
  using Row = PropRow<JumpingJet>;
  // Edits only mark the jet, so several changes made before the next Update cost one rebuild.
  static constexpr auto kMarkDirty = [](JumpingJet& jet) { jet.dirty_ = true; };
  static constexpr auto kSeconds = [](const char* label) {
    return PropPanel::Number(label, ValueKind::Seconds, 2);
  };
  static const PropTable<JumpingJet> table(
      {Row::Number(
           kPropAngle, [](const JumpingJet& jet) { return jet.GetAngles().x; },
           [](JumpingJet& jet, float value) {
             // Only x is replaced; the other two angles keep their values.
             Point3 angles = jet.GetAngles();
             angles.x = value;
             jet.SetAngles(angles);
           },
           60.0)
           .Limits(PropShown(-89.0f, 90.0f))
           .Panel(PropPanel::Number("Angle", ValueKind::Angle).Sliders(40.0f, 80.0f))
           .Changed(kMarkDirty),
       // The accessory's elevation: set by its own id below, saved by the
       // accessory.
       Row::Number(kPropElevation, [](const JumpingJet& jet) { return jet.GetElevation(); })
           .Limits(PropShown(0.0f, 360.0f))
           .Panel(PropPanel::Number("Elevation", ValueKind::Length).Sliders(0.0f, 360.0f)),
       // The same value under the id the jet sets it by; never shown.
       Row::Number(
           kPropElevationValue, [](const JumpingJet& jet) { return jet.GetElevation(); },
           [](JumpingJet& jet, float value) { jet.SetElevationValue(value); })
           .Changed(kMarkDirty),
       Row::Field(kPropFlowRate, "FlowRate", &JumpingJet::flowRate_, 50.0)
           .Limits(PropShown(kMinFlowRate, kMaxFlowRate))
           .Panel(PropPanel::Number("Flow rate"))
           .Missing(PropMissing::kZero)
           .Changed(kMarkDirty),
       Row::Field(kPropStartDelay, "StartDelay", &JumpingJet::startDelay_)
           .Limits(PropShown(0.0f, 60.0f))
           .Panel(kSeconds("Start delay"))
           .Missing(PropMissing::kZero)
           .Changed(kMarkDirty),
       Row::Field(kPropOnTime, "OnTime", &JumpingJet::onTime_, 1.0)
           .Limits(PropShown(0.0f, 60.0f))
           .Panel(kSeconds("On time"))
           .Missing(PropMissing::kZero)
           .Changed(kMarkDirty),
       Row::Field(kPropOffTime, "OffTime", &JumpingJet::offTime_, 1.0)
           .Limits(PropShown(0.0f, 60.0f))
           .Panel(kSeconds("Off time"))
           .Missing(PropMissing::kZero)
           .Changed(kMarkDirty),
       // Worked out from the arc: shown, never set.
       Row::Number(kPropTravelTime, [](const JumpingJet& jet) { return jet.travelTime_; })
           .Panel(PropPanel::Static("Travel time", ValueKind::Seconds, 2).ObjectOnly()),
       Row::Field(kPropColor, "Color", &JumpingJet::color_, 0xFFFFFFFFu)
           .Panel(PropPanel::Colour("Color"))
           .Changed(kMarkDirty)},
      {.order = {"OnTime", "OffTime", "StartDelay", "FlowRate", "Color"}},
      {.number = [](const QString& text, float) { return ParseNumber(text); },
       .colour = [](const QString& text, uint32_t) { return ParseColour(text); }});
  return table;
}

// The jet's own table is asked first, and ids it does not take go on to the accessory. GetProp
// follows the same order, so an id is read from where it is set.
void JumpingJet::SetProp(int propertyId, const QString& text, const BlobList* blocks) {
  if (!Props().Set(*this, propertyId, text)) Accessory::SetProp(propertyId, text, blocks);
}

void JumpingJet::GetProp(int propertyId, QString& out, BlobList* blocks) const {
  if (!Props().Get(*this, propertyId, out)) Accessory::GetProp(propertyId, out, blocks);
}

void JumpingJet::GetProps(PropRecordList& list) {
  if (list.IsEmpty())
    list.Add(PropRecord(kTitleId, Title(kEditFormatId), kUITitle, QString(), QString()));
  // Marks where the accessory's records begin, so that the shape records are dropped from those
  // alone and not from what the caller had already put in the list.
  const int first = list.Count();
  Accessory::GetProps(list);
  water::DropAccessoryShapeRecords(list, first);
  Props().AddRecords(*this, list);
}

void JumpingJet::AddToMaterialsList() {
  Scene* scene = GetScene();
  if (!scene) return;
  scene->Materials().AddTextureToMaterialsList(QStringLiteral("Water Features"), Word(), QString(),
                                               1.0f, static_cast<int>(ValueKind::Number));
}

PanelRequest JumpingJet::GetPanelRequest(const std::vector<Object*>& selection) const {
  return PanelRequest::ForSelection(kClassId, selection);
}

// Filled on the first call and shared afterwards, so a change made through the returned reference
// is seen by later callers.
PropRecordList& JumpingJet::ClassPropList() {
  static PropRecordList list;
  if (list.IsEmpty()) {
    list.Add(PropRecord(kTitleId, Title(kAddFormatId), kUITitle, QString(), QString()));
    water::AddAccessoryDefaultRecords(list);
    Props().AddDefaultRecords(list);
  }
  return list;
}

namespace {
CreatorJumpingJet gJumpingJetCreator;
}  // namespace

// The creator is a static object; callers must not delete it.
ControlCreator* GetCreatorJumpingJet() { return &gJumpingJetCreator; }
