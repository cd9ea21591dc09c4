/*
 * Provides the property panels for CAD shapes, texts and symbols, together with the table that
 * ties object classes to the functions making their panels. Installing the table hands each maker
 * to the panel registry and keeps the maker it replaced, and removing the table puts those back.
 * When a request arrives, its maker chooses between a list form, built from a property list and a
 * class id, and a selection form, built from the chosen objects. Create must succeed before a
 * panel's rows are refreshed, and UpdateValues then adjusts rows that depend on other values or on
 * the selection. The table is shared state that lives from its first use to the end of the
 * program.
 */
#include "ui/smallpanels.h"

#include <utility>

#include "core/classes.h"
#include "core/panelrequest.h"
#include "objects/plan/cadsymbol.h"
#include "ui/accentpanels.h"
#include "ui/custommodelpropdlg.h"
#include "ui/deckpanels.h"
#include "ui/fountainpropdlg.h"
#include "ui/framecommands.h"
#include "ui/livewalkcamerapropdlg.h"
#include "ui/panelregistry.h"
#include "ui/photopanels.h"
#include "ui/pondpropdlg.h"
#include "ui/plantpropdlg.h"
#include "ui/plantsetpropdlgs.h"
#include "ui/poolpropdlg.h"
#include "ui/pooldeckingpropdlg.h"
#include "ui/poolwallpropdlg.h"
#include "ui/poolseatpropdlg.h"
#include "ui/poollightpropdlg.h"
#include "ui/ramppanel.h"
#include "ui/regionpanels.h"
#include "ui/retwallpropdlg.h"
#include "ui/roadaccessorypropdlg.h"
#include "ui/librarypropdlgs.h"
#include "ui/sprinklerpropdlg.h"
#include "ui/lightpropdlg.h"
#include "ui/smallshapepanels.h"
#include "ui/terrainrectpanels.h"
#include "ui/uilists.h"
#include "ui/waterfallpropdlgs.h"
#include "util/edition.h"

namespace {

// Both constructors pass the result to the ShapePropDlg base, so it is put together from constants
// alone, before any part of the panel exists.
ShapePropDlg::Ids CadShapeIds() {
  ShapePropDlg::Ids ids;
  ids.material = CadShapePropDlg::kMaterialId;
  ids.editPoints = CadShapePropDlg::kEditPointsId;
  ids.curveType = CadShapePropDlg::kCurveTypeId;
  return ids;
}

// The help topic a list-form request names; 0 when it names none.
int RequestedHelpId(const PanelRequest& request) {
  // kOwnPanelId is the marker for "no topic named"; any other panelId is passed on unchanged.
  return request.panelId == PanelRequest::kOwnPanelId ? 0 : request.panelId;
}

}  // namespace

// ---- CadShapePropDlg.

CadShapePropDlg::CadShapePropDlg(PropRecordList* list, int classId, int helpId)
    : ShapePropDlg(list, classId, CadShapeIds()) {
  // The id is 0 when it comes from CadShapeKindPropDlg or from a request that names no topic.
  SetGivenHelpId(helpId);
}

CadShapePropDlg::CadShapePropDlg(const std::vector<Object*>& selection)
    : ShapePropDlg(selection, CadShapeIds()) {
  SetHelpId(0);
}

CadShapePropDlg::~CadShapePropDlg() = default;

// Attaching the second material to its row waits for the base Create; if that fails,
// secondMaterial_ stays unattached and the caller gets false. The closing UpdateValues runs after
// both, so the fill rows start out matching the closed checkbox.
bool CadShapePropDlg::Create(QWidget* frame) {
  if (!ShapePropDlg::Create(frame)) return false;
  secondMaterial_.Attach(kMaterialId, this);
  UpdateValues();
  return true;
}

// Lets the base refresh the rows first, because the state of the closed checkbox read below
// decides whether the fill rows are enabled.
void CadShapePropDlg::UpdateValues() {
  ShapePropDlg::UpdateValues();
  // A list form has no selected shapes to judge by, so its fill rows stay as the base left them.
  if (IsListForm()) return;
  auto* closed = dynamic_cast<UICheckbox*>(FindControl(kClosedId));
  if (!closed) return;
  // Checked or mixed: the fill rows apply to some shape.
  EnableControls(closed->GetState() != 1, kMaterialId, kTransparencyId);
}

// The id goes unfiltered to the base and then to secondMaterial_. UpdateValues comes last because
// the click may have changed the closed checkbox, and the fill rows have to follow it.
void CadShapePropDlg::OnButton(int32_t id) {
  ShapePropDlg::OnButton(id);
  secondMaterial_.OnButton(id);
  UpdateValues();
}

// ---- CadShapeKindPropDlg.

