#include "tools/addpooltool.h"

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/water/pool.h"
#include "tools/placement.h"

namespace {

constexpr uint32_t kPickPaving = 0x20000;

PropRecordList& PoolDefaults() { return Pool::ClassPropList(); }

// The outline falls on the ground and on paving; the options panel is the
// pool's own; new points take the options' curve type; three points make a
// pool, whose outline is always closed.
const OutlineToolRow kPoolRow = {
    kClassAddPoolTool, AddPoolTool::kCommandId, AddPoolTool::kCursor, kClassPool, &PoolDefaults,
    &PoolDefaults, kClassPool, PanelRequest::kOwnPanelId, kPickPaving, OutlinePreview::kPaving,
    &PoolDefaults, Pool::kPropCurveType, 3, OutlineSetup::kClosedOutline, true, false};

}  // namespace

AddPoolTool::AddPoolTool(int id, uint32_t serial) : OutlineTool(id, serial, kPoolRow) {}

Object* AddPoolTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* pool = CreateObjectOf<Pool>(GetPoolClassId());
  if (pool == nullptr) return nullptr;
  pool->InitFromPoints(setup.points,
                       std::vector<int32_t>(setup.curveTypes.begin(), setup.curveTypes.end()),
                       PoolDefaults());
  return pool;
}

void AppendAddPoolToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddPoolTool pool;
  out.push_back(&pool);
}
