// The small panels of accessories, graders, houses, annotations, contour
// lines, lathes, lot boundaries, sidewalks, slopes, sprinkler lines,
// streams, the tree editor and the wall objects, and the services they
// hand work to.
#include <QString>
#include <cmath>
#include <map>
#include <utility>

#include "core/classes.h"
#include "core/object.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "render/model.h"
#include "ui/materialsubpanels.h"
#include "ui/smallpanels.h"
#include "ui/uibuttons.h"
#include "ui/uilists.h"
#include "ui/uipickers.h"

// ---- Services.

namespace {

// Each of these accessors returns a reference to one static slot, so the setter and the code that
// runs the service share it. The slot is built on first use, which lets another file register a
// service during its own static initialisation.
PartMaterialsEditor& PartMaterialsHook() {
  static PartMaterialsEditor hook;
  return hook;
}
LabelPreviewer& LabelPreviewHook() {
  static LabelPreviewer hook;
  return hook;
}
EmbeddedVerbRunner& EmbeddedVerbHook() {
  static EmbeddedVerbRunner hook;
  return hook;
}
LegendExporter& LegendExportHook() {
  static LegendExporter hook;
  return hook;
}
// The map holds an entry just for classes with at least one accessor function. A reader must look
// up with find, because operator[] would add an empty entry for a class that has none.
std::map<int, EditModeAccess>& EditModeAccessors() {
  static std::map<int, EditModeAccess> accessors;
  return accessors;
}

// The old hook is moved out before the new one goes in. A moved-from std::function is left in an
// unspecified state, so the assignment that follows is needed even when the new hook is empty.
template <class Hook>
Hook Replace(Hook& slot, Hook hook) {
  Hook previous = std::move(slot);
  slot = std::move(hook);
  return previous;
}

}  // namespace

PartMaterialsEditor SetPartMaterialsEditor(PartMaterialsEditor editor) {
  return Replace(PartMaterialsHook(), std::move(editor));
}

LabelPreviewer SetLabelPreviewer(LabelPreviewer previewer) {
  return Replace(LabelPreviewHook(), std::move(previewer));
}

EmbeddedVerbRunner SetEmbeddedVerbRunner(EmbeddedVerbRunner runner) {
  return Replace(EmbeddedVerbHook(), std::move(runner));
}

LegendExporter SetLegendExporter(LegendExporter exporter) {
  return Replace(LegendExportHook(), std::move(exporter));
}

// The old entry is taken out first and a new one is stored if it has something to call. Passing
// back a returned empty access therefore removes the class again, which is how a caller undoes a
// first registration.
EditModeAccess SetEditModeAccess(int classId, EditModeAccess access) {
  std::map<int, EditModeAccess>& accessors = EditModeAccessors();
  EditModeAccess previous;
  const auto found = accessors.find(classId);
  if (found != accessors.end()) {
    previous = std::move(found->second);
    accessors.erase(found);
  }
  // An access with one of its two functions is kept, so both lambdas in ModesOfClass test the
  // function they need and not just the entry.
  if (access.get || access.set) accessors[classId] = std::move(access);
  return previous;
}

void EditPartMaterials(const PropDlg& panel) {
  const std::vector<Object*>& selection = panel.GetSelection();
  // Calling an empty std::function throws std::bad_function_call, so the hook is tested before the
  // call. The other service calls below follow the same pattern.
  if (selection.empty() || !PartMaterialsHook()) return;
  PartMaterialsHook()(selection);
}

// Every name is compared with that of the first object. A null entry or an object without a model
// makes the whole answer false, while "Bench.x" and "bench.X" count as the same file.
bool SelectionSharesModelFile(const std::vector<Object*>& selection) {
  QString first;
  for (size_t i = 0; i < selection.size(); ++i) {
    Model* model = selection[i] ? selection[i]->GetModel() : nullptr;
    if (!model) return false;
    const QString name = model->GetFileName();
    if (i == 0) {
      first = name;
    } else if (name.compare(first, Qt::CaseInsensitive) != 0) {
      return false;
    }
  }
  // An empty selection never enters the loop and ends here, so it yields false and not a vacuous
  // true.
  return !selection.empty();
}

