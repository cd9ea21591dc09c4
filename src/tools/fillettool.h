#pragma once
// The corner tools of sub-object mode: FilletTool rounds the selected corner
// points of outlines ("Round Corners"), ChamferTool cuts them off with a
// straight bevel ("Bevel Corners").
//
// Points are selected as with the sub-object selection tool. A press on a
// selected point (or one that the press selects) followed by a horizontal
// drag sets the radius live on every object that owns a selected point:
// half a pixel per pixel to the right, rounded half away from zero. Already
// rounded corners next to a selected point change their radius by that
// amount; dragging left shrinks them. The release records one FilletCmd;
// Escape puts every outline back as it was at the press. Enter asks for an
// exact radius (or bevel size) that every selected corner takes.
//
// The fillet tool also shows the radius of every rounded corner and circle
// of the selected objects while automatic dimensions are on, and a press on
// the handle at the end of such a radius takes the arc's points, so that the
// drag changes that corner.
//
// If some selected object does not allow the change the tools only select
// points.

#include <QPoint>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/filletcmd.h"
#include "geometry/shape.h"
#include "tools/subobjecttool.h"

class ControlCreator;
class Object;
class RenderContext;

class FilletTool : public ToolOfKindWithHelp<SubSelectTool, kClassFilletTool, 1710, 647> {
 public:
  static constexpr int kCursor = 65;
  // A press within this many pixels of a radius handle (either way) takes
  // the handle.
  static constexpr int kHandleSlack = 10;
  // Update kind of the drag's steps (a resize).
  static constexpr int kDragUpdateKind = 4;

  FilletTool(int id, uint32_t serial);
  // Puts the outlines back when a drag is still open; shows the tangent
  // handles again.
  ~FilletTool() override;

  // ---- Control and Tool.
  void Draw(RenderContext* context) override;
  void Update() override;
  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  bool OnMouseMove(const QPoint& point) override;
  bool OnKeyDown(int key) override;
  void OnNotify(Control* sender, int code, void* data, int size) override;
  void Activate() override;
  void Cancel() override;
  bool IsDragging() override { return radiusDrag_; }
  void SetCursorOverSelected() override;
  void SetCursorOverUnselected() override { SetCursorOverSelected(); }

  // ---- The tool's own operations.

  // The index of the first arc record whose radius handle lies under the
  // client point, or -1.
  int PickArcHandle(const QPoint& point) const;
  // Collects the arc records of the selected objects again (fillet tool
  // with every selected object allowing the change only).
  void RefreshArcs();

  // ---- State, as tests read it.
  bool IsBevel() const { return bevel_; }
  bool IsAllowed() const { return allowed_; }
  bool IsRadiusDragging() const { return radiusDrag_; }
  float GetRadius() const { return radius_; }
  const std::vector<ArcRecord>& Arcs() const { return arcs_; }
  const std::vector<std::unique_ptr<ShapeBackup>>& Backups() const { return backups_; }
  const std::vector<AttachedPlacement>& Placements() const { return placements_; }

 protected:
  // The chamfer tool sets the bevel flag at its construction.
  bool bevel_ = false;

 private:
  // Backups of the objects of the current sub-selection and the placements
  // of their attached objects.
  bool MakeBackups();
  // Outlines and attached objects back as at the press; closes an open
  // drag. Backups and placements are dropped.
  void Restore();
  void ClearBackups();

  std::vector<std::unique_ptr<ShapeBackup>> backups_;
  std::vector<AttachedPlacement> placements_;
  // A radius drag has applied a step; the objects are inside the drag-long
  // update.
  bool radiusDrag_ = false;
  bool allowed_ = true;
  float radius_ = 0.0f;
  std::vector<ArcRecord> arcs_;
};

class ChamferTool : public ToolOfKindWithHelp<FilletTool, kClassChamferTool, 1711, 646> {
 public:
  static constexpr int kCursor = 66;

  ChamferTool(int id, uint32_t serial);

  void SetCursorOverSelected() override;
};

using CreatorFilletTool = ClassCreator<FilletTool>;
using CreatorChamferTool = ClassCreator<ChamferTool>;

// Appends the creators of the fillet and chamfer tools to the list the
// application registers.
void AppendFilletToolCreators(std::vector<ControlCreator*>& out);
