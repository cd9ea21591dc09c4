/*
 * Builds the property panels of small shapes and groups, mostly by handing a shared shape panel a
 * fixed set of ids and a help topic. A panel is made either from a record list or from selected
 * objects; groups have only the second form. The refresh overrides run the shared refresh first
 * and then set one row's enabled state by their own rule. The makers at the end pick the
 * constructor from the request's form and return null when a selection request holds no objects.
 */
#include "ui/smallshapepanels.h"

#include <QString>

#include "core/panelrequest.h"
#include "core/scene.h"
#include "ui/framecommands.h"
#include "ui/panelregistry.h"
#include "ui/uilists.h"

namespace {

using Ids = ShapePropDlg::Ids;

// Fields not named in these constants keep the defaults of Ids, so a panel without a given row
// simply leaves it out. Designated initializers must follow the order in which Ids declares its
// fields.
constexpr Ids kCurbIds{.planAppearance = 13, .editPoints = 29, .curveType = 31};
constexpr Ids kCylinderIds{.material = 4};
constexpr Ids kExtrusionIds{.material = 4, .editPoints = 22, .curveType = 24};
constexpr Ids kDimensionIds{.editPoints = 7, .curveCommands = 9};
// Shared by edgings and hedges through PointHeightPropDlg, so a change here affects both panels.
constexpr Ids kEdgingIds{.planAppearance = 4, .editPoints = 15, .curveType = 17};
constexpr Ids kPatioStairsIds{.planAppearance = 4, .editPoints = 19, .curveType = 21};
constexpr Ids kRockBorderIds{.material = 4, .editPoints = 15, .curveType = 17};
constexpr Ids kRoadStripeIds{.editPoints = 10, .curveType = 12};

}  // namespace

// ---- Curbs, curb ramps.

CurbPropDlg::CurbPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, kCurbIds, 0) {}
CurbPropDlg::CurbPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, kCurbIds, 0) {}

CurbRampPropDlg::CurbRampPropDlg(PropRecordList* list, int classId)
    : SmallPropDlg(list, classId, 0) {}
CurbRampPropDlg::CurbRampPropDlg(const std::vector<Object*>& selection)
    : SmallPropDlg(selection, 0) {}

void CurbRampPropDlg::OnButton(int32_t) { UpdateValues(); }

// ---- Cylinders.

CylinderPropDlg::CylinderPropDlg(PropRecordList* list, int classId, int helpId)
    : SmallShapePropDlg(list, classId, kCylinderIds, helpId) {}
CylinderPropDlg::CylinderPropDlg(const std::vector<Object*>& selection, int helpId)
    : SmallShapePropDlg(selection, kCylinderIds, helpId) {}

// The call below names ShapePropDlg, so it bypasses any override in SmallShapePropDlg.
void CylinderPropDlg::OnButton(int32_t id) {
  ShapePropDlg::OnButton(id);
  if (IsListForm() && (id == kCenterCornerId || id == kTwoCornersId)) {
    // Exactly one way of drawing the new cylinder is on.
    for (int32_t row : {kCenterCornerId, kTwoCornersId}) {
      // A row the form does not have is skipped, and the other one is still written.
      UIControl* control = FindControl(row);
      if (!control) continue;
      // Pressing 19 writes "0" to row 18 and then "1" to row 19. Pressing the row that is already
      // on writes "1" to it again, so a press cannot turn the choice off.
      control->SetValueText(row == id ? QStringLiteral("1") : QStringLiteral("0"), true, true);
    }
  }
  UpdateValues();
}

// ---- Extrusions, dimensions.

ExtrusionPropDlg::ExtrusionPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, kExtrusionIds, 705) {}
ExtrusionPropDlg::ExtrusionPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, kExtrusionIds, 706) {}

DimensionPropDlg::DimensionPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, kDimensionIds, 830) {}
DimensionPropDlg::DimensionPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, kDimensionIds, 831) {}

// ---- Edgings, hedges.

bool SceneEditsPoints() {
  Scene* scene = GetScene();
  return scene && scene->IsSubObjectMode();
}

// An empty result has three causes: no scene, no point editing, or no point selected. Callers that
// must tell these apart ask SceneEditsPoints as well, as PointHeightPropDlg does.
std::vector<SubObjectRef> SelectedPointsWhileEditing() {
  std::vector<SubObjectRef> selected;
  Scene* scene = GetScene();
  if (scene && scene->IsSubObjectMode()) scene->Selection().CollectSubSelection(selected);
  return selected;
}

