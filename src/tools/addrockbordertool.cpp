/*
 * Describes the rock border tool to OutlineTool through one constant row, so clicking, preview and
 * finishing run in the base classes, and the code here turns the prepared points into a RockBorder
 * and supplies the tool's creator.
 */
#include "tools/addrockbordertool.h"

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/water/rockborder.h"
#include "tools/placement.h"

namespace {

// Points fall on the ground and on paving.
constexpr uint32_t kRockBorderPickPaving = 0x20000;
constexpr int kRockBorderCursor = 36;

PropRecordList& RockBorderList() { return RockBorder::ClassPropList(); }

// New points take the options' curve type.
const OutlineToolRow kRockBorderRow = {
    kClassAddRockBorderTool, AddRockBorderTool::kCommandId, kRockBorderCursor, kClassRockBorder,
    &RockBorderList, &RockBorderList, kClassRockBorder, PanelRequest::kOwnPanelId, kRockBorderPickPaving,
    OutlinePreview::kPaving, &RockBorderList, RockBorder::kPropCurveType, 2,
    OutlineSetup::kOpenOrClosed, true, false};

}  // namespace

AddRockBorderTool::AddRockBorderTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kRockBorderRow) {}

Object* AddRockBorderTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* border = CreateObjectOf<RockBorder>(kClassRockBorder);
  // On null, OutlineTool::CreateObject returns before it adds anything or empties the points, so
  // the drawn outline stays.
  if (border == nullptr) return nullptr;
  border->InitFromPoints(setup.points,
                         std::vector<int32_t>(setup.curveTypes.begin(), setup.curveTypes.end()),
                         setup.closed);
  return border;
}

void AppendAddRockBorderToolCreators(std::vector<ControlCreator*>& out) {
  // The list receives a bare pointer, so the creator is static to outlive this call.
  static CreatorAddRockBorderTool tool;
  out.push_back(&tool);
}
