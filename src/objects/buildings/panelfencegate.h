#pragma once
// The panel-fence gate: a library gate model set into a panel fence. It
// sits on one segment of the fence line at a fraction along it; the fence
// leaves an opening of the gate's width plus one post there, and the gate's
// leaves swing open by an angle about their hinges.
//
// A gate model names its leaves by part: one leaf "gate", or two leaves
// "gate_l" and "gate_r" hinged at the two outer edges; a model without
// them swings whole. Gate models are authored centred on x = 0.
//
// The gate never leaves its fence by moving: it slides along the fence
// line from segment to segment. A gate whose fence disappeared is attached
// to the nearest panel fence when a design is read, and dropped when the
// design has none.
//
// The model instance comes through the accessories' model maker
// (objects/general/accessory.h); the leaf parts are read and placed
// through PanelGateLeafMaker, which the rendering layer registers.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/makerregistry.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "objects/builders/gatebase.h"
#include "objects/buildings/fenceline.h"
#include "objects/buildings/panelfence.h"

class Model;
class PropRecordList;
template <class T>
class PropTable;
class Shape;

// One part of a gate model whose name begins "gate": its name, its local
// matrix followed by its parent's, and its box in model space.
struct PanelGatePart {
  QString name;
  Matrix4 matrix;
  BoundingBox box;
};

// The leaves of a gate model.
struct PanelGateLeaves {
  // 0: no leaf part, the whole model swings; 1: "gate"; 2: "gate_l" and
  // "gate_r".
  int kind = 0;
  Matrix4 leaf;
  Matrix4 rightLeaf;
  // The leaf's box ("gate" or "gate_l"); not valid without a leaf.
  BoundingBox leafBox;
};

// The leaves among the model's "gate" parts, in tree order.
PanelGateLeaves FindPanelGateLeaves(const std::vector<PanelGatePart>& parts);

// The local matrix of a swinging leaf (or, for kind 0, of the whole
// model before its placement): scaled to the gate's width, turned by the
// angle (radians) about the hinge one scaled hinge offset in from the left
// edge (x = -width/2), and scaled back so that the leaf is not distorted.
// The right leaf of a pair turns the other way about the right edge.
Matrix4 PanelGateLeafSwing(const Matrix4& leaf, float width, float nativeWidth, float hingeOffset,
                           float angle, bool rightLeaf);

// What the gate needs of the rendering layer for its leaves.
class PanelGateLeafMaker {
 public:
  virtual ~PanelGateLeafMaker();
  // The model's parts whose names begin "gate", in tree order.
  virtual std::vector<PanelGatePart> FindGateParts(Model& model) = 0;
  // The named part's local matrix; nothing when the model has no such part.
  virtual void SetPartMatrix(Model& model, const QString& name, const Matrix4& matrix) = 0;
};

class PanelFenceGate : public LeafGate, public PanelFenceGateLink {
 public:
  static constexpr int kClassId = kClassPanelFenceGate;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropGroup = 3;
  static constexpr int kPropModel = 4;
  static constexpr int kPropWidth = 5;
  static constexpr int kPropOpenAngle = 6;
  static constexpr int kPropSwitchHingeSide = 7;

  // The model picker's "Edit Materials..." entry answers this value.
  static constexpr int kPartMaterialsOption = 8;
  // Above the panel fence's: the fence is read and updated first.
  static constexpr uint32_t kUpdatePriority = 0x13000000;

  static constexpr const char* kDefaultModel = "data\\panelfence\\gate\\Fence13 Gate1.qvm";
  static constexpr const char* kModelFolder = "data\\panelfence\\gate\\";

  PanelFenceGate(int id, uint32_t serial);
  // Leaves its fence.
  ~PanelFenceGate() override;

  int GetClassId() const override { return kClassId; }

  // ---- PanelFenceGateLink.

  Object& AsObject() override { return *this; }
  bool GetFenceAttachment(OutlineAttachment& out) const override;
  float GetGateWidth() const override { return width_; }
  void RefreshOnFence() override { Refresh(); }

  // ---- Set-up by the add tool.

  // Width (0: the model's own), open angle and hinge side, then the model.
  void Setup(const QString& path, float width, float openAngle, bool switchHingeSide);
  // Sets the gate into the attachment's panel fence; false (nothing
  // changed) when it names no live panel fence or the fence cannot place
  // the gate there.
  bool AttachToFence(const OutlineAttachment& attachment);
  static PropRecordList& ClassPropList();
  // The gate's own properties.
  static const PropTable<PanelFenceGate>& Props();

  // ---- Object operations.

  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  Model* GetModel() const override { return model_; }
  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  BoundingBox GetBounds() const override { return bounds_; }
  Object* GetHost() const override;
  void ReplaceModel(Model* model, const QString& newPath) override;
  // The placement on the fence (centring and fence matrix, no swing) is
  // the matrix. Slides along the fence to its point nearest the matrix's
  // translation.
  void SetMatrix(const Matrix4& matrix) override;
  bool SnapPoint(Point3& out, const Point3& point, int mode) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;
  void SetPartMaterials(const MaterialOverrides& list) override;
  void GetPartMaterials(MaterialOverrides& out) const override;
  // "Panel Gate" under "Building", named by the model, quantity 1.
  void AddToMaterialsList() override;

  // ---- The gate's own operations.

  // Takes the gate file (stored path form): a changed file drops the part
  // materials; the native width, the leaves and the hinge are measured
  // anew. With refresh the gate is placed again.
  void SetGateModel(const QString& path, bool refresh);
  // Places the model and its leaves on the fence.
  void PlaceOnFence();
  void SwingLeaves() override { PlaceOnFence(); }
  // Asks the fence to rebuild (outside an update) and places the gate.
  void UpdatePlacement() override;

  // ---- Fields.

  PanelFence* GetFence() const;
  bool IsHingeSwitched() const { return switchHingeSide_; }
  int GetLeafKind() const { return leaves_.kind; }
  float GetHingeOffset() const { return hingeOffset_; }
  using GateBase::HasPartMaterials;

 protected:
  // ---- The host: the panel fences of the scene.

  bool FindHostPoint(Object& candidate, const Point3& point, int snapMode, OutlineAttachment& found,
                     float& distance) override;
  bool AttachToHost(const OutlineAttachment& attachment) override {
    return AttachToFence(attachment);
  }
  void LeaveHost() override;

 private:
  void PlaceModel(const Matrix4& rootPart);
  void RefreshBounds();

  float hingeOffset_ = 0.0f;
  PanelGateLeaves leaves_;
  Matrix4 centring_;
  // root_ is the centring followed by the fence placement.
  BoundingBox bounds_;
};

using CreatorPanelFenceGate = ListedClassCreator<PanelFenceGate>;

ControlCreator* GetCreatorPanelFenceGate();