namespace {

// The state of the check box row of the id: 0 checked, 1 unchecked, 2
// indeterminate; -1 when the panel has no such check box.
int BoxState(const PropDlg& panel, int32_t id) {
  // dynamic_cast of a null pointer gives null, so a missing row and a row of another control type
  // both end as -1.
  auto* box = dynamic_cast<UICheckbox*>(panel.FindControl(id));
  return box ? box->GetState() : -1;
}

// The numbering differs from Qt::CheckState, where checked is 2 and unchecked is 0. The two sets
// of values must not be mixed.
constexpr int kChecked = 0;
constexpr int kUnchecked = 1;

// Enables the rows from first to last by a check box: enabled unless the
// box is in the given state. Nothing without the box.
void EnableUnless(PropDlg& panel, int32_t boxId, int disablingState, int32_t first,
                  int32_t last) {
  // With kChecked as the disabling state, 0 disables the rows while 1 and 2 enable them. With
  // kUnchecked, 1 disables while 0 and 2 enable, so an indeterminate box leaves the rows enabled
  // in both uses.
  const int state = BoxState(panel, boxId);
  if (state < 0) return;
  panel.EnableControls(state != disablingState, first, last);
}

}  // namespace

bool ShowRow(const PropDlg& panel, int32_t id, bool visible) {
  UIControl* row = panel.FindControl(id);
  // IsHidden is the opposite of visible, so the two differ exactly when the row is already as
  // wanted. A hidden row (true) asked to show (true) compares equal and goes on to change. Callers
  // use the result to lay out the panel just when something moved.
  if (!row || row->IsHidden() != visible) return false;
  row->SetVisible(visible, false);
  return true;
}

namespace {

// An object's property read as a number; false for an empty or unreadable
// text.
bool ReadNumber(const Object& object, int32_t id, double& out) {
  QString text;
  object.GetProp(id, text);
  bool ok = false;
  out = text.trimmed().toDouble(&ok);
  return ok;
}

// The single selected object when it is of the class; null otherwise.
Object* SingleOfClass(const PropDlg& panel, int classId) {
  // The count is taken before the class check, so two selected objects give null even when one
  // alone is of the class.
  if (panel.IsListForm() || panel.GetSelection().size() != 1) return nullptr;
  Object* object = panel.GetSelection().front();
  return object && object->IsKindOf(classId) ? object : nullptr;
}

}  // namespace

// Both lambdas capture the class id by value and hold no reference into the registry. The spec can
// thus outlive this call, and an access replaced or removed later takes effect at the next read or
// write.
EditModeSpec ModesOfClass(int classId) {
  EditModeSpec spec;
  spec.objectClass = classId;
  spec.reading = EditModeSpec::Reading::kPointsFromScene;
  // The accessor is looked up at each use: the owner may register it after
  // the panel was made.
  spec.getMode = [classId](const Object& object) {
    const auto found = EditModeAccessors().find(classId);
    return found != EditModeAccessors().end() && found->second.get ? found->second.get(object)
                                                                    : 0;
  };
  spec.setMode = [classId](Object& object, int mode) {
    const auto found = EditModeAccessors().find(classId);
    if (found != EditModeAccessors().end() && found->second.set) found->second.set(object, mode);
  };
  return spec;
}

namespace {

// Five integers of one type follow each other, so a swapped pair would still compile. The lathes'
// call (-1, 4, 23, 25, -1) gives material 4, edit points 23 and curve type 25, with -1 for the
// plan appearance and the curve commands.
ShapePropDlg::Ids ShapeIds(int32_t planAppearance, int32_t material, int32_t editPoints,
                           int32_t curveType, int32_t curveCommands) {
  ShapePropDlg::Ids ids;
  ids.planAppearance = planAppearance;
  ids.material = material;
  ids.editPoints = editPoints;
  ids.curveType = curveType;
  ids.curveCommands = curveCommands;
  return ids;
}

}  // namespace

// ---- SmallShapePropDlg.

SmallShapePropDlg::SmallShapePropDlg(PropRecordList* list, int classId, const Ids& ids,
                                     int helpId)
    : ShapePropDlg(list, classId, ids) {
  SetHelpId(helpId);
}

