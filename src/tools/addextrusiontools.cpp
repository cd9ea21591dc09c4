/*
 * Describes the extrusion and lathe tools to the shared outline tool by one constant row each, and
 * builds the finished object from the outline it returns. The base collects the points;
 * BuildObject then creates the object and passes it the points, curve types, closed flag and
 * current options.
 */
#include "tools/addextrusiontools.h"

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/general/extrusion.h"
#include "objects/general/lathe.h"
#include "tools/placement.h"

namespace {

// Points fall on the ground, paving, decks, stairs and pools.
constexpr uint32_t kPickRaised = 0x40000;
constexpr int kExtrusionCursor = 76;
constexpr int kLatheCursor = 79;
constexpr int kLeastPoints = 2;

PropRecordList& ExtrusionList() { return Extrusion::ClassPropList(); }
PropRecordList& LatheList() { return Lathe::ClassPropList(); }

// New points take the options' curve type.
const OutlineToolRow kExtrusionRow = {
    kClassAddExtrusionTool, AddExtrusionTool::kCommandId, kExtrusionCursor, kClassExtrusion,
    &ExtrusionList, &ExtrusionList, kClassExtrusion, PanelRequest::kOwnPanelId, kPickRaised,
    OutlinePreview::kSurfaceHeight, &ExtrusionList, Extrusion::kPropCurveType, kLeastPoints,
    OutlineSetup::kOpenOrClosed, true, false};

// Differs from the extrusion's row only in its ids, cursor, lists and curve type property, so both
// outlines are entered alike.
const OutlineToolRow kLatheRow = {
    kClassAddLatheTool, AddLatheTool::kCommandId, kLatheCursor, kClassLathe,
    &LatheList, &LatheList, kClassLathe, PanelRequest::kOwnPanelId, kPickRaised,
    OutlinePreview::kSurfaceHeight, &LatheList, Lathe::kPropCurveType, kLeastPoints,
    OutlineSetup::kOpenOrClosed, true, false};

// Keeps one entry for each given curve type, in the same order, so they still match the points.
std::vector<int32_t> KindsOf(const std::vector<int>& curveTypes) {
  return std::vector<int32_t>(curveTypes.begin(), curveTypes.end());
}

}  // namespace

AddExtrusionTool::AddExtrusionTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kExtrusionRow) {}

Object* AddExtrusionTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* extrusion = CreateObjectOf<Extrusion>(kClassExtrusion);
  // A failed creation is passed on as null, before any setup.
  if (extrusion == nullptr) return nullptr;
  extrusion->InitFromPoints(setup.points, KindsOf(setup.curveTypes), setup.closed,
                            GetDefaultProps());
  return extrusion;
}

AddLatheTool::AddLatheTool(int id, uint32_t serial) : OutlineTool(id, serial, kLatheRow) {}

Object* AddLatheTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* lathe = CreateObjectOf<Lathe>(kClassLathe);
  if (lathe == nullptr) return nullptr;
  // The profile may end open or closed, so the flag has to go along with the points.
  lathe->InitFromPoints(setup.points, KindsOf(setup.curveTypes), setup.closed, GetDefaultProps());
  return lathe;
}

void AppendExtrusionToolCreators(std::vector<ControlCreator*>& out) {
  static CreatorAddExtrusionTool extrusion;
  static CreatorAddLatheTool lathe;
  out.push_back(&extrusion);
  out.push_back(&lathe);
}
