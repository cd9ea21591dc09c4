#pragma once
// The panel fence: one library model of a fence panel, with its posts,
// repeated along a line the user draws. The panel comes from the
// "data\panelfence\" library folder; the user picks it, sets the panel
// width and height (0: the model's own) and the fence's elevation, edits
// the line point by point and sets gates into it. Every panel stands on
// the highest ground along its own stretch and its posts reach down to the
// ground, so that on a slope the fence steps (panelfencegeometry.h).
//
// The panel model, its per-part material overrides and the built models
// live in the rendering layer: the panel instance comes through the
// accessories' model maker (objects/general/accessory.h), the working copy
// and the built fence and pick models through PanelFenceBodyMaker
// (panelfencebody.h).
//
// Gates are not owned: each gate registers with its fence (AddGate) and
// leaves it (RemoveGate); the fence keeps references, cuts an opening for
// every live gate and places the gates again after every rebuild.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/buildings/panelfencebody.h"
#include "objects/buildings/panelfencegeometry.h"
#include "objects/builders/partmaterials.h"
#include "objects/general/wallhost.h"
#include "objects/paving/bodylink.h"

class AccessoryMaterials;
class AccessoryModelMaker;
class PropRecordList;
template <class T>
class PropTable;

// What a panel fence needs of a gate set into it. The panel-fence gate
// implements it beside its Object base; tests give a small gate of their
// own.
class PanelFenceGateLink {
 public:
  virtual ~PanelFenceGateLink();
  virtual Object& AsObject() = 0;
  // The gate's place on its fence; false while it is not attached.
  virtual bool GetFenceAttachment(OutlineAttachment& out) const = 0;
  // The gate's width in inches (its opening adds one post width).
  virtual float GetGateWidth() const = 0;
  // Placed again after its fence rebuilt.
  virtual void RefreshOnFence() = 0;
};

// The control as a panel-fence gate: a live object of the gate class that
// serves as one, else null.
PanelFenceGateLink* AsPanelFenceGate(Control* control);

class PanelFence : public Object {
 public:
  static constexpr int kClassId = kClassPanelFence;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropModelGroup = 3;
  static constexpr int kPropModel = 4;
  static constexpr int kPropOptionsGroup = 5;
  static constexpr int kPropWidth = 6;
  static constexpr int kPropHeight = 7;
  static constexpr int kPropElevation = 8;
  static constexpr int kPropEditPoints = 9;
  static constexpr int kPropShapeOptions = 10;
  static constexpr int kPropCurveCommands = 11;
  static constexpr int kPropInfoGroup = 12;
  static constexpr int kPropLength = 13;

  // The model picker's "Edit Materials..." entry answers this value.
  static constexpr int kPartMaterialsOption = 14;
  static constexpr uint32_t kUpdatePriority = 0x12000000;
  // A vertical move that ends this close to elevation 0 snaps onto it.
  static constexpr float kElevationSnap = 6.0f;

  static constexpr const char* kDefaultModel = "data\\panelfence\\Fence01.qvm";
  static constexpr const char* kModelFolder = "data\\panelfence\\";

  PanelFence(int id, uint32_t serial);
  // Leaves the gates alone (they are not owned), lets go of the models.
  ~PanelFence() override;

  int GetClassId() const override { return kClassId; }

  // ---- Set-up.

  // One open curve through the points (the tool repeats the first point
  // for a closed line), the model and elevation of the defaults, the
  // panel at the model's own size.
  void InitFromPoints(const std::vector<Point3>& points, const PropRecordList& defaults);
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  static PropRecordList& ClassPropList();
  // The fence's own properties; the model and the panel's size are set by
  // hand (SetProp).
  static const PropTable<PanelFence>& Props();

  // ---- Object operations.