SmallShapePropDlg::SmallShapePropDlg(const std::vector<Object*>& selection, const Ids& ids,
                                     int helpId)
    : ShapePropDlg(selection, ids) {
  SetHelpId(helpId);
}

SmallShapePropDlg::~SmallShapePropDlg() = default;

// UpdateValues is virtual, so this call runs the rules of the actual panel class. It waits for the
// base Create because those rules look rows up by id. A derived class with a sub-panel to attach
// first has to replace this method instead of calling it.
bool SmallShapePropDlg::Create(QWidget* frame) {
  if (!ShapePropDlg::Create(frame)) return false;
  UpdateValues();
  return true;
}

// The press is handled first because it can change the very value a rule depends on, such as a
// check box that enables another row.
void SmallShapePropDlg::OnButton(int32_t id) {
  ShapePropDlg::OnButton(id);
  UpdateValues();
}

// ---- Area graders.

AreaGraderPropDlg::AreaGraderPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, ShapeIds(-1, -1, 11, 13, -1), kListHelpId) {}

AreaGraderPropDlg::AreaGraderPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, ShapeIds(-1, -1, 11, 13, -1), kSelectionHelpId) {}

// The base update goes first so that the rule reads the refreshed "Level" box. Graders with mixed
// levels give state 2, which keeps "Height is relative" enabled.
void AreaGraderPropDlg::UpdateValues() {
  SmallShapePropDlg::UpdateValues();
  EnableUnless(*this, kLevelId, kChecked, kRelativeId, kRelativeId);
}

// ---- Labels.

ArrowLabelPropDlg::ArrowLabelPropDlg(PropRecordList* list, int classId, const Ids& ids,
                                     int32_t arrowStyleId, int32_t arrowSizeId)
    : SmallShapePropDlg(list, classId, ids, 0),
      arrowStyleId_(arrowStyleId),
      arrowSizeId_(arrowSizeId) {}

// The two row ids are stored after the base constructor has run, so they are not readable until
// this constructor ends. UpdateValues, which reads them, is first run from Create.
ArrowLabelPropDlg::ArrowLabelPropDlg(const std::vector<Object*>& selection, const Ids& ids,
                                     int32_t arrowStyleId, int32_t arrowSizeId)
    : SmallShapePropDlg(selection, ids, 0),
      arrowStyleId_(arrowStyleId),
      arrowSizeId_(arrowSizeId) {}

void ArrowLabelPropDlg::UpdateValues() {
  SmallShapePropDlg::UpdateValues();
  auto* style = dynamic_cast<UIListBox*>(FindControl(arrowStyleId_));
  // Index 0 is the one value that disables the size row; another index, even a negative one,
  // enables it. Without a list box at the style id the size row keeps the state the base update
  // gave it.
  if (style) EnableControls(style->GetCurrentIndex() != 0, arrowSizeId_, arrowSizeId_);
}

Cad3DLabelPropDlg::Cad3DLabelPropDlg(PropRecordList* list, int classId)
    : ArrowLabelPropDlg(list, classId, ShapeIds(-1, -1, 15, 16, -1), kArrowStyleId,
                        kArrowSizeId) {}

Cad3DLabelPropDlg::Cad3DLabelPropDlg(const std::vector<Object*>& selection)
    : ArrowLabelPropDlg(selection, ShapeIds(-1, -1, 15, 16, -1), kArrowStyleId, kArrowSizeId) {}

// The preview press is kept from the shape panel's handling. It therefore needs its own
// UpdateValues at the end, which the other presses get from SmallShapePropDlg.
void Cad3DLabelPropDlg::OnButton(int32_t id) {
  if (id != kPreviewId) {
    ArrowLabelPropDlg::OnButton(id);
    return;
  }
  std::vector<Object*> labels;
  // The selection can hold null entries or objects of other classes. Just the 3-D labels are
  // passed on, in selection order, and the previewer is not called with an empty list.
  for (Object* object : GetSelection()) {
    if (object && object->IsKindOf(kClassCad3DLabel)) labels.push_back(object);
  }
  if (!labels.empty() && LabelPreviewHook()) LabelPreviewHook()(labels);
  UpdateValues();
}

