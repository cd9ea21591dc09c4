#pragma once
// Stream: a stream bed drawn as a closed outline on the ground, usually long
// and narrow, whose outline follows the ground along its banks. It is a
// Region: the region digs the channel (the stream's depth is the region's
// topology height with the sign turned, its depth taper the region's
// taper), paints the bed's fill material and draws the plan fill. The
// stream adds a water surface that follows the heights of its outline
// instead of lying flat, and an optional rock border along the edges
// whose point parameter 0 is on.
//
// The water and the rocks belong to the rendering layer: the stream holds
// them as opaque pointers and reaches them through NaturalWaterMaker and
// RockLayingMaker, which the rendering layer registers at start-up. The
// water grid itself (heights, alpha by depth) is worked out here.
//
// Changes of depth, water level or outline rebuild the stream whole; the
// rock values rebuild only the rocks.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "core/objectmaterial.h"
#include "objects/terrain/region.h"
#include "objects/water/naturalwater.h"
#include "objects/water/naturalwaterhandle.h"
#include "objects/water/rockedging.h"

class Model;
class Water;
template <class T>
class PropTable;

class Stream : public Region {
 public:
  static constexpr int kClassId = kClassStream;
  // The version written to files: 301 keeps the rock material's keys, 300
  // stored the outline (older files a centre line with widths).
  static constexpr int32_t kVersion = 301;
  static constexpr int32_t kOutlineVersion = 300;
  static constexpr uint32_t kUpdatePriority = 0x0A000000u;
  static constexpr uint32_t kObjectFlags = 0x41000u;

  // Property ids.
  static constexpr int kPropTitle = 35;
  static constexpr int kPropRockGroup = RockEdging::kPropGroup;
  static constexpr int kPropRockBorder = RockEdging::kPropBorder;
  static constexpr int kPropRockMaterial = RockEdging::kPropMaterial;  // 38 to 44
  static constexpr int kPropRockDivider = RockEdging::kPropDivider;
  static constexpr int kPropRockSize = RockEdging::kPropSize;
  static constexpr int kPropRockSmooth = RockEdging::kPropSmooth;
  static constexpr int kPropEditBorder = RockEdging::kPropEditBorder;
  static constexpr int kPropWidth = 49;  // the add tool's band width
  static constexpr int kPropDepth = 50;
  static constexpr int kPropWaterLevel = 51;

  // Outline point parameter 0: rocks along the edge that starts there.
  static constexpr int kParamRocks = RockEdging::kParamRocks;

  static constexpr const char* kFillTexture = "data\\retwall\\stone188.jpg";
  static constexpr const char* kFillFolders =
      "#material,data\\region\\,data\\retwall\\,data\\washes\\,data\\hatch\\";
  static constexpr const char* kRockTexture = RockEdging::kTexture;
  static constexpr const char* kRockFolders = RockEdging::kFolders;
  static constexpr uint32_t kFillMaterialFlags = 248;
  static constexpr uint32_t kRockMaterialOptions = RockEdging::kMaterialOptions;

  static constexpr float kDefaultDepth = 24.0f;
  static constexpr float kDefaultWidth = 48.0f;
  static constexpr float kDefaultRockSize = 12.0f;

