#pragma once
// The house: a closed footprint of straight walls with a wall height, an
// elevation and a roof (pitched planes from the straight skeleton, gable
// ends where an edge asks for one, or flat when the pitch is 0), trimmed
// corners, fascia, soffit and a floor underside.
//
// Point parameter 0 of outline point i is the roof type of the wall from
// point i to the next (the last point's value belongs to the closing wall):
// above 0 a gable end, anything else a sloped plane at the roof pitch.
//
// The house hosts wall objects (windows, doors, house lights): it finds
// their wall points, builds their frames in the wall, keeps the list of
// them and re-places them after every rebuild (objects/general/wallhost.h).
// Its model and plan fill come from the rendering layer through
// BuildingBodyMaker (buildingbody.h).
//
// All lengths are inches, angles degrees, y is up.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/control.h"
#include "core/creator.h"
#include "core/object.h"
#include "core/objectmaterial.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/general/wallhost.h"

class BuildingBodyMaker;
template <class T>
class PropTable;

class Building : public Object, public WallHost {
 public:
  static constexpr int kClassId = kClassBuilding;
  static constexpr int32_t kVersion = 301;
  static constexpr uint32_t kUpdatePriority = 0x0C000000;
  static constexpr uint32_t kRenderPriority = 0x0E000000;

  // The roof type of an edge lives in parameter 0 of its first point.
  static constexpr int kParamRoofType = 0;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropRoofGroup = 3;
  static constexpr int kPropRoofMaterial = 4;  // 4 to 10
  static constexpr int kPropWallGroup = 11;
  static constexpr int kPropWallMaterial = 12;  // 12 to 18
  static constexpr int kPropOptionsGroup = 19;
  static constexpr int kPropWallHeight = 20;
  static constexpr int kPropElevation = 21;
  static constexpr int kPropRoofPitch = 22;
  static constexpr int kPropRoofOverhang = 23;
  static constexpr int kPropCornerTrim = 24;
  static constexpr int kPropTrimColor = 25;
  static constexpr int kPropEditPoints = 26;
  static constexpr int kPropShapeOptions = 27;
  static constexpr int kPropCurveCommands = 28;
  static constexpr int kPropEditRoofType = 29;
  static constexpr int kPropInfoGroup = 30;
  static constexpr int kPropArea = 31;
  static constexpr int kPropPerimeter = 32;

  static constexpr const char* kRoofTexture = "data\\building\\roof\\roof46.jpg";
  static constexpr const char* kWallTexture = "data\\building\\wall\\wall1.jpg";
  static constexpr const char* kRoofFolders = "#material,data\\building\\roof\\,data\\washes\\,data\\hatch\\";
  static constexpr const char* kWallFolders =
      "#material,data\\building\\wall\\,data\\retwall\\,data\\rock\\,data\\washes\\,data\\hatch\\";
  // The roof's plan view may be custom, transparent and outlined.
  static constexpr uint32_t kRoofOptions = 248;
  static constexpr uint32_t kRoofDefaultOptions = 250;
  // The colour texture key of opaque white.
  static constexpr const char* kPlainWhiteTexture = "*0*4294967295";
  // The block of a GetProp/SetProp block list that carries the roof's plan
  // texture along with its custom-view switch.
  static constexpr int kPlanTextureBlock = 1;
  // The roof's custom-view switch (the photo edition's property 4).
  static int RoofViewSwitchId();
  static constexpr uint32_t kWallHideFlags = 7;

  static constexpr float kDefaultWallHeight = 120.0f;
  static constexpr float kDefaultRoofPitch = 45.0f;
  static constexpr float kNewRoofPitch = 35.0f;
  static constexpr float kDefaultRoofOverhang = 12.0f;
  static constexpr uint32_t kDefaultTrimColor = 0xFFFFD2A6u;
  static constexpr float kTrimWidth = 4.0f;
  static constexpr float kRoofThickness = 4.0f;
  // A vertical drag ending this close to the ground or to the wall top
  // snaps onto it.
  static constexpr float kElevationSnap = 12.0f;
  // The plan line width older designs get for the roof.
  static constexpr float kOldPlanLineWidth = 6.0f;

