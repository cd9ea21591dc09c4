/*
 * Holds two outline tools that work alike and differ in their rows and in the class they build.
 * Each row tells the shared outline tool which ids, option list, surfaces and point minimum apply,
 * and BuildObject turns the gathered points into a seat or a stairs object. Both creators are
 * registered by one call at the end.
 */
#include "tools/addpoolseattools.h"

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/water/poolseat.h"
#include "tools/placement.h"

namespace {

constexpr uint32_t kPoolSeatPickPaving = 0x20000;

PropRecordList& SeatList() { return PoolSeat::ClassPropList(); }
PropRecordList& StairsList() { return PoolStairs::ClassPropList(); }

// A seat's outline is closed, its points on the ground and on paving (the
// pool's floor and coping); new points take the options' curve type.
const OutlineToolRow kSeatRow = {
    kClassAddPoolSeatTool, 1546, 25, kClassPoolSeat, &SeatList,
    &SeatList, kClassPoolSeat, PanelRequest::kOwnPanelId, kPoolSeatPickPaving, OutlinePreview::kPaving,
    &SeatList, PoolSeat::kPropCurveType, 3, OutlineSetup::kClosedOutline, true, false};
// The stairs' top step is drawn in the same way.
const OutlineToolRow kStairsRow = {
    kClassAddPoolStairsTool, 1545, 24, kClassPoolStairs, &StairsList,
    &StairsList, kClassPoolStairs, PanelRequest::kOwnPanelId, kPoolSeatPickPaving,
    OutlinePreview::kPaving, &StairsList, PoolStairs::kPropCurveType, 3,
    OutlineSetup::kClosedOutline, true, false};

// Copies the curve types one for one in their order; an empty list gives an empty result.
std::vector<int32_t> KindsOf(const std::vector<int>& curveTypes) {
  return std::vector<int32_t>(curveTypes.begin(), curveTypes.end());
}

}  // namespace

AddPoolSeatTool::AddPoolSeatTool(int id, uint32_t serial) : OutlineTool(id, serial, kSeatRow) {}

Object* AddPoolSeatTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* seat = CreateObjectOf<PoolSeat>(kClassPoolSeat);
  if (seat == nullptr) return nullptr;
  // The closed flag is not handed on, since the row allows closed outlines only.
  seat->InitFromPoints(setup.points, KindsOf(setup.curveTypes));
  return seat;
}

AddPoolStairsTool::AddPoolStairsTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kStairsRow) {}

Object* AddPoolStairsTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* stairs = CreateObjectOf<PoolStairs>(kClassPoolStairs);
  if (stairs == nullptr) return nullptr;
  stairs->InitFromPoints(setup.points, KindsOf(setup.curveTypes));
  return stairs;
}

void AppendPoolSeatToolCreators(std::vector<ControlCreator*>& out) {
  // Both creators are static because the list keeps their addresses beyond this call.
  static CreatorAddPoolSeatTool seat;
  static CreatorAddPoolStairsTool stairs;
  out.push_back(&seat);
  out.push_back(&stairs);
}
