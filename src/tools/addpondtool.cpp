#include "tools/addpondtool.h"

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/water/pond.h"
#include "tools/placement.h"

namespace {

constexpr uint32_t kPickTerrain = 0x10000;
constexpr int kPondCommand = 1526;
constexpr int kPondCursor = 37;

PropRecordList& PondList() { return Pond::ClassPropList(); }

// The outline lies on the terrain and is always closed; the pond panel
// names its own help topic; new points take the options' curve type; three
// points make a pond.
const OutlineToolRow kPondRow = {
    kClassAddPondTool, kPondCommand, kPondCursor, kClassPond, &PondList,
    &PondList, kClassPond, PanelRequest::kOwnPanelId, kPickTerrain,
    OutlinePreview::kTerrain, &PondList, Region::kPropCurveType, 3,
    OutlineSetup::kClosedOutline, true, false};

}  // namespace

AddPondTool::AddPondTool(int id, uint32_t serial) : OutlineTool(id, serial, kPondRow) {}

Object* AddPondTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* pond = CreateObjectOf<Pond>(kClassPond);
  if (pond == nullptr) return nullptr;
  pond->InitFromPoints(setup.points,
                       std::vector<int32_t>(setup.curveTypes.begin(), setup.curveTypes.end()),
                       Pond::ClassPropList());
  return pond;
}

void AppendPondToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddPondTool pond;
  out.push_back(&pond);
}
