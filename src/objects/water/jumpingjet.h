#pragma once
// Jumping jets: a nozzle that shoots one arcing rod of water. The arc is
// traced under gravity from the nozzle part ("fx_jet") of the jet's fixed
// model until it hits something or leaves the terrain, and drawn as a thin
// tube. In the walkthrough the nozzle switches on and off in a rhythm
// (OnTime, OffTime, after StartDelay) and the water travels visibly along
// the arc, one arc point per 0.025 s.
//
// The jet's "scale" is its flow rate: scaling the jet changes how fast the
// water leaves the nozzle (25..100), never the model's size.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/creator.h"
#include "objects/general/accessory.h"

template <class T>
class PropTable;

class JumpingJet;
class JumpingJetBody;
class JumpingJetBodyMaker;

// The splash where a jet's arc lands, made by the walkthrough's effects:
// the splash particles, the ripple source on the water it lands in and the
// splash sound. Each reference names none when that part was not made.
struct JetSplash {
  ControlRef particles;
  ControlRef ripples;
  ControlRef sound;
};

// What a jet asks of the walkthrough's effects. The walkthrough
// environment registers it; without one a jet lands without a splash.
class JumpingJetEffects {
 public:
  virtual ~JumpingJetEffects();
  // The splash at the landing point, owned by the jet: the particle effect
  // "jumpingjet_splash" with its sizes and size growth times sizeScale (and
  // dimmer in the evening), a ripple source on the water (when the arc
  // landed in water) and the sound "sound_jumpingjet_splash".
  virtual JetSplash AddSplash(JumpingJet& jet, const Point3& point, Object* water,
                              float sizeScale) = 0;
  // The splash runs only while water reaches the landing: the particles
  // emit and the ripple source stirs while it does, and the sound plays at
  // the volume then and is silent otherwise. Parts that are gone are left.
  virtual void SetReaching(const JetSplash& splash, bool reaching, int volume) = 0;
};

JumpingJetEffects* GetJumpingJetEffects();
// Returns the previous registration; null: none.
JumpingJetEffects* SetJumpingJetEffects(JumpingJetEffects* effects);

// What a segment of the arc hits.
struct JetArcHit {
  bool hit = false;
  Point3 point;
  // The water object for a water-surface hit.
  Object* water = nullptr;
};
using JetArcProbe = std::function<JetArcHit(const Point3& from, const Point3& to)>;

// The arc of a jet.
struct JetArc {
  std::vector<Point3> points;
  std::vector<float> radii;
  int steps = 0;
  // The arc ended on something (not at the terrain's edge or the step
  // limit).
  bool hit = false;
  Object* water = nullptr;
};

// Traces the arc from the start along the direction at flowRate × 4 units
// per second, in steps of 0.025 s under gravity (9.6 units/s per step), at
// most 2399 steps: each step probes previous -> current; a hit ends the arc
// at the hit point; a point outside the terrain's box in plan (the box's
// edges included; no limit for an empty box) or beyond ±3600 in height
// ends it without being added. Every point has radius 0.8.
JetArc TraceJetArc(const Point3& start, const Point3& direction, float flowRate,
                   const BoundingBox& terrain, const JetArcProbe& probe);

// The water along the arc: one byte per arc point, 255 water and 0 none,
// the newest state last. When at least one 0.025 s step has passed since
// historyTime, that many steps (at most size − 1) leave the front and as
// many of the current state join the back; historyTime advances by them.
void AdvanceJetHistory(std::vector<uint8_t>& history, float& historyTime, float now, bool on);

class JumpingJet : public Accessory {
 public:
  static constexpr int kClassId = kClassJumpingJet;
  static constexpr const char* kModel = "data\\jumpingjet\\jumping_jet.qvm";
  static constexpr const char* kBumpTexture = "data\\effect\\waterfallbump.jpg";

  // Property ids.
  static constexpr int kPropAngle = 18;
  static constexpr int kPropElevationValue = 19;
  static constexpr int kPropStartDelay = 20;
  static constexpr int kPropOnTime = 21;
  static constexpr int kPropOffTime = 22;
  static constexpr int kPropFlowRate = 23;
  static constexpr int kPropTravelTime = 24;
  static constexpr int kPropColor = 25;

