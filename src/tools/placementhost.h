#pragma once
// The add tools whose object only exists attached to another object, its
// host: windows, doors and lights in a house wall (AddWallObjectTool and its
// members). Each shows a preview that takes the nearest position on a host
// under the cursor (tools/placement.h tells where); the preview is drawn,
// and a click adds it, only while it has a host.
//  - armed without preview (at the start, after a Ctrl-click) -> a preview
//    without host (cursor 83, not drawn) <-> a preview attached (cursor 19,
//    drawn) as the cursor moves -> added on a click while attached;
//  - pointing at empty sky leaves the preview where it was, still attached
//    when it was, and a click adds it there;
//  - a click while the preview has no host adds nothing and keeps the tool;
//  - the tool refuses to start when no host is visible or every host type
//    is hidden;
//  - a preview that was never added is destroyed with the tool.
// The preview is not in the scene's object list: the tool draws it.

#include <QPoint>
#include <cstdint>
#include <vector>

#include "core/control.h"
#include "core/creator.h"
#include "geometry/point.h"
#include "tools/createtool.h"

class ControlCreator;
class Object;
class RenderContext;

class HostPlacementTool : public CreateTool {
 public:
  // The cursor while the preview has no host.
  static constexpr int kCursorNoHost = 83;
  // The update kind the preview stays in while it follows the cursor.
  static constexpr int kPreviewUpdateKind = 5;

  HostPlacementTool(int id, uint32_t serial);
  // Ends the update of a preview that was never added and destroys it
  // (not while the application shuts down).
  ~HostPlacementTool() override;

  // ---- Control and Tool.

  // The preview while it has a host, then the help text and the tool base.
  void Draw(RenderContext* context) override;
  // Unless the navigation took the press: the preview follows the click
  // and is added when it has a host. Always handled.
  bool OnLButtonDown(const QPoint& point) override;
  // Unless the navigation took the move: the preview follows the cursor.
  bool OnMouseMove(const QPoint& point) override;
  // The start checks, then the host check.
  void Activate() override;
  // 19 while the preview has a host, else 83.
  void SetCursor() override;
  // The generic panel over the created type's default list.
  void ShowOptions() override;

  // ---- The protocol.

  // Nothing unless armed; creates the preview when there is none, sets it
  // up and lets it find its host under the client point, then shows by the
  // cursor whether it found one.
  void UpdatePreview(const QPoint& point);
  // Nothing when a preview exists; otherwise creates an object of the
  // created type as the preview, begins its update and places it (before
  // the update begins, for the members that ask so).
  virtual void CreatePreview();
  // Sets the preview up from the default list (run on every move, so that
  // changes in the options show at once); nothing without a preview.
  virtual void SetupPreview(Object& preview) = 0;
  // Whether the set-up and the host search of a new preview run before its
  // update begins rather than after it.
  virtual bool PlacesBeforeUpdate() const { return false; }
  // The class the pick looks for, and the classes and name string ids of
  // the start check.
  virtual int GetHostClassId() const = 0;
  virtual std::vector<int> GetHostCheckClassIds() const { return {GetHostClassId()}; }
  virtual std::vector<int> GetHostCheckNameIds() const = 0;
  // 2, or 1 to leave objects hidden by their flag out of the pick.
  virtual int GetHostPickKind() const { return 2; }
  // Moves the preview to the host under the client point (see
  // tools/placement.h); nothing without a view or a preview.
  void TrackHost(const QPoint& point);

  // Its selection is saved and its start was not refused.
  bool IsArmed() const;
  Object* GetPreview() const { return preview_; }

 protected:
  Object* preview_ = nullptr;
  ControlRef previewRef_;

 private:
  // The set-up, then the host search at the last point of UpdatePreview.
  void PlacePreview();

  QPoint trackPoint_;
};

// The wall objects (windows, doors, house lights): hosted by houses, set up
// at the origin from the type's defaults (model and elevation) and placed
// on the nearest wall.
class AddWallObjectTool : public HostPlacementTool {
 public:
  static constexpr int kClassId = kClassAddWallObjectTool;
  // "House".
  static constexpr int kHostNameId = 6454;

  AddWallObjectTool(int id, uint32_t serial);

  int GetClassId() const override { return kClassId; }
  bool PlacesBeforeUpdate() const override { return true; }
  int GetHostClassId() const override { return kClassBuilding; }
  std::vector<int> GetHostCheckNameIds() const override { return {kHostNameId}; }
  void SetupPreview(Object& preview) override;
};

class AddWindowTool : public ToolOfKind<AddWallObjectTool, kClassAddWindowTool, 1540> {
 public:

  AddWindowTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
};

using CreatorAddWindowTool = ClassCreator<AddWindowTool>;

class AddBuildingLightTool
    : public ToolOfKind<AddWallObjectTool, kClassAddBuildingLightTool, 1503> {
 public:

  AddBuildingLightTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
};

using CreatorAddBuildingLightTool = ClassCreator<AddBuildingLightTool>;

void AppendHostPlacementToolCreators(std::vector<ControlCreator*>& out);
