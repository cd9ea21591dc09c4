#pragma once
// The curb ramp: a place on a sidewalk, a curb or a road edge where the
// band is cut and ramps down to the road. The ramp holds only its host, its
// place on the host's path (PathAttachment) and its width; the host's mesh
// builder leaves the gap and builds the ramp surface from the spans its
// ramp manager lists (curbrampmgr.h).
//
// The ramp shows itself as a selection rectangle in the plan and, while it
// is being moved, as a highlighted line along the stretch of path it
// covers. Moving it slides it along its own host; it never jumps to
// another one. A ramp whose host went away keeps its last outline and no
// longer rebuilds; loaded again it attaches to the nearest sidewalk, curb
// or road, and it is dropped when there is none.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/paving/curbrampmgr.h"

template <class T>
class PropTable;

class CurbRamp : public Object {
 public:
  static constexpr int kClassId = kClassCurbRamp;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropWidth = 4;

  static constexpr int kVersion = 100;
  static constexpr float kDefaultWidth = 120.0f;
  static constexpr float kMinWidth = 24.0f;
  static constexpr float kMaxWidth = 720.0f;
  static constexpr float kSliderMaxWidth = 360.0f;
  static constexpr uint32_t kUpdatePriority = 0x11000000u;
  // The highlighted line of a ramp being moved.
  static constexpr float kHighlightWidth = 6.0f;
  static constexpr uint32_t kHighlightColour = 0xFF288CFFu;

  CurbRamp(int id, uint32_t serial);
  // Leaves its host's list.
  ~CurbRamp() override;

  // ---- Set-up and placement.

  // The add tool's set-up: the width of the class's default list.
  void InitDefaults();
  // The place is found again by position at the next rebuild.
  void ResetPointId() { attachment_.pointId = -1; }
  // The attachment while the ramp is attached, else null.
  const PathAttachment* GetAttachment() const;
  // The place on the host's path nearest to the ramp's position, within
  // 0.5; false without a manager or without such a place.
  bool FindPointOnHost(Object* host, PathAttachment& out);
  // Takes the record's host and place and registers with its manager;
  // nothing when the record's host has no manager.
  void SetAttachment(const PathAttachment& record);
  // Back to the place on its own host nearest to the position.
  void ReattachToHost();
  // The place resolved on the host's path as it is now, the outline and the
  // edge built; outside an update the host is asked to rebuild its band.
  void Rebuild();
  // The edge drawn as a highlighted line (when flag is set and there is a
  // host).
  void DrawHighlight(RenderContext& context, bool flag);
  // Width, matrix, outline, edge and bounds; not the attachment.
  CurbRamp& operator=(const CurbRamp& other);

  // ---- Object.

  int GetClassId() const override { return kClassId; }
  // Queues the highlighted edge while the ramp is being moved.
  void Draw(RenderContext* context) override;
  // Rebuilds when the ground under it changed.
  void Update() override;
  // The Object keys, "Version", "Width", then the attachment.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // The deferred highlight.
  void DrawFootprint(RenderContext& context) override;
  // Only the selecting pick: the ground point inside the outline, or the
  // host's own parts over the ramp.
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  BoundingBox GetBounds() const override { return bounds_; }
  // Coming back into the scene (undo of a deletion): registers again.
  void AddToIndex() override;
  // Leaves the host's list; the attachment is kept for a return.
  void RemoveFromIndex() override;
  // Attaches to the nearest of the candidates (every sidewalk and curb,
  // then every road, for null) when nearer than maxDistance.
  void AttachTo(const Point3& point, int snapKinds, float maxDistance,
                const std::vector<Object*>* candidates) override;
  void Detach() override;
  Point3 GetAttachPoint() const override { return attachment_.position; }
  bool IsValid() const override { return IsAttached(); }
  Object* GetHost() const override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  int EndUpdate() override;
  void GetCenter(Point3& out) const override { out = attachment_.position; }
  Matrix4 GetMatrix() const override { return matrix_; }
  // Slides along the host to the place nearest to the matrix's position.
  void SetMatrix(const Matrix4& matrix) override;
  bool ShowsScaleHandle() const override { return false; }
  bool ShowsRotateHandle() const override { return false; }
  bool SnapPoint(Point3& out, const Point3& point, int mode) override;
  void BakeTransform(const Matrix4& matrix) override;
  // To the mirrored place on its segment.
  void Flip() override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // ---- Fields.

  float GetWidth() const { return width_; }
  const PathAttachment& GetPlace() const { return attachment_; }
  const Polyline& GetOutline() const { return outline_; }
  const Polyline& GetEdge() const { return edge_; }
  // The manager of the host while the host resolves, else null.
  CurbRampMgrBase* GetHostManager() const;

  // "Add Curb Ramp", the options group and Width 120.
  static PropRecordList& ClassPropList();
  // The ramp's own properties.
  static const PropTable<CurbRamp>& Props();

 private:
  PathAttachment attachment_;
  Matrix4 matrix_;
  float width_ = 0.0f;
  Polyline outline_;
  Polyline edge_;
  BoundingBox bounds_;
};

using CreatorCurbRamp = ListedClassCreator<CurbRamp>;

ControlCreator* GetCreatorCurbRamp();
