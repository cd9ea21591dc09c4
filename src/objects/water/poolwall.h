#pragma once
// The pool wall: a raised wall along a drawn path (open or closed) beside or
// around a swimming pool. The body is `Width` thick on one side of the path
// (the other with SwitchSides); each control point carries its own height
// (parameter 1), a coping flag for the segment that starts at it (parameter
// 0) and a corner kind (parameter 4). The wall stands on the top level of
// the pools its path runs over, or on the lowest ground under the path
// (ComputeBaseLevel), raised by `Elevation`. An optional coping runs along
// its top and an optional tile band under the coping.
//
// The model and the footprint are made by the rendering layer through
// PoolWallBodyMaker (poolwallbody.h).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "core/objectmaterial.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/builders/laidsurface.h"
#include "objects/paving/bodylink.h"
#include "objects/water/poolwallbody.h"

class Terrain;

class PoolWall : public LaidSurface, public LaidWall, public LaidTile {
 public:
  static constexpr int kClassId = kClassPoolWall;
  static constexpr int32_t kVersion = 101;
  static constexpr uint32_t kRenderPriority = 0x0B000000;
  static constexpr uint32_t kUpdatePriority = 0x15000000;

  // Per-point parameters of the path.
  static constexpr int kParamCoping = 0;
  static constexpr int kParamHeight = 1;
  static constexpr int kParamCorner = 4;
  static constexpr float kDefaultHeight = 36.0f;
  static constexpr float kMinHeight = 1.0f;
  static constexpr float kMaxHeight = 240.0f;

  // The panel's editing state.
  enum EditModeKind : int32_t { kEditNone = 0, kEditPoints = 1, kEditCoping = 2 };

  // Property ids (the panel's records and the add tool's options).
  static constexpr int kPropTitle = 2;
  static constexpr int kPropWallMaterialGroup = 3;
  static constexpr int kPropWallMaterial = 4;  // 4 to 10
  static constexpr int kPropOptionsGroup = 11;
  static constexpr int kPropClosed = 12;
  static constexpr int kPropElevation = 13;
  static constexpr int kPropWidth = 14;
  static constexpr int kPropSwitchSides = 15;
  static constexpr int kPropEditPoints = 16;
  static constexpr int kPropShapeOptions = 17;
  static constexpr int kPropCurveType = 18;
  static constexpr int kPropCornerType = 19;
  static constexpr int kPropHeight = 20;
  static constexpr int kPropCopingGroup = 21;
  static constexpr int kPropCopingMaterial = 22;  // 22 to 28
  static constexpr int kPropCopingDivider = 29;
  static constexpr int kPropCopingType = 30;
  static constexpr int kPropCopingHeight = 31;
  static constexpr int kPropCopingOverhang = 32;
  static constexpr int kPropEditCoping = 33;
  static constexpr int kPropTileGroup = 34;
  static constexpr int kPropAddTile = 35;
  static constexpr int kPropTileMaterial = 36;  // 36 to 42
  static constexpr int kPropSingleTile = 43;
  static constexpr int kPropTileSize = 44;
  static constexpr int kPropInfoGroup = 45;
  static constexpr int kPropLength = 46;

  // The string of the "Edit Coping" toggle.
  static constexpr uint32_t kEditCopingStringId = 9314;

  static constexpr const char* kWallTexture = "data\\retwall\\Stone76.jpg";
  static constexpr const char* kWallFolders =
      "#material,data\\pool\\finish\\,data\\pool\\tile\\,data\\retwall\\,data\\region\\,"
      "data\\washes\\,data\\hatch\\";
  // The offset, shininess and bump records of the wall material are not
  // shown.
  static constexpr uint32_t kHideFlags = 7;

  PoolWall(int id, uint32_t serial);
  ~PoolWall() override;

  int GetClassId() const override { return kClassId; }
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Outside the walkthrough, a rebuild when the scene's index re-filed the
  // wall (mark 0x8000).
  void Update() override;

