#pragma once
// WaterBed: what the water beds dug by a region (Pond, Stream) share. The
// region digs the bed (its depth is the region's topology height with the
// sign turned) and paints the fill material; the bed adds a rock border
// along the edges whose point parameter 0 is on (RockEdging) and a water
// surface (NaturalWaterHandle) with the grid it was made from. The bed
// keeps a fixed update priority, steps the waves with the region's
// update, hands the rocks' drawing, ids, shadows, lightmaps, materials and
// resources to the rock border, lists itself under "Water Features" and
// offers the parts of drawing and picking the water that both beds do
// alike. How each bed builds its water is its own.

#include <cstdint>
#include <vector>

#include "core/objectmaterial.h"
#include "objects/terrain/region.h"
#include "objects/water/naturalwater.h"
#include "objects/water/naturalwaterhandle.h"
#include "objects/water/rockedging.h"

class Model;
class Water;

class WaterBed : public Region {
 public:
  static constexpr uint32_t kObjectFlags = 0x41000u;

  // Property ids of the title and the rock border (the region's run below
  // them).
  static constexpr int kPropTitle = 35;
  static constexpr int kPropRockGroup = RockEdging::kPropGroup;
  static constexpr int kPropRockBorder = RockEdging::kPropBorder;
  static constexpr int kPropRockMaterial = RockEdging::kPropMaterial;  // 38 to 44
  static constexpr int kPropRockDivider = RockEdging::kPropDivider;
  static constexpr int kPropRockSize = RockEdging::kPropSize;
  static constexpr int kPropRockSmooth = RockEdging::kPropSmooth;
  static constexpr int kPropEditBorder = RockEdging::kPropEditBorder;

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

  ~WaterBed() override;
  WaterBed(const WaterBed&) = delete;
  WaterBed& operator=(const WaterBed&) = delete;

  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  // The update priority is fixed: the beds sculpt the terrain after the
  // ordinary regions.
  uint32_t GetUpdatePriority() const override { return updatePriority_; }
  void SetUpdatePriority(uint32_t) override {}

  // A pending region rebuild (the rocks and water an opened design's bed
  // left to the open's update pass among them), then the water's wave step.
  void Update() override;
  // The waves come to rest when the walkthrough ends.
  void OnLivewalkEnd() override;

  // The rocks' ids and shadows.
  void DrawIds(IdBuffer& buffer) override;
  void DrawShadow(RenderContext& context) override;
  void AddToLightmap(LMapMgr& builder) override;
  // The rock material on the rock meshes (the only meshes drawn through the
  // bed).
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  void CollectResources(std::vector<Resource*>& list) override;
  // Area, perimeter and volume under "Water Features"; the rock border's
  // length and volume when rocks were laid.
  void AddToMaterialsList() override;

  // Lays the rocks along the flagged edges (the model emptied first).
  void BuildRocks();

  Water* GetWater() const { return water_.Get(); }
  // The grid the last water surface was made from.
  const NaturalWaterGrid& GetWaterGrid() const { return waterGrid_; }

  float GetDepth() const { return -GetTopologyHeight(); }
  bool GetRockBorder() const { return rocks_.GetBorder(); }
  float GetRockSize() const { return rocks_.GetSize(); }
  bool GetRockSmooth() const { return rocks_.GetSmooth(); }
  const ObjectMaterial& GetRockMaterial() const { return rocks_.GetMaterial(); }
  float GetRockBorderLength() const { return rocks_.GetLength(); }
  float GetRockVolume() const { return rocks_.GetVolume(); }
  Model* GetRockModel() const { return rocks_.GetModel(); }
  // The volume as the panel and the materials list give it: depth x area x
  // 0.75.
  float Volume() const;

 protected:
  // The region's update priority set to the fixed one; rocks of the size
  // until a file or the defaults give theirs. The bed's object flags on,
  // the fill material shown under the label among the class's pictures of
  // that name, and the rock border of the class.
  WaterBed(int id, uint32_t serial, uint32_t updatePriority, float rockSize, int classId,
           const QString& fillLabel, const char* fillName);

  // The fill material's record among the class's defaults.
  static void AddFillDefault(PropRecordList& list, int classId, const char* fillName);
  // The panel's head: the title (on an empty list) and the region's
  // records but its options, border and information, which the bed lays
  // out its own way.
  void AddRegionHead(PropRecordList& list, const QString& title);
  // The panel's tail: the outline's records, the rock border's and the
  // information group, the groups' extra given.
  void AddBedTail(PropRecordList& list, const QString& groupExtra, int editBorderTextId);

  // The rocks when the bed's bounds are in view. True when the view is one
  // the water shows in: the perspective view, and the plan views (the plan
  // and the top-down view), where the bed reads as water.
  bool DrawRocksInView(RenderContext& context);
  // The water at the transparency in percent: nothing without a maker, or
  // from 99 percent on.
  void DrawWater(RenderContext& context, float transparency);
  // A pick the bed accepts whose ray meets the bed's bounds stretched far up
  // and down (the water and rocks stand anywhere over the ground).
  bool RayMeetsBed(PickContext& context);
  // The rocks under the pick, reported as the bed.
  void PickRocks(PickContext& context);

  // Declared before the water so that the water goes first.
  RockEdging rocks_;
  NaturalWaterHandle water_;
  NaturalWaterGrid waterGrid_;

 private:
  uint32_t updatePriority_;
};
