#pragma once
// The retaining wall: a wall of a chosen thickness along a drawn path, each
// control point carrying its own height (parameter 0) and corner kind
// (parameter 3). The wall can cut the terrain down to its base level on one
// side; it then takes part in the terrain's rebuild as a modifier.
//
// All lengths are inches, y is up. The wall's lines are rebuilt from the
// path by Rebuild: the top line (one point per outline vertex, y = top of
// the wall), the offset line (the other face, half the width sideways) and
// one corner kind per vertex. The body's model and plan fill are swept from
// these lines (a stepped wall's in the level pieces of SplitSteppedWall) by
// the rendering layer, through RetWallBodyMaker (retwallbody.h).

#include <array>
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
#include "objects/terrain/terrainmodifier.h"

class RetWallBodyMaker;
class Terrain;
struct RetWallSweep;

// One accent row of a wall: kept with the wall and stored in the file.
struct RetWallAccentRow {
  bool enabled = false;
  float height = 0.0f;
  float offset = 0.0f;
  ObjectMaterial material;
};

// The values a new wall takes from the add tool's options. The defaults
// are those of the options as first shown.
struct RetWallSettings {
  float elevation = 0.0f;
  float width = 12.0f;
  float height = 60.0f;  // every point's height
  uint32_t copingType = 4;
  float copingHeight = 2.0f;
  float copingOverhang = 0.0f;
  bool cutTerrain = false;
  bool reverseCutDir = false;
  bool autoWallHeight = false;
  bool stepped = false;
  bool switchSides = false;
};

class RetWall : public LaidSurface, public LaidWall, public TerrainModifier {
 public:
  static constexpr int kClassId = kClassRetWall;
  static constexpr int32_t kVersion = 303;
  static constexpr uint32_t kDefaultUpdatePriority = 0x047FFFFF;
  static constexpr int kAccentRows = 8;

  // Per-point parameters of the path.
  static constexpr int kParamHeight = 0;
  static constexpr int kParamCorner = 3;

  // Property ids (the panel's records and the add tool's options).
  static constexpr int kPropTitle = 2;
  static constexpr int kPropWallMaterialGroup = 3;
  static constexpr int kPropWallMaterial = 4;  // 4 to 10
  static constexpr int kPropOptionsGroup = 11;
  static constexpr int kPropClosed = 12;
  static constexpr int kPropElevation = 13;
  static constexpr int kPropWidth = 14;
  static constexpr int kPropSwitchSides = 15;
  static constexpr int kPropStepped = 16;
  static constexpr int kPropAutoWallHeight = 17;
  static constexpr int kPropEditPoints = 18;
  static constexpr int kPropShapeOptions = 19;
  static constexpr int kPropCurveType = 20;
  static constexpr int kPropCornerType = 21;
  static constexpr int kPropHeight = 22;
  static constexpr int kPropCapGroup = 23;
  static constexpr int kPropCapMaterial = 24;
  static constexpr int kPropCapDivider = 31;
  static constexpr int kPropCopingType = 32;
  static constexpr int kPropCopingHeight = 33;
  static constexpr int kPropCopingOverhang = 34;
  static constexpr int kPropAdvancedGroup = 47;
  static constexpr int kPropCutTerrain = 48;
  static constexpr int kPropReverseCutDir = 49;
  static constexpr int kPropInfoGroup = 50;
  static constexpr int kPropLength = 51;

  static constexpr const char* kWallTexture = "data\\retwall\\stone486.jpg";
  static constexpr const char* kCapTexture = "data\\retwall\\stone504.jpg";
  static constexpr const char* kWallFolders =
      "#material,data\\retwall\\,data\\region\\,data\\washes\\,data\\hatch\\";
  static constexpr const char* kCapFolders =
      "#material,data\\pool\\tile\\,data\\pool\\coping\\,data\\retwall\\,data\\region\\,"
      "data\\washes\\,data\\hatch\\";
  // Which records of the two materials the panel shows.
  static constexpr uint32_t kWallHideFlags = 7;
  static constexpr uint32_t kCapOptionFlags = 248;

  RetWall(int id, uint32_t serial);
  ~RetWall() override;

  int GetClassId() const override { return kClassId; }
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // A partial rebuild while the grid index marked the ground under the wall
  // as changed.
  void Update() override;