std::vector<int32_t> CadShapeKindPropDlg::ExclusiveRows(int classId) {
  // Rows returned here behave as one group in which a single row is on. An empty result means the
  // class has no such group, and OnButton then sends every id to CadShapePropDlg.
  switch (classId) {
    case kClassCadPie:
    case kClassCadEllipse:
    case kClassCadArc:
      return {23, 24};
    case kClassCadCircle:
      return {23, 24, 25};
    default:
      return {};
  }
}

CadShapeKindPropDlg::CadShapeKindPropDlg(PropRecordList* list, int classId)
    : CadShapePropDlg(list, classId, 0), rows_(ExclusiveRows(classId)) {}

CadShapeKindPropDlg::~CadShapeKindPropDlg() = default;

// Makes the rows in rows_ act like radio buttons. For a circle, a click on 24 writes "0" to 23,
// "1" to 24 and "0" to 25. Clicking the row that is already on writes "1" to it again, so a click
// cannot turn the whole group off. Clicks in the group do not reach CadShapePropDlg::OnButton, so
// its refresh does not run for them.
void CadShapeKindPropDlg::OnButton(int32_t id) {
  bool exclusive = false;
  for (int32_t row : rows_) exclusive = exclusive || row == id;
  if (!exclusive) {
    CadShapePropDlg::OnButton(id);
    return;
  }
  for (int32_t row : rows_) {
    UIControl* control = FindControl(row);
    // A row of the group that the panel does not contain is skipped, and the others are still
    // written.
    if (!control) continue;
    control->SetValueText(row == id ? QStringLiteral("1") : QStringLiteral("0"), true, true);
  }
}

// ---- SmallPropDlg.

SmallPropDlg::SmallPropDlg(PropRecordList* list, int classId, int helpId)
    : PropDlg(list, classId) {
  SetHelpId(helpId);
}

SmallPropDlg::SmallPropDlg(const std::vector<Object*>& selection, int helpId)
    : PropDlg(selection) {
  SetHelpId(helpId);
}

SmallPropDlg::~SmallPropDlg() = default;

// The refresh depends on rows the base creates, so it is skipped when the base Create fails.
bool SmallPropDlg::Create(QWidget* frame) {
  if (!PropDlg::Create(frame)) return false;
  UpdateValues();
  return true;
}

// ---- CadSymbolPropDlg.

CadTextPropDlg::CadTextPropDlg(PropRecordList* list, int classId)
    : SmallPropDlg(list, classId, 0) {}

CadTextPropDlg::CadTextPropDlg(const std::vector<Object*>& selection)
    : SmallPropDlg(selection, 0) {}

// Works the topic out on each call instead of using the 0 given to the constructor, since it
// depends on both the edition and the form. Outside the photo edition it is 0.
int CadTextPropDlg::GetHelpId() const {
  if (!IsPhotoEdition()) return 0;
  return IsListForm() ? kPhotoListHelpId : kPhotoSelectionHelpId;
}

CadSymbolPropDlg::CadSymbolPropDlg(PropRecordList* list, int classId)
    : SmallPropDlg(list, classId, 0) {}

CadSymbolPropDlg::CadSymbolPropDlg(const std::vector<Object*>& selection)
    : SmallPropDlg(selection, 0) {}

CadSymbolPropDlg::~CadSymbolPropDlg() = default;

// Shows the break row when at least one selected symbol has no picture. With two symbols selected,
// one with a picture and one without, the row is shown; with pictures in both, or in a list form,
// it is hidden.
void CadSymbolPropDlg::UpdateValues() {
  PropDlg::UpdateValues();
  UIControl* breakRow = FindControl(kBreakSymbolId);
  if (!breakRow) return;
  bool show = false;
  if (!IsListForm()) {
    for (Object* object : GetSelection()) {
      // Selected objects that are not CAD symbols give null here and do not count either way.
      auto* symbol = dynamic_cast<CadSymbol*>(object);
      if (symbol && !symbol->HasPicture()) {
        show = true;
        break;
      }
    }
  }
  // True when the row is already in the wanted state: hidden with show false, or visible with show
  // true. Returning here avoids a new layout on refreshes that change nothing.
  if (breakRow->IsHidden() == !show) return;
  breakRow->SetVisible(show, false);
  Layout();
}

// The panel does not break symbols itself; it posts a command to the frame, and only while
// something is selected.
void CadSymbolPropDlg::OnButton(int32_t id) {
  if (id == kBreakSymbolId && !GetSelection().empty()) PostFrameCommand(kBreakSymbolCommand);
}

// ---- The makers.