  // The values of the panel's edit modes kept on the house.
  enum EditMode : int { kEditNone = 0, kEditPoints = 1, kEditRoofType = 2 };

  Building(int id, uint32_t serial);
  ~Building() override;

  // ---- Control and Object.

  int GetClassId() const override { return kClassId; }
  // Rebuilds when the grid index marked the surface under the house
  // changed, or when the read of an opened design left the build to it,
  // unless the walkthrough runs.
  void Update() override;
  // Walls and gables take the wall material, the pitched roof the roof
  // material; other parts nothing.
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  // The Object keys, "Version" 301, the roof and wall materials, the sizes,
  // "AddCornerTrim", "TrimColor", then the outline.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;

  // The plan view draws the footprint at the wall top with the roof's plan
  // appearance.
  const ViewMaterial* GetViewMaterial() const override { return &roofMaterial_; }
  float GetDrapeOffset() const override { return baseHeight_ + wallHeight_; }
  Model* GetModel() const override;
  FillMesh* GetDraper() const override;
  void AddToRenderBatch(RenderBatch& batch) override;
  // The model, when the pick accepts the house. Over a photograph, while
  // the plan view is shown, the footprint instead: a hit where the pick
  // segment meets the ground plane inside the footprint.
  void HitTest(PickContext& context) override;
  // The model's rectangle; in the plan view with a custom roof view the
  // outline's.
  bool GetScreenRect(ScreenRect& out, int flag) override;
  // Points only (curve types are not taken); every point a corner.
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  uint32_t GetRenderPriority() const override { return kRenderPriority; }
  // The model's box; without a model the footprint from the base to the
  // wall top.
  BoundingBox GetBounds() const override { return bounds_; }
  // With index -1: the live, indexed, attached wall objects not yet listed.
  void TransferAttached(std::vector<Object*>& targets, int index) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  void CollectResources(std::vector<Resource*>& list) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  void BeginUpdate(int mode) override;
  int EndUpdate() override;
  // The wall texture's name.
  void GetAssetName(QString& out) const override { out = wallMaterial_.GetTextureName(); }
  // The centre of the bounds at the elevation.
  void GetAnchor(Point3& out) const override;
  // Vertically: the elevation from the drag's start, snapping within 12
  // inches onto 0 and onto the wall height; otherwise a plan move.
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override;
  Matrix4 GetMatrix() const override;
  void SetMatrix(const Matrix4& matrix) override;
  Shape* GetShape() const override { return outline_.get(); }
  // The outline edits, then every wall object finds its wall again.
  int32_t InsertSubObject(const Point3& position, int32_t segmentId,
                          std::vector<uint8_t>* saved) override;
  void RestoreSubObject(const std::vector<uint8_t>& saved) override;
  void DeleteSubObjects(const std::vector<int32_t>& ids,
                        std::vector<std::vector<uint8_t>>* saved) override;
  void RestoreCurves(const std::vector<std::vector<uint8_t>>& saved) override;
  // The corners of a house cannot be rounded.
  bool CanFillet() const override { return false; }
  // The Object's offset, widened by half the roof's plan line in the plan
  // view when the roof has a custom plan view with a line.
  float GetPlanShadowOffset() const override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  // "Building" / "House" with the wall texture, the footprint area.
  void AddToMaterialsList() override;

  // ---- WallHost.

