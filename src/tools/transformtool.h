#pragma once
// TransformTool: the base of the tools that move, offset, turn and resize
// the selection by dragging one of its objects.
//
// Selecting works exactly as in the select tool: a press on an unselected
// object or on empty ground, a Shift press and a press that does not move
// more than the drag threshold are selection gestures. Only a press on an
// already selected object followed by a drag transforms: the tool makes one
// transform record per selected object at the press, and from the first
// drag step on applies the records live, every object held inside one open
// update until the release. The release records the whole gesture as one
// TransformObjCmd; Escape (or a lost capture) puts every object back as it
// was and records nothing. Enter asks for exact values instead of a drag.
//
// A derived tool decides what a drag means: which record it makes for an
// object, how the cursor turns into the record's values, the pivot, the
// update kind and the dialog of the keyboard entry.

#include <QString>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/point.h"
#include "tools/selecttool.h"

class Object;
class TransformObj;

// The dialogs that give exact values on Enter. The dialog layer registers
// them; without a registration the keyboard entry is refused (Enter then
// changes nothing). Each answers false when the user cancelled.
class TransformEntryDialogs {
 public:
  virtual ~TransformEntryDialogs();
  // The move dialog: a horizontal entry fills x and y (the plan's X and Y)
  // and leaves vertical false; a vertical entry (offered only when
  // allowVertical) fills z (the height) and sets vertical. Inches.
  struct MoveEntry {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool vertical = false;
  };
  virtual bool AskMove(bool allowVertical, MoveEntry& entry) = 0;
  // The rotate dialog: the angle the user entered, in radians.
  virtual bool AskAngle(float& radians) = 0;
  // The scale dialog: the entered percentage divided by 100.
  virtual bool AskScale(float& factor) = 0;
  // The distance dialog of the offset tool, in inches.
  virtual bool AskDistance(float& inches) = 0;
};

TransformEntryDialogs* GetTransformEntryDialogs();
// Returns the previous registration; null: none.
TransformEntryDialogs* SetTransformEntryDialogs(TransformEntryDialogs* dialogs);

// Whether Enter asks the tool for typed values. Every transform tool does,
// except in the photo edition the move tools themselves (MoveTool and
// SubMoveTool, not classes derived from them): there Enter is not taken.
bool TakesTypedEntry(const Control& tool);

// The update kinds passed to Object::BeginUpdate while a drag runs.
inline constexpr int kUpdateKindMove = 2;
inline constexpr int kUpdateKindRotate = 3;
inline constexpr int kUpdateKindScale = 4;
inline constexpr int kUpdateKindData = 5;

class TransformTool : public SelectTool {
 public:
  static constexpr int kClassId = kClassTransformTool;

  using Records = std::vector<std::unique_ptr<TransformObj>>;

  TransformTool(int id, uint32_t serial);
  // A gesture still running when the tool goes (a tool switch in the
  // middle of a drag) is abandoned: the objects are put back and leave
  // their update, so nothing changes without a command.
  ~TransformTool() override;

  // ---- Control and Tool.
  int GetClassId() const override { return kClassId; }
  void Draw(RenderContext* context) override;
  void Update() override;
  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  bool OnMouseMove(const QPoint& point) override;
  bool OnKeyDown(int key) override;
  void Cancel() override;

  // ---- What the derived tools decide.

  // Hooks around a drag: before its first step, after every step, at its
  // end (release or cancel). Nothing here.
  virtual void OnDragBegin() {}
  virtual void OnDragStep() {}
  virtual void OnDragEnd() {}
  // A new record for the object.
  virtual std::unique_ptr<TransformObj> CreateTransformObj(Object& object) = 0;
  // Writes the record's values for the current cursor.
  virtual void ComputeTransform(TransformObj& record) = 0;
  // Asks for exact values and writes them into the records; true when
  // they were filled in.
  virtual bool KeyboardEntry(Records& records) = 0;
  // The kind passed to Object::BeginUpdate while dragging.
  virtual int GetUpdateKind() = 0;
  // The object's pivot: its centre here.
  virtual Point3 GetPivot(Object& object);

  // ---- State, as the derived tools and the tests read it.

  // At least one drag step was applied and is neither committed nor
  // cancelled.
  bool IsTransforming() const { return transforming_; }
  const Records& GetRecords() const { return records_; }
  const Point3& GetGrabPoint() const { return grabPoint_; }
  const Point3& GetPivotPoint() const { return pivot_; }
  // The outline of the selection in client pixels as last drawn (left,
  // top, right, bottom; empty when right <= left or bottom <= top).
  const ScreenRect& GetSelectionRect() const { return selectionRect_; }
  // Recomputes the selection rectangle (Draw does so while no drag runs).
  void UpdateSelectionRect();
  // The readout the tool last put on the help bar while dragging.
  const QString& GetReadout() const { return readout_; }

 protected:
  // Deletes the old records, makes one for every selected object (hidden
  // ones too) and fixes the pivot: one object's own pivot, else the centre
  // of the box around all of them. False when nothing is selected.
  bool PrepareRecords();
  // Hands the records to a new TransformObjCmd and executes it; the list
  // is empty afterwards.
  void CommitRecords();
  // Puts every object back and ends its update (a running drag only).
  void AbandonGesture();
  void DeleteRecords();
  // Shows the text on the help bar and keeps it as the readout.
  void ShowReadout(const QString& text);

  Records records_;
  Point3 grabPoint_;
  Point3 pivot_;
  bool transforming_ = false;
  bool modifiedBefore_ = false;  // the design's modified mark before the drag
  ScreenRect selectionRect_{0, 0, 0, 0};
  QString readout_;
};

// True when the rectangle holds no area.
inline bool IsEmptyRect(const ScreenRect& rect) {
  return rect.right <= rect.left || rect.bottom <= rect.top;
}

// The creator of TransformTool: registered by its id, makes nothing.
class CreatorTransformTool final : public AbstractClassCreator<kClassTransformTool> {
 public:
  constexpr CreatorTransformTool() = default;
};

// Appends the creators of the transform tools (the abstract transform
// tool, move, offset, rotate and scale).
void AppendTransformToolCreators(std::vector<ControlCreator*>& out);
