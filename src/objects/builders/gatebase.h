#pragma once
// GateBase: what the library models set into a host's line share: the
// fence gate and the panel-fence gate (set into a fence's line) and the
// wall object (set into a building's wall; the base of Door and Window).
// Each shows one model of the accessories' model maker
// (objects/general/accessory.h), named by its stored path, stays attached
// to a point of its host's outline (OutlineAttachment) and is placed by one
// root matrix. The panel-fence gate and the wall object may also override
// the materials of the model's parts.
//
// LeafGate beside it is what the two fence gates share: a width, the
// native width of the model, leaves that swing open by an angle about
// their hinges and a hinge side, with the property-table rows of those
// fields. The ids are the class's own (T::kProp...), the keys the ones
// both gates save them under. What a file without the key gives differs
// between them, so each table adds its own Missing() to these rows.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/object.h"
#include "core/proptable.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "objects/builders/partmaterials.h"
#include "objects/general/wallhost.h"

class AccessoryMaterials;
class AccessoryModelMaker;
class Model;
class PersistStream;
struct PropRecord;

class GateBase : public Object {
 public:
  // The object may receive and cast shadows.
  GateBase(int id, uint32_t serial);
  // Lets go of the part materials, then of the model.
  ~GateBase() override;

  const QString& GetPath() const { return path_; }
  const OutlineAttachment& GetAttachment() const { return attachment_; }

  // ---- Object.

  void AddToRenderBatch(RenderBatch& batch) override;
  // The model, when it is there and the pick accepts the object.
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  void CollectResources(std::vector<Resource*>& list) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  int CountConvertible() const override { return 1; }
  bool IsValid() const override { return IsAttached(); }
  void GetAssetName(QString& out) const override { out = path_; }
  Matrix4 GetMatrix() const override { return root_; }
  Point3 GetAttachPoint() const override { return root_.GetTranslation(); }
  bool ShowsRotateHandle() const override { return false; }
  // Attaches to the candidate (every object of the scene for null) whose
  // host point scores lowest, below the largest distance.
  void AttachTo(const Point3& point, int snapMode, float maxDistance,
                const std::vector<Object*>* candidates) override;
  // Leaves the host; the position along the segment stays.
  void Detach() override;
  // Coming back into the scene (an undone delete): attaches to the stored
  // host again.
  void AddToIndex() override;
  // Leaves the host's list; the attachment is kept for a return.
  void RemoveFromIndex() override;

  // The options group that heads the panel of the class.
  static PropRecord OptionsGroupRecord(const QString& className);
  // The model picker of a library folder.
  static PropRecord LibraryModelRecord(const QString& path, const QString& folder,
                                       const QString& category, int classId, int param);

 protected:
  // The registered maker when it is the one the model came from.
  AccessoryModelMaker* Maker() const;
  // A new instance of the stored path from the registered maker, taken
  // before the old one is let go, so that a model shared with the old one
  // stays loaded. Returns the maker (null without one).
  AccessoryModelMaker* TakeModel(const QString& stored);
  void ReleaseModel();
  // The model's pick.
  void PickModel(PickContext& context);

  // The part materials: the list, made when there is none yet (null
  // without a maker); whether it holds any.
  AccessoryMaterials* Overrides() const;
  bool HasPartMaterials() const;
  // The model while its maker is still the registered one, else null.
  Model* LiveModel() const;
  // Takes the changes of the list; false (nothing taken) without a model.
  // The caller takes its model again to show them.
  bool TakePartMaterials(const MaterialOverrides& list);
  void CopyPartMaterials(MaterialOverrides& out) const;
  // "CustMats" and the list, when it holds any.
  void SavePartMaterials(PersistStream& stream) const;
  // The list stored after "CustMats": true when it fits the model (the
  // caller takes its model again), else the list is emptied.
  bool LoadPartMaterials(PersistStream& stream);

  // The stored host as the control this load created for it; none when
  // the file has no such control.
  static void ResolveLoadedHost(PersistStream& stream, OutlineAttachment& stored);
  // The matrix's translation, the origin when it is not finite.
  static Point3 FiniteTranslation(const Matrix4& matrix);

