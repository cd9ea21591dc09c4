/*
 * Places plant legends and, after a click that leaves the tool armed, carries on with a copy. The
 * click clears added_, runs the base click, during which BeforeAdd records the legend, and then
 * clones what was recorded.
 */
#include "tools/addplantlegendtool.h"

#include "core/object.h"
#include "core/sceneobjectlist.h"
#include "objects/plants/cadplantlegend.h"

AddCadPlantLegendTool::AddCadPlantLegendTool(int id, uint32_t serial)
    : ToolOfKind(id, serial) {}

int AddCadPlantLegendTool::GetObjectClassId() const { return CadPlantLegend::kClassId; }

PropRecordList* AddCadPlantLegendTool::GetDefaultProps() { return &CadPlantLegend::ClassPropList(); }

void AddCadPlantLegendTool::UpdatePreview(const QPoint& point) {
  if (!IsArmed()) return;
  PreviewPlacementTool::UpdatePreview(point);
  if (GetPreview() == nullptr) PostToolSwitch(kClassMoveTool);
}

void AddCadPlantLegendTool::PlacePreview(const Point3& point) {
  if (auto* legend = dynamic_cast<CadPlantLegend*>(preview_)) legend->SetupAt(point);
}

void AddCadPlantLegendTool::BeforeAdd(Object& preview) { added_.Set(&preview); }

bool AddCadPlantLegendTool::OnLButtonDown(const QPoint& point) {
  // Cleared first, so that a click that adds nothing cannot clone the legend of an earlier click.
  added_ = ControlRef();
  PreviewPlacementTool::OnLButtonDown(point);
  Object* added = added_.GetObject<Object>();
  added_ = ControlRef();
  // Armed again after the addition: Ctrl was held.
  if (added == nullptr || !IsArmed() || preview_ != nullptr) return true;
  Object* copy = CloneObject(*added);
  if (copy == nullptr) return true;
  preview_ = copy;
  previewRef_ = copy->GetRef();
  // Opened as for any other preview, because later moves and the click expect one in its update.
  copy->BeginUpdate(kPreviewUpdateKind);
  return true;
}

void AppendPlantLegendToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddCadPlantLegendTool legend;
  out.push_back(&legend);
}
