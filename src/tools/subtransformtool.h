#pragma once
// The sub-object transform tools: SubMoveTool, SubRotateTool and
// SubScaleTool move, turn and resize the selected outline points (and their
// tangent handles) of the selected objects while the scene is in sub-object
// mode. The scene picks them instead of the object tools for Move, Rotate
// and Scale in that mode.
//
// They select exactly as the sub-object select tool does. A press on an
// unselected point (or on an outline segment) first makes that point (the
// segment's two end points) the sub-selection, recorded as one selection
// step; a press on a selected point keeps the selection. Either way the
// press prepares one transform entry per selected point, and a drag of more
// than the threshold applies the transform live: the touched objects stay
// inside one update from the first step to the end of the gesture. The
// release records the gesture as one TransformSubObjCmd; Escape (or a lost
// capture) puts every point back and records nothing. Enter asks for exact
// values instead.
//
// Tangent handles: the move tool drags a grabbed handle alone; the rotate
// tool hides the handles while it is current, so its drags always take
// points; the scale tool, when a handle is grabbed, resizes the handles of
// every selected point about their own points and leaves the points where
// they are.
//
// When a selected object allows neither moving nor raising its points, the
// tools only select (their command string becomes "Select").

#include <QPoint>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "geometry/matrix4.h"
#include "geometry/plane.h"
#include "geometry/point.h"
#include "tools/subobjecttool.h"

class ControlCreator;
class Object;
class RenderContext;
struct SubTransformEntry;

class SubTransformTool : public SubSelectTool {
 public:
  static constexpr int kClassId = kClassSubTransformTool;
  // "Select": the command string while the selection only allows selecting.
  static constexpr int kSelectOnlyCommandId = 1709;

  using Entries = std::vector<std::unique_ptr<SubTransformEntry>>;

  SubTransformTool(int id, uint32_t serial);
  // A gesture still running when the tool goes is abandoned: the points
  // are put back and the objects leave their update.
  ~SubTransformTool() override;

  // ---- Control and Tool.
  int GetClassId() const override { return kClassId; }
  void Update() override;
  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  bool OnMouseMove(const QPoint& point) override;
  bool OnKeyDown(int key) override;
  void OnSelectionChanged() override;
  void Cancel() override;
  bool IsDragging() override { return transforming_; }
  // Unselected points show the cursor of selected ones: a press on them
  // selects and drags at once.
  void SetCursorOverUnselected() override { SetCursorOverSelected(); }

  // ---- What the derived tools decide.

  // The matrix of the current drag step for the object's entries (world
  // space, applied to each entry's record from the start of the gesture).
  virtual void ComputeTransform(Object& object, Matrix4& out) = 0;
  // Asks for exact values and fills every entry's result record (the
  // objects are left as they were); true when there is a change to apply.
  virtual bool KeyboardEntry(Entries& entries) = 0;
  // Hooks before the first step, after every step, and at the end of a
  // gesture (release or cancel). Nothing here.
  virtual void OnDragBegin() {}
  virtual void OnDragStep() {}
  virtual void OnDragEnd() {}
  // The kind passed to Object::BeginUpdate for the gesture-long update.
  virtual int GetUpdateKind() = 0;

  // Allowed: every selected object (hidden ones too) can move or raise its
  // points; true with nothing selected.
  void CheckAllowed();

  // ---- State, as the derived tools and the tests read it.
  bool IsAllowed() const { return allowed_; }
  bool IsTransforming() const { return transforming_; }
  const Entries& GetEntries() const { return entries_; }
  // The centre of the box around the entries' positions.
  const Point3& GetPivotPoint() const { return pivot_; }
  // The grabbed sub-object's position (the lone entry's position).
  const Point3& GetGrabPoint() const { return grabPoint_; }
  // The readout the tool last put on the help bar while dragging.
  const QString& GetReadout() const { return readout_; }

 protected:
  // Applies the matrix to every entry's start record into its result
  // record, then writes the start record back, so that only a command's Do
  // changes the objects.
  static void ComputeResults(Entries& entries, const Matrix4& matrix);
  // The centre of the box around the positions of the entries.
  static Point3 CentreOf(const Entries& entries);
  // Translation by minus the centre, then the matrix, then the centre.
  static Matrix4 AboutCentre(const Point3& centre, const Matrix4& change);
  // Shows the text on the help bar and keeps it as the readout.
  void ShowReadout(const QString& text);

  Entries entries_;
  Point3 pivot_;
  Point3 grabPoint_;
  bool transforming_ = false;
  bool allowed_ = true;
  // Counts the drag steps: a derived tool computes its change once per
  // step and gives every object of the step the same matrix.
  uint32_t step_ = 0;

 private:
  // Makes the entries of the press: the grabbed handle alone, or every
  // selected sub-object.
  void PrepareEntries(const std::vector<SubObjectHit>& hits);
  // Puts every point back and ends the objects' update (a running drag).
  void AbandonDrag();
  // Ends the gesture-long update of every object that entered it.
  void CloseUpdates();
  // Hands the entries to a new command and executes it.
  void CommitEntries();

  std::vector<ControlRef> updated_;  // objects inside the gesture-long update
  // The design's modified mark before the drag: every frame of the drag
  // sets it, an abandoned drag gives it back.
  bool modifiedBefore_ = false;
  QString readout_;
};

