/*
 * Turns a finished closed outline on the terrain into a pool decking: the constant row gives the
 * outline tool its ids, option lists and three-point minimum, and BuildObject makes the object
 * from the points that tool has gathered.
 */
#include "tools/addpooldeckingtool.h"

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/water/pooldecking.h"
#include "tools/placement.h"

namespace {

// Points fall on the ground.
constexpr uint32_t kPickTerrain = 0x10000;
constexpr int kCursor = 26;

PropRecordList& PoolDeckingList() { return PoolDecking::ClassPropList(); }

// New points take the options' curve type.
const OutlineToolRow kPoolDeckingRow = {
    kClassAddPoolDeckingTool, AddPoolDeckingTool::kCommandId, kCursor, kClassPoolDecking,
    &PoolDeckingList, &PoolDeckingList, kClassPoolDecking, PanelRequest::kOwnPanelId,
    kPickTerrain, OutlinePreview::kTerrain, &PoolDeckingList, PoolDecking::kPropCurveType, 3,
    OutlineSetup::kClosedOutline, true, false};

}  // namespace

AddPoolDeckingTool::AddPoolDeckingTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kPoolDeckingRow) {}

Object* AddPoolDeckingTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* decking = CreateObjectOf<PoolDecking>(kClassPoolDecking);
  if (decking == nullptr) return nullptr;
  // The curve types are copied in order into a new int32_t vector, and the class list goes along
  // so that the decking is built from the current options.
  decking->InitFromPoints(setup.points,
                          std::vector<int32_t>(setup.curveTypes.begin(), setup.curveTypes.end()),
                          &PoolDeckingList());
  return decking;
}

void AppendAddPoolDeckingToolCreators(std::vector<ControlCreator*>& out) {
  // Static because the list receives the creator's bare address, which has to stay valid after
  // this function returns.
  static CreatorAddPoolDeckingTool tool;
  out.push_back(&tool);
}