  Object& AsObject() override { return *this; }
  uint32_t GetTrimColour() const override { return trimColor_; }
  float GetWallHeight() const override { return wallHeight_; }
  float GetElevation() const override { return elevation_; }
  float GetWallFootHeight() const override { return baseHeight_; }
  // The edge starting at the point is a gable end.
  bool IsPointParamPositive(int32_t pointId) const override;
  // The nearest point of the walls (in plan) to the point, snapped when
  // the caller and the settings allow; kNoWallPoint (outputs untouched)
  // for a house without walls.
  float FindWallPoint(const Point3& point, OutlineAttachment& attachment, int snapMode,
                      Point3& wallPoint) override;
  bool PlaceOnWall(Matrix4& out, const OutlineAttachment& attachment, float elevation,
                   const Point3& scale) override;
  void AddWallObject(Object& object) override;
  void RemoveWallObject(Object& object) override;

  // ---- Set-up and rebuild.

  // A new house through the points: the textures and values of the
  // default-property list, one closed curve of corners, every edge sloped.
  void InitFromPoints(const std::vector<Point3>& points, const PropRecordList& defaults);
  // Evaluates the outline, the base height, the model, the wall objects'
  // places and the footprint fill; inside an update of a mode other than 1
  // only the outline follows. A house read for an opened design leaves the
  // model, the wall objects and the fill to the open's update pass.
  void Rebuild();
  // Every wall object takes its own matrix again, so that it re-finds its
  // wall.
  void RefreshWallObjects();

  // ---- Values.

  float GetRoofPitch() const { return roofPitch_; }
  float GetRoofOverhang() const { return roofOverhang_; }
  bool GetAddCornerTrim() const { return addCornerTrim_; }
  // The corner trim width the generator gets: 4 with trims, else 0.
  float GetCornerTrimWidth() const { return addCornerTrim_ ? kTrimWidth : 0.0f; }
  float GetRoofThickness() const { return kRoofThickness; }
  float GetBaseHeight() const { return baseHeight_; }
  int GetUpdateMode() const { return updateMode_; }
  int GetEditMode() const { return editMode_; }
  void SetEditMode(int mode) { editMode_ = mode; }
  ViewMaterial& GetRoofMaterial() { return roofMaterial_; }
  const ViewMaterial& GetRoofMaterial() const { return roofMaterial_; }
  ObjectMaterial& GetWallMaterial() { return wallMaterial_; }
  const ObjectMaterial& GetWallMaterial() const { return wallMaterial_; }
  const std::vector<ControlRef>& GetWallObjects() const { return wallObjects_; }
  // The name the model is registered under, "Building<n>".
  QString GetModelName() const;
  // The plan area and plan perimeter of the evaluated outline.
  float GetFootprintArea() const;
  float GetPerimeter() const;

  // The add tool's options (built once).
  static PropRecordList& ClassPropList();
  // The house's own values.
  static const PropTable<Building>& Props();

 private:
  void InitOutlineOptions();
  void ApplyDefaults(const PropRecordList& defaults);
  void SetAllRoofTypes(float value);
  void UpdateBounds();
  // Takes the model and fill from the registered maker when they came from
  // none or from one no longer registered; false without a maker.
  bool SyncBodyMaker();
  BuildingBodyMaker* LiveMaker() const;
  void ReleaseBody();

  std::unique_ptr<Shape> outline_;
  float wallHeight_ = kDefaultWallHeight;
  float elevation_ = 0.0f;
  float roofPitch_ = kDefaultRoofPitch;
  float roofOverhang_ = kDefaultRoofOverhang;
  float baseHeight_ = 0.0f;
  uint32_t modelNumber_ = 0;
  Model* model_ = nullptr;
  ViewMaterial roofMaterial_;
  ObjectMaterial wallMaterial_;
  uint32_t trimColor_ = kDefaultTrimColor;
  bool addCornerTrim_ = true;
  std::vector<ControlRef> wallObjects_;
  int updateMode_ = 0;
  int editMode_ = kEditNone;
  FillMesh* footprintFill_ = nullptr;
  BuildingBodyMaker* bodyMaker_ = nullptr;
  BoundingBox bounds_;
};

using CreatorBuilding = ListedClassCreator<Building>;

ControlCreator* GetCreatorBuilding();