namespace {

// MakePanel does not fit here because the list constructor also takes a help topic. A selection
// request without objects yields null, so callers must expect no panel.
PropDlg* MakeCadShapePanel(const PanelRequest& request) {
  if (request.form == PanelRequest::Form::kList) {
    return new CadShapePropDlg(request.list, request.classId, RequestedHelpId(request));
  }
  if (request.objects.empty()) return nullptr;
  return new CadShapePropDlg(request.objects);
}

PropDlg* MakeCadShapeKindPanel(const PanelRequest& request) {
  // The kinds have an options panel only; their objects show generically.
  if (request.form != PanelRequest::Form::kList) return MakeGenericPropDlg(request);
  // The class id is passed along because it selects the group of exclusive rows: two for a pie, an
  // ellipse or an arc, three for a circle.
  return new CadShapeKindPropDlg(request.list, request.classId);
}

// The maker of a panel with the two usual forms.
template <class Panel>
PropDlg* MakePanel(const PanelRequest& request) {
  // Panel needs two constructors, one taking a list and a class id and one taking the objects. A
  // class whose panel is built differently needs a maker function of its own in the table.
  if (request.form == PanelRequest::Form::kList) return new Panel(request.list, request.classId);
  if (request.objects.empty()) return nullptr;
  return new Panel(request.objects);
}

// One table entry: the class, its maker and what is needed to undo the registration. Whether the
// entry is registered is told by installed, not by previous, which holds a saved maker only in
// between installing and removing.
struct MakerSlot {
  int kind;
  PanelMaker maker;
  PanelMaker previous = nullptr;
  bool installed = false;
};

// Returned by reference because installing and removing record their state in the entries; a copy
// would lose the saved makers. List each class once: with two entries for one class, the second
// would save the first one's maker, and removal, which runs in the same order, would end by
// putting that maker back.
std::vector<MakerSlot>& Slots() {
  static std::vector<MakerSlot> table = {
      {kClassCadShape, &MakeCadShapePanel},
      {kClassCadPie, &MakeCadShapeKindPanel},
      {kClassCadEllipse, &MakeCadShapeKindPanel},
      {kClassCadArc, &MakeCadShapeKindPanel},
      {kClassCadCircle, &MakeCadShapeKindPanel},
      {kClassCadSymbol, &MakePanel<CadSymbolPropDlg>},
      {kClassCadText, &MakePanel<CadTextPropDlg>},
      {kClassPhotoText, &MakePanel<CadTextPropDlg>},
      {kClassAccessory, &MakePanel<AccessoryPropDlg>},
      {kClassRoadAccessory, &MakePanel<RoadAccessoryPropDlg>},
      {kClassColumn, &MakePanel<ColumnPropDlg>},
      {kClassPartObj, &MakePanel<PartPropDlg>},
      {kClassPoolAccessory, &MakePanel<PoolAccessoryPropDlg>},
      {kClassRock, &MakePanel<RockPropDlg>},
      {kClassPlant, &MakePanel<PlantPropDlg>},
      {kClassPlantFill, &MakePlantFillPropDlg},
      {kClassPlantRow, &MakePlantRowPropDlg},
      {kClassFountain, &MakePanel<FountainPropDlg>},
      {kClassWaterfall, &MakePanel<WaterfallPropDlg>},
      {kClassJumpingJet, &MakePanel<JumpingJetPropDlg>},
      {kClassSprinklerHead, &MakePanel<SprinklerHeadPropDlg>},
      {kClassLight, &MakePanel<LightPropDlg>},
      {kClassStreetLight, &MakePanel<StreetLightPropDlg>},
      {kClassAreaGrader, &MakePanel<AreaGraderPropDlg>},
      {kClassBuilding, &MakePanel<BuildingPropDlg>},
      {kClassCad3DLabel, &MakePanel<Cad3DLabelPropDlg>},
      {kClassCadDim, &MakePanel<CadDimPropDlg>},
      {kClassCadRadialDim, &MakePanel<CadRadialDimPropDlg>},
      {kClassCadLabel, &MakePanel<CadLabelPropDlg>},
      {kClassCadPlantLabel, &MakePanel<CadPlantLabelPropDlg>},
      {kClassCadOle, &MakePanel<CadOlePropDlg>},
      {kClassCadPlantLegend, &MakePanel<CadPlantLegendPropDlg>},
      {kClassContour, &MakePanel<ContourPropDlg>},
      {kClassLathe, &MakePanel<LathePropDlg>},
      {kClassLivewalkCamera, &MakeLivewalkCameraPropDlg},
      {kClassLotBoundary, &MakePanel<LotBoundaryPropDlg>},
      {kClassRetWall, &MakeRetWallPropDlg},
      {kClassPool, &MakePoolPropDlg},
      {kClassPoolWall, &MakePoolWallPropDlg},
      {kClassPoolDecking, &MakePoolDeckingPropDlg},
      {kClassPoolSeat, &MakePanel<PoolSeatPropDlg>},
      {kClassPoolStairs, &MakePanel<PoolStairsPropDlg>},
      {kClassPoolLight, &MakePanel<PoolLightPropDlg>},
      {kClassHeightGrid, &MakePanel<HeightGridPropDlg>},
      {kClassHeightMap, &MakePanel<HeightMapPropDlg>},
      {kClassSidewalk, &MakePanel<SidewalkPropDlg>},
      {kClassSlope, &MakePanel<SlopePropDlg>},
      {kClassSprinklerLine, &MakePanel<SprinklerLinePropDlg>},
      {kClassStream, &MakePanel<StreamPropDlg>},
      {kClassPond, &MakePanel<PondPropDlg>},
      {kClassTreeEditor, &MakePanel<TreeEditorPropDlg>},
      {kClassWallObject, &MakePanel<WallObjectPropDlg>},
      {kClassDoor, &MakePanel<DoorPropDlg>},
      {kClassWindow, &MakePanel<WindowPropDlg>},
      {kClassBuildingLight, &MakePanel<BuildingLightPropDlg>},
      {kClassDeck, &MakePanel<DeckPropDlg>},
      {kClassDeckStairs, &MakePanel<DeckStairsPropDlg>},
      {kClassFence, &MakePanel<FencePropDlg>},
      {kClassFenceGate, &MakePanel<FenceGatePropDlg>},
      {kClassPanelFence, &MakePanel<PanelFencePropDlg>},
      {kClassPanelFenceGate, &MakePanel<PanelFenceGatePropDlg>},
      {kClassGuardrail, &MakePanel<GuardrailPropDlg>},
      {kClassPicture, &MakePanel<PicturePropDlg>},
      {kClassText, &MakePanel<TextPropDlg>},
      {kClassRegion, &MakePanel<RegionPropDlg>},
      {kClassPath, &MakePanel<PathPropDlg>},
      {kClassRoad, &MakePanel<RoadPropDlg>},
      {kClassPatio, &MakePanel<PatioPropDlg>},
      {kClassOverlay, &MakePanel<OverlayPropDlg>},
      {kClassRoadDecal, &MakePanel<RoadDecalPropDlg>},
      {kClassPathGrader, &MakePanel<PathGraderPropDlg>},
      {kClassAccentShape, &MakePanel<AccentShapePropDlg>},
      {kClassAccentStrip, &MakePanel<AccentStripPropDlg>},
      {kClassCurb, &MakePanel<CurbPropDlg>},
      {kClassCurbRamp, &MakePanel<CurbRampPropDlg>},
      {kClassRamp, &MakeRampPropDlg},
      {kClassCylinder, &MakeCylinderPropDlg},
      {kClassExtrusion, &MakePanel<ExtrusionPropDlg>},
      {kClassDimension, &MakePanel<DimensionPropDlg>},
      {kClassEdging, &MakePanel<EdgingPropDlg>},
      {kClassHedge, &MakePanel<HedgePropDlg>},
      {kClassPatioStairs, &MakePanel<PatioStairsPropDlg>},
      {kClassRockBorder, &MakePanel<RockBorderPropDlg>},
      {kClassRoadStripe, &MakePanel<RoadStripePropDlg>},
      {kClassGroup, &MakeGroupPropDlg},
      {kClassCustomModel, &MakeCustomModelPropDlg},
      {kClassPhotoAccessory, &MakePhotoAccessoryPropDlg},
      {kClassPhotoLight, &MakePhotoLightPropDlg},
      {kClassPhotoDesign, &MakePhotoDesignPropDlg},
      {kClassPhotoEdging, &MakePhotoEdgingPropDlg},
      {kClassPhotoRetWall, &MakePhotoRetWallPropDlg},
      {kClassPhotoMask, &MakePhotoMaskPropDlg},
      {kClassPhotoPicture, &MakePhotoPicturePropDlg},
      {kClassPhotoPlant, &MakePhotoPlantPropDlg},
      {kClassPhotoRegion, &MakePhotoRegionPropDlg},
  };
  return table;
}

}  // namespace

// May be called repeatedly. Without the installed check, a second call would save this table's own
// maker as the previous one, and removal would then restore it in place of the original.
void InstallSmallPanelMakers() {
  for (MakerSlot& slot : Slots()) {
    if (slot.installed) continue;
    slot.previous = SetPanelMaker(slot.kind, slot.maker);
    slot.installed = true;
  }
}

// Does nothing for entries that are not installed, so it may be called twice or before any
// install. Resetting the entry lets a later install save the maker that is current by then.
void RemoveSmallPanelMakers() {
  for (MakerSlot& slot : Slots()) {
    if (!slot.installed) continue;
    // Writes back the saved maker whatever is registered at this point, so a maker set by other
    // code after the install is replaced too.
    SetPanelMaker(slot.kind, slot.previous);
    slot.previous = nullptr;
    slot.installed = false;
  }
}
