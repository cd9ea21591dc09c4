#pragma once
// The ruler origin tool: while it is current the plan rulers measure from
// the point under the cursor; a click records that point as the new ruler
// origin in one undoable step and the scene goes back to the tool it had
// before (on the next frame). Escape puts the old origin back.
//
// SetRulerOriginCmd is also the main window's "Reset Ruler Origin".

#include "core/cmd.h"
#include "core/creator.h"
#include "geometry/point.h"
#include "tools/tool.h"

class SetRulerOriginCmd : public Cmd {
 public:
  static constexpr int kSetNameId = 1804;    // "Set Ruler Origin"
  static constexpr int kResetNameId = 1243;  // "Reset Ruler Origin"

  // before: the origin in the settings now. after: `point`, except for the
  // reset name, where it is (0, 0, planZOrigin) - the plan's z origin from
  // which the grid rows are counted.
  SetRulerOriginCmd(int nameId, const Point3& point, float planZOrigin = 0.0f);

  void Do() override;
  void Undo() override;

  // Before and after are the same point (every coordinate within 0.00001):
  // executing the command would record nothing.
  bool IsUnchanged() const { return unchanged_; }
  const Point3& GetBefore() const { return before_; }
  const Point3& GetAfter() const { return after_; }

 private:
  Point3 before_{0.0f, 0.0f, 0.0f};
  Point3 after_{0.0f, 0.0f, 0.0f};
  bool unchanged_ = true;
};

// Executes a reset of the ruler origin to (0, 0, planZOrigin); nothing is
// recorded when the origin is already there. True when a step was recorded.
bool ResetRulerOrigin(float planZOrigin);

// The ruler origin in the settings (the origin point when there are none).
Point3 CurrentRulerOrigin();
// Writes the ruler origin into the settings and repaints the rulers.
void PutRulerOrigin(const Point3& origin);

class SetRulerOriginTool : public ToolOfKind<Tool, kClassSetRulerOriginTool, 1804> {
 public:
  static constexpr int kCursor = 3;

  SetRulerOriginTool(int id, uint32_t serial);
  // Ended without a click or Escape (another tool was chosen): the origin
  // goes back to where it was, nothing is recorded.
  ~SetRulerOriginTool() override;

  void Draw(RenderContext* context) override;
  void Update() override;
  bool OnLButtonDown(const QPoint& point) override;
  bool OnMouseMove(const QPoint& point) override;
  bool OnKeyDown(int key) override;

  bool UsesSelection() override { return false; }
  void SetCursor() override;
  bool IsIdle() override { return false; }
  void Cancel() override;

  void Commit();

  int GetPreviousTool() const { return previousTool_; }
  const Point3& GetSavedOrigin() const { return savedOrigin_; }

 private:
  int previousTool_ = 0;
  QPoint pointer_;  // the last cursor point the view reported
  bool pointerKnown_ = false;
  Point3 savedOrigin_{0.0f, 0.0f, 0.0f};
  bool finished_ = false;  // committed or cancelled; the switch is posted
};

using CreatorSetRulerOriginTool = ClassCreator<SetRulerOriginTool>;
