#pragma once
// Pond: a garden pond drawn as a closed outline on the ground. It is a
// water bed of a Region (waterbed.h): the region digs the basin (the pond's depth is the region's
// topology height with the sign turned, its depth taper the region's taper),
// paints the pond's fill material on the ground and draws the plan fill.
// The pond adds a flat water surface whose level lies between the lowest
// ground under it and the lowest point of its rim, and an optional border
// of rocks laid along the edges whose point parameter 0 is on.
//
// The water and the rocks belong to the rendering layer: the pond holds
// them as opaque pointers and reaches them through NaturalWaterMaker and
// RockLayingMaker, which the rendering layer registers at start-up. The
// water grid itself (positions, where it shows, its level) is worked out
// here from the outline and the terrain.
//
// Changes of depth, water level, outline and the water options rebuild the
// pond whole; the rock values rebuild only the rocks. The water is a coarse
// 16 x 16 grid while editing and takes its finer grid when the walkthrough
// starts.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/makerregistry.h"
#include "objects/builders/waterbed.h"

class LWScene;
class PlanOutline;
class Pond;
class Polyline;
template <class T>
class PropTable;

// The fish of a pond while the walkthrough runs. The rendering layer makes
// them (PondFishMaker, registered at start-up); the pond owns what it made,
// steps it with its own update and drops it when the walkthrough stops.
class PondFish {
 public:
  virtual ~PondFish();
  virtual void Update() = 0;
};

class PondFishMaker {
 public:
  virtual ~PondFishMaker();
  // The fish of the pond, spawned; null for none.
  virtual std::unique_ptr<PondFish> Create(Pond& pond) = 0;
};

// Where a pond hands its outline's solid, which cuts the pond out of the
// ground, while a walkthrough snapshot collects the scene (registered by
// the snapshot's export for that time).
class PondSnapshotSink {
 public:
  virtual ~PondSnapshotSink();
  // The solid must live until the snapshot is written.
  virtual void AddCutSolid(LWScene& snapshot, const PlanOutline& solid) = 0;
};

PondSnapshotSink* GetPondSnapshotSink();
// Returns the previous registration; null for none.
PondSnapshotSink* SetPondSnapshotSink(PondSnapshotSink* sink);

class Pond : public WaterBed {
 public:
  static constexpr int kClassId = kClassPond;
  // The version of the pond's own block; before 100 the rock texture was a
  // bare path under "RockTex".
  static constexpr int32_t kFileVersion = 100;
  // Ponds sculpt the terrain after the ordinary regions and the streams.
  static constexpr uint32_t kUpdatePriority = 0x0B000000u;

  // Property ids (the title's and the rock border's are the bed's).
  static constexpr int kPropDepth = 49;
  static constexpr int kPropWaterLevel = 50;
  static constexpr int kPropRipples = 51;
  static constexpr int kPropNightGlow = 52;
  static constexpr int kPropImprovedWater = 53;
  static constexpr int kPropVolume = 54;

  // The edit mode of the per-edge rock-border tool.
  static constexpr int kEditRockBorder = 4;

  static constexpr float kDefaultRockSize = 18.0f;
  static constexpr float kDefaultWaterLevel = 100.0f;
  // The water grid: one column or row per 4 units, 16 to 180 of them while
  // the walkthrough runs, 16 x 16 otherwise.
  static constexpr int kCoarseGrid = 16;
  static constexpr int kFineGridLimit = 180;
  static constexpr float kGridSpacing = 4.0f;
  // The drawing order among the deferred water surfaces.
  static constexpr float kWaterDeferredKey = 10000999.0f;
  // The water at full level stands this far below the lowest rim point.
  static constexpr float kWaterBelowRim = 1.0f;

  Pond(int id, uint32_t serial);
  ~Pond() override;

  int GetClassId() const override { return kClassId; }

  // ---- Set-up.

  // The add tool's closed outline and its curve types with the add tool's
  // list (the class default list, as the options panel left it): rocks
  // along every edge.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      const PropRecordList& defaults);
  // An outline taken over from another object (rocks along every edge
  // unless it was a pond's).
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;

  // ---- Keys and properties.

  // The pond's own block, then the region's.
  void Save(PersistStream& stream) override;
  void Load(PersistStream& stream) override;
  void GetProps(PropRecordList& list) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  static PropRecordList& ClassPropList();
  // The pond's own properties.
  static const PropTable<Pond>& Props();

  // ---- Rebuild and the per-frame step.

