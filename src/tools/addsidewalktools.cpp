/*
 * Sets up two outline tools from constant rows and turns a finished outline into a sidewalk or a
 * curb. Each constructor hands its row to OutlineTool, and BuildObject receives the points, curve
 * types and closed flag to make the object from. The rows hold the addresses of the list functions
 * rather than lists, so filling a row fetches no class list.
 */
#include "tools/addsidewalktools.h"

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/paving/curb.h"
#include "objects/paving/sidewalk.h"
#include "tools/placement.h"

namespace {

// Points fall on the ground and on paving.
constexpr uint32_t kPickPaving = 0x20000;

PropRecordList& SidewalkList() { return Sidewalk::ClassPropList(); }
PropRecordList& CurbList() { return Curb::ClassPropList(); }

// Copies through iterators, so it compiles whether or not int32_t and int are the same type; count
// and order are kept, and an empty input gives an empty result.
std::vector<int32_t> KindsOf(const std::vector<int>& curveTypes) {
  return std::vector<int32_t>(curveTypes.begin(), curveTypes.end());
}

// Command 1567 "Sidewalk", cursor 82; new points take the options' curve
// type.
const OutlineToolRow kSidewalkRow = {
    kClassAddSidewalkTool, 1567, 82, kClassSidewalk, &SidewalkList,
    &SidewalkList, kClassSidewalk, PanelRequest::kOwnPanelId, kPickPaving,
    OutlinePreview::kPaving, &SidewalkList, Sidewalk::kPropCurveType, 2,
    OutlineSetup::kOpenOrClosed, true, false};
// Command 1574 "Curb", cursor 86.
const OutlineToolRow kCurbRow = {
    kClassAddCurbTool, 1574, 86, kClassCurb, &CurbList,
    &CurbList, kClassCurb, PanelRequest::kOwnPanelId, kPickPaving,
    OutlinePreview::kPaving, &CurbList, Sidewalk::kPropCurveType, 2,
    OutlineSetup::kOpenOrClosed, true, false};

}  // namespace

AddSidewalkTool::AddSidewalkTool(int id, uint32_t serial) : OutlineTool(id, serial, kSidewalkRow) {}

Object* AddSidewalkTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* sidewalk = CreateObjectOf<Sidewalk>(kClassSidewalk);
  // A failed creation is passed on as null, so a caller of BuildObject has to expect it.
  if (sidewalk == nullptr) return nullptr;
  sidewalk->InitFromPoints(setup.points, KindsOf(setup.curveTypes), setup.closed, SidewalkList());
  return sidewalk;
}

AddCurbTool::AddCurbTool(int id, uint32_t serial) : OutlineTool(id, serial, kCurbRow) {}

Object* AddCurbTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* curb = CreateObjectOf<Curb>(kClassCurb);
  if (curb == nullptr) return nullptr;
  curb->InitFromPoints(setup.points, KindsOf(setup.curveTypes), setup.closed);
  return curb;
}

void AppendSidewalkToolCreators(std::vector<ControlCreator*>& out) {
  // Function statics outlive the call, so the raw pointers pushed below stay valid after it
  // returns.
  static CreatorAddSidewalkTool sidewalk;
  static CreatorAddCurbTool curb;
  out.push_back(&sidewalk);
  out.push_back(&curb);
}