  Stream(int id, uint32_t serial);
  ~Stream() override;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  int GetClassId() const override { return kClassId; }
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }

  // ---- Set-up.

  // The add tool's closed band outline and its curve types with the class
  // default list: rocks along every edge.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      const PropRecordList& defaults);
  // An outline taken over from another object (rocks along every edge
  // unless it was a stream's).
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;

  // ---- Keys and properties.

  // The stream's own block, then the region's.
  void Save(PersistStream& stream) override;
  void Load(PersistStream& stream) override;
  void GetProps(PropRecordList& list) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  static PropRecordList& ClassPropList();
  // The stream's own properties.
  static const PropTable<Stream>& Props();

  // The update priority is fixed: streams sculpt the terrain after the
  // ordinary regions.
  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  void SetUpdatePriority(uint32_t) override {}

  // ---- Rebuild and the per-frame step.

  // The region's rebuild, then (unless inside an update) the rocks and the
  // water.
  void Rebuild(int kind) override;
  // A pending region rebuild, then the water's wave step.
  void Update() override;
  // The walkthrough builds the water again at its finer grid.
  void CreateEffects() override;
  // The waves come to rest when the walkthrough ends.
  void OnLivewalkEnd() override;

  // ---- Drawing, picking and lists.

  // The rocks and the water, after the terrain: the water only in the
  // perspective view, not into off-screen pictures outside the walkthrough,
  // and not when fully transparent.
  void DrawAfterTerrain(RenderContext& context) override;
  void DrawIds(IdBuffer& buffer) override;
  void DrawShadow(RenderContext& context) override;
  void AddToLightmap(LMapMgr& builder) override;
  // The rock material on the rock meshes (the only meshes drawn through the
  // stream).
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  // With water: the rocks, then the water surface under the ray (hit kind
  // 5); otherwise the region's pick.
  void HitTest(PickContext& context) override;
  // Area, perimeter and volume under "Water Features"; the rock border's
  // length and volume when rocks were laid.
  void AddToMaterialsList() override;
  void CollectResources(std::vector<Resource*>& list) override;

  // ---- Water.

  // The water cell under the point, -1 without water or off the grid.
  int WaterCellAt(const Point3& point) const;
  // Disturbs the water cell under the point (nothing without water or off
  // the grid).
  void DisturbWaterAt(const Point3& point, float amount);
  Water* GetWater() const { return water_.Get(); }
  // The grid the last water surface was made from.
  const NaturalWaterGrid& GetWaterGrid() const { return waterGrid_; }

  // ---- Values.

  float GetDepth() const { return -GetTopologyHeight(); }
  float GetWaterLevel() const { return waterLevel_; }
  bool GetRockBorder() const { return rocks_.GetBorder(); }
  float GetRockSize() const { return rocks_.GetSize(); }
  bool GetRockSmooth() const { return rocks_.GetSmooth(); }
  const ObjectMaterial& GetRockMaterial() const { return rocks_.GetMaterial(); }
  float GetRockBorderLength() const { return rocks_.GetLength(); }
  float GetRockVolume() const { return rocks_.GetVolume(); }
  Model* GetRockModel() const { return rocks_.GetModel(); }
  // The class-wide water transparency, percent (0 to 90).
  static float WaterTransparency();

 protected:
  // The plan fill keeps the outline's heights.
  void BuildFillMesh() override;

 private:
  void ApplyClassDefaults(const PropRecordList& classList);
  void ConvertCentreLine();
  void BuildRocks();
  void BuildWater();
  // The outline's fill triangles (heights kept).
  bool TriangulateFill(std::vector<Point3>& vertices, std::vector<uint32_t>& indices) const;

  // Declared before the water so that the water goes first.
  RockEdging rocks_{kDefaultRockSize};
  NaturalWaterHandle water_;
  NaturalWaterGrid waterGrid_;
  float waterLevel_ = 100.0f;
};

class CreatorStream final : public ClassCreator<Stream> {
 public:
  void BuildPropList() override;
};

ControlCreator* GetCreatorStream();

// The water grid of a stream, worked out from its fill triangles (world
// positions, heights kept): the grid over the bounds (columns and rows a
// cell about every 4 units, 16 to 180, halved to at least 16 outside the
// walkthrough or on a low-end device), each vertex at the smoothed height of
// the triangles above the bounds' bottom plus the offset, or at the ground
// plus the offset where no triangle lies; alpha by the depth over the
// ground (0 at 1 unit or less, 255 from 12), blurred. False, with no grid,
// when there are no triangles.
struct StreamWaterRequest {
  BoundingBox bounds;
  std::vector<Point3> vertices;
  std::vector<uint32_t> indices;
  float offset = 0.0f;
  bool fineGrid = false;
};
bool BuildStreamWaterGrid(const StreamWaterRequest& request, NaturalWaterGrid& grid,
                          float (*groundHeight)(float x, float z));
