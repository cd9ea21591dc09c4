#pragma once
// Rounding and bevelling the selected corners of outline objects, and the
// undoable command that records one such change.
//
// The corner tools keep a copy of every edited object's outline as it was
// before the change (a ShapeBackup) and re-apply the change to that copy on
// every step, so that a drag never accumulates and undo gives back exactly
// the outline that was there. Objects attached to an edited object (stairs
// on a deck, for instance) are recorded with their placement at the same
// moment (an AttachedPlacement) and put back there whenever the command is
// applied or reverted.
//
// Objects and attached objects are named by ControlRef: an object deleted
// meanwhile is skipped, never touched through a stale pointer.

#include <memory>
#include <vector>

#include "core/cmd.h"
#include "core/control.h"
#include "core/subobjectcmds.h"

class Object;
class Shape;
struct ArcRecord;

// Command names: "Round Corners" and "Bevel Corners".
inline constexpr int kRoundCornersNameId = 1710;
inline constexpr int kBevelCornersNameId = 1711;

// Radii (and bevel sizes) whose size is below this leave an outline as the
// copy had it when the change is relative.
inline constexpr float kFilletNoChange = 0.00001f;

// Whether the object's outline may be rounded (bevel false) or bevelled.
bool CanRoundCorners(const Object& object, bool bevel);

// Copies the saved outline (curves, transform and point selection) into
// the object's outline and then, unless `relative` is set and the radius is
// below kFilletNoChange in size, rounds or bevels its selected corners:
// with `relative` an existing rounding next to a selected point changes its
// radius by `radius` and a plain selected corner takes |radius|; without
// it every such corner takes |radius|. Nothing for an object without an
// outline or one that does not allow the change.
void SetShapeFilleted(Object& object, const Shape& saved, float radius, bool relative, bool bevel);

// Appends one record per circle and per rounded corner of the object's
// outline (only when it can be rounded). The record of a rounded corner
// names the arc's three points: the middle one and its two neighbours.
void CollectObjectArcs(Object& object, std::vector<ArcRecord>& out);

// An object and a full copy of its outline as it was before the change.
struct ShapeBackup {
  explicit ShapeBackup(Object& object);
  ~ShapeBackup();
  ShapeBackup(const ShapeBackup&) = delete;
  ShapeBackup& operator=(const ShapeBackup&) = delete;

  // The object while it exists, else null.
  Object* GetObject() const;

  ControlRef object;
  std::unique_ptr<Shape> shape;
};

// An object attached to an edited object and its matrix at that moment.
using AttachedPlacement = AttachedTransform;

// Backups of the objects in order (each object once) and the placements of
// the objects attached to them.
void MakeShapeBackups(const std::vector<Object*>& objects,
                      std::vector<std::unique_ptr<ShapeBackup>>& backups,
                      std::vector<AttachedPlacement>& placements);

// Applies the change to every backed-up object from its copy (inside an
// update of the given kind) and puts every attached object back at its
// recorded placement.
void ApplyFillet(const std::vector<std::unique_ptr<ShapeBackup>>& backups,
                 const std::vector<AttachedPlacement>& placements, float radius, bool relative,
                 bool bevel, int updateKind);

class FilletCmd : public Cmd {
 public:
  // Update kind of the command's changes (data written by a command).
  static constexpr int kUpdateKind = 5;

  // Takes over the backups; copies the placements.
  FilletCmd(std::vector<std::unique_ptr<ShapeBackup>> backups,
            const std::vector<AttachedPlacement>& placements, float radius, bool relative,
            bool bevel);
  ~FilletCmd() override;

  // Apply with the command's radius and relative flag; the scene is marked
  // changed.
  void Do() override;
  // Apply with radius 0, relative: the saved outlines come back exactly.
  void Undo() override;

  // The change applied from the backups; redraws the view.
  void Apply(float radius, bool relative);

  float GetRadius() const { return radius_; }
  bool IsRelative() const { return relative_; }
  bool IsBevel() const { return bevel_; }
  const std::vector<std::unique_ptr<ShapeBackup>>& Backups() const { return backups_; }
  const std::vector<AttachedPlacement>& Placements() const { return placements_; }

 private:
  std::vector<std::unique_ptr<ShapeBackup>> backups_;
  std::vector<AttachedPlacement> placements_;
  float radius_;
  bool relative_;
  bool bevel_;
};