  uint32_t GetUpdatePriority() const override { return updatePriority_; }
  void SetUpdatePriority(uint32_t value) override { updatePriority_ = value; }
  void SetMatrix(const Matrix4& matrix) override;
  void BakeTransform(const Matrix4& matrix) override;
  void AddToIndex() override;
  void RemoveFromIndex() override;
  void BeginUpdate(int flags) override;
  int EndUpdate() override;
  void GetAssetName(QString& out) const override { out = wallMaterial_.GetTextureName(); }
  // The plain outline, and the path's tangent handles while a point of the
  // selected wall is being dragged in point editing (TangentHandlesShown).
  void DrawPlanOutline(RenderContext& context) override;
  // The handles show with "AutoDim" on, on a selected wall inside its edit
  // bracket, in point editing, while the current tool is the point move
  // tool.
  static bool TangentHandlesShown(bool autoDim, bool selected, bool editing, bool pointEdit,
                                  int toolClass);

  // ---- The body: model, plan fill, drawing and picking.

  // The cap (part ids 1 and 42) takes the cap material, the wall faces
  // (part id 10) the wall material; other parts nothing.
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  // The model, in every view.
  void DrawOnTerrain(RenderContext& context, bool deferred) override;
  Model* GetModel() const override { return model_; }
  FillMesh* GetDraper() const override { return fill_; }
  // The model into the walkthrough's render batch.
  void AddToRenderBatch(RenderBatch& batch) override;
  // The outline within 8 pixels of the ray (perspective picks), then the
  // model: a nearer hit on the model is the wall's.
  void HitTest(PickContext& context) override;
  // The model's rectangle in the main view; false without a model.
  bool GetScreenRect(ScreenRect& out, int flag) override;
  void CollectResources(std::vector<Resource*>& list) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  // "Retaining Wall" in "Building" with the wall texture, and with a cap
  // "Retaining Wall Cap" with the cap texture, each as long as the path's
  // outline.
  void AddToMaterialsList() override;
  // The name the model is registered under, "RetWall<n>".
  QString GetModelName() const;
  // What the last build swept (the runs, the section).
  const RetWallSweep& GetLastSweep() const { return *lastSweep_; }

  // The terrain cut: 2 while "Cut terrain" is on, else 0.
  int IsTerrainModifier() const override { return cutTerrain_ ? 2 : 0; }
  void ApplyHeights(TerrainHeights& heights, const std::vector<Object*>& modifiers) override;

  // ---- Set-up.

  // One curve through the points (kinds per point, 0 for a missing one),
  // the settings applied, every point at the settings' height with mitred
  // corners; then a full rebuild.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      bool closed, const RetWallSettings& settings);
  // The same with the add tool's options: the settings and both textures
  // from the default-property list.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      bool closed, const PropRecordList& defaults);
  static RetWallSettings SettingsFromProps(const PropRecordList& defaults);
  // The path from another object's outline (single curve); an outline of
  // another class gets every point at 60 inches with mitred corners. The
  // list, when given, supplies the settings and textures.
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  // The add tool's options (built once).
  static PropRecordList& ClassPropList();

  // ---- Properties.

  static const PropTable<RetWall>& Props();
  void GetProps(PropRecordList& list) override;
  // Every handled edit ends in a full rebuild; a point edit that changes
  // nothing does not rebuild.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;

  // ---- Rebuild.

  // Evaluates the path, refreshes the ground level, the lines, the bounds
  // and the cut outline. A full rebuild also marks the terrain under the old
  // and new bounds dirty while the wall cuts. While the wall is being edited
  // only the outline is refreshed.
  void Rebuild(bool full);
  // The cut outline from the offset line (empty unless the wall cuts).
  void BuildCutOutline();

  // ---- Values.

