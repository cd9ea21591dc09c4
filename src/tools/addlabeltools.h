#pragma once
// The label add tools: the leader of a label (CadLabel) or plant label
// (CadPlantLabel) is clicked point by point on the ground plane.
//
// Instead of an outline preview the tool makes the real label at the first
// click and lets it draw itself, following the cursor, while the user goes
// on clicking; the label is kept inside an update meanwhile. Backspace
// drops the last point (with the last one the label goes). A right click
// with at least two points finishes: the points are laid on the ground
// (height 0), the label tool asks for the text (a cancelled dialog keeps
// the default text), and the label is added as one undoable step. A label
// that was never added goes with the tool.

#include <vector>

#include "core/classes.h"
#include "core/control.h"
#include "core/creator.h"
#include "tools/addshapetools.h"

class ControlCreator;
class Object;
class RenderContext;

class LabelTool : public OutlineTool {
 public:
  LabelTool(int id, uint32_t serial, const OutlineToolRow& row);
  // A live label that was never added is deleted at once (not while the
  // program shuts down).
  ~LabelTool() override;

  // The live label's own drawing, else the cursor marker; then the tool's
  // overlay.
  void Draw(RenderContext* context) override;
  // The family's update; then, with points, the label follows the cursor.
  // A redraw is asked for every frame.
  void Update() override;
  // Makes the live label at the first point.
  void OnPointAdded() override;
  // With the last point the live label is queued for deletion.
  void RemoveLastPoint() override;
  // Two points at least: finishes, asks for the text when the member does,
  // and adds the label.
  void CreateObject(bool closed) override;
  // Not used: the label is made at the first point.
  Object* BuildObject(const OutlineSetupPoints&) override { return nullptr; }

  // The label being drawn, or null.
  Object* GetLiveLabel() const;

 protected:
  // Hands the points and their curve types to the label's set-up with the
  // member's default list.
  virtual void SetUpLabel(Object& label, const std::vector<Point3>& points,
                          const std::vector<int32_t>& kinds) = 0;
  // Asks for the label's text before it is added.
  virtual void AskForText(Object& label) {}

 private:
  // The entered points (and, while drawing, the cursor) to the live label.
  void UpdateLabel(bool final);
  void DropLiveLabel(bool queued);

  ControlRef live_;
};

class AddCadLabelTool : public LabelTool {
 public:
  static constexpr int kClassId = kClassAddCadLabelTool;
  static constexpr int kCommandId = 1591;
  AddCadLabelTool(int id, uint32_t serial);

 protected:
  void SetUpLabel(Object& label, const std::vector<Point3>& points,
                  const std::vector<int32_t>& kinds) override;
  // The text dialog over the main window with the label's text.
  void AskForText(Object& label) override;
};

class AddCadPlantLabelTool : public LabelTool {
 public:
  static constexpr int kClassId = kClassAddCadPlantLabelTool;
  static constexpr int kCommandId = 1596;
  AddCadPlantLabelTool(int id, uint32_t serial);

 protected:
  void SetUpLabel(Object& label, const std::vector<Point3>& points,
                  const std::vector<int32_t>& kinds) override;
};

class CreatorAddCadLabelTool final : public ClassCreator<AddCadLabelTool> {};
class CreatorAddCadPlantLabelTool final : public ClassCreator<AddCadPlantLabelTool> {};

void AppendLabelToolCreators(std::vector<ControlCreator*>& out);
