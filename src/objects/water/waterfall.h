#pragma once
// Waterfalls: a library model from the waterfall folder whose corner parts
// ("fx_wfall<n>_<k>") mark falling water sheets. In the editor the model
// shows without its sheets; when the walkthrough starts each complete set
// of four corners becomes a sheet of water that falls from its top edge,
// lands, runs over what lies below and may end in a pool, ripples in time
// and is drawn translucent from both sides.
//
// The sheets' values (flow, transparency, spray size and density, the two
// displacement sets) are the same for every waterfall: they are neither
// stored nor edited. A waterfall saves and loads only the accessory's keys.

#include <array>
#include <vector>

#include "core/creator.h"
#include "objects/general/accessory.h"

class WaterfallBodyMaker;
class WaterfallSheets;

class Waterfall : public Accessory {
 public:
  static constexpr int kClassId = kClassWaterfall;
  static constexpr const char* kModelFolder = "data\\waterfall\\";
  static constexpr const char* kDefaultModel = "data\\waterfall\\waterfall44.qvm";
  static constexpr const char* kBumpTexture = "data\\effect\\waterfallbump.jpg";
  // The picker parameter of the object's own list.
  static constexpr int kPanelPickerParam = 16;

  // Rebuild modes.
  static constexpr int kModeEditing = 0;
  static constexpr int kModeWalkthroughEffects = 1;
  static constexpr int kModeSheets = 2;

  using Displacement = std::array<float, 4>;

  Waterfall(int id, uint32_t serial);
  // Gives the sheets back before the accessory lets its model go.
  ~Waterfall() override;

  int GetClassId() const override { return kClassId; }

  void Draw(RenderContext* context) override;
  // The accessory's update; outside the walkthrough a re-filed or dirty
  // waterfall rebuilds; in the walkthrough the sheets ripple.
  void Update() override;
  void Load(PersistStream& stream) override;
  BoundingBox GetBounds() const override;
  void AddToIndex() override;
  // The accessory's share of the walkthrough snapshot, then a flowing
  // copy of each sheet at rest (none without sheets).
  void CollectAllResources(LWScene& record) override;
  void CreateEffects() override;
  void OnLivewalkStart() override;
  // Back to editing: the accessory's, then the sheets go.
  void OnLivewalkEnd() override;
  int EndUpdate() override;
  void GetProps(PropRecordList& list) override;
  void AddToMaterialsList() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  void Rebuild() override;

  // The add tool's set-up: the model at its own size, unturned, not
  // aligned to the terrain.
  void SetupAt(const QString& path, const Point3& position, float elevation);
  void RebuildEffects(int mode);

  float GetFlow() const { return flow_; }
  float GetTransparency() const { return transparency_; }
  float GetSpraySize() const { return spraySize_; }
  float GetSprayDensity() const { return sprayDensity_; }
  const Displacement& GetDisplacementA() const { return displacementA_; }
  const Displacement& GetDisplacementB() const { return displacementB_; }
  bool IsDirty() const { return dirty_; }
  int GetSheetCount() const;
  WaterfallSheets* GetSheets() const { return sheets_; }

  static PropRecordList& ClassPropList();

 private:
  void EnsureSheets();
  void ReleaseSheets();

  float flow_ = 30.0f;
  float transparency_ = 10.0f;
  float spraySize_ = 50.0f;
  float sprayDensity_ = 50.0f;
  Displacement displacementA_{1.0f, 0.5f, 0.6f, 4.0f};
  Displacement displacementB_{2.5f, 4.5f, 2.0f, 1.0f};
  bool dirty_ = true;
  WaterfallSheets* sheets_ = nullptr;
  WaterfallBodyMaker* sheetsMaker_ = nullptr;
  BoundingBox bounds_;
};

using CreatorWaterfall = ListedClassCreator<Waterfall>;

ControlCreator* GetCreatorWaterfall();