bool PointsSelectedWhileEditing() { return !SelectedPointsWhileEditing().empty(); }

PointHeightPropDlg::PointHeightPropDlg(PropRecordList* list, int classId, int helpId)
    : SmallShapePropDlg(list, classId, kEdgingIds, helpId) {}
PointHeightPropDlg::PointHeightPropDlg(const std::vector<Object*>& selection, int helpId)
    : SmallShapePropDlg(selection, kEdgingIds, helpId) {}

// The row's state is set after the base refresh so that this rule has the last word. Outside point
// editing the first test already decides, and no points are collected.
void PointHeightPropDlg::UpdateValues() {
  SmallShapePropDlg::UpdateValues();
  // Over points, the height is that of the selected ones.
  EnableControls(!SceneEditsPoints() || PointsSelectedWhileEditing(), kHeightId, kHeightId);
}

EdgingPropDlg::EdgingPropDlg(PropRecordList* list, int classId)
    : PointHeightPropDlg(list, classId, kListHelpId) {
  // The base constructor takes only one topic, so the pair with the photo topic is set here.
  SetHelpId(kListHelpId, kPhotoListHelpId);
}
EdgingPropDlg::EdgingPropDlg(const std::vector<Object*>& selection)
    : PointHeightPropDlg(selection, kSelectionHelpId) {
  SetHelpId(kSelectionHelpId, kPhotoSelectionHelpId);
}

HedgePropDlg::HedgePropDlg(PropRecordList* list, int classId)
    : PointHeightPropDlg(list, classId, kListHelpId) {}
HedgePropDlg::HedgePropDlg(const std::vector<Object*>& selection)
    : PointHeightPropDlg(selection, kSelectionHelpId) {}

// ---- Patio stairs.

PatioStairsPropDlg::PatioStairsPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, kPatioStairsIds, kListHelpId) {}
PatioStairsPropDlg::PatioStairsPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, kPatioStairsIds, kSelectionHelpId) {}

void PatioStairsPropDlg::UpdateValues() {
  SmallShapePropDlg::UpdateValues();
  // Null when the row is missing or is not a checkbox; the total rise row then stays as the base
  // refresh left it.
  auto* autoRise = dynamic_cast<UICheckbox*>(FindControl(kAutoRiseId));
  if (!autoRise) return;
  // State 0 is the checked one here, so 0 disables the total rise row and any other state enables
  // it.
  constexpr int kCheckedState = 0;
  EnableControls(autoRise->GetState() != kCheckedState, kTotalRiseId, kTotalRiseId);
}

// ---- Rock borders, road stripes.

RockBorderPropDlg::RockBorderPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, kRockBorderIds, 685) {}
RockBorderPropDlg::RockBorderPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, kRockBorderIds, 686) {}

RoadStripePropDlg::RoadStripePropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, kRoadStripeIds, 0) {}
RoadStripePropDlg::RoadStripePropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, kRoadStripeIds, 0) {}

// ---- Groups.

GroupPropDlg::GroupPropDlg(const std::vector<Object*>& selection) : PropDlg(selection) {
  SetHelpId(kGroupHelpId, kPhotoGroupHelpId);
}

// Ids other than 4 do nothing, as the base handler is not called.
void GroupPropDlg::OnButton(int32_t id) {
  if (id == kUngroupId) Ungroup();
}

// Virtual, so a subclass can replace the action while OnButton keeps the id test. With an empty
// selection no command is posted.
void GroupPropDlg::Ungroup() {
  if (!GetSelection().empty()) PostFrameCommand(kUngroupCommand);
}

// ---- Makers.

PropDlg* MakeCylinderPropDlg(const PanelRequest& request) {
  if (request.form == PanelRequest::Form::kList) {
    // The add tool names its help topic; the default otherwise.
    auto* panel = new CylinderPropDlg(request.list, request.classId);
    // The panel starts with its default topic 703, which a panel id in the request replaces.
    if (request.panelId != PanelRequest::kOwnPanelId) panel->SetGivenHelpId(request.panelId);
    return panel;
  }
  if (request.objects.empty()) return nullptr;
  return new CylinderPropDlg(request.objects);
}

PropDlg* MakeGroupPropDlg(const PanelRequest& request) {
  // Groups have no add tool: a list request shows generically.
  if (request.form == PanelRequest::Form::kList) return MakeGenericPropDlg(request);
  if (request.objects.empty()) return nullptr;
  return new GroupPropDlg(request.objects);
}
