#pragma once
// The add tools that place one object with one click, showing the new
// object itself under the cursor before it is added.
//
// PreviewPlacementTool is what they share:
//  - while the tool is armed (its selection is saved: from the start, and
//    again after an addition made with Ctrl held) every mouse move picks the
//    point under the cursor and the preview follows it. The first move
//    creates the preview through the control table, sets it up at the point
//    and leaves it in an open update; later moves set it up again at the new
//    point;
//  - the preview is not in the scene's object list: the tool draws it.
//    Members whose preview the scene should draw like any object of its
//    kind (the accessories) keep it in the list instead: queued when it is
//    made, taken out with an immediate flush before it is added or
//    destroyed;
//  - a left click places the preview at the click point, ends its update
//    and adds it as one undoable step; the tool then forgets it. A click of
//    a tool that is not armed (it has just added its object and waits to be
//    replaced) does nothing;
//  - a tool that ends before its preview was added destroys the preview:
//    nothing of it remains in the design or in the undo history.
//
// The members: the plan symbol and the plan text tools, and the accessory
// tool. The text tool asks for the text after the click; the object is
// added whether the question was answered or cancelled.

#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/control.h"
#include "core/creator.h"
#include "geometry/point.h"
#include "tools/createtool.h"

class ControlCreator;
class Object;
class RenderContext;

class PreviewPlacementTool : public CreateTool {
 public:
  // The snap kinds of the cursor pick (every kind but the arc kind) and
  // the pick kind handed to the view.
  static constexpr int kPickSnapKinds = -65;
  static constexpr int kPickKind = 2;
  // The update kind the preview stays in while it follows the cursor.
  static constexpr int kPreviewUpdateKind = 5;

  PreviewPlacementTool(int id, uint32_t serial);
  // Ends the update of a preview that was never added and destroys it
  // (not while the application shuts down).
  ~PreviewPlacementTool() override;

  // ---- Control and Tool.

  // The preview (its own drawing), then the help text and the tool base.
  void Draw(RenderContext* context) override;
  // Unless the navigation took the press: places the preview at the click
  // and, when there is one, adds it. Always handled.
  bool OnLButtonDown(const QPoint& point) override;
  // Unless the navigation took the move: the preview follows the cursor.
  bool OnMouseMove(const QPoint& point) override;
  // The generic panel over the created type's default list.
  void ShowOptions() override;

  // ---- The protocol.

  // Nothing unless armed; picks the point under the client position and
  // places the preview there, creating it (built once, then left open for
  // changes, unless BuildsNewPreviewOnce says no) when there is none.
  virtual void UpdatePreview(const QPoint& point);
  // Nothing when a preview exists; otherwise creates an object of the
  // created type as the preview, places it at the point and begins its
  // update.
  virtual void CreatePreview(const Point3& point);
  // Sets the preview up at the point from the default list; nothing
  // without a preview.
  virtual void PlacePreview(const Point3& point) = 0;
  // The pick mask handed to the view's point pick (0: the ground plane).
  virtual uint32_t GetPickFlags() const { return 0; }
  // Between the end of the preview's update and its addition (the text
  // tool asks for the text here).
  virtual void BeforeAdd(Object& preview) {}
  // The preview lives in the scene's object list while it exists (the
  // scene draws it) rather than being drawn by the tool.
  virtual bool KeepsPreviewInScene() const { return false; }
  // A new preview's update is ended once (building it whole) and begun
  // again; false leaves it in the update it was made in.
  virtual bool BuildsNewPreviewOnce() const { return true; }

  // The tool places previews: its selection is saved and its start was
  // not refused.
  bool IsArmed() const;
  // The object under the cursor that is not added yet, or null.
  Object* GetPreview() const;
  // The last point picked for the preview.
  const Point3& GetCurrentPoint() const { return current_; }

 protected:
  Object* preview_ = nullptr;
  // The preview's reference: the destructor touches only a preview that
  // is still live.
  ControlRef previewRef_;
  Point3 current_{0.0f, 0.0f, 0.0f};

 private:
  // Hands the preview to the undo history as the tool's command.
  void AddPreview();
  // Takes a preview that lives in the scene list out of it at once.
  void DetachPreview(Object& preview);
  // Drops the reference to a preview that went with the design meanwhile
  // (a new design emptied the list): the next move makes a fresh one.
  void ForgetLostPreview();

  // The preview was queued into the scene list.
  bool previewInScene_ = false;
};

// Places a plan symbol: the symbol file, angle, transparency and the
// keep-proportions option of the symbol defaults, at its natural size.
class AddCadSymbolTool : public ToolOfKind<PreviewPlacementTool, kClassAddCadSymbolTool, 1587> {
 public:

  AddCadSymbolTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  void PlacePreview(const Point3& point) override;
};

// Places a plan text from the text defaults; after the click the text
// dialog offers the preview's text, and OK replaces it.
class AddCadTextTool : public ToolOfKind<PreviewPlacementTool, kClassAddCadTextTool, 1590> {
 public:

  AddCadTextTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  void PlacePreview(const Point3& point) override;
  void BeforeAdd(Object& preview) override;
};

// Places one library model per click: the model, elevation and
// align-to-terrain option of the accessory defaults, at the model's own size
// with no turn. The preview stays in the scene list, so the scene draws it
// like any accessory, and it sits on the walkable and paved surfaces under
// the cursor (decks, stairs, patios, pools), else on the ground plane.
// Every move asks the scene for its deferred rebuild, so that the rebuild
// waits while the cursor keeps moving.
class AddAccessoryTool : public ToolOfKind<PreviewPlacementTool, kClassAddAccessoryTool, 1500> {
 public:
  // Walkable and paved surfaces, objects flagged as placement surfaces.
  static constexpr uint32_t kPickFlags = 0x40000;

  AddAccessoryTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  uint32_t GetPickFlags() const override { return kPickFlags; }
  bool KeepsPreviewInScene() const override { return true; }
  void UpdatePreview(const QPoint& point) override;
  void PlacePreview(const Point3& point) override;
};

using CreatorAddCadSymbolTool = ClassCreator<AddCadSymbolTool>;
using CreatorAddAccessoryTool = ClassCreator<AddAccessoryTool>;
using CreatorAddCadTextTool = ClassCreator<AddCadTextTool>;

void AppendPlacementToolCreators(std::vector<ControlCreator*>& out);
