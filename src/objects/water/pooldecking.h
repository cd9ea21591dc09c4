#pragma once
// Pool decking: the paved deck drawn around a swimming pool. A closed
// outline (the first curve the outer boundary, the others holes) raised to
// one height: the lowest ground under the outline plus `Elevation` plus the
// slab's `Height`. A coping band runs along the segments whose start point
// has parameter 0 above 0 (parameter 1 is the corner kind), with an
// optional tile band under it. A pool lying inside the decking takes its
// top height as its own level.
//
// With "Auto trim to pools" on, the pools that overlap the decking cut it
// only while the walkthrough runs, while printing and during the materials
// list; in the ordinary views the decking is drawn uncut inside the pools'
// own drawing pass, writing stencil 0 where it draws.
//
// The model (deck surface, coping, tile band) is made by the rendering
// layer through PoolDeckingBodyMaker (pooldeckingbody.h); the decking keeps
// the model as an opaque pointer.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "core/objectmaterial.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "geometry/planoutline.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/builders/laidsurface.h"
#include "objects/paving/bodylink.h"
#include "objects/water/pooldeckingbody.h"

class Pool;
class Terrain;

class PoolDecking : public LaidSurface, public LaidSlab, public LaidTile {
 public:
  static constexpr int kClassId = kClassPoolDecking;
  static constexpr int32_t kVersion = 102;
  static constexpr uint32_t kUpdatePriority = 0x05000000;
  static constexpr uint32_t kRenderPriorityTrimmed = 0x08000000;
  static constexpr uint32_t kRenderPriority = 0x0A000000;
  // Flags the decking adds to the base's (0x800: its pick class).
  static constexpr uint32_t kOwnFlags = 0x806;

  // Per-point parameters of the outline.
  static constexpr int kParamCoping = 0;
  static constexpr int kParamCorner = 1;

  // What the panel shows: 2 while its coping editing is on (the outline is
  // drawn with its selected segments), 1 while points are edited.
  enum EditDisplayKind : int32_t { kDisplayNormal = 0, kDisplayPoints = 1, kDisplayCoping = 2 };

  // Part ids of the model's meshes beside the coping and tile parts.
  static constexpr int kSurfacePart = 7;
  static constexpr int kAccentPart = 30;

  // Property ids (the panel's records and the add tool's options).
  static constexpr int kPropTitle = 2;
  static constexpr int kPropDeckingGroup = 3;
  static constexpr int kPropDeckingMaterial = 4;  // 4 to 10
  static constexpr int kPropOptionsGroup = 11;
  static constexpr int kPropElevation = 12;
  static constexpr int kPropHeight = 13;
  static constexpr int kPropAutoTrim = 14;
  static constexpr int kPropEditPoints = 15;
  static constexpr int kPropShapeOptions = 16;
  static constexpr int kPropCurveType = 17;
  static constexpr int kPropCornerType = 18;
  static constexpr int kPropCopingGroup = 19;
  static constexpr int kPropCopingMaterial = 20;  // 20 to 26
  static constexpr int kPropCopingDivider = 27;
  static constexpr int kPropCopingType = 28;
  static constexpr int kPropCopingLength = 29;
  static constexpr int kPropCopingHeight = 30;
  static constexpr int kPropCopingOverhang = 31;
  static constexpr int kPropEditCoping = 32;
  static constexpr int kPropTileGroup = 33;
  static constexpr int kPropAddTile = 34;
  static constexpr int kPropTileMaterial = 35;  // 35 to 41
  static constexpr int kPropSingleTile = 42;
  static constexpr int kPropTileSize = 43;
  static constexpr int kPropInfoGroup = 44;
  static constexpr int kPropArea = 45;
  static constexpr int kPropPerimeter = 46;
  static constexpr int kPropCalculate = 47;

  // Strings of the "Edit Coping" toggle and the "Calculate" button.
  static constexpr uint32_t kEditCopingStringId = 9315;
  static constexpr uint32_t kCalculateStringId = 8567;
  // The colours of the area and perimeter highlights.
  static constexpr uint32_t kAreaColour = 16767656;
  static constexpr uint32_t kPerimeterColour = 10813439;

