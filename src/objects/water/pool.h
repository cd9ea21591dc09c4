#pragma once
// The swimming pool: a shell sunk into the ground from a closed outline,
// with inner walls of a given thickness, a floor that follows a depth
// profile, a water surface, coping along the rim, a tile band below the
// coping and optional infinity edges over which the water spills.
//
// The pool keeps its outline (point parameter 1: the kind of the edge that
// starts at the point, 0 plain, 1 coping, 2-4 infinity edges) and its depth
// profile (one open curve; point parameter 0: the depth below the top
// level). Every change ends in Rebuild, which derives the levels from the
// ground or the pool decking the pool sits in, the edge kinds and the
// bounds, and has the rendering layer build the shell, the model and the
// water through PoolBodyMaker (poolbody.h). Meshes, the model's parts, the
// water surface and the solid boolean record live on the render side, in
// the pool's PoolBody; the pool holds it as an opaque pointer.
//
// All lengths are inches, y is up; levels are world heights.

#include <QString>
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

class Pool;
class PoolBody;
class PoolBodyMaker;
class ShapePair;
class PropRecordList;
struct PoolWaterSetup;
template <class T>
class PropTable;

// The pools after a pool in the scene pool list, handed to a rebuild for
// the walkthrough, printing and the materials list.
using PoolList = std::vector<Pool*>;

class Pool : public Object {
 public:
  static constexpr int kClassId = kClassPool;
  static constexpr int32_t kVersion = 302;
  static constexpr uint32_t kUpdatePriority = 0x6000000;
  static constexpr uint32_t kRenderPriority = 0x9000000;
  // Object flags the pool adds to the base's (0x1000: the pick class of
  // secondary surfaces).
  static constexpr uint32_t kPoolFlags = 0x1006;

  // Per-point parameters.
  static constexpr int kParamEdgeKind = 1;  // outline: edge kind of the edge starting here
  static constexpr int kParamDepth = 0;     // depth profile: depth below the top level

  enum EdgeKind : uint8_t {
    kEdgePlain = 0,
    kEdgeCoping = 1,
    kEdgeNegative = 2,
    kEdgeNegativeSloped = 3,
    kEdgeNegativeRounded = 4,
  };
  enum CopingKind : int32_t {
    kCopingNone = 0,
    kCopingFlat = 1,
    kCopingBullnose = 2,
    kCopingSeamless = 3,
    kCopingRoughCut = 4,
  };
  // The panel's editing state (not saved).
  enum EditModeKind : int32_t {
    kEditNone = 0,
    kEditOutlinePoints = 1,
    kEditCopingEdges = 2,
    kEditInfinityEdges = 3,
    kEditDepthPoints = 4,
  };

  // Shape ids of the two shapes (bits 27-28 of a sub-object id).
  static constexpr int32_t kOutlineShapeId = 0;
  static constexpr int32_t kDepthShapeId = 1;

  // The part-material ids of the pool's meshes.
  static constexpr int kPartCoping = 1;
  static constexpr int kPartCopingRough = 42;
  static constexpr int kPartTile = 3;
  static constexpr int kPartFinish = 4;
  static constexpr int kPartWall = 10;
  static constexpr int kPartNegEdge = 23;
  static constexpr int kPartAccentA = 30;
  static constexpr int kPartAccentB = 39;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropHeight = 4;
  static constexpr int kPropWallWidth = 5;
  static constexpr int kPropTransparency = 6;
  static constexpr int kPropWaterTint = 7;
  static constexpr int kPropRipples = 8;
  static constexpr int kPropNightGlow = 9;
  static constexpr int kPropImprovedWater = 10;
  static constexpr int kPropEditPoints = 11;
  static constexpr int kPropOutlineOptions = 12;
  static constexpr int kPropCurveType = 13;
  static constexpr int kPropFinishGroup = 14;
  static constexpr int kPropFinishMaterial = 15;   // 15-21
  static constexpr int kPropWallGroup = 22;
  static constexpr int kPropWallMaterial = 23;     // 23-29
  static constexpr int kPropCopingGroup = 30;
  static constexpr int kPropCopingMaterial = 31;   // 31-37
  static constexpr int kPropCopingDivider = 38;
  static constexpr int kPropCopingType = 39;
  static constexpr int kPropCopingHeight = 40;
  static constexpr int kPropCopingOverhang = 41;
  static constexpr int kPropEditCoping = 42;
  static constexpr int kPropNegEdgeUseWall = 44;
  static constexpr int kPropNegEdgeEntireSurf = 45;
  static constexpr int kPropNegEdgeMaterial = 46;  // 46-52
  static constexpr int kPropNegEdgeWater = 53;
  static constexpr int kPropTileGroup = 55;
  static constexpr int kPropAddTile = 56;
  static constexpr int kPropTileMaterial = 57;     // 57-63
  static constexpr int kPropSingleTile = 64;
  static constexpr int kPropTileSize = 65;
  static constexpr int kPropDepthGroup = 66;
  static constexpr int kPropEditDepths = 67;
  static constexpr int kPropDepth = 68;
  static constexpr int kPropDepthCurveType = 69;
  static constexpr int kPropInfoGroup = 70;
  static constexpr int kPropWaterArea = 71;
  static constexpr int kPropWaterPerimeter = 72;
  static constexpr int kPropWaterVolume = 73;
  static constexpr int kPropFinishArea = 74;
  static constexpr int kPropCopingArea = 75;
  static constexpr int kPropTileArea = 76;
  static constexpr int kPropCalculate = 77;

