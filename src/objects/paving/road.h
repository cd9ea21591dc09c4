#pragma once
// The road: a paved region whose outline carries sidewalks with curbs
// along chosen edges. The road surface is the region's ground material;
// the sidewalks are Sidewalk controls that the road builds from its outline
// and its sidewalk settings. They are no scene objects: the road draws,
// picks, lights and deletes them. The road never changes the terrain's
// heights (its topology height stays 0).
//
// Outline point parameter 0 switches the sidewalk of the segment that
// starts at the point (on at 0.00001 and above).
//
// Curb ramps attach to the road through its ramp manager (RoadRampMgr);
// each sidewalk the road builds gets copies of the ramps that lie on it.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "core/viewmaterial.h"
#include "objects/paving/curbrampmgr.h"
#include "objects/paving/streetband.h"
#include "objects/terrain/region.h"

class CurbRamp;
class Road;
class Sidewalk;

// The ramp manager of a road: the band is the road's sidewalk and curb.
class RoadRampMgr final : public CurbRampMgrBase {
 public:
  void SetHost(Object* host) override;
  // The sidewalk's width plus, with a curb, the curb's.
  float GetBandWidth() const override;
  // The sidewalk's height.
  float GetBandHeight() const override;
  // Minus the road's topology height (so 0).
  float GetHeightOffset() const override;
  // The road rebuilds at its next update.
  void MarkHostDirty() override;
  // The road's sidewalks.
  void HitTestHostParts(PickContext& pick) override;

 private:
  Road* road_ = nullptr;
};

template <class T>
class PropTable;

class Road : public StreetBandHost<Region> {
 public:
  static constexpr int kClassId = kClassRoad;

  // Property ids (the region's below 35).
  static constexpr int kPropTitle = 35;
  static constexpr int kPropRoadWidth = 36;
  static constexpr int kPropSidewalkMaterialGroup = 37;
  static constexpr int kPropSidewalkMaterial = 38;  // 38 to 44
  static constexpr int kPropJointLineStyle = 45;
  static constexpr int kPropCurbMaterialGroup = 46;
  static constexpr int kPropCurbMaterial = 47;  // 47 to 53
  static constexpr int kPropSidewalkGroup = 54;
  static constexpr int kPropAddSidewalk = 55;
  static constexpr int kPropSidewalkWidth = 56;
  static constexpr int kPropSidewalkHeight = 57;
  static constexpr int kPropSlabLength = 58;
  static constexpr int kPropJointType = 59;
  static constexpr int kPropCurbType = 60;
  static constexpr int kPropCurbWidth = 61;
  static constexpr int kPropEditSidewalk = 62;

  // Outline point parameter 0: the segment's sidewalk switch.
  static constexpr int kParamSidewalkOn = 0;
  static constexpr float kOnThreshold = 0.00001f;

  // The road's own edit mode (apart from the region's).
  static constexpr int kRoadEditNone = 0;
  static constexpr int kRoadEditPoints = 1;
  static constexpr int kRoadEditSidewalk = 2;

  static constexpr float kDefaultRoadWidth = 336.0f;
  static constexpr float kDefaultSidewalkWidth = 60.0f;
  static constexpr float kDefaultSidewalkHeight = 6.0f;
  static constexpr float kDefaultSlabLength = 120.0f;
  static constexpr int kDefaultJointType = 2;
  static constexpr int kDefaultCurbType = 3;
  static constexpr float kDefaultCurbWidth = 12.0f;

  static constexpr const char* kSurfaceTexture = "data\\road\\surface\\Asphalt6.jpg";
  static constexpr const char* kSurfaceFolders =
      "#material,data\\road\\surface\\,data\\washes\\,data\\hatch\\";
  static constexpr uint32_t kMaterialOptions = 248;

  Road(int id, uint32_t serial);
  ~Road() override;

  // ---- Control and Object.