  static constexpr const char* kDeckingTexture = "data\\retwall\\Stone76.jpg";
  static constexpr const char* kDeckingFolders =
      "#material,data\\pool\\finish\\,data\\pool\\tile\\,data\\region\\,data\\retwall\\,"
      "data\\deck_fence\\board\\,data\\washes\\,data\\hatch\\";
  static constexpr uint32_t kViewMaterialFlags = 248;

  PoolDecking(int id, uint32_t serial);
  ~PoolDecking() override;

  int GetClassId() const override { return kClassId; }
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Outside the walkthrough, a rebuild (keeping the measurements) when the
  // scene's index re-filed the decking (mark 0x2000).
  void Update() override;

  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  uint32_t GetRenderPriority() const override {
    return autoTrim_ ? kRenderPriorityTrimmed : kRenderPriority;
  }
  void SetMatrix(const Matrix4& matrix) override;
  // The centre of the model's bounds at the height of the elevation.
  void GetAnchor(Point3& out) const override;
  bool CanLift() const override { return true; }
  int CountConvertible() const override { return 1; }
  void BeginUpdate(int flags) override;
  int EndUpdate() override;
  void AddToIndex() override;
  void Select(bool on) override;
  void GetAssetName(QString& out) const override;

  // ---- Drawing, picking, materials (pooldecking_draw.cpp).

  // Nothing while auto-trimmed among pools (the pools' pass draws it);
  // the plan drawing in the plan view, else the model.
  void Draw(RenderContext* context) override;
  // The model; auto-trimmed on the hardware renderer with stencil 0
  // written where it draws.
  void DrawModel(RenderContext& context) override;
  // The measurement highlight when selected, then the outline (with its
  // selected segments while coping is edited).
  void DrawPlanOutline(RenderContext& context) override;
  // The plan lines: the outline and the coping lines in their materials'
  // plan line styles.
  void DrawFootprint(RenderContext& context) override;
  // Draped on the terrain in the plan view.
  void DrawOnTerrain(RenderContext& context, bool deferred) override;
  // The extra pass of the plan view (blended fill and plan lines): what the
  // deferred entry queued by Draw draws.
  void DrawExtra(RenderContext& context, bool blended, bool lines);
  const ViewMaterial* GetViewMaterial() const override { return &deckingMaterial_; }
  float GetDrapeOffset() const override { return topHeight_; }
  Model* GetModel() const override { return body_.GetModel(); }
  FillMesh* GetDraper() const override { return body_.GetFill(); }
  // Nothing while auto-trimmed, untrimmed and among pools.
  void AddToRenderBatch(RenderBatch& batch) override;
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  // Coping (1, 42) the coping material, tile (3) the tile material, any
  // other part the decking material.
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  void CollectResources(std::vector<Resource*>& list) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  // Cut by the pools and measured, then "Pool Decking", "Pool Decking
  // Coping", "Pool Decking Tile" and accent lines in "Pool".
  void AddToMaterialsList() override;
  // The scene's late pass: AfterMaterialsList.
  void AddToMaterialsListLate(bool keep) override;
  // Restores the uncut geometry, keeping the measurement when asked.
  void AfterMaterialsList(bool keep);

  // ---- Walkthrough and printing: the pool trim.

  void CreateEffects() override { TrimToPools(); }
  void OnLivewalkEnd() override { Untrim(); }
  void BeginPrint() override { TrimToPools(); }
  void EndPrint() override { Untrim(); }
  // With AutoTrim, cut by the overlapping pools' cut solids (when any).
  void TrimToPools();
  // With AutoTrim, rebuilt uncut.
  void Untrim();

  // ---- Accents cut into the deck surface.

  // A changed accent over the decking (or one applied) asks for a retrim.
  void OnNotify(Control* sender, int code, void* data, int size) override;
  // The end of the frame: the accent trim when one is pending.
  void ClearTransientFlags() override;
  void ApplyAccentTrim();
  const std::vector<ControlRef>& GetAccents() const { return accents_; }
  bool RetrimPending() const { return retrimPending_; }

  // ---- Set-up.

