/*
 * Gives the tree and shrub designer tools their object class, default list and preview. The shrub
 * tool derives from the tree tool and replaces only the virtual getters, so PlacePreview and
 * ShowOptions serve both through those calls.
 */
#include "tools/addtreeeditortools.h"

#include "core/panelrequest.h"
#include "objects/plants/treeeditor.h"

AddTreeEditorTool::AddTreeEditorTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddTreeEditorTool::GetObjectClassId() const { return TreeEditor::kClassId; }

PropRecordList* AddTreeEditorTool::GetDefaultProps() { return &TreeEditor::ClassPropList(); }

void AddTreeEditorTool::PlacePreview(const Point3& point) {
  if (preview_ == nullptr) return;
  auto* designer = static_cast<TreeEditor*>(preview_);
  // The parameters go in before the position, because SetPosition grows the plant with whatever is
  // set by then.
  designer->ApplyDefaults(*GetDefaultProps());
  designer->SetPosition(point);
}

void AddTreeEditorTool::ShowOptions() {
  // The panel class is fixed to the tree designer, while the list and object class come from
  // virtual calls and are the shrub's in the shrub tool.
  ShowOptionsPanel(PanelRequest::ForList(kClassTreeEditor, GetDefaultProps(), GetObjectClassId()));
}

AddShrubEditorTool::AddShrubEditorTool(int id, uint32_t serial) : ToolOfKind(id, serial) {}

int AddShrubEditorTool::GetObjectClassId() const { return ShrubEditor::kClassId; }

PropRecordList* AddShrubEditorTool::GetDefaultProps() { return &ShrubEditor::ClassPropList(); }

void AppendTreeEditorToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddTreeEditorTool tree;
  static CreatorAddShrubEditorTool shrub;
  out.push_back(&tree);
  out.push_back(&shrub);
}
