/*
 * Every change runs through one path: ApplyFillet has SetShapeFilleted restore each object's saved
 * outline and cut its corners afresh, then puts the attached objects back. MakeShapeBackups has to
 * run before the first change, since whatever outline it finds becomes the state undo returns to.
 * FilletCmd keeps those backups and goes both ways with them: Do passes its own radius, Undo a
 * relative zero that ends after the restore. CollectObjectArcs stands apart and only reads an
 * outline.
 */
#include "core/filletcmd.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/object.h"
#include "geometry/curve.h"
#include "geometry/shape.h"

namespace {

bool Contains(const std::vector<Object*>& list, const Object* object) {
  return std::find(list.begin(), list.end(), object) != list.end();
}

}  // namespace

bool CanRoundCorners(const Object& object, bool bevel) {
  return bevel ? object.CanChamfer() : object.CanFillet();
}

void SetShapeFilleted(Object& object, const Shape& saved, float radius, bool relative,
                      bool bevel) {
  Shape* own = object.GetShape();
  if (!own || !CanRoundCorners(object, bevel)) return;
  // When the caller passes the object's own outline as the saved one, there is nothing to restore
  // and the corners are cut in place.
  if (own != &saved) {
    CurveList copies;
    // SetCurves gets a separate copy, so the saved curves stay intact for the next step: a
    // relative 2 and then 3 on a rounding of 10 gives 12 and then 13, not 15.
    CopyCurves(copies, saved.curves);
    own->xform = saved.xform;
    own->SetCurves(copies);
    // The corners to change are the selected ones of the copy.
    own->selection = saved.selection;
  }
  // Tested only after the restore, because undo relies on the outline being put back before this
  // return. An absolute radius of 0 does not stop here.
  if (relative && std::fabs(radius) < kFilletNoChange) return;
  object.FilletCorners(radius, relative, bevel, -1);
}

void CollectObjectArcs(Object& object, std::vector<ArcRecord>& out) {
  const Shape* shape = object.GetShape();
  if (!shape || !object.CanFillet()) return;
  // The list may already hold other objects' records; only those appended from here on are
  // completed.
  const size_t first = out.size();
  shape->CollectArcs(&object, out);
  for (size_t i = first; i < out.size(); ++i) {
    ArcRecord& record = out[i];
    // A circle already names all its points.
    if (record.ids.size() != 1) continue;
    const int32_t previous = shape->PrevPointId(record.id);
    const int32_t next = shape->NextPointId(record.id);
    std::vector<int32_t> ids;
    if (previous != -1) ids.push_back(previous);
    ids.push_back(record.id);
    // Point 7 between 6 and 8 becomes 6, 7, 8. A missing neighbour (-1) is left out, and one that
    // is both previous and next is listed once.
    if (next != -1 && next != previous) ids.push_back(next);
    record.ids = std::move(ids);
  }
}

// ---- Backups.

ShapeBackup::ShapeBackup(Object& target) : object(&target), shape(std::make_unique<Shape>()) {
  if (const Shape* own = target.GetShape()) shape->CopyFrom(*own, own->shapeId);
}

// Defined here, where Shape is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
ShapeBackup::~ShapeBackup() = default;

Object* ShapeBackup::GetObject() const { return object.GetObject<Object>(); }

void MakeShapeBackups(const std::vector<Object*>& objects,
                      std::vector<std::unique_ptr<ShapeBackup>>& backups,
                      std::vector<AttachedPlacement>& placements) {
  backups.clear();
  placements.clear();
  std::vector<Object*> done;
  for (Object* object : objects) {
    if (!object || !object->GetShape() || Contains(done, object)) continue;
    done.push_back(object);
    backups.push_back(std::make_unique<ShapeBackup>(*object));
  }
  for (Object* host : done) {
    for (AttachedPlacement& placement : CollectAttachedTransforms(*host, -1)) {
      // Each attached object once, and never an edited object itself.
      const bool known = std::any_of(placements.begin(), placements.end(),
                                     [&placement](const AttachedPlacement& other) {
                                       return other.object == placement.object;
                                     });
      if (!known && placement.object != ControlRef(host)) placements.push_back(placement);
    }
  }
}

void ApplyFillet(const std::vector<std::unique_ptr<ShapeBackup>>& backups,
                 const std::vector<AttachedPlacement>& placements, float radius, bool relative,
                 bool bevel, int updateKind) {
  for (const auto& backup : backups) {
    Object* object = backup ? backup->GetObject() : nullptr;
    if (!object) continue;
    object->BeginUpdate(updateKind);
    SetShapeFilleted(*object, *backup->shape, radius, relative, bevel);
    object->EndUpdate();
  }
  // Comes after the last EndUpdate, so the recorded placements override any shift the outline
  // changes caused.
  RestoreAttachedTransforms(placements);
}

// ---- The command.

FilletCmd::FilletCmd(std::vector<std::unique_ptr<ShapeBackup>> backups,
                     const std::vector<AttachedPlacement>& placements, float radius,
                     bool relative, bool bevel)
    : Cmd(bevel ? kBevelCornersNameId : kRoundCornersNameId),
      backups_(std::move(backups)),
      placements_(placements),
      radius_(radius),
      relative_(relative),
      bevel_(bevel) {}

FilletCmd::~FilletCmd() = default;

void FilletCmd::Apply(float radius, bool relative) {
  ApplyFillet(backups_, placements_, radius, relative, bevel_, kUpdateKind);
  if (CmdScene* scene = GetCmdScene()) scene->SetRedraw();
}

void FilletCmd::Do() {
  Apply(radius_, relative_);
  if (CmdScene* scene = GetCmdScene()) scene->MarkChanged();
}

void FilletCmd::Undo() {
  // The relative flag is fixed to true rather than taken from relative_: with false, the zero
  // radius would go on to FilletCorners.
  Apply(0.0f, true);
  if (CmdScene* scene = GetCmdScene()) scene->MarkChanged();
}
