/*
 * Gives the outline tool what it needs to make hedges: a row of settings, and BuildObject, which
 * turns the finished line into a Hedge.
 */
#include "tools/addhedgetool.h"

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/plants/hedge.h"
#include "tools/placement.h"

namespace {

// Points fall on the ground and on paving.
constexpr uint32_t kPickPaving = 0x20000;
constexpr int kCursor = 43;

// The row stores this function's address, so the list is fetched when it is called and not while
// the row is initialised.
PropRecordList& HedgeList() { return Hedge::ClassPropList(); }

// New points take the options' curve type.
const OutlineToolRow kHedgeRow = {
    kClassAddHedgeTool, AddHedgeTool::kCommandId, kCursor, kClassHedge,
    &HedgeList, &HedgeList, kClassHedge, PanelRequest::kOwnPanelId, kPickPaving,
    OutlinePreview::kPaving, &HedgeList, Hedge::kPropCurveType, 2,
    OutlineSetup::kOpenOnly, true, false};

}  // namespace

AddHedgeTool::AddHedgeTool(int id, uint32_t serial) : OutlineTool(id, serial, kHedgeRow) {}

// Returns null when no hedge could be created. The curve types are copied one by one into the
// int32_t vector handed to the hedge.
Object* AddHedgeTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* hedge = CreateObjectOf<Hedge>(kClassHedge);
  if (hedge == nullptr) return nullptr;
  hedge->InitFromPoints(setup.points,
                        std::vector<int32_t>(setup.curveTypes.begin(), setup.curveTypes.end()));
  return hedge;
}

void AppendAddHedgeToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddHedgeTool tool;
  out.push_back(&tool);
}
