#pragma once
// SubSelectTool: selects sub-objects (outline points and the tangent
// handles of selected curve points) of the selected objects while the scene
// is in sub-object mode.
//
// A click picks the points under the cursor; Shift toggles a point in or
// out of the selection, and a click on an outline between two points takes
// both end points of that segment. A drag of more than kDragThreshold
// pixels draws a rubber band that selects every point lying inside it (with
// Shift: in addition to the selection). With Ctrl held, or with the scene's
// insert-points mode on, a click on an outline where no point lies inserts
// a new point there. Only the selected objects take part.
//
// Every gesture that changes the sub-object selection is recorded as one
// undoable selection command at the release; an insertion is recorded only
// as the insertion. Escape abandons a gesture in progress; Escape on the
// idle tool returns to the move tool on the next frame.
//
// The sub-object transform tools derive from this class and reuse its
// picking, hover cursors and selection on release.

#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "tools/selecttool.h"
#include "tools/tool.h"

class ControlCreator;
class Object;
class RenderContext;

// One sub-object under the cursor: its object, the object's own id of the
// sub-object (an outline point's id; negative for a tangent handle), the
// distance along the pick ray and the position of the hit.
struct SubObjectHit {
  Object* object = nullptr;
  int32_t id = -1;
  float distance = 0.0f;
  Point3 position;
};

class SubSelectTool : public BandSelectTool {
 public:
  static constexpr int kClassId = kClassSubSelectTool;
  // The application's cursors: over a sub-object or elsewhere, and over an
  // outline where a click would insert a point.
  static constexpr int kCursorSubObject = 13;
  static constexpr int kCursorInsertPoint = 14;
  // "Move": the tool's command string.
  static constexpr int kCommandId = 1701;
  // The pick mask of sub-object picks: every kind bit from the walkable
  // flag upward.
  static constexpr uint32_t kPickMask = 0xFFFC0000u;
  // The insert marker's size in pixels.
  static constexpr float kMarkerSize = 8.0f;

  SubSelectTool(int id, uint32_t serial);
  ~SubSelectTool() override;

  // ---- Control and Tool.
  int GetClassId() const override { return kClassId; }
  void Draw(RenderContext* context) override;
  bool UsesSelection() override { return true; }
  int GetCommandId() override { return kCommandId; }
  // With nothing in progress, also gives way to the move tool.
  void Cancel() override;

  // ---- Cursors while hovering; here kCursorSubObject everywhere.
  virtual void SetCursorOverSelected();
  virtual void SetCursorOverUnselected();
  virtual void SetCursorElsewhere();

  // ---- Picking and selecting.

  // Fills `hits` with the sub-objects of the selected objects under the
  // client point and returns their number. When `trySegments` is set and
  // no point lies there, the two end points of the outline segment under
  // the point are taken (and *segment set). The counters, when given,
  // receive the hits that are selected and those that are not.
  int PickSubObjects(const QPoint& point, std::vector<SubObjectHit>& hits,
                     int* selected = nullptr, int* unselected = nullptr,
                     bool* segment = nullptr, bool trySegments = true);
  // Finds the outline position under the client point. With `insert` a
  // point is inserted there (one undoable command); otherwise the insert
  // marker is shown there. False when no outline position with a valid id
  // lies under the point.
  bool PickInsertPoint(const QPoint& point, bool insert);
  // Changes the sub-selection as a click does (not recorded); `inserted`
  // is set when the click inserted a point instead.
  void ClickSelect(const QPoint& point, bool shift, bool ctrl, bool& inserted);
  // Changes the sub-selection to the sub-objects inside the client
  // rectangle (edges right and bottom excluded), or adds them with Shift
  // (not recorded).
  void BandSelect(const ScreenRect& rect, bool shift, bool ctrl);

  // ---- State, as derived tools and tests read it.
  bool IsInsertMarkerShown() const { return insertShown_; }
  const Point3& GetInsertPosition() const { return insertPosition_; }

 protected:
  // Cursor and insert marker for what lies under the cursor.
  void HoverAt(const QPoint& point) override;
  // The band follows a drag of the press.
  void FollowPress() override;
  // The click or the band, as one step of the sub-selection.
  void SelectOnRelease() override;
  // Hides the insert marker (redraws when it was shown).
  void HideInsertMarker();

  bool insertShown_ = false;  // the insert marker is drawn at insertPosition_
  Point3 insertPosition_{0.0f, 0.0f, 0.0f};
};

using CreatorSubSelectTool = ClassCreator<SubSelectTool>;
ControlCreator* GetCreatorSubSelectTool();

// Appends the creators of this file's tool classes (the sub-object select
// tool) to the list the application registers.
void AppendSubObjectToolCreators(std::vector<ControlCreator*>& out);