  uint32_t GetRenderPriority() const override { return kRenderPriority; }
  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  void SetMatrix(const Matrix4& matrix) override;
  // A mirrored open wall keeps its faces on the same side.
  void BakeTransform(const Matrix4& matrix) override;
  // The move tool's vertical drag changes the elevation.
  bool CanLift() const override { return true; }
  // Dragging a point up or down changes its height (1 to 240).
  bool HasSubObjectHeights() const override { return true; }
  int CountConvertible() const override { return 1; }
  int EndUpdate() override;
  void GetAssetName(QString& out) const override { out = wallMaterial_.GetTextureName(); }

  // ---- The body: model, footprint, drawing and picking.

  // Coping (part ids 1 and 42), tile (3) and wall (10) materials; other
  // parts nothing.
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  // The model, never a draped surface.
  void DrawOnTerrain(RenderContext& context, bool deferred) override;
  // In coping editing the outline with its selected points; otherwise the
  // plain outline.
  void DrawPlanOutline(RenderContext& context) override;
  const ViewMaterial* GetViewMaterial() const override { return &copingMaterial_; }
  float GetDrapeOffset() const override { return drapeOffset_; }
  FillMesh* GetDraper() const override { return body_.GetFill(); }
  Model* GetModel() const override { return body_.GetModel(); }
  void AddToRenderBatch(RenderBatch& batch) override;
  // The outline within 8 pixels in outline picks, then the model.
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  void CollectResources(std::vector<Resource*>& list) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  // "Pool Wall Coping" and "Pool Wall Tile" by area, "Pool Wall" by length,
  // in "Pool".
  void AddToMaterialsList() override;
  // "PoolWall<n>".
  QString GetModelName() const;

  // ---- Set-up.

  // One curve through the points with the add tool's options: coping on
  // every segment, every point at the options' height, mitred corners; then
  // a rebuild.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      bool closed, const PropRecordList& defaults);
  // The path from another object's outline (single curve). An outline of
  // another class gets coping on every segment, every point 36 high with
  // mitred corners; a given list supplies the settings and the height.
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  // The add tool's options (built once).
  static PropRecordList& ClassPropList();

  // ---- Properties.

  static const PropTable<PoolWall>& Props();
  void GetProps(PropRecordList& list) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;

  // ---- Rebuild.

  // The outline at the base level, the base level, then (outside an update)
  // the mesh, the drape offset and the scene index.
  void Rebuild();
  void ComputeBaseLevel();
  void BuildMesh();
  // What BuildMesh hands the body maker: the outline's points with their
  // coping and corner bytes, turned round with SwitchSides.
  PoolWallBuild MakeBuild() const;

  // ---- Values.

  float GetBaseLevel() const { return baseLevel_; }
  int32_t GetEditMode() const { return editMode_; }
  void SetEditMode(int32_t mode) { editMode_ = mode; }
  bool IsClosed() const;
  ObjectMaterial& GetWallMaterial() { return wallMaterial_; }
  const ObjectMaterial& GetWallMaterial() const { return wallMaterial_; }
  ViewMaterial& GetCopingMaterial() { return copingMaterial_; }
  const ViewMaterial& GetCopingMaterial() const { return copingMaterial_; }

  // The terrain the wall stands on (the current scene's), or none. Tests
  // and callers without a scene may set one; null goes back to the scene's.
  Terrain* GetWallTerrain() const;
  void SetWallTerrain(Terrain* terrain) { terrain_ = terrain; }

 private:
  void InitOutlineOptions();
  // Every value but the materials and the point heights from the list.
  void ApplyDefaults(const PropRecordList& defaults);
  // Parameter `index` of every point of every curve.
  void SetAllPointParams(int index, float value);
  void UpdateBounds();

  ObjectMaterial wallMaterial_;
  int32_t editMode_ = kEditNone;
  float baseLevel_ = 0.0f;
  ViewMaterial copingMaterial_;
  float drapeOffset_ = 0.0f;

  Terrain* terrain_ = nullptr;
  uint32_t modelNumber_ = 0;
  BodyLink<PoolWallBodyMaker> body_;
};

class CreatorPoolWall final : public LaidCreator<PoolWall> {};

ControlCreator* GetCreatorPoolWall();
