#pragma once
// SelectTool: selects whole objects in the main view.
//
// A click picks the object under the cursor; repeated clicks where several
// objects overlap cycle through them from near to far and back. Shift adds
// the object under the cursor to the selection, or takes it out when all
// objects there are selected already. A drag of more than kDragThreshold
// pixels draws a rubber band that selects every object lying wholly inside
// it (with Shift: in addition to the selection). Hovering highlights the
// object a click would select and explains on the help bar why a locked
// object cannot be selected.
//
// Every gesture that changes the selection is recorded as one undoable
// selection command at the release; a gesture that leaves the selection as
// it was records nothing, and Escape (or a lost capture) abandons the
// gesture without touching the selection.
//
// The transform tools (move, offset, rotate, scale) derive from this class
// and reuse its press, band and release handling.
//
// The rubber band is also used on its own by other rectangle tools.

#include <QPoint>
#include <QString>
#include <climits>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "tools/tool.h"

class ControlCreator;
class Object;
class RenderContext;

// A screen rectangle drawn while the user drags: left, top, right, bottom
// in client pixels of the main view; all four are INT_MAX while empty.
class RubberBand {
 public:
  // The fill (a faint light blue, ARGB) and the outline of the band.
  static constexpr uint32_t kFillColour = 0x309DCCFFu;

  // Empties the band.
  void Reset();
  // The rectangle spanned by the two points (smaller to larger coordinate
  // on each axis), clamped to the view's client area; marks the view for
  // redraw.
  void Set(const QPoint& first, const QPoint& second);
  // Fills and outlines the band; nothing while it is empty.
  void Draw(RenderContext& context) const;

  bool IsEmpty() const { return left == INT_MAX; }
  ScreenRect Rect() const { return ScreenRect(left, top, right, bottom); }

  int32_t left = INT_MAX;
  int32_t top = INT_MAX;
  int32_t right = INT_MAX;
  int32_t bottom = INT_MAX;
};

// One object under the cursor: the object (a grouped object is replaced by
// its top-most group), its nearest distance along the pick ray and the
// position of that hit.
struct SelectHit {
  Object* object = nullptr;
  float distance = 0.0f;
  Point3 position;
};

// What SelectTool::PickObjectsAt counted besides the hit list.
struct SelectPickCounts {
  int selected = 0;    // hits that are selected
  int unselected = 0;  // hits that are not
  int locked = 0;      // locked objects removed from the list
  // Why the first locked object is locked: its layer index, or
  // kLockedByType when its layer is not locked (its type is).
  int lockLayer = -1;
  // The first locked object lies on another layer than the current one
  // while editing is limited to the current layer.
  bool lockedByCurrentLayer = false;

  static constexpr int kLockedByType = -2;
};

// A tool whose left press is a click, or once it has moved beyond the drag
// threshold a rubber band: the press, drag and band of the select tools.
class BandSelectTool : public Tool {
 public:
  // The press becomes a drag when the cursor moves more than this many
  // (logical) pixels from the press point on either axis.
  static constexpr int kDragThreshold = 2;

  // ---- Control and Tool.
  void Draw(RenderContext* context) override;
  void Update() override;
  // Takes the press: capture, no drag yet, no band.
  bool OnLButtonDown(const QPoint& point) override;
  // Ends the press: the click or the band when one was taken.
  bool OnLButtonUp(const QPoint& point) override;
  // Hovers while nothing is pressed; starts the drag past the threshold.
  bool OnMouseMove(const QPoint& point) override;
  void Cancel() override;
  // Not pressed, not dragging and no capture.
  bool IsIdle() override;

  // ---- State, as derived tools and tests read it.
  bool IsPressed() const { return pressed_; }
  bool HasDragStarted() const { return dragging_; }
  const RubberBand& GetBand() const { return band_; }

 protected:
  BandSelectTool(int id, uint32_t serial) : Tool(id, serial) {}

  // What lies under the cursor while nothing is pressed.
  virtual void HoverAt(const QPoint& point) = 0;
  // A move of the captured press, after the drag test.
  virtual void FollowPress() = 0;
  // The release of a press: the click, or the band once dragging.
  virtual void SelectOnRelease() = 0;

  bool pressed_ = false;    // a left press was taken; click or band follows
  bool dragging_ = false;   // the press has moved beyond the threshold
  RubberBand band_;
  bool bandDrawn_ = false;  // drawn last frame; refreshed by the next update

 private:
  // Forgets the press, the drag and the band.
  void EndPress();
};

class SelectTool : public BandSelectTool {
 public:
  static constexpr int kClassId = kClassSelectTool;
  // Two hits whose distances differ by less than this (inches) are ordered
  // by render priority, higher first.
  static constexpr float kSameDistance = 1.0f;
  // The application's cursor over a locked object.
  static constexpr int kCursorLocked = 71;
  // "Move": the tool's command string.
  static constexpr int kCommandId = 1701;
  // The help-bar texts over a locked object.
  static constexpr int kLockedLayerTextId = 3527;
  static constexpr int kLockedTypeTextId = 3528;
  static constexpr int kLockedCurrentLayerTextId = 3529;
  // The pick mask of whole objects: every upper flag and the water flag.
  static constexpr uint32_t kPickMask = 0xFFFF0000u | 0x8u;

  // Leaves the scene's sub-object mode.
  SelectTool(int id, uint32_t serial);
  ~SelectTool() override;

  // ---- Control and Tool.
  int GetClassId() const override { return kClassId; }
  bool UsesSelection() override { return true; }
  int GetCommandId() override { return kCommandId; }

  // ---- Cursors over what lies under the pointer while hovering. Here the
  // arrow everywhere but over a locked object (kCursorLocked).
  virtual void SetCursorOverSelected();
  virtual void SetCursorOverUnselected();
  virtual void SetCursorOverLocked();
  virtual void SetCursorElsewhere();

  // ---- Selecting.

  // Fills `hits` with the pickable objects under the client point, nearest
  // first, locked objects removed (and counted in `counts` when given).
  // Hidden objects and the ground are never listed. Without a view or a
  // scene the list is empty. In the photo edition every hit is taken where
  // the pick ray crosses the ground plane, so the objects share one
  // distance and keep the order in which the scene reported them.
  void PickObjectsAt(const QPoint& point, std::vector<SelectHit>& hits,
                     SelectPickCounts* counts = nullptr);
  // Changes the selection as a click at the point does (not recorded).
  void ClickSelect(const QPoint& point, bool shift);
  // Changes the selection to the objects lying wholly inside the client
  // rectangle, or adds them with Shift (not recorded).
  void SelectInRect(const ScreenRect& rect, bool shift);

  // The selection rectangle of a drag from `press` to `cursor`: the
  // smaller coordinates, and the larger ones less one.
  static ScreenRect DragRect(const QPoint& press, const QPoint& cursor);

 protected:
  // Hover: highlight, cursor and help bar for what lies under the cursor.
  void HoverAt(const QPoint& point) override;
  // While the band is drawn, the unselected objects it would select are
  // highlighted; otherwise nothing is.
  void FollowPress() override;
  // One selection command for the click or the band.
  void SelectOnRelease() override;
  // The tool's own help text back on the help bar.
  void RestoreHelpText();
};

using CreatorSelectTool = ClassCreator<SelectTool>;
ControlCreator* GetCreatorSelectTool();

// Appends the creators of this file's tool classes (the select tool) to
// the list the application registers.
void AppendSelectToolCreators(std::vector<ControlCreator*>& out);
