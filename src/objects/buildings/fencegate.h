#pragma once
// The fence gate: a library model of a gate (one leaf, or two leaves
// "gate_l" and "gate_r") that sits in a board fence. It stays attached to a
// point of its fence's line (OutlineAttachment): the fence cuts an opening
// of the gate's width for it, places it across the opening at the ground,
// scales it to the post height and lends it its texture. The leaves swing
// open about their hinges by the open angle. Moving the gate slides it
// along its fence; editing, mirroring or rebuilding the fence carries it
// along. A gate without a fence is dropped after loading.
//
// The model is reached through the accessories' model maker
// (objects/general/accessory.h); the leaf parts, which only gates use,
// through FenceGateParts below. Both are registered by the rendering
// layer; without them the gate keeps its keys and draws nothing.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "objects/builders/gatebase.h"
#include "objects/buildings/fencegatelink.h"

class Fence;
class Model;
class PropRecordList;
template <class T>
class PropTable;

// What a gate needs of its model's parts.
class FenceGateParts {
 public:
  // The name the whole model of a one-leaf gate is given under its new
  // root.
  static constexpr const char* kSingleLeafPart = "$GateRootPart";
  static constexpr const char* kLeftLeafPart = "gate_l";
  static constexpr const char* kRightLeafPart = "gate_r";

  virtual ~FenceGateParts();
  // The own matrices of the "gate_l" and "gate_r" parts when the model has
  // both; false (nothing written) otherwise.
  virtual bool FindLeaves(Model& model, Matrix4& left, Matrix4& right) = 0;
  // The model's root becomes the part "$GateRootPart", the only child of
  // a new unnamed root.
  virtual void WrapSingleLeaf(Model& model) = 0;
  // Sets the own matrix of the part of the name; nothing when it has none.
  virtual void SetPartMatrix(Model& model, const QString& name, const Matrix4& matrix) = 0;
  // Every mesh of the model takes the texture (stored path form).
  virtual void SetTexture(Model& model, const QString& texture) = 0;
};

FenceGateParts* GetFenceGateParts();
FenceGateParts* SetFenceGateParts(FenceGateParts* parts);

class FenceGate : public LeafGate, public FenceGateLink {
 public:
  static constexpr int kClassId = kClassFenceGate;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropModel = 4;
  static constexpr int kPropWidth = 5;
  static constexpr int kPropOpenAngle = 6;
  static constexpr int kPropSwitchHingeSide = 7;

  static constexpr const char* kDefaultModel = "data\\deck_fence\\gate\\gate10.qvm";
  static constexpr const char* kModelFolder = "data\\deck_fence\\gate\\";
  static constexpr uint32_t kUpdatePriority = 0x13000000;
  // The distance a search answers when it found nothing.
  static constexpr float kNothingFound = 9999999.0f;

  FenceGate(int id, uint32_t serial);
  // Leaves its fence.
  ~FenceGate() override;

  // ---- Set-up and placement.

  // The add tool's set-up: width, open angle and hinge side, then the
  // model (placed on the fence when attached).
  void Setup(const QString& path, const Point3& unused, float width, float openAngle,
             bool switchHingeSide);
  // Takes the attachment's fence and place; false (nothing changed, but the
  // attachment's position may have been moved off the fence's ends) when
  // the attachment names no fence or no placeable point of it.
  bool AttachToFence(const OutlineAttachment& attachment);
  // A new instance of the model file; a zero Width becomes the model's own
  // width. With refresh, placed again.
  void SetGateModel(const QString& path, bool refresh);
  void SwingLeaves() override;
  // Placed on the fence at the attachment, leaves swung, fence texture
  // taken; the fence is asked to cut the opening anew.
  void UpdatePlacement() override;

  // ---- FenceGateLink.

  Object& GateObject() override { return *this; }
  const OutlineAttachment* GetFenceAttachment() const override;
  float GetGateWidth() const override { return width_; }
  void RefreshOnFence() override { Refresh(); }

  // ---- Object.

  int GetClassId() const override { return kClassId; }
  // The Object keys, then "Path", "Xform", "Width", "OpenAngle",
  // "SwitchHingeSide" and the attachment ("Index", "Magic", "ID", "Dist").
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  Model* GetModel() const override;
  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  BoundingBox GetBounds() const override;
  // The fence while the attachment names a live one.
  Object* GetHost() const override;
  void ReplaceModel(Model* model, const QString& newPath) override;
  // Slides along the fence: the matrix's position is taken to the nearest
  // point of the fence's line.
  void SetMatrix(const Matrix4& matrix) override;
  bool SnapPoint(Point3& out, const Point3& point, int mode) override;
  // The hinge side changes and the leaves swing again.
  void BakeTransform(const Matrix4& matrix) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  // "Fence Gate" under "Building" in the fence's texture, one of it.
  void AddToMaterialsList() override;

  // ---- Fields.

  bool GetSwitchHingeSide() const { return switchHingeSide_; }
  bool IsDouble() const { return double_; }
  // The live fence of the attachment, or null.
  Fence* GetFence() const;

  // The leaf matrix of a one-leaf gate (hinged at -width/2, or at
  // +width/2 turning the other way) and of the two leaves of a double one,
  // each before the leaf's own rest matrix.
  static Matrix4 SingleLeafSwing(float width, float nativeWidth, float degrees, bool switchSide);
  static Matrix4 LeftLeafSwing(float width, float nativeWidth, float degrees);
  static Matrix4 RightLeafSwing(float width, float nativeWidth, float degrees);

  // The add tool's options: "Add Fence Gate", the options group, the gate
  // library's model picker with the default gate, Width 36, Open angle 0
  // and "Switch hinge side" off.
  static PropRecordList& ClassPropList();
  // The gate's own properties.
  static const PropTable<FenceGate>& Props();

 protected:
  // ---- The host: the fences of the scene.

  bool FindHostPoint(Object& candidate, const Point3& point, int snapKinds,
                     OutlineAttachment& found, float& distance) override;
  bool AttachToHost(const OutlineAttachment& attachment) override {
    return AttachToFence(attachment);
  }
  void LeaveHost() override;

 private:
  void SetRoot(const Matrix4& matrix);
  void RequestFenceRebuild(Fence& fence);

  Matrix4 leftRest_;
  Matrix4 rightRest_;
  bool double_ = false;
};

using CreatorFenceGate = ListedClassCreator<FenceGate>;

ControlCreator* GetCreatorFenceGate();