CadLabelPropDlg::CadLabelPropDlg(PropRecordList* list, int classId)
    : ArrowLabelPropDlg(list, classId, ShapeIds(-1, -1, 7, 8, -1), kArrowStyleId, kArrowSizeId) {}
CadLabelPropDlg::CadLabelPropDlg(const std::vector<Object*>& selection)
    : ArrowLabelPropDlg(selection, ShapeIds(-1, -1, 7, 8, -1), kArrowStyleId, kArrowSizeId) {}

CadPlantLabelPropDlg::CadPlantLabelPropDlg(PropRecordList* list, int classId)
    : ArrowLabelPropDlg(list, classId, ShapeIds(-1, -1, 12, 13, -1), kArrowStyleId,
                        kArrowSizeId) {}
CadPlantLabelPropDlg::CadPlantLabelPropDlg(const std::vector<Object*>& selection)
    : ArrowLabelPropDlg(selection, ShapeIds(-1, -1, 12, 13, -1), kArrowStyleId, kArrowSizeId) {}

// ---- Dimensions, lot boundaries, slopes, sprinkler lines.

CadDimPropDlg::CadDimPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, ShapeIds(-1, -1, 7, -1, -1), 0) {}
CadDimPropDlg::CadDimPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, ShapeIds(-1, -1, 7, -1, -1), 0) {}

CadRadialDimPropDlg::CadRadialDimPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, ShapeIds(-1, -1, 7, -1, -1), 0) {}
CadRadialDimPropDlg::CadRadialDimPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, ShapeIds(-1, -1, 7, -1, -1), 0) {}

LotBoundaryPropDlg::LotBoundaryPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, ShapeIds(-1, -1, 6, 8, -1), 834) {}
LotBoundaryPropDlg::LotBoundaryPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, ShapeIds(-1, -1, 6, 8, -1), 836) {}

// The 6 stands in the last place, the curve commands, with -1 for the curve type. Lot boundaries
// and sprinkler lines do the reverse, with 8 as the curve type.
SlopePropDlg::SlopePropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, ShapeIds(-1, -1, 5, -1, 6), 800) {}
SlopePropDlg::SlopePropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, ShapeIds(-1, -1, 5, -1, 6), 801) {}

SprinklerLinePropDlg::SprinklerLinePropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, ShapeIds(-1, -1, 6, 8, -1), 848) {}
SprinklerLinePropDlg::SprinklerLinePropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, ShapeIds(-1, -1, 6, 8, -1), 849) {}

// ---- Contour lines.

ContourPropDlg::ContourPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, ShapeIds(-1, -1, 10, 12, -1), 0) {}
ContourPropDlg::ContourPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, ShapeIds(-1, -1, 10, 12, -1), 0) {}

void ContourPropDlg::UpdateValues() {
  SmallShapePropDlg::UpdateValues();
  bool terrace = false;
  if (IsListForm()) {
    if (GetRecordList()) {
      // Text that is no number converts to 0 and counts as no terrace, as does a negative value.
      terrace = GetRecordList()->GetString(kTerraceId, QString()).trimmed().toDouble() > 0.0;
    }
  } else {
    for (Object* object : GetSelection()) {
      double value = 0.0;
      // One contour with a value above 0 is enough: values of 0, 0 and 2 show both rows for the
      // whole selection.
      if (object && ReadNumber(*object, kTerraceId, value) && value > 0.0) {
        terrace = true;
        break;
      }
    }
  }
  bool layout = ShowRow(*this, kTerraceHeightId, terrace);
  // ShowRow stands on the left of || so that it runs even when the first row has already changed.
  // The other way round, short-circuiting would leave "Reverse terrace direction" in its old
  // state.
  layout = ShowRow(*this, kReverseId, terrace) || layout;
  if (layout) Layout();
}

// ---- Lathes.

LathePropDlg::LathePropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, ShapeIds(-1, 4, 23, 25, -1), kListHelpId) {}
LathePropDlg::LathePropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, ShapeIds(-1, 4, 23, 25, -1), kSelectionHelpId) {}