  // One closed curve through the points with the add tool's options:
  // coping on every segment, mitred corners; then a rebuild.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      const PropRecordList* defaults = nullptr);
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  // The add tool's options (built once).
  static PropRecordList& ClassPropList();

  // ---- Properties.

  static const PropTable<PoolDecking>& Props();
  void GetProps(PropRecordList& list) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;

  // ---- Rebuild (pooldecking_build.cpp).

  // The outline at the ground, the top height and (outside an update) the
  // meshes, bounds and index. Solids and pools are given only for a cut.
  void Rebuild(const std::vector<const PlanOutline*>* solids = nullptr,
               const std::vector<Pool*>* pools = nullptr, bool clear = true);
  // What BuildMeshes hands the body maker: the flattened, oriented curves
  // with their coping and corner bytes and the values.
  PoolDeckingBuild MakeBuild() const;
  void UpdateBounds();
  void ClearMeasurements();
  // 2 coping editing, 1 point editing, 0 otherwise; a change clears the
  // measurements.
  void SetEditDisplay(int32_t mode);

  // ---- Values.

  float TopHeight() const { return topHeight_; }
  bool AutoTrim() const { return autoTrim_; }
  bool IsTrimmed() const { return trimmed_; }
  Shape& GetOutline() { return *outline_; }
  const Shape& GetOutline() const { return *outline_; }
  // The deck surface's material (what a pool in an old design takes).
  ObjectMaterial& MainMaterial() { return deckingMaterial_.GetMainMaterial(); }
  const ObjectMaterial& MainMaterial() const { return deckingMaterial_.GetMainMaterial(); }
  ViewMaterial& GetDeckingMaterial() { return deckingMaterial_; }
  const ViewMaterial& GetDeckingMaterial() const { return deckingMaterial_; }
  ViewMaterial& GetCopingMaterial() { return copingMaterial_; }
  const ViewMaterial& GetCopingMaterial() const { return copingMaterial_; }
  int32_t GetEditDisplay() const { return editDisplay_; }
  float GetArea() const { return area_; }
  float GetPerimeter() const { return perimeter_; }
  bool IsMeasured() const { return area_ > 0.0f || perimeter_ > 0.0f; }
  const std::vector<std::vector<Point3>>& GetCopingLines() const { return copingLines_; }
  const std::vector<std::vector<Point3>>& GetPerimeterLines() const { return perimeterLines_; }
  // "PoolDecking<n>".
  QString GetModelName() const;

  // The terrain the decking stands on (the current scene's), or none.
  // Tests and callers without a scene may set one; null goes back to the
  // scene's.
  Terrain* GetDeckingTerrain() const;
  void SetDeckingTerrain(Terrain* terrain) { terrain_ = terrain; }

 private:
  void InitOutlineOptions();
  void ApplyDefaults(const PropRecordList& defaults);
  void SetAllPointParams(int index, float value, bool firstCurveOnly);
  // The lowest ground height under the outline's points.
  float LowestGround() const;
  void BuildMeshes(const std::vector<const PlanOutline*>* solids,
                   const std::vector<Pool*>* pools);
  bool ScenePoolsPresent() const;
  void RebuildUnlessUpdating();

  float topHeight_ = 0.0f;
  int32_t editDisplay_ = kDisplayNormal;
  ViewMaterial deckingMaterial_;
  ViewMaterial copingMaterial_;
  std::vector<std::vector<Point3>> copingLines_;
  float area_ = 0.0f;
  float perimeter_ = 0.0f;
  bool autoTrim_ = true;
  bool trimmed_ = false;
  std::vector<std::vector<Point3>> perimeterLines_;
  std::vector<ControlRef> accents_;
  bool retrimPending_ = false;

  // The flattened, oriented curves of the last build, and the solids the
  // accents are clipped to (made from them on demand).
  std::vector<std::vector<Point3>> lastPaths_;
  std::vector<PlanOutline> accentSolids_;

  Terrain* terrain_ = nullptr;
  uint32_t modelNumber_ = 0;
  BodyLink<PoolDeckingBodyMaker> body_;
};

class CreatorPoolDecking final : public LaidCreator<PoolDecking> {};

ControlCreator* GetCreatorPoolDecking();
