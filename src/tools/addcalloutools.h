#pragma once
// The add tools of the 3-D callout and the embedded document.
//
// The 3-D callout tool works as the label tools do: the callout is made at
// the first click and follows the cursor while its leader is clicked point
// by point; its camera point starts on the first point (the point of
// interest), and a right click finishes and asks for the caption.
//
// The embedded-document tool would ask for a document of another program
// to embed; this system has no embedding, so the tool says so and hands
// back to the move tool without adding anything.

#include <vector>

#include "core/classes.h"
#include "core/creator.h"
#include "tools/addlabeltools.h"
#include "tools/placementtools.h"

class AddCad3DLabelTool : public LabelTool {
 public:
  static constexpr int kClassId = kClassAddCad3DLabelTool;
  static constexpr int kCommandId = 1595;
  AddCad3DLabelTool(int id, uint32_t serial);

 protected:
  // The drawn points, then the first point again (a corner) as the camera
  // point.
  void SetUpLabel(Object& label, const std::vector<Point3>& points,
                  const std::vector<int32_t>& kinds) override;
  // The text dialog over the main window with the callout's caption.
  void AskForText(Object& label) override;
};

class AddCadOleTool : public ToolOfKind<PreviewPlacementTool, kClassAddCadOleTool, 1592> {
 public:
  // "Embedded documents cannot be opened on this system."
  static constexpr int kUnavailableMessageId = 9990;

  AddCadOleTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  // The create tool's start, then at once the preview (here: the message).
  void Activate() override;
  // Armed and without a document: tells the user that nothing can be
  // embedded here (once) and returns to the move tool.
  void UpdatePreview(const QPoint& point) override;
  // No document can be chosen here: nothing is made.
  void CreatePreview(const Point3& point) override;
  // CadOle::SetupAt at the point.
  void PlacePreview(const Point3& point) override;

 private:
  bool told_ = false;
};

class CreatorAddCad3DLabelTool final : public ClassCreator<AddCad3DLabelTool> {};
using CreatorAddCadOleTool = ClassCreator<AddCadOleTool>;

void AppendCalloutToolCreators(std::vector<ControlCreator*>& out);
