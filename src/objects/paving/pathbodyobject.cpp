/*
 * Keeps one drawn path as the source of an object's shape and position and turns changes to it
 * into rebuilds. Moves, ended updates, mirrors, ground changes and accepted property edits first
 * change the state and then call the derived class's Rebuild, which works from the path. The
 * path's property records are matched by the key set given at construction. Length, bounds and
 * picking read the outline as it was last computed, so a path edit has to be followed by a
 * rebuild.
 */
#include "objects/paving/pathbodyobject.h"

#include "core/persist.h"
#include "geometry/matrix4.h"
#include "geometry/polyline.h"
#include "objects/paving/pavingprops.h"
#include "util/appservices.h"
#include "util/units.h"

namespace {

constexpr const char* kCurveItems = "Curve type,Line,Spline,Bezier,Bezier Corner";

PropRecord EditPointsRecord(int id) {
  return PropRecord(id, QStringLiteral("Edit Points"), kUIToggle, QString(), QString());
}

}  // namespace

PathObject::PathObject(int id, uint32_t serial, const char* modelKind, uint32_t groundMark,
                       const PathKeys& keys)
    : Object(id, serial),
      path_(std::make_unique<Shape>(0)),
      modelKind_(modelKind),
      modelNumber_(GetAppServices()->NextRunningNumber()),
      groundMark_(groundMark),
      keys_(keys) {
  // Set again after each copy or load, because IsClosed looks at the first curve only.
  path_->SetMultiCurve(false);
}

PathObject::~PathObject() = default;

// A path without curves counts as open.
bool PathObject::IsClosed() const { return !path_->curves.empty() && path_->curves[0]->closed; }

QString PathObject::GetModelName() const {
  return QString::fromLatin1(modelKind_) + QString::number(modelNumber_);
}

void PathObject::SetMatrix(const Matrix4& matrix) {
  path_->xform = matrix;
  Rebuild();
}

// The base ends its update first, so that Rebuild no longer finds the object in the update just
// ended. The base's count is passed on unchanged.
int PathObject::EndUpdate() {
  const int count = Object::EndUpdate();
  Rebuild();
  return count;
}

void PathObject::Update() {
  if (HasFlags(groundMark_)) Rebuild();
}

void PathObject::CopyPath(const Shape& shape) {
  path_->CopyFrom(shape, 0);
  path_->SetMultiCurve(false);
}

void PathObject::ReadPath(PersistStream& stream) {
  path_->Load(stream);
  path_->SetMultiCurve(false);
}

void PathObject::PickPath(PickContext& context) {
  Point3 onPath;
  int segment = 0;
  // 64 is the square of 8 pixels.
  const float distance = path_->outline.PickDistance(context, onPath, segment, 64.0f);
  // A miss comes back as kFarValue or more. A hit is reported with a straight-up normal.
  if (distance < kFarValue)
    context.ReportHit(this, onPath, Point3(0.0f, 1.0f, 0.0f), distance, 0, 0);
}

// The flag and the curves both change before the single rebuild. Flipping afterwards would leave
// the body on the old side until something else rebuilt it.
void PathObject::BakeSwitchingSides(const Matrix4& matrix, bool& switchSides, bool flip) {
  if (flip) switchSides = !switchSides;
  Object::BakeTransform(matrix);
  Rebuild();
}

float PathObject::OutlineLength() const {
  return PolylineLengthOf(path_->outline.points, IsClosed());
}

BoundingBox PathObject::OutlineBounds() const {
  BoundingBox box;
  box.Clear();
  for (const Point3& p : path_->outline.points) box.Extend(p);
  return box;
}

// ---- Properties.

void PathObject::AddClassPathRecords(PropRecordList& list, const PathKeys& keys, int curveKind) {
  // All three keys must be real ids, as no record is left out for kNoKey.
  list.Add(EditPointsRecord(keys.editPoints));
  list.Add(PropRecord::InitText(keys.shapeOptions, kUIShapeOptions, QString()));
  list.Add(PropRecord::InitIndex(keys.curveType, curveKind, kUICurveType,
                                 QString::fromLatin1(kCurveItems), QString(), 0));
}

void PathObject::AddPathRecords(PropRecordList& list) const {
  list.Add(EditPointsRecord(keys_.editPoints));
  list.Add(PropRecord::InitText(keys_.shapeOptions, kUIShapeOptions, QString()));
  list.Add(PropRecord::InitIndex(keys_.curveType, path_->GetCommonPointKind(), kUICurveType,
                                 QString::fromLatin1(kCurveItems), QStringLiteral("1"), 0));
}

PropRecord PathObject::ClosedRecord() const {
  return paving::Checkbox(keys_.closed, IsClosed(), QStringLiteral("Closed"));
}

void PathObject::AddLengthInfo(PropRecordList& list, int groupId, const QString& groupLabel,
                               const QString& kind, int lengthId,
                               const QString& lengthLabel) const {
  list.Add(paving::Group(groupId, groupLabel, false, kind));
  list.Add(PropRecord(lengthId, FormatValue(ValueKind::Length, path_->outline.GetLength(), 0),
                      kUIStatic, lengthLabel, QString()));
}

bool PathObject::SetPathProp(int propertyId, const QString& text, const BlobList* blocks) {
  // Absent keys hold kNoKey too. Without this test an id of -1 would match the missing closed key
  // of an open-only object such as the guardrail and close its path.
  if (propertyId == kNoKey) return false;
  if (propertyId == keys_.closed) {
    path_->SetClosed(paving::ParsedFlag(text), false);
  } else if (propertyId == keys_.curveType) {
    ShapeUndoData undo;
    // A refused text still returns true, since the key was recognised, but skips the rebuild
    // because the path is unchanged.
    if (!path_->SetPointKindText(text, paving::UndoOf(blocks, undo))) return true;
  } else {
    return false;
  }
  Rebuild();
  return true;
}

bool PathObject::GetPathProp(int propertyId, QString& out, BlobList* blocks) const {
  if (propertyId == kNoKey) return false;
  if (propertyId == keys_.closed) {
    out = PropIntText(IsClosed() ? 1 : 0);
  } else if (propertyId == keys_.curveType) {
    // The undo block goes out beside the text, so that a later SetPathProp given the same blocks
    // can hand it back to the path.
    ShapeUndoData undo;
    path_->GetPointKindText(out, undo);
    paving::StoreUndo(blocks, undo);
  } else {
    return false;
  }
  return true;
}