  // Default textures and picker folders of the five materials.
  static constexpr const char* kFinishTexture = "data\\pool\\finish\\Pebble Fina(R)-Bella blue.bmp";
  static constexpr const char* kWallTexture = "data\\retwall\\stone500.jpg";
  static constexpr const char* kCopingTexture = LaidTile::kCopingTexture;
  static constexpr const char* kTileTexture = LaidTile::kTileTexture;
  static constexpr const char* kNegEdgeTexture = "data\\pool\\tile\\Tile347.jpg";
  static constexpr const char* kFinishFolders =
      "#material,data\\pool\\finish\\,data\\pool\\tile\\,data\\retwall\\,data\\region\\,"
      "data\\washes\\,data\\hatch\\";
  static constexpr const char* kWallFolders =
      "#material,data\\pool\\tile\\,data\\pool\\finish\\,data\\retwall\\,data\\region\\";
  static constexpr const char* kCopingFolders = LaidTile::kCopingFolders;
  static constexpr const char* kTileFolders = LaidTile::kTileFolders;
  static constexpr const char* kNegEdgeFolders =
      "#material,data\\pool\\tile\\,data\\pool\\finish\\,data\\retwall\\,data\\region\\,"
      "data\\pool\\coping\\,data\\washes\\,data\\hatch\\";
  static constexpr uint32_t kViewOptionFlags = LaidTile::kCopingOptionFlags;
  static constexpr uint32_t kHideFlags = LaidTile::kTileHideFlags;

  Pool(int id, uint32_t serial);
  ~Pool() override;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  int GetClassId() const override { return kClassId; }

  // ---- Persistence and properties (pool.cpp).

  // After the object's keys: "PFVersion" 302, then the pool's block.
  void Save(PersistStream& stream) override;
  // Reads the current block or the older files' (see pool.cpp); ends in
  // a full rebuild.
  void Load(PersistStream& stream) override;
  void GetProps(PropRecordList& list) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  // The type's default-property list (built once).
  static PropRecordList& ClassPropList();

  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  uint32_t GetRenderPriority() const override { return kRenderPriority; }
  void GetAssetName(QString& out) const override { out = finishMaterial_.GetMainMaterial().GetTextureName(); }
  bool CanTransformSubObjects() const override { return true; }
  bool CanConvertToCustomModel() const { return true; }

  // ---- Set-up (pool.cpp).