  int GetClassId() const override { return kClassId; }
  // A pending rebuild (mark 0x2000) runs as a refresh; a dirty road
  // rebuilds.
  void Update() override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // The region's plan fill, then, where the bounds are in view, the
  // sidewalks.
  void Draw(RenderContext* context) override;
  // With the sidewalk tool on, the outline's points are marked.
  void DrawPlanOutline(RenderContext& context) override;
  void AddToRenderBatch(RenderBatch& batch) override;
  // The region's picks, then the sidewalks': a hit on a sidewalk reports
  // the road.
  void HitTest(PickContext& pick) override;
  // From another type of object every segment gets a sidewalk.
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  // The road's own panel.
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  // The road never changes the terrain's heights: its terrain step only
  // brings its topology height back to 0.
  void ApplyToTerrain(Terrain& terrain, const ScreenRect& dirtyCells) override;
  void ApplyHeights(TerrainHeights& heights, const std::vector<Object*>& modifiers) override;
  int IsTerrainModifier() const override { return 2; }
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  // A move (kind 2) opens the region's update as kind 5: the road has no
  // height to regrade.
  void BeginUpdate(int flags) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  void AddToMaterialsList() override;

  // ---- Region.

  void Rebuild(int kind) override;
  // The outline's bounds widened by the sidewalk band on every side while
  // the road has sidewalks.
  void UpdateBounds() override;

  // ---- The road's own.

  // The add tool's closed outline around the drawn centre line: a
  // sidewalk along both sides, none across the two ends.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds);
  // Sidewalks along every run of switched-on segments of every closed
  // outline curve (nothing with AddSidewalk off).
  void BuildSidewalks();
  // Queues every sidewalk and ramp copy for deletion.
  void DeleteSidewalks();
  // Picks the sidewalks with the pick's report switched off.
  void HitTestSidewalks(PickContext& pick);
  // Rebuilds when a property change left the road dirty.
  void RebuildIfPending();

  RoadRampMgr& GetRampManager() { return rampMgr_; }
  const std::vector<Sidewalk*>& GetSidewalks() const { return sidewalks_; }
  const std::vector<CurbRamp*>& GetRampClones() const { return rampClones_; }
  bool GetAddSidewalk() const { return addSidewalk_; }
  float GetSidewalkWidth() const { return sidewalkWidth_; }
  float GetSidewalkHeight() const { return sidewalkHeight_; }
  float GetSlabLength() const { return slabLength_; }
  int GetJointType() const { return jointType_; }
  int GetCurbType() const { return curbType_; }
  float GetCurbWidth() const { return curbWidth_; }
  const ViewMaterial::LineStyle& GetJointLineStyle() const { return jointLineStyle_; }
  ViewMaterial& GetSidewalkMaterial() { return sidewalkMaterial_; }
  ViewMaterial& GetCurbMaterial() { return curbMaterial_; }
  bool IsDirty() const { return dirty_; }
  void MarkDirty() { dirty_ = true; }
  int GetRoadEditMode() const { return roadEditMode_; }
  void SetRoadEditMode(int mode) { roadEditMode_ = mode; }

  // The class's default-property list, built on first use.
  static PropRecordList& ClassPropList();
  // The road's own properties (its sidewalk's).
  static const PropTable<Road>& Props();

 protected:
  CurbRampMgrBase& BandRamps() override { return rampMgr_; }

 private:
  void ApplyDefaults(const PropRecordList& defaults);
  // The topology height back to 0; the sidewalks follow at the next
  // update.
  void FlattenTopology();

  bool addSidewalk_ = true;
  ViewMaterial sidewalkMaterial_;
  float sidewalkWidth_ = kDefaultSidewalkWidth;
  float sidewalkHeight_ = kDefaultSidewalkHeight;
  float slabLength_ = kDefaultSlabLength;
  int jointType_ = kDefaultJointType;
  ViewMaterial::LineStyle jointLineStyle_;
  ViewMaterial curbMaterial_;
  int curbType_ = kDefaultCurbType;
  float curbWidth_ = kDefaultCurbWidth;
  // The sidewalks and ramp copies with references that tell whether the
  // control table still holds them (it may have deleted them first when it
  // empties itself).
  std::vector<Sidewalk*> sidewalks_;
  std::vector<ControlRef> sidewalkRefs_;
  std::vector<CurbRamp*> rampClones_;
  std::vector<ControlRef> cloneRefs_;
  bool dirty_ = true;
  int roadEditMode_ = kRoadEditNone;
  RoadRampMgr rampMgr_;
};

using CreatorRoad = ListedClassCreator<Road>;

ControlCreator* GetCreatorRoad();
