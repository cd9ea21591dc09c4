/*
 * Supplies what sets the two accent tools apart from the shared outline tool: a constant row of
 * settings, handed to the base constructor, and a BuildObject that makes the accent from the
 * finished points. BuildObject creates the object first and then fills it from the set-up's points
 * and curve types.
 */
#include "tools/addaccenttools.h"

#include <initializer_list>

#include "core/panelrequest.h"
#include "core/proprecord.h"
#include "objects/paving/accent.h"
#include "tools/placement.h"

namespace {

// The accents rest on the raised surfaces: the pick takes decks, stairs
// and pools as well as the ground and paving.
constexpr uint32_t kPickRaised = 0x40000;

// The rows hold these functions rather than the lists themselves, so ClassPropList runs when a
// tool asks for its list and not while the constants are being set up.
PropRecordList& AccentShapeList() { return AccentShape::ClassPropList(); }
PropRecordList& AccentStripList() { return AccentStrip::ClassPropList(); }

// A vector of int does not convert to a vector of int32_t, so the types are copied one by one;
// count and order stay in step with the points.
std::vector<int32_t> KindsOf(const std::vector<int>& curveTypes) {
  return std::vector<int32_t>(curveTypes.begin(), curveTypes.end());
}

// New points take the curve type of the options.
const OutlineToolRow kAccentShapeRow = {
    kClassAddAccentShapeTool, 1578, 90, kClassAccentShape, &AccentShapeList,
    &AccentShapeList, kClassAccentShape, PanelRequest::kOwnPanelId, kPickRaised,
    OutlinePreview::kRaised, &AccentShapeList, AccentObject::kPropCurveType, 3,
    OutlineSetup::kClosedOutline, true, false};
// Unlike the shape's row this one lets the outline stay open, so the strip's BuildObject has to
// pass on setup.closed.
const OutlineToolRow kAccentStripRow = {
    kClassAddAccentStripTool, 1577, 89, kClassAccentStrip, &AccentStripList,
    &AccentStripList, kClassAccentStrip, PanelRequest::kOwnPanelId, kPickRaised,
    OutlinePreview::kRaised, &AccentStripList, AccentObject::kPropCurveType, 2,
    OutlineSetup::kOpenOrClosed, true, false};

}  // namespace

AddAccentShapeTool::AddAccentShapeTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kAccentShapeRow) {}

Object* AddAccentShapeTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* accent = CreateObjectOf<AccentShape>(kClassAccentShape);
  if (accent == nullptr) return nullptr;
  accent->InitFromPoints(setup.points, KindsOf(setup.curveTypes));
  return accent;
}

AddAccentStripTool::AddAccentStripTool(int id, uint32_t serial)
    : OutlineTool(id, serial, kAccentStripRow) {}

Object* AddAccentStripTool::BuildObject(const OutlineSetupPoints& setup) {
  auto* accent = CreateObjectOf<AccentStrip>(kClassAccentStrip);
  if (accent == nullptr) return nullptr;
  accent->InitFromPoints(setup.points, KindsOf(setup.curveTypes), setup.closed);
  return accent;
}

void AppendAccentToolCreators(std::vector<ControlCreator*>& out) {
  // Function statics outlive the call, so the pointers in the list stay valid; calling again
  // appends the same two creators a second time.
  static CreatorAddAccentShapeTool shape;
  static CreatorAddAccentStripTool strip;
  for (ControlCreator* creator : std::initializer_list<ControlCreator*>{&shape, &strip})
    out.push_back(creator);
}