// A closed outline at 180 degrees is |180 - 360| = 180 away from a full turn and can be capped; at
// 360 the difference is 0 and it cannot. At 720 both kinds can. An open outline passes at 360 and
// fails at 180. The tolerance makes 359.999995 count as a full turn in both branches.
bool LathePropDlg::CanCap(bool closed, double sweepDegrees) {
  constexpr double kFullTurn = 360.0;
  constexpr double kTolerance = 0.00001;
  if (closed) return std::fabs(sweepDegrees - kFullTurn) > kTolerance;
  return sweepDegrees >= kFullTurn - kTolerance;
}

void LathePropDlg::UpdateValues() {
  SmallShapePropDlg::UpdateValues();
  if (IsListForm()) return;
  // The flag starts true and one failing lathe clears it. Null entries are skipped, so a selection
  // without a usable object leaves the row enabled.
  bool capped = true;
  for (Object* object : GetSelection()) {
    if (!object) continue;
    double closed = 0.0;
    double sweep = 0.0;
    // The results need no check because ReadNumber writes 0 on failure. An unreadable "closed"
    // thus counts as open, and an unreadable sweep as 0 degrees, which an open outline fails and a
    // closed one passes.
    ReadNumber(*object, kClosedId, closed);
    ReadNumber(*object, kSweepId, sweep);
    if (!CanCap(closed > 0.0, sweep)) {
      capped = false;
      break;
    }
  }
  EnableControls(capped, kCapsId, kCapsId);
}

// ---- Sidewalks.

namespace {
// This is the same row as the plan appearance id passed to ShapeIds below, so the two must change
// together.
constexpr int32_t kWalkMaterialId = 4;
constexpr int32_t kJointStyleId = 11;
}  // namespace

SidewalkPropDlg::SidewalkPropDlg(PropRecordList* list, int classId)
    : SmallShapePropDlg(list, classId, ShapeIds(4, -1, 29, 31, -1), 0) {}
SidewalkPropDlg::SidewalkPropDlg(const std::vector<Object*>& selection)
    : SmallShapePropDlg(selection, ShapeIds(4, -1, 29, 31, -1), 0) {}

SidewalkPropDlg::~SidewalkPropDlg() = default;

// This calls ShapePropDlg::Create and skips SmallShapePropDlg's version. That one would run
// UpdateValues, and with it curb_.Refresh, before the curb's sub-panel is attached.
bool SidewalkPropDlg::Create(QWidget* frame) {
  if (!ShapePropDlg::Create(frame)) return false;
  curb_.Attach(kCurbAppearanceId, this, 1);
  UpdateValues();
  return true;
}

void SidewalkPropDlg::UpdateValues() {
  // The result is kept until the end, so that a change in the sub-panel and one in the joint style
  // row share a single Layout call.
  const bool layout = curb_.Refresh();
  SmallShapePropDlg::UpdateValues();
  // In the list form the flag stays true and the curb rows are enabled. Over a selection, one
  // sidewalk of type 0 disables them for all.
  bool curb = true;
  if (!IsListForm()) {
    for (Object* object : GetSelection()) {
      double type = 0.0;
      // Curb type "None" is the first entry; a sidewalk without a value
      // has no say.
      if (object && ReadNumber(*object, kCurbTypeId, type) && static_cast<int>(type) == 0) {
        curb = false;
        break;
      }
    }
  }
  // Two calls are needed because a single range from 13 to 26 would take in the curb type row 25,
  // the row through which the user brings a curb back.
  EnableControls(curb, kCurbAppearanceId, kCurbLastId);
  EnableControls(curb, kCurbRowId, kCurbRowId);
  const bool joint = ShowJointStyleWithOutline(*this, kWalkMaterialId, kJointStyleId);
  if (layout || joint) Layout();
}

// A press the curb's sub-panel takes goes no further. A press passed on is followed by a value
// update inside SmallShapePropDlg::OnButton, so both paths refresh the panel.
void SidewalkPropDlg::OnButton(int32_t id) {
  if (curb_.OnButton(id)) {
    UpdateValues();
    return;
  }
  SmallShapePropDlg::OnButton(id);
}

