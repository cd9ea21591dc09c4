/*
 * Builds a pool wall from a clicked path of two or more points; the row allows the path to be open
 * or closed, and BuildObject passes that choice on to the wall.
 */
#include "tools/addpoolwalltool.h"

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/water/poolwall.h"
#include "tools/placement.h"

namespace {

// Points fall on the ground and on paving.
constexpr uint32_t kPickPaving = 0x20000;
constexpr int kCursor = 39;

PropRecordList& PoolWallList() { return PoolWall::ClassPropList(); }

// New points take the options' curve type.
const OutlineToolRow kPoolWallRow = {
    kClassAddPoolWallTool, AddPoolWallTool::kCommandId, kCursor, kClassPoolWall, &PoolWallList,
    &PoolWallList, kClassPoolWall, PanelRequest::kOwnPanelId, kPickPaving, OutlinePreview::kPaving,
    &PoolWallList, PoolWall::kPropCurveType, 2, OutlineSetup::kOpenOrClosed, true, false};

}  // namespace

AddPoolWallTool::AddPoolWallTool(int id, uint32_t serial) : OutlineTool(id, serial, kPoolWallRow) {}

Object* AddPoolWallTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* wall = CreateObjectOf<PoolWall>(kClassPoolWall);
  if (wall == nullptr) return nullptr;
  // The closed flag has to go along here, because the same points can describe an open run or a
  // loop: three points make two stretches when open and three when closed.
  wall->InitFromPoints(setup.points,
                       std::vector<int32_t>(setup.curveTypes.begin(), setup.curveTypes.end()),
                       setup.closed, PoolWallList());
  return wall;
}

void AppendAddPoolWallToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddPoolWallTool tool;
  out.push_back(&tool);
}