  // ---- What the classes say of their hosts.

  // The point of the candidate's line nearest the point and its score (a
  // distance); false when the candidate is no host of the class or has no
  // such point.
  virtual bool FindHostPoint(Object& candidate, const Point3& point, int snapMode,
                             OutlineAttachment& found, float& score) = 0;
  // Takes the attachment's host and place; false when it cannot.
  virtual bool AttachToHost(const OutlineAttachment& attachment) = 0;
  // Leaves the host's list.
  virtual void LeaveHost() = 0;

  QString path_;
  Model* model_ = nullptr;
  AccessoryModelMaker* maker_ = nullptr;  // where model_ came from
  PartMaterials overrides_;
  OutlineAttachment attachment_;
  Matrix4 root_;
};

class LeafGate : public GateBase {
 public:
  // The Width property's range and slider, the open angle's range.
  static constexpr float kMinWidth = 12.0f;
  static constexpr float kMaxWidth = 360.0f;
  static constexpr float kSliderMaxWidth = 240.0f;
  static constexpr float kMaxOpenAngle = 160.0f;

  using GateBase::GateBase;

  float GetWidth() const { return width_; }
  float GetNativeWidth() const { return nativeWidth_; }
  float GetOpenAngle() const { return openAngle_; }

  // Turns the leaves by the open angle about their hinges.
  virtual void SwingLeaves() = 0;
  // Placed on the host at the attachment with the leaves swung; the host
  // is asked to cut the opening anew.
  virtual void UpdatePlacement() = 0;
  // UpdatePlacement while the host is live.
  void Refresh() {
    if (GetHost()) UpdatePlacement();
  }

  // The base decrement, then placed again.
  int EndUpdate() override;
  bool ShowsScaleHandle() const override { return false; }
  // Mirrored on its own: the hinge changes side and the gate goes back to
  // the host point nearest its mirrored position.
  void BakeTransform(const Matrix4& matrix) override;
  // The host was mirrored: the leaves open the other way.
  void Flip() override;

  template <class T>
  struct Rows {
    using Row = PropRow<T>;
    // The width within its range, held as the hold says; placed again.
    static Row Width(double def, PropHold hold, bool inDefaults) {
      const PropPanel panel =
          PropPanel::Number(kWidthLabelId, ValueKind::Length).Sliders(kMinWidth, kSliderMaxWidth);
      return Row::Field(T::kPropWidth, "Width", static_cast<float T::*>(&LeafGate::width_), def)
          .Limits({kMinWidth, kMaxWidth, hold})
          .Panel(inDefaults ? panel : panel.ObjectOnly())
          .Changed([](T& gate) { gate.UpdatePlacement(); });
    }
    // The swing moves the leaves only.
    static Row OpenAngle(PropHold hold) {
      return Row::Field(T::kPropOpenAngle, "OpenAngle",
                        static_cast<float T::*>(&LeafGate::openAngle_))
          .Limits({-kMaxOpenAngle, kMaxOpenAngle, hold})
          .Panel(PropPanel::Number(kOpenAngleLabelId, ValueKind::Angle)
                     .Sliders(-kMaxOpenAngle, kMaxOpenAngle))
          .Changed(Swing);
    }
    static Row SwitchHingeSide() {
      return Row::Field(T::kPropSwitchHingeSide, "SwitchHingeSide",
                        static_cast<bool T::*>(&LeafGate::switchHingeSide_))
          .Panel(PropPanel::Check(kSwitchHingeLabelId))
          .Changed(Swing);
    }

   private:
    static void Swing(T& gate) {
      gate.SwingLeaves();
      gate.UpdateIndex();
    }
  };

 protected:
  // String ids of the rows' labels.
  static constexpr int kWidthLabelId = 6425;        // "Width"
  static constexpr int kOpenAngleLabelId = 6337;    // "Open angle"
  static constexpr int kSwitchHingeLabelId = 6394;  // "Switch hinge side"

  float width_ = 0.0f;
  float nativeWidth_ = 1.0f;
  float openAngle_ = 0.0f;
  bool switchHingeSide_ = false;
};