// ---- Streams.

namespace {

// The toggle joins button 48, mode 4, the rock-border tool and the check box 37. The points button
// is not set in this spec, since the constructors pass it to RegionPropDlg among the shape ids.
EditModeSpec StreamModes() {
  EditModeSpec spec = ModesOfClass(kClassStream);
  spec.toggles = {{StreamPropDlg::kEditBorderId, StreamPropDlg::kBorderMode, kClassRockBorderTool,
                   StreamPropDlg::kRockBorderOnId}};
  return spec;
}

}  // namespace

StreamPropDlg::StreamPropDlg(PropRecordList* list, int classId)
    : RegionPropDlg(list, classId, ShapeIds(4, -1, kEditPointsId, 17, -1), StreamModes(),
                    kListHelpId) {}

StreamPropDlg::StreamPropDlg(const std::vector<Object*>& selection)
    : RegionPropDlg(selection, ShapeIds(4, -1, kEditPointsId, 17, -1), StreamModes(),
                    kSelectionHelpId) {}

StreamPropDlg::~StreamPropDlg() = default;

bool StreamPropDlg::Create(QWidget* frame) {
  if (!RegionPropDlg::Create(frame)) return false;
  rockMaterial_.Attach(kRockMaterialId, this);
  UpdateValues();
  return true;
}

// The range 38 to 48 includes the "Edit Border" toggle itself, so this step and the base's refresh
// both act on row 48.
void StreamPropDlg::RefreshModes() {
  // The rows first, so that the mode toggle's own state (disabled while
  // the border is off) has the last word.
  EnableByCheckbox(kRockBorderOnId, kRockMaterialId, kEditBorderId, false);
  RegionPropDlg::RefreshModes();
}

void StreamPropDlg::UpdateValues() {
  RegionPropDlg::UpdateValues();
  // GetPanel is tested first so that a value update arriving before Create has attached the
  // sub-panel leaves it alone.
  if (rockMaterial_.GetPanel() && rockMaterial_.Refresh()) Layout();
}

void StreamPropDlg::OnButton(int32_t id) {
  if (rockMaterial_.OnButton(id)) {
    UpdateValues();
    return;
  }
  RegionPropDlg::OnButton(id);
}

// ---- Accessories.

AccessoryPropDlg::AccessoryPropDlg(PropRecordList* list, int classId)
    : SmallPropDlg(list, classId, kListHelpId) {
  // This replaces the single topic set by the base constructor with a pair, the second being the
  // photo edition's topic.
  SetHelpId(kListHelpId, kPhotoListHelpId);
}

AccessoryPropDlg::AccessoryPropDlg(const std::vector<Object*>& selection)
    : SmallPropDlg(selection, kSelectionHelpId) {
  SetHelpId(kSelectionHelpId, kPhotoSelectionHelpId);
}

AccessoryPropDlg::~AccessoryPropDlg() = default;

void AccessoryPropDlg::UpdateValues() {
  PropDlg::UpdateValues();
  // The rows are looked up at each refresh: a rebuild replaces them.
  if (FindControl(kAlignId) && FindControl(kRotateXId) && FindControl(kRotateZId)) {
    const int align = BoxState(*this, kAlignId);
    // Only state 1 frees the rotation. A mixed selection (2) disables both rows, unlike in
    // EnableUnless, where an indeterminate box enables them.
    const bool free = align == kUnchecked;
    EnableControls(free, kRotateXId, kRotateXId);
    EnableControls(free, kRotateZId, kRotateZId);
  }
  UIControl* model = FindControl(kModelId);
  if (!model || IsListForm() || GetSelection().empty()) return;
  const bool same = SelectionSharesModelFile(GetSelection());
  // The model row can be either of two control types that are cast separately here. A control of
  // another type at this id is left as it is.
  if (auto* picker = dynamic_cast<UIModel*>(model)) {
    picker->EnableOptions(same);
  } else if (auto* either = dynamic_cast<UIModelPicture*>(model)) {
    either->EnableOptions(same);
  }
}