  void SetWidth(float value) { width_ = value; }
  bool GetCutTerrain() const { return cutTerrain_; }
  // Turning the cut off marks the ground under the old bounds dirty so that
  // it comes back.
  void SetCutTerrain(bool on);
  bool GetReverseCutDir() const { return reverseCutDir_; }
  void SetReverseCutDir(bool on) { reverseCutDir_ = on; }
  bool GetAutoWallHeight() const { return autoWallHeight_; }
  void SetAutoWallHeight(bool on) { autoWallHeight_ = on; }
  void SetSwitchSides(bool on) { switchSides_ = on; }
  bool GetStepped() const { return stepped_; }
  void SetStepped(bool on) { stepped_ = on; }
  void SetCopingType(uint32_t value) { copingType_ = static_cast<int32_t>(value); }
  void SetCopingHeight(float value) { copingHeight_ = value; }
  void SetCopingOverhang(float value) { copingOverhang_ = value; }
  // Always names one of the eight rows.
  int GetCurAccentRow() const { return curAccentRow_; }
  RetWallAccentRow& AccentRow(int index) { return accentRows_[static_cast<size_t>(index)]; }
  const RetWallAccentRow& AccentRow(int index) const {
    return accentRows_[static_cast<size_t>(index)];
  }
  ObjectMaterial& GetWallMaterial() { return wallMaterial_; }
  ViewMaterial& GetCapMaterial() { return capMaterial_; }
  const ViewMaterial* GetViewMaterial() const override { return &capMaterial_; }
  float GetDrapeOffset() const override { return drapeOffset_; }

  float GetGroundLevel() const { return groundLevel_; }
  // Elevation plus the ground level: where the wall stands.
  float GetBaseLevel() const { return elevation_ + groundLevel_; }
  float GetCutRadius() const { return cutRadius_; }
  const std::vector<Point3>& GetTopLine() const { return topLine_; }
  const std::vector<Point3>& GetOffsetLine() const { return offsetLine_; }
  const std::vector<uint8_t>& GetCornerKinds() const { return cornerKinds_; }
  const std::vector<CurveSampleInfo>& GetPointOrigins() const { return pointOrigins_; }
  const Polyline& GetCutOutline() const { return cutOutline_; }
  int GetCutPathCount() const { return cutPathCount_; }
  bool IsClosed() const;

  // The terrain the wall stands on (the current scene's), or none. Tests
  // and callers without a scene may set one; null goes back to the scene's.
  Terrain* GetWallTerrain() const;
  void SetWallTerrain(Terrain* terrain) { terrain_ = terrain; }

 private:
  void InitPathOptions();
  // Every value of the settings but the point height.
  void ApplySettings(const RetWallSettings& settings);
  // Every point at the height with mitred corners.
  void SetAllPointParams(float height);
  void ComputeGroundLevel();
  void BuildLines(bool full);
  // The runs to sweep and the body built from them (steps of a stepped
  // wall re-inserted into the plan outline afterwards).
  void BuildBody();
  // Takes the model and fill from the registered maker when they came from
  // none or from one no longer registered; false without a maker.
  bool SyncBodyMaker();
  void ReleaseBody();
  void UpdateBounds();
  void InvalidateTerrain(const BoundingBox& box) const;

  ObjectMaterial wallMaterial_;
  float groundLevel_ = 0.0f;
  // The bottom of the body in the last build (the base, lowered to the
  // ground by the automatic height).
  float wallBottom_ = 0.0f;
  uint32_t updatePriority_ = kDefaultUpdatePriority;
  std::vector<Point3> offsetLine_;
  std::vector<Point3> topLine_;
  std::vector<uint8_t> cornerKinds_;
  std::vector<CurveSampleInfo> pointOrigins_;
  ViewMaterial capMaterial_;
  float cutRadius_ = 0.0f;
  bool cutTerrain_ = false;
  bool reverseCutDir_ = false;
  bool autoWallHeight_ = false;
  Polyline cutOutline_;
  int32_t cutPathCount_ = 0;
  float drapeOffset_ = 0.0f;
  bool stepped_ = false;
  int32_t curAccentRow_ = 0;
  std::array<RetWallAccentRow, kAccentRows> accentRows_;
  Terrain* terrain_ = nullptr;
  // The body and the maker it came from.
  uint32_t modelNumber_ = 0;
  Model* model_ = nullptr;
  FillMesh* fill_ = nullptr;
  RetWallBodyMaker* bodyMaker_ = nullptr;
  std::unique_ptr<RetWallSweep> lastSweep_;
};

// Reverses a point list in place.
void ReversePoints(std::vector<Point3>& points);

// The corner kind a stored parameter stands for: truncated toward zero,
// 1 or less is Miter, 3 or more Square Right, 2 Square Left.
uint8_t CornerKindOfParam(float value);

class CreatorRetWall final : public LaidCreator<RetWall> {};

ControlCreator* GetCreatorRetWall();