  // Nothing while the walkthrough runs; ground changed under the line or a
  // rebuild request: Rebuild.
  void Update() override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  Model* GetModel() const override { return fence_.GetModel(); }
  void AddToRenderBatch(RenderBatch& batch) override;
  // The line within 8 pixels (perspective picks), then the pick shape
  // (perspective and kind 4) or the fence model (the others).
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  BoundingBox GetBounds() const override { return bounds_; }
  // The live gates in the scene, attached, not listed yet (index -1 only).
  void TransferAttached(std::vector<Object*>& targets, int index) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  // A panel fence cannot become a custom model.
  int CountConvertible() const override { return 1; }
  void CollectResources(std::vector<Resource*>& list) override;
  void ReplaceModel(Model* model, const QString& newPath) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  int EndUpdate() override;
  void GetAssetName(QString& out) const override { out = modelPath_; }
  // The centre of the bounds at the height of the elevation.
  void GetAnchor(Point3& out) const override;
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override;
  Matrix4 GetMatrix() const override { return outline_->xform; }
  void SetMatrix(const Matrix4& matrix) override;
  bool CanLift() const override { return true; }
  Shape* GetShape() const override { return outline_.get(); }
  int32_t InsertSubObject(const Point3& position, int32_t segmentId,
                          std::vector<uint8_t>* saved) override;
  void RestoreSubObject(const std::vector<uint8_t>& saved) override;
  void DeleteSubObjects(const std::vector<int32_t>& ids,
                        std::vector<std::vector<uint8_t>>* saved) override;
  void RestoreCurves(const std::vector<std::vector<uint8_t>>& saved) override;
  bool CanFillet() const override { return false; }
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  void SetPartMaterials(const MaterialOverrides& list) override;
  void GetPartMaterials(MaterialOverrides& out) const override;
  // "Panel Fence" under "Building", as long as the panels' plan length.
  void AddToMaterialsList() override;

  // ---- The panel fence's own operations.

  // Takes the panel file (stored path form) and fits it to Width x Height
  // (0: the model's own size), then rebuilds.
  void SetPanelModel(const QString& path);
  // The line on the ground; outside an update the panels, then the gates.
  void Rebuild();
  // The gates follow the edited line to its nearest point.
  void RefitGates();

  // The gate list: a gate is listed once; a change asks for a rebuild
  // unless the fence or the gate is being edited.
  void AddGate(Object& gate);
  void RemoveGate(Object& gate);
  const std::vector<ControlRef>& GetGates() const { return gates_; }
  // The placement of a gate of width w (model width nw) at the attachment;
  // false when the attachment's point is not on the line or is its last
  // point. The attachment's position may be moved off the segment's ends.
  bool GetGateMatrix(Matrix4& out, OutlineAttachment& attachment, float w, float nw) const;

  // ---- Fields.

  const QString& GetModelPath() const { return modelPath_; }
  float GetWidth() const { return width_; }
  float GetHeight() const { return height_; }
  float GetElevation() const { return elevation_; }
  float GetBuiltElevation() const { return builtElevation_; }
  float GetNativeWidth() const { return nativeWidth_; }
  float GetNativeHeight() const { return nativeHeight_; }
  float GetPostWidth() const { return postWidth_; }
  float GetPlanLength() const { return planLength_; }
  bool IsRebuildRequested() const { return rebuildRequest_; }
  void RequestRebuild() { rebuildRequest_ = true; }
  bool HasPartMaterials() const;
  // The layout of the last build.
  const PanelFenceLayout& GetLayout() const { return layout_; }
  // How many times the panels were laid out.
  int GetBuildCount() const { return buildCount_; }
  QString GetFenceModelName() const;
  QString GetPickModelName() const;

 private:
  void BuildGeometry();
  void ReleasePanelModels();
  AccessoryModelMaker* PanelMaker() const;
  // The panel while its maker is still the registered one, else null.
  Model* LivePanel() const;
  AccessoryMaterials* Overrides() const;
  std::vector<PanelGateOpening> GateOpenings() const;
  std::vector<PanelFenceGateLink*> LiveGates() const;

  std::unique_ptr<Shape> outline_;
  QString modelPath_;
  // The panel instance (asset, materials list, overrides) and where it
  // came from.
  Model* panel_ = nullptr;
  AccessoryModelMaker* panelMaker_ = nullptr;
  // The fitted working copy and the maker it came from.
  Model* working_ = nullptr;
  PanelFenceBodyMaker* workingMaker_ = nullptr;
  PartMaterials overrides_;
  BodyLink<PanelFenceBodyMaker> fence_;
  BodyLink<PanelFenceBodyMaker> pick_;
  uint32_t fenceNumber_ = 0;
  uint32_t pickNumber_ = 0;

  float elevation_ = 0.0f;
  float builtElevation_ = 0.0f;
  float width_ = 0.0f;
  float height_ = 0.0f;
  float nativeWidth_ = 1.0f;
  float nativeHeight_ = 1.0f;
  float postWidth_ = 0.0f;
  float planLength_ = 0.0f;
  bool rebuildRequest_ = true;
  std::vector<ControlRef> gates_;
  PanelFenceLayout layout_;
  BoundingBox bounds_;
  int buildCount_ = 0;
};

using CreatorPanelFence = ListedClassCreator<PanelFence>;

ControlCreator* GetCreatorPanelFence();