  static constexpr float kMinFlowRate = 25.0f;
  static constexpr float kMaxFlowRate = 100.0f;
  static constexpr float kStepSeconds = 0.025f;

  using Params = std::array<float, 4>;

  JumpingJet(int id, uint32_t serial);
  ~JumpingJet() override;

  int GetClassId() const override { return kClassId; }

  void Draw(RenderContext* context) override;
  void Update() override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // The model is drawn only through the jet's own deferred drawing.
  void DrawModel(RenderContext&) override {}
  void AddToRenderBatch(RenderBatch&) override {}
  void CollectResources(std::vector<Resource*>&) override {}
  // Only the selection pick (kind 1) finds the jet, so that its own arc
  // and the surface probes of other objects pass through it.
  void HitTest(PickContext& context) override;
  void AddToIndex() override;
  // The scene drops the splash with the jet's indexing and while it is
  // dragged.
  void RemoveFromIndex() override;
  void BeginUpdate(int flags) override;
  // The jet's walkthrough effects are its splash, made when the jet is
  // rebuilt at walkthrough start (OnLivewalkStart): its nozzle part names
  // no effect definition.
  void CreateEffects() override {}
  void OnLivewalkStart() override;
  void OnLivewalkEnd() override;
  int EndUpdate() override;
  // (FlowRate, FlowRate, FlowRate).
  void GetScale(Point3& out) const override;
  // The flow rate from the scale the drag began with, 25..100; the
  // placement stays.
  void Scale(const Matrix4& start, const Point3& pivot, const Point3& startPoint,
             const Point3& startScale, const Point3& factor) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  void AddToMaterialsList() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  void Rebuild() override;
  // The jet's model is a file, never a picture card.
  int CountConvertible() const override { return 0; }

  // The add tool's set-up.
  void SetupAt(const Point3& position, float angle, float elevation, float onTime, float offTime,
               float startDelay, float flowRate, uint32_t colour);
  void RebuildJet();
  void UpdateFlow();
  void UpdateTimer();

  float GetFlowRate() const { return flowRate_; }
  float GetOnTime() const { return onTime_; }
  float GetOffTime() const { return offTime_; }
  float GetStartDelay() const { return startDelay_; }
  uint32_t GetColor() const { return color_; }
  float GetTravelTime() const { return travelTime_; }
  int GetPointCount() const { return pointCount_; }
  bool IsOn() const { return on_; }
  bool IsDirty() const { return dirty_; }
  float GetStartTime() const { return startTime_; }
  float GetLastSwitch() const { return lastSwitch_; }
  const std::vector<uint8_t>& GetHistory() const { return history_; }
  JumpingJetBody* GetBody() const { return body_; }
  const JetSplash& GetSplash() const { return splash_; }

  // Replaces the arc probe (tests; null restores the scene pick).
  static void SetArcProbe(JetArcProbe probe);

  static PropRecordList& ClassPropList();
  // The jet's own properties.
  static const PropTable<JumpingJet>& Props();

 private:
  void EnsureBody();
  void ReleaseBody();
  bool HasJet() const;
  // The scene drops the jet's walkthrough effects.
  void RemoveOwnEffects();
  // The running animation time, in seconds.
  static float Now();

  float flowRate_ = 50.0f;
  float splashScale_ = 50.0f;
  int32_t splashVolume_ = 100;
  Params displacementA_{1.0f, 1.0f, 2.0f, 0.3f};
  Params displacementB_{1.25f, 4.0f, 2.0f, 0.3f};
  bool dirty_ = true;
  float travelTime_ = 0.0f;
  int32_t pointCount_ = 0;
  bool on_ = false;
  float onTime_ = 0.0f;
  float offTime_ = 0.0f;
  float startDelay_ = 0.0f;
  float lastSwitch_ = 0.0f;
  float startTime_ = 0.0f;
  std::vector<uint8_t> history_;
  float historyTime_ = 0.0f;
  uint32_t color_ = 0xFFFFFFFFu;
  JetSplash splash_;
  JumpingJetBody* body_ = nullptr;
  JumpingJetBodyMaker* bodyMaker_ = nullptr;
};

using CreatorJumpingJet = ListedClassCreator<JumpingJet>;

ControlCreator* GetCreatorJumpingJet();
