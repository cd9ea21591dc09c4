/*
 * Draws plant rows and plant fills as outlines on the ground. Each tool passes a constant row to
 * OutlineTool, which collects the points by it, and BuildObject then makes the plant object from
 * the result. The two differ mainly in their least number of points and in whether the outline may
 * stay open.
 */
#include "tools/addplantsettools.h"

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/plants/plantfill.h"
#include "objects/plants/plantrow.h"
#include "tools/placement.h"

namespace {

// Points fall on the ground.
constexpr uint32_t kPickTerrain = 0x10000;
constexpr int kRowCursor = 78;
constexpr int kFillCursor = 77;

// Passed to the rows as functions, so the lists are not fetched while the rows are initialised.
PropRecordList& PlantRowList() { return PlantRow::ClassPropList(); }
PropRecordList& PlantFillList() { return PlantFill::ClassPropList(); }

// New points take the options' curve type.
const OutlineToolRow kPlantRowRow = {
    kClassAddPlantRowTool, AddPlantRowTool::kCommandId, kRowCursor, kClassPlantRow,
    &PlantRowList, &PlantRowList, kClassPlantRow, PanelRequest::kOwnPanelId, kPickTerrain,
    OutlinePreview::kTerrain, &PlantRowList, PlantRow::kPropCurveType, 2,
    OutlineSetup::kOpenOrClosed, true, false};
// An area needs three corners, so the minimum is 3 where a row of plants takes 2: two points make
// a row but no fill.
const OutlineToolRow kPlantFillRow = {
    kClassAddPlantFillTool, AddPlantFillTool::kCommandId, kFillCursor, kClassPlantFill,
    &PlantFillList, &PlantFillList, kClassPlantFill, PanelRequest::kOwnPanelId, kPickTerrain,
    OutlinePreview::kTerrain, &PlantFillList, PlantFill::kPropCurveType, 3,
    OutlineSetup::kClosedOutline, true, false};

std::vector<int32_t> CurveTypes(const OutlineSetupPoints& setup) {
  return std::vector<int32_t>(setup.curveTypes.begin(), setup.curveTypes.end());
}

}  // namespace

AddPlantRowTool::AddPlantRowTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kPlantRowRow) {}

// The closed flag goes along because a row may end where the user stopped or run back to its
// start.
Object* AddPlantRowTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* row = CreateObjectOf<PlantRow>(kClassPlantRow);
  if (row == nullptr) return nullptr;
  row->InitFromPoints(setup.points, CurveTypes(setup), setup.closed);
  return row;
}

AddPlantFillTool::AddPlantFillTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kPlantFillRow) {}

// No closed flag is passed, since the tool's row already asks for a closed outline.
Object* AddPlantFillTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* fill = CreateObjectOf<PlantFill>(kClassPlantFill);
  if (fill == nullptr) return nullptr;
  fill->InitFromPoints(setup.points, CurveTypes(setup));
  return fill;
}

void AppendPlantSetToolCreators(std::vector<ControlCreator*>& out) {
  // Static, since the vector stores only their addresses.
  static CreatorAddPlantRowTool row;
  static CreatorAddPlantFillTool fill;
  out.push_back(&row);
  out.push_back(&fill);
}