class SubMoveTool : public SubTransformTool {
 public:
  static constexpr int kClassId = kClassSubMoveTool;
  static constexpr int kCommandId = 1706;
  // The help text without the elevation hint.
  static constexpr int kNoElevationHelpId = 7227;
  static constexpr int kCursorMove = 15;
  static constexpr int kCursorElevation = 18;
  // The snap kinds of a lone point: the grid only with the axis lock,
  // otherwise every kind but arcs (64) and without the candidates of
  // objects being edited (32). The point's own object is inside the drag's
  // update, so its outline - the point itself where the last step put it,
  // and its two segments - offers nothing to hold the point back.
  static constexpr int kGridSnapKind = 2;
  static constexpr int kPointSnapKinds = -97;

  SubMoveTool(int id, uint32_t serial);
  ~SubMoveTool() override;

  int GetClassId() const override { return kClassId; }
  void Update() override;
  int GetCommandId() override { return allowed_ ? kCommandId : kSelectOnlyCommandId; }
  void ShowHelpText(QString& text) override;
  void OnSelectionChanged() override;
  void SetCursorOverSelected() override;

  void ComputeTransform(Object& object, Matrix4& out) override;
  // The move dialog: a plan offset, or a height change when some entry's
  // object can raise its points.
  bool KeyboardEntry(Entries& entries) override;
  void OnDragBegin() override;
  void OnDragStep() override;
  void OnDragEnd() override;
  int GetUpdateKind() override;

  // Elevation available: every selected object can raise its points (false
  // with nothing selected).
  void CheckElevation();

  bool IsElevationMode() const { return elevationMode_; }
  bool IsAxisLocked() const { return axisLock_; }
  bool IsElevationAvailable() const { return elevationAvailable_; }
  const Point3& GetOffset() const { return offset_; }

 private:
  // Elevation mode and axis lock from Ctrl, Shift and the insert-points
  // mode as they are now.
  void ReadModes();
  // The offset of the current step.
  Point3 ComputeOffset();
  void EndRulerMarks();

  Point3 basePoint_;       // where the press ray met the drag plane
  Plane groundPlane_;
  bool groundStarted_ = false;
  Point3 heightAnchor_;
  Plane heightPlane_;
  bool heightStarted_ = false;
  Point3 offset_;
  bool elevationMode_ = false;
  bool axisLock_ = false;
  bool elevationAvailable_ = true;
  uint32_t computedStep_ = 0;
  Point3 rulerStart_;
  bool rulerMarks_ = false;
};

class SubRotateTool : public SubTransformTool {
 public:
  static constexpr int kClassId = kClassSubRotateTool;
  static constexpr int kCommandId = 1707;
  static constexpr int kHelpTopic = 644;
  static constexpr int kCursorRotate = 16;

  // Hides the tangent handles while the tool exists (they come back as they
  // were when it goes).
  SubRotateTool(int id, uint32_t serial);
  ~SubRotateTool() override;

  int GetClassId() const override { return kClassId; }
  void Draw(RenderContext* context) override;
  int GetCommandId() override { return allowed_ ? kCommandId : kSelectOnlyCommandId; }
  int GetHelpTopic() override { return kHelpTopic; }
  void SetCursorOverSelected() override;

  void ComputeTransform(Object& object, Matrix4& out) override;
  // The rotate dialog: the selection turns by the entered angle about the
  // centre of its box.
  bool KeyboardEntry(Entries& entries) override;
  void OnDragStep() override;
  int GetUpdateKind() override;

  float GetAngle() const { return angle_; }

 private:
  Point3 cursorOnPlane_;
  Point3 pressOnPlane_;
  float angle_ = 0.0f;
  uint32_t computedStep_ = 0;  // 0: no angle computed yet
  bool handlesShownBefore_ = true;
};

class SubScaleTool : public SubTransformTool {
 public:
  static constexpr int kClassId = kClassSubScaleTool;
  static constexpr int kCommandId = 1708;
  static constexpr int kHelpTopic = 645;
  static constexpr int kCursorScale = 17;
  // Dragging up this many pixels adds 1 to the factor.
  static constexpr float kPixelsPerUnit = 75.0f;
  static constexpr float kMinFactor = 0.01f;

  SubScaleTool(int id, uint32_t serial);

  int GetClassId() const override { return kClassId; }
  int GetCommandId() override { return allowed_ ? kCommandId : kSelectOnlyCommandId; }
  int GetHelpTopic() override { return kHelpTopic; }
  void SetCursorOverSelected() override;

  void ComputeTransform(Object& object, Matrix4& out) override;
  // The scale dialog: plan distances from the centre of the selection's box
  // change by the entered factor, heights stay.
  bool KeyboardEntry(Entries& entries) override;
  void OnDragStep() override;
  int GetUpdateKind() override;

  float GetFactor() const { return factor_; }

 private:
  float factor_ = 1.0f;
};

// The creator of SubTransformTool: registered by its id, makes nothing.
class CreatorSubTransformTool final : public AbstractClassCreator<kClassSubTransformTool> {
 public:
  constexpr CreatorSubTransformTool() = default;
};
using CreatorSubMoveTool = ClassCreator<SubMoveTool>;
using CreatorSubRotateTool = ClassCreator<SubRotateTool>;
using CreatorSubScaleTool = ClassCreator<SubScaleTool>;

// Appends the creators of the sub-object transform tools (the abstract
// base, move, rotate and scale).
void AppendSubTransformToolCreators(std::vector<ControlCreator*>& out);