  // A new pool from a closed point list with the type's defaults (or the
  // given list): materials, values, the outline with coping on every edge,
  // the depth profile at the list's depth; then a full rebuild.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds);
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      const PropRecordList& defaults);
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  // The depth profile becomes one open curve of two points across the
  // bounds in x, at the middle in z, both at depth d.
  void ResetDepthProfile(float depth);

  // ---- Rebuild (pool_rebuild.cpp).

  // Levels, edges, bounds, the shell and model through the maker, the
  // water. later: the pools after this one (walkthrough, printing,
  // materials list), or null. buildWater: the water surface is made
  // (unless the pool is updating). resetInfo: the information values are
  // cleared first.
  void Rebuild(const PoolList* later = nullptr, bool buildWater = true, bool resetInfo = true);
  // The ground level G; lowest gets Lg and decking the containing pool
  // decking (or null).
  float ComputeTopLevel(float& lowest, Object*& decking);
  // The largest depth of the flattened profile below the top, plus 0.25;
  // 0 without points.
  float GetMaxDepth() const;
  void UpdateBounds();
  void RebuildMeshes(const std::vector<Point3>& points, const std::vector<uint8_t>& corners,
                     const std::vector<uint8_t>& kinds, const PoolList* later, bool buildWater,
                     bool seamless);
  void RebuildFloorAttachments();
  void BuildWater(const PoolList* later);
  // The water surface the pool asks the maker for: the grid over the
  // bounds, the polygons (the inner outline, then the later pools' cut
  // outlines), ripples, night glow, stencil id and draw key.
  PoolWaterSetup MakeWaterSetup(const PoolList* later) const;
  // Where the water surface stands: 0.15 below the water level, or at it
  // while water spills over infinity edges in the walkthrough.
  float WaterSurfaceLevel() const;
  void UpdateWaterLevel();
  void DeleteWater();
  bool HasWater() const;
  // The spill sheets over infinity edges: one falling sheet per infinity
  // edge that carries water (walkthrough start only; every rebuild deletes
  // them). None above 99 % transparency or at flow level 0.
  void BuildEdgeSheets();
  void DeleteEdgeSheets();
  int EdgeSheetCount() const;
  // The scene drops every walkthrough effect the pool owns (its sheets'
  // spray, sound and ripples).
  void RemoveOwnEffects();
  void ResetInformation();
  // Water animation; a rebuild after the grid index re-filed the pool.
  void Update() override;

  // The edge kinds of the flattened outline (rounded parameter 1 of the
  // point each comes from; kind 1 becomes 0 without coping) and the corner
  // marks (1 at outline points of kind Line or Bezier Corner). Exposed for
  // tests and the measuring walks.
  static void ComputeEdgeData(const Shape& outline, int32_t copingType,
                              std::vector<uint8_t>& kinds, std::vector<uint8_t>& corners);
  // Reverses a clockwise (from above) point list with its two byte lists
  // so that each kind stays with its edge; true when it reversed.
  static bool OrientUp(std::vector<Point3>& points, std::vector<uint8_t>& kinds,
                       std::vector<uint8_t>& corners);

  // ---- Solids (poollist.cpp).

  // The prisms of the last rebuild (built on request, owned by the pool,
  // valid until its next rebuild). Null when the outline gives none.
  const PlanOutline* GetCutSolid();
  const PlanOutline* GetShellSolid();
  void DeleteSolids();

  // ---- Information values and the materials list (pool_info.cpp).

  void AddToMaterialsList() override;
  // Back to the normal state after the list; the figures stay when keep.
  void AfterMaterialsList(bool keep);
  // The scene's late pass of the materials list: AfterMaterialsList.
  void AddToMaterialsListLate(bool flag) override;
  // The "Calculate" button's action: measures the pool as the materials
  // list would (with its later pools) and keeps the figures.
  void CalculateInformation();
  // The value text of one information row (ids 71-76; empty when the
  // amount is not above 0).
  QString InformationText(int propertyId) const;
  // The group row 70 and the rows 71-76.
  void AddInformationRecords(PropRecordList& list) const;

  // ---- Drawing
  // (pool_draw.cpp: drawing, terrain opening, walkthrough and printing.)

  void Draw(RenderContext* context) override;
  void DrawModel(RenderContext& context) override;
  void DrawPlanOutline(RenderContext& context) override;
  void DrawFootprint(RenderContext& context) override;
  void DrawIds(IdBuffer& buffer) override;
  void DrawShadow(RenderContext& context) override;
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  void OnNotify(Control* sender, int code, void* data, int size) override;
  float GetDrapeOffset() const override { return bounds_.max.y; }
  Model* GetModel() const override { return model_; }
  const ViewMaterial* GetViewMaterial() const override { return &finishMaterial_; }
  Effect* GetEffect(int index) const override;
  void CreateEffects() override;
  // Back to editing quality when the walkthrough stops.
  void PlaceEffects();
  void OnLivewalkEnd() override;
  void CollectAllResources(LWScene& record) override;
  void CollectResources(std::vector<Resource*>& list) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  void ClearTransientFlags() override;
  void RemoveFromIndex() override;
  void BeginPrint() override;
  void EndPrint() override;
  // Marks (mark) or tests the pool's opening in the stencil buffer.
  void DrawHoleMask(RenderContext& context, bool mark);
  void DisturbWaterAt(const Point3& point, float amount);
  // The pools' drawing order: every shown pool of the scene pool list in
  // list order, with every shown pool decking that trims itself to the
  // pools put before the first entry whose top lies above the decking's top
  // less 0.5 (or at the end).
  static std::vector<Object*> BuildPoolDrawOrder();
  // The pool that draws all pools (the first shown one of the list; null
  // when none is shown), and the one that runs the other shared passes
  // (the first shown one too, since the scene hands the walkthrough start,
  // shadows and pick ids only to shown objects; the first of the list when
  // none is shown; null without pools).
  static Pool* DrawLead();
  static Pool* PassLead();

  // ---- Editing
  // (pool_edit.cpp: outline and depth editing, moving and picking.)

  // Stores the mode and clears the information when it changes.
  void SetEditMode(int32_t mode);
  Shape* GetShape() const override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  bool GetSubObjectScreenRect(int32_t id, ScreenRect& out, const ProjectionContext* view) override;
  void SelectSubObject(int32_t id, bool on) override;
  bool IsSubObjectSelected(int32_t id) const override;
  // Clears the point selection of both shapes.
  void ClearSubSelection() override;
  int32_t InsertSubObject(const Point3& position, int32_t segmentId,
                          std::vector<uint8_t>* saved) override;
  void RestoreSubObject(const std::vector<uint8_t>& saved) override;
  void DeleteSubObjects(const std::vector<int32_t>& ids,
                        std::vector<std::vector<uint8_t>>* saved) override;
  void RestoreCurves(const std::vector<std::vector<uint8_t>>& saved) override;
  bool SetSubObjectInfo(const SubObjectInfo& info) override;
  std::unique_ptr<SubObjectInfo> GetSubObjectInfo(int32_t id) const override;
  void GetSubObjectPosition(Point3& out, int32_t id) const override;
  void TransformSubObject(const SubObjectInfo& start, const Matrix4& matrix, SubObjectInfo& out,
                          bool handlesOnly) override;
  int CycleEdgeValue(int valueIndex, int32_t id) override;
  bool CanLift() const override;
  bool CanMoveVertically() const;
  bool CanMoveSubObjectsVertically() const;
  bool HasSubObjectHeights() const override;
  void HitTest(PickContext& context) override;
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override;
  Matrix4 GetMatrix() const override;
  void SetMatrix(const Matrix4& matrix) override;
  void GetAnchor(Point3& out) const override;
  void BakeTransform(const Matrix4& matrix) override;
  void Select(bool on) override;
  void BeginUpdate(int flags) override;
  int EndUpdate() override;
  void AddToIndex() override;
  BoundingBox GetBounds() const override { return bounds_; }
  // The outline and the depth profile as one set of sub-objects: ids with
  // shape bits 0 reach the outline, every other id the depth profile.
  ShapePair EditedShapes() const;
  // The Height a vertical move gives: the anchor's height plus the offset,
  // kept within 0-600, and with snapping 0 when it is nearer the ground
  // than the bounds' snap tolerance.
  static float LiftedHeight(float anchorHeight, float offset, bool snap,
                            const BoundingBox& bounds);

  // ---- Values.

  float TopLevel() const { return topLevel_; }
  float WaterLevel() const { return waterLevel_; }
  float LowestLevel() const { return lowestLevel_; }
  float ShellBottom() const { return shellBottom_; }
  float OutlineLength() const { return outlineLength_; }
  Shape& GetOutline() { return *outline_; }
  const Shape& GetOutline() const { return *outline_; }
  Shape& GetDepthProfile() { return *depthProfile_; }
  const Shape& GetDepthProfile() const { return *depthProfile_; }
  const std::vector<Point3>& InnerOutline() const { return innerOutline_; }
  const std::vector<Point3>& CutOutline() const { return cutOutline_; }
  int32_t StencilId() const { return stencilId_; }
  bool BuiltWithList() const { return builtWithList_; }
  // A pool read for an opened design leaves its build to the open's update
  // pass: true until that build (or any other) is made.
  bool BuildPending() const { return BuildLeftToOpen(); }
  int32_t EditMode() const { return editMode_; }

  ViewMaterial& FinishMaterial() { return finishMaterial_; }
  const ViewMaterial& FinishMaterial() const { return finishMaterial_; }
  ObjectMaterial& WallMaterial() { return wallMaterial_; }
  const ObjectMaterial& WallMaterial() const { return wallMaterial_; }
  ObjectMaterial& NegEdgeMaterial() { return negEdgeMaterial_; }
  const ObjectMaterial& NegEdgeMaterial() const { return negEdgeMaterial_; }
  ViewMaterial& CopingMaterial() { return copingMaterial_; }
  const ViewMaterial& CopingMaterial() const { return copingMaterial_; }
  ObjectMaterial& TileMaterial() { return tileMaterial_; }
  const ObjectMaterial& TileMaterial() const { return tileMaterial_; }
  // The material the infinity-edge walls take (by NegEdgeUseWall).
  const ObjectMaterial& EdgeWallMaterial() const {
    return negEdgeUseWall_ ? wallMaterial_ : negEdgeMaterial_;
  }

  float Height() const { return height_; }
  void SetHeight(float value) { height_ = value; }
  float WallWidth() const { return wallWidth_; }
  void SetWallWidth(float value) { wallWidth_ = value; }
  int32_t CopingType() const { return copingType_; }
  void SetCopingType(int32_t value) { copingType_ = value; }
  float CopingHeight() const { return copingHeight_; }
  void SetCopingHeight(float value) { copingHeight_ = value; }
  float CopingOverhang() const { return copingOverhang_; }
  void SetCopingOverhang(float value) { copingOverhang_ = value; }
  int32_t NegEdgeWater() const { return negEdgeWater_; }
  void SetNegEdgeWater(int32_t value) { negEdgeWater_ = value; }
  bool AddTile() const { return addTile_; }
  void SetAddTile(bool on) { addTile_ = on; }
  float TileSize() const { return tileSize_; }
  void SetTileSize(float value) { tileSize_ = value; }
  bool SingleTile() const { return singleTile_; }
  void SetSingleTile(bool on) { singleTile_ = on; }
  uint32_t WaterColor() const { return waterColor_; }
  void SetWaterColor(uint32_t value) { waterColor_ = value; }
  float WaterTransp() const { return waterTransp_; }
  void SetWaterTransp(float value) { waterTransp_ = value; }
  bool AddRipples() const { return addRipples_; }
  void SetAddRipples(bool on) { addRipples_ = on; }
  bool ImprovedWater() const { return improvedWater_; }
  void SetImprovedWater(bool on) { improvedWater_ = on; }
  bool AddNightGlow() const { return addNightGlow_; }
  void SetAddNightGlow(bool on) { addNightGlow_ = on; }
  bool NegEdgeUseWall() const { return negEdgeUseWall_; }
  void SetNegEdgeUseWall(bool on) { negEdgeUseWall_ = on; }
  bool NegEdgeEntireSurf() const { return negEdgeEntireSurf_; }
  void SetNegEdgeEntireSurf(bool on) { negEdgeEntireSurf_ = on; }

  // Information values (0: not measured).
  float WaterPerimeter() const { return waterPerimeter_; }
  float WaterArea() const { return waterArea_; }
  float WaterVolume() const { return waterVolume_; }
  float FinishArea() const { return finishArea_; }
  float CopingArea() const { return copingArea_; }
  float TileArea() const { return tileArea_; }
  // Seats and stairs that use the pool's finish add their area here.
  void AddFinishArea(float area) { finishArea_ += area; }
  const std::vector<std::vector<Point3>>& PerimeterLines() const { return perimeterLines_; }

  // Per infinity edge: the line along the edge, its top and its bottom
  // lines (the spill sheets are made from them).
  const std::vector<std::vector<Point3>>& EdgeLines() const { return edgeLines_; }
  const std::vector<std::vector<Point3>>& EdgeTopLines() const { return edgeTopLines_; }
  const std::vector<std::vector<Point3>>& EdgeBottomLines() const { return edgeBottomLines_; }

  // Objects that added meshes to the floor part, and whether the floor
  // must be rebuilt from them.
  const std::vector<ControlRef>& FloorContributors() const { return floorContributors_; }
  bool FloorDirty() const { return floorDirty_; }
  void SetFloorDirty(bool on) { floorDirty_ = on; }

  // The render side's state (meshes, model parts, water, solid boolean);
  // null without a maker.
  PoolBody* Body() const { return body_; }
  PoolBodyMaker* BodyMaker() const { return bodyMaker_; }
  // The name the model is registered under, "Pool<n>".
  QString GetModelName() const;

  // "WaterNightGlowFactor" (1-2) and "WaterRippleFactor" (0.01-1) of the
  // options file, read once per run.
  static float NightGlowFactor();
  static float RippleFactor();

  // The program-wide stencil id counter: the id the next pool gets.
  // Tests set it to start a run afresh.
  static int32_t NextStencilId();
  static void SetNextStencilId(int32_t value);

  // The terrain the pool stands on (the current scene's), or none. Tests
  // may set one; null goes back to the scene's.
  Terrain* GetPoolTerrain() const;
  void SetPoolTerrain(Terrain* terrain) { terrain_ = terrain; }

  // Creation order (the fixed tie-break of the pool list).
  uint64_t CreationOrder() const { return creationOrder_; }

 private:
  friend class PoolFileReader;
  // The pool's own properties and keys (height, wall, water, coping, tile
  // and infinity edge).
  static const PropTable<Pool>& Props();
  void InitShapeOptions();
  // Step 1 and 2 of the set-up from a default list (readDepth: record 68).
  void ApplyDefaultMaterials(const PropRecordList& defaults);
  float ApplyDefaultValues(const PropRecordList& defaults, bool readDepth);
  void SetAllEdgeKinds(float kind);
  // Takes the model and body from the registered maker when they came from
  // none or from one no longer registered; false without a maker.
  bool SyncBodyMaker();
  void ReleaseBody();
  void ReadOptions();

  ViewMaterial finishMaterial_;
  std::unique_ptr<Shape> outline_;
  std::unique_ptr<Shape> depthProfile_;
  Model* model_ = nullptr;
  BoundingBox bounds_;
  int32_t editMode_ = kEditNone;
  std::vector<Point3> innerOutline_;
  std::vector<Point3> cutOutline_;
  float height_ = 0.0f;
  float wallWidth_ = 9.0f;
  float topLevel_ = 0.0f;
  float shellBottom_ = 0.0f;
  float lowestLevel_ = 0.0f;
  float outlineLength_ = 0.0f;
  float waterPerimeter_ = 0.0f;
  float tileArea_ = 0.0f;
  float finishArea_ = 0.0f;
  float copingArea_ = 0.0f;
  float waterArea_ = 0.0f;
  float waterVolume_ = 0.0f;
  ObjectMaterial wallMaterial_;
  ObjectMaterial negEdgeMaterial_;
  ViewMaterial copingMaterial_;
  int32_t copingType_ = kCopingBullnose;
  float copingHeight_ = 2.0f;
  float copingOverhang_ = 0.0f;
  int32_t negEdgeWater_ = 2;
  ObjectMaterial tileMaterial_;
  bool addTile_ = true;
  float tileSize_ = 6.0f;
  uint32_t waterColor_ = 0xFFFFFFFFu;
  float waterTransp_ = 40.0f;
  float waterLevel_ = 0.0f;
  std::unique_ptr<PlanOutline> shellSolid_;
  std::unique_ptr<PlanOutline> cutSolid_;
  std::vector<std::vector<Point3>> edgeLines_;
  std::vector<std::vector<Point3>> edgeTopLines_;
  std::vector<std::vector<Point3>> edgeBottomLines_;
  int32_t stencilId_ = 1;
  bool addRipples_ = true;
  bool improvedWater_ = true;
  bool addNightGlow_ = true;
  bool builtWithList_ = false;
  bool negEdgeUseWall_ = true;
  bool negEdgeEntireSurf_ = true;
  std::vector<std::vector<Point3>> perimeterLines_;
  std::vector<ControlRef> floorContributors_;
  bool floorDirty_ = false;
  bool singleTile_ = true;

  Terrain* terrain_ = nullptr;
  uint64_t creationOrder_ = 0;
  // The render side and the maker it came from.
  uint32_t modelNumber_ = 0;
  PoolBody* body_ = nullptr;
  PoolBodyMaker* bodyMaker_ = nullptr;
};

using CreatorPool = ListedClassCreator<Pool>;

ControlCreator* GetCreatorPool();
// The pool's class id (the one handed out when CreatorPool was registered).
int GetPoolClassId();
