#pragma once
// The add tools of the tree and shrub designers: the designer follows the
// cursor, grown again at every point (TreeEditor::SetPosition), and one
// click adds it. Both show the tree designer's panel over their own
// default list.

#include <cstdint>
#include <vector>

#include "tools/placementtools.h"

class AddTreeEditorTool : public ToolOfKind<PreviewPlacementTool, kClassAddTreeEditorTool, 1538> {
 public:
  static constexpr uint32_t kPickFlags = 0x10000;

  AddTreeEditorTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  // The designer takes the default list's parameters and grows at the
  // point.
  void PlacePreview(const Point3& point) override;
  uint32_t GetPickFlags() const override { return kPickFlags; }
  // The tree designer's panel over the default list.
  void ShowOptions() override;
};

class AddShrubEditorTool : public ToolOfKind<AddTreeEditorTool, kClassAddShrubEditorTool, 1532> {
 public:
  static constexpr uint32_t kPickFlags = 0x20000;

  AddShrubEditorTool(int id, uint32_t serial);

  int GetObjectClassId() const override;
  PropRecordList* GetDefaultProps() override;
  uint32_t GetPickFlags() const override { return kPickFlags; }
};

using CreatorAddTreeEditorTool = ClassCreator<AddTreeEditorTool>;
using CreatorAddShrubEditorTool = ClassCreator<AddShrubEditorTool>;

void AppendTreeEditorToolCreators(std::vector<ControlCreator*>& out);