void AccessoryPropDlg::OnButton(int32_t id) {
  if (id == kPartMaterialsId) EditPartMaterials(*this);
}

// ---- Houses.

namespace {

// The -1 stands where the streams' toggle names its check box, so no check box row is given for
// the roof-type mode.
EditModeSpec HouseModes() {
  EditModeSpec spec = ModesOfClass(kClassBuilding);
  spec.editPointsId = BuildingPropDlg::kEditPointsId;
  spec.toggles = {{BuildingPropDlg::kRoofTypeId, BuildingPropDlg::kRoofTypeMode,
                   kClassRoofTypeTool, -1}};
  return spec;
}

}  // namespace

BuildingPropDlg::BuildingPropDlg(PropRecordList* list, int classId)
    : PropDlg(list, classId), modes_(*this, HouseModes()) {
  SetHelpId(kListHelpId);
}

// EditModes receives the panel while appearance_ and material_ are not yet constructed, since
// members are built in declaration order. Its constructor must not reach for either of them.
BuildingPropDlg::BuildingPropDlg(const std::vector<Object*>& selection)
    : PropDlg(selection), modes_(*this, HouseModes()) {
  SetHelpId(kSelectionHelpId);
}

BuildingPropDlg::~BuildingPropDlg() = default;

bool BuildingPropDlg::Create(QWidget* frame) {
  if (!PropDlg::Create(frame)) return false;
  // Both sub-panels are attached before UpdateValues, which refreshes them without asking whether
  // they have a panel.
  appearance_.Attach(kAppearanceId, this, 0);
  material_.Attach(kMaterialId, this);
  modes_.RememberTool();
  UpdateValues();
  return true;
}

void BuildingPropDlg::UpdateValues() {
  PropDlg::UpdateValues();
  // The modes are refreshed before GetEditMode is read below, as that mode decides whether the
  // point commands show.
  modes_.Refresh();
  bool layout = false;
  if (auto* commands = dynamic_cast<UICurveCmds*>(FindControl(kCurveCommandsId))) {
    const bool points = modes_.GetEditMode() == EditModes::kPointsMode;
    // The list stays empty unless points are edited and there is a scene, so outside points mode
    // the commands are updated for no selected points before their row is hidden.
    std::vector<SubObjectRef> selected;
    if (points) {
      if (Scene* scene = GetScene()) scene->Selection().CollectSubSelection(selected);
    }
    commands->UpdateForSelection(selected);
    layout = ShowRow(*this, kCurveCommandsId, points);
  }
  // Two separate tests let both sub-panels refresh. Joined with ||, a change in the first would
  // skip the second.
  if (appearance_.Refresh()) layout = true;
  if (material_.Refresh()) layout = true;
  if (layout) Layout();
}

void BuildingPropDlg::OnButton(int32_t id) {
  // The press goes to the appearance, then the material, then the modes, and stops at the first
  // sub-panel that takes it. The value update follows in each case.
  if (!appearance_.OnButton(id) && !material_.OnButton(id)) modes_.OnButton(id);
  UpdateValues();
}

// ---- Embedded documents.

CadOlePropDlg::CadOlePropDlg(PropRecordList* list, int classId)
    : SmallPropDlg(list, classId, 0) {}

CadOlePropDlg::CadOlePropDlg(const std::vector<Object*>& selection) : SmallPropDlg(selection, 0) {}

void CadOlePropDlg::UpdateValues() {
  PropDlg::UpdateValues();
  const bool single = !IsListForm() && GetSelection().size() == 1;
  // The range from 13 to 14 covers both buttons. In the list form single is false, so they are
  // disabled there.
  EnableControls(single, kOpenId, kEditId);
  if (IsListForm()) EnableUnless(*this, kScaleEvenlyId, kChecked, kHeightId, kHeightId);
}

void CadOlePropDlg::OnButton(int32_t id) {
  if (id != kOpenId && id != kEditId) return;
  // The rows are disabled otherwise; a press that still arrives (a
  // keyboard shortcut, a stale row) must not pick one of several objects.
  Object* embedded = SingleOfClass(*this, kClassCadOle);
  if (!embedded || !EmbeddedVerbHook()) return;
  // Row 13 passes verb -2 and row 14 passes -1. The early return above rules out other ids, so the
  // second branch can only mean "Edit...".
  EmbeddedVerbHook()(*embedded, id == kOpenId ? kOpenVerb : kShowVerb);
}