  // The region's rebuild, then (unless inside an update, or while an
  // opened design is read: see LeaveBuildToOpen) the rocks, the water, the
  // bounds and the index.
  void Rebuild(int kind) override;
  // The region's bounds grown by the rock size on all six sides.
  void UpdateBounds() override;
  // The bed's step, then the fish's.
  void Update() override;
  // A pond builds no border band of the region's.
  void ClearTransientFlags() override;
  // The walkthrough builds the water again at its finer grid.
  void CreateEffects() override;
  // The walkthrough's fish: made anew at its start (the old ones go
  // first), dropped with the waves' rest at its end.
  void OnLivewalkStart() override;
  // The fish go, and the waves come to rest, when the walkthrough ends.
  void OnLivewalkEnd() override;
  PondFish* GetFish() const { return fish_.get(); }

  // Builds the water grid and surface (none below 1 percent) with its
  // level.
  void BuildWater();

  // ---- Drawing, picking and lists.

  // The rocks, then the water: the water only in the perspective view, not
  // into off-screen pictures outside the walkthrough, and not when (almost)
  // fully transparent.
  void DrawAfterTerrain(RenderContext& context) override;
  void ClearLightmaps() override;
  // Water picks: the rocks (kind 8), then the water surface under the ray
  // (hit kind 5); everything else the region's pick.
  void HitTest(PickContext& context) override;
  // The walkthrough snapshot: the outline's solid (GetPlanOutline), which
  // lives until the pond's next rebuild.
  void CollectAllResources(LWScene& record) override;

  // ---- Water.

  // The water cell under the point, -1 without water or off the grid.
  int WaterCellAt(const Point3& point) const;
  // The wave height of the cell under the point; 0 without water or off
  // the grid.
  float GetWaterCellValue(const Point3& point) const;

  // ---- Values.

  float GetWaterLevelPercent() const { return waterLevelPercent_; }
  float GetWaterLevel() const { return waterLevel_; }
  float GetLowestGround() const { return lowestGround_; }
  float GetRimLevel() const { return rimLevel_; }
  float GetWaterTransparency() const { return waterTransparency_; }
  bool GetAddRipples() const { return addRipples_; }
  bool GetNightGlow() const { return nightGlow_; }
  bool GetImprovedWater() const { return improvedWater_; }

  // The class-wide water transparency, percent (0 to 90), read once from
  // the options.
  static float WaterTransparency();

 private:
  void ApplyWaterValues(const PropRecordList& list);
  // The rim over the streams that touch the pond (PondRimLevel); while the
  // walkthrough runs each stream crossing the rim feeds its flow into the
  // pond's water there.
  struct StreamCrossing {
    Object* stream = nullptr;
    Point3 point;
  };
  float RimLevelAvoidingStreams(std::vector<StreamCrossing>& crossings);
  void LinkStreams(const std::vector<StreamCrossing>& crossings);
  // Sets the water level from the lowest ground, the rim and the percent,
  // and works out where the water shows.
  void ApplyWaterLevel(NaturalWaterGrid& grid);

  float waterLevel_ = 0.0f;
  float lowestGround_ = 0.0f;
  float rimLevel_ = 0.0f;
  float waterTransparency_ = 0.0f;
  float waterLevelPercent_ = kDefaultWaterLevel;
  bool addRipples_ = false;
  bool nightGlow_ = true;
  bool improvedWater_ = false;
  // Last: the fish go before the water they swim in.
  std::unique_ptr<PondFish> fish_;
};

using CreatorPond = ListedClassCreator<Pond>;

ControlCreator* GetCreatorPond();

// The shore alpha of a water grid: every vertex inside the outline (alpha
// not 0) becomes 1 where the ground there stands above the level and 255
// where the water covers it; then 8 blur passes over the vertices whose
// alpha is at least 2 let the water fade out towards the shore. Vertices
// outside the outline stay at 0. `ground` holds the terrain height under
// each vertex.
void ApplyShoreAlpha(NaturalWaterGrid& grid, const std::vector<float>& ground);

// The rim level of a pond's outline: the height of its lowest point that is
// not a bridge sample (a record tag of -1, when the outline has one record
// per point) and that no stream crosses (`crossed`, asked only of points
// lower than the rim found so far). When every point is skipped the water
// would have no rim to stand under: the lowest point of the outline (bridge
// samples and crossed points included) serves instead. 9999999 for an
// outline without points.
float PondRimLevel(const Polyline& outline, const std::function<bool(const Point3&)>& crossed);