// ---- Plant legends.

CadPlantLegendPropDlg::CadPlantLegendPropDlg(PropRecordList* list, int classId)
    : SmallPropDlg(list, classId, 0) {}

CadPlantLegendPropDlg::CadPlantLegendPropDlg(const std::vector<Object*>& selection)
    : SmallPropDlg(selection, 0) {}

void CadPlantLegendPropDlg::UpdateValues() {
  PropDlg::UpdateValues();
  // Legends that differ in "Add symbol" give state 2 and keep the scale row enabled. This rule
  // also holds in the list form, whereas the export row below is disabled there.
  EnableUnless(*this, kAddSymbolId, kUnchecked, kSymbolScaleId, kSymbolScaleId);
  EnableControls(!IsListForm() && GetSelection().size() == 1, kExportId, kExportId);
}

void CadPlantLegendPropDlg::OnButton(int32_t id) {
  if (id != kExportId) return;
  if (Object* legend = SingleOfClass(*this, kClassCadPlantLegend)) {
    if (LegendExportHook()) LegendExportHook()(*legend);
  }
  // The values are refreshed after each export press, even when no single legend was selected or
  // no exporter is registered.
  UpdateValues();
}

// ---- The tree editor and the wall objects.

TreeEditorPropDlg::TreeEditorPropDlg(PropRecordList* list, int classId) : PropDlg(list, classId) {}
TreeEditorPropDlg::TreeEditorPropDlg(const std::vector<Object*>& selection) : PropDlg(selection) {}

// Hortane Photo shows its general panel topic for every wall object.
WallObjectPropDlg::WallObjectPropDlg(PropRecordList* list, int classId, int helpId)
    : SmallPropDlg(list, classId, helpId) {
  SetHelpId(helpId, kPhotoHelpId);
}

WallObjectPropDlg::WallObjectPropDlg(const std::vector<Object*>& selection, int helpId)
    : SmallPropDlg(selection, helpId) {
  SetHelpId(helpId, kPhotoHelpId);
}

// Doors, windows and building lights inherit this handling and differ from one another in their
// help topics alone. Presses of other rows are ignored here.
void WallObjectPropDlg::OnButton(int32_t id) {
  if (id == kPartMaterialsId) EditPartMaterials(*this);
}

DoorPropDlg::DoorPropDlg(PropRecordList* list, int classId)
    : WallObjectPropDlg(list, classId, 581) {}
DoorPropDlg::DoorPropDlg(const std::vector<Object*>& selection)
    : WallObjectPropDlg(selection, 582) {}

WindowPropDlg::WindowPropDlg(PropRecordList* list, int classId)
    : WallObjectPropDlg(list, classId, 583) {}
WindowPropDlg::WindowPropDlg(const std::vector<Object*>& selection)
    : WallObjectPropDlg(selection, 584) {}

BuildingLightPropDlg::BuildingLightPropDlg(PropRecordList* list, int classId)
    : WallObjectPropDlg(list, classId, 585) {}
BuildingLightPropDlg::BuildingLightPropDlg(const std::vector<Object*>& selection)
    : WallObjectPropDlg(selection, 586) {}

// ---- PicturePropDlg, TextPropDlg.

PicturePropDlg::PicturePropDlg(PropRecordList* list, int classId)
    : SmallPropDlg(list, classId, 687) {
  // The first topic is given twice, here and in the base constructor's argument. This later call
  // sets the final pair, so a changed topic has to be changed in both places.
  SetHelpId(687, 239);
}
PicturePropDlg::PicturePropDlg(const std::vector<Object*>& selection)
    : SmallPropDlg(selection, 688) {
  SetHelpId(688, 240);
}

TextPropDlg::TextPropDlg(PropRecordList* list, int classId) : SmallPropDlg(list, classId, 828) {}
TextPropDlg::TextPropDlg(const std::vector<Object*>& selection) : SmallPropDlg(selection, 829) {}
